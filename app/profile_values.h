// Reading and writing the values of the option records in a settings file:
// numbers cut to their field's width, texts of bounded length, colours as
// "red,green,blue". The single-key calls go to the private-profile layer,
// which reads the file afresh and never fails loudly: a missing file or key
// gives the default, a failed write is ignored by these callers. A whole
// record is read with a Reader and written with a Writer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/profile_file.h"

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

// Many keys read from one reading of the file (the single-key functions
// above read it whole for each key). Later changes to the file are not seen.
class Reader {
 public:
  explicit Reader(const std::string& file);
  int Int(std::string_view section, std::string_view key, int def) const;
  std::string Text(std::string_view section, std::string_view key, std::string_view def, size_t maxChars) const;
  void Colour(std::string_view section, std::string_view key, uint32_t& colour) const;

 private:
  platform::ProfileFile profile_;
};

// Many keys written in one go: the changes are kept until Commit, which
// reads the file and replaces it once, under the profile calls' lock (a
// replacement is flushed to disk, so key-by-key writes of a whole record
// would cost one flush each). Keys the writer does not touch, the engine's
// among them, stay as they were. Meant for the user-interface thread.
class Writer {
 public:
  explicit Writer(const std::string& file);
  // The file as the program read it: a key someone else changed in the
  // file since (the user, with the program running) keeps that change
  // unless the program changed the key too; a key added since stays.
  void Since(std::shared_ptr<const platform::ProfileFile> asRead);
  // After Commit: the file as read with the program's own changes made, to
  // be the next writer's Since (an edit kept stays an edit).
  std::shared_ptr<const platform::ProfileFile> AsWritten() const { return next_; }
  void Int(std::string_view section, std::string_view key, long value);
  void Text(std::string_view section, std::string_view key, std::string_view text);
  void Colour(std::string_view section, std::string_view key, uint32_t colour);
  void Delete(std::string_view section, std::string_view key);
  // Replaces the file; false when it cannot be written (a read-only file, a
  // missing folder, a file that cannot be read). Nothing to write creates
  // no file. The changes are forgotten either way. `maxMode` bounds the
  // file's permissions (see ModifyPrivateProfile).
  bool Commit(unsigned maxMode = 07777);

 private:
  // Whether a change of `key` to `text` (none: its removal) gives way to
  // an edit made in the file since it was read.
  bool KeepsEdit(const platform::ProfileFile& now, std::string_view section, std::string_view key,
                 const std::optional<std::string>& text) const;

  std::string file_;
  std::shared_ptr<const platform::ProfileFile> asRead_;
  std::shared_ptr<platform::ProfileFile> next_;
  std::vector<std::function<void(platform::ProfileFile&)>> changes_;
};

// Single keys: decimal text, the text as given, "%d,%d,%d". False when the
// file cannot be written.
bool WriteInt(const std::string& file, std::string_view section, std::string_view key, long value);
bool WriteText(const std::string& file, std::string_view section, std::string_view key, std::string_view text);
bool WriteColour(const std::string& file, std::string_view section, std::string_view key, uint32_t colour);
bool DeleteKey(const std::string& file, std::string_view section, std::string_view key);

}  // namespace fwprofile
