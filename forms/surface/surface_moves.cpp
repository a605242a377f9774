// CDesignUtilViewHelper: moving the selection, committing a change of its
// geometry, the keys of a design surface and the keyboard drag.
#include <QApplication>
#include <QWidget>
#include <algorithm>

#include "app/messages.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/message_box.h"
#include "platform/framework/scroll_view.h"

namespace {

// Moves the selected boxes by pixels or by arrow keys and commits the result. OnDesignKey either
// steps boxes directly through MoveBoxByX and MoveBoxByY, or with Ctrl moves a rubber band whose
// total shift EndKeyboardDrag hands to MoveSelectionBy. Box positions are kept in units and
// rectangles in pixels, so each path converts between them. CommitBoxChange is the shared end: it
// settles anchors, extent, handles and the dialog before it takes the checkpoint.
constexpr uint16_t IDS_APPLY_CHANGES_NOW = 16822;
constexpr uint32_t kCommitting = 0x800;  // the single box being committed (the layout leaves it floating)

}  // namespace

int32_t CDesignUtilViewHelper::GridPixelsX() const {
  int32_t grid = m_horizontalGrid;
  // The conversion works in place and returns non-zero on failure. A failed conversion, or a grid
  // that comes out as 0 pixels, gives a grid of 1.
  if (UnitsToPixelsX(grid) != 0) grid = 1;
  return std::max<int32_t>(grid, 1);
}

int32_t CDesignUtilViewHelper::GridPixelsY(const CBox* box) const {
  int32_t grid = m_verticalGrid;
  if (UnitsToPixelsY(grid, box) != 0) grid = 1;
  return std::max<int32_t>(grid, 1);
}

bool CDesignUtilViewHelper::TopMustStayPositive(const CBox& box) {
  return box.m_anchorMode == ANCHOR_FLOAT || box.m_anchorMode == ANCHOR_FORM;
}

// --- Moving the selection --------------------------------------------------------------

int CDesignUtilViewHelper::MoveSelectionBy(int32_t dx, int32_t dy) {
  // No selected box goes left of or above the origin of its area.
  for (const CBox* box : m_selection) {
    // The tightest box limits the whole selection, so the boxes keep their distances: with one box
    // 5 pixels from its origin, a dx of -20 becomes -5 for all.
    if (dx < 0) dx = std::max(dx, -(box->m_boxRect.left - GetAreaOriginX(box->m_area)));
    if (dy < 0) dy = std::max(dy, -(box->m_boxRect.top - GetAreaOriginY(box->m_area)));
  }
  // After the limits above, a shift of at most one pixel both ways does not count as a move.
  if (std::abs(dx) > 1 || std::abs(dy) > 1) {
    // The rectangle is taken and room made while the boxes still stand at their old place; later
    // SelectionRect would describe the new one.
    const RECT rect = SelectionRect();
    MakeRoom(rect, 0, dx, dy);
    for (CBox* box : m_selection) MoveBoxTo(*box, box->m_boxRect.left + dx, box->m_boxRect.top + dy);
    CommitBoxChange(true, false);
  } else if (m_selection.size() > 1) {
    SelectInRect(nullptr);
  }
  return 0;
}

void CDesignUtilViewHelper::CommitBoxChange(bool anchors, bool keep) {
  CBox* single = m_selection.size() == 1 ? m_selection.front() : nullptr;
  if (single) {
    single->OnGotFocus();
    // The flag must cover both the anchor rebuild and the extent, and is cleared before the
    // handles are placed.
    single->m_state |= kCommitting;
  }
  if (anchors) RebuildAnchors();
  RecalcExtent();
  if (single) single->m_state &= ~kCommitting;
  MarkFormChanged();
  if (single && single->m_anchorMode == ANCHOR_BOXES && !single->Anchors().empty())
    AnchorBoxToBox(single, single->Anchors().front());
  if (single) PositionHandles(single);
  if (!keep) RetargetPropertiesDialog(true);
  UpdatePositionStatus();
  Invalidate(false);
  Checkpoint();
}

// --- One box by the keyboard -------------------------------------------------------------

