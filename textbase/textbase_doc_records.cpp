// CFvarTNGDoc: the record windows' moves through the current set, and
// records taken out of it, through the form windows' view helpers.
#include <QApplication>
#include <QCursor>

#include "app/messages.h"
#include "engine/recset.h"
#include "forms/form_window_view.h"
#include "platform/framework/view.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr UINT KIND_DISPLAY = 130;
constexpr UINT KIND_QUERY_SCREEN = 133;
constexpr uint16_t kInternalNoRecordWindow = 0x21;  // a move asked of no record window

// The wait cursor for as long as it lives.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

CFormWindowViewHelper* HelperOf(CView* view) {
  auto* form = dynamic_cast<CFormWindowView*>(view);
  return form ? &form->Helper() : nullptr;
}

}  // namespace

CFormWindowViewHelper* CFvarTNGDoc::FormHelperOfKind(UINT kind) const { return HelperOf(FindViewOfKind(kind)); }

void CFvarTNGDoc::MoveFormWindow(CFormWindowViewHelper& helper, int move, bool fromQueryWindow) {
  int result = 0;
  {
    WaitCursor wait;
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
  CView* active = GetActiveRecordView();
  if (CFormWindowViewHelper* helper = HelperOf(active)) {
    MoveFormWindow(*helper, move, false);
    return;
  }
  // Unserved: the edit, report, secondary edit and image windows move
  // through their own helpers, which come with their windows.
  if (active) return;
  if (move == MOVE_FIRST || move == MOVE_LAST) {
    if (CFormWindowViewHelper* display = FormHelperOfKind(KIND_DISPLAY))
      MoveFormWindow(*display, move, WindowKindOf(GetActiveView()) == KIND_QUERY_SCREEN);
    return;
  }
  fwCheckInternal(0, kInternalNoRecordWindow);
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
  WaitCursor wait;
  for (CFormWindowViewHelper* helper : helpers) helper->RepositionAfterRemoval(recno);
}
