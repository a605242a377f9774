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

namespace engine::store {

class Db;

// Writes a skeleton's values (one transaction): at `address`, replacing
// what is there, or with `address` 0 at a new address handed back.
bool skeletonWrite(Db& db, uint32_t& address, const FieldValues& values);
// Its values by field number; `found` false for an address not taken.
bool skeletonRead(Db& db, uint32_t address, FieldValues& out, bool& found);
bool skeletonFree(Db& db, uint32_t address);

// A skeleton object saved (replacing one of the same name, whose values
// are freed when they lie at another address) and deleted with its
// values; each one transaction. The object's body starts with its address.
bool saveSkeletonObject(Db& db, const std::string& name, const std::string& foldName, std::span<const uint8_t> info,
                        std::span<const uint8_t> data, int64_t& id);
bool deleteSkeletonObject(Db& db, const std::string& foldName, bool& found);

}  // namespace engine::store
