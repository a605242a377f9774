// CDesignUtilViewHelper: the selection, the click rule, clicks on boxes,
// the lasso, Select All and the selection kind.
#include <QWidget>
#include <algorithm>

#include "app/frames/child_frame.h"
#include "app/messages.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/message_box.h"
#include "platform/framework/messages.h"
#include "platform/framework/scroll_view.h"

namespace {

// Keeps the set of selected boxes and turns clicks, lassos and menu commands into changes of it.
// The changes go through AddToSelection, RemoveFromSelection and ClearSelection, which keep
// m_selection, m_primary, the boxes' selected look and the handles in step. Before the selection
// changes, pending property edits are applied, and a refusal leaves it as it was. Afterwards the
// properties dialog and the position status are brought up to date. Drags and lassos run in
// trackers that call back when they end.
constexpr uint16_t IDS_APPLY_CHANGES_NOW = 16822;
constexpr UINT ID_BOX_PROPERTIES = 33005;  // Tools > Box Properties

// Edit > Select All: which boxes each command takes (kind, and a type the
// box must have or must not have; 0 for any).
struct SelectAllRow {
  unsigned command;
  uint16_t kind;
  uint16_t type;
  uint16_t notType;
};
constexpr SelectAllRow kSelectAll[] = {
    {32999, BOXK_RICH_TEXT, 0, 0},              // "&Rich Text Boxes"
    {33001, BOXK_LINK_FIELD, 0, 0},             // "&Link Field Boxes"
    {33022, BOXK_FIELD, BOXT_QUERY, 0},         // "&Query Boxes"
    {33023, BOXK_LITERAL, 0, 0},                // "Te&xt Boxes"
    {33024, BOXK_FIELD, BOXT_SETS, 0},          // "&Sets Boxes"
    {33025, BOXK_FIELD, 0, 0},                  // "&Form Boxes"
    {33027, BOXK_FIELD, 0, BOXT_MENU_SCREEN},   // "&Textbase Boxes"
    {33034, BOXK_PICTURE, 0, 0},                // "&Picture Boxes"
    {33035, BOXK_BUTTON, 0, 0},                 // "S&cript Buttons"
    {33048, BOXK_FIELD, BOXT_MENU_SCREEN, 0},   // "&Menu Screen Boxes"
    {33079, BOXK_INPUT, 0, 0},                  // "Script I&nput Boxes"
};

// The comparisons are strict, so the rectangles must share some area: a box ending at 100 and a
// band starting at 100 do not meet. A lasso of zero width or height therefore catches nothing.
bool Intersects(const RECT& a, const RECT& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

}  // namespace

// --- Primitives ----------------------------------------------------------------------

bool CDesignUtilViewHelper::IsSelected(const CBox* box) const {
  return box && std::find(m_selection.begin(), m_selection.end(), box) != m_selection.end();
}

// The newest box goes to the front of the list and becomes primary. Handles attach to a box only
// while it is the sole selection. Duplicates are not looked for, so callers make sure the box is
// not in the list yet.
void CDesignUtilViewHelper::AddToSelection(CBox* box) {
  if (!box) return;
  ShowHandles(false, nullptr);
  m_selection.insert(m_selection.begin(), box);
  box->SetSelectedLook(true);
  AttachHandles(m_selection.size() == 1 ? box : nullptr);
  m_primary = box;
  Invalidate(false);
}

// A box that is not selected is ignored. When the primary box leaves, the front of the list takes
// over, which is the latest added of those left: after adding 1, 2 and 3, removing 3 makes 2
// primary.
void CDesignUtilViewHelper::RemoveFromSelection(CBox* box) {
  const auto it = std::find(m_selection.begin(), m_selection.end(), box);
  if (it == m_selection.end()) return;
  ShowHandles(false, nullptr);
  box->SetSelectedLook(false);
  m_selection.erase(it);
  if (m_primary == box) m_primary = nullptr;
  Invalidate(false);
  if (m_selection.empty()) return;
  if (!m_primary) m_primary = m_selection.front();
  if (m_selection.size() == 1) {
    AttachHandles(m_selection.front());
    m_selection.front()->OnGotFocus();
  } else {
    AttachHandles(nullptr);
  }
  if (CurrentBox() == box) m_primary->OnGotFocus();
}

void CDesignUtilViewHelper::ClearSelection() {
  ShowHandles(false, nullptr);
  for (CBox* box : m_selection) box->SetSelectedLook(false);
  m_selection.clear();
  m_primary = nullptr;
  Invalidate(false);
}

RECT CDesignUtilViewHelper::SelectionRect() const {
  RECT rect;
  bool first = true;
  for (const CBox* box : m_selection) {
    const RECT& r = box->m_boxRect;
    if (first) {
      rect = r;
      first = false;
      continue;
    }
    rect = RECT{std::min(rect.left, r.left), std::min(rect.top, r.top), std::max(rect.right, r.right),
                std::max(rect.bottom, r.bottom)};
  }
  return rect;
}

// --- The click rule -------------------------------------------------------------------

int CDesignUtilViewHelper::CanBoxBecomeCurrent(CBox* box, int how) {
  // Mode 1 selects the box alone, mode 2 toggles it and mode 3 adds it; a null box clears the
  // selection in any of them. Mode 1 on the sole selected box stops here, before pending
  // properties are applied.
  if (how == 1 && m_selection.size() == 1 && m_selection.front() == box) return 0;
  if (!m_selection.empty() && !ApplyPendingProperties(false)) {
    if (m_selection.size() == 1) m_selection.front()->OnGotFocus();
    return 0;
  }
  m_previousPrimary = m_primary;
  if (!box) {
    ClearSelection();
  } else {
    switch (how) {
      case 1:
        ClearSelection();
        AddToSelection(box);
        break;
      case 3:
        if (!IsSelected(box)) AddToSelection(box);
        break;
      case 2:
        if (m_selection.size() == 1) {
          if (m_selection.front() == box) return 0;  // the only box stays selected
          AddToSelection(box);
        } else if (IsSelected(box)) {
          RemoveFromSelection(box);
        } else {
          AddToSelection(box);
        }
        break;
      default:
        return 0;
    }
  }
  RetargetPropertiesDialog(false);
  UpdatePositionStatus();
  Invalidate(false);
  return 1;
}

int CDesignUtilViewHelper::OnBoxClick(uint32_t keys, int x, int y, CBox* box) {
  if (!box) return 0;
  if (keys & KEYF_SHIFT) {
    CanBoxBecomeCurrent(box, 2);
    return 1;
  }
  if (!IsSelected(box)) {
    box->Activate();
    return 1;
  }
  // Pending properties block the drag. Whatever the user answers, this click ends here, and moving
  // the boxes takes another one.
  if (HasPendingProperties()) {
    if (m_ctx && fwAskQuestion(*m_ctx, IDS_APPLY_CHANGES_NOW) == IDYES) ApplyPendingProperties(true);
    return 1;
  }
  // The click is relative to the box, while the tracker works in surface coordinates: x 5 in a box
  // whose left is 120 starts at 125.
  TrackSelectionMove(QPoint(box->m_boxRect.left + x, box->m_boxRect.top + y));
  return 1;
}

int CDesignUtilViewHelper::OnBoxDoubleClick(CBox* box) {
  if (!box) return 0;
  if (!IsSelected(box)) box->Activate();
  // Through the window's command, which keeps the change for Undo.
  if (IsSelected(box) && m_frame) m_frame->PostMessage(WM_COMMAND, ID_BOX_PROPERTIES);
  return 1;
}

int CDesignUtilViewHelper::OnBoxContextMenu(CBox* box, int x, int y) {
  if (!box) return 0;
  if (!IsSelected(box)) box->Activate();
  OnDesignRefresh(0);
  ShowContextMenu(x, y);
  return 1;
}

// In a tabular layout, outside margin work, boxes move only sideways and one at a time. The check
// for an empty selection must precede SelectionRect and front(), which need at least one box.
void CDesignUtilViewHelper::TrackSelectionMove(QPoint start) {
  const bool tabular = m_layoutKind == LAYOUT_TABULAR && !TestSurfaceOption(SURF_WORK_IN_MARGIN);
  if (tabular && m_selection.size() >= 2) return;
  if (m_selection.empty() || !m_view) return;
  const RECT from = SelectionRect();
  const QRect rect(from.left, from.top, from.Width(), from.Height());
  const QSize step(2 * GridPixelsX(), 2 * GridPixelsY(m_selection.front()));
  const QRect bounds(0, 0, SurfaceWidth(), SurfaceHeight());
  // The outline moves in whole steps of twice the grid: with a step of 10, a pull of 17 pixels
  // gives 10. Run returns before the drag ends, so the callback holds its own copy of rect to
  // measure the distance from.
  m_moveTracker.Run(m_view->GetContentWidget(), start, rect, step, bounds, tabular,
                    [this, rect](bool completed, QRect moved) {
                      if (!completed) return;
                      const int dx = moved.left() - rect.left();
                      const int dy = moved.top() - rect.top();
                      // A click without a move leaves the selection as it is.
                      if (dx != 0 || dy != 0) MoveSelectionBy(dx, dy);
                    });
}

// --- Lasso and Select All ---------------------------------------------------------------

void CDesignUtilViewHelper::OnSurfaceMouseDown(QPoint at) {
  if (!ApplyPendingProperties(false) || !m_view) return;
  const QRect bounds(0, 0, SurfaceWidth(), SurfaceHeight());
  m_lassoTracker.Run(m_view->GetContentWidget(), at, bounds, [this](bool completed, QRect band) {
    if (!completed) return;
    // RECT edges are exclusive here, while QRect::right() is one less than left plus width. A band
    // at 10 with width 50 must give 60, not 59.
    const RECT rect{band.left(), band.top(), band.left() + band.width(), band.top() + band.height()};
    SelectInRect(&rect);
  });
}

int CDesignUtilViewHelper::SelectInRect(const RECT* rect) {
  if (!ApplyPendingProperties(false)) return -1;
  CBox* before = m_primary ? m_primary : m_previousPrimary;
  bool cleared = false;
  if (rect) {
    for (CBox* box : LiveBoxes(GetBoxListCode())) {
      if ((box->m_state & BOXS_HIDDEN) || !Intersects(box->m_boxRect, *rect)) continue;
      // The old selection is dropped only at the first hit, so a lasso that catches nothing leaves
      // it as it was.
      if (!cleared) {
        m_previousPrimary = m_primary;
        ClearSelection();
        cleared = true;
      }
      AddToSelection(box);
      box->OnGotFocus();
    }
  }
  // The list is empty here only if nothing was hit and nothing was selected before. The last
  // primary box then comes back, unless it is deleted.
  if (m_selection.empty() && before && !before->IsDeleted()) {
    AddToSelection(before);
    before->OnGotFocus();
  }
  RetargetPropertiesDialog(false);
  UpdatePositionStatus();
  return 0;
}

// A command without a row in the table takes every live box. The old selection is cleared before
// matching, so when nothing matches only its primary box returns, not the whole group.
int CDesignUtilViewHelper::SelectAllOfKind(unsigned command) {
  if (!ApplyPendingProperties(false)) return 0;
  const auto row = std::find_if(std::begin(kSelectAll), std::end(kSelectAll),
                                [command](const SelectAllRow& r) { return r.command == command; });
  auto matches = [&row](const CBox* box) {
    if (row == std::end(kSelectAll)) return true;
    return box->m_kind == row->kind && (!row->type || box->m_type == row->type) &&
           (!row->notType || box->m_type != row->notType);
  };
  m_previousPrimary = m_primary;
  ClearSelection();
  for (CBox* box : LiveBoxes(GetBoxListCode()))
    if (matches(box)) AddToSelection(box);
  if (m_selection.empty() && m_previousPrimary && !m_previousPrimary->IsDeleted()) {
    AddToSelection(m_previousPrimary);
    m_previousPrimary->OnGotFocus();
  }
  if (m_primary && !IsSelected(CurrentBox())) m_primary->OnGotFocus();
  RetargetPropertiesDialog(false);
  UpdatePositionStatus();
  return 1;
}

// Mixed types and a type without a case below both give SELKIND_MULTIPLE, so even a single box can
// report it.
int CDesignUtilViewHelper::GetSelectionKind() const {
  if (m_selection.empty()) return SELKIND_NONE;
  const uint16_t type = m_selection.front()->m_type;
  for (const CBox* box : m_selection)
    if (box->m_type != type) return SELKIND_MULTIPLE;
  switch (type) {
    case BOXT_FIELD: return SELKIND_FIELD;
    case BOXT_QUERY: return SELKIND_QUERY;
    case BOXT_TB_MENU: return SELKIND_TB_MENU;
    case BOXT_LITERAL: return SELKIND_LITERAL;
    case BOXT_PICTURE: return SELKIND_PICTURE;
    case BOXT_SETS: return SELKIND_SETS;
    case BOXT_BUTTON: return SELKIND_BUTTON;
    case BOXT_MENU_SCREEN: return SELKIND_MENU_SCREEN;
    case BOXT_INPUT: return SELKIND_INPUT;
    case BOXT_RICH_TEXT: return SELKIND_RICH_TEXT;
    case BOXT_LINK_FIELD: return SELKIND_LINK_FIELD;
    default: return SELKIND_MULTIPLE;
  }
}

// --- Lists ------------------------------------------------------------------------------

std::vector<CBox*> CDesignUtilViewHelper::LiveBoxes(uint8_t code) const {
  // The result is a snapshot of plain pointers; the list keeps ownership. Boxes marked deleted can
  // still be in the list and are left out, and a missing list gives an empty vector.
  std::vector<CBox*> boxes;
  if (const CBoxList* list = GetBoxList(code))
    for (const auto& box : list->Boxes())
      if (!box->IsDeleted()) boxes.push_back(box.get());
  return boxes;
}

CBoxList* CDesignUtilViewHelper::ListOf(const CBox* box) const {
  for (uint8_t code : {BOXLIST_RECORD, BOXLIST_MARGIN})
    if (CBoxList* list = GetBoxList(code); list && list->IndexOf(box) >= 0) return list;
  return nullptr;
}
