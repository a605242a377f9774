// Engine locale: formatting and parsing of numbers and dates, and the
// locale's rules for characters, case folding and collation.
//
// Everything here follows the context's locale (CTX::SetLocale; ICU locale
// data). Formatting never fails on a valid value; parsing fails cleanly with
// ST_FAIL and leaves no error pending (the caller knows what message to
// give). Lengths handed back count characters, not UTF-8 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/errors.h"

class CDBHeader;
class CTX;

// A calendar date. A zero year is the empty date.
struct VDATE {
  uint16_t year = 0;   // 1 to 9999
  uint8_t month = 0;   // 1 to 12
  uint8_t day = 0;     // 1 to the month's length
  bool Empty() const { return year == 0; }
  bool operator==(const VDATE&) const = default;
};

// A time of day.
struct VTIME {
  uint8_t hour = 0;    // 0 to 23
  uint8_t minute = 0;
  uint8_t second = 0;
  bool operator==(const VTIME&) const = default;
};

// Format word of numbers (low bits say which kind of value an item shows).
enum : uint16_t {
  FMT_DATE = 0x0001,           // the item is a date
  FMT_NUMBER = 0x0002,         // a number with a fixed number of decimals
  FMT_CURRENCY = 0x0004,       // an amount in the locale's currency
  FMT_OMIT_TEXT = 0x0008,      // the item drops text that is not part of the value (the caller's)
  FMT_THOUSANDS = 0x0010,      // group the digits (numbers)
  FMT_LEADING_ZERO = 0x0020,   // "0.5", not ".5" (numbers)
  FMT_LEADING_MINUS = 0x0040,  // "-5" (numbers; also the default)
  FMT_TRAILING_MINUS = 0x0080, // "5-"
  FMT_PARENTHESES = 0x0100,    // "(5)"
};
// Format word of dates (with FMT_DATE): the style. None of them is short.
enum : uint16_t {
  DATEFMT_LONG = 0x0010,         // "Tuesday, March 5, 2024"
  DATEFMT_SHORT = 0x0020,        // "3/5/2024" (always four-digit years)
  DATEFMT_LONG_NO_DAY = 0x0040,  // "March 5, 2024"
};

// Numbers. A format word without FMT_NUMBER or FMT_CURRENCY writes the value
// in its shortest exact form with the locale's decimal point.
STATUS intlFormatNumber(const CTX& ctx, double value, uint16_t format, int decimals, std::string& out);
// An integer, grouped when `flags` has FMT_THOUSANDS (sizes, counts).
STATUS intlFormatInt64(const CTX& ctx, int64_t value, uint16_t flags, std::string& out);
// Parses a number written in the locale's way (grouping, decimal point,
// leading or trailing minus, parentheses, the currency symbol). ST_OK with
// the number of characters consumed; ST_FAIL when no number starts the text
// or it is too big.
STATUS intlParseNumber(const CTX& ctx, std::string_view text, double& out, int* consumed = nullptr);
// intlParseInt options.
enum : int { INTL_UNSIGNED = 0, INTL_SIGNED = 1 };
// Parses a whole text (blanks around it allowed) as a 16-bit integer;
// `valid` says whether it was one. Signed values come back as their 16 bits.
uint16_t intlParseInt(const CTX& ctx, std::string_view text, bool* valid, int option = INTL_UNSIGNED);
// Parses a 32-bit integer at the start of the text (after blanks).
STATUS intlParseLong(const CTX& ctx, std::string_view text, int32_t& out, int* consumed = nullptr);

// Dates and times.
STATUS intlFormatDate(const CTX& ctx, const VDATE& date, uint16_t format, std::string& out);
STATUS intlFormatTime(const CTX& ctx, const VTIME& time, uint16_t format, std::string& out);
STATUS intlFormatCurrentDate(const CTX& ctx, std::string& out, uint16_t format);
STATUS intlFormatCurrentTime(const CTX& ctx, std::string& out, uint16_t format);
VDATE intlCurrentDate();
VTIME intlCurrentTime();
// Moves a date by a number of days (negative: back). ST_FAIL, the date
// unchanged, for an empty date or a result outside the years 1 to 9999.
STATUS intlDateAdd(VDATE& date, int32_t days);
// Parses a date at the start of the text: numeric in the locale's order
// ("3/5/2024" in the U.S., "5.3.2024" in Germany), ISO "2024-03-05", or with
// the month's name in the locale's language or in English, with or without
// the weekday ("Tuesday, March 5, 2024", "5 mars 2024"). Two-digit years are
// 2000 to 2049 and 1950 to 1999. ST_OK with the characters consumed (the
// caller checks whether that is the whole text); ST_FAIL for no valid date.
STATUS intlParseDate(const CTX& ctx, std::string_view text, VDATE& out, int* consumed = nullptr);

