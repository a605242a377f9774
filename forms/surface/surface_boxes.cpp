// CDesignUtilViewHelper: deleting the selection, adding and inserting
// boxes, the template a new box copies, and the tabular columns.
#include <algorithm>

#include "app/messages.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_units.h"
#include "forms/surface/design_util_view_helper.h"

namespace {

// Edits the set of boxes on a form surface and keeps their anchors consistent. A deletion only
// marks boxes and leaves them in their lists, so other code has to test IsDeleted; boxes that hung
// on a deleted one are first handed its anchors. Adding runs from AddBox through InsertBox, which
// finds a template, copies its format, links the new box in, makes it live and pushes lower boxes
// down. A tabular form instead chains its columns, each anchored to the one before, and
// RechainColumns rebuilds that chain after a deletion.
constexpr uint16_t IDS_NEED_RECORD_BOX = 16844;
constexpr int32_t kAreaTopGap = 5;        // hundredths of an inch above a box at its area's top
constexpr int32_t kFirstColumnLeft = 5;   // hundredths of an inch before a tabular form's first column
constexpr int16_t kMarginBoxGap = 5;      // form units between a margin box and the one it is added below

// Options of FindTemplateBox and FindBoxInChain.
enum : int {
  FIND_BACKWARDS = 0x1,
  FIND_LOOSE = 0x2,
  FIND_IN_MARGIN = 0x4,
};

bool CanBeActivated(const CBox* box) { return box && !box->IsDeleted() && !box->IsHidden(); }

}  // namespace

// --- Deleting --------------------------------------------------------------------------

void CDesignUtilViewHelper::HandOverAnchors(CBox& deleted) {
  // Only live boxes of the deleted box's own list are re-anchored here. DeleteSelection clears up
  // the remaining references afterwards.
  CBoxList* list = ListOf(&deleted);
  if (!list) return;
  for (const auto& owned : list->Boxes()) {
    CBox* box = owned.get();
    if (box == &deleted || box->IsDeleted()) continue;
    const auto& anchors = box->Anchors();
    if (std::find(anchors.begin(), anchors.end(), &deleted) == anchors.end()) continue;
    // A box held by other boxes loses that hold when the deleted box was not itself held that way.
    // It then takes over the deleted box's kind of anchoring and keeps its present horizontal
    // place.
    if (box->m_anchorMode == ANCHOR_BOXES && deleted.m_anchorMode != ANCHOR_BOXES) {
      box->ClearAnchors();
      if (deleted.m_anchorMode == ANCHOR_FORM) {
        // Property 3512: anchored to the form where it stands.
        box->SetAnchorMode(ANCHOR_FORM);
        // m_left holds pixels from the area's origin until ConvertGeometryToUnits turns it into
        // form units: a box at 150 with the origin at 30 gives 120. The two steps cannot change
        // places.
        box->m_left = static_cast<int16_t>(box->m_boxRect.left - GetAreaOriginX(box->m_area));
        ConvertGeometryToUnits(*box, 1);
        StoreBoxPosition(*box);
      } else {
        box->SetAnchorList(deleted.Anchors());
        box->SetAnchorMode(ANCHOR_FLOAT);
        box->m_left = static_cast<int16_t>(box->m_boxRect.left - GetAreaOriginX(box->m_area));
        ConvertGeometryToUnits(*box, 1);
      }
      continue;
    }
    // The deleted box's anchors stand in its place.
    std::vector<CBox*> taken;
    // Splices the deleted box's anchors in at its position, leaving out the box itself and anchors
    // already taken. With anchors A, D and D deleted, where D hangs on A and B, the result is A,
    // B.
    for (CBox* anchor : anchors) {
      if (anchor != &deleted) {
        taken.push_back(anchor);
        continue;
      }
      for (CBox* inherited : deleted.Anchors())
        if (inherited != box && std::find(taken.begin(), taken.end(), inherited) == taken.end()) taken.push_back(inherited);
    }
    box->SetAnchorList(std::move(taken));
  }
}

