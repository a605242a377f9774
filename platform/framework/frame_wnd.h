// CFrameWnd: a frame window (a QMainWindow) that holds views, a menu bar,
// toolbars and a status bar, keeps its active view, and routes commands:
// the active view, its document, this frame, the frames around it, the
// application, and last the application's command document (the current
// textbase document), unless that document was asked already.
#pragma once

#include "platform/framework/wnd.h"

class CDocument;
class CView;
class QMainWindow;
class QMenuBar;

class CFrameWnd : public CWnd {
 public:
  // Makes the frame. idResource names the frame's resources (menu,
  // accelerators, title) and becomes its help id.
  virtual bool LoadFrame(UINT idResource, CWnd* parent = nullptr);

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

  // Idle work: runs the update handlers of the buttons of the toolbars that
  // are not hidden and of the status-bar panes, in this frame and the frames
  // inside it, each through the command route of the frame that holds it.
  void OnIdleUpdateCmdUI();

  bool OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) override;
  // The first part of the route: the active view (and its document), then
  // this frame's own map.
  virtual bool RouteWithinFrame(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info);
  // The rest: the maps of the frames around this one, the application, the
  // application's command document.
  bool RouteBeyondFrame(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info);

  bool m_bAutoMenuEnable = true;  // menu items nobody handles are disabled
  UINT m_nIDHelp = 0;             // the resource id given to LoadFrame

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void PostNcDestroy() override;

 private:
  QPointer<QWidget> m_activeView;  // the active view's widget
};
