// Engine values: readers of dates and numbers by a textbase's rules or a
// user's locale, and the stored-value calls of intl.h. Reading at the start
// of a text is intl_date.cpp's and intl_number.cpp's.
#include "engine/src/value_reader.h"

#include <charconv>
#include <map>
#include <mutex>

#include "engine/ctx.h"
#include "engine/header.h"
#include "engine/values.h"
#include "engine/src/entry_values.h"
#include "engine/src/intl_locale.h"
#include "engine/src/utf8.h"

namespace engine {

std::shared_ptr<const IntlLocale> intlLocaleNamed(const std::string& id) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const IntlLocale>> made;
  std::lock_guard lock(mutex);
  std::shared_ptr<const IntlLocale>& loc = made[id];
  if (!loc) loc = std::make_shared<const IntlLocale>(id);
  return loc;
}

ValueReader::ValueReader(const VALUERULES& rules) : rules_(rules) {
  if (rules_.Decided()) names_ = intlLocaleNamed(rules_.locale);
}

ValueReader ValueReader::Stored(const CDBHeader& header) { return ValueReader(header.valueRules); }

bool ValueReader::Date(std::string_view text, VDATE& d, VTIME& t) const {
  if (readIsoDateTime(text, d, t)) return true;
  int consumed = 0;
  if (!DateAt(text, d, consumed) || static_cast<size_t>(consumed) != utf8Length(text)) return false;
  t = VTIME();
  return true;
}

bool ValueReader::Number(std::string_view text, double& v) const {
  // The rules' (or the locale's) way first: with a decimal comma "1.500" is
  // fifteen hundred.
  int consumed = 0;
  if (NumberAt(text, v, consumed) && static_cast<size_t>(consumed) == utf8Length(text)) return true;
  return readPlainNumber(text, v);
}

namespace {

// Appends `n` in decimal with zeros in front up to `width` digits, as
// printf's "%0<width>u" writes it: every date filed or written stamped
// makes one, and printf's parsing of its format was most of its cost.
void appendPadded(std::string& out, unsigned n, size_t width) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  const auto digits = static_cast<size_t>(r.ptr - buf);
  if (digits < width) out.append(width - digits, '0');
  out.append(buf, r.ptr);
}

}  // namespace

std::string storedDateText(const VDATE& date, const VTIME* time) {
  std::string out;
  appendPadded(out, date.year, 4);
  out += '-';
  appendPadded(out, date.month, 2);
  out += '-';
  appendPadded(out, date.day, 2);
  if (time) {
    out += ' ';
    appendPadded(out, time->hour, 2);
    out += ':';
    appendPadded(out, time->minute, 2);
    out += ':';
    appendPadded(out, time->second, 2);
  }
  return out;
}

std::string storedNumberText(const VALUERULES& rules, double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string text = r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
  if (text.empty()) {  // beyond fixed notation's reach: the shortest form reads back plain
    const auto s = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, s.ptr);
  }
  if (const size_t dot = text.find('.'); dot != std::string::npos && rules.decimalPoint == ",") text[dot] = ',';
  return text;
}

}  // namespace engine

VALUERULES intlRulesOf(const CTX& ctx) {
  auto loc = engine::intlOf(ctx);
  return VALUERULES{loc->DateOrder(), loc->DecimalSep() == "," ? "," : ".", loc->Id()};
}

bool intlIsDateOrder(std::string_view text) { return text == "dmy" || text == "mdy" || text == "ymd"; }
bool intlIsDecimalPoint(std::string_view text) { return text == "." || text == ","; }

STATUS intlParseStoredDate(const CDBHeader& header, std::string_view text, VDATE& out, int* consumed) {
  int used = 0;
  const bool ok = engine::ValueReader::Stored(header).DateAt(text, out, used);
  if (consumed) *consumed = used;
  return ok ? ST_OK : ST_FAIL;
}

STATUS intlParseStoredNumber(const CDBHeader& header, std::string_view text, double& out, int* consumed) {
  int used = 0;
  const bool ok = engine::ValueReader::Stored(header).NumberAt(text, out, used);
  if (consumed) *consumed = used;
  return ok ? ST_OK : ST_FAIL;
}

namespace {

// One entry of intlStoredValue.
std::string storedEntry(const engine::ValueReader& typed, const engine::ValueReader& stored, const VALUERULES& rules,
                        uint8_t fieldType, std::string_view entry) {
  if (engine::isDateType(fieldType)) {
    VDATE meant, read;
    VTIME meantTime, readTime;
    if (!typed.Date(entry, meant, meantTime)) return std::string(entry);
    if (stored.Date(entry, read, readTime) && read == meant && readTime == meantTime) return std::string(entry);
    const bool timed = meantTime != VTIME();
    return engine::storedDateText(meant, timed ? &meantTime : nullptr);
  }
  double meant = 0, read = 0;
  if (!typed.Number(entry, meant)) return std::string(entry);
  if (stored.Number(entry, read) && read == meant) return std::string(entry);
  return engine::storedNumberText(rules, meant);
}

}  // namespace

std::string intlStoredValue(const CTX& ctx, const CDBHeader& header, uint8_t fieldType, std::string_view value) {
  if (!engine::isDateType(fieldType) && !engine::isNumberType(fieldType)) return std::string(value);
  const engine::ValueReader typed(&ctx), stored = engine::ValueReader::Stored(header);
  std::string out;
  for (std::string_view entry : entriesOf(value)) {
    out += storedEntry(typed, stored, header.valueRules, fieldType, entry);
    out += kEntrySeparator;
  }
  if (!out.empty()) out.pop_back();
  return out;
}
