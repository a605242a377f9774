// Values of the option records in a settings file.
#include "app/profile_values.h"

#include <cstdio>
#include <filesystem>

#include "platform/profile/private_profile.h"

namespace fwprofile {

namespace {

// A string_view from the callers is not always terminated.
std::string Terminated(std::string_view text) { return std::string(text); }

// The first `maxChars` characters of UTF-8 text, never cutting a character.
std::string FirstChars(std::string text, size_t maxChars) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars++ == maxChars) {
      text.resize(i);
      break;
    }
  }
  return text;
}

std::string ColourText(uint32_t colour) {
  char text[40];
  std::snprintf(text, sizeof text, "%d,%d,%d", static_cast<int>(colour & 0xFF),
                static_cast<int>((colour >> 8) & 0xFF), static_cast<int>((colour >> 16) & 0xFF));
  return text;
}

}  // namespace

Writer::Writer(const std::string& file)
    : path_(PrivateProfilePath(file)), profile_(platform::ProfileFile::load(path_)), before_(profile_.serialize()) {}

void Writer::Int(std::string_view section, std::string_view key, long value) {
  profile_.writeString(section, key, std::to_string(value));
}

void Writer::Text(std::string_view section, std::string_view key, std::string_view text) {
  profile_.writeString(section, key, text);
}

void Writer::Colour(std::string_view section, std::string_view key, uint32_t colour) {
  profile_.writeString(section, key, ColourText(colour));
}

void Writer::Delete(std::string_view section, std::string_view key) { profile_.removeKey(section, key); }

bool Writer::Commit() {
  std::error_code ignored;
  if (profile_.serialize() == before_ && !std::filesystem::exists(path_, ignored)) return true;
  return profile_.save(path_);
}

int ReadInt(const std::string& file, std::string_view section, std::string_view key, int def) {
  return GetPrivateProfileInt(section, key, def, file);
}

std::string ReadText(const std::string& file, std::string_view section, std::string_view key,
                     std::string_view def, size_t maxChars) {
  return FirstChars(GetPrivateProfileString(section, key, def, file), maxChars);
}

void ReadColour(const std::string& file, std::string_view section, std::string_view key, uint32_t& colour) {
  const std::string text = GetPrivateProfileString(section, key, "", file);
  int red = 0;
  int green = 0;
  int blue = 0;
  if (text.empty() || std::sscanf(text.c_str(), "%d,%d,%d", &red, &green, &blue) != 3) return;
  colour = Rgb(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue));
}

bool WriteInt(const std::string& file, std::string_view section, std::string_view key, long value) {
  const std::string text = std::to_string(value);
  return WritePrivateProfileString(section, Terminated(key).c_str(), text.c_str(), file);
}

bool WriteText(const std::string& file, std::string_view section, std::string_view key, std::string_view text) {
  return WritePrivateProfileString(section, Terminated(key).c_str(), Terminated(text).c_str(), file);
}

bool WriteColour(const std::string& file, std::string_view section, std::string_view key, uint32_t colour) {
  return WritePrivateProfileString(section, Terminated(key).c_str(), ColourText(colour).c_str(), file);
}

bool DeleteKey(const std::string& file, std::string_view section, std::string_view key) {
  return WritePrivateProfileString(section, Terminated(key).c_str(), nullptr, file);
}

}  // namespace fwprofile
