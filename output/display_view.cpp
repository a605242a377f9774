// The display window: its helper's overrides, its first update and its
// commands.
#include "output/display_view.h"
#include "output/doc_output.h"
#include "output/record_commands.h"

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/find_replace_dialog.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/printer_setup.h"
#include "app/window_kind_ids.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/messages.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/record_edit_window.h"
#include "textbase/form_selection.h"
#include "textbase/records_changed.h"
#include "textbase/textbase_doc.h"

namespace {

// Shows one record of the current set through a display form and runs the commands that act on it.
// The view receives the messages and passes the work on: the helper loads, scrolls and searches,
// the document deletes, omits and opens the edit window, and the outputdoc functions print and
// copy. The helper's record number ties these together, so commands read it when they run. The
// first update has to attach the helper to document, view and frame before it opens a form and
// loads a record. Most record commands are greyed through NoneOf, which tests the document's
// state.
constexpr uint16_t IDS_NO_RECORD_BOXES = 17214;  // "The selected form contains no record boxes. Using Basic form."
constexpr UINT kMenuBar = 153;
constexpr int kStatusMode = 1;
constexpr UINT kHelpId = 4471;
constexpr UINT kContextMenu = 199;

// The display window's commands are the record windows' (record_commands.h).

}  // namespace

// --- The helper ------------------------------------------------------------------------

CDisplayViewHelper::CDisplayViewHelper() : CDisplayViewHelper(KIND_DISPLAY) {}

// The default constructor delegates here with KIND_DISPLAY, so a helper for another window kind
// can pass its own and still be set up for form definitions.
CDisplayViewHelper::CDisplayViewHelper(uint32_t windowKind) : CPersistentViewHelper(windowKind) {
  m_objectKind = OBJ_FORM;
}

// Adds a highlight flag to the base's loading. The base runs first because the hit counts are read
// from the boxes it has loaded. The flag is worked out afresh after each successful load: live
// boxes with 0 and 2 hits set it, while hits in a deleted box do not count. A failed load returns
// early and leaves the flag as it was.
int CDisplayViewHelper::LoadRecord(int flags) {
  const int result = CPersistentViewHelper::LoadRecord(flags);
  if (result != 0) return result;
  m_hasHighlights = false;
  for (const auto& box : Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && box->GetHitCount() > 0) m_hasHighlights = true;
  return 0;
}

// Returns 1 only when the removed record is the one shown. With record 12 in the window, removing
// 15 returns 0 and changes nothing; removing 12 drops its pending changes first, since they belong
// to a record that is gone, and then adjusts the position in the set.
int CDisplayViewHelper::OnRecordRemoved(int32_t recno) {
  if (recno != GetRecno()) return 0;
  DiscardRecordChanges();
  AdjustSetPosition(recno);
  return 1;
}

// The base takes the position and MOVE_AT then loads the record there. The load's result is not
// passed on: 1 means that the position was accepted, 0 that it was refused and nothing was loaded.
// OnInitialUpdate uses the 0 to lay out the form without a record.
int CDisplayViewHelper::GoToSetPosition(int32_t position) {
  if (!CPersistentViewHelper::GoToSetPosition(position)) return 0;
  MoveAndLoad(MOVE_AT);
  return 1;
}

// One live box in the record area is enough to make the form usable. Being in recordBoxes does not
// suffice, hence the test of m_area. Otherwise the result is -1, with the message shown only when
// there is a context to report through.
int CDisplayViewHelper::CheckFormUsable() {
  for (const auto& box : Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && box->m_area == BOXA_RECORD) return 0;
  if (m_ctx) fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_NO_RECORD_BOXES);
  return -1;
}

