// CFvarTNGDoc: the record commands (Find All Records, Display Record, the
// moves through the current set) and records taken out of the set, through
// the form windows' view helpers.
#include "app/messages.h"
#include "app/window_kinds.h"
#include "engine/recset.h"
#include "engine/state.h"
#include "forms/form_window_view.h"
#include "textbase/query/qbe_view_helper.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/view.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/textbase_doc.h"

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

int MoveOfCommand(UINT id) {
  switch (id) {
    case ID_FIRST_RECORD: return MOVE_FIRST;
    case ID_LAST_RECORD: return MOVE_LAST;
    case ID_NEXT_RECORD: return MOVE_NEXT;
    default: return MOVE_PREVIOUS;
  }
}

CFormWindowViewHelper* HelperOf(CView* view) {
  auto* form = dynamic_cast<CFormWindowView*>(view);
  return form ? &form->Helper() : nullptr;
}

}  // namespace

CFormWindowViewHelper* CFvarTNGDoc::FormHelperOfKind(UINT kind) const { return HelperOf(FindViewOfKind(kind)); }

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
  if (auto* persistent = dynamic_cast<CPersistentViewHelper*>(&helper)) persistent->FocusFirstBox(true);
  SetState(STATE_MOVED_IN_WINDOW, !fromQueryWindow);
  helper.OnRecordActivated();
}

void CFvarTNGDoc::MoveRecord(int move) {
  CView* active = GetActiveView();
  switch (const UINT kind = WindowKindOf(active)) {
    case KIND_DISPLAY:
      if (CFormWindowViewHelper* helper = HelperOf(active)) MoveFormWindow(*helper, move, false);
      return;
    case KIND_EDIT_SECONDARY:  // the secondary record stays the one its link names
      return;
    case KIND_EDIT: case KIND_REPORT: case KIND_PRINTING: case KIND_IMAGES: case KIND_THUMBNAILS:
    case KIND_IMAGE_ANNOTATION:
      // Unserved: the edit, report, print and image windows move through
      // their own helpers, which come with those windows.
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
  const UINT active = WindowKindOf(GetActiveRecordView());
  if (active == KIND_DISPLAY) return;
  // Unserved: from the edit and report windows the display window takes
  // their record; they come with editing and reports. Until then it shows
  // the set's first record, as from any other window.
  if (!ShowDisplayWindow()) return;
  MoveRecord(MOVE_FIRST);
  RelayoutDisplayWindow();
  ActivateWindowOfKind(KIND_DISPLAY);  // the user asked to see it
}

void CFvarTNGDoc::OnUpdateDisplayRecord(CCmdUI* pCmdUI) {
  // From the display window itself there is nothing to show.
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && !TestState(kNoDisplayStates) &&
                 WindowKindOf(GetActiveRecordView()) != KIND_DISPLAY);
}

void CFvarTNGDoc::RelayoutDisplayWindow() {
  if (CFormWindowViewHelper* display = FormHelperOfKind(KIND_DISPLAY)) display->Relayout(0);
}

void CFvarTNGDoc::MoveDisplayWindow(int move) {
  if (CFormWindowViewHelper* display = FormHelperOfKind(KIND_DISPLAY)) MoveFormWindow(*display, move, false);
}

void CFvarTNGDoc::RemoveRecordFromSet(int32_t recno) {
  std::vector<CFormWindowViewHelper*> helpers;
  for (CView* view : GetViews())
    if (CFormWindowViewHelper* helper = HelperOf(view)) helpers.push_back(helper);
  for (CFormWindowViewHelper* helper : helpers) helper->OnRecordRemoved(recno);
  if (m_pCurrentSet) {
    m_pCurrentSet->deleteSetRecno(m_db, recno);
    if (m_pCurrentSet->getRecSet() && m_pCurrentSet->getRecSet()->getSetCount() == 0)
      SetState(STATE_SET_EMPTY, true);
  }
  CWaitCursor wait;
  for (CFormWindowViewHelper* helper : helpers) helper->RepositionAfterRemoval(recno);
}