int CDesignUtilViewHelper::MoveBoxByX(CBox& box, int32_t dx) {
  // A box hanging on a selected box is skipped, as it would otherwise be shifted twice, once with
  // its anchor and once by itself.
  if (box.m_anchorMode == ANCHOR_BOXES && !box.Anchors().empty() && IsSelected(box.Anchors().front())) return 0;
  int32_t pixels = dx;
  if (UnitsToPixelsX(pixels) != 0) return -1;
  if (box.m_boxRect.left + pixels < 0) {
    // Pixels and units are cut back together: a box at 6 asked to go 10 left moves 6, and dx is
    // converted again from -6.
    pixels = -box.m_boxRect.left;
    dx = pixels;
    PixelsToUnitsX(dx);
  }
  box.m_left = static_cast<int16_t>(std::max<int32_t>(0, box.m_left + dx));
  // With anchors the rectangle is left alone here, and the 3515 change below runs the layout.
  if (box.Anchors().empty()) {
    box.m_boxRect.left += pixels;
    box.m_boxRect.right += pixels;
    box.MoveToViewCoords();
  }
  ApplyBoxPropertyChange(box, 3515);
  CommitBoxChange(true, false);
  return 0;
}

int CDesignUtilViewHelper::MoveBoxByY(CBox& box, int32_t dy) {
  if (box.m_anchorMode != ANCHOR_FORM)
    for (const CBox* anchor : box.Anchors())
      if (IsSelected(anchor)) return 0;  // it moves with the box it hangs on
  int32_t pixels = dy;
  if (UnitsToPixelsY(pixels, &box) != 0) return -1;
  if (box.m_boxRect.top + pixels < 0) {
    pixels = -box.m_boxRect.top;
    dy = pixels;
    PixelsToUnitsY(dy, &box);
  }
  // Only a box whose top counts from its area (floating without anchors,
  // or anchored to the form) stops at 0: the top of a box anchored to a
  // box counts from that box's top and may well be negative.
  const int32_t top = box.m_top + dy;
  box.m_top = static_cast<int16_t>(TopMustStayPositive(box) ? std::max<int32_t>(0, top) : top);
  if (box.Anchors().empty()) {
    box.m_boxRect.top += pixels;
    box.m_boxRect.bottom += pixels;
    box.MoveToViewCoords();
  }
  ApplyBoxPropertyChange(box, 3514);
  CommitBoxChange(false, false);
  return 0;
}

// --- Keys ---------------------------------------------------------------------------------

void CDesignUtilViewHelper::OnDesignKey(uint32_t key, uint32_t flags) {
  if (key == VK_DELETE) {
    if (m_dragging) {
      // During a keyboard drag, Delete abandons the drag and deletes nothing.
      EndKeyboardDrag(false);
      return;
    }
    DeleteSelection();
    Checkpoint();
    return;
  }
  if (key < VK_LEFT || key > VK_DOWN) return;
  const bool ctrl = (flags & KEYF_CTRL) != 0;
  const bool horizontal = key == VK_LEFT || key == VK_RIGHT;
  // In a tabular layout outside the margin, Ctrl+Left and Ctrl+Right are the keys that get
  // through, matching the sideways-only drag in StepKeyboardDrag.
  if (m_layoutKind == LAYOUT_TABULAR && !TestSurfaceOption(SURF_WORK_IN_MARGIN) && !(horizontal && ctrl)) return;
  if (!m_selection.empty() && HasPendingProperties()) {
    if (m_ctx && fwAskQuestion(*m_ctx, IDS_APPLY_CHANGES_NOW) == IDYES) ApplyPendingProperties(true);
    return;
  }
  int32_t step = horizontal ? m_horizontalGrid : m_verticalGrid;
  // The box nearest the left sets the step for all: boxes at 30 and 4 with a grid of 10 move by 4.
  // Boxes anchored to boxes do not count, as their m_left is not measured from the area.
  if (key == VK_LEFT)
    for (const CBox* box : m_selection)
      if (box->m_anchorMode != ANCHOR_BOXES) step = std::min<int32_t>(step, box->m_left);
  if (ctrl) {
    StepKeyboardDrag(key, step);
    return;
  }
  if (m_selection.empty()) return;
  const RECT rect = SelectionRect();
  // The last step is shortened to touch the edge: with a surface 800 wide, a right edge at 795 and
  // a grid of 8 pixels, 803 is too far, so the step is 5 pixels, turned back into units.
  if (key == VK_RIGHT && rect.right + GridPixelsX() > SurfaceWidth()) {
    step = std::max<int32_t>(0, SurfaceWidth() - rect.right);
    PixelsToUnitsX(step);
  } else if (key == VK_DOWN && rect.bottom + GridPixelsY(m_selection.front()) > SurfaceHeight()) {
    step = std::max<int32_t>(0, SurfaceHeight() - rect.bottom);
    PixelsToUnitsY(step, m_selection.front());
  }
  // Moving one box commits the form, which may change the selection's
  // boxes' anchors but not the selection.
  const std::vector<CBox*> boxes = m_selection;
  for (CBox* box : boxes) {
    switch (key) {
      case VK_LEFT: MoveBoxByX(*box, -step); break;
      case VK_RIGHT: MoveBoxByX(*box, step); break;
      case VK_UP: MoveBoxByY(*box, -step); break;
      default: MoveBoxByY(*box, step); break;
    }
  }
  RetargetPropertiesDialog(true);
  UpdatePositionStatus();
}

