// Engine store (internal): the values of record skeletons (table
// skeleton_values, in the textbase and in the user file) and the skeleton
// objects that name them by address. A skeleton has a row for field 0
// from its first write on, so its address stays taken while its values
// are empty.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/src/store/record_store.h"
#include "engine/src/store/db.h"

namespace engine::store {

// Writes a skeleton's values (one transaction): at `address`, replacing
// what is there, or with `address` 0 at a new address handed back.
inline bool skeletonWrite(Db& db, uint32_t& address, const FieldValues& values);
// Its values by field number; `found` false for an address not taken.
inline bool skeletonRead(Db& db, uint32_t address, FieldValues& out, bool& found);
inline bool skeletonFree(Db& db, uint32_t address);

// A skeleton object saved (replacing one of the same name, whose values
// are freed when they lie at another address) and deleted with its
// values; each one transaction. The object's body starts with its address.
inline bool saveSkeletonObject(Db& db, const std::string& name, const std::string& foldName,
                               std::span<const uint8_t> info, std::span<const uint8_t> data, int64_t& id);
inline bool deleteSkeletonObject(Db& db, const std::string& foldName, bool& found);

// What saveSkeletonObject and deleteSkeletonObject do on any back end,
// through the family's own skeletonFree and the object calls.
bool saveSkeletonObjectFreeing(Db& db, const std::string& name, const std::string& foldName,
                               std::span<const uint8_t> info, std::span<const uint8_t> data, int64_t& id);
bool deleteSkeletonObjectFreeing(Db& db, const std::string& foldName, bool& found);

// The SkeletonTable family of a back end (db.h).
class SkeletonTable {
 public:
  virtual ~SkeletonTable() = default;
  virtual bool skeletonWrite(Db& db, uint32_t& address, const FieldValues& values) = 0;
  virtual bool skeletonRead(Db& db, uint32_t address, FieldValues& out, bool& found) = 0;
  virtual bool skeletonFree(Db& db, uint32_t address) = 0;
  virtual bool saveSkeletonObject(Db& db, const std::string& name, const std::string& foldName,
                                  std::span<const uint8_t> info, std::span<const uint8_t> data, int64_t& id) = 0;
  virtual bool deleteSkeletonObject(Db& db, const std::string& foldName, bool& found) = 0;
};

inline bool skeletonWrite(Db& db, uint32_t& address, const FieldValues& values) {
  return db.Tab().skeletons->skeletonWrite(db, address, values);
}
inline bool skeletonRead(Db& db, uint32_t address, FieldValues& out, bool& found) {
  return db.Tab().skeletons->skeletonRead(db, address, out, found);
}
inline bool skeletonFree(Db& db, uint32_t address) { return db.Tab().skeletons->skeletonFree(db, address); }
inline bool saveSkeletonObject(Db& db, const std::string& name, const std::string& foldName,
                               std::span<const uint8_t> info, std::span<const uint8_t> data, int64_t& id) {
  return db.Tab().skeletons->saveSkeletonObject(db, name, foldName, info, data, id);
}
inline bool deleteSkeletonObject(Db& db, const std::string& foldName, bool& found) {
  return db.Tab().skeletons->deleteSkeletonObject(db, foldName, found);
}

}  // namespace engine::store
