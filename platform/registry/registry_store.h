// The stand-in for the registry: a tree of keys holding named string, 32-bit
// and binary values, kept in one text file. The user's tree
// (HKEY_CURRENT_USER: Software\Trellic with the user file path, toolbar
// layouts, recent files and bar states) is a file in the configuration root;
// the machine's tree (HKEY_LOCAL_MACHINE, read only: the workstation setup
// version) is a file in the machine configuration folder.
//
// Key paths are backslash-separated ("Software\Trellic\Trellic Archivon");
// empty components, such as a trailing backslash, are ignored. Key and value
// names are matched without regard to case and keep the spelling they were
// created with. The empty value name is the key's default value.
//
// A file that cannot be read (a folder, no read permission) reads as an
// empty tree, is noted once for the program to tell, and is never
// replaced. Every call reads the file afresh; every change replaces it whole (see
// writeFileAtomically), so a crash never loses the tree, and makes its
// folder when missing. Calls in one process are serialised. Plain C++, no
// Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// A value: text (REG_SZ), 32-bit number (REG_DWORD) or bytes (REG_BINARY).
using RegistryValue = std::variant<std::string, std::uint32_t, std::vector<std::uint8_t>>;

class RegistryTree;

class RegistryStore {
 public:
  // A tree kept in `filePath`; a read-only tree refuses every change.
  explicit RegistryStore(std::string filePath, bool readOnly = false);

  // The user's tree: "registry.txt" in configRootDir().
  static RegistryStore currentUser();
  // The machine's tree, read only: "machine-registry.txt" in machineConfigDir().
  static RegistryStore localMachine();

  const std::string& filePath() const { return filePath_; }

  bool keyExists(std::string_view key) const;
  // Creates the key and any missing key above it; true when it exists after.
  bool createKey(std::string_view key);
  // Deletes the key with its values and every key below it; false when it
  // did not exist or the file could not be written.
  bool deleteKey(std::string_view key);
  // Names of the keys directly below `key`, and of its values, in the order
  // they were created.
  std::vector<std::string> subkeyNames(std::string_view key) const;
  std::vector<std::string> valueNames(std::string_view key) const;

  std::optional<RegistryValue> value(std::string_view key, std::string_view name) const;
  // The value when it exists with that type; nullopt otherwise.
  std::optional<std::string> readString(std::string_view key, std::string_view name) const;
  std::optional<std::uint32_t> readDword(std::string_view key, std::string_view name) const;
  std::optional<std::vector<std::uint8_t>> readBinary(std::string_view key, std::string_view name) const;

  // Sets a value, creating the key when missing; false when the file could
  // not be written or the tree is read only.
  bool setValue(std::string_view key, std::string_view name, const RegistryValue& value);
  // False when the value did not exist or the file could not be written.
  bool deleteValue(std::string_view key, std::string_view name);

  // Many reads from one reading of the file, and many changes in one
  // replacement of it: `change` answers whether it changed anything (false
  // writes nothing, and answers false). Both hold the calls' lock: `read`
  // and `change` must not call the store.
  void read(const std::function<void(const RegistryTree&)>& read) const;
  bool change(const std::function<bool(RegistryTree&)>& change);

 private:
  std::string filePath_;
  bool readOnly_;
};

}  // namespace platform
