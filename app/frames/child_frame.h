// CChildFrame: the MDI child frame of every textbase window. The window's
// view, on its first update, tells the frame the menu bar, status layout,
// help topic, find-and-replace handler and window kind; while the frame is
// active the main frame shows that bar and layout and its Find and Replace
// dialog works for that handler. The frame carries its own toolbar, keeps
// its placement and bar state per window kind through the textbase
// document, and passes activation, focus, close and size changes on to the
// form window it holds.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include "app/frames/tng_toolbar.h"
#include "platform/framework/mdi_child_wnd.h"
#include "platform/framework/window_placement.h"

class CChildFrameView;
class CSRHandler;
class CTextbaseDocBase;

class CChildFrame : public CMDIChildWnd {
 public:
  CChildFrame();
  ~CChildFrame() override;

  bool LoadFrame(UINT idResource, CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
  // The first activation restores the kind's bar state and placement; every
  // one shows the frame (a hidden frame stays hidden) and has the main frame
  // show its idle text.
  void ActivateFrame(int showCommand = -1) override;
  // Stores the kind's placement and bar state, then destroys.
  bool DestroyWindow() override;
  void OnUpdateFrameMenu(bool activating, CWnd* activated, QMenu* menuAlt) override;

  // --- what the view tells on its first update ---
  void SetMenuId(UINT menuId) { m_nMenuId = menuId; }
  void SetStatusMode(int mode) { m_nStatusMode = mode; }
  void SetHelpId(UINT helpId) { m_nHelpId = helpId; }
  void SetFindReplaceHandler(CSRHandler* handler) { m_pSRHandler = handler; }
  // For templates that serve two kinds (printing, menu screens).
  void SetWindowKind(UINT kind) { m_nWindowKind = kind; }
  // Printing and write-to-file windows: the frame is never shown.
  void SetHidden(bool hidden) { m_bHidden = hidden; }
  // The kind for placements and bar states: the window kind, else the
  // frame's resource id.
  UINT GetWindowKind() const { return m_nWindowKind ? m_nWindowKind : m_nFrameId; }
  UINT GetFrameId() const { return m_nFrameId; }
  UINT GetMenuId() const { return m_nMenuId; }
  int GetStatusMode() const { return m_nStatusMode; }
  UINT GetHelpId() const { return m_nHelpId; }
  CSRHandler* GetFindReplaceHandler() const { return m_pSRHandler; }
  bool IsHidden() const { return m_bHidden; }

  // The title becomes the base title (the title at the first call), with
  // ": " and the text when it is not empty.
  void SetTitleSuffix(const QString& text);
  const QString& GetBaseTitle() const { return m_strBaseTitle; }

  // Sizes the frame to content of w by h pixels (h <= 0: the full free
  // height), within the main frame's room and at least 100 by 75, moving
  // it only as far as it must to stay in the room. A maximised or
  // minimised frame keeps its size.
  void FitToContent(int width, int height);
  // Whether FitToContent would change the frame's size or place: the rule
  // that enables Fit Window to Form, which would otherwise do nothing.
  bool CanFitToContent(int width, int height) const;
  // The client height without the visible frame toolbar and a horizontal
  // scroll bar.
  int GetContentHeight() const;
  // Shows the first popup of context menu `menuId` at a screen point; its
  // items are updated and its command goes through this frame's route
  // (the active view first). False when nothing was chosen.
  bool TrackContextMenu(CWnd* owner, int x, int y, UINT menuId);
  // Hides the frame toolbar for good (View > Toolbar and Customize then do
  // nothing).
  void HideToolbar();
  bool IsToolbarHiddenForGood() const { return m_wndToolBar.IsHiddenForGood(); }
  CTNGToolBar& GetToolBar() { return m_wndToolBar; }
  // Restores a minimised frame (the frame knows it restores itself).
  void RestoreIfIconic();
  // Keeps the current placement.
  void SaveWindowPlacement();

  // A frame's own tool window (the annotation editor's toolbox). Without
  // one: nothing, not visible.
  virtual bool ToggleToolWindow() { return false; }
  virtual void ShowToolWindow(bool) {}
  virtual bool IsToolWindowVisible() const { return false; }
  virtual void SetCommandCheck(UINT, bool) {}

 protected:
  int OnCreate();
  void OnClose();
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnMDIActivate(bool activating, CWnd* activated, CWnd* deactivated);
  LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  LRESULT OnPopMessageString(WPARAM wParam, LPARAM lParam);

  void OnWindowClose();
  void OnCustomizeToolbar();
  void OnUpdateCustomizeToolbar(CCmdUI* pCmdUI);
  bool OnViewToolbar(UINT id);
  void OnUpdateViewToolbar(CCmdUI* pCmdUI);
  void OnHelpOnWindow();
  void OnUpdateHelpOnWindow(CCmdUI* pCmdUI);

  DECLARE_MESSAGE_MAP()

 private:
  friend class ChildFrameWatcher;
  // The textbase document the frame's view shows, else the current one.
  CTextbaseDocBase* Document() const;
  CChildFrameView* FormView() const;
  QWidget* SubWindow() const;
  void ApplyPlacement(const WINDOWPLACEMENT& placement, int showCommand);
  // `size` grown to what the window must show at least: its contents'
  // minimum, and never a title bar alone (fwUsableWindowSize).
  QSize UsableSize(const QSize& size) const;
  // Where FitToContent puts the frame; null when it leaves it alone.
  QRect FittedGeometry(int width, int height) const;
  void OnSubWindowEvent(QEvent* event);
  // Moves the shown window to the client area's next cascade place.
  void TakeCascadePlace();

  CTNGToolBar m_wndToolBar;              // the frame toolbar (id: the frame resource id)
  bool m_bFirstActivation = true;        // cleared by the first ActivateFrame
  WINDOWPLACEMENT m_placement;           // the last placement while active
  bool m_bActive = false;
  bool m_bWasMinimized = false;          // at the last size change
  UINT m_nFrameId = 128;                 // the template the frame was loaded with
  UINT m_nMenuId = 188;
  int m_nStatusMode = 0;
  UINT m_nHelpId = 0;
  bool m_bHidden = false;
  CSRHandler* m_pSRHandler = nullptr;
  QString m_strBaseTitle;
  bool m_bBaseTitleKept = false;
  UINT m_nWindowKind = 0;                // 0: the frame resource id
  bool m_bRestoring = false;             // while restoring itself from minimised
  bool m_bDestroyed = false;
  bool m_bPlaced = false;                // given a placement, or placed in the cascade as first shown
  bool m_bPlacing = false;               // while a placement is applied
};
