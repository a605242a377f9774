// The designer's record preview: its first update, the copy of the
// designed form and its record moves.
#include "output/display_prev_view.h"

#include "app/frames/child_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_document.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/document.h"
#include "platform/framework/messages.h"
#include "platform/framework/wait_cursor.h"

namespace {

// Shows records through a form that is still being designed. The first update binds the helper to
// the document, view and frame and chooses what is drawn; PreviewDesignedForm then copies the
// designer's definition into that helper, prepares its boxes and loads a record. The move commands
// work on the same helper, which holds both the form copy and the current record, so a move loads
// new values without copying the form again.
constexpr UINT kMenuBar = 158;
constexpr int kStatusMode = 1;
constexpr UINT kHelpId = 4480;
// States that disable the preview's record moves.
constexpr uint32_t kNoMoveStates = 0x13008800;

// The four record moves must stay consecutive, since the message map covers them with one range
// from ID_FIRST_RECORD to ID_PREVIOUS_RECORD.
enum : UINT {
  ID_CLOSE_PREVIEW = 32971,
  ID_FIT_WINDOW = 32989,
  ID_FIRST_RECORD = 59652,
  ID_LAST_RECORD = 59653,
  ID_NEXT_RECORD = 59654,
  ID_PREVIOUS_RECORD = 59655,
};

// The message map lets only the four move ids through, so the default case stands for
// ID_PREVIOUS_RECORD: 59654 gives MOVE_NEXT, 59655 falls through to MOVE_PREVIOUS.
int MoveOf(UINT id) {
  switch (id) {
    case ID_FIRST_RECORD: return MOVE_FIRST;
    case ID_LAST_RECORD: return MOVE_LAST;
    case ID_NEXT_RECORD: return MOVE_NEXT;
    default: return MOVE_PREVIOUS;
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CDisplayPrevView, CFormWindowView)
  ON_COMMAND_RANGE(ID_FIRST_RECORD, ID_PREVIOUS_RECORD, &CDisplayPrevView::OnMoveRecord)
  ON_UPDATE_COMMAND_UI_RANGE(ID_FIRST_RECORD, ID_PREVIOUS_RECORD, &CDisplayPrevView::OnUpdateMoveRecord)
  ON_COMMAND(ID_CLOSE_PREVIEW, &CDisplayPrevView::OnClosePreview)
  ON_UPDATE_COMMAND_UI(ID_CLOSE_PREVIEW, &CDisplayPrevView::OnUpdateAlways)
  ON_COMMAND(ID_FIT_WINDOW, &CDisplayPrevView::OnFitWindow)
  ON_UPDATE_COMMAND_UI(ID_FIT_WINDOW, &CDisplayPrevView::OnUpdateFitWindow)
  ON_MESSAGE(WM_FV_SIZECHANGED, &CDisplayPrevView::OnSizeChanged)
END_MESSAGE_MAP()

CDisplayPrevView::CDisplayPrevView() : CFormWindowView(std::make_unique<CDesignUtilViewHelper>(KIND_PREVIEW)) {}

CDisplayPrevView::~CDisplayPrevView() = default;

// The cast is unchecked and holds because the constructor hands the base a CDesignUtilViewHelper.
CDesignUtilViewHelper& CDisplayPrevView::PreviewHelper() { return static_cast<CDesignUtilViewHelper&>(Helper()); }

void CDisplayPrevView::OnInitialUpdate() {
  CDesignUtilViewHelper& helper = PreviewHelper();
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  helper.SetDocument(dynamic_cast<CFormDocument*>(GetDocument()));
  helper.AttachView(this, frame);
  if (frame) {
    frame->SetMenuId(kMenuBar);
    frame->SetStatusMode(kStatusMode);
    frame->SetHelpId(kHelpId);
  }
  // Kind 153 shows display forms (class 1); a form definition. The boxes
  // show the record's values.
  helper.m_objectKind = OBJ_FORM;
  helper.m_surfaceOptions |= SURF_VALUES;
  // A provisional extent, as no form has been copied yet; OnSizeChanged has the helper work out
  // the sizes later.
  SetScrollSizes(MM_TEXT, QSize(100, 100));
  helper.ActivateWindow(true);
  CScrollView::OnInitialUpdate();
}

int CDisplayPrevView::PreviewDesignedForm(CPersistentViewHelper& designer) {
  CDesignUtilViewHelper& helper = PreviewHelper();
  helper.m_surfaceOptions |= SURF_VALUES;
  if (helper.RevertToSaved(designer) != 0) {
    if (helper.DbCtx()) fwCheckDbError(helper.DbCtx(), 0, nullptr, 1);
    return -1;
  }
  helper.ComputeRowHeight();
  // Deleted boxes stay in the list, so each pass over it has to skip them where they matter.
  for (const auto& box : helper.Context().recordBoxes.Boxes())
    if (!box->IsDeleted()) helper.AlignBoxToAreaTop(*box);
  for (const auto& box : helper.Context().marginBoxes.Boxes()) box->SetHidden(true);
  {
    CWaitCursor wait;
    // Tries the set's current position first and falls back to the first record on any failure.
    // The second result is not looked at: the 0 returned below means that the form was copied, not
    // that a record was loaded.
    if (helper.MoveAndLoad(MOVE_AT) != 0) helper.MoveAndLoad(MOVE_FIRST);
  }
  helper.FocusFirstBox(true);
  return 0;
}

void CDisplayPrevView::OnMoveRecord(UINT id) {
  CDesignUtilViewHelper& helper = PreviewHelper();
  int result = 0;
  {
    CWaitCursor wait;
    result = helper.MoveAndLoad(MoveOf(id));
  }
  if (result == 0) {
    helper.FocusFirstBox(true);
  } else if (result == kRecordGone) {
    // Deleted since the search: the set lets go of it (17225 is pending).
    fwCheckDbError(helper.DbCtx(), 0, nullptr, 1);
    if (CFormDocument* document = helper.Document()) document->RemoveRecordFromSet(helper.GetRecno());
  }
}

void CDisplayPrevView::OnUpdateMoveRecord(CCmdUI* pCmdUI) {
  const CDesignUtilViewHelper& helper = const_cast<CDisplayPrevView*>(this)->PreviewHelper();
  // Moves stay greyed without a database context, which OnMoveRecord relies on when it reports a
  // lost record.
  pCmdUI->Enable(helper.DbCtx() && !helper.TestState(kNoMoveStates));
}

// The view is a child of the frame and goes with it, so nothing here may use the view after the
// call.
void CDisplayPrevView::OnClosePreview() {
  // The frame keeps its placement as it goes.
  if (CFrameWnd* frame = GetParentFrame()) frame->DestroyWindow();
}

void CDisplayPrevView::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

void CDisplayPrevView::OnFitWindow() { Helper().ComputeFormExtent(); }

void CDisplayPrevView::OnUpdateFitWindow(CCmdUI* pCmdUI) { pCmdUI->Enable(Helper().CanFitFrameToForm()); }

LRESULT CDisplayPrevView::OnSizeChanged(WPARAM, LPARAM) {
  Helper().UpdateScrollSizes(0, 0);
  return 0;
}
