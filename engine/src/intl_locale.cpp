// Engine locale: loading one locale's ICU formatters, symbols and collators.
#include "engine/src/intl_locale.h"

#include <unicode/ucal.h>
#include <unicode/udatpg.h>
#include <unicode/uloc.h>
#include <unicode/ulocdata.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "engine/src/civil_days.h"

namespace engine {

// The buffer suffices because no UTF-8 sequence yields more UTF-16 units than it has bytes: a
// two-byte letter gives one unit, a four-byte character two. Ill-formed bytes become U+FFFD. If
// the conversion fails the result is empty.
std::u16string toU16(std::string_view s) {
  std::u16string out(s.size() + 1, u'\0');
  int32_t len = 0;
  UErrorCode err = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &len, s.data(),
                       static_cast<int32_t>(s.size()), 0xFFFD, nullptr, &err);
  out.resize(U_SUCCESS(err) ? static_cast<size_t>(len) : 0);
  return out;
}

// Three bytes a unit is the most UTF-8 needs; a surrogate pair takes four bytes for its two units.
// Unpaired surrogates become U+FFFD.
std::string toU8(std::u16string_view s) {
  std::string out(s.size() * 3 + 1, '\0');
  int32_t len = 0;
  UErrorCode err = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &len, reinterpret_cast<const UChar*>(s.data()),
                     static_cast<int32_t>(s.size()), 0xFFFD, nullptr, &err);
  out.resize(U_SUCCESS(err) ? static_cast<size_t>(len) : 0);
  return out;
}

// Folds case and, with `accents` set, also takes the accents off; the flag means remove, not keep.
// If normalizing fails, the best text reached so far is returned rather than nothing.
std::u16string foldU16(std::u16string_view s, bool accents) {
  UErrorCode err = U_ZERO_ERROR;
  // Folding can lengthen a text, as when ß becomes ss, so the buffer has room for three units for
  // each one.
  std::u16string folded(s.size() * 3 + 1, u'\0');
  const int32_t n = u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), static_cast<int32_t>(folded.size()),
                                  reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()),
                                  U_FOLD_CASE_DEFAULT, &err);
  folded.resize(U_SUCCESS(err) ? static_cast<size_t>(n) : 0);
  if (!accents) return folded;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&err);
  const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
  if (U_FAILURE(err)) return folded;
  // Decomposing splits a letter from its marks, so É, already folded to é, becomes e followed by a
  // combining acute, and the loop below drops the acute.
  std::u16string decomposed(folded.size() * 4 + 1, u'\0');
  const int32_t m = unorm2_normalize(nfd, reinterpret_cast<const UChar*>(folded.data()),
                                     static_cast<int32_t>(folded.size()),
                                     reinterpret_cast<UChar*>(decomposed.data()),
                                     static_cast<int32_t>(decomposed.size()), &err);
  if (U_FAILURE(err)) return folded;
  decomposed.resize(static_cast<size_t>(m));
  std::u16string bare;
  for (char16_t c : decomposed)
    if (u_charType(c) != U_NON_SPACING_MARK) bare += c;
  // What is left is composed again, so that characters split without losing a mark, such as Hangul
  // syllables, return to their usual form.
  std::u16string composed(bare.size() + 1, u'\0');
  const int32_t k = unorm2_normalize(nfc, reinterpret_cast<const UChar*>(bare.data()), static_cast<int32_t>(bare.size()),
                                     reinterpret_cast<UChar*>(composed.data()), static_cast<int32_t>(composed.size()),
                                     &err);
  if (U_FAILURE(err)) return bare;
  composed.resize(static_cast<size_t>(k));
  return composed;
}

std::string foldU8(std::string_view s, bool accents) {
  // Pure ASCII has no accents and folds by its capitals alone, so this path gives what the ICU one
  // would without two conversions.
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  return toU8(foldU16(toU16(s), accents));
}

