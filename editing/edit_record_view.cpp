// The edit windows' views and their commands.
#include "editing/edit_record_view.h"

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/find_replace_dialog.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/printer_setup.h"
#include "app/window_kinds.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/state.h"
#include "engine/strings.h"
#include "forms/box.h"
#include "forms/boxes/edit_box.h"
#include "output/doc_output.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/browse/edit_browser_dlg.h"
#include "textbase/spell_check_setup_dlg.h"
#include "textbase/form_selection.h"
#include "textbase/records_changed.h"
#include "textbase/textbase_doc.h"

namespace {

// The edit windows' commands.
enum : UINT {
  ID_PASTE_ENTRY = 32786,
  ID_NEW_ENTRY = 32793,
  ID_DELETE_ENTRY = 32794,
  ID_SELECT_ENTRY = 32795,
  ID_INSERT_DATE = 32796,
  ID_INSERT_TIME = 32797,
  ID_INSERT_SERIES = 32798,
  ID_EDIT_SECONDARY = 32801,
  ID_SAVE_RECORD = 32802,
  ID_DUPLICATE_RECORD = 32803,
  ID_DELETE_RECORD = 32804,
  ID_REFRESH = 32857,
  ID_RICH_TEXT_EDITOR = 32785,
  ID_BROWSE_CHOICES = 32790,
  ID_REPLACE = 32791,
  ID_FIND = 32792,
  ID_SPELL_CHECK = 32977,
  ID_SPELL_CHECK_SETUP = 32991,
  ID_FIT_WINDOW = 32989,
  ID_ENTRY_MARK = 32995,
  // The two page commands are mapped as one range from ID_PAGE_UP to ID_PAGE_DOWN, so their
  // numbers must stay in this order with no other command between them.
  ID_PAGE_UP = 33045,
  ID_PAGE_DOWN = 33046,
  ID_BROWSE_FILES = 33252,
  ID_BROWSE_THESAURUS = 33067,
  // Handled by the same pair of methods as ID_SAVE_RECORD, so both commands save the record and
  // are greyed together.
  ID_FILE_SAVE = 57603,
  ID_COPY_RECORD = 32787,
  ID_PRINT = 57607,
  ID_PRINT_PREVIEW = 57609,
};
constexpr UINT ID_GO_TO_BOX = 32789;
constexpr UINT ID_SELECT_WINDOW_FORM = 32919;
constexpr int kEditUse = 5;  // the edit form's class of a selection
constexpr UINT ID_SHOW_RECORD_IMAGES = 32812;
// Document states that keep the image window away (as in the display window).
constexpr uint32_t kNoImageStates = 0x2040000;

// Document states that keep the insert and entry commands away.
constexpr uint32_t kNoInsertStates = STATE_SEARCH_DISABLED | STATE_MOVED_IN_WINDOW;
// This mask and the next are each handed whole to TestState by their update handler; a true result
// greys the command.
constexpr uint32_t kNoDuplicateStates = STATE_NEW_RECORD | STATE_NO_AUTO_EDIT_B | STATE_NO_AUTO_EDIT_A | STATE_READ_ONLY;
constexpr uint32_t kNoDeleteStates = STATE_REPORT_FORMATTING | STATE_NEW_RECORD | STATE_NO_SCRIPT_DELETE | STATE_READ_ONLY;

constexpr uint32_t kNoPrintStates = 0x11000800;  // without a record number, no print
constexpr uint32_t kNoCopyStates = 0x2000000;
constexpr uint16_t IDS_PRINT_UNSAVED = 17992;  // "Printed record will not include unsaved changes. Save ...?"

constexpr uint16_t IDS_SELECT_FILES = 12291;  // "Select Files"
constexpr uint16_t IDS_FILES_FILTER = 12419;  // "Image Files (...)|...|All Files (*.*)|*.*||"
// Goes into nMaxFile, which in the Windows file dialog is the size in characters of the buffer for
// the chosen names. With multiple selection all the names share that buffer.
constexpr int kFileNameRoom = 64000;

}  // namespace

