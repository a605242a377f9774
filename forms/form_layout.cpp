// CFormWindowViewHelper: laying the boxes out from their anchors, the
// design side's way back (positions stored from the geometry, anchors
// derived again, overlaps pushed apart), and scrolling tall forms.
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_units.h"
#include "forms/form_view_helper.h"
#include "platform/framework/scroll_view.h"

namespace {

// Heights are compared with this limit before rounding: 100000 pixels is halved twice to 25000, so
// one vertical scroll step then stands for 4 pixels.
constexpr int32_t kScrollLimit = 0x7FFF;  // the scroll range a view keeps

// The comparisons are strict, so rectangles that only share an edge do not overlap. A box pushed
// exactly to another's bottom edge therefore counts as clear of it.
bool Intersects(const RECT& a, const RECT& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// The pointers are copied, not owned, so a loop over them keeps its order while MoveAfterAnchor
// rearranges the list itself. A null list gives an empty vector.
std::vector<CBox*> Snapshot(const CBoxList* list) {
  std::vector<CBox*> boxes;
  if (!list) return boxes;
  for (const auto& box : list->Boxes()) boxes.push_back(box.get());
  return boxes;
}

}  // namespace

// --- Layout ---------------------------------------------------------------------------

int CFormWindowViewHelper::Relayout(int what) {
  if (m_helperFlags & HELPER_BUSY) return 0;
  ResetExtent();
  QWidget* content = m_view ? m_view->GetContentWidget() : nullptr;
  const bool interactive = IsInteractive() && content;
  // Repainting is held back while the boxes move one by one, and must be switched on again below.
  if (interactive) content->setUpdatesEnabled(false);
  std::vector<CBoxList*> lists;
  // Bit 0 of `what` adds the margin boxes. Both lists grow the same m_extent, which was reset
  // above.
  if (what & 1) lists.push_back(GetBoxList(BOXLIST_MARGIN));
  lists.push_back(CurrentList());
  for (CBoxList* list : lists) {
    if (!list) continue;
    for (const auto& owned : list->Boxes()) {
      CBox* box = owned.get();
      if (box->IsDeleted()) continue;
      box->PositionByAnchor();
      box->MoveToViewCoords();
      // A hidden box adds nothing to the height but still counts for the width below.
      if (!box->IsHidden()) m_extent.bottom = std::max(m_extent.bottom, box->m_boxRect.top + box->GetVisibleHeight());
      m_extent.right = std::max(m_extent.right, box->m_boxRect.right);
    }
  }
  // Zeros make UpdateScrollSizes take the extent just measured.
  if (!(m_helperFlags & HELPER_NO_SCROLL_UPDATE)) UpdateScrollSizes(0, 0);
  if (interactive) content->setUpdatesEnabled(true);
  if (!frmIsOutputWindow(m_windowKind) && (m_helperFlags & HELPER_BOXES_DELETED)) {
    // The flag is cleared before the nested call, which therefore skips this block instead of
    // recursing again.
    SetHelperFlag(HELPER_BOXES_DELETED, false);
    RebuildAnchors();
    Relayout(what);
  }
  ClearDesignHitFlags();
  Invalidate(false);
  return 0;
}

// Moves the box without changing its size, with negative coordinates cut to 0. Only the stored
// left is updated here; the stored top keeps its old value until StoreBoxPosition runs, which
// LayoutBox relies on when it reads m_top as the gap to keep.
int CFormWindowViewHelper::MoveBoxTo(CBox& box, int32_t x, int32_t y) {
  x = std::max<int32_t>(0, x);
  y = std::max<int32_t>(0, y);
  const int32_t width = box.m_boxRect.Width();
  const int32_t height = box.m_boxRect.Height();
  box.m_boxRect = RECT{x, y, x + width, y + height};
  // The left is measured from the area's origin. For a box hanging on another, StoreBoxPosition
  // replaces it with the distance from the anchor's right edge.
  box.m_left = static_cast<int16_t>(x - GetAreaOriginX(box.m_area));
  ConvertGeometryToUnits(box, 1);
  box.MoveToViewCoords();
  return 0;
}

// Turns the pixel rectangle back into stored offsets, measured according to the anchor mode. The
// anchors must already be at their final places. Answers 0 for a deleted box and 1 otherwise, even
// when there was no anchor to measure from.
int CFormWindowViewHelper::StoreBoxPosition(CBox& box) {
  if (box.IsDeleted()) return 0;
  const RECT& rect = box.m_boxRect;
  switch (box.m_anchorMode) {
    case ANCHOR_FORM:
      box.m_top = static_cast<int16_t>(std::max<int32_t>(0, rect.top - GetAreaOriginY(box.m_area)));
      ConvertGeometryToUnits(box, 2);
      break;
    case ANCHOR_BOXES: {
      if (box.m_state & BOXS_TABULAR_ROW) {
        box.m_left = 0;
        box.m_top = 0;
        break;
      }
      const CBox* anchor = box.Anchors().empty() ? nullptr : box.Anchors().front();
      if (!anchor) break;
      // With the anchor's right edge at 120, a box at 135 stores 15, and one at 110 stores 0. The
      // top offset below is not cut, so it may be negative.
      box.m_left = static_cast<int16_t>(std::max<int32_t>(0, rect.left - anchor->m_boxRect.right));
      ConvertGeometryToUnits(box, 1);
      if (!(box.m_state & 0x4000000)) {  // the surface aligns the box: its top stays
        box.m_top = static_cast<int16_t>(rect.top - anchor->m_boxRect.top);
        ConvertGeometryToUnits(box, 2);
      }
      break;
    }
    default: {
      // The gap counts from the lowest anchor: bottom 80 and top 95 store 15. Without anchors it
      // counts from the area's origin.
      const CBox* lowest = frmLatestBottomBox(box.Anchors());
      const int32_t base = lowest ? lowest->m_boxRect.bottom : GetAreaOriginY(box.m_area);
      box.m_top = static_cast<int16_t>(std::max<int32_t>(0, rect.top - base));
      ConvertGeometryToUnits(box, 2);
      break;
    }
  }
  return 1;
}

int CFormWindowViewHelper::MoveAfterAnchor(CBox* anchor, CBox* box) {
  CBoxList* list = CurrentList();
  if (!list || !anchor || !box) return 0;
  const int from = list->IndexOf(box);
  if (from < 0) return 0;
  // The run: the box and the boxes right after it that hang on it.
  size_t count = 1;
  // The run ends at the first box that does not hang directly on `box`; one hanging on another
  // member of the run ends it too. A hanging box with no anchors yet is taken along.
  for (size_t i = static_cast<size_t>(from) + 1; i < list->Size(); ++i) {
    const CBox* next = list->At(i);
    const bool hangs = next->m_anchorMode == ANCHOR_BOXES && (next->Anchors().empty() || next->Anchors().front() == box);
    if (!hangs) break;
    ++count;
  }
  list->MoveRunAfter(static_cast<size_t>(from), count, anchor);
  // Both callers run AssignTabOrder afterwards, which settles the order again.
  box->m_tabOrder = 0;
  return 1;
}

int CFormWindowViewHelper::AnchorBoxToBox(CBox* box, CBox* anchor) {
  // An anchor that already hangs on this box is refused, since the two would then depend on each
  // other.
  if (!box || !anchor || box == anchor || anchor->IsAnchoredTo(box, 2)) return -1;
  box->ClearAnchors();
  box->AddAnchorBox(anchor, ANCHOR_BOXES);
  CBoxList* list = CurrentList();
  if (list && list->IndexOf(box) != list->IndexOf(anchor) + 1) MoveAfterAnchor(anchor, box);
  // The offsets are measured from the first anchor, so this has to follow AddAnchorBox.
  StoreBoxPosition(*box);
  AssignTabOrder((m_reference.flags & 0x0F00) == OBJF_EDIT);
  return 0;
}

// Settles one box against the rest of the current list. A hanging box is only pushed right of its
// anchor and a form-anchored one stays put; a floating box gets its anchors derived anew and its
// overlaps pushed apart. Answers 1 when a floating box met an overlap, even if nothing could be
// moved.
int CFormWindowViewHelper::LayoutBox(CBox& box) {
  if (box.m_anchorMode == ANCHOR_BOXES) {
    const CBox* anchor = box.Anchors().empty() ? nullptr : box.Anchors().front();
    if (anchor && box.m_boxRect.left < anchor->m_boxRect.right)
      MoveBoxTo(box, anchor->m_boxRect.right, box.m_boxRect.top);
    return 0;
  }
  if (box.m_anchorMode == ANCHOR_FORM) return 0;

  CBoxList* list = CurrentList();
  const std::vector<CBox*> boxes = Snapshot(list);
  const auto self = std::find(boxes.begin(), boxes.end(), &box);
  // 1. The span takes in the boxes that hang on this one.
  RECT span = box.m_boxRect;
  std::vector<CBox*> dependents;
  // Only boxes later in the list are looked at, and only the horizontal span widens, because the
  // span serves just the test for boxes above.
  for (auto it = self == boxes.end() ? boxes.end() : self + 1; it != boxes.end(); ++it) {
    CBox* other = *it;
    if (other->IsDeleted() || other->m_anchorMode != ANCHOR_BOXES || !other->IsAnchoredTo(&box, 2)) continue;
    dependents.push_back(other);
    span.left = std::min(span.left, other->m_boxRect.left);
    span.right = std::max(span.right, other->m_boxRect.right);
  }
  // 2. The anchors are found again from the geometry.
  box.ClearAnchors();
  bool overlapped = false;
  // Tells whether the visited box stands after this one in the list, which steps e and 4 depend
  // on.
  bool passed = false;
  CBox* laterCandidate = nullptr;
  for (CBox* visited : boxes) {
    if (visited->IsDeleted() || (visited->m_state & BOXS_HIDDEN)) continue;
    // a. A box hanging on this one stays right of it.
    if (visited != &box && visited->IsAnchoredTo(&box, 2)) {
      if (visited->m_boxRect.left < box.m_boxRect.right) {
        if (visited->m_state & 0x800)
          visited->SetAnchorMode(ANCHOR_FLOAT);
        else
          MoveBoxTo(*visited, box.m_boxRect.right, visited->m_boxRect.top);
      }
      continue;
    }
    // b. The box itself.
    if (visited == &box) {
      passed = true;
      continue;
    }
    // c. Overlap, of the box or of a box hanging on it.
    bool overlap = Intersects(box.m_boxRect, visited->m_boxRect);
    if (!overlap)
      for (const CBox* dependent : dependents)
        if (Intersects(dependent->m_boxRect, visited->m_boxRect)) overlap = true;
    // d. The lower box of the two is pushed below the upper one.
    if (overlap) {
      overlapped = true;
      CBox* upper;
      // A box already placed in this round keeps its position and the other gives way. With
      // neither placed the higher top wins, and on equal tops this box counts as the upper one.
      if (box.m_state & BOXS_PLACED)
        upper = &box;
      else if (visited->m_state & BOXS_PLACED)
        upper = visited;
      else
        upper = visited->m_boxRect.top < box.m_boxRect.top ? visited : &box;
      CBox* lower = upper == &box ? visited : &box;
      // Boxes anchored in another way are not pushed, so such an overlap remains.
      if (lower->m_anchorMode == ANCHOR_FLOAT) {
        // The mark makes this box the upper one in later collisions, and stays until the caller's
        // final pass clears it.
        lower->m_state |= BOXS_PLACED;
        // The conversion works on a copy, so the stored m_top keeps its units. With the upper box
        // ending at 90 and a gap of 6 pixels, the lower one moves to 96.
        int16_t gap = lower->m_top;
        ShortUnitsToPixelsY(gap, lower);
        const int32_t top = upper->m_boxRect.bottom + gap;
        MoveBoxTo(*lower, lower->m_boxRect.left, top);
        const auto from = std::find(boxes.begin(), boxes.end(), lower);
        // Boxes hanging on the pushed box follow it, each keeping its own top offset from the new
        // top.
        for (auto it = from == boxes.end() ? boxes.end() : from + 1; it != boxes.end(); ++it) {
          CBox* hanging = *it;
          if (hanging->IsDeleted() || (hanging->m_state & BOXS_PLACED) || hanging->m_anchorMode != ANCHOR_BOXES ||
              !hanging->IsAnchoredTo(lower, 2))
            continue;
          int16_t offset = hanging->m_top;
          ShortUnitsToPixelsY(offset, hanging);
          MoveBoxTo(*hanging, hanging->m_boxRect.left, top + offset);
        }
      }
    }
    // e. A box above it and across its span is what it floats below.
    const bool above = visited->m_boxRect.top <= box.m_boxRect.top;
    const bool across = !(visited->m_boxRect.right <= span.left || visited->m_boxRect.left >= span.right);
    // For a box earlier in the list an equal top is enough, but a later one must be strictly
    // higher, as it leads to a change of list order.
    if (above && across && (!passed || visited->m_boxRect.top < box.m_boxRect.top)) {
      box.ReplaceAnchor(visited);
      box.SetAnchorMode(ANCHOR_FLOAT);
      if (passed) laterCandidate = visited;
    }
  }
  // 4. A box it floats below stands before it in the list.
  if (passed && laterCandidate) {
    MoveAfterAnchor(laterCandidate, &box);
    if (laterCandidate->m_anchorMode == ANCHOR_FLOAT && !laterCandidate->IsDeleted()) LayoutBox(*laterCandidate);
  }
  AssignTabOrder((m_reference.flags & 0x0F00) == OBJF_EDIT);
  return overlapped ? 1 : 0;
}

// Positions are stored in a second pass, once every floating box has been laid out, because an
// offset stored earlier would go stale when its anchor was pushed. The list is copied again since
// LayoutBox may have reordered it.
int CFormWindowViewHelper::LayoutAllFloatingBoxes() {
  CBoxList* list = CurrentList();
  for (CBox* box : Snapshot(list))
    if (box->m_anchorMode == ANCHOR_FLOAT && !box->IsDeleted()) LayoutBox(*box);
  for (CBox* box : Snapshot(list)) {
    box->m_state &= ~BOXS_PLACED;
    StoreBoxPosition(*box);
  }
  return 0;
}

// Floating boxes are settled first, as hanging boxes are then measured against them.
int CFormWindowViewHelper::RebuildAnchors() {
  CBoxList* list = CurrentList();
  for (CBox* box : Snapshot(list))
    if (box->m_anchorMode == ANCHOR_FLOAT) box->ClearAnchors();
  LayoutAllFloatingBoxes();
  for (CBox* box : Snapshot(list)) {
    if (box->m_anchorMode != ANCHOR_BOXES || box->IsDeleted() || (box->m_state & BOXS_REANCHORED)) continue;
    CBox* anchor = box->Anchors().empty() ? nullptr : box->Anchors().front();
    if (!anchor || anchor->IsDeleted()) continue;
    // Anchoring again to the same first anchor brings the box back behind it in the list and
    // stores fresh offsets. Any further anchors are dropped.
    AnchorBoxToBox(box, anchor);
    box->m_state |= BOXS_REANCHORED;
  }
  for (CBox* box : Snapshot(list)) box->m_state &= ~(BOXS_REANCHORED | BOXS_PLACED);
  return 0;
}

// --- Scrolling ----------------------------------------------------------------------------

void CFormWindowViewHelper::UpdateScrollSizes(int width, int height) {
  if (width == 0) width = m_extent.right;
  if (height == 0) height = m_extent.bottom;
  auto* area = m_view ? dynamic_cast<QAbstractScrollArea*>(m_view->GetWidget()) : nullptr;
  if (!area || (m_helperFlags & HELPER_BUSY)) return;
  int shift = 0;
  while ((height >> shift) > kScrollLimit) ++shift;
  // Rounded up: the scroll bar's last step reaches the report's last pixel.
  const int32_t scaled = static_cast<int32_t>((static_cast<int64_t>(height) + (int64_t{1} << shift) - 1) >> shift);
  const bool shiftChanged = shift != m_scrollShift;
  // Stored before the early return below, because the scroll position conversions use it.
  m_scrollShift = shift;

  const QSize client = area->viewport()->size();
  // A page step is 80% of the viewport, so part of the previous screen stays in sight.
  const int32_t pageWidth = frmMulDiv(client.width(), 8, 10);
  int32_t pageHeight = frmMulDiv(client.height(), 8, 10);
  int32_t lineHeight = m_lineHeight;
  if (shift != 0) {
    pageHeight >>= shift;
    lineHeight >>= shift;
    if (lineHeight <= 4) lineHeight = 4;
  }
  // With a shift the last screenful must still be reachable: the range
  // depends on the viewport's own height, each pixel of which counts once
  // where a step of the bar is 2^shift pixels.
  int32_t total = scaled;
  // For 100000 pixels, shift 2 and a viewport of 800, the total is 25000 + 600 = 25600. The last
  // position is 25600 - 800 = 24800, which stands for pixel 99200, exactly one screen before the
  // end.
  if (shift != 0) total += client.height() - (client.height() >> shift);
  // The total is compared only with a shift, since only then does the viewport height enter it; a
  // small resize can leave the shifted page height the same.
  if (m_scrollSizesSet && width == m_scrollWidth && scaled == m_scaledHeight && pageWidth == m_pageWidth &&
      pageHeight == m_pageHeight && (shift == 0 || m_view->GetTotalSize().height() == total))
    return;
  m_scrollWidth = width;
  m_scaledHeight = scaled;
  if (width > 0 && height > 0) {
    m_view->SetScrollSizes(MM_TEXT, QSize(width, total), QSize(pageWidth, pageHeight), QSize(m_charWidth, lineHeight));
    m_pageWidth = pageWidth;
    m_pageHeight = pageHeight;
    m_scrollSizesSet = true;
  }
  if (shiftChanged && shift != 0) OnScrollShiftChanged(shift);
}

int CFormWindowViewHelper::OnMouseWheel(int delta) {
  auto* area = m_view ? dynamic_cast<QAbstractScrollArea*>(m_view->GetWidget()) : nullptr;
  if (!area || delta == 0) return 0;
  // One notch (120) scrolls three line steps, as the wheel does elsewhere.
  QScrollBar* bar = area->verticalScrollBar();
  const int before = bar->value();
  // Multiplying first keeps partial notches: with a step of 20, a delta of 40 scrolls 20. The bar
  // limits the value to its range, so the comparison below gives 0 at either end.
  bar->setValue(before - delta * 3 * bar->singleStep() / 120);
  return bar->value() != before ? 1 : 0;
}

// Answers in form pixels: with shift 2, bar position 300 is 1200. Only the vertical axis is
// scaled.
QPoint CFormWindowViewHelper::GetScrollPosition() const {
  if (!m_view || !m_scrollSizesSet) return QPoint(0, 0);
  const QPoint position = m_view->GetScrollPosition();
  return QPoint(position.x(), position.y() << m_scrollShift);
}

void CFormWindowViewHelper::ScrollToPosition(QPoint position) {
  if (!m_view) return;
  // The low bits are lost: with shift 2, a y of 1203 becomes 300 and reads back as 1200.
  m_view->ScrollToPosition(QPoint(position.x(), position.y() >> m_scrollShift));
}
