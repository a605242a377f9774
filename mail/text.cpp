/*
 * Splits, counts and trims zero-terminated texts, and keeps a list of text copies. Token work
 * rests on one scanner, eachToken, which hands each token's start and length to a callback:
 * mailGetToken ends the scan at the wanted index, while mailCountTokens lets it run to the end.
 * The trimming functions shorten the caller's buffer in place.
 */
#include "mail/text.h"

#include <cstdlib>
#include <cstring>

int CUT_StringList::AddString(const char* text) {
  items_.emplace_back(text ? text : "");
  return 1;
}

int CUT_StringList::ClearList() {
  items_.clear();
  return 1;
}

const char* CUT_StringList::GetString(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return items_[static_cast<size_t>(index)].c_str();
}

namespace {

// Calls found(start, length) for each token in order; stops when it answers
// true. Answers whether it stopped early.
template <class F>
bool eachToken(const char* text, const char* seps, char quote, F found) {
  // With blank as separator and a double quote as `quote`, a "b c" d gives three tokens: a, "b c"
  // and d. A quote that is never closed takes the rest of the text into its token.
  const char* p = text;
  while (*p) {
    while (*p && std::strchr(seps, *p)) ++p;
    if (!*p) break;
    const char* start = p;
    bool quoted = false;
    while (*p) {
      if (quote && *p == quote) quoted = !quoted;
      else if (!quoted && std::strchr(seps, *p)) break;
      ++p;
    }
    if (found(start, static_cast<size_t>(p - start))) return true;
  }
  return false;
}

}  // namespace

int mailGetToken(const char* text, const char* seps, int index, char* out, int size, char quote) {
  if (out && size > 0) out[0] = 0;
  if (!text || !seps || index < 0) return 1;
  int seen = 0;
  int result = 1;
  eachToken(text, seps, quote, [&](const char* start, size_t length) {
    // The scan ends at the wanted token even when it does not fit, so the result stays 1 and `out`
    // stays empty rather than holding a cut token.
    if (seen++ != index) return false;
    if (out && size > 0 && length + 1 <= static_cast<size_t>(size)) {
      std::memcpy(out, start, length);
      out[length] = 0;
      result = 0;
    }
    return true;
  });
  return result;
}

int mailGetTokenNumber(const char* text, const char* seps, int index, long* number) {
  char token[60];
  if (mailGetToken(text, seps, index, token, sizeof token) != 0) return 1;
  if (number) *number = std::atol(token);
  return 0;
}

int mailCountTokens(const char* text, const char* seps) {
  if (!text || !seps) return 0;
  int count = 0;
  eachToken(text, seps, 0, [&](const char*, size_t) {
    ++count;
    return false;
  });
  return count;
}

void mailTrimSpaces(char* text) {
  if (!text) return;
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') text[--length] = 0;
  size_t lead = 0;
  while (text[lead] == ' ') ++lead;
  // The extra 1 moves the terminator too: "  ab" has length 4 and lead 2, so 3 bytes move.
  if (lead) std::memmove(text, text + lead, length - lead + 1);
}

void mailTrimCrLf(char* text) {
  if (!text) return;
  size_t length = std::strlen(text);
  // The length is measured once, so cutting at the last but one character does not hide the last
  // from the second pass.
  for (size_t back = 2; back >= 1; --back) {
    if (length >= back && (text[length - back] == '\r' || text[length - back] == '\n')) {
      text[length - back] = 0;
    }
  }
}

bool mailEndsWithLineBreak(const char* text) {
  if (!text || !*text) return false;
  char last = text[std::strlen(text) - 1];
  return last == '\r' || last == '\n';
}
