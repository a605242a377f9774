// CDesignUtilViewHelper: positions and anchoring from the Position page,
// justification, and Tools > Align Boxes.
#include <algorithm>

#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_units.h"
#include "forms/surface/design_util_view_helper.h"

namespace {

// Moves, anchors, justifies and aligns the selected boxes. Positions are worked out in surface
// pixels from m_boxRect, while m_left holds an offset from the area's origin converted to form
// units, so the methods translate between the two. SetPosition and SetAnchoring finish with
// Relayout, PositionHandles and MarkFormChanged; AlignBoxes finishes with CommitBoxChange instead.
// CanJustify and CanAlign answer whether a command applies, and AlignBoxes asks CanAlign itself.
enum : unsigned {
  CMD_ALIGN_LEFT = 33037,
  CMD_ALIGN_CENTER = 33038,
  CMD_ALIGN_RIGHT = 33039,
  CMD_ALIGN_TOP = 33040,
  CMD_ANCHOR_AND_TOP = 33041,
  CMD_JUSTIFY_LEFT = 33042,
  CMD_JUSTIFY_RIGHT = 33043,
  CMD_JUSTIFY_CENTER = 33044,
};

constexpr uint32_t kAligning = 0x4000000;  // the box keeps its top while its anchors are stored

// The comparison is strict, so boxes that only touch do not overlap: 0 to 10 and 10 to 20 give 10
// < 10, false.
bool OverlapX(const RECT& a, const RECT& b) { return std::max(a.left, b.left) < std::min(a.right, b.right); }
bool OverlapY(const RECT& a, const RECT& b) { return std::max(a.top, b.top) < std::min(a.bottom, b.bottom); }

}  // namespace

// Mode 2 takes form units from the area's origin, mode 1 takes surface pixels as they are, and
// another mode keeps the coordinate. In mode 2 an x worth 50 pixels with an origin of 30 moves the
// box to 80.
int CDesignUtilViewHelper::SetPosition(int xMode, int32_t x, int yMode, int32_t y) {
  for (CBox* box : m_selection) {
    int32_t left = box->m_boxRect.left;
    int32_t top = box->m_boxRect.top;
    if (xMode == 2) {
      left = x;
      UnitsToPixelsX(left);
      left += GetAreaOriginX(box->m_area);
    } else if (xMode == 1) {
      left = x;
    }
    if (yMode == 2) {
      top = y;
      UnitsToPixelsY(top, box);
      top += GetAreaOriginY(box->m_area);
    } else if (yMode == 1) {
      top = y;
    }
    MoveBoxTo(*box, left, top);
    if (box->m_anchorMode == ANCHOR_BOXES) box->m_state |= BOXS_PLACED;
  }
  // Runs once after the loop, with the whole selection already moved; BOXS_PLACED is set here only
  // for this call.
  RebuildAnchors();
  for (CBox* box : m_selection) box->m_state &= ~BOXS_PLACED;
  Relayout(0);
  PositionHandles(nullptr);
  MarkFormChanged();
  return 0;
}

int CDesignUtilViewHelper::SetAnchoring(uint8_t mode, CBox* anchor) {
  if (mode == ANCHOR_BOXES) {
    // Anchoring to a box concerns m_primary alone, while the other modes change the whole
    // selection.
    if (!m_primary || !anchor) return -1;
    AnchorBoxToBox(m_primary, anchor);
  } else {
    for (CBox* box : m_selection) {
      box->ClearAnchors();
      box->SetAnchorMode(mode);
      if (mode == ANCHOR_FORM) {
        // The current place becomes the offset: left 200 with an origin of 40 stores 160 pixels,
        // then converted to units.
        box->m_left = static_cast<int16_t>(box->m_boxRect.left - GetAreaOriginX(box->m_area));
        ConvertGeometryToUnits(*box, 1);
        StoreBoxPosition(*box);
      } else {
        box->m_left = static_cast<int16_t>(box->m_boxRect.left - GetAreaOriginX(box->m_area));
        ConvertGeometryToUnits(*box, 1);
      }
    }
  }
  // A floating box placed after a box that stands above it keeps its left
  // where it is and finds its anchors again.
  for (CBox* box : m_selection) {
    if (box->m_anchorMode != ANCHOR_FLOAT) continue;
    CBoxList* list = ListOf(box);
    const CBox* next = list ? list->At(static_cast<size_t>(list->IndexOf(box)) + 1) : nullptr;
    // The test is on the box next in the list: with this box's top at 120, one at 80 leads to a
    // new layout, one at 120 or lower down is skipped.
    if (!next || next->m_boxRect.top >= box->m_boxRect.top) continue;
    box->m_left = static_cast<int16_t>(box->m_boxRect.left - GetAreaOriginX(box->m_area));
    ConvertGeometryToUnits(*box, 1);
    LayoutBox(*box);
  }
  Relayout(0);
  PositionHandles(nullptr);
  MarkFormChanged();
  return 0;
}

// --- Justification ----------------------------------------------------------------------

