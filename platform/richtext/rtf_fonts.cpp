// Rich text: family words and character sets of font-table entries.
#include "platform/richtext/rtf_fonts.h"

namespace richtext {

// Translates font-table family words to Qt style hints and back, and character set numbers to code
// pages. Words are matched exactly, in lower case and without the leading backslash; nullopt marks
// a word or number with no mapping, which differs from the AnyStyle hint given for "fnil".
std::optional<QFont::StyleHint> styleHintOfFamilyWord(QByteArrayView word) {
  if (word == "froman") return QFont::Serif;
  if (word == "fswiss") return QFont::SansSerif;
  if (word == "fmodern") return QFont::TypeWriter;
  if (word == "fscript") return QFont::Cursive;
  if (word == "fdecor") return QFont::Decorative;
  if (word == "fnil" || word == "ftech" || word == "fbidi") return QFont::AnyStyle;
  return std::nullopt;
}

// Not an exact inverse: Monospace is written as "fmodern" and reads back as TypeWriter, Fantasy
// returns as Decorative, and "ftech" or "fbidi" ends up as "fnil".
const char* familyWordOfStyleHint(QFont::StyleHint hint) {
  switch (hint) {
    case QFont::Serif: return "froman";
    case QFont::SansSerif: return "fswiss";
    case QFont::TypeWriter:
    case QFont::Monospace: return "fmodern";
    case QFont::Cursive: return "fscript";
    case QFont::Decorative:
    case QFont::Fantasy: return "fdecor";
    default: return "fnil";
  }
}

std::optional<engine::CodePage> codePageOfCharset(int charset) {
  switch (charset) {
    case 238: return engine::CodePage::Windows1250;
    case 204: return engine::CodePage::Windows1251;
    case 161: return engine::CodePage::Windows1253;
    case 162: return engine::CodePage::Windows1254;
    case 177: return engine::CodePage::Windows1255;
    case 178: return engine::CodePage::Windows1256;
    case 186: return engine::CodePage::Windows1257;
    case 163: return engine::CodePage::Windows1258;
    case 255: return engine::CodePage::Dos437;
    default: return std::nullopt;
  }
}

}  // namespace richtext
