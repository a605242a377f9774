// The framework's own texts (the messages of dialog data exchange), by
// string id. They are looked up in the program's string table first
// (string_lookup.h), so the table can give them in another language; the
// framework's English text stands where it has none.
#pragma once

#include <QString>

#include "platform/framework/types.h"

namespace framework {

// "%1" and "%2" are filled with QString::arg, so a string table that gives
// its own text for one of these ids writes them the same way.
enum FrameworkString : UINT {
  IDS_PARSE_INT = 61800,          // "Please enter an integer."
  IDS_PARSE_UINT = 61801,         // "Please enter a positive integer."
  IDS_PARSE_REAL = 61802,         // "Please enter a number."
  IDS_PARSE_INT_RANGE = 61803,    // "Please enter an integer between %1 and %2."
  IDS_PARSE_REAL_RANGE = 61804,   // "Please enter a number between %1 and %2."
  IDS_PARSE_STRING_SIZE = 61805,  // "Please enter no more than %1 characters."
};

// The string table's text of `id`, else the framework's own, else empty.
QString LoadFrameworkString(UINT id);

}  // namespace framework
