// Engine locale: formatting and parsing dates and times.
#include <ctime>
#include <string>
#include <vector>

#include "engine/ctx.h"
#include "engine/intl.h"
#include "engine/src/civil_days.h"
#include "engine/src/intl_locale.h"
#include "engine/src/utf8.h"
#include "engine/src/value_reader.h"

#include <unicode/uchar.h>

using engine::IntlLocale;

namespace {

// The month must be 1 to 12, as it indexes the table. By the century rule 2000 is a leap year and
// 1900 is not.
int daysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The order of the tests matters: the month is checked before daysInMonth uses it as an index.
bool validDate(int y, int m, int d) { return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m); }

// If several bits are set, short wins over long and long over long without the day. With none set
// the style is short.
IntlLocale::DateStyle styleOf(uint16_t format) {
  if (format & DATEFMT_SHORT) return IntlLocale::Short;
  if (format & DATEFMT_LONG) return IntlLocale::Long;
  if (format & DATEFMT_LONG_NO_DAY) return IntlLocale::LongNoDay;
  return IntlLocale::Short;
}

// One piece of a date text: a number, a word, or the separators between.
struct Token {
  enum Kind { Number, Word } kind;
  std::string text;   // digits, or the case-folded word
  size_t end;         // byte offset just past the token
};

// Splits the start of `s` into numbers and words, passing over the
// separators a date may hold; stops at anything else or after eight tokens.
std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> tokens;
  size_t pos = 0;
  while (pos < s.size() && tokens.size() < 8) {
    size_t next = pos;
    // utf8Next moves `next` past the character, while `pos` stays at its start until a branch
    // accepts it.
    const char32_t c = engine::utf8Next(s, next);
    if (c >= '0' && c <= '9') {
      size_t end = pos;
      while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
      tokens.push_back({Token::Number, std::string(s.substr(pos, end - pos)), end});
      pos = end;
    } else if (u_isalpha(static_cast<UChar32>(c))) {
      size_t end = pos;
      for (size_t p = pos; p < s.size();) {
        // `p` runs one character ahead of `end`, so the character that stops the word is not taken
        // into it.
        const char32_t l = engine::utf8Next(s, p);
        if (!u_isalpha(static_cast<UChar32>(l))) break;
        end = p;
      }
      // Words are folded with accents kept, just as IntlLocale folds its month and weekday names;
      // the two must stay alike or no name would match.
      std::u16string word = engine::toU16(s.substr(pos, end - pos));
      tokens.push_back({Token::Word, engine::toU8(engine::foldU16(word, false)), end});
      pos = end;
    } else if (c == ' ' || c == ',' || c == '.' || c == '/' || c == '-' || c == 0xA0 || c == '\t') {
      // Separators leave no token, so "5/3/2024" and "5. March 2024" both give three tokens.
      pos = next;
    } else {
      break;
    }
  }
  return tokens;
}

// Two digits or fewer fall in the years 1950 to 2049: "49" gives 2049 and "50" gives 1950. Longer
// numbers are taken as they stand. Cutting to five digits keeps std::stoi from overflowing.
int yearOf(const std::string& digits) {
  const int v = std::stoi(digits.substr(0, 5));
  if (digits.size() <= 2) return v < 50 ? 2000 + v : 1900 + v;
  return v;
}

// Tries to read a date from the tokens, numeric ones in `order`; sets the
// byte end of the last token used. Without locale data only a numeric date
// with its year first (ISO order) reads.
bool readDate(const IntlLocale* loc, std::string_view order, const std::vector<Token>& t, VDATE& out, size_t& end) {
  size_t i = 0;
  // One leading weekday name is passed over and is not checked against the date.
  if (loc && i < t.size() && t[i].kind == Token::Word && loc->IsWeekdayName(t[i].text)) ++i;
  if (t.size() - i < 3) return false;
  const Token& a = t[i];
  const Token& b = t[i + 1];
  const Token& c = t[i + 2];
  // Numbers of more than four digits are refused, which also keeps the std::stoi calls below
  // within range.
  auto num = [](const Token& x) { return x.kind == Token::Number && x.text.size() <= 4; };
  int y = 0, m = 0, d = 0;
  if (a.kind == Token::Word) {  // March 5, 2024
    if (!loc || !num(b) || !num(c) || b.text.size() > 2) return false;
    // An unknown month name gives month 0, which validDate turns down below.
    m = loc->MonthOfName(a.text), d = std::stoi(b.text), y = yearOf(c.text);
  } else if (b.kind == Token::Word) {  // 5 March 2024
    if (!loc || !num(a) || !num(c) || a.text.size() > 2) return false;
    d = std::stoi(a.text), m = loc->MonthOfName(b.text), y = yearOf(c.text);
  } else if (num(a) && num(b) && num(c)) {
    // A four-digit first number is taken as the year whatever `order` says.
    if (a.text.size() == 4) {  // 2024-03-05 in every locale
      y = std::stoi(a.text), m = std::stoi(b.text), d = std::stoi(c.text);
    } else {
      if (order.size() != 3) return false;
      const Token* parts[3] = {&a, &b, &c};
      // With order "dmy", 5/3/24 reads as day 5, month 3, year 2024; with "mdy" it is 3 May.
      for (int k = 0; k < 3; ++k) {
        if (order[k] == 'y') y = yearOf(parts[k]->text);
        else if (order[k] == 'm') m = std::stoi(parts[k]->text);
        else d = std::stoi(parts[k]->text);
      }
    }
  } else {
    return false;
  }
  // `out` and `end` are set only after this check, so a failed attempt leaves them alone. Tokens
  // after the third date part are ignored.
  if (!validDate(y, m, d)) return false;
  out = {static_cast<uint16_t>(y), static_cast<uint8_t>(m), static_cast<uint8_t>(d)};
  end = c.end;
  return true;
}

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

}  // namespace

