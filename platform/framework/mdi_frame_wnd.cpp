// CMDIFrameWnd: the client area and the active child.
#include "platform/framework/mdi_frame_wnd.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/framework/mdi_child_wnd.h"

QWidget* CMDIFrameWnd::CreateWidget(QWidget* parent) {
  QWidget* widget = CFrameWnd::CreateWidget(parent);
  static_cast<QMainWindow*>(widget)->setCentralWidget(new QMdiArea);
  return widget;
}

QMdiArea* CMDIFrameWnd::GetMdiArea() const {
  QMainWindow* window = GetMainWindow();
  return window ? qobject_cast<QMdiArea*>(window->centralWidget()) : nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const {
  QMdiArea* area = GetMdiArea();
  QMdiSubWindow* sub = area ? area->currentSubWindow() : nullptr;
  return sub ? dynamic_cast<CMDIChildWnd*>(CWnd::FromWidget(sub->widget())) : nullptr;
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* child = MDIGetActive();
  return child ? static_cast<CFrameWnd*>(child) : this;
}

bool CMDIFrameWnd::RouteWithinFrame(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) {
  CMDIChildWnd* child = MDIGetActive();
  if (child && child->RouteWithinFrame(id, code, cmdUI, info)) return true;
  return CFrameWnd::RouteWithinFrame(id, code, cmdUI, info);
}
