// Engine locale: formatting and parsing numbers.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/ctx.h"
#include "engine/intl.h"
#include "engine/src/intl_locale.h"
#include "engine/src/utf8.h"
#include "engine/src/value_reader.h"

#include <unicode/uchar.h>

namespace {

bool hasNonZeroDigit(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= '1' && c <= '9'; });
}

bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0xA0 || c == 0x202F; }

// The marks a number is written with.
struct NumberSymbols {
  std::string decimal;   // the decimal point
  std::string group;     // the mark between groups of three digits
  bool blankGroups;      // a blank (space, no-break or narrow no-break space) groups digits too
  std::string currency;  // the currency symbol; empty: any currency sign
};

// A blank that groups digits: a locale whose mark is one of them takes a
// plain space too.
bool isSpaceMark(const std::string& mark) { return mark == "\u00A0" || mark == "\u202F"; }

// A number written the plain C way ("-1234.5", "2e3") at the start of the
// text, after blanks.
bool plainNumberAt(std::string_view s, double& v, int& consumed) {
  size_t pos = 0;
  while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
  if (pos < s.size() && s[pos] == '+') ++pos;
  const auto r = std::from_chars(s.data() + pos, s.data() + s.size(), v);
  if (r.ec != std::errc() || !std::isfinite(v)) return false;
  consumed = static_cast<int>(r.ptr - s.data());  // plain numbers are ASCII
  return true;
}

// Reads a number written with the symbols; see intlParseNumber.
class NumberScanner {
 public:
  NumberScanner(const NumberSymbols& symbols, std::string_view text) : sym_(symbols), s_(text) {}

  bool Scan(double& out, int& consumed) {
    SkipBlanks();
    bool negative = false, paren = false;
    if (Take("(")) paren = negative = true;
    else if (Take("-") || Take("\u2212")) negative = true;
    else Take("+");
    SkipBlanks();
    const bool currencyFirst = TakeCurrency();
    SkipBlanks();
    if (!negative && (Take("-") || Take("\u2212"))) negative = true;  // "$-5"
    std::string digits;
    if (!ScanDigits(digits)) return false;
    size_t end = pos_;
    const size_t save = pos_;
    SkipBlanks();
    if (!currencyFirst && TakeCurrency()) end = pos_;
    else pos_ = save;
    if (paren) {
      SkipBlanks();
      if (!Take(")")) return false;
      end = pos_;
    } else if (!negative && (Take("-") || Take("\u2212"))) {
      negative = true;
      end = pos_;
    }
    double v = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    out = negative ? -v : v;
    consumed = static_cast<int>(engine::utf8Length(s_.substr(0, end)));
    return true;
  }

