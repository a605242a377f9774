// CFvarTNGDoc: the index browser it owns for the query windows, the
// choices browser and the Rich Text Editor it owns for the edit windows.
#include "app/window_kinds.h"
#include "forms/boxes/edit_box.h"
#include "forms/browser_target.h"
#include "textbase/browse/edit_browser_dlg.h"
#include "textbase/browse/query_browser_dlg.h"
#include "textbase/browse/rich_text_edit_dlg.h"
#include "platform/framework/wait_cursor.h"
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

int CFvarTNGDoc::ShowChoicesBrowser(CFormWindowViewHelper* owner, int type, CBrowserTarget* target) {
  if (type < CHOICES_EDITING || type > CHOICES_MODAL) return 0;
  for (const UINT kind : kThesaurusWindows) CloseWindowOfKind(kind);
  if (m_pChoicesBrowser && m_pChoicesBrowser->IsOpen()) {
    if (m_pChoicesBrowser->GetViewHelper() == owner && m_pChoicesBrowser->GetMode() == type) {
      m_pChoicesBrowser->SetTarget(target);
      return 1;
    }
    CloseChoicesBrowser(nullptr);
  }
  if (!m_pChoicesBrowser) m_pChoicesBrowser = std::make_unique<CEditBrowserDlg>(*this, m_db);
  CEditBrowserDlg& browser = *m_pChoicesBrowser;
  browser.SetMode(type);
  if (type == CHOICES_MODAL) {
    browser.SetViewHelper(owner);
    browser.SetTarget(nullptr);
    browser.SetTarget(target);
    browser.DoModal();
    return 1;
  }
  if (!browser.Create()) return 0;
  browser.SetViewHelper(owner);
  browser.SetTarget(target);
  browser.ShowWindow(SW_SHOW);
  if (type == CHOICES_LINK_TERMS) browser.PostMessage(CEditBrowserDlg::WM_TAKE_FOCUS);
  return 1;
}

int CFvarTNGDoc::UpdateChoicesBrowser(CBrowserTarget* target) {
  if (!m_pChoicesBrowser || !m_pChoicesBrowser->IsOpen()) return 0;
  m_pChoicesBrowser->SetTarget(target);
  return 1;
}

void CFvarTNGDoc::ResetChoicesBrowser() {
  if (m_pChoicesBrowser && m_pChoicesBrowser->IsOpen()) m_pChoicesBrowser->RefreshSelection();
}

void CFvarTNGDoc::CloseChoicesBrowser(CFormWindowViewHelper* owner) {
  if (!m_pChoicesBrowser || !m_pChoicesBrowser->IsOpen()) return;
  if (owner && m_pChoicesBrowser->GetViewHelper() != owner) return;
  if (m_pChoicesBrowser->GetMode() == CHOICES_MODAL) return;  // its own modal loop ends it
  m_pChoicesBrowser->DestroyWindow();
}

int CFvarTNGDoc::ShowRichTextEditor(CFormWindowViewHelper* owner, CBox* box) {
  for (const UINT kind : kThesaurusWindows) CloseWindowOfKind(kind);
  if (m_pRichTextEditor && m_pRichTextEditor->IsOpen()) {
    if (m_pRichTextEditor->GetViewHelper() == owner) {
      m_pRichTextEditor->SetTargetBox(box);
      return 1;
    }
    UpdateRichTextEditor(nullptr, true, false);
  }
  CWaitCursor wait;
  if (!m_pRichTextEditor) m_pRichTextEditor = std::make_unique<CRichTextEditDlg>(*this);
  if (!m_pRichTextEditor->Create()) return 0;
  m_pRichTextEditor->SetViewHelper(owner);
  m_pRichTextEditor->ShowWindow(SW_SHOW);
  m_pRichTextEditor->SetTargetBox(box);
  return 1;
}

int CFvarTNGDoc::SetRichTextEditorText(CBox* box) {
  if (!m_pRichTextEditor || !m_pRichTextEditor->IsOpen()) return 0;
  m_pRichTextEditor->SetTargetBox(box);
  return 1;
}

void CFvarTNGDoc::UpdateRichTextEditor(CFormWindowViewHelper* owner, bool close, bool saveWithoutAsking) {
  if (!m_pRichTextEditor || !m_pRichTextEditor->IsOpen()) return;
  if (owner && m_pRichTextEditor->GetViewHelper() != owner) return;
  if (close && m_pRichTextEditor->GetTargetBox()) {
    m_pRichTextEditor->CloseEditor(saveWithoutAsking);  // comes back here without a target
    return;
  }
  m_pRichTextEditor->DestroyWindow();
}

void CFvarTNGDoc::ApplyRichTextEditor(CBox* box) {
  if (!m_pRichTextEditor || !m_pRichTextEditor->IsOpen() || !box) return;
  if (static_cast<CBox*>(m_pRichTextEditor->GetTargetBox()) == box && m_pRichTextEditor->IsModified())
    m_pRichTextEditor->Update();
}

bool CFvarTNGDoc::IsRichTextEditorModified() const {
  return m_pRichTextEditor && m_pRichTextEditor->IsOpen() && m_pRichTextEditor->IsModified();
}
