// Form boxes: anchors, the boxes a box hangs below (or beside), and the
// walks over them that keep anchoring free of circles.
#include <algorithm>
#include <vector>

#include "forms/box.h"
#include "forms/box_list.h"

void CBox::RemoveAnchorNode(size_t index) {
  if (index < m_anchors.size()) m_anchors.erase(m_anchors.begin() + static_cast<ptrdiff_t>(index));
}

void CBox::AddAnchorBox(CBox* box, uint8_t mode) {
  m_anchors.insert(m_anchors.begin(), box);
  if (mode == ANCHOR_FLOAT || mode == ANCHOR_BOXES) m_anchorMode = mode;
}

bool CBox::IsAnchoredTo(const CBox* box, int mode) const {
  // Each box on the way must itself hang as the mode says. Boxes are visited
  // once: anchors may share boxes, and walking every path would take time
  // that doubles with each box.
  auto fits = [mode](const CBox* b) {
    return mode == 2 ? b->m_anchorMode == ANCHOR_BOXES : b->m_anchorMode == ANCHOR_FLOAT;
  };
  if (!fits(this)) return false;
  // A walk marks the boxes it visits with a number of its own, so that it
  // needs no set: the layout asks this for every pair of boxes it meets.
  static uint32_t walks = 0;  // the layout runs on the user-interface thread only
  if (++walks == 0) ++walks;   // 0 is the mark of a box no walk has met
  const uint32_t walk = walks;
  m_visitedBy = walk;
  // The usual shape: each box hangs below one box. Such a chain is followed
  // without a list of boxes still to visit.
  const CBox* start = this;
  while (start->m_anchors.size() == 1) {
    const CBox* anchor = start->m_anchors.front();
    if (anchor == box) return true;
    if (mode == 3 || !anchor || !fits(anchor) || anchor->m_visitedBy == walk) return false;
    anchor->m_visitedBy = walk;
    start = anchor;
  }
  thread_local std::vector<const CBox*> pending;
  pending.assign(1, start);
  while (!pending.empty()) {
    const CBox* current = pending.back();
    pending.pop_back();
    for (const CBox* anchor : current->m_anchors)
      if (anchor == box) return true;
    if (mode == 3) return false;
    for (const CBox* anchor : current->m_anchors)
      if (anchor && fits(anchor) && anchor->m_visitedBy != walk) {
        anchor->m_visitedBy = walk;
        pending.push_back(anchor);
      }
  }
  return false;
}

int CBox::ReplaceAnchor(CBox* box, bool unchecked) {
  if (!unchecked && box->IsAnchoredTo(this, 1)) return 0;
  bool named = false;
  for (size_t i = 0; i < m_anchors.size();) {
    if (!box->IsAnchoredTo(m_anchors[i], 1)) {
      ++i;
      continue;
    }
    if (!named) {
      m_anchors[i++] = box;
      named = true;
    } else {
      m_anchors.erase(m_anchors.begin() + static_cast<ptrdiff_t>(i));
    }
  }
  if (!named) {
    m_anchors.insert(m_anchors.begin(), box);
    m_anchorMode = ANCHOR_FLOAT;
  }
  return 1;
}

CBox* frmFindDependentBox(const CBoxList& list, const CBox* box) {
  for (const auto& candidate : list.Boxes())
    if (!candidate->IsDeleted() && !candidate->Anchors().empty() && candidate->Anchors().front() == box)
      return candidate.get();
  return nullptr;
}

CBox* frmLatestBottomBox(std::span<CBox* const> anchors) {
  CBox* latest = nullptr;
  int64_t latestBottom = 0;
  for (CBox* box : anchors) {
    if (!box) continue;
    const int64_t bottom = box->m_outputHeight > 0
                               ? static_cast<int64_t>(box->m_outputTop) + box->m_outputHeight
                               : static_cast<int64_t>(box->m_boxRect.top) + box->GetVisibleHeight();
    if (!latest || bottom > latestBottom) {
      latest = box;
      latestBottom = bottom;
    }
  }
  return latest;
}