// Adds the key after whatever `out` already holds, so a caller can put a prefix in front of it.
void appendSortKeyU16(std::string& out, const UCollator* coll, std::u16string_view s) {
  const size_t from = out.size();
  size_t room = s.size() * 4 + 16;
  for (;;) {
    out.resize(from + room);
    const int32_t n = ucol_getSortKey(coll, reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()),
                                      reinterpret_cast<uint8_t*>(out.data() + from), static_cast<int32_t>(room));
    // ucol_getSortKey returns the length it needs even when the buffer is too small. A larger
    // number therefore sets the room for a second pass, which then fits.
    if (n <= static_cast<int32_t>(room)) {
      // The returned length counts the terminating zero: 9 means 8 bytes are kept. A length of 0
      // adds nothing.
      out.resize(from + (n > 0 ? static_cast<size_t>(n - 1) : 0));  // without the terminating zero
      return;
    }
    room = static_cast<size_t>(n);
  }
}

std::string sortKeyU16(const UCollator* coll, std::u16string_view s) {
  std::string key;
  appendSortKeyU16(key, coll, s);
  return key;
}

namespace {

std::string numberSymbol(const UNumberFormat* fmt, UNumberFormatSymbol sym, const char* fallback) {
  UChar buf[16];
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = unum_getSymbol(fmt, sym, buf, 16, &err);
  if (U_FAILURE(err) || n <= 0) return fallback;
  return toU8(std::u16string_view(reinterpret_cast<const char16_t*>(buf), static_cast<size_t>(n)));
}

// Turns a skeleton, which only names the wanted fields, into the locale's own pattern with its
// order and punctuation. If ICU fails or the pattern exceeds 64 units, the skeleton itself is used
// as the pattern.
std::u16string bestPattern(const char* locale, const char16_t* skeleton) {
  UErrorCode err = U_ZERO_ERROR;
  UDateTimePatternGenerator* gen = udatpg_open(locale, &err);
  std::u16string pattern(64, u'\0');
  int32_t n = 0;
  if (U_SUCCESS(err)) {
    n = udatpg_getBestPattern(gen, reinterpret_cast<const UChar*>(skeleton), -1,
                              reinterpret_cast<UChar*>(pattern.data()), static_cast<int32_t>(pattern.size()), &err);
  }
  udatpg_close(gen);
  if (U_FAILURE(err) || n <= 0) return skeleton;
  pattern.resize(static_cast<size_t>(n));
  return pattern;
}

// Opens a formatter in UTC, because FormatDate hands it midnight UTC of the date; in another zone
// the day could come out one off. Returns null if it cannot be opened, and the callers allow for
// that.
UDateFormat* openDate(const char* locale, const std::u16string& pattern) {
  UErrorCode err = U_ZERO_ERROR;
  UDateFormat* fmt = udat_open(UDAT_PATTERN, UDAT_PATTERN, locale, u"UTC", -1,
                               reinterpret_cast<const UChar*>(pattern.data()), static_cast<int32_t>(pattern.size()),
                               &err);
  if (U_FAILURE(err)) return nullptr;
  // Without this, a date such as 31 February would roll over into March instead of being refused.
  udat_setLenient(fmt, false);
  // Dates before 1582 are Gregorian too (proleptic), as the parser reads them.
  UCalendar* cal = ucal_clone(udat_getCalendar(fmt), &err);
  if (U_SUCCESS(err)) {
    // The changeover is put 100 million days before 1970, earlier than any date handled here, so
    // the Julian calendar never applies.
    ucal_setGregorianChange(cal, -8.64e15, &err);
    udat_setCalendar(fmt, cal);
    ucal_close(cal);
  }
  return fmt;
}

// Letters y, M (or L) and d in the order a pattern uses them, outside quotes.
std::string orderOf(const std::u16string& pattern) {
  std::string order;
  bool quoted = false;
  for (char16_t c : pattern) {
    // Quoted text is literal: in "d 'de' MMMM 'de' y" the d of "de" must not count as a day. A
    // doubled quote switches twice and so changes nothing.
    if (c == u'\'') quoted = !quoted;
    if (quoted) continue;
    char letter = 0;
    if (c == u'y') letter = 'y';
    else if (c == u'M' || c == u'L') letter = 'm';
    else if (c == u'd') letter = 'd';
    // Only a letter's first appearance counts, so "dd.MM.yyyy" gives "dmy".
    if (letter && order.find(letter) == std::string::npos) order += letter;
  }
  // A pattern lacking one of the three fields cannot give an order, and month, day, year is taken
  // instead.
  return order.size() == 3 ? order : "mdy";
}

// Trailing dots go because the date tokenizer treats a dot as a separator: an abbreviation "Sept."
// has to match the word "sept".
std::string trimFolded(std::u16string_view name) {
  std::u16string f = foldU16(name, false);
  while (!f.empty() && f.back() == u'.') f.pop_back();
  return toU8(f);
}

}  // namespace

