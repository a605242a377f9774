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
#include "engine/header.h"
#include "engine/intl.h"

class CDBHeader;
class CFValueList;
class CTX;

// Converts and checks one entry typed for field `fno` of `header`'s
// textbase, running the checks the list names for the field
// (CFValueList::FieldStatus; all of them without a list), in this order:
// the type (FVS_TYPE: a Number or Date field's entry read in the user's
// locale; with the field flag "strict" it must be one, without "trailing
// text" nothing may follow it), the minimum, maximum and mask (FVS_RANGE),
// the validation list or the thesaurus serving as one, or for a Link field
// the secondary record the entry names (FVS_LIST), a single entry only
// (FVS_SINGLE: the list's value holds one) and unique entries (FVS_UNIQUE:
// no other record than the list's has an entry filed as it). `result`
// gets the entry to store: blanks at its ends gone, a date or number
// written so that the textbase reads it as meant, or the list's (the
// thesaurus's) own spelling. `typed` gets its value (a number or a date;
// type 0 for text), `refused` the FVS_* check that refused it (0 when
// none). Answers 0; ST_NOT_IN_LIST (-11) and ST_LINK_NOT_FOUND (-12) with
// the error pending (arguments: the field's name, the entry);
// ST_NO_THESAURUS (-27) and ST_NO_SILENT_PW (-28) with nothing pending;
// ST_FAIL with the error pending (the message names the field and the
// entry) for any other refusal or failure.
// The characters a validation mask gives a meaning: '#' a digit, '@' a
// letter, '&' a letter or digit, '?' any character, '*' any run of them.
// The rest stand for themselves, and a backslash quotes the character after
// it. A mask the field dialog takes holds at least one of them unquoted.
std::string_view vMaskCharacters();

STATUS vStrToVal(CDBHeader& header, CFValueList* values, uint16_t fno, std::string_view text, std::string& result,
                 TYPEDVAL* typed = nullptr, uint16_t* refused = nullptr);

// Expands an entry typed for a field: a substitution code ("TX") into its
// item ("Texas") by the field's substitution list, and a non-preferred
// term of the field's thesaurus into its preferred term. 0 with `result`
// the expansion; VEXP_UNCHANGED when there is nothing to expand;
// ST_NO_THESAURUS (65509 as 16 bits) when the field's thesaurus is not
// there; another failure with the error pending in the header's thesaurus
// error context (CDBHeader::getThesErrorDBCtx).
enum : STATUS { VEXP_UNCHANGED = 1 };
STATUS vExpandEntry(CDBHeader& header, CFValueList* values, uint16_t fno, std::string_view entry, std::string& result);

// The required-field check before a write: every field whose validation
// requires an entry has one (the list's value, else the stored value of
// the list's record). Automatic and computed fields, which the write
// fills, are passed over. 0; ST_FAIL with 16500 pending and `field` the
// first that has none.
STATUS vValidCheckRequired(CDBHeader& header, const CFValueList& values, uint16_t& field);

// Increments the number in a text by `by` (default 1; negative counts
// down): the last run of digits in the text's last component (after the
// last '/' or '\'), keeping its width ("Box 9" -> "Box 10", "scan007.tif" ->
// "scan008.tif"); a text without digits there ends in 0 ("Box" -> "Box1").
// ST_FAIL, with the text unchanged and nothing pending, when the result
// would have more than `maxChars` characters or the number would fall
// below 0.
STATUS vStrIncr(CTX& ctx, std::string& text, size_t maxChars, int32_t by = 1);
// The same without a context (it leaves nothing pending): for any thread.
STATUS vStrIncr(std::string& text, size_t maxChars, int32_t by = 1);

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