// An empty date is a success with empty text, while an impossible one such as 31 April fails.
// Empty text from the formatter also counts as a failure, as IntlLocale gives that when it has no
// formatter.
STATUS intlFormatDate(const CTX& ctx, const VDATE& date, uint16_t format, std::string& out) {
  out.clear();
  if (date.Empty()) return ST_OK;
  if (!validDate(date.year, date.month, date.day)) return ST_FAIL;
  out = engine::intlOf(ctx)->FormatDate(date, styleOf(format));
  return out.empty() ? ST_FAIL : ST_OK;
}

STATUS intlFormatTime(const CTX& ctx, const VTIME& time, uint16_t format, std::string& out) {
  (void)format;  // one time style: the locale's hours, minutes and seconds
  out.clear();
  if (time.hour > 23 || time.minute > 59 || time.second > 59) return ST_FAIL;
  out = engine::intlOf(ctx)->FormatTime(time);
  return out.empty() ? ST_FAIL : ST_OK;
}

VDATE intlCurrentDate() {
  const std::tm tm = localNow();
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 stand for March 2024.
  return {static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint8_t>(tm.tm_mon + 1),
          static_cast<uint8_t>(tm.tm_mday)};
}

VTIME intlCurrentTime() {
  const std::tm tm = localNow();
  // A tm can hold second 60 for a leap second. It is held at 59 because intlFormatTime refuses
  // anything above that.
  return {static_cast<uint8_t>(tm.tm_hour), static_cast<uint8_t>(tm.tm_min),
          static_cast<uint8_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec)};
}

// Moves the date through a running day number, so month ends and leap years need no special care:
// 28 February 2024 plus 2 is 1 March. Negative counts go back. On failure, including a result
// outside the years 1 to 9999, `date` is unchanged.
STATUS intlDateAdd(VDATE& date, int32_t days) {
  if (date.Empty() || !validDate(date.year, date.month, date.day)) return ST_FAIL;
  int64_t y = 0, m = 0, d = 0;
  engine::civilFromDays(engine::daysFromCivil(date.year, date.month, date.day) + days, y, m, d);
  if (y < 1 || y > 9999) return ST_FAIL;
  date = VDATE{static_cast<uint16_t>(y), static_cast<uint8_t>(m), static_cast<uint8_t>(d)};
  return ST_OK;
}

// Writes a time in seconds since 1970 as short date and time in the machine's local zone. If
// either part cannot be formatted, its side of the space stays empty.
std::string engine::localMoment(const CTX& ctx, int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  const VDATE date{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
                   static_cast<uint8_t>(local.tm_mday)};
  const VTIME time{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                   static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec)};
  std::string out, clock;
  intlFormatDate(ctx, date, DATEFMT_SHORT, out);
  intlFormatTime(ctx, time, 0, clock);
  return out + " " + clock;
}

STATUS intlFormatCurrentDate(const CTX& ctx, std::string& out, uint16_t format) {
  return intlFormatDate(ctx, intlCurrentDate(), format, out);
}

STATUS intlFormatCurrentTime(const CTX& ctx, std::string& out, uint16_t format) {
  return intlFormatTime(ctx, intlCurrentTime(), format, out);
}

// Tries the token reader first and the locale's own formats second. On failure `consumed` is 0 and
// `out` is untouched.
bool engine::ValueReader::DateAt(std::string_view text, VDATE& out, int& consumed) const {
  consumed = 0;
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  const std::vector<Token> tokens = tokenize(text.substr(start));
  // With a context the names and numeric order come from its locale. Without one they come from
  // the reader itself, whose names may be null, and then only the token reader is tried.
  const std::shared_ptr<const IntlLocale> names = ctx_ ? engine::intlOf(*ctx_) : names_;
  const std::string_view order = ctx_ ? std::string_view(names->DateOrder()) : std::string_view(rules_.dateOrder);
  size_t end = 0;
  VDATE date;
  if (readDate(names.get(), order, tokens, date, end)) {
    out = date;
    // Token ends are byte offsets counted after the leading blanks, so `start` is added back
    // before the length is turned into characters.
    consumed = static_cast<int>(engine::utf8Length(text.substr(0, start + end)));
    return true;
  }
  if (!names) return false;
  // The locale's own long formats ("5 de marzo de 2024"); a user's short
  // one too, whose numeric order is the user's.
  const std::u16string rest = engine::toU16(text.substr(start));
  int32_t units = 0;
  if (!names->ParseDate(rest, date, units, ctx_ != nullptr)) return false;
  out = date;
  // ParseDate counts UTF-16 units, so the used part is turned back into UTF-8 to be measured the
  // same way as above.
  const std::string used = engine::toU8(std::u16string_view(rest).substr(0, static_cast<size_t>(units)));
  consumed = static_cast<int>(engine::utf8Length(text.substr(0, start)) + engine::utf8Length(used));
  return true;
}

STATUS intlParseDate(const CTX& ctx, std::string_view text, VDATE& out, int* consumed) {
  int used = 0;
  const bool ok = engine::ValueReader(&ctx).DateAt(text, out, used);
  if (consumed) *consumed = used;
  return ok ? ST_OK : ST_FAIL;
}
