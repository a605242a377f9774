// Engine formulas: conversions between dates and day numbers.
#include "engine/src/calc/days.h"

#include <cmath>
#include <cstdint>

#include "engine/src/civil_days.h"

namespace engine::calc {

namespace {

// Converts between calendar dates and day numbers held as doubles, within the years 1 to 9999.
// Both directions share the civil-day functions, and both leave the output untouched when they
// return false.
constexpr double kFirstDay = static_cast<double>(daysFromCivil(1, 1, 1));
constexpr double kLastDay = static_cast<double>(daysFromCivil(9999, 12, 31));

}  // namespace

bool dayNumber(const VDATE& date, double& day) {
  if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1) return false;
  const int64_t n = daysFromCivil(date.year, date.month, date.day);
  int64_t y = 0, m = 0, d = 0;
  // Converting back exposes a day the month lacks: 2023-02-29 returns as March 1.
  civilFromDays(n, y, m, d);
  if (m != date.month || d != date.day) return false;  // a day past the month's end
  day = static_cast<double>(n);
  return true;
}

bool dateOfDay(double day, VDATE& date) {
  // NaN would pass both range comparisons below and reach the integer cast.
  if (!std::isfinite(day)) return false;
  // Truncation goes toward zero, so -0.5 becomes day 0.
  day = std::trunc(day);
  if (day < kFirstDay || day > kLastDay) return false;
  int64_t y = 0, m = 0, d = 0;
  civilFromDays(static_cast<int64_t>(day), y, m, d);
  date = VDATE{static_cast<uint16_t>(y), static_cast<uint8_t>(m), static_cast<uint8_t>(d)};
  return true;
}

}  // namespace engine::calc