// --- The window --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDisplayView, CFormWindowView)
  ON_COMMAND(ID_SHOW_IMAGES, &CDisplayView::OnShowImages)
  ON_UPDATE_COMMAND_UI(ID_SHOW_IMAGES, &CDisplayView::OnUpdateShowImages)
  ON_COMMAND(ID_REFRESH, &CDisplayView::OnRefresh)
  ON_UPDATE_COMMAND_UI(ID_REFRESH, &CDisplayView::OnUpdateAlways)
  ON_COMMAND_RANGE(ID_PRINT, ID_PRINT_PREVIEW, &CDisplayView::OnPrint)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PRINT, ID_PRINT_PREVIEW, &CDisplayView::OnUpdatePrint)
  ON_COMMAND(ID_FIND, &CDisplayView::OnFind)
  ON_UPDATE_COMMAND_UI(ID_FIND, &CDisplayView::OnUpdateAlways)
  ON_COMMAND(ID_DUPLICATE_RECORD, &CDisplayView::OnDuplicate)
  ON_UPDATE_COMMAND_UI(ID_DUPLICATE_RECORD, &CDisplayView::OnUpdateDuplicate)
  ON_COMMAND(ID_DELETE_RECORD, &CDisplayView::OnDelete)
  ON_UPDATE_COMMAND_UI(ID_DELETE_RECORD, &CDisplayView::OnUpdateDelete)
  ON_COMMAND(ID_OMIT_RECORD, &CDisplayView::OnOmit)
  ON_UPDATE_COMMAND_UI(ID_OMIT_RECORD, &CDisplayView::OnUpdateOmit)
  ON_COMMAND(ID_COPY_RECORD, &CDisplayView::OnCopyRecord)
  ON_UPDATE_COMMAND_UI(ID_COPY_RECORD, &CDisplayView::OnUpdateCopyRecord)
  ON_COMMAND_RANGE(ID_NEXT_HIGHLIGHT, ID_PREVIOUS_HIGHLIGHT, &CDisplayView::OnHighlight)
  ON_UPDATE_COMMAND_UI_RANGE(ID_NEXT_HIGHLIGHT, ID_PREVIOUS_HIGHLIGHT, &CDisplayView::OnUpdateHighlight)
  ON_COMMAND(ID_GO_TO_BOX, &CDisplayView::OnGoToBox)
  ON_UPDATE_COMMAND_UI(ID_GO_TO_BOX, &CDisplayView::OnUpdateAlways)
  ON_COMMAND(ID_SELECT_WINDOW_FORM, &CDisplayView::OnSelectWindowForm)
  ON_UPDATE_COMMAND_UI(ID_SELECT_WINDOW_FORM, &CDisplayView::OnUpdateAlways)
  ON_COMMAND_RANGE(ID_EDIT_COPY, ID_EDIT_SELECT_ALL, &CDisplayView::OnEditCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_EDIT_COPY, ID_EDIT_SELECT_ALL, &CDisplayView::OnUpdateEditCommand)
  ON_COMMAND(ID_FIT_WINDOW, &CDisplayView::OnFitWindow)
  ON_UPDATE_COMMAND_UI(ID_FIT_WINDOW, &CDisplayView::OnUpdateFitWindow)
  ON_COMMAND_RANGE(ID_PAGE_UP, ID_PAGE_DOWN, &CDisplayView::OnPageCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PAGE_UP, ID_PAGE_DOWN, &CDisplayView::OnUpdatePageCommand)
  ON_MESSAGE(WM_FV_SIZECHANGED, &CDisplayView::OnSizeChanged)
END_MESSAGE_MAP()

CDisplayView::CDisplayView() : CFormWindowView(std::make_unique<CDisplayViewHelper>()) {}

CDisplayView::~CDisplayView() = default;

// The constructor always creates a CDisplayViewHelper, which is what makes this unchecked cast
// hold.
CDisplayViewHelper& CDisplayView::DisplayHelper() { return static_cast<CDisplayViewHelper&>(Helper()); }

// Null when the view has no document or one of another class, so callers test the result before
// use.
CFvarTNGDoc* CDisplayView::Document() const { return dynamic_cast<CFvarTNGDoc*>(GetDocument()); }

// Answers false without a document, so the commands enabled through it are greyed in that case
// too.
bool CDisplayView::NoneOf(uint32_t mask) const {
  const CFvarTNGDoc* document = Document();
  return document && !document->TestState(mask);
}

void CDisplayView::OnInitialUpdate() {
  CDisplayViewHelper& helper = DisplayHelper();
  // 1. The view, its window and frame.
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  // Document and view are attached before OpenForm below, which works on the helper they are
  // attached to. The frame may be null here; only the frame's own settings are then skipped.
  helper.SetDocument(dynamic_cast<CFormDocument*>(GetDocument()));
  helper.AttachView(this, frame);
  if (frame) {
    // 2. to 6. Menu bar, status layout, help topic, the Find host (Find
    // only).
    frame->SetMenuId(kMenuBar);
    frame->SetStatusMode(kStatusMode);
    frame->SetHelpId(kHelpId);
    // Set before the frame learns of this handler, so that the handler is already marked as find
    // only when it is registered.
    m_bFindOnly = 1;
    frame->SetFindReplaceHandler(this);
  }
  // 3. Kind 130 and class 1 come with the helper; a form definition.
  helper.m_objectKind = OBJ_FORM;
  // 5. The context menu: Copy, Go to Box.
  helper.m_contextMenuId = kContextMenu;
  // 7. Scroll sizes until the form has its own.
  SetScrollSizes(MM_TEXT, QSize(100, 100));
  // 8. The textbase's current display form.
  if (helper.OpenForm(nullptr, CURLOOKUP_CHECK_EXISTS) == 0) {
    // The window opens on the first record of the current set, unless the
    // document loads another in it at once (Display Record from the report
    // or edit window), and the frame takes the form's width (a kept
    // placement wins when the frame is first activated).
    const CFvarTNGDoc* document = Document();
    const bool waits = document && document->DisplayOpensOnNoRecord();
    // Exactly one path lays out the window. If the document is about to load another record, the
    // test stops at waits and position 0 is never visited; if position 0 is refused, as it may be
    // in an empty set, the form is likewise laid out without a record.
    if (waits || !helper.GoToSetPosition(0)) helper.Relayout(0);
    helper.ComputeFormExtent();
  }
  // 9.
  CScrollView::OnInitialUpdate();
}

