// Engine store (internal): what maintenance asks of a server textbase
// (admin_store.h), as the server answers it: the textbase's own tables
// where the SQLite store reads its file, the server's catalogues where it
// reads SQLite's (table names, sizes, indexes).
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_tables.h"

namespace engine::store {

namespace {

// The textbase's tables in the order they were made (the server's own
// catalogues left out).
constexpr const char* kOwnTables =
    "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
    "WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p') ORDER BY c.oid";

bool count64(PgDb& db, const char* sql, int64_t& count) {
  pg::Result r;
  if (!db.Run(sql, {}, &r)) return false;
  count = r.Int(0, 0);
  return true;
}

}  // namespace

bool PgAdminTables::iaLookup(Db& db, std::string_view key, std::string& path, bool& found) {
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT path FROM ia_table WHERE key = $1", {std::string(key)}, &r)) return false;
  found = r.Rows() > 0;
  if (found) path = r.Text(0, 0);
  return true;
}

bool PgAdminTables::iaPut(Db& db, std::string_view key, std::string_view path) {
  return PgDb::Of(db).Run("INSERT INTO ia_table (key, path) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET path = $2",
                          {std::string(key), std::string(path)});
}

bool PgAdminTables::iaDelete(Db& db, std::string_view key) {
  return PgDb::Of(db).Run("DELETE FROM ia_table WHERE key = $1", {std::string(key)});
}

bool PgAdminTables::iaCount(Db& db, int64_t& count) {
  return count64(PgDb::Of(db), "SELECT count(*) FROM ia_table", count);
}

bool PgAdminTables::iaClear(Db& db) {
  return PgDb::Of(db).Run("DELETE FROM ia_table");
}

bool PgAdminTables::iaEach(Db& db, const std::function<bool(std::string_view key, std::string_view path)>& sink) {
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT key, path FROM ia_table ORDER BY key", {}, &r)) return false;
  for (int i = 0; i < r.Rows(); ++i)
    if (!sink(r.Text(i, 0), r.Text(i, 1))) break;
  return true;
}

bool PgAdminTables::highestStoredNumber(Db& db, uint16_t fno, uint32_t& highest) {
  // Unbuilt
  return PgDb::Of(db).Fail("highestStoredNumber is not built on a server yet");
}

bool PgAdminTables::tableNames(Db& db, std::vector<std::string>& out) {
  out.clear();
  pg::Result r;
  if (!PgDb::Of(db).Run(kOwnTables, {}, &r)) return false;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(r.Text(i, 0));
  return true;
}

bool PgAdminTables::checkTable(Db& db, const std::string& table, std::vector<std::string>& problems) {
  // The server keeps its own storage whole (its checksums and its log);
  // what is checked from here is that every row of the table can be read
  // and that each of its indexes is usable. A table the server cannot read
  // gives the server's reason.
  PgDb& pg = PgDb::Of(db);
  problems.clear();
  const std::string quoted = pg.Conn().QuoteIdent(table);
  if (quoted.empty()) return pg.Fail("the table name cannot be quoted");
  std::string why;
  if (!pg.Try("SELECT count(*) FROM ONLY public." + quoted, {}, nullptr, why)) {
    problems.push_back(why);
    return true;
  }
  pg::Result r;
  if (!pg.Run("SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
              "WHERE i.indrelid = ('public.' || $1)::regclass AND NOT (i.indisvalid AND i.indisready AND i.indislive) "
              "ORDER BY c.relname",
              {quoted}, &r))
    return false;
  for (int i = 0; i < r.Rows(); ++i) problems.push_back("index " + r.Text(i, 0) + " is not usable");
  return true;
}

bool PgAdminTables::eachObject(Db& db, const std::function<bool(int kind, std::string_view name, std::string_view info, std::string_view data)>& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("eachObject is not built on a server yet");
}

bool PgAdminTables::valueFields(Db& db, std::vector<uint16_t>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("valueFields is not built on a server yet");
}

bool PgAdminTables::valuesOfField(Db& db, uint16_t fno, const std::function<bool(int32_t recno, std::string_view data)>& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("valuesOfField is not built on a server yet");
}

bool PgAdminTables::termFields(Db& db, std::vector<uint16_t>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("termFields is not built on a server yet");
}

bool PgAdminTables::wordListFields(Db& db, std::vector<uint16_t>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordListFields is not built on a server yet");
}

bool PgAdminTables::termTableCounts(Db& db, uint16_t fno, int64_t& keys, int64_t& folds) {
  // Unbuilt
  return PgDb::Of(db).Fail("termTableCounts is not built on a server yet");
}

bool PgAdminTables::wordListWords(Db& db, uint16_t fno, std::vector<std::string>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordListWords is not built on a server yet");
}

bool PgAdminTables::removePendingUpdates(Db& db, const std::vector<int64_t>& seqs) {
  // Unbuilt
  return PgDb::Of(db).Fail("removePendingUpdates is not built on a server yet");
}

bool PgAdminTables::rebuildSqlIndexes(Db& db) {
  // Each of the textbase's tables has its indexes built again by the
  // server (REINDEX wants the tables' owner).
  PgDb& pg = PgDb::Of(db);
  std::vector<std::string> names;
  if (!tableNames(db, names)) return false;
  for (const std::string& name : names) {
    const std::string quoted = pg.Conn().QuoteIdent(name);
    if (quoted.empty() || !pg.Run("REINDEX TABLE public." + quoted)) return false;
  }
  return true;
}

bool PgAdminTables::eachRecordStatus(Db& db, const std::function<bool(int32_t recno, uint8_t status)>& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("eachRecordStatus is not built on a server yet");
}

bool PgAdminTables::strayPendingUpdates(Db& db, std::vector<std::pair<int64_t, int32_t>>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("strayPendingUpdates is not built on a server yet");
}

bool PgAdminTables::wordTokenCounts(Db& db, const std::function<bool(std::string_view token, int64_t records)>& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordTokenCounts is not built on a server yet");
}

bool PgAdminTables::wordTokenRecords(Db& db, std::string_view token, std::vector<int64_t>& recnos) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordTokenRecords is not built on a server yet");
}

