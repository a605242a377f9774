// CDesignUtilViewHelper::MakeRoom: the push-down of the boxes below a band,
// which a paste and a move of the selection share. The marks it needs are
// kept beside the list for the call, never in the boxes' state words.
#include <algorithm>

#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/surface/design_util_view_helper.h"

namespace {

enum : uint8_t {
  ROOM_ABOVE = 0x01,     // starts at or above the band
  ROOM_EXCLUDED = 0x02,  // a selected box being moved
  ROOM_OVER = 0x04,      // overlaps the band from above
  ROOM_PUSH = 0x08,      // to be pushed down
};

bool OverlapsColumn(const RECT& box, int32_t left, int32_t right) { return box.right >= left && box.left <= right; }

bool Intersects(const RECT& a, const RECT& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

}  // namespace

int CDesignUtilViewHelper::MakeRoom(RECT rect, int32_t gap, int32_t dx, int32_t& dy) {
  const bool moving = dx != 0 || dy != 0;
  if (moving && dy == 0) return 0;
  CBoxList* list = GetBoxList(GetBoxListCode());
  if (!list || list->Empty()) return 0;
  RECT band{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy + gap};
  const size_t n = list->Size();
  std::vector<uint8_t> marks(n, 0);
  auto box = [list](size_t i) { return list->At(i); };
  if (moving)
    for (size_t i = 0; i < n; ++i)
      if (IsSelected(box(i))) marks[i] |= ROOM_EXCLUDED;

  // What reaches into the band from above pushes it down.
  int32_t push = gap;
  for (size_t i = 0; i < n; ++i) {
    const CBox* b = box(i);
    if (b->IsDeleted() || (marks[i] & ROOM_EXCLUDED) || b->m_boxRect.top > band.top) continue;
    marks[i] |= ROOM_ABOVE;
    if (!OverlapsColumn(b->m_boxRect, band.left, band.right)) continue;
    marks[i] |= ROOM_OVER;
    if (b->m_boxRect.bottom > band.top) push = std::max(push, b->m_boxRect.bottom - band.top);
  }
  dy += push;
  if (moving && dy == 0) return 0;

  // The boxes the band now covers, and the column they widen, go down.
  band.top += push;
  band.bottom += push;
  int32_t left = band.left;
  int32_t right = band.right;
  int32_t distance = 0;
  for (size_t i = 0; i < n; ++i) {
    const CBox* b = box(i);
    if (b->IsDeleted() || (marks[i] & (ROOM_ABOVE | ROOM_EXCLUDED | ROOM_OVER)) || !Intersects(b->m_boxRect, band))
      continue;
    marks[i] |= ROOM_PUSH;
    distance = std::max(distance, band.bottom - b->m_boxRect.top);
    left = std::min(left, b->m_boxRect.left);
    right = std::max(right, b->m_boxRect.right);
  }
  if (distance == 0) return 0;
  for (bool marked = true; marked;) {
    marked = false;
    for (size_t i = 0; i < n; ++i) {
      const CBox* b = box(i);
      if (b->IsDeleted() || marks[i] || !OverlapsColumn(b->m_boxRect, left, right)) continue;
      marks[i] |= ROOM_PUSH;
      left = std::min(left, b->m_boxRect.left);
      right = std::max(right, b->m_boxRect.right);
      marked = true;
    }
  }
  for (size_t i = 0; i < n; ++i)
    if (marks[i] & ROOM_PUSH) MoveBoxTo(*box(i), box(i)->m_boxRect.left, box(i)->m_boxRect.top + distance);
  return 0;
}
