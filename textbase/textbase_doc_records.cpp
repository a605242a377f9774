// CFvarTNGDoc: the record commands (Find All Records, Display Record, the
// moves through the current set), records taken out of the set, and the
// record windows kept on one record, through the form windows' view
// helpers.
#include <QTimer>
#include <filesystem>

#include "app/app_context.h"
#include "app/application.h"
#include "app/messages.h"
#include "app/window_kinds.h"
#include "engine/recset.h"
#include "engine/state.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_window_view.h"
#include "textbase/query/qbe_view_helper.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/view.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/record_edit_window.h"
#include "textbase/report_window.h"
#include "textbase/image_window.h"
#include "textbase/textbase_doc.h"
#include "textbase/view_helpers.h"

namespace {

constexpr uint16_t kInternalNoRecordWindow = 0x21;  // a move asked of no record window

// No move while the set is empty or changing, a new record is being
// edited, or searching is not offered; Display Record the same, but for
// the new record.
constexpr uint32_t kNoMoveStates = 0x13008880;
constexpr uint32_t kNoDisplayStates = 0x12000800;

// The windows in which Previous and Next Record move: display, edit,
// report, images, thumbnails, image annotation and print.
bool MovesBackAndForth(UINT kind) {
  switch (kind) {
    case KIND_DISPLAY: case KIND_EDIT: case KIND_REPORT: case KIND_IMAGES: case KIND_THUMBNAILS:
    case KIND_IMAGE_ANNOTATION: case KIND_PRINTING:
      return true;
    default:
      return false;
  }
}

// The windows that follow a record another window showed, in the order
// they are moved.
constexpr UINT kSynchronisedKinds[] = {KIND_DISPLAY, KIND_REPORT, KIND_EDIT, KIND_IMAGES, KIND_IMAGE_ANNOTATION,
                                       KIND_THUMBNAILS};

int MoveOfCommand(UINT id) {
  switch (id) {
    case ID_FIRST_RECORD: return MOVE_FIRST;
    case ID_LAST_RECORD: return MOVE_LAST;
    case ID_NEXT_RECORD: return MOVE_NEXT;
    default: return MOVE_PREVIOUS;
  }
}

CPersistentViewHelper* HelperOf(CView* view) { return docViewHelperOf(view); }

// The current set in its order: the sort set when it was sorted.
const CRecSet* OrderOf(const CTBRSet* set) {
  if (!set) return nullptr;
  return set->getSortSet() ? set->getSortSet() : set->getRecSet();
}

}  // namespace

CFormWindowViewHelper* CFvarTNGDoc::FormHelperOfKind(UINT kind) const { return HelperOf(FindViewOfKind(kind)); }

CReportWindow* CFvarTNGDoc::ReportWindow() const {
  return dynamic_cast<CReportWindow*>(HelperOf(FindViewOfKind(KIND_REPORT)));
}

CPersistentViewHelper* CFvarTNGDoc::GetViewHelperOfKind(UINT kind, bool includeDesigners) const {
  switch (kind) {
    case KIND_DISPLAY: case KIND_EDIT: case KIND_REPORT: case KIND_QUERY_SCREEN: case KIND_RECORD_SKELETON:
    case KIND_MENU_SCREEN: case KIND_EDIT_SECONDARY: case KIND_WRITE_TO_FILE: case KIND_WRITE_TO_HTML:
    case KIND_RUNTIME_MENU_SCREEN:
      return HelperOf(FindViewOfKind(kind));
    case KIND_MENU_DESIGNER: case KIND_FORM_DESIGNER: case KIND_QUERY_DESIGNER:
      return includeDesigners ? HelperOf(FindViewOfKind(kind)) : nullptr;
    default:
      return nullptr;
  }
}

CPersistentViewHelper* CFvarTNGDoc::ShowViewHelperOfKind(UINT kind) {
  switch (kind) {
    case KIND_DISPLAY: case KIND_EDIT: case KIND_REPORT: case KIND_QUERY_SCREEN: case KIND_RECORD_SKELETON:
    case KIND_EDIT_SECONDARY: case KIND_PRINTING:
      return HelperOf(ShowWindowOfKind(kind));
    default:
      return nullptr;
  }
}