int CDesignUtilViewHelper::CanJustify() const {
  if (m_selection.empty()) return 0;
  for (const CBox* box : m_selection)
    switch (box->m_type) {
      case BOXT_QUERY: case BOXT_PICTURE: case BOXT_SETS: case BOXT_BUTTON: case BOXT_INPUT: return 0;
      default: break;
    }
  return 1;
}

int CDesignUtilViewHelper::Justify(unsigned command) {
  // Pending edits are settled first, since Retarget below reloads the pages from the selection.
  if (!ApplyPendingProperties(false)) return 0;
  PROPVALUE value;
  value.value = command == CMD_JUSTIFY_RIGHT ? BOXF_RIGHT : command == CMD_JUSTIFY_CENTER ? BOXF_CENTRED : 0;
  SetProperty(3580, value);
  AfterPropertiesApplied();
  if (CDesignerDlg* dialog = CurrentPropertiesDialog()) dialog->Retarget(true);
  return 1;
}

// --- Alignment -------------------------------------------------------------------------

int CDesignUtilViewHelper::CanAlign(unsigned command) const {
  // Centring is measured against a width, so a single box will do; the other commands line boxes
  // up with one another.
  const size_t least = command == CMD_ALIGN_CENTER ? 1 : 2;
  if (m_selection.size() < least) return 0;
  for (const CBox* box : m_selection)
    if (box->m_anchorMode == ANCHOR_BOXES) return 0;
  const bool sideways = command == CMD_ALIGN_LEFT || command == CMD_ALIGN_CENTER || command == CMD_ALIGN_RIGHT;
  if (sideways && m_layoutKind == LAYOUT_TABULAR) return 0;
  // Boxes that would land on one another cannot be aligned.
  for (size_t i = 0; i < m_selection.size(); ++i)
    for (size_t j = i + 1; j < m_selection.size(); ++j) {
      const RECT& a = m_selection[i]->m_boxRect;
      const RECT& b = m_selection[j]->m_boxRect;
      // A sideways move keeps the tops, so boxes sharing a height range could collide: 10 to 30
      // and 20 to 40 overlap and are refused.
      if (sideways ? OverlapY(a, b) : OverlapX(a, b)) return 0;
    }
  return 1;
}

int CDesignUtilViewHelper::AlignBoxes(unsigned command) {
  if (!CanAlign(command)) return 0;
  // A copy, so that the sort below does not reorder m_selection.
  std::vector<CBox*> boxes = m_selection;
  auto byLeft = [](const CBox* a, const CBox* b) { return a->m_boxRect.left < b->m_boxRect.left; };
  auto byTop = [](const CBox* a, const CBox* b) { return a->m_boxRect.top < b->m_boxRect.top; };
  switch (command) {
    case CMD_ALIGN_LEFT: {
      const int32_t left = (*std::min_element(boxes.begin(), boxes.end(), byLeft))->m_boxRect.left;
      for (CBox* box : boxes) MoveBoxTo(*box, left, box->m_boxRect.top);
      break;
    }
    case CMD_ALIGN_CENTER: {
      int32_t width = m_extent.right;
      if (TestSurfaceOption(SURF_MARGIN_SHOWN)) {
        const PAGESETUP& page = Context().pageSetup;
        width = page.pageWidth - page.leftMargin - page.rightMargin;
        UnitsToPixelsX(width);
      }
      // With a width of 600, an origin of 40 and a box 200 wide, the left becomes 40 + 400 / 2 =
      // 240.
      for (CBox* box : boxes)
        MoveBoxTo(*box, GetAreaOriginX(box->m_area) + (width - box->m_boxRect.Width()) / 2, box->m_boxRect.top);
      break;
    }
    case CMD_ALIGN_RIGHT: {
      int32_t right = 0;
      for (const CBox* box : boxes) right = std::max(right, box->m_boxRect.right);
      for (CBox* box : boxes) MoveBoxTo(*box, right - box->m_boxRect.Width(), box->m_boxRect.top);
      break;
    }
    case CMD_ALIGN_TOP: {
      const int32_t top = (*std::min_element(boxes.begin(), boxes.end(), byTop))->m_boxRect.top;
      for (CBox* box : boxes) MoveBoxTo(*box, box->m_boxRect.left, top);
      break;
    }
    case CMD_ANCHOR_AND_TOP: {
      // The leftmost box becomes the anchor of the others.
      std::sort(boxes.begin(), boxes.end(), byLeft);
      CBox* first = boxes.front();
      for (size_t i = 1; i < boxes.size(); ++i) {
        CBox* box = boxes[i];
        // Set before anchoring and cleared only after CommitBoxChange, so it holds through both.
        box->m_state |= kAligning;
        AnchorBoxToBox(box, first);
        box->m_top = 0;
        MoveBoxTo(*box, box->m_boxRect.left, first->m_boxRect.top);
      }
      break;
    }
    default:
      return 0;
  }
  CommitBoxChange(true, false);
  for (CBox* box : boxes) box->m_state &= ~kAligning;
  return 1;
}
