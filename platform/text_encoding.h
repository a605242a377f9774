// Small text helpers for settings files read from outside: checking UTF-8,
// converting Windows-1252 text, and comparing names without regard to case
// the way the original platform compares section, key and registry names.
// Plain C++ on ICU; no Qt, so the engine can use them too.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view bytes);

// Converts Windows-1252 bytes to UTF-8. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 controls of the
// same value, so nothing is lost.
std::string windows1252ToUtf8(std::string_view bytes);

// Unicode simple case folding (one code point for one) of UTF-8 text;
// ill-formed bytes are kept as they are. Two names are the same name when
// their folds are equal.
std::string foldCase(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// `text` without blanks and tabs at either end.
std::string_view trimBlanks(std::string_view text);

}  // namespace platform
