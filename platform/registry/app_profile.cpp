// Profile calls of the application object, on the registry store.
#include "platform/registry/app_profile.h"

namespace platform {

// Maps sections and entries onto keys and values of the registry store, with section paths built
// by sectionKey. Single-entry reads load the tree afresh and fall back to the caller's default or
// nullopt when the stored type differs. ReadSection and WriteSection do their work inside one
// store call, so a section is seen or replaced as a whole.
AppProfile::AppProfile(RegistryStore store, std::string_view company, std::string_view application)
    : store_(std::move(store)),
      appKey_("Software\\" + std::string(company) + "\\" + std::string(application)) {}

// An empty section leaves a trailing backslash, which the tree ignores, so the path then names the
// application key itself.
std::string AppProfile::sectionKey(std::string_view section) const {
  return appKey_ + "\\" + std::string(section);
}

std::string AppProfile::GetProfileString(std::string_view section, std::string_view entry,
                                         std::string_view def) const {
  return store_.readString(sectionKey(section), entry).value_or(std::string(def));
}

int AppProfile::GetProfileInt(std::string_view section, std::string_view entry, int def) const {
  std::optional<std::uint32_t> number = store_.readDword(sectionKey(section), entry);
  return number ? static_cast<int>(*number) : def;
}

std::optional<std::vector<std::uint8_t>> AppProfile::GetProfileBinary(std::string_view section,
                                                                      std::string_view entry) const {
  return store_.readBinary(sectionKey(section), entry);
}

bool AppProfile::WriteProfileString(std::string_view section, const char* entry, const char* value) {
  // deleteKey answers false for an absent key as well as for a failed write, so a second look
  // decides: a key no longer found counts as deleted.
  if (!entry) return store_.deleteKey(sectionKey(section)) || !store_.keyExists(sectionKey(section));
  if (!value) return store_.deleteValue(sectionKey(section), entry) || !store_.value(sectionKey(section), entry);
  return store_.setValue(sectionKey(section), entry, std::string(value));
}

// Negative numbers survive by wrapping: -1 is stored as 4294967295, and GetProfileInt casts it
// back to -1.
bool AppProfile::WriteProfileInt(std::string_view section, std::string_view entry, int value) {
  return store_.setValue(sectionKey(section), entry, static_cast<std::uint32_t>(value));
}

bool AppProfile::WriteProfileBinary(std::string_view section, std::string_view entry,
                                    const std::vector<std::uint8_t>& bytes) {
  return store_.setValue(sectionKey(section), entry, bytes);
}

ProfileSection AppProfile::ReadSection(std::string_view section) const {
  ProfileSection entries;
  const std::string key = sectionKey(section);
  store_.read([&](const RegistryTree& tree) {
    // The names come from this same tree, so value() finds each one and the dereference holds.
    for (const std::string& name : tree.valueNames(key)) entries.set(name, *tree.value(key, name));
  });
  return entries;
}

bool AppProfile::WriteSection(std::string_view section, const ProfileSection& entries) {
  const std::string key = sectionKey(section);
  return store_.change([&](RegistryTree& tree) {
    // Clearing first drops old entries that `entries` lacks; with no entries at all, the key stays
    // deleted.
    tree.deleteKey(key);
    for (const std::string& name : entries.names()) tree.setValue(key, name, *entries.find(name));
    return true;
  });
}

}  // namespace platform
