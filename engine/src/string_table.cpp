// Engine strings: reading the string-table files of one language.
#include "engine/src/string_table.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>

namespace {

// Resolves \n, \r, \t and \\; every other character stands as it is.
std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // One pass from left to right: two backslashes followed by n give a backslash and an n, not a
    // line break. An unknown pair such as \q keeps both characters, as does a backslash at the
    // very end.
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char c = s[i + 1];
      if (c == 'n' || c == 'r' || c == 't' || c == '\\') {
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

}  // namespace

// Null, with `problem` set, comes back only when no .txt file was found. A file that cannot be
// read or a bad line still yields a table, with the trouble noted in problems_.
std::shared_ptr<const CLangResources> CLangResources::Load(const std::string& folder, std::string& problem) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".txt" && it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (files.empty()) {
    problem = "no string-table files in " + folder;
    return nullptr;
  }
  // Directory order is unspecified; sorting fixes which file wins when two give the same id, as
  // the first one read keeps it.
  std::sort(files.begin(), files.end());
  auto table = std::make_shared<CLangResources>();
  table->folder_ = folder;
  for (const auto& f : files) table->LoadFile(f.string());
  return table;
}

std::shared_ptr<const CLangResources> CLangResources::Parse(std::string_view text, const std::string& name) {
  auto table = std::make_shared<CLangResources>();
  table->folder_ = name;
  table->ParseText(text, name);
  return table;
}

void CLangResources::LoadFile(const std::string& path) {
  // Checked C reads: a file that fails part way is reported, never thrown.
  std::string bytes;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  bool ok = in != nullptr;
  char buffer[65536];
  while (ok) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, in);
    bytes.append(buffer, n);
    // A short read means either the end or an error, and ferror tells which. A file of exactly
    // 65536 bytes takes a second read, of 0 bytes, to end.
    if (n < sizeof buffer) ok = !std::ferror(in);
    if (n < sizeof buffer) break;
  }
  if (in) std::fclose(in);
  if (!ok) {
    problems_.push_back(path + ": cannot be read");
    return;
  }
  ParseText(bytes, path);
}

void CLangResources::ParseText(std::string_view text, const std::string& path) {
  int lineNo = 0;
  for (size_t start = 0; start < text.size();) {
    // Without a final line break, find gives npos and min cuts it to the text's size, so the last
    // line is still read.
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string line(text.substr(start, end - start));
    start = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    unsigned id = 0;
    const char* first = line.data();
    const char* last = line.data() + (tab == std::string::npos ? line.size() : tab);
    auto [ptr, ec] = std::from_chars(first, last, id);
    const std::string where = path + ":" + std::to_string(lineNo);
    // For "12<TAB>Yes" the number must end exactly at the tab. "12x", an empty id and 70000 are
    // refused; the range check comes before the cast to 16 bits, which would turn 65537 into 1.
    if (tab == std::string::npos || ec != std::errc() || ptr != last || id > 0xFFFF) {
      problems_.push_back(where + ": not <id><TAB><text>");
      continue;
    }
    // emplace leaves an existing entry alone, so the first text of an id stays and the repeat is
    // only reported.
    if (!texts_.emplace(static_cast<uint16_t>(id), unescape(std::string_view(line).substr(tab + 1))).second)
      problems_.push_back(where + ": id " + std::to_string(id) + " appears again");
  }
}

// The pointer leads into the table's own entry, so the caller must keep the table alive while
// using it.
const std::string* CLangResources::Find(uint16_t id) const {
  auto it = texts_.find(id);
  return it == texts_.end() ? nullptr : &it->second;
}
