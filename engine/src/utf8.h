// Engine internals: UTF-8 helpers. Engine text is UTF-8 and positions count
// characters, so every cut, width and length goes through these.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Decodes the character at `pos` and advances `pos` past it. A malformed or
// truncated sequence yields U+FFFD and advances by one byte, so a scan over
// any bytes always ends.
char32_t utf8Next(std::string_view s, size_t& pos);

// Appends the UTF-8 form of `cp` (U+FFFD for values that are not characters).
void utf8Append(std::string& out, char32_t cp);

// Number of characters in `s`.
size_t utf8Length(std::string_view s);

// Byte offset of character number `chars` (the size when `s` is shorter).
size_t utf8Offset(std::string_view s, size_t chars);

// True when `s` is well-formed UTF-8.
bool utf8Valid(std::string_view s);

// `s` with each byte that is not part of a well-formed character replaced
// by U+FFFD: how a reader shows text it cannot decode, rather than nothing.
std::string utf8Repaired(std::string_view s);

}  // namespace engine
