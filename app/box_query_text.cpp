// The clause text of a query box.
#include "app/box_query_text.h"

#include <QChar>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/query.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The code point at `pos` (UTF-8) and the length of its bytes.
char32_t CodePointAt(const std::string& text, size_t pos, size_t& bytes) {
  // The lead byte gives the length; a sequence cut off by the end of the text counts as one byte,
  // so no read passes the end. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives U+00E9.
  const auto b = static_cast<unsigned char>(text[pos]);
  size_t count = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  if (pos + count > text.size()) count = 1;
  char32_t c = count == 1 ? b : b & (0xFF >> (count + 1));
  for (size_t i = 1; i < count; ++i) c = (c << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
  bytes = count;
  return c;
}

}  // namespace

void fwAppendBoxQueryText(const CDBCtx& dbctx, std::string_view text, std::string& query) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  std::string buffer(text.substr(start));
  if (!buffer.empty() && (buffer[0] == '<' || buffer[0] == '=' || buffer[0] == '>')) {
    query += ' ';
  } else {
    query += ' ';
    if (dbctx.Ctx()) query += dbctx.Ctx()->QueryRelationWord;
    query += ' ';
  }
  const bool closeQuote = qPrepQuotedString(buffer) != 0;

  int depth = 0;
  bool quoted = false;
  size_t wordStart = std::string::npos;
  // A word ends at the first character after it, or at the end of the text.
  auto endWord = [&](size_t end) {
    if (wordStart == std::string::npos) return end;
    const size_t begin = wordStart;
    wordStart = std::string::npos;
    if (!qIsKeyWord(dbctx, std::string_view(buffer).substr(begin, end - begin), 1)) return end;
    // The closing quote goes in first so that `begin` stays valid. For a word from 4 to 7 the
    // returned 9 is where the character after it now stands.
    buffer.insert(end, 1, '"');
    buffer.insert(begin, 1, '"');
    return end + 2;
  };
  size_t pos = 0;
  while (pos < buffer.size()) {
    size_t bytes = 1;
    const char32_t c = CodePointAt(buffer, pos, bytes);
    const bool letter = !quoted && c != '\\' && QChar::isLetter(c);
    if (!letter) pos = endWord(pos);
    if (c == '\\') {
      // An escaped quote is stepped over whole, so it neither opens nor closes quoting; a
      // backslash before other characters is passed alone.
      const char next = pos + 1 < buffer.size() ? buffer[pos + 1] : '\0';
      pos += (next == '"' || next == '*' || next == '\\') ? 2 : 1;
      continue;
    }
    if (quoted) {
      if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (letter && wordStart == std::string::npos) {
      wordStart = pos;
    }
    pos += bytes;
  }
  endWord(buffer.size());

  query += buffer;
  // The quote is closed before parentheses are added, or they would fall inside the quoted text.
  // "((cat" ends with depth 2 and gains "))".
  if (closeQuote) query += '"';
  if (depth > 0) query.append(static_cast<size_t>(depth), ')');
  // Stops at the first other character: "cat))" loses both, while "a)b" keeps its own because the
  // query ends in b.
  for (; depth < 0 && !query.empty() && query.back() == ')'; ++depth) query.pop_back();
}