int CDesignUtilViewHelper::DeleteSelection() {
  CBox* candidate = nullptr;
  CBox* lastLive = nullptr;
  // The loop walks a copy, so it does not depend on m_selection staying unchanged during the calls
  // below.
  const std::vector<CBox*> boxes = m_selection;
  for (CBox* box : boxes) {
    MarkFormChanged();
    box->m_state |= BOXS_DELETED;
    if (CurrentBox() == box) ClearCurrentBox();
    ApplyBoxPropertyChange(*box, 4196);
    if (CBoxList* list = ListOf(box)) {
      const int at = list->IndexOf(box);
      // Looks for the next box to activate, forwards from the deleted one and then backwards.
      // Selected boxes are passed over because they are about to go too: deleting B and C from A,
      // B, C, D finds D while B is handled. The first candidate found is kept for the whole loop.
      for (size_t i = static_cast<size_t>(at) + 1; i < list->Size() && !candidate; ++i)
        if (CanBeActivated(list->At(i)) && !IsSelected(list->At(i))) candidate = list->At(i);
      for (int i = at - 1; i >= 0 && !candidate; --i)
        if (CanBeActivated(list->At(static_cast<size_t>(i))) && !IsSelected(list->At(static_cast<size_t>(i))))
          candidate = list->At(static_cast<size_t>(i));
      for (const auto& other : list->Boxes())
        if (!other->IsDeleted()) lastLive = other.get();
    }
    // Has to come before the removal below, since it finds the dependent boxes by their anchors to
    // this one.
    HandOverAnchors(*box);
    // Deleted boxes stay in their lists, named by no anchor.
    for (uint8_t code : {BOXLIST_RECORD, BOXLIST_MARGIN})
      for (const auto& other : GetBoxList(code)->Boxes()) {
        // Covers both lists and also boxes already deleted, which HandOverAnchors skips. Counting
        // down keeps the indexes still to be visited valid after a removal.
        const auto& anchors = other->Anchors();
        for (size_t i = anchors.size(); i-- > 0;)
          if (anchors[i] == box) other->RemoveAnchorNode(i);
      }
  }
  // Columns are chained only in the record area; while the margin is being worked on, a tabular
  // form takes the ordinary path.
  const bool tabular = m_layoutKind == LAYOUT_TABULAR && !TestSurfaceOption(SURF_WORK_IN_MARGIN);
  if (tabular) RechainColumns();
  ClearSelection();
  if (CBox* next = candidate ? candidate : lastLive) next->Activate();
  if (tabular)
    Relayout(0);
  else
    RebuildAnchors();
  RetargetPropertiesDialog(false);
  if (LiveBoxes(GetBoxListCode()).empty()) ShowHandles(false, nullptr);
  Invalidate(false);
  BuildTabOrder();
  if (!candidate && !lastLive)
    if (CBox* first = GetFirstTabBox(true)) first->Activate();
  return 0;
}

// --- Tabular columns -----------------------------------------------------------------

CBox* CDesignUtilViewHelper::InsertTabularColumn(std::unique_ptr<CBox> box, CBox* after) {
  // The list takes ownership of the box, so the raw pointer it returns is used from then on. Only
  // an anchor in first position counts as the link between columns.
  CBoxList& list = Context().recordBoxes;
  CBox* column = nullptr;
  if (after) {
    column = list.InsertAfter(after, std::move(box));
    // The column that followed `after` now follows the new one.
    for (const auto& other : list.Boxes()) {
      // The new column is passed over, or an anchor to `after` that it brought along would be
      // turned into one to itself. Where B follows A and N is inserted after A, B now hangs on N,
      // and N is anchored to A below.
      if (other.get() == column || other->Anchors().empty() || other->Anchors().front() != after) continue;
      std::vector<CBox*> anchors = other->Anchors();
      anchors.front() = column;
      other->SetAnchorList(std::move(anchors));
    }
    column->ClearAnchors();
    column->AddAnchorBox(after, ANCHOR_BOXES);
    column->m_left = 0;
    column->m_top = 0;
  } else {
    // With no column to follow, the new one goes to the end of the list and is placed from the
    // form. Its m_left stays as the caller set it.
    column = list.Append(std::move(box));
    column->m_top = 0;
    column->SetAnchorMode(ANCHOR_FORM);
  }
  return column;
}

void CDesignUtilViewHelper::RechainColumns() {
  // Old anchors are discarded and the chain follows list order alone: the first live column hangs
  // on the form, each later one on the live column before it.
  const std::vector<CBox*> columns = LiveBoxes(BOXLIST_RECORD);
  if (columns.empty()) return;
  CBox* previous = nullptr;
  for (CBox* box : columns) {
    box->ClearAnchors();
    box->m_top = 0;
    if (!previous) {
      box->SetAnchorMode(ANCHOR_FORM);
      // The conversion changes its argument in place, so it works on a 32-bit local that is
      // narrowed afterwards. If the form already measures in hundredths of an inch, the value
      // stays 5.
      int32_t left = kFirstColumnLeft;
      frmConvertUnits(left, UNIT_INCH_100, m_horizontalUnits);
      box->m_left = static_cast<int16_t>(left);
    } else {
      box->AddAnchorBox(previous, ANCHOR_BOXES);
      box->m_left = 0;
    }
    previous = box;
  }
  ComputeRowHeight();
  Relayout(0);
  // Moves only the pixel rectangles and leaves m_top at 0, so it follows the layout.
  for (CBox* box : columns) AlignBoxToAreaTop(*box);
  CommitBoxChange(false, false);
}

