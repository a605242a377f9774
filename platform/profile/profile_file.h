// One private-profile (INI) file in memory, with the behaviour of the
// original platform's profile-string functions that the program and the
// engine rely on:
// - sections and keys are found without regard to case, and blanks around
//   names and values do not count;
// - the file keeps its order, comments and any line it does not understand,
//   and its line ends (CR LF or LF), through every change;
// - a read of a missing file, section or key gives the caller's default.
// Files are written in UTF-8; a line that is not valid UTF-8 is read as
// Windows-1252. Plain C++, no Qt: the engine shares these files.
//
// Differs from the original on purpose: a name or value that would break
// the file (a line break anywhere, "=" in a key, "]" in a section name, a
// key starting with "[" or ";") is refused instead of corrupting the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/read_file.h"

namespace platform {

class ProfileFile {
 public:
  ProfileFile() = default;

  // Reads a file; a missing or unreadable file (a folder, a file without
  // read permission) gives an empty profile, and `result` (when given)
  // says which. Never throws.
  static ProfileFile load(const std::string& path, FileRead* result = nullptr);
  // Builds a profile from the bytes of a file.
  static ProfileFile parse(std::string_view bytes);
  // The file's bytes: UTF-8, lines in their order, each ended.
  std::string serialize() const;
  // Replaces the file whole (see writeFileAtomically; `maxMode` bounds its
  // permissions, for a file holding a secret); false when it failed, the
  // old file then being untouched.
  bool save(const std::string& path, unsigned maxMode = 07777) const;

  // The value of `key` in `section`: blanks around it removed and one pair
  // of matching quotes ('' or "") around it taken off; `def` (without its
  // trailing blanks) when the key is missing. With duplicates, the first
  // occurrence in file order counts.
  std::string readString(std::string_view section, std::string_view key,
                         std::string_view def = {}) const;

  // The value read as an integer the way the original platform does it:
  // blanks, then an optional sign, then "0x" (hex), "0o" (octal), "0b"
  // (binary) or decimal digits, up to the first other character, wrapping
  // at 32 bits ("42abc" gives 42, "abc" gives 0). A missing key or an
  // empty value gives `def`.
  int readInt(std::string_view section, std::string_view key, int def) const;

  // The lines of a section in file order ("key=value" for keys, other lines
  // such as comments as they stand; blank lines left out). Empty for a
  // missing section.
  std::vector<std::string> readSection(std::string_view section) const;

  std::vector<std::string> sectionNames() const;
  std::vector<std::string> keyNames(std::string_view section) const;
  bool hasSection(std::string_view section) const;

  // Sets a key, adding the section at the end of the file and the key after
  // the section's last key when they are missing. An existing key keeps its
  // place and its spelling. False when a name or the value is refused.
  bool writeString(std::string_view section, std::string_view key, std::string_view value);

  // Replaces everything in a section with `lines` (each "key=value" or any
  // line that is not a section header), adding the section when missing.
  // False, with nothing changed, when a line is refused.
  bool writeSection(std::string_view section, const std::vector<std::string>& lines);

  // Removes every occurrence of a key from the section.
  void removeKey(std::string_view section, std::string_view key);
  // Removes the section, its header and every line up to the next section.
  void removeSection(std::string_view section);

 private:
  enum class Kind { Blank, Comment, Section, Key, Other };
  struct Line {
    std::string text;    // the line as it stands in the file, without its end
    Kind kind = Kind::Other;
    std::string name;    // section or key name, trimmed (Section and Key only)
    std::string folded;  // `name` case-folded, for lookups
    std::string value;   // trimmed value (Key only)
  };
  // A section occupies lines [header, end).
  struct Range {
    size_t header;
    size_t end;
  };

  static Line classify(std::string text);
  std::vector<Range> sections(std::string_view section) const;
  // Where a section's own lines end: blank lines and comments at its end
  // stay as the gap before (and the heading of) the next section.
  size_t contentEnd(Range range) const;
  const Line* findKey(std::string_view section, std::string_view key) const;

  std::vector<Line> lines_;
  bool crlf_ = false;     // the file ends its lines with CR LF
  bool bom_ = false;      // the file starts with a UTF-8 byte-order mark
};

}  // namespace platform
