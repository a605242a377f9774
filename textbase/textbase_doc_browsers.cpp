// CFvarTNGDoc: the index browser it owns for the query windows.
#include "app/window_kinds.h"
#include "forms/browser_target.h"
#include "textbase/browse/query_browser_dlg.h"
#include "textbase/textbase_doc.h"

namespace {

// The thesaurus windows give way to the browser.
constexpr UINT kThesaurusWindows[] = {KIND_BROWSE_THESAURUS_EDIT, KIND_QUERY_THESAURUS, KIND_THESAURUS_MAINTENANCE};

}  // namespace

int CFvarTNGDoc::ShowIndexBrowser(CFormWindowViewHelper* owner, CBrowserTarget* target) {
  for (const UINT kind : kThesaurusWindows) CloseWindowOfKind(kind);
  if (m_pIndexBrowser && m_pIndexBrowser->IsOpen()) {
    if (m_pIndexBrowser->GetOwnerView() == owner) {
      m_pIndexBrowser->SetTarget(target);
      return 1;
    }
    CloseIndexBrowser(nullptr);
  }
  if (!m_pIndexBrowser) m_pIndexBrowser = std::make_unique<CQueryBrowserDlg>(*this, m_db);
  if (!m_pIndexBrowser->Create()) return 0;
  m_pIndexBrowser->SetOwnerView(owner);
  m_pIndexBrowser->SetTarget(target);
  m_pIndexBrowser->ShowWindow(SW_SHOW);
  return 1;
}

void CFvarTNGDoc::RetargetIndexBrowser(CFormWindowViewHelper* owner, CBrowserTarget* target) {
  if (m_pIndexBrowser && m_pIndexBrowser->IsOpen() && m_pIndexBrowser->GetOwnerView() == owner)
    m_pIndexBrowser->SetTarget(target);
}

void CFvarTNGDoc::CloseIndexBrowser(CFormWindowViewHelper* owner) {
  if (!m_pIndexBrowser || !m_pIndexBrowser->IsOpen()) return;
  if (owner && m_pIndexBrowser->GetOwnerView() != owner) return;
  m_pIndexBrowser->DestroyWindow();
}
