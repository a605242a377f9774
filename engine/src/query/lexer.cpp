// Engine queries (internal): reading the pieces of a query text.
#include "engine/src/query/lexer.h"

#include "engine/src/utf8.h"

namespace engine::query {

namespace {

constexpr char32_t kNoBreakSpace = 0x00A0;

// Characters that end a plain word of a term (outside escapes).
bool endsTermWord(char32_t c) {
  if (isBlank(c)) return true;
  // The apostrophe, "=", "<", ">" and "#" are absent, so don't and a=b each read as one word;
  // those signs count only where a term or operand starts.
  switch (c) {
    case '!': case '&': case '/': case ':': case '(': case ')': case '{': case '}': case '*': case '"':
      return true;
    default:
      return false;
  }
}

bool isEscaped(char32_t c) { return c == '"' || c == '*' || c == '\\'; }
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

// The value of a written term: escapes resolved, no-break spaces as blanks.
std::string termValue(std::u32string_view chars) {
  std::string out;
  for (size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    // A backslash is dropped only before a quote, a star or another backslash; a\b keeps it, and
    // so does a word ending in one.
    if (c == '\\' && i + 1 < chars.size() && isEscaped(chars[i + 1])) c = chars[++i];
    utf8Append(out, c == kNoBreakSpace ? U' ' : c);
  }
  return out;
}

// A text in apostrophes written as the same text in double quotes.
std::string escapeForQuotes(std::u32string_view chars) {
  std::string out;
  for (char32_t c : chars) {
    if (isEscaped(c)) out.push_back('\\');
    utf8Append(out, c);
  }
  return out;
}

// The result is a view into the caller's characters and must not outlive them.
std::u32string_view trimBlanks(std::u32string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A set's name from the text between braces: without outer blanks and,
// when it was typed in double quotes, without them (an escaped quote inside
// stands for a quote).
std::string setName(std::u32string_view chars) {
  std::u32string_view name = trimBlanks(chars);
  // Declared outside the block because name may end up as a view into it, read by the loop at the
  // end.
  std::u32string unquoted;
  if (name.size() >= 2 && name.front() == '"') {
    size_t i = 1;
    for (; i < name.size() && name[i] != '"'; ++i) {
      if (name[i] == '\\' && i + 1 < name.size() && name[i + 1] == '"') ++i;
      unquoted.push_back(name[i]);
    }
    // For "a" with its quotes, i stops at 2, the last index, and the quotes go. For "a" b the
    // closing quote is not last, so the name stays as typed.
    if (i == name.size() - 1) name = trimBlanks(unquoted);  // the quotes enclose the whole name
  }
  std::string out;
  for (char32_t c : name) utf8Append(out, c);
  return out;
}

}  // namespace

Lexer::Lexer(std::string_view text, const KeywordTable& keywords) : text_(text), keywords_(keywords) {
  chars_.reserve(text.size());
  offsets_.reserve(text.size() + 1);
  for (size_t pos = 0; pos < text.size();) {
    offsets_.push_back(pos);
    chars_.push_back(utf8Next(text, pos));
  }
  // One entry more than there are characters, so a slice up to the end has an offset too. For
  // "é=1" the offsets are 0, 2, 3 and 4, as é takes two bytes in UTF-8.
  offsets_.push_back(text.size());
}

void Lexer::SkipBlanks() { pos_ = AfterBlanks(pos_); }

size_t Lexer::AfterBlanks(size_t from) const {
  while (from < chars_.size() && isBlank(chars_[from])) ++from;
  return from;
}

// Takes character indexes and returns the bytes as typed, escapes included. Indexes past the end
// are clamped, and an end before the start gives an empty text rather than a wrapped length.
std::string Lexer::Slice(size_t from, size_t to) const {
  from = std::min(from, chars_.size());
  to = std::min(std::max(to, from), chars_.size());
  return std::string(text_.substr(offsets_[from], offsets_[to] - offsets_[from]));
}

size_t Lexer::NameWordEnd(size_t from) const {
  while (from < chars_.size() && isNameChar(chars_[from])) ++from;
  return from;
}

// Returns the start itself when no word begins there; callers test for that to tell an empty word.
size_t Lexer::TermWordEnd(size_t from) const {
  size_t i = from;
  while (i < chars_.size()) {
    const char32_t c = chars_[i];
    if (c == '\\' && isEscaped(At(i + 1))) {
      i += 2;
      continue;
    }
    // Has to come before the test for ending characters, since "/" is one of them and would cut
    // the date after its first number.
    if (c == '/' && IsDateSlash(from, i)) {
      // The rest of the date: digits, "/", digits.
      i += 1;
      while (isDigit(At(i))) ++i;
      i += 1;
      while (isDigit(At(i))) ++i;
      break;
    }
    if (endsTermWord(c)) break;
    ++i;
  }
  return i;
}

// A "/" inside a date written d/d/d (such as 12/31/2020): digits before it
// from the word's start, then digits, "/", digits, and the end of the word.
bool Lexer::IsDateSlash(size_t wordStart, size_t slash) const {
  if (slash == wordStart) return false;
  for (size_t i = wordStart; i < slash; ++i)
    if (!isDigit(chars_[i])) return false;
  size_t i = slash + 1;
  if (!isDigit(At(i))) return false;
  while (isDigit(At(i))) ++i;
  if (At(i) != '/' || !isDigit(At(i + 1))) return false;
  i += 1;
  while (isDigit(At(i))) ++i;
  // The last number must end the word: in 1/2/3a the "a" follows it, so this is no date and the
  // word ends before the first "/". Only the shape counts, so 99/99/9 passes.
  return At(i) == kEnd || endsTermWord(At(i));
}

Keyword Lexer::KeywordAt(size_t from) const {
  const size_t end = TermWordEnd(from);
  // A start past the text comes back unchanged from TermWordEnd; the clamps then give an empty
  // word, where substr would throw.
  return keywords_.Find(std::u32string_view(chars_).substr(std::min(from, chars_.size()), end - std::min(from, end)));
}

bool Lexer::IsProximityForm(size_t from, size_t* end) const {
  const char32_t c = At(from);
  if (c != 'p' && c != 'P' && c != 'w' && c != 'W') return false;
  const size_t e = TermWordEnd(from);
  // The letter needs at least one digit after it, so a lone w or p stays an ordinary word.
  if (e < from + 2) return false;
  for (size_t i = from + 1; i < e; ++i)
    if (!isDigit(chars_[i])) return false;
  if (end) *end = e;
  return true;
}

uint16_t Lexer::ReadProximity() {
  const size_t start = pos_;
  size_t end = 0;
  if (!IsProximityForm(start, &end)) FailAt(start);
  uint32_t n = 0;
  for (size_t i = start + 1; i < end; ++i) {
    n = n * 10 + (chars_[i] - '0');
    // Checked after each digit, so n never exceeds 655359 and cannot wrap, however many digits are
    // typed. w65535 is accepted, w65536 fails.
    if (n > 0xFFFF) Fail(QE_DISTANCE, start, Slice(start, end));
  }
  pos_ = end;
  // The distance is handed over here, apart from the returned token; the next proximity operator
  // overwrites it.
  lastDistance_ = static_cast<uint16_t>(n);
  return (chars_[start] == 'p' || chars_[start] == 'P') ? QT_NEAR : QT_WITHIN;
}

bool Lexer::ProximityOperatorAt(size_t from) const {
  size_t end = 0;
  // Without an operand after it, w3 is not an operator, so StartsTerm can take it as a word to
  // search. In "a w3 w4 b", w3 is a term and w4 the operator.
  return IsProximityForm(from, &end) && StartsOperand(AfterBlanks(end));
}

bool Lexer::StartsOperand(size_t from) const {
  const char32_t c = At(from);
  switch (c) {
    case '"': case '\'': case '*': case '(': case '{': case '=': case '<': case '>': case '#':
      return true;
    default:
      break;
  }
  if (c == kEnd || endsTermWord(c)) return false;
  const Keyword k = KeywordAt(from);
  // Of the keywords, only a relation can open an operand; any other belongs to the statement
  // around it.
  if (k != Keyword::None) return k == Keyword::Relation;
  // A proximity form here is the next operator, not an operand.
  return !IsProximityForm(from);
}

bool Lexer::StartsTerm(size_t from) const {
  const char32_t c = At(from);
  if (c == '"' || c == '\'' || c == '*') return true;
  // Narrower than StartsOperand: brackets, braces and comparison signs open an operand but not a
  // term.
  if (c == kEnd || endsTermWord(c) || c == '=' || c == '<' || c == '>' || c == '#') return false;
  return KeywordAt(from) == Keyword::None && !ProximityOperatorAt(from);
}

std::unique_ptr<QTERM> Lexer::ReadTerm() {
  switch (Peek()) {
    case '"':
      return ReadQuoted();
    case '\'':
      return ReadInApostrophes();
    case '*': {
      auto term = std::make_unique<QTERM>();
      term->kind = QK_TERM;
      term->position = static_cast<uint32_t>(pos_);
      // The star is still unread here; ReadTruncation consumes it and changes the kind to
      // QK_TRUNCATED.
      ReadTruncation(*term);
      return term;
    }
    default:
      return ReadPlainWord();
  }
}

std::unique_ptr<QTERM> Lexer::ReadPlainWord() {
  const size_t start = pos_;
  const size_t end = TermWordEnd(start);
  if (end == start) FailAt(start);
  auto term = std::make_unique<QTERM>();
  term->kind = QK_TERM;
  term->position = static_cast<uint32_t>(start);
  // The text keeps its escapes as typed, while the value has them resolved: a\*b has the value
  // a*b.
  term->text = Slice(start, end);
  term->value = termValue(std::u32string_view(chars_).substr(start, end - start));
  pos_ = end;
  ReadTruncation(*term);
  return term;
}

std::unique_ptr<QTERM> Lexer::ReadQuoted() {
  const size_t start = pos_;
  size_t i = start + 1;
  bool endsWithStar = false;  // the last character read is an unescaped "*"
  for (;; ++i) {
    const char32_t c = At(i);
    if (c == kEnd) Fail(QE_UNCLOSED_QUOTE, start);
    if (c == '"') break;
    if (c == '\\' && isEscaped(At(i + 1))) {
      ++i;
      endsWithStar = false;
    } else {
      endsWithStar = c == '*';
    }
  }
  if (i == start + 1) Fail(QE_MISSING_TERM, start);
  auto term = std::make_unique<QTERM>();
  term->kind = endsWithStar ? QK_TRUNCATED : QK_TERM;
  term->flags = QTF_QUOTED;
  term->position = static_cast<uint32_t>(start);
  // Leaves the closing star out of the text: for "ab*" the quote is at i = 4, the text ends at 3
  // and reads ab. An escaped star stays in as a character.
  const size_t textEnd = endsWithStar ? i - 1 : i;
  term->text = Slice(start + 1, textEnd);
  term->value = termValue(std::u32string_view(chars_).substr(start + 1, textEnd - start - 1));
  pos_ = i + 1;
  ReadTruncation(*term);
  return term;
}

std::unique_ptr<QTERM> Lexer::ReadInApostrophes() {
  const size_t start = pos_;
  size_t close = start + 1;
  while (close < chars_.size() && chars_[close] != '\'') ++close;
  if (close >= chars_.size()) Fail(QE_UNCLOSED_APOSTROPHE, start);
  if (close == start + 1) Fail(QE_MISSING_TERM, start);
  const std::u32string_view inside = std::u32string_view(chars_).substr(start + 1, close - start - 1);
  auto term = std::make_unique<QTERM>();
  term->kind = QK_TERM;
  term->flags = QTF_QUOTED;  // the same term in double quotes: nothing inside is special
  term->position = static_cast<uint32_t>(start);
  term->text = escapeForQuotes(inside);
  // Not termValue, because a backslash is literal here: a\* keeps its backslash in the value, and
  // the text becomes a\\\*.
  for (char32_t c : inside) utf8Append(term->value, c == kNoBreakSpace ? U' ' : c);
  pos_ = close + 1;
  ReadTruncation(*term);
  return term;
}

// A "*" right after a term truncates it (a term read as "*" alone has an
// empty text: any entry); the term must end there.
void Lexer::ReadTruncation(QTERM& term) {
  if (Peek() != '*') return;
  // A quoted term that already ended in a star inside its quotes cannot take a second one outside.
  if (term.kind == QK_TRUNCATED) Fail(QE_STAR, pos_);
  term.kind = QK_TRUNCATED;
  ++pos_;
  // Refuses ab*c and ab**, pointing at the first star; a blank or a closing parenthesis may
  // follow.
  if (TermWordEnd(pos_) > pos_ || Peek() == '*') Fail(QE_STAR, pos_ - 1);
}

std::unique_ptr<QTERM> Lexer::ReadSetRef() {
  const size_t start = pos_;
  size_t close = start + 1;
  while (close < chars_.size() && chars_[close] != '}') ++close;
  if (close >= chars_.size()) Fail(QE_UNCLOSED_BRACE, start);
  auto ref = std::make_unique<QTERM>();
  ref->kind = QK_SET_REF;
  ref->position = static_cast<uint32_t>(start);
  ref->text = Slice(start + 1, close);
  ref->value = setName(std::u32string_view(chars_).substr(start + 1, close - start - 1));
  // Both { } and {""} come to an empty name here.
  if (ref->value.empty()) Fail(QE_MISSING_SET_NAME, start);
  pos_ = close + 1;
  return ref;
}

std::string Lexer::ReadApostropheName() {
  const size_t start = pos_;
  size_t close = start + 1;
  while (close < chars_.size() && chars_[close] != '\'') ++close;
  if (close >= chars_.size()) Fail(QE_UNCLOSED_APOSTROPHE, start);
  if (close == start + 1) Fail(QE_MISSING_FIELD, start);
  pos_ = close + 1;
  return Slice(start + 1, close);
}

std::string Lexer::WhatIsAt(size_t at) const {
  if (At(at) == kEnd) return {};
  const size_t end = TermWordEnd(at);
  // Cuts a long word to 40 characters for the message; a character that starts no word, such as
  // ")", is shown by itself.
  return end > at ? Slice(at, std::min(end, at + 40)) : Slice(at, at + 1);
}

void Lexer::Fail(uint16_t stringId, size_t at, std::string text) const {
  // Throws, so callers go on without a check and their later lines may rely on what was tested.
  // The position counts characters, not bytes, and is at most the text's length.
  throw QueryFailure{ParseError{stringId, static_cast<uint32_t>(std::min(at, chars_.size())), std::move(text)}};
}

// Does not return: each path ends in Fail. Callers use it where a term was needed, and it picks
// the message by what stands there instead.
void Lexer::FailAt(size_t at) const {
  if (KeywordAt(at) != Keyword::None) Fail(QE_KEYWORD, at, WhatIsAt(at));
  if (At(at) == kEnd) Fail(QE_MISSING_TERM, at);
  Fail(QE_UNEXPECTED, at, WhatIsAt(at));
}

}  // namespace engine::query
