// CBatchModData: the changed ranges of a value and batch modify's searches
// in it. The searches work on the value's characters, so the word-boundary
// classes (blank, punctuation, no-break space) apply to code points.
#include "editing/batch_mod_data.h"

#include <QChar>
#include <cctype>

#include "engine/header.h"
#include "engine/intl.h"
#include "engine/strip.h"
#include "engine/util.h"

namespace {

constexpr char32_t kSeparator = 0x1F;
constexpr char32_t kEscape = 0x1B;
constexpr char32_t kSequenceEnd = 0x1C;
constexpr char32_t kNoBreakSpace = 0xA0;

// uNextChar moves pos past the character it reads, so the loop needs no step of its own. Indexes
// into the result are character positions, the unit CHANGERANGE counts in.
std::u32string Decode(std::string_view text) {
  std::u32string out;
  for (size_t pos = 0; pos < text.size();) out.push_back(uNextChar(text, pos));
  return out;
}

std::u32string Upper(std::u32string text) {
  for (char32_t& c : text) c = intlToUpper(c);
  return text;
}

// std::ispunct is asked only about ASCII, since its argument must fit an unsigned char. Above that
// both Qt classes are needed, because Qt counts signs such as currency as symbols, not
// punctuation.
bool IsPunctuation(char32_t c) {
  if (c < 0x80) return std::ispunct(static_cast<int>(c)) != 0;
  return QChar::isPunct(c) || QChar::isSymbol(c);
}

bool BoundaryBefore(char32_t c) {
  return c == U' ' || c == kNoBreakSpace || c == kSequenceEnd || c == kSeparator || IsPunctuation(c);
}

// Differs from BoundaryBefore in one character: ESC opens a formatting sequence and so may follow
// a word, while 0x1C closes one and so may stand before it.
bool BoundaryAfter(char32_t c) {
  return c == U' ' || c == kNoBreakSpace || c == kEscape || c == kSeparator || IsPunctuation(c);
}

int32_t Length(std::string_view text) { return static_cast<int32_t>(uCharCount(text)); }

}  // namespace

// The returned reference survives later additions, because push_back on a deque does not move its
// elements; clearing the ranges ends it.
const CHANGERANGE& CBatchModData::AddChangeRange(int32_t start, int32_t length) {
  m_ranges.push_back(CHANGERANGE{start, length});
  return m_ranges.back();
}

// In the value ab, 0x1F, cd a start of 1 and a length of 3 give end 4: the separator at 2 records
// {1, 1} and the tail records {3, 1}. A length past the value is cut to its end.
void CBatchModData::AddEntryRanges(int32_t start, int32_t length) {
  const std::u32string value = Decode(getData());
  const int32_t end = std::min<int32_t>(start + length, static_cast<int32_t>(value.size()));
  int32_t from = start;
  for (int32_t at = start; at < end; ++at) {
    if (value[static_cast<size_t>(at)] != kSeparator) continue;
    AddChangeRange(from, at - from);
    from = at + 1;
  }
  // Equality counts, so an empty last entry still gets a range: in ab, 0x1F, cd a length of 3 from
  // 0 records {0, 2} and {3, 0}. A start beyond the value records nothing.
  if (from <= end) AddChangeRange(from, end - from);
}

int32_t CBatchModData::FindInValue(int32_t from, std::string_view text, bool matchCase, bool wholeWord) const {
  std::u32string value = Decode(getData());
  std::u32string wanted = Decode(text);
  const int32_t n = static_cast<int32_t>(value.size());
  const int32_t m = static_cast<int32_t>(wanted.size());
  if (from < 0 || m == 0 || n < m || n < from + m) return -1;
  if (!matchCase) {
    // Upper turns one code point into one, so a position found in the upper-cased copy is also the
    // position in the value.
    value = Upper(std::move(value));
    wanted = Upper(std::move(wanted));
  }
  for (int32_t p = from; p + m <= n; ++p) {
    if (value.compare(static_cast<size_t>(p), static_cast<size_t>(m), wanted) != 0) continue;
    if (!wholeWord) return p;
    // In "cat, concat" a whole-word search for "cat" from 0 returns 0, as a comma follows. From 1
    // it meets only position 8, where an n stands before it, and returns -1.
    const bool before = p == 0 ? from == 0 : BoundaryBefore(value[static_cast<size_t>(p - 1)]);
    const bool after = p + m == n || BoundaryAfter(value[static_cast<size_t>(p + m)]);
    if (before && after) return p;
  }
  return -1;
}

