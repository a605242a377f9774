// Values of the option records in a settings file.
#include "app/profile_values.h"

#include <cstdio>

#include "platform/profile/private_profile.h"

namespace fwprofile {

namespace {

// A string_view from the callers is not always terminated.
std::string Terminated(std::string_view text) { return std::string(text); }

// The first `maxChars` characters of UTF-8 text, never cutting a character.
std::string FirstChars(std::string text, size_t maxChars) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are not counted and never
    // become the place of a cut.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // The cut falls at the start of the first character too many. With maxChars 2, "aéb" (4 bytes)
    // counts a at 0 and é at 1, skips byte 2 and is cut at byte 3, leaving "aé". A text of exactly
    // maxChars characters is left whole.
    if (chars++ == maxChars) {
      text.resize(i);
      break;
    }
  }
  return text;
}

// Red is the low byte, so 0x00804020 gives "32,64,128". The top byte is dropped.
std::string ColourText(uint32_t colour) {
  char text[40];
  std::snprintf(text, sizeof text, "%d,%d,%d", static_cast<int>(colour & 0xFF),
                static_cast<int>((colour >> 8) & 0xFF), static_cast<int>((colour >> 16) & 0xFF));
  return text;
}

}  // namespace

// The file is read once, here; the getters then work on this copy.
Reader::Reader(const std::string& file) : profile_(LoadPrivateProfile(file)) {}

int Reader::Int(std::string_view section, std::string_view key, int def) const {
  return profile_.readInt(section, key, def);
}

std::string Reader::Text(std::string_view section, std::string_view key, std::string_view def,
                         size_t maxChars) const {
  // The limit applies to the default as well as to a stored text.
  return FirstChars(profile_.readString(section, key, def), maxChars);
}

void Reader::Colour(std::string_view section, std::string_view key, uint32_t& colour) const {
  const std::string text = profile_.readString(section, key, "");
  int red = 0;
  int green = 0;
  int blue = 0;
  // All three numbers must be read before `colour` is touched, so "10,20" changes nothing. A
  // number beyond a byte keeps its low 8 bits.
  if (text.empty() || std::sscanf(text.c_str(), "%d,%d,%d", &red, &green, &blue) != 3) return;
  colour = Rgb(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue));
}

Writer::Writer(const std::string& file) : file_(file) {}

void Writer::Int(std::string_view section, std::string_view key, long value) {
  Text(section, key, std::to_string(value));
}

namespace {

// A key's value, none when the key is missing.
std::optional<std::string> ValueOf(const platform::ProfileFile& profile, std::string_view section,
                                   std::string_view key) {
  // A control character serves as the default so that a missing key can be told from a key that is
  // there with an empty value.
  constexpr char kMissing[] = "\x01";
  std::string value = profile.readString(section, key, kMissing);
  if (value == kMissing) return std::nullopt;
  return value;
}

}  // namespace

// Compares three values of the key: as read, as the file has it now, and as the program wants it.
// If it was read as 4 and the file now says 9, writing 4 gives way and 9 stays, but writing 5 goes
// through. A key that was missing when read and is there now stays whatever the program wants.
// Without Since there is nothing to compare, and every change is made.
bool Writer::KeepsEdit(const platform::ProfileFile& now, std::string_view section, std::string_view key,
                       const std::optional<std::string>& text) const {
  if (!asRead_) return false;
  const std::optional<std::string> read = ValueOf(*asRead_, section, key);
  if (ValueOf(now, section, key) == read) return false;
  // Edited since: a key added stays; one changed stays unless the program
  // changed it too.
  return !read || text == read;
}

void Writer::Since(std::shared_ptr<const platform::ProfileFile> asRead) {
  asRead_ = std::move(asRead);
  // A copy of its own, because the queued changes modify it while KeepsEdit still needs asRead_
  // unchanged.
  next_ = asRead_ ? std::make_shared<platform::ProfileFile>(*asRead_) : nullptr;
}

void Writer::Text(std::string_view section, std::string_view key, std::string_view text) {
  // The change runs only at Commit, when the caller's views may no longer be valid, so it owns
  // copies of the texts. It also holds `this`: the Writer must stay at its address until Commit.
  changes_.push_back([this, section = std::string(section), key = std::string(key), text = std::string(text)](
                         platform::ProfileFile& profile) {
    // Returning before next_ is written matters: next_ then keeps the value as read, so the next
    // writer still sees the file's value as an edit.
    if (KeepsEdit(profile, section, key, text)) return;
    profile.writeString(section, key, text);
    if (next_) next_->writeString(section, key, text);
  });
}

void Writer::Colour(std::string_view section, std::string_view key, uint32_t colour) {
  Text(section, key, ColourText(colour));
}

void Writer::Delete(std::string_view section, std::string_view key) {
  changes_.push_back([this, section = std::string(section), key = std::string(key)](platform::ProfileFile& profile) {
    // Removal is passed as no text, so it gives way to a value changed since the read only where
    // the key was missing then.
    if (KeepsEdit(profile, section, key, std::nullopt)) return;
    profile.removeKey(section, key);
    if (next_) next_->removeKey(section, key);
  });
}

bool Writer::Commit(unsigned maxMode) {
  // The list is emptied before the file is touched, so a failed Commit leaves nothing queued and
  // the caller must queue the changes again to retry.
  const auto changes = std::move(changes_);
  changes_.clear();
  return ModifyPrivateProfile(
      file_,
      [&](platform::ProfileFile& profile) {
        // The changes run in the order queued, on the content ModifyPrivateProfile supplies, so
        // KeepsEdit judges the file as it is at Commit and not as it was when a change was queued.
        for (const auto& change : changes) change(profile);
        return true;
      },
      maxMode);
}

int ReadInt(const std::string& file, std::string_view section, std::string_view key, int def) {
  return GetPrivateProfileInt(section, key, def, file);
}

std::string ReadText(const std::string& file, std::string_view section, std::string_view key,
                     std::string_view def, size_t maxChars) {
  return FirstChars(GetPrivateProfileString(section, key, def, file), maxChars);
}

void ReadColour(const std::string& file, std::string_view section, std::string_view key, uint32_t& colour) {
  Reader(file).Colour(section, key, colour);
}

bool WriteInt(const std::string& file, std::string_view section, std::string_view key, long value) {
  const std::string text = std::to_string(value);
  // The temporary from Terminated lives until the end of the full expression, so its pointer stays
  // valid for the whole call.
  return WritePrivateProfileString(section, Terminated(key).c_str(), text.c_str(), file);
}

bool WriteText(const std::string& file, std::string_view section, std::string_view key, std::string_view text) {
  return WritePrivateProfileString(section, Terminated(key).c_str(), Terminated(text).c_str(), file);
}

bool WriteColour(const std::string& file, std::string_view section, std::string_view key, uint32_t colour) {
  return WritePrivateProfileString(section, Terminated(key).c_str(), ColourText(colour).c_str(), file);
}

bool DeleteKey(const std::string& file, std::string_view section, std::string_view key) {
  // A null value asks the profile call to remove the key, whereas an empty text would keep the key
  // with nothing in it.
  return WritePrivateProfileString(section, Terminated(key).c_str(), nullptr, file);
}

}  // namespace fwprofile