int CDesignUtilViewHelper::AlignBoxToAreaTop(CBox& box) {
  if (box.m_area == BOXA_MARGIN) return 0;
  // The gap is used only when there is no heading; otherwise the heading's height alone separates
  // the box from the area's origin.
  int32_t gap = m_headingHeight == 0 ? kAreaTopGap : 0;
  frmUnitsToDevicePixels(gap, UNIT_INCH_100, m_pixelsPerInchY);
  const int32_t top = gap + m_headingHeight + AreaOriginY(box.m_area, false);
  // Top and bottom move by the same amount, which keeps the height. With a heading of 20 and an
  // origin of 10 the target is 30, so a box at 42 shifts by -12.
  const int32_t shift = top - box.m_boxRect.top;
  box.m_boxRect.top += shift;
  box.m_boxRect.bottom += shift;
  return 0;
}

// --- Adding boxes ---------------------------------------------------------------------

CBox* CDesignUtilViewHelper::AddBox(uint16_t kind) {
  // Edits still waiting in the properties dialog are applied first, and if that fails no box is
  // made.
  if (!ApplyPendingProperties(false)) return nullptr;
  // With nothing selected, the view goes to the top and keeps its horizontal position.
  if (m_selection.empty()) ScrollToPosition(QPoint(GetScrollPosition().x(), 0));
  std::unique_ptr<CBox> made = CreateBox(kind);
  if (!made) return nullptr;
  CBox* box = InsertBox(m_primary, nullptr, std::move(made));
  if (!box) return nullptr;
  if (!TestSurfaceOption(SURF_VALUES)) LoadBoxContent(*box);
  RebuildAnchors();
  OnBoxesChanged();
  Relayout(0);
  box->Activate();
  Invalidate(true);
  MarkFormChanged();
  BuildTabOrder();
  return box;
}

CBox* CDesignUtilViewHelper::InsertBox(CBox* after, CBox* anchor, std::unique_ptr<CBox> made) {
  if (!made) return nullptr;
  // The label layout is tested first, then the margin, then the tabular layout. FindTemplateBox
  // looks only at the margin bit, but the whole value also reaches CopyFormatFrom through
  // PlaceNewBox.
  const int options = m_layoutKind == LAYOUT_LABELS                ? 2
                      : TestSurfaceOption(SURF_WORK_IN_MARGIN)     ? FIND_IN_MARGIN
                      : m_layoutKind == LAYOUT_TABULAR             ? 1
                                                                   : 0;
  CBox* templ = FindTemplateBox(after, made->m_type, options);
  PlaceNewBox(*made, after, templ, options);
  // Cleared after the format has been copied, so the links made below are the box's only ones.
  made->ClearAnchors();
  CBoxList* list = after ? ListOf(after) : nullptr;
  // Reached when there is no box to follow or it belongs to no list: the new box goes to the end
  // of the list being worked on, and nothing is shifted.
  if (!list) {
    list = TestSurfaceOption(SURF_WORK_IN_MARGIN) ? GetBoxList(BOXLIST_MARGIN) : CurrentList();
    CBox* box = list->Append(std::move(made));
    if (list->Code() == BOXLIST_MARGIN) box->SetAnchorMode(ANCHOR_FORM);
    PrepareNewBox(*box, false);
    return box;
  }
  // `after` decides the place in the list, `anchor` the box it hangs on; without an anchor both
  // are the same box.
  CBox* below = anchor ? anchor : after;
  made->AddAnchorBox(below, ANCHOR_FLOAT);
  if (made->m_area == BOXA_MARGIN) made->m_top = kMarginBoxGap;
  CBox* box = list->InsertAfter(after, std::move(made));
  PrepareNewBox(*box, false);
  // PrepareNewBox has to have run, as the height comes from the finished rectangle. The gap is
  // converted in a copy to leave m_top alone: a height of 20 pixels and a gap of 4 push the lower
  // boxes down by 24.
  int16_t gap = box->m_top;
  ShortUnitsToPixelsY(gap, box);
  ShiftBoxesBelow(after, box->m_boxRect.Height() + gap, true);
  return box;
}

