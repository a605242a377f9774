// CFrameWnd: a frame window (a QMainWindow) that holds views, a menu bar,
// toolbars and a status bar, keeps its active view, and routes commands:
// the active view, its document, this frame, the frames around it, the
// application, and last the application's command document (the current
// textbase document), unless that document was asked already.
//
// A frame also answers for its bars: View > Toolbar (59392) and View >
// Status Bar (59393) show and hide the bar of that id with a check mark,
// the message pane of the status bar shows the idle text (57345) or, while
// a menu item or toolbar button is hovered, the prompt part of its string
// ("prompt\ntooltip"), and the bars' layout can be saved and loaded under a
// named key of the application's registry settings.
#pragma once

#include <QString>

#include "platform/framework/wnd.h"

class CControlBar;
struct CCreateContext;
class CDocument;
class CStatusBar;
class CView;
class QMainWindow;
class QMenu;
class QMenuBar;

class CFrameWnd : public CWnd {
 public:
  // Makes the frame. idResource names the frame's resources: its title is
  // the first part of the string of that id, and it becomes the help id.
  // With a context (from a document template) the frame makes its view in
  // its creation (OnCreateClient).
  virtual bool LoadFrame(UINT idResource, CWnd* parent = nullptr, CCreateContext* context = nullptr);

  CView* GetActiveView() const;
  void SetActiveView(CView* view);
  // The frame whose view is active: this frame, or for an MDI frame its
  // active child.
  virtual CFrameWnd* GetActiveFrame() { return this; }
  CDocument* GetActiveDocument();

  QMainWindow* GetMainWindow() const;
  // The frame's menu bar, made on first use; the commands of every popup put
  // on it go to this frame.
  QMenuBar* GetMenuBar();

  // Shows the frame and brings it to the top. -1: the frame's usual way of
  // showing (a hidden or minimised top-level frame is shown normal).
  virtual void ActivateFrame(int showCommand = -1);
  // The first update of a frame made for `document`: makes the first view
  // the active one and, with makeVisible, sends WM_INITIALUPDATE to every
  // window inside and activates the frame. Updates the title.
  virtual void InitialUpdateFrame(CDocument* document, bool makeVisible);
  // Sends the message to every window inside this one (not to this one).
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Puts the document's title into the caption when m_bAddToTitle is set.
  virtual void OnUpdateFrameTitle(bool addToTitle);
  // Shows a new menu bar: in a plain frame, `menuAlt` or the frame's own
  // (m_hMenuDefault). MDI frames choose by the active child.
  virtual void OnUpdateFrameMenu(QMenu* menuAlt);

  // --- bars ---
  // The bar of this frame (not of a frame inside it) with that id, or null.
  CControlBar* GetControlBar(UINT id) const;
  void ShowControlBar(CControlBar* bar, bool show, bool delay = false);
  // Lays the bars and the client area out again, now.
  virtual void RecalcLayout(bool notify = true);
  // The status bar whose message pane shows this frame's prompts: its own
  // (id 59393), for an MDI child its main frame's.
  virtual CStatusBar* GetMessageBar();
  // The prompt part (before "\n") of the string of a command or message id;
  // empty when there is none.
  virtual void GetMessageString(UINT id, QString& message) const;
  // Puts a text, or the prompt of an id, into the message pane.
  void SetMessageText(const QString& text);
  void SetMessageText(UINT id);
  // Saves which bars are shown and where they are docked under the
  // application's registry section `profileName`, and puts them back.
  void SaveBarState(const QString& profileName) const;
  void LoadBarState(const QString& profileName);

  bool OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) override;
  // The first part of the route: the active view (and its document), then
  // this frame's own map.
  virtual bool RouteWithinFrame(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info);
  // The rest: the maps of the frames around this one, the application, the
  // application's command document.
  bool RouteBeyondFrame(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info);

  // Idle work: runs the update handlers of the buttons of the toolbars that
  // are not hidden and of the status-bar panes, in this frame and the frames
  // inside it, each through the command route of the frame that holds it.
  void OnIdleUpdateCmdUI();

  bool m_bAutoMenuEnable = true;  // menu items nobody handles are disabled
  bool m_bAddToTitle = true;      // the caption follows the document's title
  UINT m_nIDHelp = 0;             // the resource id given to LoadFrame
  QString m_strTitle;             // the frame's own title (first part of its resource string)
  QMenu* m_hMenuDefault = nullptr;  // the frame's own menu bar; its popups are shown as top-level menus
  UINT m_nIDTracking = 0;         // the id whose prompt the message pane shows
  UINT m_nIDLastMessage = 0;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void PostNcDestroy() override;
  // Makes the view of the context, inside the frame, on its document.
  virtual bool OnCreateClient(CCreateContext* context);

  // Handlers of the frame's map. A class that maps one of them calls its
  // base class's.
  int OnCreate();
  // Closing: the document must agree (CanCloseFrame); the last frame of a
  // document that deletes itself closes the document; the main frame closes
  // every document first.
  void OnClose();
  LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  LRESULT OnPopMessageString(WPARAM wParam, LPARAM lParam);
  bool OnBarCheck(UINT id);
  void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
  void OnUpdateKeyIndicator(CCmdUI* pCmdUI);

  DECLARE_MESSAGE_MAP()

 private:
  QPointer<QWidget> m_activeView;     // the active view's widget
  CCreateContext* m_pCreateContext = nullptr;  // during LoadFrame only
};
