// Engine values (internal): reading dates and numbers by one set of rules.
//
// Two kinds of text hold dates and numbers, and each is read its own way:
//
//   stored  an entry of a Number or Date field, read by the textbase's
//           rules (CDBHeader::valueRules) whoever reads it, so its value
//           never depends on the user (the term index, sorting, formulas,
//           the display of stored dates);
//   typed   what a user types (a query term), read in the user's locale.
//
// Either way an ISO date ("2024-03-05", optionally " 10:30" or "T10:30:15")
// and a plain number ("1234.5", "-3", "2e3") read the same everywhere.
// Construction is cheap; the locale data behind a reader is shared.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/intl.h"

class CDBHeader;
class CTX;

namespace engine {

class IntlLocale;

class ValueReader {
 public:
  // Reads only the plain forms: ISO dates and plain numbers.
  ValueReader() = default;
  // A textbase's stored values (rules not decided read the plain forms
  // only).
  explicit ValueReader(const VALUERULES& rules);
  // What the user of `ctx` types, in the context's locale at the time of
  // each reading (a null context reads the plain forms).
  explicit ValueReader(const CTX* ctx) : ctx_(ctx) {}
  // The stored values of a textbase.
  static ValueReader Stored(const CDBHeader& header);

  // A date or number at the start of the text; `consumed` counts its
  // characters. False when none starts it.
  bool DateAt(std::string_view text, VDATE& out, int& consumed) const;
  bool NumberAt(std::string_view text, double& out, int& consumed) const;
  // The whole text as a date (with its time when written ISO; else
  // midnight) or a number.
  bool Date(std::string_view text, VDATE& d, VTIME& t) const;
  bool Number(std::string_view text, double& v) const;

  // The textbase's rules a stored reader follows (none for a user's).
  const VALUERULES& Rules() const { return rules_; }

 private:
  VALUERULES rules_;                         // a textbase's
  std::shared_ptr<const IntlLocale> names_;  // its month and weekday names (null: plain forms only)
  const CTX* ctx_ = nullptr;                 // a user's: the locale's symbols, names and formats
};

// The locale data of an ICU locale id, made once per process and shared.
std::shared_ptr<const IntlLocale> intlLocaleNamed(const std::string& id);

// A date as a stored entry: ISO "yyyy-mm-dd", with " hh:mm:ss" when a time
// is given. Every textbase reads it the same.
std::string storedDateText(const VDATE& date, const VTIME* time = nullptr);
// A number as a stored entry: its shortest exact form with the decimal
// point of the rules, without grouping.
std::string storedNumberText(const VALUERULES& rules, double value);

}  // namespace engine
