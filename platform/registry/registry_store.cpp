// The registry store: each call loads the tree from its file, and each
// change writes it back whole.
#include "platform/registry/registry_store.h"

#include <filesystem>
#include <mutex>

#include "platform/atomic_file.h"
#include "platform/config_root.h"
#include "platform/read_file.h"
#include "platform/registry/registry_tree.h"

namespace platform {

namespace {

// One lock for every tree: a change is a read-modify-write of the file.
std::mutex registryMutex;

// Reads the tree; `readable` false (and the file noted for the program to
// tell) when the file exists but cannot be read: it then reads as empty.
RegistryTree loadTree(const std::string& path, bool* readable = nullptr) {
  std::string text;
  const FileRead result = readRegularFile(path, text);
  const bool ok = result == FileRead::Read || result == FileRead::Missing;
  if (!ok) noteUnreadableSettingsFile(path);
  if (readable) *readable = ok;
  return ok ? RegistryTree::parse(text) : RegistryTree();
}

template <typename Read>
auto readTree(const std::string& path, Read read) {
  std::lock_guard lock(registryMutex);
  return read(loadTree(path));
}

// Applies `change` (which answers whether it changed anything) and writes
// the tree back when it did.
template <typename Change>
bool changeTree(const std::string& path, bool readOnly, Change change) {
  if (readOnly) return false;
  std::lock_guard lock(registryMutex);
  bool readable = true;
  RegistryTree tree = loadTree(path, &readable);
  // What an unreadable file holds would be lost: it is never replaced.
  if (!readable || !change(tree)) return false;
  // The user's tree is the first file of a fresh configuration root.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  return writeFileAtomically(path, tree.serialize());
}

template <typename T>
std::optional<T> typed(const RegistryValue* value) {
  if (const T* typedValue = value ? std::get_if<T>(value) : nullptr) return *typedValue;
  return std::nullopt;
}

}  // namespace

RegistryStore::RegistryStore(std::string filePath, bool readOnly)
    : filePath_(std::move(filePath)), readOnly_(readOnly) {}

RegistryStore RegistryStore::currentUser() { return RegistryStore(configRootDir() + "/registry.txt"); }

RegistryStore RegistryStore::localMachine() {
  return RegistryStore(machineConfigDir() + "/machine-registry.txt", true);
}

void RegistryStore::read(const std::function<void(const RegistryTree&)>& read) const {
  readTree(filePath_, [&](const RegistryTree& tree) {
    read(tree);
    return true;
  });
}

bool RegistryStore::change(const std::function<bool(RegistryTree&)>& change) {
  return changeTree(filePath_, readOnly_, change);
}

bool RegistryStore::keyExists(std::string_view key) const {
  return readTree(filePath_, [&](const RegistryTree& tree) { return tree.keyExists(key); });
}

bool RegistryStore::createKey(std::string_view key) {
  if (keyExists(key)) return true;
  return changeTree(filePath_, readOnly_, [&](RegistryTree& tree) {
    tree.createKey(key);
    return true;
  });
}

bool RegistryStore::deleteKey(std::string_view key) {
  return changeTree(filePath_, readOnly_, [&](RegistryTree& tree) { return tree.deleteKey(key); });
}

std::vector<std::string> RegistryStore::subkeyNames(std::string_view key) const {
  return readTree(filePath_, [&](const RegistryTree& tree) { return tree.subkeyNames(key); });
}

std::vector<std::string> RegistryStore::valueNames(std::string_view key) const {
  return readTree(filePath_, [&](const RegistryTree& tree) { return tree.valueNames(key); });
}

std::optional<RegistryValue> RegistryStore::value(std::string_view key, std::string_view name) const {
  return readTree(filePath_, [&](const RegistryTree& tree) {
    const RegistryValue* found = tree.value(key, name);
    return found ? std::optional<RegistryValue>(*found) : std::nullopt;
  });
}

std::optional<std::string> RegistryStore::readString(std::string_view key, std::string_view name) const {
  return readTree(filePath_, [&](const RegistryTree& tree) { return typed<std::string>(tree.value(key, name)); });
}

std::optional<std::uint32_t> RegistryStore::readDword(std::string_view key, std::string_view name) const {
  return readTree(filePath_, [&](const RegistryTree& tree) { return typed<std::uint32_t>(tree.value(key, name)); });
}

std::optional<std::vector<std::uint8_t>> RegistryStore::readBinary(std::string_view key,
                                                                   std::string_view name) const {
  return readTree(filePath_,
                  [&](const RegistryTree& tree) { return typed<std::vector<std::uint8_t>>(tree.value(key, name)); });
}

bool RegistryStore::setValue(std::string_view key, std::string_view name, const RegistryValue& value) {
  return changeTree(filePath_, readOnly_, [&](RegistryTree& tree) {
    tree.setValue(key, name, value);
    return true;
  });
}

bool RegistryStore::deleteValue(std::string_view key, std::string_view name) {
  return changeTree(filePath_, readOnly_, [&](RegistryTree& tree) { return tree.deleteValue(key, name); });
}

}  // namespace platform
