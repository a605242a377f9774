// Texts by string id for the framework: the program's string table, reached
// through a loader the program installs at start-up, and the framework's own
// texts (the messages of dialog data exchange) where the table has none.
// User-interface thread only.
#pragma once

#include <QString>
#include <functional>

#include "platform/framework/types.h"

namespace framework {

// The framework's own texts. "%1" and "%2" are filled with QString::arg, so
// a program's table that gives its own text for one of these ids writes
// them the same way.
enum FrameworkString : UINT {
  IDS_PARSE_INT = 61800,          // "Please enter an integer."
  IDS_PARSE_UINT = 61801,         // "Please enter a positive integer."
  IDS_PARSE_REAL = 61802,         // "Please enter a number."
  IDS_PARSE_INT_RANGE = 61803,    // "Please enter an integer between %1 and %2."
  IDS_PARSE_REAL_RANGE = 61804,   // "Please enter a number between %1 and %2."
  IDS_PARSE_STRING_SIZE = 61805,  // "Please enter no more than %1 characters."
};

// Answers the text of a string id, or an empty text when it has none.
using StringLoader = std::function<QString(UINT id)>;

// Installs the program's loader (an empty one removes it).
void SetStringLoader(StringLoader loader);

// The text of `id`: the installed loader's when it has one, else the
// framework's own text, else empty.
QString LoadString(UINT id);

}  // namespace framework
