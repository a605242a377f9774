// Engine queries (internal): the query words and the character classes of
// query text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::query {

// The query words a parse uses (the context's, or these English ones).
struct QueryWords {
  std::string_view lead = "find";
  std::string_view all = "findall";
  std::string_view andWord = "and";
  std::string_view orWord = "or";
  std::string_view notWord = "not";
  std::string_view relation = "CT";
  std::string_view deferred = "getdeferred";
};

enum class Keyword : uint8_t { None, Lead, All, And, Or, Not, Relation, Deferred };

// The query words case-folded once, for matching words of a query text.
class KeywordTable {
 public:
  explicit KeywordTable(const QueryWords& words);
  // The query word `word` is (without regard to case); None for any other
  // word, and for every word when a query word is empty.
  Keyword Find(std::u32string_view word) const;
  const QueryWords& Words() const { return words_; }

 private:
  QueryWords words_;
  std::array<std::u32string, 7> folded_;  // by Keyword - 1
};

// A blank between words: space, tab, CR, LF, VT, FF. The no-break space
// U+00A0 is never a blank (it joins the words of a pasted term).
bool isBlank(char32_t c);
// One of the sixteen characters that have a meaning in query text:
// ! & / : ( ) = { } < > * " ' \ @
bool isSpecial(char32_t c);
// A character of a field name's words: neither a blank nor special.
inline bool isNameChar(char32_t c) { return !isBlank(c) && !isSpecial(c); }

// Unicode simple case folding of one character.
char32_t foldChar(char32_t c);
// UTF-8 text decoded (malformed bytes become U+FFFD).
std::u32string decode(std::string_view text);

}  // namespace engine::query