// --- The keyboard drag (Ctrl+arrow) ---------------------------------------------------------

void CDesignUtilViewHelper::StepKeyboardDrag(uint32_t key, int32_t step) {
  QWidget* content = m_view ? m_view->GetContentWidget() : nullptr;
  if (!m_dragging) {
    if (m_selection.empty()) return;
    m_dragging = true;
    m_dragDx = 0;
    m_dragDy = 0;
    m_dragOrigin = SelectionRect();
    m_dragRect = m_dragOrigin;
    if (content && !m_dragBand) m_dragBand = new QRubberBand(QRubberBand::Rectangle, content);
    // Qt stacks override cursors, so this one needs exactly one restore; the m_dragging tests here
    // and in EndKeyboardDrag keep the two paired.
    QApplication::setOverrideCursor(QCursor(Qt::SizeAllCursor));
  }
  const bool tabular = m_layoutKind == LAYOUT_TABULAR && !TestSurfaceOption(SURF_WORK_IN_MARGIN);
  int32_t dx = 0;
  int32_t dy = 0;
  if (key == VK_LEFT || key == VK_RIGHT) {
    dx = step;
    UnitsToPixelsX(dx);
    if (key == VK_LEFT) dx = -std::min(dx, m_dragRect.left);
    dx = std::min(dx, SurfaceWidth() - m_dragRect.right);
  } else if (!tabular) {
    dy = step;
    UnitsToPixelsY(dy, m_selection.empty() ? nullptr : m_selection.front());
    if (key == VK_UP) dy = -std::min(dy, m_dragRect.top);
    dy = std::min(dy, SurfaceHeight() - m_dragRect.bottom);
  }
  // The boxes stay where they are during the drag; the totals and the band's rectangle change, so
  // cancelling has nothing to undo.
  m_dragDx += dx;
  m_dragDy += dy;
  m_dragRect = RECT{m_dragRect.left + dx, m_dragRect.top + dy, m_dragRect.right + dx, m_dragRect.bottom + dy};
  if (m_dragBand) {
    m_dragBand->setGeometry(m_dragRect.left, m_dragRect.top, m_dragRect.Width(), m_dragRect.Height());
    m_dragBand->show();
    m_dragBand->raise();
  }
}

void CDesignUtilViewHelper::EndKeyboardDrag(bool move) {
  if (!m_dragging) return;
  m_dragging = false;
  if (m_dragBand) m_dragBand->hide();
  QApplication::restoreOverrideCursor();
  if (move) MoveSelectionBy(m_dragDx, m_dragDy);
}

void CDesignUtilViewHelper::OnDesignNotify(int code) {
  if (code == VK_CONTROL) EndKeyboardDrag(true);
  else if (code == VK_ESCAPE) EndKeyboardDrag(false);
}
