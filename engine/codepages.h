// Engine text: the 8-bit code pages that text files and rich text name.
//
// Bytes below 0x80 are ASCII in every page. Bytes a page leaves undefined
// read as the code point of their own value (the C1 controls for 0x80 to
// 0x9F), so nothing is lost and writing the character back gives the byte.
#pragma once

#include <cstdint>
#include <optional>

namespace engine {

enum class CodePage {
  Windows1252,
  Dos437,
  Windows1250,
  Windows1251,
  Windows1253,
  Windows1254,
  Windows1255,
  Windows1256,
  Windows1257,
  Windows1258,
  Dos850,
};

// The page of a code-page number (1250 to 1258, 437, 850); none for others.
std::optional<CodePage> codePageByNumber(int number);

// The character of a byte.
char32_t codePageDecode(CodePage page, uint8_t byte);

// The byte of a character, or '?' when the page lacks it.
uint8_t codePageEncode(CodePage page, char32_t cp);

}  // namespace engine
