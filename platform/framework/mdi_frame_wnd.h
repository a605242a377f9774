// CMDIFrameWnd: the main frame of a multiple-document program. Its client
// area (a QMdiArea) holds the child frames; commands go first to the active
// child frame's route (its active view, that view's document, the child
// frame), then to this frame and beyond.
#pragma once

#include "platform/framework/frame_wnd.h"

class CMDIChildWnd;
class QMdiArea;

class CMDIFrameWnd : public CFrameWnd {
 public:
  // The active child frame, or null when there is none.
  CMDIChildWnd* MDIGetActive() const;
  QMdiArea* GetMdiArea() const;

  CFrameWnd* GetActiveFrame() override;
  bool RouteWithinFrame(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) override;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
};
