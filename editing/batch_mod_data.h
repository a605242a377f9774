// CBatchModData: the value of one field of one record as batch modify
// changes it: the field's entries (separated by 0x1F) with the ranges the
// change touched, so that the display of the changes can mark them, and
// the searches batch modify makes in a value. Positions and lengths count
// characters (code points), as every position in text does here.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "engine/values.h"

class CDBHeader;

// One changed range of the value.
struct CHANGERANGE {
  int32_t start = 0;   // first character
  int32_t length = 0;  // characters
  bool operator==(const CHANGERANGE&) const = default;
};

class CBatchModData : public CFormattedValue {
 public:
  // Records a range, after those already recorded.
  const CHANGERANGE& AddChangeRange(int32_t start, int32_t length);
  void ClearChangeRanges() { m_ranges.clear(); }
  // Records [start, start + length) as one range per entry it covers (the
  // separators 0x1F left out).
  void AddEntryRanges(int32_t start, int32_t length);
  const std::deque<CHANGERANGE>& ChangeRanges() const { return m_ranges; }

  // The position of `text` at or after `from`, or -1. Without matchCase
  // both are compared upper-cased; with wholeWord a match must stand
  // between word boundaries: before it a blank, punctuation, a no-break
  // space, the end of a formatting sequence (0x1C), a separator (0x1F) or
  // the start of a search that began at 0; after it a blank, punctuation,
  // a no-break space, ESC (0x1B), a separator or the end.
  int32_t FindInValue(int32_t from, std::string_view text, bool matchCase, bool wholeWord) const;

  // Puts `left` before and `right` after entries, recording each wrapped
  // entry as a range. selection: 'A' all entries, 'F' the first, 'L' the
  // last, 'M' those that match `find` (compared by the field's strip rules,
  // without regard to case; unstripped when `find` strips to nothing; the
  // find text is stripped unless `operation` is 'T').
  void WrapEntries(char selection, char operation, std::string_view left, std::string_view right,
                   std::string_view find, const CDBHeader* header, uint16_t fno);

  // Frees the value and forgets its ranges.
  void freeRaw();

 private:
  std::deque<CHANGERANGE> m_ranges;
};