// Record changes are handled here and other hints go to the base class. A HINT_RECORDS_CHANGED
// whose object is not a CRecordsChanged leaves changes null and so goes to the base as well.
void CDisplayView::OnUpdate(CView* sender, LPARAM hint, CCmdTarget* hintObject) {
  const auto* changes = hint == HINT_RECORDS_CHANGED ? dynamic_cast<const CRecordsChanged*>(hintObject) : nullptr;
  if (!changes) {
    CFormWindowView::OnUpdate(sender, hint, hintObject);
    return;
  }
  CDisplayViewHelper& helper = DisplayHelper();
  // Only a change to the record on show costs a reload.
  if (!changes->Contains(helper.GetRecno())) return;
  // A record gone meanwhile keeps what it showed; its removal is told on
  // the next move.
  CDBCtx* dbctx = helper.DbCtx();
  // A copy, not a reference, because LoadRecord may overwrite the context's error. Putting it back
  // after a failure keeps this background reload from leaving an error that a later check would
  // report.
  const ERRORDESC before = dbctx ? dbctx->ErrorDesc() : ERRORDESC();
  if (helper.LoadRecord(0) != 0 && dbctx) dbctx->ErrorDesc() = before;
}

void CDisplayView::OnActivate(bool activating) {
  CFormWindowView::OnActivate(activating);
  if (activating) Helper().FocusCurrentBox();
}

void CDisplayView::DoFindReplace(bool fromFindDialog, uint32_t flags, const QString& findText,
                                 const QString& replaceText) {
  SetSearchDirection((flags & FR_DOWN) != 0);
  // Replaces just the two matching options and keeps the other bits. With m_nOptions at 3 (down,
  // whole word) and flags at 5 (down, match case), 3 without 6 is 1, and adding 4 gives 5. The
  // direction is handled separately by the call above.
  m_nOptions = (m_nOptions & ~uint32_t{FR_WHOLEWORD | FR_MATCHCASE}) | (flags & (FR_WHOLEWORD | FR_MATCHCASE));
  Helper().FindInForm(fromFindDialog, flags, findText.toStdString(), replaceText.toStdString());
}

// --- Commands ---------------------------------------------------------------------------------

void CDisplayView::OnShowImages() {
  if (CFvarTNGDoc* document = Document()) document->ShowImages(&Helper());
}

void CDisplayView::OnUpdateShowImages(CCmdUI* pCmdUI) { pCmdUI->Enable(NoneOf(DISABLE_IMAGES)); }

void CDisplayView::OnRefresh() {
  CWaitCursor wait;
  // MOVE_AT stays at the current position and reads the record again.
  Helper().MoveAndLoad(MOVE_AT);
}

void CDisplayView::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

void CDisplayView::OnPrint(UINT id) {
  // The window prints its own record; without one there is nothing to
  // print, and the user is told so.
  CFvarTNGDoc* document = Document();
  if (!document) return;
  // Record numbers in use are above 0; -1 tells the print functions that the window has no record.
  const int32_t recno = Helper().GetRecno() > 0 ? Helper().GetRecno() : -1;
  if (id == ID_PRINT_PREVIEW)
    outputdoc::PrintPreview(*document, recno);
  else
    outputdoc::PrintReport(*document, recno, id == ID_PRINT_DIRECT);
}

void CDisplayView::OnUpdatePrint(CCmdUI* pCmdUI) {
  // One handler serves the whole print range, so the preview needs a printer set up just as
  // printing does.
  pCmdUI->Enable(fwHasPrinterSetUp() && NoneOf(DISABLE_PRINT_RECORD));
}

