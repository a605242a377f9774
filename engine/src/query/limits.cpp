// Engine queries: the limits of one query (limits.h).
#include "engine/src/query/limits.h"

#include <unicode/uchar.h>

#include <cstdio>
#include <string>

#include "engine/query.h"
#include "engine/src/query/lexer.h"
#include "engine/src/query/words.h"
#include "engine/src/utf8.h"

namespace engine::query {

namespace {

[[noreturn]] void fail(uint16_t id, size_t position, std::string text) {
  throw QueryFailure{ParseError{id, static_cast<uint32_t>(position), std::move(text)}};
}

// The isBlank test keeps tab and line ends out of the refused range below 0x20.
bool isControl(char32_t c) { return (c < 0x20 && !isBlank(c)) || c == 0x7F; }

// Words of a text as the word index cuts them, counted from above: every
// run of letters and digits is at least one word.
size_t wordCount(std::string_view text) {
  size_t words = 0;
  bool inWord = false;
  for (size_t pos = 0; pos < text.size();) {
    const bool letter = u_isalnum(static_cast<UChar32>(utf8Next(text, pos)));
    // A word counts only where a run begins, so "rock-n-roll" gives 3 and a text of punctuation
    // alone gives 0.
    if (letter && !inWord) ++words;
    inWord = letter;
  }
  return words;
}

// One object walks the whole tree, left before right and members in order, so the count spans all
// clauses and the failure names the earliest excess term in the text.
class SizeCheck {
 public:
  void Statement(const STATEMENT& s) {
    if (s.terms) Term(*s.terms);
    if (s.left) Statement(*s.left);
    if (s.right) Statement(*s.right);
    for (const auto& m : s.members) Statement(*m);
  }

 private:
  void Term(const QTERM& t) {
    if (t.kind == QK_TERM || t.kind == QK_TRUNCATED || t.kind == QK_SET_REF) {
      // Operator nodes are not counted, so the range a:b adds two. The 1000th term passes and the
      // 1001st throws.
      if (++terms_ > kMaxQueryTerms) fail(QE_TOO_MANY_TERMS, t.position, std::to_string(kMaxQueryTerms));
      if ((t.flags & QTF_QUOTED) && wordCount(t.value) > kMaxPhraseWords)
        fail(QE_LONG_PHRASE, t.position, std::to_string(kMaxPhraseWords));
    }
    if (t.left) Term(*t.left);
    if (t.right) Term(*t.right);
    for (const auto& m : t.members) Term(*m);
  }

  size_t terms_ = 0;
};

}  // namespace

void checkQueryText(std::string_view text) {
  size_t chars = 0;
  for (size_t pos = 0; pos < text.size(); ++chars) {
    // Tested before decoding: exactly 65536 characters pass, and a longer text is refused without
    // reading the rest.
    if (chars == kMaxQueryChars) fail(QE_TOO_LONG, chars, std::to_string(kMaxQueryChars));
    const char32_t c = utf8Next(text, pos);
    if (isControl(c)) {
      // Refused codes are at most 0x7F, so the result, such as U+0007, takes six characters and a
      // terminator.
      char code[8];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      fail(QE_CONTROL_CHAR, chars, code);
    }
  }
}

void checkQuerySize(const STATEMENT& statement) { SizeCheck().Statement(statement); }

}  // namespace engine::query
