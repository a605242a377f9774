// Engine import: the reader of delimited text.
#include "engine/src/delimited_text.h"

namespace engine {

namespace {
constexpr char kEntrySep = '\x1F';
}

// A "\r" that is the last byte counts as a line end of length 1, as no "\n" after it can be seen.
size_t LineEndAt(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  if (text[pos] == '\r') return pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
  return text[pos] == '\n' ? 1 : 0;
}

DelimitedReader::DelimitedReader(std::string_view text, DelimitedTokens tokens) : text_(text), t_(std::move(tokens)) {
  const std::string& r = t_.record;
  // With an empty token or one of these three, all three kinds of line end finish a row, even
  // mixed in one text.
  recordIsLineEnd_ = r.empty() || r == "\r\n" || r == "\n" || r == "\r";
}

bool DelimitedReader::ReadRow(DelimitedRow& row) {
  row = DelimitedRow();
  const std::string_view text = text_;
  // Blank lines and comments between rows.
  bool commentEnds = false;  // the line end met next ends a comment
  for (;;) {
    if (pos_ >= text.size()) return false;
    if (const size_t n = LineEndAt(text, pos_)) {
      if (recordIsLineEnd_ && !commentEnds) row.emptyLinesBefore.push_back(line_);
      commentEnds = false;
      pos_ += n;
      ++line_;
      continue;
    }
    if (At(pos_, t_.comment)) {
      while (pos_ < text.size() && !LineEndAt(text, pos_)) ++pos_;
      commentEnds = true;
      continue;
    }
    break;
  }
  const size_t start = pos_;
  row.line = line_;
  std::string cur;
  bool valueStart = true, inQuotes = false;
  for (;;) {
    if (pos_ >= text.size()) {
      if (inQuotes) {
        // Only this row is lost: reading resumes on its next line.
        row.openQuote = true;
        pos_ = start;
        while (pos_ < text.size() && !LineEndAt(text, pos_)) ++pos_;
        pos_ += LineEndAt(text, pos_);
        line_ = row.line + 1;
        row.values.clear();
        row.raw.assign(text.substr(start, pos_ - start));
        return true;
      }
      break;
    }
    // A quote token later in a value is plain text: a"b keeps its quote.
    if (valueStart && At(pos_, t_.quote)) {
      inQuotes = true;
      valueStart = false;
      pos_ += t_.quote.size();
      continue;
    }
    if (inQuotes && At(pos_, t_.quote)) {
      // A doubled token stays inside the quotes, so "a""b" gives a"b. After a single one the value
      // goes on bare until a field or record token: "a"b gives ab.
      if (At(pos_ + t_.quote.size(), t_.quote)) {
        cur += t_.quote;
        pos_ += 2 * t_.quote.size();
      } else {
        inQuotes = false;
        pos_ += t_.quote.size();
      }
      continue;
    }
    if (At(pos_, t_.entry)) {
      cur += kEntrySep;
      pos_ += t_.entry.size();
      valueStart = false;
      continue;
    }
    if (!inQuotes) {
      // The record token is tried before the field token, and neither is looked for inside quotes.
      const size_t end = recordIsLineEnd_ ? LineEndAt(text, pos_) : (At(pos_, t_.record) ? t_.record.size() : 0);
      if (end) {
        if (recordIsLineEnd_) ++line_;
        pos_ += end;
        break;
      }
      if (At(pos_, t_.field)) {
        row.values.push_back(std::move(cur));
        cur.clear();
        valueStart = true;
        pos_ += t_.field.size();
        continue;
      }
    }
    // Reached inside quotes, or in bare values when rows don't end at line ends.
    if (const size_t n = LineEndAt(text, pos_)) {
      cur += "\r\n";
      pos_ += n;
      ++line_;
      valueStart = false;
      continue;
    }
    cur += text[pos_++];
    valueStart = false;
  }
  // The last value is added even when empty, so "a,b," with "," as the field token gives three
  // values.
  row.values.push_back(std::move(cur));
  row.raw.assign(text.substr(start, pos_ - start));
  const bool ended = recordIsLineEnd_ ? (!row.raw.empty() && (row.raw.back() == '\n' || row.raw.back() == '\r'))
                                      : row.raw.ends_with(t_.record);
  // A last row that stops at the end of the text gets the missing token, so raw ends the same way
  // for it as for the rows before.
  if (!ended) row.raw += recordIsLineEnd_ ? std::string("\r\n") : t_.record;
  return true;
}

}  // namespace engine
