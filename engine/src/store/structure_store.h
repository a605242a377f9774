// Engine store (internal): what a structure change does to the stored
// rows of fields: moving a field's rows to another field number, and
// removing a deleted field's rows. Both run inside the change's
// transaction (engine/structure_edit.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine::store {

class Db;

// Moves every row of each field (values, term index, lists, word list,
// record skeletons, kept values of deferred updates) from its old number to
// its new one; the moves may swap numbers. False with the error raised.
bool renumberFields(Db& db, const std::vector<std::pair<uint16_t, uint16_t>>& moves);
// Removes a field's values, term rows, lists, word list and skeleton
// values (the word index rows are the caller's: they hold whole records).
bool removeFieldRows(Db& db, uint16_t fno);
// The records whose index work waits under deferred indexing, and the
// queued updates.
bool deferredCounts(Db& db, int32_t& records, int32_t& updates);

}  // namespace engine::store

namespace engine::store {
// The stored elements of a file (textbase or user file).
bool objectCount(Db& db, int32_t& count);
}  // namespace engine::store

namespace engine::store {
// Copies the stored elements and default forms of the textbase file at
// `fromPath` into `to` (one transaction).
bool copyObjectTables(Db& to, const std::string& fromPath);
// A consistent copy of a whole database file, made as a new file.
bool copyDatabase(Db& from, const std::string& toPath);
}  // namespace engine::store
