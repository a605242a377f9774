// The registry tree in memory and its file format. Callers reach the file's
// tree through RegistryStore (read and change).
//
// The file is text, one line each:
//   [Software\Trellic\Trellic Archivon]    a key, by its full path
//   UserFilePath=sz:/home/ann/trellic/     a string value
//   swVersion=dword:420                    a 32-bit value, decimal
//   TB_128=hex:0a1b2c                      a binary value, two hex digits a byte
// In names and strings "%" and control characters, and in names also
// "=", "[", "]" and ";", are written as %XX. Lines starting with ";" are
// comments. Lines the reader does not understand are skipped, so a damaged
// file loses only what is damaged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry_store.h"

namespace platform {

class RegistryTree {
 public:
  static RegistryTree parse(std::string_view text);
  std::string serialize() const;

  bool keyExists(std::string_view key) const;
  void createKey(std::string_view key);
  bool deleteKey(std::string_view key);
  std::vector<std::string> subkeyNames(std::string_view key) const;
  std::vector<std::string> valueNames(std::string_view key) const;

  const RegistryValue* value(std::string_view key, std::string_view name) const;
  void setValue(std::string_view key, std::string_view name, const RegistryValue& value);
  bool deleteValue(std::string_view key, std::string_view name);

 private:
  struct Value {
    std::string name;
    std::string folded;  // `name` case-folded, for lookups
    RegistryValue data;
  };
  struct Key {
    std::string path;    // components joined by single backslashes; "" is the root
    std::string folded;  // `path` case-folded, for lookups
    std::vector<Value> values;
  };

  const Key* find(std::string_view key) const;
  Key& findOrCreate(std::string_view key);

  std::vector<Key> keys_;  // in creation order; a key's parents come before it
};

}  // namespace platform
