// Profile-string functions by their original names.
#include "platform/profile/private_profile.h"

#include <filesystem>
#include <mutex>

#include "platform/config_root.h"
#include "platform/profile/profile_file.h"

namespace {

// One lock for all profile files: a read-modify-write of one caller must not
// interleave with another's.
std::mutex profileMutex;

// Reads the file; `readable` false (and the file noted) when it exists but
// cannot be read.
platform::ProfileFile loadProfile(const std::string& file, bool* readable = nullptr) {
  const std::string path = PrivateProfilePath(file);
  platform::FileRead result = platform::FileRead::Read;
  platform::ProfileFile profile = platform::ProfileFile::load(path, &result);
  // A missing file counts as readable, since an empty profile is its true content and a write may
  // create it. Any other failure means there may be something on disk that a write would destroy.
  const bool ok = result == platform::FileRead::Read || result == platform::FileRead::Missing;
  if (!ok) platform::noteUnreadableSettingsFile(path);
  if (readable) *readable = ok;
  return profile;
}

}  // namespace

std::string PrivateProfilePath(const std::string& file) {
  // Any slash makes the name a path as it stands, so "./a.ini" lies in the current directory while
  // "a.ini" goes to the configuration root.
  if (file.find('/') != std::string::npos) return file;
  return platform::configRootDir() + "/" + file;
}

platform::ProfileFile LoadPrivateProfile(const std::string& file) {
  std::lock_guard lock(profileMutex);
  // loadProfile takes no lock itself: std::mutex is not recursive, so each public function locks
  // exactly once.
  return loadProfile(file);
}

bool ModifyPrivateProfile(const std::string& file, const std::function<bool(platform::ProfileFile&)>& change,
                          unsigned maxMode) {
  std::lock_guard lock(profileMutex);
  // The configuration root is made by the first file written into it.
  if (file.find('/') == std::string::npos) platform::createConfigRootDir();
  std::string path = PrivateProfilePath(file);
  bool readable = true;
  platform::ProfileFile profile = loadProfile(file, &readable);
  if (!readable) return false;
  std::string before = profile.serialize();
  // `change` runs with the lock held, so it must not call the functions of this file that lock.
  // Its refusal returns before the save, leaving the file as it was.
  if (!change(profile)) return false;
  std::error_code error;
  // Only an absent file with nothing to put in it skips the save. An unchanged file that exists is
  // still written, so the result tells whether writing works.
  if (profile.serialize() == before && !std::filesystem::exists(path, error)) return true;
  return profile.save(path, maxMode);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, const std::string& file) {
  std::lock_guard lock(profileMutex);
  return loadProfile(file).readString(section, key, def);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int def,
                         const std::string& file) {
  std::lock_guard lock(profileMutex);
  return loadProfile(file).readInt(section, key, def);
}

std::vector<std::string> GetPrivateProfileSection(std::string_view section, const std::string& file) {
  std::lock_guard lock(profileMutex);
  return loadProfile(file).readSection(section);
}

bool WritePrivateProfileString(std::string_view section, const char* key, const char* value,
                               const std::string& file) {
  return ModifyPrivateProfile(file, [&](platform::ProfileFile& profile) {
    // The null key is tested first because it decides alone: `value` is then ignored. Both
    // removals report success even when there was nothing to remove.
    if (!key) {
      profile.removeSection(section);
      return true;
    }
    if (!value) {
      profile.removeKey(section, key);
      return true;
    }
    return profile.writeString(section, key, value);
  });
}

bool WritePrivateProfileSection(std::string_view section, const std::vector<std::string>& lines,
                                const std::string& file) {
  return ModifyPrivateProfile(file, [&](platform::ProfileFile& profile) { return profile.writeSection(section, lines); });
}
