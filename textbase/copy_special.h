// Copy Special: two applications, each set up in the textbase's INI file,
// that put a field of the current record or set on the clipboard in the
// layout an outside program expects: a prefix, the field's entries with a
// separator between them, a suffix. The settings and the text are built
// here without a window; the document (textbase_doc_output.cpp) loads them
// at every access refresh and runs them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CDBHeader;

// Scopes of an application.
enum : uint16_t {
  COPYSCOPE_RECORD = 1,  // the current record
  COPYSCOPE_SET = 2,     // the current set in search order
  COPYSCOPE_SORTED = 3,  // the current set in sort order (search order when unsorted)
};

struct COPYSPECIAL {
  uint16_t field = 0;     // the field copied
  uint16_t subfield = 0;  // always 0
  std::string prefix;     // before the first entry
  std::string separator;  // before every later entry, also across records
  std::string suffix;     // after the last
  uint16_t scope = 0;     // COPYSCOPE_*
  std::string menuText;   // at most 40 characters; empty: the menu's own text
};

// Reads an application's settings: section "SpecialVendor" (application
// 1) or "SpecialVendor2" (2) of the textbase's INI file, and the vendor's
// "prefix|separator|suffix" in section "SpecialVendor" of the program's
// INI file. 0 with `settings` filled; 1 when the textbase's file has no
// such application (a missing file, field or vendor); -1 when the vendor
// has no value or the field is not one of the textbase's.
int docReadCopySpecial(int application, const std::string& textbaseIni, const std::string& programIni,
                       const CDBHeader& header, COPYSPECIAL& settings);

// "\n", "\r", "\t" and "\\" (the letters in either case) decoded.
std::string docDecodeCopyEscapes(std::string_view text);

// The text an application copies, built record by record.
class CCopySpecialText {
 public:
  // The most characters of one entry, and the length past which no more
  // entries are taken.
  static constexpr size_t kEntryChars = 250;
  static constexpr size_t kTextChars = 60000;

  explicit CCopySpecialText(const COPYSPECIAL& settings) : m_settings(settings) {}
  // Adds the entries of one record's value (entries separated by 0x1F).
  // False once the text is full: no further record need be read.
  bool AddValue(std::string_view value);
  // The text with its suffix.
  std::string Finish() const;

 private:
  const COPYSPECIAL& m_settings;
  std::string m_text;
  size_t m_chars = 0;  // characters in m_text
  bool m_started = false;
};
