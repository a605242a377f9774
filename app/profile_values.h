// Reading and writing the values of the option records in a settings file:
// numbers cut to their field's width, texts of bounded length, colours as
// "red,green,blue". Every call goes to the private-profile layer, which
// reads the file afresh and never fails loudly: a missing file or key gives
// the default, a failed write is ignored by these callers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fwprofile {

// A 32-bit colour: red in the low byte, then green, then blue.
constexpr uint32_t Rgb(uint8_t red, uint8_t green, uint8_t blue) {
  return red | (static_cast<uint32_t>(green) << 8) | (static_cast<uint32_t>(blue) << 16);
}

// The key's number (leading sign and digits; anything else gives `def`).
int ReadInt(const std::string& file, std::string_view section, std::string_view key, int def);
// The key's text, at most `maxChars` characters.
std::string ReadText(const std::string& file, std::string_view section, std::string_view key,
                     std::string_view def, size_t maxChars);
// Sets `colour` from "%d,%d,%d" when the key holds three numbers so
// written; otherwise leaves it as it was.
void ReadColour(const std::string& file, std::string_view section, std::string_view key, uint32_t& colour);

// Writers: decimal text, the text as given, "%d,%d,%d". False when the file
// cannot be written.
bool WriteInt(const std::string& file, std::string_view section, std::string_view key, long value);
bool WriteText(const std::string& file, std::string_view section, std::string_view key, std::string_view text);
bool WriteColour(const std::string& file, std::string_view section, std::string_view key, uint32_t colour);
bool DeleteKey(const std::string& file, std::string_view section, std::string_view key);

}  // namespace fwprofile
