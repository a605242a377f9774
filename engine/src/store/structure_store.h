// Engine store (internal): what a structure change does to the stored
// rows of fields: moving a field's rows to another field number, and
// removing a deleted field's rows. Both run inside the change's
// transaction (engine/structure_edit.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/src/store/db.h"

namespace engine::store {

// Moves every row of each field (values, term index, lists, word list,
// record skeletons, kept values of deferred updates) from its old number to
// its new one; the moves may swap numbers. False with the error raised.
inline bool renumberFields(Db& db, const std::vector<std::pair<uint16_t, uint16_t>>& moves);
// Removes a field's values, term rows, lists, word list and skeleton
// values (the word index rows are the caller's: they hold whole records).
inline bool removeFieldRows(Db& db, uint16_t fno);
// The records whose index work waits under deferred indexing, and the
// queued updates.
inline bool deferredCounts(Db& db, int32_t& records, int32_t& updates);

}  // namespace engine::store

namespace engine::store {
// The stored elements of a file (textbase or user file).
inline bool objectCount(Db& db, int32_t& count);
}  // namespace engine::store

namespace engine::store {
// Copies the stored elements and default forms of the textbase file at
// `fromPath` into `to` (one transaction).
inline bool copyObjectTables(Db& to, const std::string& fromPath);
// A consistent copy of a whole database file, made as a new file.
inline bool copyDatabase(Db& from, const std::string& toPath);
// The StructureTable family of a back end (db.h).
class StructureTable {
 public:
  virtual ~StructureTable() = default;
  virtual bool renumberFields(Db& db, const std::vector<std::pair<uint16_t, uint16_t>>& moves) = 0;
  virtual bool removeFieldRows(Db& db, uint16_t fno) = 0;
  virtual bool deferredCounts(Db& db, int32_t& records, int32_t& updates) = 0;
  virtual bool objectCount(Db& db, int32_t& count) = 0;
  virtual bool copyObjectTables(Db& to, const std::string& fromPath) = 0;
  virtual bool copyDatabase(Db& from, const std::string& toPath) = 0;
};

inline bool renumberFields(Db& db, const std::vector<std::pair<uint16_t, uint16_t>>& moves) {
  return db.Tab().structure->renumberFields(db, moves);
}
inline bool removeFieldRows(Db& db, uint16_t fno) { return db.Tab().structure->removeFieldRows(db, fno); }
inline bool deferredCounts(Db& db, int32_t& records, int32_t& updates) {
  return db.Tab().structure->deferredCounts(db, records, updates);
}
inline bool objectCount(Db& db, int32_t& count) { return db.Tab().structure->objectCount(db, count); }
inline bool copyObjectTables(Db& to, const std::string& fromPath) {
  return to.Tab().structure->copyObjectTables(to, fromPath);
}
inline bool copyDatabase(Db& from, const std::string& toPath) {
  return from.Tab().structure->copyDatabase(from, toPath);
}

}  // namespace engine::store