// The cast yields null both for no box and for a box that takes no text, so a caller may pass its
// current box untested. The strings come from the engine's resources, hence the need for a
// context. A cancelled dialog leaves the box as it was.
void edtBrowseFilesIntoBox(CWnd* owner, CBox* box) {
  auto* edit = dynamic_cast<CEditBox*>(box);
  if (!edit || !g_engineCtx) return;
  std::string title, filter;
  wuLoadString(*g_engineCtx, title, IDS_SELECT_FILES);
  wuLoadString(*g_engineCtx, filter, IDS_FILES_FILTER);
  CFileDialog dialog(true, QString(), QString(),
                     OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_SHAREAWARE,
                     QString::fromStdString(filter), owner);
  dialog.m_ofn.title = QString::fromStdString(title);
  dialog.m_ofn.nMaxFile = kFileNameRoom;
  if (dialog.DoModal() != IDOK) return;
  // Each chosen path is its own insertion, in the order the dialog lists them, and is handed over
  // as UTF-8.
  for (const QString& path : dialog.GetPathNames()) edit->InsertTextAtCaret(path.toStdString());
}

// --- The shared view -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditingView, CFormWindowView)
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_MESSAGE(WM_FV_SIZECHANGED, &CEditingView::OnSizeChanged)
  ON_COMMAND(ID_PASTE_ENTRY, &CEditingView::OnPasteEntry)
  ON_UPDATE_COMMAND_UI(ID_PASTE_ENTRY, &CEditingView::OnUpdatePasteEntry)
  ON_COMMAND(ID_NEW_ENTRY, &CEditingView::OnNewEntry)
  ON_UPDATE_COMMAND_UI(ID_NEW_ENTRY, &CEditingView::OnUpdateEntryCommand)
  ON_COMMAND(ID_DELETE_ENTRY, &CEditingView::OnDeleteEntry)
  ON_UPDATE_COMMAND_UI(ID_DELETE_ENTRY, &CEditingView::OnUpdateDeleteEntry)
  ON_COMMAND(ID_ENTRY_MARK, &CEditingView::OnEntryMark)
  ON_UPDATE_COMMAND_UI(ID_ENTRY_MARK, &CEditingView::OnUpdateEntryCommand)
  ON_COMMAND(ID_SELECT_ENTRY, &CEditingView::OnSelectEntry)
  ON_UPDATE_COMMAND_UI(ID_SELECT_ENTRY, &CEditingView::OnUpdateSelectEntry)
  ON_COMMAND(ID_INSERT_DATE, &CEditingView::OnInsertDate)
  ON_UPDATE_COMMAND_UI(ID_INSERT_DATE, &CEditingView::OnUpdateInsert)
  ON_COMMAND(ID_INSERT_TIME, &CEditingView::OnInsertTime)
  ON_UPDATE_COMMAND_UI(ID_INSERT_TIME, &CEditingView::OnUpdateInsert)
  ON_COMMAND(ID_INSERT_SERIES, &CEditingView::OnInsertSeries)
  ON_UPDATE_COMMAND_UI(ID_INSERT_SERIES, &CEditingView::OnUpdateInsert)
  ON_COMMAND(ID_REFRESH, &CEditingView::OnRefresh)
  ON_UPDATE_COMMAND_UI(ID_REFRESH, &CEditingView::OnUpdateRefresh)
  ON_COMMAND(ID_SPELL_CHECK, &CEditingView::OnSpellCheck)
  ON_UPDATE_COMMAND_UI(ID_SPELL_CHECK, &CEditingView::OnUpdateAlways)
  ON_COMMAND(ID_RICH_TEXT_EDITOR, &CEditingView::OnRichTextEditor)
  ON_UPDATE_COMMAND_UI(ID_RICH_TEXT_EDITOR, &CEditingView::OnUpdateRichTextEditor)
  ON_COMMAND(ID_BROWSE_CHOICES, &CEditingView::OnBrowseChoices)
  ON_UPDATE_COMMAND_UI(ID_BROWSE_CHOICES, &CEditingView::OnUpdateBrowseChoices)
  ON_COMMAND(ID_FIND, &CEditingView::OnFind)
  ON_UPDATE_COMMAND_UI(ID_FIND, &CEditingView::OnUpdateAlways)
  ON_COMMAND(ID_REPLACE, &CEditingView::OnReplace)
  ON_UPDATE_COMMAND_UI(ID_REPLACE, &CEditingView::OnUpdateAlways)
  ON_COMMAND(ID_GO_TO_BOX, &CEditingView::OnGoToBox)
  ON_UPDATE_COMMAND_UI(ID_GO_TO_BOX, &CEditingView::OnUpdateAlways)
  ON_COMMAND_RANGE(ID_EDIT_COPY, ID_EDIT_REDO, &CEditingView::OnEditCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_EDIT_COPY, ID_EDIT_REDO, &CEditingView::OnUpdateEditCommand)
  ON_COMMAND(ID_FIT_WINDOW, &CEditingView::OnFitWindow)
  ON_UPDATE_COMMAND_UI(ID_FIT_WINDOW, &CEditingView::OnUpdateFitWindow)
  ON_COMMAND_RANGE(ID_PAGE_UP, ID_PAGE_DOWN, &CEditingView::OnPageCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PAGE_UP, ID_PAGE_DOWN, &CEditingView::OnUpdatePageCommand)
