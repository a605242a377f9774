// Engine values: the number and date field types, and plain numbers and dates.
#include "engine/src/entry_values.h"

#include <charconv>
#include <cmath>

#include "engine/header.h"
#include "engine/src/civil_days.h"

namespace engine {

namespace {

// Digits at `at`: exactly `count` of them.
bool digits(std::string_view s, size_t at, size_t count, int& out) {
  // Checked before any character is read, so callers may pass a position past the end of a short
  // text.
  if (at + count > s.size()) return false;
  out = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

bool isNumberType(uint8_t type) { return type == FT_NUMBER || type == FT_COMP_NUMBER || type == FT_AUTO_NUMBER; }
bool isDateType(uint8_t type) { return type == FT_DATE || type == FT_COMP_DATE || type == FT_AUTO_DATE; }

// Independent of locale. Use v only when this returns true: "12abc" stores 12 and then fails
// because text is left over.
bool readPlainNumber(std::string_view text, double& v) {
  // from_chars accepts a leading minus but not a plus.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars also reads "inf" and "nan", which isfinite turns away.
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(v);
}

// d and t are written only on success; a date alone gives the time 00:00:00.
bool readIsoDateTime(std::string_view s, VDATE& d, VTIME& t) {
  int y = 0, m = 0, day = 0, hh = 0, mm = 0, ss = 0;
  // The size test must come before s[4] and s[7] are read.
  if (!digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, m) || s[7] != '-' ||
      !digits(s, 8, 2, day))
    return false;
  if (s.size() > 10) {
    if (s[10] != ' ' && s[10] != 'T') return false;
    if (!digits(s, 11, 2, hh) || s.size() < 16 || s[13] != ':' || !digits(s, 14, 2, mm)) return false;
    // Past 16 characters only the full 19 will do: "2024-05-01 10:30:5" fails.
    if (s.size() > 16 && (s[16] != ':' || !digits(s, 17, 2, ss) || s.size() != 19)) return false;
    if (hh > 23 || mm > 59 || ss > 59) return false;
  }
  if (y < 1 || m < 1 || m > 12 || day < 1 || day > 31) return false;
  // No 30 February: the day must be one of its month's.
  int64_t cy = 0, cm = 0, cd = 0;
  // Converting to a day count and back moves an overlong day into the next month: 30 February 2023
  // returns as 2 March, and 2 differs from 30.
  civilFromDays(daysFromCivil(y, m, day), cy, cm, cd);
  if (cd != day) return false;
  d = VDATE{static_cast<uint16_t>(y), static_cast<uint8_t>(m), static_cast<uint8_t>(day)};
  t = VTIME{static_cast<uint8_t>(hh), static_cast<uint8_t>(mm), static_cast<uint8_t>(ss)};
  return true;
}

}  // namespace engine