int32_t CFvarTNGDoc::GetActiveRecordPosition() const {
  CView* active = GetActiveView();
  switch (WindowKindOf(active)) {
    case KIND_DISPLAY: case KIND_EDIT: case KIND_REPORT: case KIND_FORM_DESIGNER:
      if (const CFormWindowViewHelper* helper = HelperOf(active)) return helper->GetSetPosition();
      return -1;
    default:
      return -1;
  }
}

// --- moving ---

void CFvarTNGDoc::MoveFormWindow(CFormWindowViewHelper& helper, int move, bool fromQueryWindow) {
  int result = 0;
  {
    CWaitCursor wait;
    result = helper.MoveAndLoad(move);
  }
  if (result == kRecordGone) {
    // The record was deleted by someone else: the user is told, and the
    // set lets go of it.
    fwCheckDbError(&m_db, 0, nullptr, 1);
    RemoveRecordFromSet(helper.GetRecno());
    return;
  }
  if (result != 0) return;
  ArriveAtRecord(helper, fromQueryWindow);
}

void CFvarTNGDoc::ArriveAtRecord(CFormWindowViewHelper& helper, bool fromQueryWindow) {
  if (auto* persistent = dynamic_cast<CPersistentViewHelper*>(&helper)) persistent->FocusFirstBox(true);
  SetState(STATE_MOVED_IN_WINDOW, !fromQueryWindow);
  helper.OnRecordActivated();
}

CFormWindowViewHelper* CFvarTNGDoc::OpenDisplayWindow(bool fromQueryWindow) {
  const bool opening = !HasWindowOfKind(KIND_DISPLAY);
  CFormWindowViewHelper* display = HelperOf(ShowWindowOfKind(KIND_DISPLAY));
  if (!display || !opening) return display;
  // A window opened now loaded the set's first record (its form script saw
  // it once): it has come there as a move would have brought it. A first
  // record gone meanwhile left the set as the window opened on it, which
  // then loaded nothing: the move finds the set's new first record.
  if (display->GetRecno() > 0)
    ArriveAtRecord(*display, fromQueryWindow);
  else
    MoveFormWindow(*display, MOVE_FIRST, fromQueryWindow);
  return display;
}

void CFvarTNGDoc::MoveRecord(int move) {
  CView* active = GetActiveView();
  switch (const UINT kind = WindowKindOf(active)) {
    case KIND_EDIT:
      // The changes were asked about before the move: none is asked again.
      EditRecord(move, true, false);
      return;
    case KIND_DISPLAY:
      if (CFormWindowViewHelper* helper = HelperOf(active)) MoveFormWindow(*helper, move, false);
      return;
    case KIND_EDIT_SECONDARY:  // the secondary record stays the one its link names
      return;
    case KIND_IMAGE_ANNOTATION:
      // The editor moves through its helper once its changes were asked about.
      if (QuerySaveAnnotations() != 0) return;
      if (auto* images = dynamic_cast<CImageWindow*>(HelperOf(active))) images->MoveImageRecord(move);
      return;
    case KIND_REPORT:
    case KIND_PRINTING:
      // The report moves among its formatted records, without wrapping; a
      // print window has no records of its own to move among.
      if (auto* report = dynamic_cast<CReportWindow*>(HelperOf(active))) report->GoToRecord(move, false);
      return;
    case KIND_IMAGES: case KIND_THUMBNAILS:
      // The image windows move through their helpers.
      if (auto* images = dynamic_cast<CImageWindow*>(HelperOf(active))) images->MoveImageRecord(move);
      return;
    default:
      if (move == MOVE_FIRST || move == MOVE_LAST) {
        if (CFormWindowViewHelper* display = FormHelperOfKind(KIND_DISPLAY))
          MoveFormWindow(*display, move, kind == KIND_QUERY_SCREEN);
        return;
      }
      fwCheckInternal(0, kInternalNoRecordWindow);
  }
}

bool CFvarTNGDoc::CanMoveRecord(int move) const {
  if (!m_db.TestState(COND_TEXTBASE_OPEN) || m_db.TestState(kNoMoveStates)) return false;
  if (move == MOVE_FIRST || move == MOVE_LAST) return true;
  if (move == MOVE_PREVIOUS || move == MOVE_NEXT) return MovesBackAndForth(WindowKindOf(GetActiveView()));
  return false;
}

