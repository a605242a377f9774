// Engine values (internal): the field types whose entries are numbers and
// dates, and the plain forms of numbers and dates that read the same for
// every textbase and every user (the forms automatic values are stored in).
// Reading by a textbase's rules or a user's locale is value_reader.h's.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/intl.h"

namespace engine {

// Field types whose entries are numbers (Number, Computed Number, Automatic
// Number) and dates (Date, Computed Date, Automatic Date).
bool isNumberType(uint8_t fieldType);
bool isDateType(uint8_t fieldType);

// "1234.5", "-3", "+2e3": a number written the C way, the whole text.
bool readPlainNumber(std::string_view text, double& v);
// "yyyy-mm-dd", optionally followed by " hh:mm" or " hh:mm:ss" (or "T").
bool readIsoDateTime(std::string_view text, VDATE& d, VTIME& t);

}  // namespace engine
