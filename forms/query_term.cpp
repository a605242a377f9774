// Query boxes: quoting a browsed term.
#include "forms/query_term.h"

#include <QString>
#include <string_view>

namespace {

constexpr std::string_view kSeparators = "!&/:()={}<>*\"'\\@";
constexpr std::string_view kEscaped = "*\"\\";
// The index keeps at most this many characters of an entry; a longer term
// was cut there and its star asks for what starts with it.
constexpr size_t kIndexedChars = 250;

}  // namespace

int frmQuoteQueryTerm(std::string& term, int kind) {
  if (term.find_first_of(kSeparators) == std::string::npos) return 0;
  if (term.find_first_of(kEscaped) != std::string::npos) {
    const bool keepLastStar = !term.empty() && term.back() == '*' &&
                              QString::fromStdString(term).toStdU32String().size() == kIndexedChars;
    std::string escaped;
    escaped.reserve(term.size() + 8);
    for (size_t i = 0; i < term.size(); ++i) {
      const char c = term[i];
      const bool lastStar = keepLastStar && i + 1 == term.size();
      if (kEscaped.find(c) != std::string_view::npos && !(c == '*' && (kind == QTARGET_SETS_BOX || lastStar)))
        escaped += '\\';
      escaped += c;
    }
    term = std::move(escaped);
  }
  term = '"' + term + '"';
  return 1;
}
