// Engine queries (internal): the query words and the character classes of
// query text.
#include "engine/src/query/words.h"

#include <unicode/uchar.h>

#include "engine/src/utf8.h"

namespace engine::query {

namespace {

std::u32string foldWord(std::string_view word) {
  std::u32string out = decode(word);
  for (char32_t& c : out) c = foldChar(c);
  return out;
}

}  // namespace

KeywordTable::KeywordTable(const QueryWords& words)
    : words_(words),
      folded_{foldWord(words.lead), foldWord(words.all), foldWord(words.andWord), foldWord(words.orWord),
              foldWord(words.notWord), foldWord(words.relation), foldWord(words.deferred)} {}

Keyword KeywordTable::Find(std::u32string_view word) const {
  if (word.empty()) return Keyword::None;
  for (size_t i = 0; i < folded_.size(); ++i) {
    const std::u32string& k = folded_[i];
    if (k.size() != word.size()) continue;
    size_t j = 0;
    while (j < k.size() && foldChar(word[j]) == k[j]) ++j;
    if (j == k.size()) return static_cast<Keyword>(i + 1);
  }
  return Keyword::None;
}

bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool isSpecial(char32_t c) {
  switch (c) {
    case '!': case '&': case '/': case ':': case '(': case ')': case '=': case '{':
    case '}': case '<': case '>': case '*': case '"': case '\'': case '\\': case '@':
      return true;
    default:
      return false;
  }
}

char32_t foldChar(char32_t c) { return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)); }

std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) out.push_back(utf8Next(text, pos));
  return out;
}

}  // namespace engine::query
