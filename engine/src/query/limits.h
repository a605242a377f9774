// Engine queries (internal): the limits of what one query may ask, checked
// while parsing so that no text can make a search run for minutes or take
// gigabytes, and the characters a search may not hold.
//
// The limits are far beyond what a person types or a query screen, a menu
// screen, a saved set or the thesaurus pages write (engine/README.md says
// which): a query over them is refused with a query error at the place it
// starts, before anything is looked up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct STATEMENT;

namespace engine::query {

constexpr size_t kMaxQueryChars = 65536;   // characters of the whole text
constexpr size_t kMaxQueryTerms = 1000;    // terms (words, quoted texts, set references) of the whole query
constexpr size_t kMaxPhraseWords = 256;    // words of one quoted text

// Parse-error string ids of the limits (texts in resources/strings/en/engine.txt).
enum : uint16_t {
  QE_TOO_LONG = 16501,        // the text is longer than kMaxQueryChars
  QE_TOO_MANY_TERMS = 16502,  // more than kMaxQueryTerms terms
  QE_LONG_PHRASE = 16503,     // a quoted text of more than kMaxPhraseWords words
  QE_CONTROL_CHAR = 16504,    // a control character (NUL among them) outside the blanks
};

// The text as a whole, before it is read: its length and its characters
// (tab, line ends, VT and FF are blanks; every other C0 control and DEL is
// refused). Throws QueryFailure.
void checkQueryText(std::string_view text);

// The parsed tree: the number of its terms and the words of each quoted
// text. Throws QueryFailure naming the first term past a limit.
void checkQuerySize(const STATEMENT& statement);

}  // namespace engine::query
