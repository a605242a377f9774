// Engine store: the rows a structure change moves or removes (see
// structure_store.h).
#include "engine/src/store/structure_store.h"

#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/sqlite.h"
#include "engine/src/store/sqlite_tables.h"

namespace engine::store {

namespace {

// The tables that hold rows by field number.
constexpr const char* kMoveSql[] = {
    "UPDATE field_values SET fno = ?2 WHERE fno = ?1",
    "UPDATE pending_values SET fno = ?2 WHERE fno = ?1",
    "UPDATE term_keys SET fno = ?2 WHERE fno = ?1",
    "UPDATE term_folds SET fno = ?2 WHERE fno = ?1",
    "UPDATE lists SET fno = ?2 WHERE fno = ?1",
    "UPDATE word_list SET fno = ?2 WHERE fno = ?1",
    "UPDATE skeleton_values SET fno = ?2 WHERE fno = ?1",
};
// The same seven tables as in kMoveSql, in the same order. A table that gains an fno column
// belongs in both lists, or a renumbering or a removal would leave its rows under the old number.
constexpr const char* kRemoveSql[] = {
    "DELETE FROM field_values WHERE fno = ?1",
    "DELETE FROM pending_values WHERE fno = ?1",
    "DELETE FROM term_keys WHERE fno = ?1",
    "DELETE FROM term_folds WHERE fno = ?1",
    "DELETE FROM lists WHERE fno = ?1",
    "DELETE FROM word_list WHERE fno = ?1",
    "DELETE FROM skeleton_values WHERE fno = ?1",
};

// Field numbers are below 65536: a move goes through a number above them
// first, so that two fields may swap.
constexpr int64_t kAside = 0x10000;

// The first failing statement ends the walk, with the tables before it already changed; undoing
// them is left to the transaction around the structure change.
bool moveAll(SqliteDb& db, int64_t from, int64_t to) {
  for (const char* sql : kMoveSql)
    if (!Query(db, sql).Bind(1, from).Bind(2, to).Run()) return false;
  return true;
}

}  // namespace

// Works in two passes over all moves. For 3 to 5 and 5 to 3, the first pass sets the rows to 65541
// and 65539, the second brings them down to 5 and 3. Moved directly, field 3's rows would mix with
// field 5's and could not be told apart again. Each target must be distinct, and must not be the
// number of a field that stays where it is.
bool SqliteStructureTable::renumberFields(Db& dbAny, const std::vector<std::pair<uint16_t, uint16_t>>& moves) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  for (const auto& [from, to] : moves)
    if (!moveAll(db, from, kAside + to)) return false;
  for (const auto& [from, to] : moves)
    if (!moveAll(db, kAside + to, to)) return false;
  return true;
}

bool SqliteStructureTable::removeFieldRows(Db& dbAny, uint16_t fno) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  for (const char* sql : kRemoveSql)
    if (!Query(db, sql).Bind(1, fno).Run()) return false;
  return true;
}

// A record with three queued updates adds one to `records` and three to `updates`. The aggregate
// gives one row even for an empty table, so zeros are a normal answer and a missing row means
// failure, which leaves both outputs as they were.
bool SqliteStructureTable::deferredCounts(Db& dbAny, int32_t& records, int32_t& updates) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT count(DISTINCT recno), count(*) FROM pending_updates");
  if (!q.Next()) return false;
  records = static_cast<int32_t>(q.Int(0));
  updates = static_cast<int32_t>(q.Int(1));
  return true;
}

}  // namespace engine::store

namespace engine::store {

bool SqliteStructureTable::objectCount(Db& dbAny, int32_t& count) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT count(*) FROM objects");
  if (!q.Next()) return false;
  count = static_cast<int32_t>(q.Int(0));
  return true;
}

}  // namespace engine::store

namespace engine::store {

namespace {

// The elements and default forms of a server textbase, copied into a file.
bool copyServerObjects(SqliteDb& to, const std::string& fromPath, const ServerStub& stub) {
  auto from = PgDb::OpenServer(fromPath, stub, Db::Mode::ReadOnly, to.ErrorSink());
  if (!from) return false;
  pg::Result objects, forms;
  {
    // Both SELECTs run in one read scope, which closes before the file's write transaction opens;
    // the rows wait in `objects` and `forms`.
    ReadScope read(*from);
    if (!from->Run("SELECT kind, name, fold_name, info, data FROM objects", {}, &objects) ||
        !from->Run("SELECT class, info FROM current_forms", {}, &forms))
      return false;
  }
  Txn txn(to);
  if (!txn.Ok()) return false;
  // The server's values arrive as bytea text and are decoded first; the names are then bound with
  // Bind, info and data as blobs. A row that clashes with a stored key replaces it, and the file's
  // other rows stay.
  for (int i = 0; i < objects.Rows(); ++i)
    if (!Query(to, "INSERT OR REPLACE INTO objects (kind, name, fold_name, info, data) VALUES (?, ?, ?, ?, ?)")
             .Bind(1, objects.Int(i, 0))
             .Bind(2, PgDb::FromBytea(objects.Text(i, 1)))
             .Bind(3, PgDb::FromBytea(objects.Text(i, 2)))
             .BindBlob(4, PgDb::FromBytea(objects.Text(i, 3)))
             .BindBlob(5, PgDb::FromBytea(objects.Text(i, 4)))
             .Run())
      return false;
  for (int i = 0; i < forms.Rows(); ++i)
    if (!Query(to, "INSERT OR REPLACE INTO current_forms (class, info) VALUES (?, ?)")
             .Bind(1, forms.Int(i, 0))
             .BindBlob(2, PgDb::FromBytea(forms.Text(i, 1)))
             .Run())
      return false;
  return txn.Commit();
}

}  // namespace

// `fromPath` may be a server stub rather than a database file, so it is tried as a stub first;
// only a file that does not read as one is attached.
bool SqliteStructureTable::copyObjectTables(Db& toAny, const std::string& fromPath) {
  SqliteDb& to = SqliteDb::Of(toAny);
  ServerStub stub;
  bool damaged = false;
  if (readServerStub(fromPath, stub, damaged)) return copyServerObjects(to, fromPath, stub);
  if (!Query(to, "ATTACH ? AS source").Bind(1, fromPath).Run()) return false;
  bool ok = false;
  {
    // The inner block ends the transaction before the DETACH below, as SQLite refuses to detach a
    // database that a transaction still uses.
    Txn txn(to);
    ok = txn.Ok() &&
         to.Exec("INSERT OR REPLACE INTO main.objects (kind, name, fold_name, info, data) "
                 "SELECT kind, name, fold_name, info, data FROM source.objects;"
                 "INSERT OR REPLACE INTO main.current_forms SELECT class, info FROM source.current_forms;") &&
         txn.Commit();
  }
  // DETACH stands first so that it runs after a failed copy too; otherwise the name `source` would
  // stay taken on this connection and the next ATTACH would fail.
  return to.Exec("DETACH source;") && ok;
}

// SQLite refuses VACUUM inside an open transaction, and VACUUM INTO a file that already has
// content, so call this outside a transaction and with a new path.
bool SqliteStructureTable::copyDatabase(Db& fromAny, const std::string& toPath) {
  SqliteDb& from = SqliteDb::Of(fromAny);
  return Query(from, "VACUUM INTO ?").Bind(1, toPath).Run();
}

}  // namespace engine::store