void CDisplayView::OnFind() {
  // Before the first search the dialog starts with downward search alone; later it reopens with
  // the options last used.
  if (CMainFrame* main = fwGetMainFrame()) main->ShowFindDialog(this, m_bSearched ? m_nOptions : FR_DOWN);
}

void CDisplayView::OnDuplicate() {
  CFvarTNGDoc* document = Document();
  // The record must be open in the edit window before it can be duplicated there, so a failed
  // EditRecord ends the command.
  if (!document || document->EditRecord(MOVE_AT, true, true) != 0) return;
  if (CRecordEditWindow* edit = document->EditWindowOfKind(KIND_EDIT)) edit->DuplicateRecord();
}

void CDisplayView::OnUpdateDuplicate(CCmdUI* pCmdUI) { pCmdUI->Enable(NoneOf(DISABLE_DUPLICATE)); }

void CDisplayView::OnDelete() {
  // Delete and Omit share DeleteRecord and differ only in the last argument: true here, false in
  // OnOmit.
  if (CFvarTNGDoc* document = Document()) document->DeleteRecord(&Helper(), Helper().GetRecno(), true);
}

void CDisplayView::OnUpdateDelete(CCmdUI* pCmdUI) { pCmdUI->Enable(NoneOf(DISABLE_DELETE)); }

void CDisplayView::OnOmit() {
  if (CFvarTNGDoc* document = Document()) document->DeleteRecord(&Helper(), Helper().GetRecno(), false);
}

void CDisplayView::OnUpdateOmit(CCmdUI* pCmdUI) { pCmdUI->Enable(NoneOf(DISABLE_OMIT)); }

void CDisplayView::OnCopyRecord() {
  const int32_t recno = Helper().GetRecno();
  // Without a current record nothing is copied and the clipboard is left alone.
  if (CFvarTNGDoc* document = Document(); document && recno > 0) outputdoc::CopyToClipboard(*document, 1, recno);
}

void CDisplayView::OnUpdateCopyRecord(CCmdUI* pCmdUI) { pCmdUI->Enable(NoneOf(DISABLE_COPY_RECORD)); }

// The id gives the direction: ID_NEXT_HIGHLIGHT searches forward, the other end of the range
// backward.
void CDisplayView::OnHighlight(UINT id) { Helper().FindNextHit(id == ID_NEXT_HIGHLIGHT); }

void CDisplayView::OnUpdateHighlight(CCmdUI* pCmdUI) { pCmdUI->Enable(Helper().CanGoToHighlight()); }

void CDisplayView::OnGoToBox() { Helper().RunGoToBoxDialog(); }

void CDisplayView::OnSelectWindowForm() {
  constexpr int kDisplayUse = 4;  // the display form's class of a selection
  if (CFvarTNGDoc* doc = Document()) doc->SelectFormsOfKind(SELDLG_WINDOW_FORM, kDisplayUse);
}

// The mapped range may hold ids besides these two; they do nothing here, and the default case of
// OnUpdateEditCommand keeps them greyed.
void CDisplayView::OnEditCommand(UINT id) {
  if (id == ID_EDIT_COPY) Helper().CmdCopy();
  if (id == ID_EDIT_SELECT_ALL) Helper().CmdSelectAll();
}

void CDisplayView::OnUpdateEditCommand(CCmdUI* pCmdUI) {
  switch (pCmdUI->m_nID) {
    case ID_EDIT_COPY: pCmdUI->Enable(Helper().CmdHasSelection() != 0); break;
    case ID_EDIT_SELECT_ALL: pCmdUI->Enable(Helper().CmdHasText() != 0); break;
    default: pCmdUI->Enable(false); break;
  }
}

// Uses the same call as the first update, so the command returns the frame to the size taken from
// the form.
void CDisplayView::OnFitWindow() { Helper().ComputeFormExtent(); }

void CDisplayView::OnUpdateFitWindow(CCmdUI* pCmdUI) {
  // A maximised frame, or one that fits already, has nothing to fit.
  pCmdUI->Enable(Helper().CanFitFrameToForm());
}

void CDisplayView::OnPageCommand(UINT id) { Helper().ScrollByCommand(id); }

void CDisplayView::OnUpdatePageCommand(CCmdUI* pCmdUI) {
  // Each command of the range is asked about by its own id, so Page Up and Page Down can be greyed
  // separately.
  pCmdUI->Enable(Helper().CanScrollByCommand(pCmdUI->m_nID));
}

// The message's parameters are not used; the helper works out the scroll sizes itself.
LRESULT CDisplayView::OnSizeChanged(WPARAM, LPARAM) {
  Helper().UpdateScrollSizes(0, 0);
  return 0;
}
