// Engine records: the tagged record format, its writing of one field and
// its reader (engine/tagged_text.h). The reader sees outside data: it works
// on any bytes, keeps what it read, and never stops at a bad line.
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
                    (name.empty() || (name[0] != '"' && name[0] != '\'' && name[0] != '+'));
  if (bare) return std::string(name);
  const char quote = name.find("\"=") == std::string_view::npos ? '"' : '\'';
  return quote + std::string(name) + quote;
}

// Calls `line` for each line of an entry (line ends CR LF, LF or CR).
template <class F>
void eachLine(std::string_view entry, F line) {
  size_t start = 0;
  for (size_t i = 0; i <= entry.size(); ++i) {
    if (i < entry.size() && entry[i] != '\r' && entry[i] != '\n') continue;
    line(entry.substr(start, i - start));
    if (i + 1 < entry.size() && entry[i] == '\r' && entry[i + 1] == '\n') ++i;
    start = i + 1;
  }
}

}  // namespace

std::string tagFormatField(std::string_view name, std::string_view value) {
  const std::string head = writtenName(name) + "=";
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t end = std::min(value.find(kSeparator, start), value.size());
    bool first = true;
    eachLine(value.substr(start, end - start), [&](std::string_view line) {
      out += (first ? head : std::string("+=")) + escapeLine(line) + "\r\n";
      first = false;
    });
    if (end == value.size()) break;
    start = end + 1;
  }
  return out;
}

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
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t last = kNone;  // the field whose entry a "+=" line continues
  std::string line;
  while (source_(line)) {
    ++lineNo_;
    if (line == "$") {
      if (!out.fields.empty()) return true;
      continue;
    }
    if (line.empty()) continue;
    if (line.compare(0, 2, "+=") == 0) {
      if (last == kNone) problems_.push_back({lineNo_, TAGBAD_CONTINUATION});
      else out.fields[last].value += "\r\n" + unescapeLine(std::string_view(line).substr(2));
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