END_MESSAGE_MAP()

CEditingView::CEditingView(std::unique_ptr<CEditingViewHelper> helper)
    : CFormWindowView(std::unique_ptr<CPersistentViewHelper>(helper.get())), m_editing(helper.release()) {}

// Null when the view has no document or one of another class, which is why the handlers test the
// result before using it.
CFvarTNGDoc* CEditingView::Doc() { return dynamic_cast<CFvarTNGDoc*>(GetDocument()); }

// A result of 0 means the form is open; OnInitialUpdate lays it out only then. The secondary edit
// window overrides this to read its textbase's choices again first.
int CEditingView::OpenWindowForm() { return m_editing->OpenForm(nullptr, CURLOOKUP_CHECK_EXISTS); }

// Sets up the window in a fixed order: the frame's menu, status and help, then the helper's
// document and view, then the form, then the lock timer. The form is opened through the helper, so
// the helper must be attached before that step.
void CEditingView::OnInitialUpdate() {
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  if (frame) {
    // A kind without a row in the table leaves the frame's menu, status layout and help topic as
    // they were; the rest of the setup still runs.
    if (const WindowKindRow* row = fwFindWindowKind(m_editing->WindowKind())) {
      frame->SetMenuId(row->menuBar);
      frame->SetStatusMode(row->statusLayout);
      frame->SetHelpId(row->helpTopic);
    }
    // The edit windows find and replace in their boxes.
    m_bFindOnly = 0;
    // The frame is given this view itself as its handler, so find and replace requests reach
    // DoFindReplace here.
    frame->SetFindReplaceHandler(this);
  }
  m_editing->SetDocument(dynamic_cast<CFormDocument*>(GetDocument()));
  // The frame is passed on even when the cast above gave null, so AttachView has to accept a view
  // without a child frame.
  m_editing->AttachView(this, frame);
  // The window opens on no record: the document shows it the one to edit.
  if (OpenWindowForm() == 0) {
    // Layout comes before the extent, which measures the form as laid out. When the form did not
    // open both are skipped, but the window still goes on to its timer and scroll setup.
    m_editing->Relayout(0);
    m_editing->ComputeFormExtent();
  }
  // The record skeleton window edits no stored record, so it has no lock to keep fresh and starts
  // no timer. m_timerStarted tells OnDestroy whether there is one to stop.
  if (m_editing->WindowKind() != KIND_RECORD_SKELETON) {
    SetTimer(kLockRefreshTimer, CEditingViewHelper::LockRefreshPeriod());
    m_timerStarted = true;
  }
  // Named with its class on purpose of dispatch: this reaches the scroll view's version directly,
  // so one defined by CFormWindowView, the nearer base, would not run.
  CScrollView::OnInitialUpdate();
}

// The base class handles the activation first; the box then takes the focus last, and only when
// the window is gaining activation, not losing it.
void CEditingView::OnActivate(bool activating) {
  CFormWindowView::OnActivate(activating);
  if (activating) m_editing->FocusCurrentBox();
}

// With no current box the answer is false, the same as for insert mode.
bool CEditingView::IsOverwriteModeActive() const {
  const CBox* box = m_editing->CurrentBox();
  return box && box->IsOverwriteMode();
}

// Undoes what OnInitialUpdate and the commands set up: the timer stops first so that no lock
// refresh comes in while the window is taken down, then the document closes what works on this
// window's boxes.
void CEditingView::OnDestroy() {
  if (m_timerStarted) KillTimer(kLockRefreshTimer);
  m_timerStarted = false;
  // The document's browser and editor let go of this window's boxes.
  if (CFvarTNGDoc* doc = Doc()) {
    // The helper is the key here: it is the one ShowChoicesBrowser and ShowRichTextEditor were
    // given when the windows were opened, so those of another edit window can be told apart.
    doc->CloseChoicesBrowser(m_editing);
    doc->CloseRichTextEditor(m_editing, false, false);
  }
  m_editing->RefreshForm();
}

// Ticks of other timers are ignored here. The period was set from LockRefreshPeriod when the
// window opened.
void CEditingView::OnTimer(UINT_PTR id) {
  if (id == kLockRefreshTimer) m_editing->RefreshRecordLock();
}

