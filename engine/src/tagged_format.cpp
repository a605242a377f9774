// Engine records: the tagged record format, its writing of one field and
// its reader (engine/tagged_text.h). The reader sees outside data: it works
// on any bytes, keeps what it read, and never stops at a bad line.
#include <cstdint>
#include <string>

#include "engine/tagged_text.h"

namespace {

constexpr char kSeparator = '\x1F';

bool escapedLead(char c) { return c == '$' || c == '+' || c == '\\'; }

std::string escapeLine(std::string_view text) {
  std::string out;
  if (!text.empty() && escapedLead(text[0])) out += '\\';
  out += text;
  return out;
}

std::string unescapeLine(std::string_view text) {
  if (text.size() >= 2 && text[0] == '\\' && escapedLead(text[1])) text.remove_prefix(1);
  return std::string(text);
}

// The name as written: bare when that reads back the same, else quoted.
std::string writtenName(std::string_view name) {
  const bool bare = name.find_first_of(" \t=") == std::string_view::npos &&
                    (name.empty() || (name[0] != '"' && name[0] != '\'' && name[0] != '+' && name[0] != '!'));
  if (bare) return std::string(name);
  const char quote = name.find("\"=") == std::string_view::npos ? '"' : '\'';
  return quote + std::string(name) + quote;
}

// Calls `line(text, end)` for each line of an entry, with the line end
// that came before it (none for the first; "\r\n", "\r" or "\n").
template <class F>
void eachLine(std::string_view entry, F line) {
  size_t start = 0;
  std::string_view before;
  for (size_t i = 0; i <= entry.size(); ++i) {
    if (i < entry.size() && entry[i] != '\r' && entry[i] != '\n') continue;
    line(entry.substr(start, i - start), before);
    if (i + 1 < entry.size() && entry[i] == '\r' && entry[i + 1] == '\n') {
      before = "\r\n";
      ++i;
    } else if (i < entry.size()) {
      before = entry[i] == '\r' ? "\r" : "\n";
    }
    start = i + 1;
  }
}

// The continuation lines: "+=" after CR LF, "+r=" after a lone CR, "+n="
// after a lone LF. A name beginning with '+' is always written quoted, so
// none of them is ever a field line.
std::string_view continuationMark(std::string_view lineEnd) {
  if (lineEnd == "\r") return "+r=";
  if (lineEnd == "\n") return "+n=";
  return "+=";
}
// The line end a continuation line stands for; empty when it is none.
std::string_view continuationEnd(std::string_view line) {
  if (line.starts_with("+=")) return "\r\n";
  if (line.starts_with("+r=")) return "\r";
  if (line.starts_with("+n=")) return "\n";
  return {};
}

constexpr std::string_view kRecordNumberLead = "$record ";
constexpr std::string_view kAnnotationsLine = ":::";
constexpr std::string_view kDumpEndLead = "$end ";

// The number after `lead` on a line of it alone with digits (at most ten);
// -1 when the line is none.
int64_t numberAfter(std::string_view line, std::string_view lead) {
  if (!line.starts_with(lead)) return -1;
  line.remove_prefix(lead.size());
  if (line.empty() || line.size() > 10) return -1;
  int64_t n = 0;
  for (char c : line) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The number of a record-number line ("$record 12"), 0 when it is none.
int32_t recordNumberOf(std::string_view line) {
  const int64_t n = numberAfter(line, kRecordNumberLead);
  return n > 0 && n <= INT32_MAX ? static_cast<int32_t>(n) : 0;
}

}  // namespace

std::string tagFormatField(std::string_view name, std::string_view value) {
  const std::string head = writtenName(name) + "=";
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t end = std::min(value.find(kSeparator, start), value.size());
    bool first = true;
    eachLine(value.substr(start, end - start), [&](std::string_view line, std::string_view before) {
      out += first ? std::string_view(head) : continuationMark(before);
      out += escapeLine(line);
      out += "\r\n";
      first = false;
    });
    if (end == value.size()) break;
    start = end + 1;
  }
  return out;
}

std::string tagRecordNumberLine(int32_t recno) {
  return std::string(kRecordNumberLead) + std::to_string(recno) + "\r\n";
}

std::string tagDumpEndLine(uint32_t records) { return std::string(kDumpEndLead) + std::to_string(records) + "\r\n"; }

int64_t tagDumpEndCount(std::string_view line) { return numberAfter(line, kDumpEndLead); }

CTaggedRecordReader::LineSource tagLinesOf(std::string_view text) {
  return [text, pos = size_t{0}](std::string& line) mutable {
    if (pos >= text.size()) return false;
    size_t end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    line.assign(text.substr(pos, end - pos));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    pos = end + 1;
    return true;
  };
}

bool CTaggedRecordReader::ReadRecord(TAGGEDRECORD& out) {
  out.Clear();
  out.recno = nextRecno_;
  nextRecno_ = 0;
  if (annotations_ || endCount_ >= 0) return false;
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t last = kNone;  // the field whose entry a continuation line continues
  std::string line;
  while (source_(line)) {
    ++lineNo_;
    if (line == "$") {
      if (!out.fields.empty()) return true;
      if (emptyRecords_) {
        out.firstLine = lineNo_;
        return true;
      }
      continue;
    }
    if (line.empty()) continue;
    if (line == kAnnotationsLine) {
      annotations_ = true;
      return !out.fields.empty();
    }
    if (line[0] == '$') {
      if (const int64_t end = tagDumpEndCount(line); end >= 0) {
        endCount_ = end;
        return !out.fields.empty();
      }
    }
    if (const int32_t recno = recordNumberOf(line)) {
      // A number line begins a record; one without "$" before it ends the
      // record read so far.
      if (!out.fields.empty()) {
        nextRecno_ = recno;
        return true;
      }
      out.recno = recno;
      continue;
    }
    if (const std::string_view end = continuationEnd(line); !end.empty()) {
      if (last == kNone) {
        problems_.push_back({lineNo_, TAGBAD_CONTINUATION});
      } else {
        std::string& value = out.fields[last].value;
        value += end;
        value += unescapeLine(std::string_view(line).substr(end == "\r\n" ? 2 : 3));  // past "+=", "+r=" or "+n="
      }
      continue;
    }
    std::string name;
    size_t valueStart = 0;
    if (line[0] == '"' || line[0] == '\'') {
      const size_t close = line.find(std::string{line[0], '='}, 1);
      if (close == std::string::npos) {
        problems_.push_back({lineNo_, TAGBAD_QUOTE});
        continue;
      }
      name = line.substr(1, close - 1);
      valueStart = close + 2;
    } else {
      const size_t eq = line.find('=');
      if (eq == std::string::npos) {
        problems_.push_back({lineNo_, TAGBAD_NO_EQUALS});
        continue;
      }
      name = line.substr(0, eq);
      valueStart = eq + 1;
    }
    std::string value = unescapeLine(std::string_view(line).substr(valueStart));
    last = kNone;
    for (size_t i = 0; i < out.fields.size() && last == kNone; ++i)
      if (out.fields[i].name == name) last = i;
    if (last == kNone) {
      if (out.fields.empty()) out.firstLine = lineNo_;
      out.fields.push_back({std::move(name), std::move(value), lineNo_});
      last = out.fields.size() - 1;
    } else {
      out.fields[last].value += kSeparator + value;
    }
  }
  return !out.fields.empty();
}