bool PgAdminTables::wordVocabularyDone(Db& db) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordVocabularyDone is not built on a server yet");
}

bool PgAdminTables::tableRowCounts(Db& db, std::vector<TableRows>& out) {
  PgDb& pg = PgDb::Of(db);
  std::vector<std::string> names;
  if (!tableNames(db, names)) return false;
  out.clear();
  for (const std::string& name : names) {
    const std::string quoted = pg.Conn().QuoteIdent(name);
    pg::Result r;
    std::string why;
    const bool counted = !quoted.empty() && pg.Try("SELECT count(*) FROM ONLY public." + quoted, {}, &r, why);
    out.push_back({name, counted ? r.Int(0, 0) : -1});
  }
  return true;
}

bool PgAdminTables::pageCounts(Db& db, int64_t& pageSize, int64_t& pages, int64_t& freePages) {
  // The database's size on the server in the server's blocks; the server
  // reuses its free space itself and does not say how much there is.
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT current_setting('block_size')::int8, pg_database_size(current_database())", {}, &r))
    return false;
  pageSize = r.Int(0, 0);
  pages = pageSize > 0 ? (r.Int(0, 1) + pageSize - 1) / pageSize : 0;
  freePages = 0;
  return true;
}

bool PgAdminTables::lockedRecords(Db& db, std::vector<LockRow>& out) {
  out.clear();
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT l.recno, l.session_id, coalesce(s.user_name || '@' || s.host || ' ' || s.pid, ''), "
                        "l.expires FROM record_locks l LEFT JOIN sessions s ON s.session_id = l.session_id "
                        "ORDER BY l.recno",
                        {}, &r))
    return false;
  for (int i = 0; i < r.Rows(); ++i)
    out.push_back({static_cast<int32_t>(r.Int(i, 0)), r.Int(i, 1), r.Text(i, 2), r.Int(i, 3)});
  return true;
}

bool PgAdminTables::semaphoreHolders(Db& db, int sem, int32_t& count, std::string& holder) {
  count = 0;
  holder.clear();
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT coalesce(s.user_name || '@' || s.host || ' ' || s.pid, '') FROM semaphores m "
                        "LEFT JOIN sessions s ON s.session_id = m.session_id WHERE m.sem = $1 ORDER BY m.session_id",
                        {std::to_string(sem)}, &r))
    return false;
  count = r.Rows();
  if (count) holder = r.Text(0, 0);
  return true;
}

bool PgAdminTables::onlineCopy(Db& db, const std::string& path) {
  // A server textbase is copied by the server, into another database of
  // the same or another server (CTrlSQLServer::copyTextbase); a local file
  // cannot hold it.
  return PgDb::Of(db).Fail("a textbase on a server is copied into a database on a server, not into the file " + path);
}

bool PgAdminTables::checkpoint(Db& db) {
  // The server writes its own log back; nothing lies beside the stub file.
  (void)db;
  return true;
}

bool PgAdminTables::writeFieldParameters(Db& db, const std::vector<FieldParameters>& fields) {
  // The table outside SQL tools read, as CTrlSQLServer::writeFieldParameters
  // makes it: dropped and made again in one transaction.
  PgDb& pg = PgDb::Of(db);
  Txn txn(pg);
  if (!txn.Ok() || !pg.Run("SET LOCAL client_min_messages = warning") ||
      !pg.Run("DROP TABLE IF EXISTS field_parameters") ||
      !pg.Run("CREATE TABLE field_parameters (fno integer PRIMARY KEY, name text NOT NULL, type integer NOT NULL, "
              "flags bigint NOT NULL, index_flags bigint NOT NULL, definition text NOT NULL)"))
    return false;
  for (const FieldParameters& f : fields)
    if (!pg.Run("INSERT INTO field_parameters VALUES ($1, $2, $3, $4, $5, $6)",
                {std::to_string(f.fno), f.name, std::to_string(f.type), std::to_string(f.flags),
                 std::to_string(f.indexFlags), f.definition}))
      return false;
  return txn.Commit();
}

bool PgAdminTables::nextObjectId(Db& db, int32_t& next) {
  // Unbuilt
  return PgDb::Of(db).Fail("nextObjectId is not built on a server yet");
}

bool PgAdminTables::eachObjectOfKind( Db& db, int kind, const std::function<bool(int64_t id, std::string_view info, std::string_view data)>& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("eachObjectOfKind is not built on a server yet");
}

bool PgAdminTables::termListing(Db& db, uint16_t fno, const std::function<void(std::string_view fold, int32_t recno, uint32_t entry, std::string_view data)>& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("termListing is not built on a server yet");
}

bool PgAdminTables::wordListInOrder(Db& db, uint16_t fno, std::vector<std::string>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordListInOrder is not built on a server yet");
}

bool PgAdminTables::recordRow(Db& db, int32_t recno, RecordRow& out, bool& found) {
  // Unbuilt
  return PgDb::Of(db).Fail("recordRow is not built on a server yet");
}

bool PgAdminTables::schemaVersion(Db& db, int& version) {
  // Unbuilt
  return PgDb::Of(db).Fail("schemaVersion is not built on a server yet");
}

bool PgAdminTables::listKinds(Db& db, std::vector<std::pair<uint16_t, int>>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("listKinds is not built on a server yet");
}

}  // namespace engine::store
