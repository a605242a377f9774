// CFrameWnd: active view, command route and idle updates of bars.
#include "platform/framework/frame_wnd.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "platform/framework/command_items.h"
#include "platform/framework/document.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"

namespace {

// The frame that holds a bar: the nearest frame around it.
CFrameWnd* FrameAround(QWidget* widget) {
  for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromWidget(w))) return frame;
  }
  return nullptr;
}

}  // namespace

bool CFrameWnd::LoadFrame(UINT idResource, CWnd* parent) {
  // TODO: load the menu, accelerators and title of idResource once the
  // menu and accelerator tables exist.
  m_nIDHelp = idResource;
  return Create(parent);
}

QWidget* CFrameWnd::CreateWidget(QWidget* parent) { return new QMainWindow(parent); }

void CFrameWnd::PostNcDestroy() { DeleteWhenIdle(); }

QMainWindow* CFrameWnd::GetMainWindow() const { return qobject_cast<QMainWindow*>(GetWidget()); }

QMenuBar* CFrameWnd::GetMenuBar() {
  QMainWindow* window = GetMainWindow();
  if (!window) return nullptr;
  QMenuBar* bar = window->menuBar();
  framework::ConnectMenuBar(bar, window);
  return bar;
}

CView* CFrameWnd::GetActiveView() const {
  return m_activeView ? dynamic_cast<CView*>(CWnd::FromWidget(m_activeView)) : nullptr;
}

void CFrameWnd::SetActiveView(CView* view) { m_activeView = view ? view->GetWidget() : nullptr; }

CDocument* CFrameWnd::GetActiveDocument() {
  CFrameWnd* frame = GetActiveFrame();
  CView* view = frame ? frame->GetActiveView() : nullptr;
  return view ? view->GetDocument() : nullptr;
}

bool CFrameWnd::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) {
  return RouteWithinFrame(id, code, cmdUI, info) || RouteBeyondFrame(id, code, cmdUI, info);
}

bool CFrameWnd::RouteWithinFrame(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) {
  if (CView* view = GetActiveView(); view && view->OnCmdMsg(id, code, cmdUI, info)) return true;
  return CWnd::OnCmdMsg(id, code, cmdUI, info);
}

bool CFrameWnd::RouteBeyondFrame(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) {
  for (CFrameWnd* frame = GetParentFrame(); frame; frame = frame->GetParentFrame()) {
    if (frame->CWnd::OnCmdMsg(id, code, cmdUI, info)) return true;
  }
  CWinApp* app = AfxGetApp();
  if (!app) return false;
  if (app->OnCmdMsg(id, code, cmdUI, info)) return true;
  CDocument* current = app->GetCommandDocument();
  return current && current != GetActiveDocument() && current->OnCmdMsg(id, code, cmdUI, info);
}

void CFrameWnd::OnIdleUpdateCmdUI() {
  QWidget* widget = GetWidget();
  if (!widget) return;
  for (QToolBar* bar : widget->findChildren<QToolBar*>()) {
    if (bar->isHidden()) continue;
    if (CFrameWnd* frame = FrameAround(bar)) framework::UpdateToolBarItems(bar, frame);
  }
  for (QStatusBar* bar : widget->findChildren<QStatusBar*>()) {
    if (CFrameWnd* frame = FrameAround(bar)) framework::UpdateStatusPanes(bar, frame);
  }
}