void CBatchModData::WrapEntries(char selection, char operation, std::string_view left, std::string_view right,
                                std::string_view find, const CDBHeader* header, uint16_t fno) {
  const std::string value = getData();
  const int32_t leftLength = Length(left);
  const int32_t rightLength = Length(right);
  // The entries as character ranges of the value.
  const std::u32string chars = Decode(value);
  std::vector<std::pair<int32_t, int32_t>> entries;  // start, end
  int32_t start = 0;
  // Runs one step past the last character to close the last entry. An empty value gives the single
  // entry 0 to 0, so front() and back() below have an element to return.
  for (int32_t at = 0; at <= static_cast<int32_t>(chars.size()); ++at) {
    if (at == static_cast<int32_t>(chars.size()) || chars[static_cast<size_t>(at)] == kSeparator) {
      entries.emplace_back(start, at);
      start = at + 1;
    }
  }
  const auto bytesAt = [&](int32_t position) { return uCharOffset(value, static_cast<size_t>(position)); };
  const auto entryText = [&](const std::pair<int32_t, int32_t>& entry) {
    return value.substr(bytesAt(entry.first), bytesAt(entry.second) - bytesAt(entry.first));
  };
  const auto wrapped = [&](const std::pair<int32_t, int32_t>& entry) {
    return std::string(left) + entryText(entry) + std::string(right);
  };
  const auto wrappedLength = [&](const std::pair<int32_t, int32_t>& entry) {
    return leftLength + (entry.second - entry.first) + rightLength;
  };
  std::string out;
  switch (selection) {
    case 'A': {
      // Position in the new text. With a left of 2 characters, a right of 1 and the entries ab and
      // c, the first range is {0, 5}; 5 and the separator bring the next to {6, 4}.
      int32_t at = 0;
      for (size_t i = 0; i < entries.size(); ++i) {
        if (i) out.push_back('\x1F');
        out += wrapped(entries[i]);
        AddChangeRange(at, wrappedLength(entries[i]));
        at += wrappedLength(entries[i]) + 1;
      }
      break;
    }
    case 'F':
      out = wrapped(entries.front()) + value.substr(bytesAt(entries.front().second));
      AddChangeRange(0, wrappedLength(entries.front()));
      break;
    case 'L':
      out = value.substr(0, bytesAt(entries.back().first)) + wrapped(entries.back());
      // Nothing before the last entry changes, so its old start is also its start in the new text.
      AddChangeRange(entries.back().first, wrappedLength(entries.back()));
      break;
    case 'M': {
      const FLDDEF* field = header ? header->Field(fno) : nullptr;
      STRIPSPEC strip;
      strip.setStrip(header, field ? field->type : uint8_t{FT_TEXT}, field ? field->indexFlags : uint16_t{0});
      std::string wanted = operation == 'T' ? std::string(find) : uStripStr(strip, find);
      const bool stripped = !wanted.empty();
      // An empty stripped key would match each entry that strips to nothing, so the find text and
      // the entries are then compared as they stand.
      if (!stripped) wanted = std::string(find);
      const std::u32string key = Upper(Decode(wanted));
      int32_t at = 0;
      for (size_t i = 0; i < entries.size(); ++i) {
        if (i) out.push_back('\x1F');
        const std::string entry = entryText(entries[i]);
        // The whole entry must equal the key; an entry that only contains it is left alone.
        const bool match = Upper(Decode(stripped ? uStripStr(strip, entry) : entry)) == key;
        if (match) {
          out += wrapped(entries[i]);
          AddChangeRange(at, wrappedLength(entries[i]));
          at += wrappedLength(entries[i]) + 1;
        } else {
          out += entry;
          at += entries[i].second - entries[i].first + 1;
        }
      }
      break;
    }
    default:
      // Leaves before setData, so an unknown selection changes neither the value nor the ranges.
      return;
  }
  setData(std::move(out));
}

void CBatchModData::freeRaw() {
  CFormattedValue::freeRaw();
  ClearChangeRanges();
}
