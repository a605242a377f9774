// CMDIChildWnd: a child frame inside the client area of the main MDI frame,
// holding one window's view.
#pragma once

#include "platform/framework/frame_wnd.h"

class CMDIFrameWnd;
class QMdiSubWindow;

class CMDIChildWnd : public CFrameWnd {
 public:
  // Makes the child frame, shown, in parent's client area (the application's
  // main window when parent is null). False when that is not an MDI frame.
  bool LoadFrame(UINT idResource, CWnd* parent = nullptr) override;
  // Also removes the frame's place in the client area.
  bool DestroyWindow() override;

  CMDIFrameWnd* GetMDIFrame() const;
  void MDIActivate();

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  QMdiSubWindow* SubWindow() const;
};
