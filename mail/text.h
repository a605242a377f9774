// The string list and the small text utilities the mail stack shares: token
// splitting and trimming of zero-terminated texts.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

class CUT_StringList {
 public:
  virtual ~CUT_StringList() { ClearList(); }
  int AddString(const char* text);
  int ClearList();
  int GetCount() const { return static_cast<int>(items_.size()); }
  // The index-th text (from 0), or null past the end.
  const char* GetString(int index) const;

 private:
  // A deque keeps the texts in place while more are added, so a pointer
  // from GetString stays valid until the list is cleared.
  std::deque<std::string> items_;
};

// Copies the index-th token of `text` (split at runs of any character of
// `seps`; empty tokens do not count) into `out`. A non-zero `quote` switches
// the separators off between two of its occurrences; the quotes stay in the
// token. 0 when found, 1 otherwise (the output is left empty).
int mailGetToken(const char* text, const char* seps, int index, char* out, int size, char quote = 0);
// The token as a number (atol of at most 59 characters); 1 when missing.
int mailGetTokenNumber(const char* text, const char* seps, int index, long* number);
int mailCountTokens(const char* text, const char* seps);
// Trailing, then leading blanks (spaces only) removed in place.
void mailTrimSpaces(char* text);
// Each of the last two characters that is a CR or LF becomes the end of the
// text (so "ab\rX" loses the X too, as callers have always seen it).
void mailTrimCrLf(char* text);
bool mailEndsWithLineBreak(const char* text);