void CFvarTNGDoc::OnMoveRecord(UINT id) {
  if (!ConfirmLeaveRecord(KIND_EDIT)) return;
  MoveRecord(MoveOfCommand(id));
}

void CFvarTNGDoc::OnUpdateMoveRecord(CCmdUI* pCmdUI) { pCmdUI->Enable(CanMoveRecord(MoveOfCommand(pCmdUI->m_nID))); }

// --- Find All Records, Display Record ---

void CFvarTNGDoc::OnFindAllRecords() {
  if (!ConfirmLeaveRecord(KIND_EDIT)) return;
  int16_t result = 0;
  {
    CWaitCursor wait;
    result = m_db.Ctx() ? RunQuery(m_db.Ctx()->QueryAllWord, nullptr, false) : -1;
  }
  if (result != 0) return;
  // The query screen shows the query that made the set.
  if (CQBEViewHelper* query = QueryHelperOfKind(KIND_QUERY_SCREEN)) query->LoadQuery(LOADQUERY_GIVEN);
  ShowSetStatus();
}

void CFvarTNGDoc::OnUpdateFindAllRecords(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && !TestState(STATE_SEARCH_DISABLED));
}

void CFvarTNGDoc::OnDisplayRecord() {
  CView* active = GetActiveRecordView();
  const UINT kind = WindowKindOf(active);
  if (kind == KIND_DISPLAY) return;
  // Without a record to take over, the display window shows the set's first
  // record (it moves itself: the active window stays where it is).
  const auto showFirst = [this, kind](bool relayout) {
    const bool open = HasWindowOfKind(KIND_DISPLAY);
    CFormWindowViewHelper* display = OpenDisplayWindow(kind == KIND_QUERY_SCREEN);
    if (!display) return;
    if (open) MoveFormWindow(*display, MOVE_FIRST, kind == KIND_QUERY_SCREEN);
    if (relayout) display->Relayout(0);
    ActivateWindowOfKind(KIND_DISPLAY);  // the user asked to see it
  };
  CFormWindowViewHelper* source = nullptr;
  if (kind == KIND_EDIT) {
    // A new record not saved yet is nowhere in the set: the report window's
    // record is shown instead, when there is one.
    source = HelperOf(active);
    if (source && source->GetRecno() < 1) source = FormHelperOfKind(KIND_REPORT);
    if (!source) return showFirst(false);
  } else if (kind == KIND_REPORT) {
    source = HelperOf(active);
  }
  if (!source) return showFirst(true);
  DoIdleWork();
  // A window made now waits for the record below: the set's first record,
  // loaded as it opened, would run the form script for a record the user
  // never sees.
  m_bDisplayOpensOnNoRecord = true;
  CFormWindowViewHelper* display = HelperOf(ShowWindowOfKind(KIND_DISPLAY));
  m_bDisplayOpensOnNoRecord = false;
  if (!display) return;
  display->SetSetPosition(source->GetSetPosition());
  display->SetRecno(source->GetRecno());
  int result = 0;
  {
    CWaitCursor wait;
    result = display->MoveAndLoad(MOVE_AT);
  }
  if (result == kRecordGone) {
    // Nothing of a record gone is shown.
    for (const auto& box : display->Context().recordBoxes.Boxes()) box->SetHidden(true);
    fwCheckDbError(&m_db, 0, nullptr, 1);
  }
  ActivateWindowOfKind(KIND_DISPLAY);
  if (CBox* first = display->GetFirstTabBox(false)) first->OnGotFocus();
}

void CFvarTNGDoc::OnUpdateDisplayRecord(CCmdUI* pCmdUI) {
  // Offered in the display window too, where it does nothing.
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && !TestState(kNoDisplayStates));
}

void CFvarTNGDoc::RelayoutDisplayWindow() {
  if (CFormWindowViewHelper* display = FormHelperOfKind(KIND_DISPLAY)) display->Relayout(0);
}