// Opens all that the locale needs once, and an empty id takes ICU's default locale. Anything that
// fails to open stays null and the methods cope with it one by one, so the constructor itself
// reports no error.
IntlLocale::IntlLocale(const std::string& localeId) : id_(localeId.empty() ? uloc_getDefault() : localeId) {
  const char* loc = id_.c_str();
  UErrorCode err = U_ZERO_ERROR;
  number_ = unum_open(UNUM_DECIMAL, nullptr, 0, loc, nullptr, &err);
  // ICU functions do nothing when handed an error code that already holds a failure, so it is
  // cleared before each independent step.
  err = U_ZERO_ERROR;
  currencyFmt_ = unum_open(UNUM_CURRENCY, nullptr, 0, loc, nullptr, &err);
  if (number_) {
    decimal_ = numberSymbol(number_, UNUM_DECIMAL_SEPARATOR_SYMBOL, ".");
    group_ = numberSymbol(number_, UNUM_GROUPING_SEPARATOR_SYMBOL, ",");
    // ICU rounds half to even by default; this makes 2.5 with no decimals come out as 3, not 2.
    unum_setAttribute(number_, UNUM_ROUNDING_MODE, UNUM_ROUND_HALFUP);
  }
  currency_ = currencyFmt_ ? numberSymbol(currencyFmt_, UNUM_CURRENCY_SYMBOL, "$") : "$";
  err = U_ZERO_ERROR;
  usMeasures_ = ulocdata_getMeasurementSystem(loc, &err) == UMS_US && U_SUCCESS(err);

  const std::u16string shortPattern = bestPattern(loc, u"yMd");
  dates_[Short] = openDate(loc, shortPattern);
  dates_[Long] = openDate(loc, bestPattern(loc, u"yMMMMEEEEd"));
  dates_[LongNoDay] = openDate(loc, bestPattern(loc, u"yMMMMd"));
  // In the skeleton, j stands for the hour in the locale's preferred 12 or 24 hour form.
  dates_[TimeOfDay] = openDate(loc, bestPattern(loc, u"jms"));
  // The numeric reading order comes from the same pattern that short dates are written with, so a
  // short date reads back in the order it was shown.
  dateOrder_ = orderOf(shortPattern);
  if (dates_[Long]) LoadDateSymbols(dates_[Long]);
  // English names are understood in every locale. They are added after the locale's own, and since
  // MonthOfName takes the first match, the locale's meaning wins where a word exists in both.
  if (id_.rfind("en", 0) != 0) {
    UDateFormat* english = openDate("en", u"yMMMMd");
    if (english) LoadDateSymbols(english);
    udat_close(english);
  }

  // The index is the strength asked of Collator: 0 tells case and accents apart, 1 accents but not
  // case, 2 base letters only.
  const UColAttributeValue strengths[3] = {UCOL_TERTIARY, UCOL_SECONDARY, UCOL_PRIMARY};
  for (size_t i = 0; i < collators_.size(); ++i) {
    err = U_ZERO_ERROR;
    collators_[i] = ucol_open(loc, &err);
    if (U_FAILURE(err)) {
      collators_[i] = nullptr;
      continue;
    }
    ucol_setStrength(collators_[i], strengths[i]);
  }
}

IntlLocale::~IntlLocale() {
  unum_close(number_);
  unum_close(currencyFmt_);
  for (UDateFormat* f : dates_) udat_close(f);
  for (UCollator* c : collators_) ucol_close(c);
}

