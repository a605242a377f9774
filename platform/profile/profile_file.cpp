// Private-profile files: parsing, lookups and order-keeping edits.
#include "platform/profile/profile_file.h"

#include <algorithm>
#include <cstdint>

#include "platform/atomic_file.h"
#include "platform/text_encoding.h"

namespace platform {

namespace {

// Holds a profile file as a list of classified lines, so that an edit replaces its own lines and
// leaves the text of the others alone. parse cuts the bytes into lines and classify gives each its
// kind and the case-folded name that lookups compare. Lookups and edits by section start from
// sections, which finds the ranges anew on each call, because inserting or erasing lines shifts
// the indexes. Edits stay in memory until save writes the serialised lines.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool validSectionName(std::string_view name) {
  return !trimBlanks(name).empty() && !hasLineBreak(name) && name.find(']') == std::string_view::npos;
}

bool validKeyName(std::string_view name) {
  std::string_view trimmed = trimBlanks(name);
  // A key "a=b" with value "c" would be read back as key "a" with value "b=c"; a leading "[" or
  // ";" would turn the line into a header or a comment. The untrimmed name is searched for line
  // breaks, so one at its edge is refused too.
  return !trimmed.empty() && !hasLineBreak(name) && name.find('=') == std::string_view::npos &&
         trimmed.front() != '[' && trimmed.front() != ';';
}

std::string_view stripQuotes(std::string_view value) {
  // The size test keeps a lone quote from serving as both its own opening and closing quote.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Gives letters past "f" their value too, and 99 to other characters: whatever is not below the
// base ends the number, as "g" (16) does in hexadecimal.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Windows' reading of a profile integer (see readInt).
int parseProfileInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned base = 10;
  // A prefix needs a character after the zero, so "0" alone stays decimal. "-0x10" gets base 16,
  // reads 16 and ends as -16.
  if (i + 1 < text.size() && text[i] == '0') {
    char p = text[i + 1];
    if (p == 'x' || p == 'X') base = 16;
    if (p == 'o' || p == 'O') base = 8;
    if (p == 'b' || p == 'B') base = 2;
    if (base != 10) i += 2;
  }
  uint32_t result = 0;
  for (; i < text.size(); ++i) {
    int digit = digitValue(text[i]);
    if (digit >= static_cast<int>(base)) break;
    // Unsigned arithmetic wraps where signed overflow would be undefined: "4294967297" gives 1.
    result = result * base + static_cast<uint32_t>(digit);
  }
  if (negative) result = 0u - result;
  return static_cast<int>(result);
}

}  // namespace

ProfileFile::Line ProfileFile::classify(std::string text) {
  Line line;
  line.text = std::move(text);
  // This is a view into line.text, not into the moved-from parameter, so line.text must not change
  // while it is in use.
  std::string_view trimmed = trimBlanks(line.text);
  if (trimmed.empty()) {
    line.kind = Kind::Blank;
  } else if (trimmed.front() == ';') {
    line.kind = Kind::Comment;
  } else if (trimmed.front() == '[') {
    std::string_view inner = trimmed.substr(1);
    // The last "]" closes the name and anything after it is ignored; without one the rest of the
    // line is the name, so "[main" still opens section "main".
    size_t close = inner.rfind(']');
    if (close != std::string_view::npos) inner = inner.substr(0, close);
    line.kind = Kind::Section;
    line.name = trimBlanks(inner);
  } else if (size_t eq = trimmed.find('='); eq != std::string_view::npos && eq > 0) {
    line.kind = Kind::Key;
    line.name = trimBlanks(trimmed.substr(0, eq));
    line.value = trimBlanks(trimmed.substr(eq + 1));
  }
  // Lookups compare `folded` alone, so a line must be built here rather than have its name set by
  // hand.
  if (line.kind == Kind::Section || line.kind == Kind::Key) line.folded = foldCase(line.name);
  return line;
}

ProfileFile ProfileFile::load(const std::string& path, FileRead* result) {
  std::string bytes;
  const FileRead read = readRegularFile(path, bytes);
  if (result) *result = read;
  return read == FileRead::Read ? parse(bytes) : ProfileFile();
}