// How a text writes its dates and numbers. A textbase keeps its own
// (CDBHeader::valueRules, decided when it is made): every date and number
// stored in it is read by them, whoever writes, reindexes or reads it. What
// a user types (a query term) is read in the user's locale instead.
struct VALUERULES {
  std::string dateOrder;     // order of a numeric date: "dmy", "mdy" or "ymd"; empty: not decided
  std::string decimalPoint;  // "." or ","; the other one groups digits; empty: not decided
  std::string locale;        // ICU locale whose month and weekday names dates may use (English ones always read)
  bool Decided() const { return !dateOrder.empty() && !decimalPoint.empty() && !locale.empty(); }
  bool operator==(const VALUERULES&) const = default;
};
// The rules of the context's locale: what a new textbase made in it takes.
VALUERULES intlRulesOf(const CTX& ctx);
// Whether a text is a valid date order ("dmy", "mdy", "ymd") or decimal
// point ("." or ",").
bool intlIsDateOrder(std::string_view text);
bool intlIsDecimalPoint(std::string_view text);

// A date or number stored in the textbase, read by its rules: an ISO date
// ("2024-03-05", with an optional time), or numeric in the textbase's date
// order, or with month names; a number with the textbase's decimal point
// (the other mark grouping digits), or written the plain C way ("1234.5").
// As intlParseDate and intlParseNumber otherwise: ST_OK with the characters
// consumed, ST_FAIL when no value starts the text.
STATUS intlParseStoredDate(const CDBHeader& header, std::string_view text, VDATE& out, int* consumed = nullptr);
STATUS intlParseStoredNumber(const CDBHeader& header, std::string_view text, double& out, int* consumed = nullptr);
// A value a user typed (its entries joined by 0x1F, read in the locale of
// `ctx`) as it is to be stored in a field of the given type: an entry that
// is a whole date or number which the textbase's rules would read otherwise
// is written so that they read it as the user meant (an ISO date; the
// number with the textbase's decimal point, without grouping). Any other
// entry, and every entry of other fields, stays as typed.
std::string intlStoredValue(const CTX& ctx, const CDBHeader& header, uint8_t fieldType, std::string_view value);

// Locale facts.
int intlMeasureSetting(const CTX& ctx);        // 1 U.S. measures, 0 metric
char32_t intlLeastAlpha(const CTX& ctx);       // the letter that sorts first
std::string tThousandSep(const CTX& ctx);
std::string tDecimalPoint(const CTX& ctx);

// Characters.
char32_t intlToUpper(char32_t c);
char32_t intlToLower(char32_t c);
// Every character of the text in lower case, one for one: names (of fields,
// of objects) compare so without regard to case.
std::string intlLowerCase(std::string_view text);
bool tisPrint(char32_t c);
bool tisFieldChar(char32_t c);  // letters, digits, blank, '-' and '_'
// Exact comparison (case counts): 1 less, 2 equal, 3 greater.
int w32StrCmp(std::string_view a, std::string_view b);

// Folding and collation, for index keys and matching.
enum : uint16_t {
  INTL_FOLD_ACCENTS = 0x1,  // also remove accents ("Émile" -> "emile")
};
// Case-folded text (full folding: "Straße" -> "strasse").
std::string intlFold(const CTX& ctx, std::string_view text, uint16_t flags = 0);
// Collation strengths of intlCollationKey.
enum : uint16_t {
  INTL_COLL_FULL = 0,            // case and accents order
  INTL_COLL_IGNORE_CASE = 1,     // accents order, case does not
  INTL_COLL_IGNORE_ACCENTS = 2,  // only the base letters order
};
// A byte string whose byte order is the locale's order of the texts.
std::string intlCollationKey(const CTX& ctx, std::string_view text, uint16_t strength = INTL_COLL_FULL);
