// Fuzz target: the query parser on arbitrary text. It must never crash,
// must end, and must report a position inside the text when it refuses;
// a text it accepts must print to a text that parses to the same tree, and
// that text must print the same again.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/src/query/limits.h"
#include "engine/src/query/parser.h"
#include "engine/src/query/printer.h"
#include "tests/engine/query_dump.h"

namespace {

using namespace engine::query;

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A small structure: two names that share a first word, a name holding a
// query word, a link field and the fields of its textbase.
class Fields : public FieldResolver {
 public:
  uint16_t Field(std::string_view name) override { return find(kFields, name); }
  bool IsLinkField(uint16_t fieldNo) override { return fieldNo == 6; }
  uint16_t LinkedField(uint16_t, std::string_view name) override { return find(kLinked, name); }

 private:
  static constexpr std::string_view kFields[] = {"Title", "Author", "Date Added", "Date", "Find Date", "Publisher",
                                                 "Term"};
  static constexpr std::string_view kLinked[] = {"Name", "City"};
  template <size_t N>
  static uint16_t find(const std::string_view (&names)[N], std::string_view name) {
    for (size_t i = 0; i < N; ++i)
      if (sameName(names[i], name)) return static_cast<uint16_t>(i + 1);
    return 0;
  }
};

size_t characters(std::string_view text) { return decode(text).size(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const KeywordTable keywords{QueryWords{}};
  Fields fields;
  for (int mode : {QP_EVALUATE, QP_SET_REFS}) {
    ParseError error;
    auto tree = parseQuery(text, keywords, fields, mode, error);
    if (!tree) {
      const bool syntax = error.stringId >= QE_UNKNOWN_FIELD && error.stringId <= QE_DISTANCE;
      const bool limit = error.stringId >= QE_TOO_LONG && error.stringId <= QE_CONTROL_CHAR;
      if (!syntax && !limit) __builtin_trap();
      if (error.position > characters(text)) __builtin_trap();
      continue;
    }
    const std::string printed = printStatement(keywords, *tree);
    auto again = parseQuery(printed, keywords, fields, mode, error);
    if (!again) __builtin_trap();
    if (testing_support::dumpStatement(*again) != testing_support::dumpStatement(*tree)) __builtin_trap();
    if (printStatement(keywords, *again) != printed) __builtin_trap();
  }
  return 0;
}
