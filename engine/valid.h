// Engine validation: converting and checking what a user types into a
// field (its type, range, mask, lists, uniqueness, thesaurus), expanding
// substitution codes and thesaurus terms, the required-field check before
// a write, and the increments of the edit windows' series (numbers in
// texts, dates by days, weeks, months, years and half-months).
//
// A check that refuses returns its status and leaves the error pending in
// the textbase context (its string id, the field and the offending text),
// from which the program builds its message; the rules and the mask syntax
// are in engine/README.md ("Validation").
#pragma once

#include <cstdint>
#include <string>

#include "engine/errors.h"
#include "engine/intl.h"

class CTX;

// Increments the number in a text by `by` (default 1; negative counts
// down): the last run of digits in the text's last component (after the
// last '/' or '\'), keeping its width ("Box 9" -> "Box 10", "scan007.tif" ->
// "scan008.tif"); a text without digits there ends in 0 ("Box" -> "Box1").
// ST_FAIL, with the text unchanged and nothing pending, when the result
// would have more than `maxChars` characters or the number would fall
// below 0.
STATUS vStrIncr(CTX& ctx, std::string& text, size_t maxChars, int32_t by = 1);

// Units of vDateAdd.
enum : int {
  DATEUNIT_DAYS = 3,         // any unit not below counts as days
  DATEUNIT_WEEKS = 4,        // seven days each
  DATEUNIT_MONTHS = 5,       // the same day of the month (the month's last when it is shorter)
  DATEUNIT_YEARS = 6,        // the same day of the year (28 February for 29 February)
  DATEUNIT_HALF_MONTHS = 7,  // n / 2 months, and 15 days for an odd n
};
// Moves a date by `amount` units. ST_FAIL, the date unchanged, for an empty
// date or a result outside the years 1 to 9999.
STATUS vDateAdd(VDATE& date, int32_t amount, int unit);