LRESULT CEditingView::OnSizeChanged(WPARAM, LPARAM) {
  m_editing->UpdateScrollSizes(0, 0);
  // A window put away takes its thesaurus browse window with it.
  if (CFvarTNGDoc* doc = Doc(); doc && CFvarTNGDoc::IsViewIconic(this)) doc->CloseWindowOfKind(KIND_BROWSE_THESAURUS_EDIT);
  return 0;
}

void CEditingView::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

void CEditingView::DoFindReplace(bool fromFindDialog, uint32_t flags, const QString& findText,
                                 const QString& replaceText) {
  // Direction and the two match options are kept in the view, so that the next Find or Replace
  // dialog opens with them. FindInForm gets the full flags, including those not kept.
  SetSearchDirection((flags & FR_DOWN) != 0);
  // Clears both option bits before setting them, so one switched off in the dialog does not
  // linger. With the Windows values, stored 0x5 (down, match case) and flags 0x3 (down, whole
  // word) give 0x5 & ~0x6 = 0x1, then 0x1 | 0x2 = 0x3.
  m_nOptions = (m_nOptions & ~uint32_t{FR_WHOLEWORD | FR_MATCHCASE}) | (flags & (FR_WHOLEWORD | FR_MATCHCASE));
  m_editing->FindInForm(fromFindDialog, flags, findText.toStdString(), replaceText.toStdString());
}

// Tests the same conditions as OnUpdateRichTextEditor, because the state can change between the
// last menu update and the command. If it has, nothing happens.
void CEditingView::OnRichTextEditor() {
  CFvarTNGDoc* doc = Doc();
  CEditBox* box = m_editing->CurrentEditBox();
  if (doc && box && m_editing->TestState(COND_RICH_TEXT_BOX)) doc->ShowRichTextEditor(m_editing, box);
}

void CEditingView::OnUpdateRichTextEditor(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_editing->CurrentEditBox() && m_editing->TestState(COND_RICH_TEXT_BOX));
}

// Repeats the test of its update handler, as the rich text command does. The browser is tied to
// this helper and box, and OnDestroy closes it through the same helper.
void CEditingView::OnBrowseChoices() {
  CFvarTNGDoc* doc = Doc();
  CEditBox* box = m_editing->CurrentEditBox();
  if (doc && box && m_editing->TestState(COND_BROWSE_CHOICES)) doc->ShowChoicesBrowser(m_editing, CHOICES_EDITING, box);
}

void CEditingView::OnUpdateBrowseChoices(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_editing->CurrentEditBox() && m_editing->TestState(COND_BROWSE_CHOICES));
}

void CEditingView::OnFind() {
  // Before the first search m_nOptions holds no choice of the user's, so the dialog starts
  // downward with neither match case nor whole word. Afterwards it starts with the options of the
  // last search.
  if (CMainFrame* main = fwGetMainFrame()) main->ShowFindDialog(this, m_bSearched ? m_nOptions : uint32_t{FR_DOWN});
}

void CEditingView::OnGoToBox() { m_editing->RunGoToBoxDialog(); }

void CEditingView::OnReplace() {
  if (CMainFrame* main = fwGetMainFrame()) main->ShowReplaceDialog(this, m_bSearched ? m_nOptions : uint32_t{FR_DOWN});
}

// The argument is what separates this from the plain Paste in OnEditCommand, which passes 0. Both
// are enabled by the same CmdCanPaste test.
void CEditingView::OnPasteEntry() { m_editing->CmdPaste(1); }

void CEditingView::OnUpdatePasteEntry(CCmdUI* pCmdUI) { pCmdUI->Enable(m_editing->CmdCanPaste() != 0); }

void CEditingView::OnNewEntry() {
  // The commands pass 0 and then let fwCheckDbError tell the user why an entry cannot be added.
  // The update handlers pass 1 and only use the answer to grey the command.
  if (!m_editing->CanAddEntry(0)) {
    fwCheckDbError(m_editing->DbCtx(), 0, nullptr, 1);
    return;
  }
  if (CEditBox* box = m_editing->CurrentEditBox()) box->AddEntry();
}

void CEditingView::OnDeleteEntry() {
  if (CEditBox* box = m_editing->CurrentEditBox()) box->DeleteSelectedEntries();
}

// Asks the same permission as OnNewEntry and reports a refusal the same way, but the mark goes in
// through the helper, not through the box.
void CEditingView::OnEntryMark() {
  if (!m_editing->CanAddEntry(0)) {
    fwCheckDbError(m_editing->DbCtx(), 0, nullptr, 1);
    return;
  }
  m_editing->InsertEntryMark();
}

