// The framework's texts and the program's string loader.
#include "platform/framework/resource_strings.h"

#include <utility>

namespace framework {
namespace {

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

StringLoader& Loader() {
  static StringLoader loader;
  return loader;
}

}  // namespace

void SetStringLoader(StringLoader loader) { Loader() = std::move(loader); }

QString LoadString(UINT id) {
  if (const StringLoader& loader = Loader()) {
    QString text = loader(id);
    if (!text.isEmpty()) return text;
  }
  for (const OwnString& own : kOwnStrings) {
    if (own.id == id) return QString::fromUtf8(own.text);
  }
  return {};
}

}  // namespace framework
