// Copy Special: the settings of an application and the text it copies.
#include "textbase/copy_special.h"

#include <algorithm>

#include "app/profile_values.h"
#include "engine/header.h"
#include "engine/values.h"

namespace {

// Reads how an application copies a field and joins the field's entries into one text.
// docReadCopySpecial takes the field and vendor from the textbase's INI file and the vendor's
// layout from the program's, and fills the settings only once every check has passed.
// CCopySpecialText keeps a reference to those settings, so they must outlive it. AddValue is
// called record by record until it returns false, and Finish then adds the suffix.
constexpr size_t kFieldChars = 61;
constexpr size_t kVendorChars = 49;
constexpr size_t kMenuChars = 40;
constexpr size_t kPartChars = 254;

// Characters of UTF-8 text (continuation bytes do not count).
size_t CharCount(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The first `chars` characters of UTF-8 text.
std::string_view FirstChars(std::string_view text, size_t chars) {
  size_t i = 0;
  // Stops at the first byte of the character after the last one wanted, so no multi-byte character
  // is split. For "aéb" and 2 characters, i stops at byte 3 and the result is "aé".
  for (; i < text.size(); ++i) {
    if ((text[i] & 0xC0) == 0x80) continue;
    if (chars == 0) break;
    --chars;
  }
  return text.substr(0, i);
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string docDecodeCopyEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      switch (text[i + 1]) {
        case 'n': case 'N': out += '\n'; ++i; continue;
        case 'r': case 'R': out += '\r'; ++i; continue;
        case 't': case 'T': out += '\t'; ++i; continue;
        case '\\': out += '\\'; ++i; continue;
        // An unknown escape such as "\q" keeps its backslash, and so does a backslash at the very
        // end.
        default: break;
      }
    }
    out += text[i];
  }
  return out;
}

int docReadCopySpecial(int application, const std::string& textbaseIni, const std::string& programIni,
                       const CDBHeader& header, COPYSPECIAL& settings) {
  const char* section = application == 2 ? "SpecialVendor2" : "SpecialVendor";
  const fwprofile::Reader textbase(textbaseIni);
  const std::string fieldText = textbase.Text(section, "SpecialField", "", kFieldChars);
  const std::string vendor = textbase.Text(section, "Vendor", "", kVendorChars);
  if (fieldText.empty() || vendor.empty()) return 1;
  const int multiple = textbase.Int(section, "MultipleRecs", 1);
  const int sorted = textbase.Int(section, "Sort", 0);
  const std::string menu = textbase.Text(section, "Menu", "", kMenuChars);

  const std::string parts = fwprofile::ReadText(programIni, "SpecialVendor", vendor, "", kPartChars);
  if (parts.empty()) return -1;
  // "prefix|separator|suffix": split at the first two bars; the suffix
  // keeps any further bar.
  std::string_view rest = parts;
  std::string_view pieces[3];
  // "<|,|>|x" gives "<", "," and ">|x". Without a bar the whole text is the prefix, and the
  // separator and suffix stay empty.
  for (int i = 0; i < 2; ++i) {
    const size_t bar = rest.find('|');
    pieces[i] = rest.substr(0, bar);
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
  }
  pieces[2] = rest;

  // "Title@Vendor": the field is named before the at sign.
  const std::string_view name = Trimmed(std::string_view(fieldText).substr(0, fieldText.find('@')));
  const uint16_t field = header.FldNameToFldNo(name);
  if (field == 0) return -1;

  settings.field = field;
  settings.subfield = 0;
  settings.prefix = docDecodeCopyEscapes(FirstChars(pieces[0], kPartChars));
  settings.separator = docDecodeCopyEscapes(FirstChars(pieces[1], kPartChars));
  settings.suffix = docDecodeCopyEscapes(FirstChars(pieces[2], kPartChars));
  // MultipleRecs=0 wins over Sort: with Sort=1 as well, the scope is still the current record.
  // With neither key present the defaults 1 and 0 give the set in search order.
  settings.scope = multiple == 0 ? COPYSCOPE_RECORD : sorted != 0 ? COPYSCOPE_SORTED : COPYSCOPE_SET;
  settings.menuText = menu;
  return 0;
}

bool CCopySpecialText::AddValue(std::string_view value) {
  for (std::string_view entry : entriesOf(value)) {
    // Tested before each entry, so the last one may overrun the limit: at 59,990 characters, a
    // 2-character separator and a 250-character entry are still added, making 60,242, and the next
    // entry is refused.
    if (m_chars > kTextChars) return false;
    const std::string& lead = m_started ? m_settings.separator : m_settings.prefix;
    m_started = true;
    m_text += lead;
    m_chars += CharCount(lead);
    const std::string_view cut = FirstChars(entry, kEntryChars);
    m_text += cut;
    m_chars += CharCount(cut);
  }
  return m_chars <= kTextChars;
}

// The suffix is neither stored nor counted, so a full text still gets it.
std::string CCopySpecialText::Finish() const { return m_text + m_settings.suffix; }