void CDesignUtilViewHelper::ShiftBoxesBelow(CBox* box, int32_t distance, bool skipNext) {
  CBoxList* list = ListOf(box);
  if (!list || distance == 0) return;
  const int at = list->IndexOf(box);
  // With skipNext the box right behind this one stays put; InsertBox has just placed its new box
  // there.
  const CBox* next = skipNext ? list->At(static_cast<size_t>(at) + 1) : nullptr;
  std::vector<CBox*> moved;
  for (const auto& owned : list->Boxes()) {
    CBox* other = owned.get();
    // A box counts as below when its top is at or past this one's bottom: with a bottom of 100, a
    // top of 100 moves and 99 stays.
    if (other == box || other == next || other->IsDeleted() || other->m_boxRect.top < box->m_boxRect.bottom) continue;
    moved.push_back(other);
  }
  // Boxes anchored to a moved box move with it.
  for (const auto& owned : list->Boxes()) {
    CBox* other = owned.get();
    if (other->IsDeleted() || other == next || std::find(moved.begin(), moved.end(), other) != moved.end()) continue;
    for (CBox* base : moved)
      if (other->IsAnchoredTo(base, other->m_anchorMode == ANCHOR_BOXES ? 2 : 0)) {
        // The push may reallocate `moved`, so the loop over it has to end at once.
        moved.push_back(other);
        break;
      }
  }
  // Nothing moves until both passes are done, so the tests above compare the old positions.
  for (CBox* other : moved) MoveBoxTo(*other, other->m_boxRect.left, other->m_boxRect.top + distance);
}

CBox* CDesignUtilViewHelper::FindBoxInChain(CBox* start, uint16_t type, int options) const {
  CBoxList* list = ListOf(start);
  if (!list) return nullptr;
  const bool exact = !(options & FIND_LOOSE);
  // A signed index lets the backward walk end at -1. The start box is tested too.
  int at = list->IndexOf(start);
  while (at >= 0 && at < static_cast<int>(list->Size())) {
    CBox* box = list->At(static_cast<size_t>(at));
    if (box->IsOfType(type, exact)) return box;
    at += (options & FIND_BACKWARDS) ? -1 : 1;
  }
  return nullptr;
}

CBox* CDesignUtilViewHelper::FindTemplateBox(CBox* box, uint16_t type, int options) const {
  // A live box of the right type serves as its own template. Otherwise an exact match anywhere in
  // the working list beats a loose one close by, and the other list is searched last.
  if (box && box->m_type == type && !box->IsDeleted()) return box;
  const uint8_t own = (options & FIND_IN_MARGIN) ? BOXLIST_MARGIN : BOXLIST_RECORD;
  const uint8_t other = own == BOXLIST_MARGIN ? BOXLIST_RECORD : BOXLIST_MARGIN;
  auto head = [this](uint8_t code) {
    const CBoxList* list = GetBoxList(code);
    return list && !list->Empty() ? list->At(0) : nullptr;
  };
  const CBox* found = nullptr;
  if (box) found = FindBoxInChain(box, type, FIND_BACKWARDS);
  if (!found) found = FindBoxInChain(head(own), type, 0);
  if (!found && box) found = FindBoxInChain(box, type, FIND_BACKWARDS | FIND_LOOSE);
  if (!found) found = FindBoxInChain(head(own), type, FIND_LOOSE);
  if (!found) found = FindBoxInChain(head(other), type, 0);
  if (!found) found = FindBoxInChain(head(other), type, FIND_LOOSE);
  return const_cast<CBox*>(found);
}

void CDesignUtilViewHelper::PlaceNewBox(CBox& box, CBox* neighbour, CBox* templ, int options) {
  // An area of 0 means none has been assigned; one set earlier is kept.
  if (box.m_area == 0) {
    if (TestSurfaceOption(SURF_WORK_IN_MARGIN))
      box.m_area = BOXA_MARGIN;
    else
      box.m_area = neighbour ? neighbour->m_area : uint16_t{BOXA_RECORD};
  }
  box.CopyFormatFrom(templ, neighbour, options);
}

void CDesignUtilViewHelper::PrepareNewBox(CBox& box, bool keep) {
  // The box must already be in its list with its anchors set, and those anchors must have been
  // placed, because PositionByAnchor works from them.
  box.DetachValue();
  ConvertGeometryToPixels(box, keep);
  // Making its windows measures the box afresh at the origin: it is placed
  // by its anchors afterwards.
  box.CreateWindows();
  box.PositionByAnchor();
  box.MoveToViewCoords();
}

int CDesignUtilViewHelper::RequireRecordBox() {
  // One live record box with a content definition is enough, and so is any live margin box. Only
  // when both are lacking is the message shown and 0 returned.
  for (const CBox* box : LiveBoxes(BOXLIST_RECORD))
    if (box->HasContentDefinition()) return 1;
  if (!LiveBoxes(BOXLIST_MARGIN).empty()) return 1;
  if (m_ctx) fwReportMessage(*m_ctx, FWMB_ERROR, IDS_NEED_RECORD_BOX);
  return 0;
}