void CEditingView::OnUpdateEntryCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(m_editing->CanAddEntry(1) != 0); }

void CEditingView::OnUpdateDeleteEntry(CCmdUI* pCmdUI) {
  // An empty box has no entry to delete.
  const CBox* box = m_editing->CurrentBox();
  pCmdUI->Enable(m_editing->CanAddEntry(1) != 0 && box && box->HasText());
}

void CEditingView::OnSelectEntry() {
  if (CEditBox* box = m_editing->CurrentEditBox()) box->SelectCurrentEntry();
}

void CEditingView::OnUpdateSelectEntry(CCmdUI* pCmdUI) {
  // Selecting an entry changes no text, so the main edit window offers it even in
  // STATE_MOVED_IN_WINDOW, which bars insertion. The other edit windows use the full insert mask.
  const uint32_t off = m_editing->WindowKind() == KIND_EDIT ? uint32_t{STATE_SEARCH_DISABLED} : kNoInsertStates;
  const CEditBox* box = m_editing->CurrentEditBox();
  pCmdUI->Enable(!m_editing->TestState(off) && box && box->HasText());
}

void CEditingView::OnInsertDate() { m_editing->InsertCurrentDate(); }

void CEditingView::OnInsertTime() { m_editing->InsertCurrentTime(); }

void CEditingView::OnInsertSeries() {
  // InsertSeries takes the header by reference, so without an open textbase header the command has
  // to stop here.
  if (const CDBHeader* header = m_editing->GetHeader()) m_editing->InsertSeries(*header);
}

void CEditingView::OnUpdateInsert(CCmdUI* pCmdUI) {
  // Only where there is an edit box to insert into: the command would do
  // nothing elsewhere.
  const CEditBox* box = m_editing->CurrentEditBox();
  // A read-only box is an edit box too, so it has to be ruled out separately.
  pCmdUI->Enable(!m_editing->TestState(kNoInsertStates) && box && !box->IsReadOnly());
}

// The document does the saving and no result comes back from here. A caller that needs to know the
// outcome, such as RecordToPrint, has to look at the record number afterwards.
void CRecordEditingView::OnSaveRecord() {
  if (CFvarTNGDoc* doc = Doc()) doc->SaveEditedRecord(*m_editing, SAVE_WRITE);
}

void CRecordEditingView::OnUpdateSaveRecord(CCmdUI* pCmdUI) {
  // The secondary edit window saves only while it has its secondary record.
  const CDBCtx* dbctx = m_editing->DbCtx();
  // For the other window kinds the first test is already true, so Save is offered whatever the
  // context holds. Only the secondary window goes on to the context, which may be null.
  pCmdUI->Enable(m_editing->WindowKind() != KIND_EDIT_SECONDARY || (dbctx && dbctx->SecondaryHeader()));
}

void CEditingView::OnRefresh() {
  // The wait cursor lasts until the end of the method, so it covers the whole reload.
  CWaitCursor wait;
  m_editing->LoadRecordValues(true);
}

void CEditingView::OnUpdateRefresh(CCmdUI* pCmdUI) { pCmdUI->Enable(m_editing->HasValuesToRefresh()); }

void CEditingView::OnSpellCheck() { m_editing->SpellCheckForm(); }

// The current box is passed as it is, null or not an edit box included; the function sorts those
// out.
void CRecordEditingView::OnBrowseFiles() { edtBrowseFilesIntoBox(this, m_editing->CurrentBox()); }

void CRecordEditingView::OnUpdateBrowseFiles(CCmdUI* pCmdUI) { pCmdUI->Enable(m_editing->CmdCanModify() != 0); }

void CRecordEditingView::OnBrowseThesaurus() {
  CFvarTNGDoc* doc = Doc();
  CEditBox* box = m_editing->CurrentEditBox();
  // The window kind given here is the one OnSizeChanged closes when this window is minimized.
  if (doc && box && m_editing->TestState(COND_BROWSE_THESAURUS)) doc->OpenThesaurusBrowser(KIND_BROWSE_THESAURUS_EDIT, box);
}

void CRecordEditingView::OnUpdateBrowseThesaurus(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_editing->CurrentEditBox() && m_editing->TestState(COND_BROWSE_THESAURUS));
}

