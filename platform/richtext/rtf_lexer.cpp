// Rich text: the RTF tokenizer.
#include "platform/richtext/rtf_lexer.h"

namespace richtext {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for anything but a hex digit, which is how next() knows where the digits after "\'"
// stop.
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The `word` of a token is a view into the input, not a copy, so the input's bytes must outlive
// the tokens.
RtfToken RtfLexer::next() {
  RtfToken token;
  // Line ends in RTF text are for people reading the file; they mean nothing.
  while (m_pos < m_in.size() && (m_in[m_pos] == '\r' || m_in[m_pos] == '\n')) ++m_pos;
  if (m_pos >= m_in.size()) return token;
  const char c = m_in[m_pos];
  if (c == '{' || c == '}') {
    token.kind = c == '{' ? RtfToken::Kind::GroupStart : RtfToken::Kind::GroupEnd;
    ++m_pos;
    return token;
  }
  if (c != '\\') {
    const qsizetype start = m_pos;
    // A line end stops the run and the next call skips it, so text wrapped over two lines comes
    // out as two Text tokens.
    while (m_pos < m_in.size()) {
      const char t = m_in[m_pos];
      if (t == '\\' || t == '{' || t == '}' || t == '\r' || t == '\n') break;
      ++m_pos;
    }
    token.kind = RtfToken::Kind::Text;
    token.word = m_in.sliced(start, m_pos - start);
    return token;
  }
  ++m_pos;  // the backslash
  if (m_pos >= m_in.size()) return token;  // a backslash at the very end: nothing more
  const char next = m_in[m_pos];
  if (next == '\'') {
    ++m_pos;
    int value = 0;
    int digits = 0;
    // "\'e9" gives 14 * 16 + 9 = 233; two digits reach at most 255, so the value fits the byte.
    while (digits < 2 && m_pos < m_in.size() && hexValue(m_in[m_pos]) >= 0) {
      value = value * 16 + hexValue(m_in[m_pos++]);
      ++digits;
    }
    if (digits < 2) {  // "\'" without its two hex digits: an unknown symbol, read as nothing
      token.kind = RtfToken::Kind::Symbol;
      token.symbol = '\'';
      return token;
    }
    token.kind = RtfToken::Kind::Hex;
    token.byte = static_cast<uint8_t>(value);
    return token;
  }
  // A CR or LF after the backslash is taken here as the symbol, before the skipping of line ends
  // could drop it; the reader makes a paragraph end of it.
  if (!isLetter(next)) {
    token.kind = RtfToken::Kind::Symbol;
    token.symbol = next;
    ++m_pos;
    return token;
  }
  const qsizetype start = m_pos;
  while (m_pos < m_in.size() && isLetter(m_in[m_pos])) ++m_pos;
  token.kind = RtfToken::Kind::Word;
  token.word = m_in.sliced(start, m_pos - start);
  // A minus without a digit after it stays in the input as text.
  const bool negative = m_pos + 1 < m_in.size() && m_in[m_pos] == '-' && isDigit(m_in[m_pos + 1]);
  if (negative) ++m_pos;
  if (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
    int64_t value = 0;
    while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
      // Past the limit the digits are still consumed but no longer added, so a long number neither
      // overflows nor leaves digits behind as text.
      if (value <= kMaxParam) value = value * 10 + (m_in[m_pos] - '0');
      ++m_pos;
    }
    if (value > kMaxParam) value = kMaxParam;
    token.hasParam = true;
    token.param = static_cast<int>(negative ? -value : value);
  }
  // Just one blank is taken: a second one is text, or for "\binN" the first data byte.
  if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;  // the delimiter belongs to the word
  return token;
}

void RtfLexer::skipBytes(int count) {
  if (count <= 0) return;
  m_pos = std::min<qsizetype>(m_in.size(), m_pos + count);
}

}  // namespace richtext
