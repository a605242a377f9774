// Sort orders: group breaks of a sorted report.
#include "textbase/sort/sort_breaks.h"

#include <string_view>

#include "engine/intl.h"

namespace {

constexpr char kKeyEnd = 26;
constexpr int kLevels = 5;
constexpr int kEqual = 2;  // w32StrCmp's answer for equal texts

// The key at `index` of a zero-separated key text; empty past its end.
std::string_view KeyAt(std::string_view text, int index) {
  // Walks past `index` zero bytes, so each key stays inside `text`, uncopied. In A, zero, B, zero,
  // index 1 starts at 2 and gives B; index 2 starts at 4, the text's size, and gives an empty
  // view.
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const size_t end = text.find('\0', start);
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
  if (start > text.size()) return {};
  const size_t end = text.find('\0', start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace

int docSplitSortKeys(std::string& text) {
  int replaced = 0;
  for (char& c : text) {
    if (c != kKeyEnd) continue;
    c = '\0';
    ++replaced;
  }
  return replaced;
}

void docSetSortBreakFlags(uint16_t& breakWord, const std::string* kept, const std::string* other, int direction,
                          int keys) {
  const int side = direction == 0 ? 0 : 1;
  const uint16_t edge = side == 0 ? SORTBREAK_START_EDGE : SORTBREAK_END_EDGE;
  if (!kept || !other) {
    breakWord |= edge;
    for (const uint16_t bit : kSortBreakLevels[side]) breakWord |= bit;
    return;
  }
  // The word may still hold bits from an earlier call, so this branch clears as well as sets.
  breakWord &= static_cast<uint16_t>(~edge);
  int equal = 0;
  while (equal < keys && w32StrCmp(KeyAt(*kept, equal), KeyAt(*other, equal)) == kEqual) ++equal;
  // All five levels are written, even those above `keys`. With three keys A, B, C against A, X, C
  // the count stops at 1, so level 1 is cleared and levels 2 to 5 are set.
  for (int level = 1; level <= kLevels; ++level) {
    const uint16_t bit = kSortBreakLevels[side][level - 1];
    if (equal < level)
      breakWord |= bit;
    else
      breakWord &= static_cast<uint16_t>(~bit);
  }
}