// Adds names to those already held, so it can run for several formatters. Both format and
// standalone forms are loaded because some languages inflect a month's name inside a date: Polish
// has "marca" in a date and "marzec" alone.
void IntlLocale::LoadDateSymbols(UDateFormat* fmt) {
  const UDateFormatSymbolType monthKinds[] = {UDAT_MONTHS, UDAT_SHORT_MONTHS, UDAT_STANDALONE_MONTHS,
                                              UDAT_STANDALONE_SHORT_MONTHS};
  const UDateFormatSymbolType dayKinds[] = {UDAT_WEEKDAYS, UDAT_SHORT_WEEKDAYS, UDAT_STANDALONE_WEEKDAYS};
  UChar buf[64];
  for (auto kind : monthKinds) {
    for (int32_t i = 0; i < 12; ++i) {
      UErrorCode err = U_ZERO_ERROR;
      const int32_t n = udat_getSymbols(fmt, kind, i, buf, 64, &err);
      // A name that is empty or too long for the buffer is skipped. ICU counts months from 0 here,
      // so the stored number is one higher.
      if (U_SUCCESS(err) && n > 0)
        monthNames_.emplace_back(trimFolded(std::u16string_view(reinterpret_cast<char16_t*>(buf), n)), i + 1);
    }
  }
  for (auto kind : dayKinds) {
    for (int32_t i = 1; i <= 7; ++i) {  // index 0 is empty in ICU's weekday lists
      UErrorCode err = U_ZERO_ERROR;
      const int32_t n = udat_getSymbols(fmt, kind, i, buf, 64, &err);
      if (U_SUCCESS(err) && n > 0)
        weekdayNames_.push_back(trimFolded(std::u16string_view(reinterpret_cast<char16_t*>(buf), n)));
    }
  }
}

// The name must be folded as trimFolded does it, for the comparison is exact. An unknown name
// gives 0, which is no month.
int IntlLocale::MonthOfName(std::string_view folded) const {
  for (const auto& [name, month] : monthNames_)
    if (!name.empty() && name == folded) return month;
  return 0;
}

bool IntlLocale::IsWeekdayName(std::string_view folded) const {
  for (const auto& name : weekdayNames_)
    if (!name.empty() && name == folded) return true;
  return false;
}

// A strength out of range gives the strictest collator. The answer is null when that collator
// could not be opened.
const UCollator* IntlLocale::Collator(uint16_t strength) const {
  return collators_[strength < collators_.size() ? strength : 0];
}

std::string IntlLocale::FormatDigits(double magnitude, int decimals, bool grouped, bool leadingZero) const {
  // The method is const, yet it changes attributes of the shared formatter. The lock keeps another
  // thread from altering them between the settings and the formatting.
  std::lock_guard lock(mutex_);
  if (!number_) return std::to_string(magnitude);
  // All four attributes are set on every call because FormatInteger changes the same formatter. In
  // an English locale 1234.5 with two decimals and grouping gives "1,234.50".
  unum_setAttribute(number_, UNUM_GROUPING_USED, grouped ? 1 : 0);
  unum_setAttribute(number_, UNUM_MIN_FRACTION_DIGITS, decimals);
  unum_setAttribute(number_, UNUM_MAX_FRACTION_DIGITS, decimals);
  // With a minimum of 0 integer digits, 0.5 is written as ".5".
  unum_setAttribute(number_, UNUM_MIN_INTEGER_DIGITS, leadingZero ? 1 : 0);
  UChar buf[512];
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = unum_formatDouble(number_, magnitude, buf, 512, nullptr, &err);
  if (U_FAILURE(err)) return {};
  std::string out = toU8(std::u16string_view(reinterpret_cast<char16_t*>(buf), static_cast<size_t>(n)));
  // Without a leading zero ICU writes nothing at all for a zero value.
  return out.empty() ? "0" : out;
}

// Decimals, grouping and symbol placement are left to the locale's currency format, whose
// attributes are not changed here.
std::string IntlLocale::FormatCurrency(double value) const {
  std::lock_guard lock(mutex_);
  if (!currencyFmt_) return std::to_string(value);
  UChar buf[512];
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = unum_formatDouble(currencyFmt_, value, buf, 512, nullptr, &err);
  if (U_FAILURE(err)) return {};
  return toU8(std::u16string_view(reinterpret_cast<char16_t*>(buf), static_cast<size_t>(n)));
}

