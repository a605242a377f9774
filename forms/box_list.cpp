// Form boxes: the box lists, and the way between a live list and a
// definition.
#include "forms/box_list.h"

#include <algorithm>

#include "engine/tagged.h"

// Keeps boxes in an ordered list that owns them, and converts between that list and a stored
// definition. Anchors between boxes are plain pointers, so taking a box out or replacing it also
// mends the anchors of the others. Boxes marked deleted keep their place in the list but are left
// out when live positions are counted and when the definition is written. Building from a
// definition turns stored anchor positions back into pointers once the boxes exist.
CBoxList::~CBoxList() = default;

CBox* CBoxList::Append(std::unique_ptr<CBox> box) {
  if (!box) return nullptr;
  m_boxes.push_back(std::move(box));
  return m_boxes.back().get();
}

// When `after` is null or not in this list, the box goes to the front. Returns the inserted box,
// which the list now owns.
CBox* CBoxList::InsertAfter(const CBox* after, std::unique_ptr<CBox> box) {
  if (!box) return nullptr;
  auto at = std::find_if(m_boxes.begin(), m_boxes.end(), [&](const auto& b) { return b.get() == after; });
  at = at == m_boxes.end() ? m_boxes.begin() : std::next(at);
  return m_boxes.insert(at, std::move(box))->get();
}

// Hands ownership back to the caller, or returns null when the box is not in the list. Anchors to
// it are dropped from the remaining boxes, which would otherwise point at a box the list no longer
// keeps alive.
std::unique_ptr<CBox> CBoxList::Remove(const CBox* box) {
  const auto it = std::find_if(m_boxes.begin(), m_boxes.end(), [&](const auto& b) { return b.get() == box; });
  if (it == m_boxes.end()) return nullptr;
  std::unique_ptr<CBox> taken = std::move(*it);
  m_boxes.erase(it);
  for (const auto& other : m_boxes) {
    const auto& anchors = other->Anchors();
    // Runs backwards so that removing a node does not shift the indexes still to be visited.
    for (size_t i = anchors.size(); i-- > 0;)
      if (anchors[i] == box) other->RemoveAnchorNode(i);
  }
  return taken;
}

// On failure `box` is left with the caller; on success it is emptied and the old box is returned.
// The new box takes the same slot, so list order is unchanged, and also the old one's place in
// each anchor list.
std::unique_ptr<CBox> CBoxList::Replace(const CBox* old, std::unique_ptr<CBox>& box) {
  const int at = IndexOf(old);
  if (at < 0 || !box) return nullptr;
  std::unique_ptr<CBox> taken = std::move(m_boxes[static_cast<size_t>(at)]);
  m_boxes[static_cast<size_t>(at)] = std::move(box);
  CBox* now = m_boxes[static_cast<size_t>(at)].get();
  for (const auto& other : m_boxes) {
    std::vector<CBox*> anchors = other->Anchors();
    if (std::find(anchors.begin(), anchors.end(), old) == anchors.end()) continue;
    std::replace(anchors.begin(), anchors.end(), const_cast<CBox*>(old), now);
    other->SetAnchorList(std::move(anchors));
  }
  return taken;
}

// Null for the first box as well as for one not in the list. Deleted boxes count as neighbours
// here.
CBox* CBoxList::FindPrevious(const CBox* box) const {
  for (size_t i = 1; i < m_boxes.size(); ++i)
    if (m_boxes[i].get() == box) return m_boxes[i - 1].get();
  return nullptr;
}

int CBoxList::IndexOf(const CBox* box) const {
  for (size_t i = 0; i < m_boxes.size(); ++i)
    if (m_boxes[i].get() == box) return static_cast<int>(i);
  return -1;
}

