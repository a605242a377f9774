// Engine queries (internal): reading the pieces of a query text.
//
// The lexer walks the text by characters (positions count characters) and
// reads what the grammar asks for at the cursor: blanks, words, keywords,
// proximity operators, terms (plain, in double quotes, in apostrophes),
// set references and apostrophe names. A piece it cannot read ends the
// parse with a QueryFailure naming the string id and the position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/query.h"
#include "engine/src/query/words.h"

namespace engine::query {

// Parse-error string ids (the texts are in resources/strings/en/engine.txt).
enum : uint16_t {
  QE_UNKNOWN_FIELD = 16454,
  QE_NOT_LINK = 16455,
  QE_NOT_LINKED_FIELD = 16456,
  QE_MISSING_FIELD = 16457,
  QE_MISSING_TERM = 16458,
  QE_UNCLOSED_QUOTE = 16459,
  QE_UNCLOSED_APOSTROPHE = 16460,
  QE_UNCLOSED_PAREN = 16461,
  QE_UNCLOSED_BRACE = 16462,
  QE_MISSING_SET_NAME = 16463,
  QE_UNEXPECTED = 16464,
  QE_KEYWORD = 16465,
  QE_STAR = 16466,
  QE_EMPTY = 16467,
  QE_TOO_DEEP = 16468,
  QE_DISTANCE = 16469,
};

struct ParseError {
  uint16_t stringId = 0;   // QE_*
  uint32_t position = 0;   // character offset in the query text (0-based)
  std::string text;        // the offending name or word; empty when none
};

// Thrown inside the parser only; parseQuery turns it into a ParseError.
struct QueryFailure {
  ParseError error;
};

class Lexer {
 public:
  static constexpr char32_t kEnd = 0x110000;  // past the text: no character

  Lexer(std::string_view text, const KeywordTable& keywords);

  size_t Pos() const { return pos_; }
  void Seek(size_t pos) { pos_ = pos; }
  bool AtEnd() const { return pos_ >= chars_.size(); }
  char32_t At(size_t i) const { return i < chars_.size() ? chars_[i] : kEnd; }
  char32_t Peek() const { return At(pos_); }
  void SkipBlanks();
  // Position of the first character at or after `from` that is not a blank.
  size_t AfterBlanks(size_t from) const;
  // The original bytes of characters [from, to).
  std::string Slice(size_t from, size_t to) const;

  // End of the run of name characters (field names) starting at `from`.
  size_t NameWordEnd(size_t from) const;
  // End of the plain word starting at `from`: the characters a term may
  // hold unquoted (escapes kept; a date written with slashes is one word).
  size_t TermWordEnd(size_t from) const;
  // The query word that the plain word at `from` is (None for any other).
  Keyword KeywordAt(size_t from) const;
  // The plain word at `from` has the proximity form p<n> or w<n>; `end`
  // gets its end.
  bool IsProximityForm(size_t from, size_t* end = nullptr) const;
  // Reads the proximity operator at the cursor: QT_NEAR or QT_WITHIN, with
  // its distance in LastDistance().
  uint16_t ReadProximity();
  uint16_t LastDistance() const { return lastDistance_; }
  // A proximity form at `from` followed by the start of an operand: then it
  // is an operator, not a word.
  bool ProximityOperatorAt(size_t from) const;
  // The text at `from` can start an operand of a term expression.
  bool StartsOperand(size_t from) const;
  // The text at `from` can start a term (a member of a word sequence).
  bool StartsTerm(size_t from) const;

  // Reads the term at the cursor: a plain word, a text in double quotes or
  // apostrophes, or "*"; each may end with "*" (truncation).
  std::unique_ptr<QTERM> ReadTerm();
  // Reads "{name}" at the cursor.
  std::unique_ptr<QTERM> ReadSetRef();
  // Reads 'name' at the cursor; the name without its apostrophes.
  std::string ReadApostropheName();

  // What stands at `at`, for a message: the plain word, or one character.
  std::string WhatIsAt(size_t at) const;
  [[noreturn]] void Fail(uint16_t stringId, size_t at, std::string text = {}) const;
  // Fails on what stands at `at`: a query word out of place, else
  // QE_UNEXPECTED (QE_MISSING_TERM at the end).
  [[noreturn]] void FailAt(size_t at) const;

 private:
  bool IsDateSlash(size_t wordStart, size_t slash) const;
  std::unique_ptr<QTERM> ReadPlainWord();
  std::unique_ptr<QTERM> ReadQuoted();
  std::unique_ptr<QTERM> ReadInApostrophes();
  void ReadTruncation(QTERM& term);

  std::string_view text_;
  const KeywordTable& keywords_;
  std::u32string chars_;
  std::vector<size_t> offsets_;  // byte offset of each character, and the text's size at the end
  size_t pos_ = 0;
  uint16_t lastDistance_ = 0;
};

}  // namespace engine::query