// Serves the whole id range from ID_EDIT_COPY to ID_EDIT_REDO. An id inside the range that has no
// case here does nothing, and OnUpdateEditCommand greys it, since its enable stays 0.
void CEditingView::OnEditCommand(UINT id) {
  switch (id) {
    case ID_EDIT_COPY: m_editing->CmdCopy(); break;
    case ID_EDIT_CUT: m_editing->CmdCut(); break;
    case ID_EDIT_PASTE: m_editing->CmdPaste(0); break;
    case ID_EDIT_SELECT_ALL: m_editing->CmdSelectAll(); break;
    case ID_EDIT_UNDO: m_editing->UndoCurrentBox(); break;
    case ID_EDIT_REDO: m_editing->RedoCurrentBox(); break;
    default: break;
  }
}

// Each case asks the helper about the same action its command runs: Copy needs a selection, Select
// All needs text. A command added to the range needs a case in both switches.
void CEditingView::OnUpdateEditCommand(CCmdUI* pCmdUI) {
  int enable = 0;
  switch (pCmdUI->m_nID) {
    case ID_EDIT_COPY: enable = m_editing->CmdHasSelection(); break;
    case ID_EDIT_CUT: enable = m_editing->CmdCanCut(); break;
    case ID_EDIT_PASTE: enable = m_editing->CmdCanPaste(); break;
    case ID_EDIT_SELECT_ALL: enable = m_editing->CmdHasText(); break;
    case ID_EDIT_UNDO: enable = m_editing->CmdCanUndo(); break;
    case ID_EDIT_REDO: enable = m_editing->CmdCanRedo(); break;
    default: break;
  }
  pCmdUI->Enable(enable != 0);
}

// The same computation OnInitialUpdate makes for a newly opened form, here on request.
void CEditingView::OnFitWindow() { m_editing->ComputeFormExtent(); }

void CEditingView::OnUpdateFitWindow(CCmdUI* pCmdUI) { pCmdUI->Enable(m_editing->CanFitFrameToForm()); }

void CEditingView::OnPageCommand(UINT id) { m_editing->ScrollByCommand(id); }

// The id goes along, so page up and page down can be greyed independently, for instance at one end
// of the form.
void CEditingView::OnUpdatePageCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(m_editing->CanScrollByCommand(pCmdUI->m_nID)); }

// --- The record windows -----------------------------------------------------------------------------

void CRecordEditingView::OnSelectWindowForm() {
  // The document takes the secondary textbase's choice in its own window.
  if (CFvarTNGDoc* doc = Doc()) doc->SelectFormsOfKind(SELDLG_WINDOW_FORM, kEditUse);
}

// Only the additions of the record windows are listed. Commands not found here are looked up in
// the map of CEditingView, so the skeleton and other views built on that class do not get Save or
// Print.
BEGIN_MESSAGE_MAP(CRecordEditingView, CEditingView)
  ON_COMMAND(ID_SAVE_RECORD, &CRecordEditingView::OnSaveRecord)
  ON_UPDATE_COMMAND_UI(ID_SAVE_RECORD, &CRecordEditingView::OnUpdateSaveRecord)
  ON_COMMAND(ID_FILE_SAVE, &CRecordEditingView::OnSaveRecord)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, &CRecordEditingView::OnUpdateSaveRecord)
  ON_COMMAND(ID_BROWSE_FILES, &CRecordEditingView::OnBrowseFiles)
  ON_UPDATE_COMMAND_UI(ID_BROWSE_FILES, &CRecordEditingView::OnUpdateBrowseFiles)
  ON_COMMAND(ID_BROWSE_THESAURUS, &CRecordEditingView::OnBrowseThesaurus)
  ON_UPDATE_COMMAND_UI(ID_BROWSE_THESAURUS, &CRecordEditingView::OnUpdateBrowseThesaurus)
  ON_COMMAND(ID_PRINT, &CRecordEditingView::OnPrint)
  ON_UPDATE_COMMAND_UI(ID_PRINT, &CRecordEditingView::OnUpdatePrint)
  ON_COMMAND(ID_SELECT_WINDOW_FORM, &CRecordEditingView::OnSelectWindowForm)
  ON_UPDATE_COMMAND_UI(ID_SELECT_WINDOW_FORM, &CRecordEditingView::OnUpdateAlways)
  ON_COMMAND(ID_SHOW_RECORD_IMAGES, &CRecordEditingView::OnShowImages)
  ON_UPDATE_COMMAND_UI(ID_SHOW_RECORD_IMAGES, &CRecordEditingView::OnUpdateShowImages)
END_MESSAGE_MAP()

void CRecordEditingView::OnShowImages() {
  if (CFvarTNGDoc* doc = Doc()) doc->ShowImages(m_editing);
}

