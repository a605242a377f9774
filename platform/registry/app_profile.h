// The application's own settings in the registry, through the profile calls
// of the framework's application object: "sections" are keys below the
// application key Software\<company>\<application> of the user's tree, and
// "entries" are values in them. The recent-file list and the saved bar
// states live here. CWinApp forwards its GetProfile*/WriteProfile* calls to
// one of these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry_store.h"
#include "platform/registry/registry_tree.h"

namespace platform {

// The entries of one section, read or written at once; names are matched
// without regard to case and keep their spelling and their order.
class ProfileSection {
 public:
  const RegistryValue* find(std::string_view entry) const { return entries_.value({}, entry); }
  void set(std::string_view entry, const RegistryValue& value) { entries_.setValue({}, entry, value); }
  std::vector<std::string> names() const { return entries_.valueNames({}); }

 private:
  RegistryTree entries_;  // the entries are the values of its root
};

class AppProfile {
 public:
  // Settings under Software\<company>\<application> of `store`.
  AppProfile(RegistryStore store, std::string_view company, std::string_view application);

  // The key path of a section ("Software\Trellic\Trellic Archivon\<section>").
  std::string sectionKey(std::string_view section) const;

  // A string entry, or `def` when it is missing or not a string.
  std::string GetProfileString(std::string_view section, std::string_view entry,
                               std::string_view def = {}) const;
  // A 32-bit entry, or `def` when it is missing or not a number.
  int GetProfileInt(std::string_view section, std::string_view entry, int def) const;
  // A binary entry (bar states), or nullopt when it is missing or not binary.
  std::optional<std::vector<std::uint8_t>> GetProfileBinary(std::string_view section,
                                                            std::string_view entry) const;

  // Sets a string entry; a null `value` deletes the entry and a null `entry`
  // deletes the whole section with everything below it; deleting what is
  // not there succeeds.
  bool WriteProfileString(std::string_view section, const char* entry, const char* value);
  bool WriteProfileInt(std::string_view section, std::string_view entry, int value);
  bool WriteProfileBinary(std::string_view section, std::string_view entry,
                          const std::vector<std::uint8_t>& bytes);

  // A whole section from one reading of the tree; empty when missing.
  ProfileSection ReadSection(std::string_view section) const;
  // Replaces the section, and whatever is below it, with `entries` in one
  // change of the tree.
  bool WriteSection(std::string_view section, const ProfileSection& entries);

 private:
  RegistryStore store_;
  std::string appKey_;
};

}  // namespace platform
