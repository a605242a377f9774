// Engine values (internal): reading a stored entry as a number or a date,
// as the term index files it and formulas compute with it.
//
// An entry is read plain first ("1234.5", "2024-03-05", the form automatic
// values are stored in), then in the locale's way when a context is given:
// the writing user's grouping and decimal point, the locale's dates. The
// whole entry must be the value.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/intl.h"

class CTX;

namespace engine {

// Field types whose entries are numbers (Number, Computed Number, Automatic
// Number) and dates (Date, Computed Date, Automatic Date).
bool isNumberType(uint8_t fieldType);
bool isDateType(uint8_t fieldType);

// "1234.5", "-3", "+2e3": a number written the C way, the whole text.
bool readPlainNumber(std::string_view text, double& v);
// "yyyy-mm-dd", optionally followed by " hh:mm" or " hh:mm:ss" (or "T").
bool readIsoDateTime(std::string_view text, VDATE& d, VTIME& t);

// A number entry, plain or in the locale of `ctx` (may be null).
bool readNumberEntry(const CTX* ctx, std::string_view text, double& v);
// A date entry, ISO (its time in `t`) or in the locale of `ctx` (may be
// null; the time is then midnight).
bool readDateEntry(const CTX* ctx, std::string_view text, VDATE& d, VTIME& t);

}  // namespace engine