void CFvarTNGDoc::MoveDisplayWindow(int move) {
  if (CFormWindowViewHelper* display = FormHelperOfKind(KIND_DISPLAY)) MoveFormWindow(*display, move, false);
}

// --- records leaving the set ---

void CFvarTNGDoc::RemoveRecordFromSet(int32_t recno) {
  NotifyRecordRemoved(recno);
  if (m_pCurrentSet) {
    m_pCurrentSet->deleteSetRecno(m_db, recno);
    if (m_pCurrentSet->getRecSet() && m_pCurrentSet->getRecSet()->getSetCount() == 0)
      SetState(STATE_SET_EMPTY, true);
  }
  CWaitCursor wait;
  RepositionViews(recno);
}

void CFvarTNGDoc::NotifyRecordRemoved(int32_t recno) {
  CView* active = GetActiveView();
  std::vector<CFormWindowViewHelper*> helpers;
  for (CView* view : GetViews())
    if (CFormWindowViewHelper* helper = HelperOf(view)) helpers.push_back(helper);
  for (CFormWindowViewHelper* helper : helpers) helper->OnRecordRemoved(recno);
  if (active && GetActiveView() != active) ActivateView(WindowKindOf(active));
}

void CFvarTNGDoc::RepositionViews(int32_t recno) {
  CView* active = GetActiveView();
  // Repositioning may close a window: the helpers are taken first.
  std::vector<CFormWindowViewHelper*> helpers;
  for (CView* view : GetViews())
    if (CFormWindowViewHelper* helper = HelperOf(view)) helpers.push_back(helper);
  for (CFormWindowViewHelper* helper : helpers) {
    if (auto* edit = dynamic_cast<CRecordEditWindow*>(helper); edit && helper->WindowKind() == KIND_EDIT)
      RepositionEditWindow(*edit, recno);
    else
      helper->RepositionAfterRemoval(recno);
  }
  if (active && GetActiveView() != active) {
    for (CView* view : GetViews())
      if (view == active) ActivateView(WindowKindOf(active));
  }
}

void CFvarTNGDoc::RepositionEditWindow(CRecordEditWindow& edit, int32_t recno) {
  const CRecSet* order = OrderOf(m_pCurrentSet.get());
  CPersistentViewHelper& helper = edit.EditHelper();
  if (edit.EditRecno() != recno) {
    // Another record went: this one only has a new place.
    if (order && edit.EditRecno() > 0) helper.SetSetPosition(order->getRecnoIndex(edit.EditRecno()));
    helper.UpdateRecordCaption();
    return;
  }
  if (!order || order->getSetCount() == 0) {
    // Nothing is left to edit in the set.
    CloseWindowOfKind(KIND_EDIT);
    return;
  }
  // The record now at the window's place, or the last one when the window
  // was at the end.
  const int32_t position = edit.EditPosition();
  const int mode = position >= 0 && position < order->getSetCount() ? int{EDIT_AT_WINDOW} : int{MOVE_LAST};
  EditRecord(mode, true, false);
}

// --- synchronising ---

void CFvarTNGDoc::SynchronizeWindows() {
  if (CFormWindowViewHelper* active = HelperOf(GetActiveView())) active->OnRecordActivated();
}

