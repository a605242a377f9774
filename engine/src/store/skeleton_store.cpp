// Engine store: record skeletons' values and objects (skeleton_store.h).
#include "engine/src/store/skeleton_store.h"

#include "engine/objinfo.h"
#include "engine/src/store/object_store.h"
#include "engine/src/store/sqlite.h"
#include "engine/src/store/sqlite_tables.h"

namespace engine::store {

namespace {

// The address a skeleton object's body names (0: none).
uint32_t addressOf(std::span<const uint8_t> body) {
  // A body of fewer than four bytes names no address, which callers treat like a stored 0: nothing
  // to free.
  if (body.size() < 4) return 0;
  // Lowest byte first, whatever the machine's own byte order: 2C 01 00 00 gives 0x012C, address
  // 300.
  return static_cast<uint32_t>(body[0]) | static_cast<uint32_t>(body[1]) << 8 | static_cast<uint32_t>(body[2]) << 16 |
         static_cast<uint32_t>(body[3]) << 24;
}

// Deletes the field 0 row too, so the address is no longer taken. An address without rows also
// counts as success.
bool freeValues(SqliteDb& db, uint32_t address) {
  return Query(db, "DELETE FROM skeleton_values WHERE address = ?").Bind(1, address).Run();
}

}  // namespace

bool SqliteSkeletonTable::skeletonWrite(Db& dbAny, uint32_t& address, const FieldValues& values) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Txn txn(db);
  if (!txn.Ok()) return false;
  uint32_t at = address;
  if (at == 0) {
    // An empty table gives 1, so 0 stays free to mean "no address"; with 3 and 7 taken the result
    // is 8, and gaps are not filled. Reading the maximum inside the transaction that inserts the
    // row keeps two writers from picking the same number.
    Query q(db, "SELECT coalesce(max(address), 0) + 1 FROM skeleton_values");
    if (!q.Next()) return false;
    at = static_cast<uint32_t>(q.Int(0));
  } else if (!freeValues(db, at)) {
    return false;
  }
  if (!Query(db, "INSERT INTO skeleton_values (address, fno, data) VALUES (?, 0, '')").Bind(1, at).Run()) return false;
  for (const auto& [fno, data] : values) {
    // An empty value gets no row, so skeletonRead leaves its field out instead of returning it
    // empty.
    if (data.empty()) continue;
    if (!Query(db, "INSERT INTO skeleton_values (address, fno, data) VALUES (?, ?, ?)")
             .Bind(1, at)
             .Bind(2, fno)
             .Bind(3, data)
             .Run())
      return false;
  }
  if (!txn.Commit()) return false;
  // Set only after the commit, so a failed write leaves the caller's address as it was.
  address = at;
  return true;
}

bool SqliteSkeletonTable::skeletonRead(Db& dbAny, uint32_t address, FieldValues& out, bool& found) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  out.clear();
  found = false;
  Query q(db, "SELECT fno, data FROM skeleton_values WHERE address = ? ORDER BY fno");
  q.Bind(1, address);
  while (q.Next()) {
    found = true;
    // The field 0 row shows that the address is taken but is not handed out as a value.
    if (q.Int(0) > 0) out.emplace_back(static_cast<uint16_t>(q.Int(0)), q.Text(1));
  }
  // Next() returns false at the end and on an error alike; after an error `out` may hold only some
  // of the fields.
  return !q.Failed();
}

bool SqliteSkeletonTable::skeletonFree(Db& dbAny, uint32_t address) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return address == 0 || freeValues(db, address);
}

bool SqliteSkeletonTable::saveSkeletonObject(Db& db, const std::string& name, const std::string& foldName,
                                             std::span<const uint8_t> info, std::span<const uint8_t> data,
                                             int64_t& id) {
  return saveSkeletonObjectFreeing(db, name, foldName, info, data, id);
}

bool SqliteSkeletonTable::deleteSkeletonObject(Db& db, const std::string& foldName, bool& found) {
  return deleteSkeletonObjectFreeing(db, foldName, found);
}

bool saveSkeletonObjectFreeing(Db& db, const std::string& name, const std::string& foldName,
                               std::span<const uint8_t> info, std::span<const uint8_t> data, int64_t& id) {
  Txn txn(db);
  if (!txn.Ok()) return false;
  ObjectRow old;
  bool found = false;
  if (!findObject(db, OBJ_SKELETON, foldName, true, old, found)) return false;
  // A skeleton saved over another frees the other's values.
  const uint32_t before = found ? addressOf(old.data) : 0;
  // With the old body at 5 and the new one at 8, the values at 5 go; with both at 5 they stay,
  // since the new body still names them.
  if (before && before != addressOf(data) && !skeletonFree(db, before)) return false;
  return saveObject(db, OBJ_SKELETON, name, foldName, info, data, id) && txn.Commit();
}

bool deleteSkeletonObjectFreeing(Db& db, const std::string& foldName, bool& found) {
  Txn txn(db);
  if (!txn.Ok()) return false;
  ObjectRow row;
  if (!findObject(db, OBJ_SKELETON, foldName, true, row, found)) return false;
  // Must come before deleteObject: the address stands only in the object's body, and without it
  // the values could not be found.
  if (found && !skeletonFree(db, addressOf(row.data))) return false;
  return deleteObject(db, OBJ_SKELETON, foldName, found) && txn.Commit();
}

}  // namespace engine::store
