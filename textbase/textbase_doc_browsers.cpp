// CFvarTNGDoc: the modeless dialogs it owns for its windows: the index
// browser of the query windows, and editing's choices browser and rich-text
// editor. One rule serves all three: the thesaurus windows make way; an
// open dialog of the same owner (and mode) is only given its new target;
// one of another owner closes; then a new window is made without a parent.
#include "app/window_kinds.h"
#include "forms/browser_target.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/browse/modeless_dialogs.h"
#include "textbase/browse/query_browser_dlg.h"
#include "textbase/textbase_doc.h"

namespace {

// The thesaurus windows give way to the browsers.
constexpr UINT kThesaurusWindows[] = {KIND_BROWSE_THESAURUS_EDIT, KIND_QUERY_THESAURUS, KIND_THESAURUS_MAINTENANCE};

CHOICESBROWSERMAKER& ChoicesMaker() {
  static CHOICESBROWSERMAKER maker;
  return maker;
}

RICHTEXTEDITORMAKER& EditorMaker() {
  static RICHTEXTEDITORMAKER maker;
  return maker;
}

// An open dialog serves the owner as it is when it is that owner's (and
// in the same mode); otherwise it goes. True when it can be kept.
template <class Dialog>
bool KeepForOwner(Dialog* dialog, CFormWindowViewHelper* owner, bool sameMode) {
  if (!dialog || !dialog->IsOpen()) return false;
  if (dialog->GetOwnerView() == owner && sameMode) return true;
  dialog->DestroyWindow();
  return false;
}

// Whether a close asked for by `owner` (none: any owner) reaches the dialog.
template <class Dialog>
bool ServesOwner(const Dialog* dialog, const CFormWindowViewHelper* owner) {
  return dialog && dialog->IsOpen() && (!owner || dialog->GetOwnerView() == owner);
}

}  // namespace

void docSetChoicesBrowserMaker(CHOICESBROWSERMAKER maker) { ChoicesMaker() = std::move(maker); }
void docSetRichTextEditorMaker(RICHTEXTEDITORMAKER maker) { EditorMaker() = std::move(maker); }

std::unique_ptr<CChoicesBrowserDialog> docMakeChoicesBrowser(CFvarTNGDoc& document) {
  // Unserved: the choices browser (CEditBrowserDlg) comes with "Choices and
  // validation, rich and long text, find and replace, spelling, the list
  // editor", which installs its maker; until then none is shown.
  return ChoicesMaker() ? ChoicesMaker()(document) : nullptr;
}

std::unique_ptr<CRichTextEditorDialog> docMakeRichTextEditor(CFvarTNGDoc& document) {
  // Unserved: the rich-text editor (CRichTextEditDlg) comes with the same
  // editing issue, which installs its maker; until then none is shown.
  return EditorMaker() ? EditorMaker()(document) : nullptr;
}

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
  if (KeepForOwner(m_pChoicesBrowser.get(), owner, m_nChoicesMode == mode)) {
    m_pChoicesBrowser->SetEntry(entry);
    return 1;
  }
  if (!m_pChoicesBrowser) m_pChoicesBrowser = docMakeChoicesBrowser(*this);
  if (!m_pChoicesBrowser) return 0;
  m_nChoicesMode = mode;
  if (mode == CHOICES_MODAL) {
    m_pChoicesBrowser->SetOwnerView(owner);
    m_pChoicesBrowser->SetEntry(entry);
    m_pChoicesBrowser->RunModal();
    return 1;
  }
  if (!m_pChoicesBrowser->Create(mode == CHOICES_EDITING ? IDD_EDITING_CHOICES : IDD_VALIDATION_CHOICES)) return 0;
  m_pChoicesBrowser->SetOwnerView(owner);
  m_pChoicesBrowser->SetEntry(entry);
  if (mode == CHOICES_VALIDATION) m_pChoicesBrowser->PostMessage(WM_FV_CHOICESVALIDATE);
  return 1;
}

void CFvarTNGDoc::CloseChoicesBrowser(CFormWindowViewHelper* owner) {
  if (ServesOwner(m_pChoicesBrowser.get(), owner)) m_pChoicesBrowser->DestroyWindow();
}

int CFvarTNGDoc::UpdateChoicesBrowser(CBrowserTarget* entry) {
  if (!m_pChoicesBrowser || !m_pChoicesBrowser->IsOpen()) return 0;
  m_pChoicesBrowser->SetEntry(entry);
  return 1;
}

void CFvarTNGDoc::ResetChoicesBrowser() {
  if (m_pChoicesBrowser && m_pChoicesBrowser->IsOpen()) m_pChoicesBrowser->ResetSelection();
}

// --- the rich-text editor ---

int CFvarTNGDoc::ShowRichTextEditor(CFormWindowViewHelper* owner, CBox* box) {
  CloseThesaurusWindows();
  if (KeepForOwner(m_pRichTextEditor.get(), owner, true)) {
    m_pRichTextEditor->SetTargetBox(box);
    return 1;
  }
  if (!m_pRichTextEditor) m_pRichTextEditor = docMakeRichTextEditor(*this);
  if (!m_pRichTextEditor) return 0;
  {
    CWaitCursor wait;
    if (!m_pRichTextEditor->Create(IDD_RICH_TEXT_EDITOR)) return 0;
  }
  m_pRichTextEditor->SetOwnerView(owner);
  m_pRichTextEditor->SetTargetBox(box);
  return 1;
}

void CFvarTNGDoc::CloseRichTextEditor(CFormWindowViewHelper* owner, bool close, int value) {
  if (!ServesOwner(m_pRichTextEditor.get(), owner)) return;
  if (close)
    m_pRichTextEditor->CloseEditor(value);
  else
    m_pRichTextEditor->DestroyWindow();
}

int CFvarTNGDoc::SetRichTextEditorText(CBox* box) {
  if (!m_pRichTextEditor || !m_pRichTextEditor->IsOpen()) return 0;
  m_pRichTextEditor->SetTargetBox(box);
  return 1;
}

int CFvarTNGDoc::IsRichTextEditorModified() const {
  return m_pRichTextEditor && m_pRichTextEditor->IsOpen() && m_pRichTextEditor->IsModified() ? 1 : 0;
}

void CFvarTNGDoc::CloseModelessDialogs() {
  CloseIndexBrowser(nullptr);
  CloseChoicesBrowser(nullptr);
  if (m_pRichTextEditor && m_pRichTextEditor->IsOpen()) m_pRichTextEditor->DestroyWindow();
}
