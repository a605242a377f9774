// CFvarTNGDoc: the modeless dialogs it owns for its windows: the index
// browser of the query windows, and the choices browser and the Rich Text
// Editor of the edit windows. One rule serves all three: the thesaurus
// windows make way; an open dialog of the same owner (and mode) is only
// given its new target; one of another owner closes; then a new window is
// made without a parent.
#include "app/window_kinds.h"
#include "forms/boxes/edit_box.h"
#include "forms/browser_target.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/browse/edit_browser_dlg.h"
#include "textbase/browse/query_browser_dlg.h"
#include "textbase/browse/rich_text_edit_dlg.h"
#include "textbase/textbase_doc.h"

namespace {

// The thesaurus windows give way to the browsers.
constexpr UINT kThesaurusWindows[] = {KIND_BROWSE_THESAURUS_EDIT, KIND_QUERY_THESAURUS, KIND_THESAURUS_MAINTENANCE};

// An open dialog serves the owner as it is when it is that owner's (and
// in the same mode); otherwise it goes, through `close`. True when it can
// be kept.
template <class Dialog, class Close>
bool KeepForOwner(Dialog* dialog, CFormWindowViewHelper* owner, bool sameMode, Close close) {
  if (!dialog || !dialog->IsOpen()) return false;
  if (dialog->GetOwnerView() == owner && sameMode) return true;
  close();
  return false;
}

template <class Dialog>
bool KeepForOwner(Dialog* dialog, CFormWindowViewHelper* owner, bool sameMode) {
  return KeepForOwner(dialog, owner, sameMode, [dialog] { dialog->DestroyWindow(); });
}

// Whether a close asked for by `owner` (none: any owner) reaches the dialog.
template <class Dialog>
bool ServesOwner(const Dialog* dialog, const CFormWindowViewHelper* owner) {
  return dialog && dialog->IsOpen() && (!owner || dialog->GetOwnerView() == owner);
}

}  // namespace

void CFvarTNGDoc::CloseThesaurusWindows() {
  for (const UINT kind : kThesaurusWindows) CloseWindowOfKind(kind);
}

// --- the index browser ---

int CFvarTNGDoc::ShowIndexBrowser(CFormWindowViewHelper* owner, CBrowserTarget* target) {
  CloseThesaurusWindows();
  if (KeepForOwner(m_pIndexBrowser.get(), owner, true)) {
    m_pIndexBrowser->SetTarget(target);
    return 1;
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
  if (ServesOwner(m_pIndexBrowser.get(), owner)) m_pIndexBrowser->DestroyWindow();
}

// --- the choices browser ---

int CFvarTNGDoc::ShowChoicesBrowser(CFormWindowViewHelper* owner, int mode, CBrowserTarget* entry) {
  if (mode != CHOICES_EDITING && mode != CHOICES_VALIDATION && mode != CHOICES_MODAL) return 0;
  CloseThesaurusWindows();
  const bool sameMode = m_pChoicesBrowser && m_pChoicesBrowser->GetMode() == mode;
  if (KeepForOwner(m_pChoicesBrowser.get(), owner, sameMode)) {
    m_pChoicesBrowser->SetTarget(entry);
    return 1;
  }
  if (!m_pChoicesBrowser) m_pChoicesBrowser = std::make_unique<CEditBrowserDlg>(*this, m_db);
  CEditBrowserDlg& browser = *m_pChoicesBrowser;
  browser.SetMode(mode);
  if (mode == CHOICES_MODAL) {
    browser.SetOwnerView(owner);
    // The same entry again is still a new run: it is shown anew.
    browser.SetTarget(nullptr);
    browser.SetTarget(entry);
    browser.DoModal();
    return 1;
  }
  if (!browser.Create()) return 0;
  browser.SetOwnerView(owner);
  browser.SetTarget(entry);
  browser.ShowWindow(SW_SHOW);
  if (mode == CHOICES_VALIDATION) browser.PostMessage(CEditBrowserDlg::WM_TAKE_FOCUS);
  return 1;
}

void CFvarTNGDoc::CloseChoicesBrowser(CFormWindowViewHelper* owner) {
  if (!ServesOwner(m_pChoicesBrowser.get(), owner)) return;
  // The modal browser ends through its own Close, which its modal loop
  // waits for.
  if (m_pChoicesBrowser->GetMode() == CHOICES_MODAL) return;
  m_pChoicesBrowser->DestroyWindow();
}

int CFvarTNGDoc::UpdateChoicesBrowser(CBrowserTarget* entry) {
  if (!m_pChoicesBrowser || !m_pChoicesBrowser->IsOpen()) return 0;
  m_pChoicesBrowser->SetTarget(entry);
  return 1;
}

void CFvarTNGDoc::ResetChoicesBrowser() {
  if (m_pChoicesBrowser && m_pChoicesBrowser->IsOpen()) m_pChoicesBrowser->RefreshSelection();
}

// --- the Rich Text Editor ---

int CFvarTNGDoc::ShowRichTextEditor(CFormWindowViewHelper* owner, CBox* box) {
  CloseThesaurusWindows();
  // Another window's editor goes through its Close, which asks about
  // changes not yet written into its box.
  if (KeepForOwner(m_pRichTextEditor.get(), owner, true, [this] { CloseRichTextEditor(nullptr, true, false); })) {
    m_pRichTextEditor->SetTargetBox(box);
    return 1;
  }
  if (!m_pRichTextEditor) m_pRichTextEditor = std::make_unique<CRichTextEditDlg>(*this);
  {
    CWaitCursor wait;
    if (!m_pRichTextEditor->Create()) return 0;
  }
  m_pRichTextEditor->SetOwnerView(owner);
  m_pRichTextEditor->ShowWindow(SW_SHOW);
  m_pRichTextEditor->SetTargetBox(box);
  return 1;
}

void CFvarTNGDoc::CloseRichTextEditor(CFormWindowViewHelper* owner, bool close, bool saveWithoutAsking) {
  if (!ServesOwner(m_pRichTextEditor.get(), owner)) return;
  if (close)
    m_pRichTextEditor->CloseEditor(saveWithoutAsking);  // comes back here to destroy its window
  else
    m_pRichTextEditor->DestroyWindow();
}

int CFvarTNGDoc::SetRichTextEditorText(CBox* box) {
  if (!m_pRichTextEditor || !m_pRichTextEditor->IsOpen()) return 0;
  m_pRichTextEditor->SetTargetBox(box);
  return 1;
}

void CFvarTNGDoc::ApplyRichTextEditor(CBox* box) {
  if (!m_pRichTextEditor || !m_pRichTextEditor->IsOpen() || !box) return;
  if (static_cast<CBox*>(m_pRichTextEditor->GetTargetBox()) == box && m_pRichTextEditor->IsModified())
    m_pRichTextEditor->Update();
}

bool CFvarTNGDoc::IsRichTextEditorModified() const {
  return m_pRichTextEditor && m_pRichTextEditor->IsOpen() && m_pRichTextEditor->IsModified();
}

void CFvarTNGDoc::CloseModelessDialogs() {
  CloseIndexBrowser(nullptr);
  CloseChoicesBrowser(nullptr);
  CloseRichTextEditor(nullptr, false, false);
}
