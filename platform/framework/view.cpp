// CView: its document, its place in the command route and its updates.
#include "platform/framework/view.h"

#include <QMainWindow>

#include "platform/framework/document.h"

// Ties a view to its document for commands, updates and its end. The message WM_INITIALUPDATE
// leads through OnInitialUpdate to OnUpdate, so a class that overrides only OnUpdate also gets the
// first update. Commands the view does not handle go on to the document, and a view that goes away
// takes itself off the document's list.
BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

bool CView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) {
  if (CWnd::OnCmdMsg(id, code, cmdUI, info)) return true;
  return m_pDocument && m_pDocument->OnCmdMsg(id, code, cmdUI, info);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CCmdTarget*) {
  if (QWidget* widget = GetWidget()) widget->update();
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

QWidget* CView::CreateWidget(QWidget* parent) {
  auto* widget = new QWidget(parent);
  widget->setFocusPolicy(Qt::StrongFocus);
  PlaceInFrame(widget, parent);
  return widget;
}

void CView::PlaceInFrame(QWidget* widget, QWidget* parent) {
  // Setting a second central widget would make QMainWindow delete the first, so a later view's
  // widget just stays a child of its parent.
  if (auto* frame = qobject_cast<QMainWindow*>(parent); frame && !frame->centralWidget()) {
    frame->setCentralWidget(widget);
  }
}

void CView::PostNcDestroy() {
  if (m_pDocument) m_pDocument->RemoveView(this);
  DeleteWhenIdle();
}
