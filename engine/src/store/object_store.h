// Engine store (internal): stored objects and current-form choices
// (tables objects and current_forms), the same in the textbase file
// (public objects, textbase defaults) and the user file (private objects,
// the user's choices). Objects are found by kind and folded name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::store {

class Db;

struct ObjectRow {
  int64_t id = 0;
  std::vector<uint8_t> info;  // the packed TBOBJINFO
  std::vector<uint8_t> data;  // the object's body
};

bool findObject(Db& db, int kind, const std::string& foldName, bool withData, ObjectRow& row, bool& found);
// Every object of a kind (kind 0: every kind), in the order of their folded
// names; without their bodies.
bool listObjects(Db& db, int kind, std::vector<ObjectRow>& rows);
// The same with the head of each body: up to its first 0 byte and `past`
// bytes beyond (a body that starts with a text, a saved set's query, and
// keeps what a list shows right after it).
bool listObjectHeads(Db& db, int kind, size_t past, std::vector<ObjectRow>& rows);
// Stores an object, replacing one of the same kind and name.
bool saveObject(Db& db, int kind, const std::string& name, const std::string& foldName,
                std::span<const uint8_t> info, std::span<const uint8_t> data, int64_t& id);
bool deleteObject(Db& db, int kind, const std::string& foldName, bool& found);
bool renameObject(Db& db, int kind, const std::string& oldFold, const std::string& name, const std::string& foldName,
                  std::span<const uint8_t> info, bool& found);

bool readCurrentForm(Db& db, int cls, std::vector<uint8_t>& info, bool& found);
bool writeCurrentForm(Db& db, int cls, std::span<const uint8_t> info);

}  // namespace engine::store
