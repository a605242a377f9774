// CView: its document and its place in the command route.
#include "platform/framework/view.h"

#include <QMainWindow>

#include "platform/framework/document.h"

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

bool CView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) {
  if (CWnd::OnCmdMsg(id, code, cmdUI, info)) return true;
  return m_pDocument && m_pDocument->OnCmdMsg(id, code, cmdUI, info);
}

QWidget* CView::CreateWidget(QWidget* parent) {
  auto* widget = new QWidget(parent);
  widget->setFocusPolicy(Qt::StrongFocus);
  if (auto* frame = qobject_cast<QMainWindow*>(parent); frame && !frame->centralWidget()) {
    frame->setCentralWidget(widget);
  }
  return widget;
}

void CView::PostNcDestroy() {
  if (m_pDocument) m_pDocument->RemoveView(this);
  DeleteWhenIdle();
}