void CFvarTNGDoc::SynchronizeWindows(CFormWindowViewHelper* source, int32_t recno, int32_t position) {
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  // A new record (0) is in no window but the edit window.
  if (!source || recno <= 0 || TestState(COND_SYNCHRONISING)) return;
  if (!options || !options->SynchWin) {
    // Without Synchronize Windows the record windows keep their records,
    // and the image and thumbnail windows follow the report's current
    // record only: a display or edit window moved behind them (by a
    // query, a removal, a script) leaves them where the report is.
    if (source->WindowKind() != KIND_REPORT) return;
    SetState(COND_SYNCHRONISING, true);
    for (UINT kind : {KIND_IMAGES, KIND_THUMBNAILS}) {
      CPersistentViewHelper* helper = HelperOf(FindViewOfKind(kind));
      auto* images = dynamic_cast<CImageWindow*>(helper);
      if (images && helper->GetRecno() != recno) images->GoToImagePosition(position, 0);
    }
    SetState(COND_SYNCHRONISING, false);
    return;
  }
  switch (source->WindowKind()) {
    case KIND_EDIT:
      break;
    case KIND_DISPLAY: case KIND_REPORT: case KIND_IMAGES: case KIND_THUMBNAILS: case KIND_IMAGE_ANNOTATION:
      // The edit window is about to show another record.
      if (!ConfirmLeaveRecord(KIND_EDIT)) return;
      break;
    default:
      return;
  }
  SetState(COND_SYNCHRONISING, true);
  for (UINT kind : kSynchronisedKinds) {
    CView* view = FindViewOfKind(kind);
    CPersistentViewHelper* helper = HelperOf(view);
    if (!helper || helper == source) continue;
    // An image window on the record already still follows another image
    // window to its image.
    auto* images = dynamic_cast<CImageWindow*>(helper);
    const auto* from = dynamic_cast<const CImageWindow*>(source);
    if (helper->GetRecno() == recno && !(images && from)) continue;
    if (kind == KIND_EDIT) {
      if (dynamic_cast<CRecordEditWindow*>(helper)) EditFoundRecord(EDIT_AT_WINDOW, recno, position, true);
      continue;
    }
    // The display window loads the record itself; the report makes its
    // record at that place current; the image windows show the image the
    // source image window shows, or the record's first.
    if (kind == KIND_DISPLAY) helper->ShowRecord(recno, position, true);
    if (kind == KIND_REPORT) helper->GoToSetPosition(position);
    if (images) images->GoToImagePosition(position, from ? from->CurrentImageIndex() : 0);
  }
  SetState(COND_SYNCHRONISING, false);
}

// --- records written ---

void CFvarTNGDoc::NotifyRecordsChanged(const std::vector<int32_t>& recnos) {
  const bool queued = m_pChangedRecords != nullptr;
  if (!m_pChangedRecords) m_pChangedRecords = std::make_unique<CRecordsChanged>();
  m_pChangedRecords->Add(recnos);
  // One telling for every notice until it runs; one running already tells
  // what comes in meanwhile (a window's question waits in a modal loop).
  if (queued || m_bTellingWindows) return;
  if (!m_pChangeNotices) m_pChangeNotices = std::make_unique<QObject>();
  QTimer::singleShot(0, m_pChangeNotices.get(), [this] { TellWindowsOfChanges(); });
}

void CFvarTNGDoc::TellWindowsOfChanges() {
  if (m_bTellingWindows) return;
  m_bTellingWindows = true;
  while (m_pChangedRecords) {
    const std::unique_ptr<CRecordsChanged> changes = std::move(m_pChangedRecords);
    if (!TestState(COND_TEXTBASE_OPEN)) continue;
    // The windows show again where they are: none follows another, and none
    // is made for it.
    const bool synchronising = TestState(COND_SYNCHRONISING) != 0;
    if (!synchronising) SetState(COND_SYNCHRONISING, true);
    UpdateAllViews(nullptr, HINT_RECORDS_CHANGED, changes.get());
    if (!synchronising) SetState(COND_SYNCHRONISING, false);
  }
  m_bTellingWindows = false;
}

namespace {

// The textbase a context has open, as a path that names it whichever way
// its folder was written.
std::filesystem::path TextbaseOf(const CDBCtx& dbctx) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(dbctx.TextbaseFolder(), error);
  return (error ? std::filesystem::path(dbctx.TextbaseFolder()) : folder) / dbctx.TextbaseName();
}

}  // namespace

void docRecordsWritten(const CDBCtx& writer, const std::vector<int32_t>& recnos) {
  CFvarTNGApp* app = fwGetApp();
  if (!app || writer.TextbaseName().empty()) return;
  const std::filesystem::path written = TextbaseOf(writer);
  for (const auto& docTemplate : app->GetDocTemplates()) {
    for (CDocument* open : docTemplate->GetDocuments()) {
      auto* document = dynamic_cast<CFvarTNGDoc*>(open);
      if (!document || !document->TestState(COND_TEXTBASE_OPEN)) continue;
      if (document->GetDBCtx() == &writer || TextbaseOf(*document->GetDBCtx()) == written)
        document->NotifyRecordsChanged(recnos);
    }
  }
}
