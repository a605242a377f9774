// The framework's own texts, behind the program's string table.
#include "platform/framework/resource_strings.h"

#include "platform/framework/string_lookup.h"

namespace framework {
namespace {

// Answers a message id with its text in two steps: the program's string table is asked first, and
// a linear search of the built-in English pairs follows when that gives nothing.
struct OwnString {
  UINT id;
  const char* text;
};

constexpr OwnString kOwnStrings[] = {
    {IDS_PARSE_INT, "Please enter an integer."},
    {IDS_PARSE_UINT, "Please enter a positive integer."},
    {IDS_PARSE_REAL, "Please enter a number."},
    {IDS_PARSE_INT_RANGE, "Please enter an integer between %1 and %2."},
    {IDS_PARSE_REAL_RANGE, "Please enter a number between %1 and %2."},
    {IDS_PARSE_STRING_SIZE, "Please enter no more than %1 characters."},
};

}  // namespace

QString LoadFrameworkString(UINT id) {
  QString text;
  // An entry that exists but is empty counts as missing here, so the English text stands in for it
  // too.
  if (AfxLoadString(id, text) && !text.isEmpty()) return text;
  for (const OwnString& own : kOwnStrings) {
    if (own.id == id) return QString::fromUtf8(own.text);
  }
  return {};
}

}  // namespace framework
