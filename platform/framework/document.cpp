// CDocument: its list of views.
#include "platform/framework/document.h"

#include <algorithm>

#include "platform/framework/view.h"
#include "platform/framework/win_app.h"

CDocument::~CDocument() {
  for (CView* view : m_viewList) view->m_pDocument = nullptr;
  if (CWinApp* app = AfxGetApp(); app && app->GetCommandDocument() == this) {
    app->SetCommandDocument(nullptr);
  }
}

void CDocument::AddView(CView* view) {
  if (view->m_pDocument == this) return;
  if (view->m_pDocument) view->m_pDocument->RemoveView(view);
  m_viewList.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  auto it = std::find(m_viewList.begin(), m_viewList.end(), view);
  if (it == m_viewList.end()) return;
  m_viewList.erase(it);
  view->m_pDocument = nullptr;
}