std::string IntlLocale::FormatInteger(int64_t value, bool grouped) const {
  std::lock_guard lock(mutex_);
  if (!number_) return std::to_string(value);
  unum_setAttribute(number_, UNUM_GROUPING_USED, grouped ? 1 : 0);
  unum_setAttribute(number_, UNUM_MIN_FRACTION_DIGITS, 0);
  unum_setAttribute(number_, UNUM_MAX_FRACTION_DIGITS, 0);
  unum_setAttribute(number_, UNUM_MIN_INTEGER_DIGITS, 1);
  UChar buf[128];
  UErrorCode err = U_ZERO_ERROR;
  // The integer is formatted as such and not through a double, which would lose digits beyond
  // 2^53. On an error the plain digits are returned, so the result is not empty as it can be in
  // FormatDigits.
  const int32_t n = unum_formatInt64(number_, value, buf, 128, nullptr, &err);
  if (U_FAILURE(err)) return std::to_string(value);
  return toU8(std::u16string_view(reinterpret_cast<char16_t*>(buf), static_cast<size_t>(n)));
}

namespace {

// A missing formatter and a failed one both give empty text, which intlFormatDate and
// intlFormatTime report as ST_FAIL.
std::string formatAt(UDateFormat* fmt, double millis) {
  if (!fmt) return {};
  UChar buf[256];
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = udat_format(fmt, millis, buf, 256, nullptr, &err);
  if (U_FAILURE(err)) return {};
  return toU8(std::u16string_view(reinterpret_cast<char16_t*>(buf), static_cast<size_t>(n)));
}

// Milliseconds since 1970 (UTC) of a proleptic Gregorian date.
double millisOf(int y, int m, int d) { return static_cast<double>(daysFromCivil(y, m, d)) * 86400000.0; }

}  // namespace

// The date is not checked here; intlFormatDate tests it before calling.
std::string IntlLocale::FormatDate(const VDATE& date, DateStyle style) const {
  std::lock_guard lock(mutex_);
  return formatAt(dates_[style], millisOf(date.year, date.month, date.day));
}

// Tries the long formats and, if `shortToo` is set, the short one; the first that reads a date
// wins. Text may follow the date: `consumed` tells how many UTF-16 units were used. `out` and
// `consumed` are set only on success.
bool IntlLocale::ParseDate(std::u16string_view text, VDATE& out, int32_t& consumed, bool shortToo) const {
  std::lock_guard lock(mutex_);
  for (DateStyle style : {Long, LongNoDay, Short}) {
    UDateFormat* fmt = style == Short && !shortToo ? nullptr : dates_[style];
    if (!fmt) continue;
    UErrorCode err = U_ZERO_ERROR;
    // Each attempt parses into its own copy of the calendar, so nothing is left in the shared
    // formatter for the next one.
    UCalendar* cal = ucal_clone(udat_getCalendar(fmt), &err);
    int32_t pos = 0;
    udat_parseCalendar(fmt, cal, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &pos,
                       &err);
    const int32_t era = ucal_get(cal, UCAL_ERA, &err);
    const int32_t year = ucal_get(cal, UCAL_YEAR, &err);
    const int32_t month = ucal_get(cal, UCAL_MONTH, &err) + 1;
    const int32_t day = ucal_get(cal, UCAL_DATE, &err);
    // The copy is closed before any result is looked at, so a failed attempt frees it too. One
    // check of `err` afterwards covers the whole chain.
    ucal_close(cal);
    // Era 1 is AD in ICU's Gregorian calendar. Without that test a year BC would pass as the same
    // year AD.
    if (U_SUCCESS(err) && pos > 0 && era == 1 && year >= 1 && year <= 9999) {
      out = {static_cast<uint16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day)};
      consumed = pos;
      return true;
    }
  }
  return false;
}

std::string IntlLocale::FormatTime(const VTIME& time) const {
  std::lock_guard lock(mutex_);
  // The time is given as milliseconds into 1 January 1970: 13:05:09 is 47109 seconds, so 47109000.
  // This works only because the formatter runs in UTC.
  return formatAt(dates_[TimeOfDay], (time.hour * 3600.0 + time.minute * 60.0 + time.second) * 1000.0);
}

}  // namespace engine
