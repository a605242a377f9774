// Engine locale (internal): the ICU data of one locale, made once per
// context and locale and shared by copies of the context.
//
// Collators are used through ICU's const calls, which are safe from several
// threads. Number and date formatters are not, so they are used under the
// object's mutex.
#pragma once

#include <unicode/ucol.h>
#include <unicode/udat.h>
#include <unicode/unum.h>

#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/intl.h"

namespace engine {

// UTF-8 <-> UTF-16 for ICU calls.
std::u16string toU16(std::string_view s);
std::string toU8(std::u16string_view s);

class IntlLocale {
 public:
  explicit IntlLocale(const std::string& localeId);
  ~IntlLocale();
  IntlLocale(const IntlLocale&) = delete;
  IntlLocale& operator=(const IntlLocale&) = delete;

  const std::string& Id() const { return id_; }

  // Symbols (UTF-8).
  const std::string& DecimalSep() const { return decimal_; }
  const std::string& GroupSep() const { return group_; }
  const std::string& CurrencySymbol() const { return currency_; }
  bool UsMeasures() const { return usMeasures_; }

  // The value's digits with `decimals` decimals (rounded half up), grouped
  // or not, with or without the zero before the decimal point; no sign.
  std::string FormatDigits(double magnitude, int decimals, bool grouped, bool leadingZero) const;
  std::string FormatCurrency(double value) const;
  std::string FormatInteger(int64_t value, bool grouped) const;
  enum DateStyle { Short, Long, LongNoDay, TimeOfDay };
  std::string FormatDate(const VDATE& date, DateStyle style) const;
  std::string FormatTime(const VTIME& time) const;

  // Reads a date at the start of `text` the way the locale's own long and
  // long-without-day formats write it (and, with `shortToo`, its short
  // format, whose numeric order is the locale's); `consumed` counts UTF-16
  // units. For the texts the engine's own reader does not know ("5 de
  // marzo de 2024").
  bool ParseDate(std::u16string_view text, VDATE& out, int32_t& consumed, bool shortToo) const;

  // Order of the numeric short date: "dmy", "mdy" or "ymd".
  const std::string& DateOrder() const { return dateOrder_; }
  // Month (1 to 12) named by a case-folded word, full or abbreviated, in the
  // locale's language or in English; 0 when none.
  int MonthOfName(std::string_view folded) const;
  bool IsWeekdayName(std::string_view folded) const;

  const UCollator* Collator(uint16_t strength) const;

 private:
  void LoadDateSymbols(UDateFormat* fmt);

  std::string id_;
  std::string decimal_, group_, currency_;
  bool usMeasures_ = false;
  std::string dateOrder_ = "mdy";
  std::vector<std::pair<std::string, int>> monthNames_;
  std::vector<std::string> weekdayNames_;
  std::array<UCollator*, 3> collators_{};

  mutable std::mutex mutex_;  // guards the formatters below
  UNumberFormat* number_ = nullptr;
  UNumberFormat* currencyFmt_ = nullptr;
  std::array<UDateFormat*, 4> dates_{};
};

// Case folding (and accent removal) of UTF-16 text.
std::u16string foldU16(std::u16string_view s, bool accents);
// The same of UTF-8 text; plain ASCII (most index entries and words) is
// folded without ICU, to the same result.
std::string foldU8(std::string_view s, bool accents);

// A moment (seconds since the epoch) as a message shows it: the local date
// in the context's short style and the time, "12/16/2026 05:30:00".
std::string localMoment(const CTX& ctx, int64_t seconds);

// The collator's sort key of a text, without its terminating zero.
std::string sortKeyU16(const UCollator* coll, std::u16string_view s);
// The same key appended to `out`, written in place after what it holds.
void appendSortKeyU16(std::string& out, const UCollator* coll, std::u16string_view s);

}  // namespace engine
