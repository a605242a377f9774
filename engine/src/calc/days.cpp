// Engine formulas: conversions between dates and day numbers.
#include "engine/src/calc/days.h"

#include <cmath>
#include <cstdint>

namespace engine::calc {

namespace {

// Days from 1970-01-01 of a civil date (any month and day numbers).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The civil date of a day number.
void civilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2);
}

const double kFirstDay = static_cast<double>(daysFromCivil(1, 1, 1));
const double kLastDay = static_cast<double>(daysFromCivil(9999, 12, 31));

}  // namespace

bool dayNumber(const VDATE& date, double& day) {
  if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1) return false;
  const int64_t n = daysFromCivil(date.year, date.month, date.day);
  int64_t y = 0, m = 0, d = 0;
  civilFromDays(n, y, m, d);
  if (m != date.month || d != date.day) return false;  // a day past the month's end
  day = static_cast<double>(n);
  return true;
}

bool dateOfDay(double day, VDATE& date) {
  if (!std::isfinite(day)) return false;
  day = std::trunc(day);
  if (day < kFirstDay || day > kLastDay) return false;
  int64_t y = 0, m = 0, d = 0;
  civilFromDays(static_cast<int64_t>(day), y, m, d);
  date = VDATE{static_cast<uint16_t>(y), static_cast<uint8_t>(m), static_cast<uint8_t>(d)};
  return true;
}

}  // namespace engine::calc