 private:
  bool Take(std::string_view t) {
    if (t.empty() || s_.substr(pos_, t.size()) != t) return false;
    pos_ += t.size();
    return true;
  }
  bool TakeCurrency() {
    if (!sym_.currency.empty()) return Take(sym_.currency);
    size_t next = pos_;
    if (pos_ >= s_.size() || u_charType(static_cast<UChar32>(engine::utf8Next(s_, next))) != U_CURRENCY_SYMBOL)
      return false;
    pos_ = next;
    return true;
  }
  void SkipBlanks() {
    for (size_t p = pos_; p < s_.size();) {
      if (!isBlank(engine::utf8Next(s_, p))) return;
      pos_ = p;
    }
  }
  bool TakeDigit(std::string& digits) {
    if (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
      digits += s_[pos_++];
      return true;
    }
    return false;
  }
  // A group separator followed by exactly three digits.
  bool TakeGroup(std::string& digits) {
    const size_t save = pos_;
    if (!Take(sym_.group) && !(sym_.blankGroups && (Take(" ") || Take("\u00A0") || Take("\u202F")))) return false;
    std::string three;
    for (int i = 0; i < 3; ++i)
      if (!TakeDigit(three)) break;
    if (three.size() != 3 || (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')) {
      pos_ = save;
      return false;
    }
    digits += three;
    return true;
  }
  bool ScanDigits(std::string& digits) {
    while (TakeDigit(digits)) {
    }
    if (!digits.empty())
      while (TakeGroup(digits)) {
      }
    const size_t save = pos_;
    if (Take(sym_.decimal)) {
      std::string fraction;
      while (TakeDigit(fraction)) {
      }
      if (digits.empty() && fraction.empty()) {
        pos_ = save;
        return false;
      }
      digits += '.' + fraction;
    }
    return !digits.empty();
  }

  const NumberSymbols& sym_;
  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace

STATUS intlFormatNumber(const CTX& ctx, double value, uint16_t format, int decimals, std::string& out) {
  out.clear();
  auto loc = engine::intlOf(ctx);
  if (!std::isfinite(value)) return ST_FAIL;
  if (format & FMT_CURRENCY) {
    out = loc->FormatCurrency(value);
    return out.empty() ? ST_FAIL : ST_OK;
  }
  if (!(format & FMT_NUMBER)) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.assign(buf, r.ptr);
    if (const size_t dot = out.find('.'); dot != std::string::npos) out.replace(dot, 1, loc->DecimalSep());
    return ST_OK;
  }
  decimals = std::clamp(decimals, 0, 15);
  const std::string digits =
      loc->FormatDigits(std::fabs(value), decimals, format & FMT_THOUSANDS, format & FMT_LEADING_ZERO);
  // A value that rounds to zero shows no sign.
  if (!(value < 0) || !hasNonZeroDigit(digits)) {
    out = digits;
  } else if (format & FMT_PARENTHESES) {
    out = "(" + digits + ")";
  } else if (format & FMT_TRAILING_MINUS) {
    out = digits + "-";
  } else {
    out = "-" + digits;
  }
  return ST_OK;
}

STATUS intlFormatInt64(const CTX& ctx, int64_t value, uint16_t flags, std::string& out) {
  out = engine::intlOf(ctx)->FormatInteger(value, flags & FMT_THOUSANDS);
  return ST_OK;
}

bool engine::ValueReader::NumberAt(std::string_view text, double& out, int& consumed) const {
  consumed = 0;
  double v = 0;
  int used = 0;
  if (ctx_) {
    const auto loc = engine::intlOf(*ctx_);
    const NumberSymbols symbols{loc->DecimalSep(), loc->GroupSep(), isSpaceMark(loc->GroupSep()),
                                loc->CurrencySymbol()};
    if (!NumberScanner(symbols, text).Scan(v, used)) return false;
  } else {
    // A textbase's numbers: its decimal point, the other mark or a blank
    // between groups, any currency sign; or the plain way, when that reads
    // more of the text ("1.5 kg" with a decimal comma).
    bool read = false;
    if (!rules_.decimalPoint.empty()) {
      const std::string& point = rules_.decimalPoint;
      const NumberSymbols symbols{point, point == "," ? "." : ",", true, {}};
      read = NumberScanner(symbols, text).Scan(v, used);
    }
    double plain = 0;
    int plainUsed = 0;
    if (plainNumberAt(text, plain, plainUsed) && (!read || plainUsed > used)) {
      v = plain;
      used = plainUsed;
      read = true;
    }
    if (!read) return false;
  }
  out = v;
  consumed = used;
  return true;
}

STATUS intlParseNumber(const CTX& ctx, std::string_view text, double& out, int* consumed) {
  int used = 0;
  const bool ok = engine::ValueReader(&ctx).NumberAt(text, out, used);
  if (consumed) *consumed = used;
  return ok ? ST_OK : ST_FAIL;
}

namespace {

// Reads optional blanks, an optional sign and decimal digits; the position
// ends after the digits. False without digits or past `limit`.
bool scanInteger(std::string_view s, size_t& pos, bool allowSign, int64_t limitNeg, int64_t limitPos,
                 int64_t& out) {
  while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
  bool negative = false;
  if (allowSign && pos < s.size() && (s[pos] == '-' || s[pos] == '+')) negative = s[pos++] == '-';
  const size_t start = pos;
  int64_t v = 0;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
    v = v * 10 + (s[pos++] - '0');
    if (v > std::max(-limitNeg, limitPos)) return false;
  }
  if (pos == start) return false;
  v = negative ? -v : v;
  if (v < limitNeg || v > limitPos) return false;
  out = v;
  return true;
}

}  // namespace

uint16_t intlParseInt(const CTX& ctx, std::string_view text, bool* valid, int option) {
  (void)ctx;  // integers of dialogs are written without grouping in every locale
  size_t pos = 0;
  int64_t v = 0;
  const bool isSigned = option == INTL_SIGNED;
  bool ok = scanInteger(text, pos, isSigned, isSigned ? -32768 : 0, isSigned ? 32767 : 65535, v);
  while (ok && pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  ok = ok && pos == text.size();
  if (valid) *valid = ok;
  return ok ? static_cast<uint16_t>(v) : 0;
}

STATUS intlParseLong(const CTX& ctx, std::string_view text, int32_t& out, int* consumed) {
  (void)ctx;
  size_t pos = 0;
  int64_t v = 0;
  if (!scanInteger(text, pos, true, INT32_MIN, INT32_MAX, v)) {
    if (consumed) *consumed = 0;
    return ST_FAIL;
  }
  out = static_cast<int32_t>(v);
  if (consumed) *consumed = static_cast<int>(pos);
  return ST_OK;
}
