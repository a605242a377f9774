// Engine files (internal): the two 8-bit code pages of text files.
#pragma once

#include <cstdint>

namespace engine {

enum class CodePage { Windows1252, Dos437 };

// The character of a byte (bytes below 0x80 are ASCII in both pages; the
// five bytes Windows-1252 leaves undefined map to the C1 controls).
char32_t codePageDecode(CodePage page, uint8_t byte);

// The byte of a character, or '?' when the page lacks it.
uint8_t codePageEncode(CodePage page, char32_t cp);

}  // namespace engine