void CRecordEditingView::OnUpdateShowImages(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!m_editing->TestState(kNoImageStates));
}

// Shared by OnPrint and OnPrintPreview. Any answer but Yes goes on with the record as last stored,
// and so does a save that did not succeed. The result may be 0 or less for a record never saved,
// so callers must test it.
int32_t CRecordEditingView::RecordToPrint() {
  // The record as stored is printed: unsaved changes are saved first when
  // the user says so.
  if (m_editing->PrepareSave() && g_engineCtx && fwAskQuestion(*g_engineCtx, IDS_PRINT_UNSAVED) == IDYES)
    OnSaveRecord();
  // Set here so that printing and preview both have it before any output starts, even when there
  // turns out to be no record number.
  if (g_engineCtx) g_engineCtx->engineOptions.printFlag = 1;
  // Read after the save: a new record saved just now has its number.
  return m_editing->GetRecno();
}

void CRecordEditingView::OnPrint() {
  // A record not saved is nothing to print (the document says so).
  const int32_t recno = RecordToPrint();
  // Any number that is not positive becomes -1, so the output code has a single value for no
  // record: 0 for a blank new record gives -1, 12 stays 12.
  if (CFvarTNGDoc* doc = Doc()) outputdoc::PrintReport(*doc, recno > 0 ? recno : -1);
}

void CRecordEditingView::OnUpdatePrint(CCmdUI* pCmdUI) {
  // Without a printer the command is greyed in both branches, whatever the record.
  const bool printer = fwHasPrinterSetUp();
  const bool record = m_editing->GetRecno() > 0;
  // The edit window prints while the states allow or it has a record; the
  // secondary edit window only its record.
  if (m_editing->WindowKind() == KIND_EDIT_SECONDARY)
    pCmdUI->Enable(printer && record);
  else
    pCmdUI->Enable(printer && (!m_editing->TestState(kNoPrintStates) || record));
}

// --- The edit window -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditRecordView, CRecordEditingView)
  ON_COMMAND(ID_EDIT_SECONDARY, &CEditRecordView::OnEditSecondary)
  ON_UPDATE_COMMAND_UI(ID_EDIT_SECONDARY, &CEditRecordView::OnUpdateEditSecondary)
  ON_COMMAND(ID_DUPLICATE_RECORD, &CEditRecordView::OnDuplicate)
  ON_UPDATE_COMMAND_UI(ID_DUPLICATE_RECORD, &CEditRecordView::OnUpdateDuplicate)
  ON_COMMAND(ID_DELETE_RECORD, &CEditRecordView::OnDeleteRecord)
  ON_UPDATE_COMMAND_UI(ID_DELETE_RECORD, &CEditRecordView::OnUpdateDeleteRecord)
  ON_COMMAND(ID_PRINT_PREVIEW, &CEditRecordView::OnPrintPreview)
  ON_UPDATE_COMMAND_UI(ID_PRINT_PREVIEW, &CEditRecordView::OnUpdatePrintPreview)
  ON_COMMAND(ID_COPY_RECORD, &CEditRecordView::OnCopyRecord)
  ON_UPDATE_COMMAND_UI(ID_COPY_RECORD, &CEditRecordView::OnUpdateCopyRecord)
END_MESSAGE_MAP()

CEditRecordView::CEditRecordView() : CRecordEditingView(std::make_unique<CEditingViewHelper>(KIND_EDIT)) {}

void CEditRecordView::OnUpdate(CView* sender, LPARAM hint, CCmdTarget* hintObject) {
  // The hint is tested before the cast, as the hint object belongs to the hint it came with.
  // Another hint, or an object of another class, leaves changes null and goes to the base class.
  const auto* changes = hint == HINT_RECORDS_CHANGED ? dynamic_cast<const CRecordsChanged*>(hintObject) : nullptr;
  if (!changes) {
    CRecordEditingView::OnUpdate(sender, hint, hintObject);
    return;
  }
  // A change to other records leaves this window alone, so what the user is typing is not
  // disturbed by it. The base class is not called for this hint.
  if (changes->Contains(m_editing->GetRecno())) m_editing->ShowChangedRecord();
}

void CEditRecordView::OnEditSecondary() {
  if (CFvarTNGDoc* doc = Doc()) doc->EditSecondaryRecord(*m_editing, m_editing->GetCurrentBox(true, true));
}

void CEditRecordView::OnUpdateEditSecondary(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_editing->GetCurrentBox(false, true) && m_editing->TestState(COND_EDIT_SECONDARY));
}

void CEditRecordView::OnDuplicate() { m_editing->DuplicateRecord(); }