ProfileFile ProfileFile::parse(std::string_view bytes) {
  ProfileFile file;
  // Left in place, the mark would stand before a "[" on the first line and hide that section
  // header.
  if (bytes.substr(0, kBom.size()) == kBom) {
    file.bom_ = true;
    bytes.remove_prefix(kBom.size());
  }
  size_t firstBreak = bytes.find('\n');
  // The first line end decides for the whole file, so mixed ends become uniform when it is
  // written. A file without a line end gets LF.
  file.crlf_ = firstBreak != std::string_view::npos && firstBreak > 0 && bytes[firstBreak - 1] == '\r';
  size_t start = 0;
  while (start < bytes.size()) {
    // The last line may have no end: find then gives npos, which min brings down to the size. A
    // final line end adds no empty line, as `start` then equals the size.
    size_t end = std::min(bytes.find('\n', start), bytes.size());
    // On an empty line the byte before `end` belongs to the previous line, hence the test against
    // `start`.
    size_t stop = end > start && bytes[end - 1] == '\r' ? end - 1 : end;
    // Line by line, so that a line typed into a UTF-8 file by an editor
    // working in Windows-1252 does not garble the others.
    std::string_view line = bytes.substr(start, stop - start);
    file.lines_.push_back(classify(isValidUtf8(line) ? std::string(line) : windows1252ToUtf8(line)));
    start = end + 1;
  }
  return file;
}

std::string ProfileFile::serialize() const {
  std::string out = bom_ ? std::string(kBom) : std::string();
  const char* end = crlf_ ? "\r\n" : "\n";
  // Each line is ended, so a last line that had no end gains one.
  for (const Line& line : lines_) out.append(line.text).append(end);
  return out;
}

bool ProfileFile::save(const std::string& path, unsigned maxMode) const {
  return writeFileAtomically(path, serialize(), maxMode);
}

std::vector<ProfileFile::Range> ProfileFile::sections(std::string_view section) const {
  std::string folded = foldCase(trimBlanks(section));
  std::vector<Range> found;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind != Kind::Section || lines_[i].folded != folded) continue;
    size_t end = i + 1;
    while (end < lines_.size() && lines_[end].kind != Kind::Section) ++end;
    // A repeated section gives one range per header, in ascending order without overlap; the
    // removals rely on this when they work from the back.
    found.push_back({i, end});
  }
  return found;
}

size_t ProfileFile::contentEnd(Range range) const {
  size_t end = range.end;
  // With a header at 3, keys at 4 and 5, a blank at 6, a comment at 7 and `end` 8, this gives 6. A
  // section without keys or other text gives the line after its header.
  while (end > range.header + 1 &&
         (lines_[end - 1].kind == Kind::Blank || lines_[end - 1].kind == Kind::Comment))
    --end;
  return end;
}

const ProfileFile::Line* ProfileFile::findKey(std::string_view section, std::string_view key) const {
  std::string folded = foldCase(trimBlanks(key));
  for (Range range : sections(section))
    for (size_t i = range.header + 1; i < range.end; ++i)
      if (lines_[i].kind == Kind::Key && lines_[i].folded == folded) return &lines_[i];
  // A found line is returned as a pointer into lines_, good only until lines_ is next changed.
  return nullptr;
}

std::string ProfileFile::readString(std::string_view section, std::string_view key,
                                    std::string_view def) const {
  // Quotes come off only here; the stored value, and so readSection, keeps them. A key with an
  // empty value gives an empty string, not `def`.
  if (const Line* line = findKey(section, key)) return std::string(stripQuotes(line->value));
  size_t end = def.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : def.substr(0, end + 1));
}

int ProfileFile::readInt(std::string_view section, std::string_view key, int def) const {
  std::string text = readString(section, key);
  return text.empty() ? def : parseProfileInt(text);
}

std::vector<std::string> ProfileFile::readSection(std::string_view section) const {
  std::vector<std::string> out;
  for (Range range : sections(section))
    for (size_t i = range.header + 1; i < range.end; ++i) {
      const Line& line = lines_[i];
      if (line.kind == Kind::Key)
        out.push_back(line.name + "=" + line.value);
      else if (line.kind != Kind::Blank)
        out.emplace_back(trimBlanks(line.text));
    }
  return out;
}

