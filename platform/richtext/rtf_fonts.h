// Rich text: what a font-table entry says besides the font's name, shared by
// the reader and the writer: the family word ("\froman", ...) as a style
// hint, and the character set ("\fcharsetN") as a code page.
#pragma once

#include <QByteArrayView>
#include <QFont>

#include <optional>

#include "engine/codepages.h"

namespace richtext {

// The style hint of a family word ("fnil", "froman", "fswiss", "fmodern",
// "fscript", "fdecor", "ftech", "fbidi"); none for other words.
std::optional<QFont::StyleHint> styleHintOfFamilyWord(QByteArrayView word);
// The family word that stands for a style hint ("fnil" when none fits).
const char* familyWordOfStyleHint(QFont::StyleHint hint);

// The code page of a character set: 238 central European 1250, 204 Cyrillic
// 1251, 161 Greek 1253, 162 Turkish 1254, 177 Hebrew 1255, 178 Arabic 1256,
// 186 Baltic 1257, 163 Vietnamese 1258, 255 OEM 437. None for the others
// (0 ANSI, 1 default, 2 symbol, ...): the document's code page applies.
std::optional<engine::CodePage> codePageOfCharset(int charset);

}  // namespace richtext