void CEditRecordView::OnUpdateDuplicate(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_editing->TestState(kNoDuplicateStates)); }

void CEditRecordView::OnDeleteRecord() {
  CFvarTNGDoc* doc = Doc();
  // Read before the deletion, because the helper may hold another record afterwards. The
  // comparison below uses this copy to see whether the window still stands on the deleted one.
  const int32_t recno = m_editing->GetRecno();
  // The tests run in this order: a window without a document or without a stored record never
  // reaches DeleteRecord, and a deletion that was refused or failed leaves the window open.
  if (!doc || recno <= 0 || !doc->DeleteRecord(m_editing, recno, true)) return;
  // The window closes when it still shows the record deleted.
  if (doc->EditWindowOfKind(KIND_EDIT) == m_editing && m_editing->GetRecno() == recno) doc->CloseWindowOfKind(KIND_EDIT);
}

void CEditRecordView::OnUpdateDeleteRecord(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_editing->TestState(kNoDeleteStates)); }

// Offered whatever the window holds: on a window with no saved record (a
// blank new one) it says there is nothing to print, never greyed without
// a reason.
void CEditRecordView::OnUpdatePrintPreview(CCmdUI* pCmdUI) { pCmdUI->Enable(fwHasPrinterSetUp()); }

void CEditRecordView::OnPrintPreview() {
  // Takes the same way as OnPrint, with the offer to save and the number read afterwards; only the
  // output call differs.
  const int32_t recno = RecordToPrint();
  if (CFvarTNGDoc* doc = Doc()) outputdoc::PrintPreview(*doc, recno > 0 ? recno : -1);
}

void CEditRecordView::OnCopyRecord() {
  // The record as stored, through the edit form: its changes are settled
  // first.
  CFvarTNGDoc* doc = Doc();
  // A refusal here ends the copy. Otherwise the record number is read only after this call, since
  // settling the changes can store a new record and so give it its number.
  if (!doc || !doc->ConfirmLeaveRecord(KIND_EDIT, false)) return;
  // Tested again although the update handler asks for a stored record: the number can differ once
  // the changes are settled.
  if (const int32_t recno = m_editing->GetRecno(); recno > 0) outputdoc::CopyToClipboard(*doc, 2, recno);
}

void CEditRecordView::OnUpdateCopyRecord(CCmdUI* pCmdUI) {
  // A new record has nothing stored to copy: the command is not offered.
  pCmdUI->Enable(!m_editing->TestState(kNoCopyStates) && m_editing->GetRecno() > 0);
}

// --- The secondary edit window ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditLinkedRecordView, CRecordEditingView)
  ON_WM_DESTROY()
  ON_COMMAND(ID_SPELL_CHECK_SETUP, &CEditLinkedRecordView::OnSpellCheckSetup)
  ON_UPDATE_COMMAND_UI(ID_SPELL_CHECK_SETUP, &CEditLinkedRecordView::OnUpdateAlways)
END_MESSAGE_MAP()

void CEditLinkedRecordView::OnSpellCheckSetup() {
  // The secondary textbase's settings, for this window's checks only: they
  // are not written to that textbase.
  CDBHeader* header = const_cast<CDBHeader*>(m_editing->GetHeader());
  if (!header) return;
  CSpellCheckSetupDlg dialog(*header);
  dialog.LoadSettings();
  if (dialog.DoModal() != IDOK) dialog.StoreSettings();
}

CEditLinkedRecordView::CEditLinkedRecordView()
    : CRecordEditingView(std::make_unique<CEditLinkedViewHelper>(KIND_EDIT_SECONDARY)) {}

// The cast needs no check, because the constructor makes the helper itself and always as a
// CEditLinkedViewHelper. OnInitialUpdate reaches this through the virtual call.
int CEditLinkedRecordView::OpenWindowForm() { return static_cast<CEditLinkedViewHelper*>(m_editing)->OpenLinkedForm(); }

void CEditLinkedRecordView::OnDestroy() {
  // The edit window shows what the secondary record now gives its boxes.
  if (CFvarTNGDoc* doc = Doc())
    if (CPersistentViewHelper* edit = doc->FormHelperOfKind(KIND_EDIT) ? doc->GetViewHelperOfKind(KIND_EDIT) : nullptr)
      edit->LoadRecordValues(true);
  // This class maps WM_DESTROY itself, so the base handler runs only through this call. Without it
  // the lock timer would not be stopped and the document would keep its browser and editor on this
  // window's boxes.
  CRecordEditingView::OnDestroy();
}