std::vector<std::string> ProfileFile::sectionNames() const {
  std::vector<std::string> out;
  for (const Line& line : lines_)
    if (line.kind == Kind::Section) out.push_back(line.name);
  return out;
}

std::vector<std::string> ProfileFile::keyNames(std::string_view section) const {
  std::vector<std::string> out;
  for (Range range : sections(section))
    for (size_t i = range.header + 1; i < range.end; ++i)
      if (lines_[i].kind == Kind::Key) out.push_back(lines_[i].name);
  return out;
}

bool ProfileFile::hasSection(std::string_view section) const { return !sections(section).empty(); }

bool ProfileFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  if (!validSectionName(section) || !validKeyName(key) || hasLineBreak(value)) return false;
  std::string trimmedValue(trimBlanks(value));
  if (const Line* existing = findKey(section, key)) {
    // The pointer is turned into an index to reach the line for writing. Only the first occurrence
    // changes, which is the one readString finds.
    Line& line = lines_[static_cast<size_t>(existing - lines_.data())];
    // Rebuilding the line drops its old spacing: "  Key = 1" set to 2 becomes "Key=2".
    line = classify(line.name + "=" + trimmedValue);
    return true;
  }
  Line added = classify(std::string(trimBlanks(key)) + "=" + trimmedValue);
  std::vector<Range> found = sections(section);
  if (found.empty()) {
    if (!lines_.empty() && lines_.back().kind != Kind::Blank) lines_.push_back(classify(""));
    lines_.push_back(classify("[" + std::string(trimBlanks(section)) + "]"));
    lines_.push_back(std::move(added));
    return true;
  }
  // A repeated section takes the new key in its first range, before the trailing blanks and
  // comments.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(contentEnd(found.front())), std::move(added));
  return true;
}

bool ProfileFile::writeSection(std::string_view section, const std::vector<std::string>& lines) {
  if (!validSectionName(section)) return false;
  // The new lines are all checked and collected before lines_ is touched, so a refusal halfway
  // changes nothing.
  std::vector<Line> body;
  for (const std::string& text : lines) {
    if (hasLineBreak(text)) return false;
    Line line = classify(std::string(trimBlanks(text)));
    if (line.kind == Kind::Section) return false;
    if (line.kind != Kind::Blank) body.push_back(std::move(line));
  }
  std::vector<Range> found = sections(section);
  if (found.empty()) {
    if (!lines_.empty() && lines_.back().kind != Kind::Blank) lines_.push_back(classify(""));
    lines_.push_back(classify("[" + std::string(trimBlanks(section)) + "]"));
    lines_.insert(lines_.end(), body.begin(), body.end());
    return true;
  }
  // Later duplicates of the section go, so that reads see exactly `lines`.
  for (size_t n = found.size(); n-- > 1;)
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(found[n].header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(found[n].end));
  // Still valid after the erasing above, since the later ranges all lay behind it.
  Range first = found.front();
  auto begin = lines_.begin() + static_cast<std::ptrdiff_t>(first.header + 1);
  lines_.erase(begin, lines_.begin() + static_cast<std::ptrdiff_t>(contentEnd(first)));
  // The position is worked out again because the erase invalidated `begin`.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first.header + 1), body.begin(), body.end());
  return true;
}

void ProfileFile::removeKey(std::string_view section, std::string_view key) {
  std::string folded = foldCase(trimBlanks(key));
  std::vector<Range> found = sections(section);
  // Ranges and lines are taken from the back, so an erase never shifts an index still to be
  // visited.
  for (size_t n = found.size(); n-- > 0;)
    for (size_t i = found[n].end; i-- > found[n].header + 1;)
      if (lines_[i].kind == Kind::Key && lines_[i].folded == folded)
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

void ProfileFile::removeSection(std::string_view section) {
  // Uses the full ranges rather than contentEnd, so blanks and comments before the next header go
  // as well.
  std::vector<Range> found = sections(section);
  for (size_t n = found.size(); n-- > 0;)
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(found[n].header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(found[n].end));
}

}  // namespace platform
