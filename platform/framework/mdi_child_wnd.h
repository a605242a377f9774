// CMDIChildWnd: a child frame inside the client area of the main MDI frame,
// holding one window's view. Becoming the active child (WM_MDIACTIVATE) it
// puts its menu (m_hMenuShared) into the main frame's menu bar; when the
// last child stops being active the main frame shows its own menu again.
// Its placement (window placement record) is that of its sub-window in the
// client area.
#pragma once

#include <QRect>

#include "platform/framework/frame_wnd.h"

class CMDIFrameWnd;
class QMdiSubWindow;

class CMDIChildWnd : public CFrameWnd {
 public:
  // Makes the child frame in parent's client area (the application's main
  // window when parent is null). False when that is not an MDI frame. A
  // frame made by a template (with a context) stays hidden until its
  // initial update shows it; one made directly is shown at once.
  bool LoadFrame(UINT idResource, CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
  // Also removes the frame's place in the client area.
  bool DestroyWindow() override;

  CMDIFrameWnd* GetMDIFrame() const;
  void MDIActivate();
  void MDIMaximize() { ShowWindow(SW_SHOWMAXIMIZED); }
  void MDIRestore() { ShowWindow(SW_RESTORE); }

  // Shows the sub-window: -1 maximised when the active child is maximised,
  // else normal; SW_HIDE hides it without activating anything; any other
  // command shows it that way and makes it the active child.
  void ActivateFrame(int showCommand = -1) override;
  // Acts on the sub-window (hide, show, minimise, maximise, restore).
  void ShowWindow(int showCommand) override;
  bool GetWindowPlacement(WINDOWPLACEMENT* placement) const override;
  bool SetWindowPlacement(const WINDOWPLACEMENT& placement) override;

  // The menu for the main frame: activating, `menuAlt` or else this frame's
  // m_hMenuShared (none: the main frame's own); deactivating with no child
  // becoming active, the main frame's own menu.
  virtual void OnUpdateFrameMenu(bool activating, CWnd* activated, QMenu* menuAlt);
  CStatusBar* GetMessageBar() override;
  void OnUpdateFrameTitle(bool addToTitle) override;

  QMenu* m_hMenuShared = nullptr;  // the menu the main frame shows while this frame is active

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void OnMDIActivate(bool activating, CWnd* activated, CWnd* deactivated);

  DECLARE_MESSAGE_MAP()

 private:
  friend class MdiChildGeometry;
  QMdiSubWindow* SubWindow() const;

  QRect m_normalRect;   // the sub-window's last geometry while neither minimised nor maximised
};
