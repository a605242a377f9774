// Engine import: the reader of delimited text, row by row. A row ends at
// the record token (any line end when that token is a line end) outside
// quotes; values are separated by the field token; a value that begins
// with the quote token runs to the next quote token not doubled (a doubled
// one is one quote) and may hold line ends and tokens; the entry token
// separates entries (kept as 0x1F) in quoted and bare values alike; a line
// beginning with the comment token, and a blank line, between rows is
// passed over. A line break inside a value is kept as CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct DelimitedTokens {
  std::string record, field, entry, quote, comment;
};

struct DelimitedRow {
  std::vector<std::string> values;
  uint32_t line = 0;       // the line the row begins on (from 1)
  std::string raw;         // the row as it stood, with its record token
  bool openQuote = false;  // a quoted value still open at the end of the text
  // Empty lines passed over before the row (or before the end, when there
  // is no row left), where rows are lines: a caller that accounts for every
  // line names them.
  std::vector<uint32_t> emptyLinesBefore;
};

// The length of a line end ("\r\n", "\n" or "\r") at `pos`, 0 when none.
size_t LineEndAt(std::string_view text, size_t pos);

class DelimitedReader {
 public:
  // The text must outlive the reader.
  DelimitedReader(std::string_view text, DelimitedTokens tokens);
  // The next row; false at the end of the text. A row whose quote is still
  // open at the end is given with openQuote set and its first line as raw,
  // and reading resumes on the line after it.
  bool ReadRow(DelimitedRow& row);
  size_t Position() const { return pos_; }

  // For a caller that gives the text a window at a time: where the reader
  // stands, to read a row again once the window holds more; and the text
  // moved or grown, the reader now at `pos` of it.
  struct State {
    size_t pos;
    uint32_t line;
  };
  State Save() const { return {pos_, line_}; }
  void Restore(State state) {
    pos_ = state.pos;
    line_ = state.line;
  }
  void Rebase(std::string_view text, size_t pos) {
    text_ = text;
    pos_ = pos;
  }

 private:
  bool At(size_t pos, std::string_view token) const {
    return !token.empty() && text_.compare(pos, token.size(), token) == 0;
  }

  std::string_view text_;
  DelimitedTokens t_;
  bool recordIsLineEnd_ = true;
  size_t pos_ = 0;
  uint32_t line_ = 1;
};

}  // namespace engine