bool CBoxList::MoveRunAfter(size_t from, size_t count, const CBox* after) {
  if (count == 0 || from + count > m_boxes.size()) return false;
  const int target = after ? IndexOf(after) : -1;
  if (after && target < 0) return false;
  // A run cannot be placed after one of its own boxes, since that box is taken out with it.
  if (target >= static_cast<int>(from) && target < static_cast<int>(from + count)) return false;
  std::vector<std::unique_ptr<CBox>> run;
  for (size_t i = 0; i < count; ++i) run.push_back(std::move(m_boxes[from + i]));
  m_boxes.erase(m_boxes.begin() + static_cast<ptrdiff_t>(from), m_boxes.begin() + static_cast<ptrdiff_t>(from + count));
  // Looked up again because the erase may have shifted it. With A B C D E, moving two boxes from
  // index 1 after D leaves A D E, so D is now at 1 and the run goes in at 2: A D B C E.
  const size_t at = after ? static_cast<size_t>(IndexOf(after)) + 1 : 0;
  m_boxes.insert(m_boxes.begin() + static_cast<ptrdiff_t>(at), std::make_move_iterator(run.begin()),
                 std::make_move_iterator(run.end()));
  return true;
}

void CBoxList::Free() {
  // Every box is told to destroy itself while the whole list still exists; only then are the
  // objects released.
  for (const auto& box : m_boxes) box->DestroyBox();
  m_boxes.clear();
}

size_t CBoxList::LiveCount() const {
  return static_cast<size_t>(std::count_if(m_boxes.begin(), m_boxes.end(), [](const auto& b) { return !b->IsDeleted(); }));
}

CBox* CBoxList::AtLivePosition(size_t position) const {
  for (const auto& box : m_boxes) {
    if (box->IsDeleted()) continue;
    if (position-- == 0) return box.get();
  }
  return nullptr;
}

// The inverse of AtLivePosition: the number of live boxes before this one, or -1 when it is null,
// deleted or not in the list.
int frmBoxIndexInList(const CBox* box, const CBoxList& list) {
  if (!box) return -1;
  int position = 0;
  for (const auto& candidate : list.Boxes()) {
    if (candidate.get() == box) return box->IsDeleted() ? -1 : position;
    if (!candidate->IsDeleted()) ++position;
  }
  return -1;
}

void frmWriteBoxList(CTagWriter& w, const CBoxList& list) {
  const size_t live = list.LiveCount();
  // A list without live boxes writes nothing at all, not even its code or end mark.
  if (live == 0) return;
  w.WriteValue(list.Code(), 0);
  w.WriteValue(TI_COUNT, static_cast<uint16_t>(std::min<size_t>(live, 0xFFFF)));
  for (const auto& box : list.Boxes())
    if (!box->IsDeleted()) box->WriteDefinition(w, list);
  w.WriteValue(TI_LIST_END, 0);
}

void frmBuildBoxList(std::vector<BOXDEF>&& defs, CBoxList& list, const BOXFACTORY& factory) {
  // Anchor positions count the read boxes that are not deleted; a box the
  // factory skips leaves its position empty, and anchors naming it go.
  std::vector<CBox*> atPosition;
  // Pairs each made box with its stored anchor positions, because an anchor may name a box that
  // comes later and does not exist yet.
  std::vector<std::pair<CBox*, std::vector<uint16_t>>> made;
  for (BOXDEF& def : defs) {
    if (def.deleted) continue;
    std::unique_ptr<CBox> box = factory(def);
    // Recorded even when null, to keep later positions right: if the second of three definitions
    // is skipped, the third is still found at position 2.
    atPosition.push_back(box.get());
    if (!box) continue;
    std::vector<uint16_t> anchors = std::move(def.anchors);
    // Moves only the BOXFIELDS part, leaving the rest of the live box as the factory made it; the
    // anchors are not in that part and were taken out above.
    static_cast<BOXFIELDS&>(*box) = std::move(static_cast<BOXFIELDS&>(def));
    made.emplace_back(list.Append(std::move(box)), std::move(anchors));
  }
  for (auto& [box, positions] : made) {
    std::vector<CBox*> anchors;
    for (uint16_t p : positions)
      if (p < atPosition.size() && atPosition[p]) anchors.push_back(atPosition[p]);
    box->SetAnchorList(std::move(anchors));
  }
  // A separate pass, so that all boxes have their fields and anchors before any type is worked
  // out.
  for (auto& [box, positions] : made) box->InitTypeFromContent();
}

std::vector<uint8_t> frmWriteFormDefinition(const FORMFIELDS& form, const CBoxList& records,
                                            const CBoxList& margin, int screenDpiY) {
  CTagWriter w;
  frmWriteFormHead(w, form);
  frmWriteBoxList(w, records);
  frmWriteBoxList(w, margin);
  frmWriteFormTail(w, form, screenDpiY);
  return w.Take();
}
