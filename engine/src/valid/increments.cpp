// Engine validation: the increments of series (valid.h): numbers in texts
// and dates by calendar units.
#include <algorithm>
#include <string>

#include "engine/ctx.h"
#include "engine/src/civil_days.h"
#include "engine/src/utf8.h"
#include "engine/valid.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Days in a month of the proleptic Gregorian calendar.
int64_t monthLength(int64_t year, int64_t month) {
  const int64_t nextYear = month == 12 ? year + 1 : year;
  const int64_t nextMonth = month == 12 ? 1 : month + 1;
  return engine::daysFromCivil(nextYear, nextMonth, 1) - engine::daysFromCivil(year, month, 1);
}

STATUS addMonths(VDATE& date, int64_t months) {
  const int64_t index = int64_t{date.year} * 12 + (date.month - 1) + months;
  const int64_t year = index >= 0 ? index / 12 : -1;
  if (year < 1 || year > 9999) return ST_FAIL;
  const int64_t month = index % 12 + 1;
  const int64_t day = std::min<int64_t>(date.day, monthLength(year, month));
  date = VDATE{static_cast<uint16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day)};
  return ST_OK;
}

}  // namespace

STATUS vStrIncr(CTX& ctx, std::string& text, size_t maxChars, int32_t by) {
  (void)ctx;
  return vStrIncr(text, maxChars, by);
}

STATUS vStrIncr(std::string& text, size_t maxChars, int32_t by) {
  const size_t slash = text.find_last_of("/\\");
  const size_t from = slash == std::string::npos ? 0 : slash + 1;
  // The last run of digits after `from`; none: an empty run at the end.
  size_t end = text.size();
  while (end > from && !isDigit(text[end - 1])) --end;
  size_t start = end;
  while (start > from && isDigit(text[start - 1])) --start;
  if (start == end) start = end = text.size();

  // Decimal arithmetic on the digits themselves: no run is too long.
  std::string digits = text.substr(start, end - start);
  const size_t width = digits.size();
  if (digits.empty()) digits = "0";
  int64_t carry = by;
  for (size_t i = digits.size(); i-- > 0 && carry != 0;) {
    int64_t d = (digits[i] - '0') + carry % 10;
    carry /= 10;
    if (d > 9) d -= 10, ++carry;
    if (d < 0) d += 10, --carry;
    digits[i] = static_cast<char>('0' + d);
  }
  if (carry < 0) return ST_FAIL;  // below 0
  if (carry > 0) digits.insert(0, std::to_string(carry));
  // Leading zeros are kept only where the run was written with them
  // ("009" -> "010", but "10" -> "9").
  const bool padded = width > 1 && text[start] == '0';
  while (digits.size() > (padded ? width : 1) && digits[0] == '0') digits.erase(0, 1);
  std::string result = text.substr(0, start) + digits + text.substr(end);
  if (engine::utf8Length(result) > maxChars) return ST_FAIL;
  text = std::move(result);
  return ST_OK;
}

STATUS vDateAdd(VDATE& date, int32_t amount, int unit) {
  if (date.Empty()) return ST_FAIL;
  VDATE moved = date;
  STATUS st = ST_OK;
  switch (unit) {
    case DATEUNIT_WEEKS:
      st = intlDateAdd(moved, amount * 7);
      break;
    case DATEUNIT_MONTHS:
      st = addMonths(moved, amount);
      break;
    case DATEUNIT_YEARS:
      st = addMonths(moved, int64_t{amount} * 12);
      break;
    case DATEUNIT_HALF_MONTHS:
      st = addMonths(moved, amount / 2);
      if (st == ST_OK && amount % 2 != 0) st = intlDateAdd(moved, amount > 0 ? 15 : -15);
      break;
    default:
      st = intlDateAdd(moved, amount);
  }
  if (st == ST_OK) date = moved;
  return st;
}
