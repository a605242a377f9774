// Engine store: maintenance's reading and writing of a textbase file
// (engine/src/store/admin_store.h).
#include "engine/src/store/admin_store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "engine/records.h"
#include "engine/src/raise.h"
#include "engine/src/store/record_store.h"
#include "engine/src/store/sqlite.h"
#include "engine/src/store/sqlite_tables.h"

namespace engine::store {

bool SqliteAdminTables::iaLookup(Db& dbAny, std::string_view key, std::string& path, bool& found) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT path FROM ia_table WHERE key = ?");
  q.Bind(1, key);
  found = q.Next();
  if (found) path = q.Text(0);
  return !q.Failed();
}

bool SqliteAdminTables::iaPut(Db& dbAny, std::string_view key, std::string_view path) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "INSERT INTO ia_table (key, path) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET path = ?2")
      .Bind(1, key)
      .Bind(2, path)
      .Run();
}

bool SqliteAdminTables::iaDelete(Db& dbAny, std::string_view key) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "DELETE FROM ia_table WHERE key = ?").Bind(1, key).Run();
}

bool SqliteAdminTables::iaCount(Db& dbAny, int64_t& count) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT count(*) FROM ia_table");
  if (!q.Next()) return false;
  count = q.Int(0);
  return true;
}

bool SqliteAdminTables::iaClear(Db& dbAny) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return db.Exec("DELETE FROM ia_table");
}

bool SqliteAdminTables::iaEach(Db& dbAny, const std::function<bool(std::string_view, std::string_view)>& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT key, path FROM ia_table ORDER BY key");
  while (q.Next())
    if (!sink(q.TextView(0), q.TextView(1))) return true;
  return !q.Failed();
}

bool SqliteAdminTables::highestStoredNumber(Db& dbAny, uint16_t fno, uint32_t& highest) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  highest = 0;
  Query q(db, "SELECT data FROM field_values WHERE fno = ?");
  q.Bind(1, fno);
  while (q.Next()) {
    // An entry as a reload wrote it may carry thousands separators.
    uint64_t n = 0;
    bool digits = false;
    for (char c : q.TextView(0)) {
      if (c == '\x1F') break;
      if (c < '0' || c > '9') continue;
      digits = true;
      n = n * 10 + static_cast<uint64_t>(c - '0');
      if (n > UINT32_MAX) break;
    }
    if (digits && n <= UINT32_MAX && n > highest) highest = static_cast<uint32_t>(n);
  }
  return !q.Failed();
}

bool SqliteAdminTables::tableNames(Db& dbAny, std::vector<std::string>& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  out.clear();
  Query q(db,
          "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
          "AND sql NOT LIKE 'CREATE VIRTUAL TABLE%' ORDER BY rootpage");
  while (q.Next()) out.push_back(q.Text(0));
  return !q.Failed();
}

bool SqliteAdminTables::checkTable(Db& dbAny, const std::string& table, std::vector<std::string>& problems) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  problems.clear();
  // The table's name is one of the file's own (tableNames), quoted.
  std::string quoted = "\"";
  for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  quoted += "\"";
  const std::string sql = "PRAGMA integrity_check(" + quoted + ")";
  sqlite3_stmt* stmt = nullptr;
  if (!db.WordsReady()) return false;
  if (sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    problems.push_back(sqlite3_errmsg(db.Handle()));
    sqlite3_finalize(stmt);
    return true;
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const std::string line = text ? text : "";
    // SQLite heads its lines with the database checked.
    if (line != "ok" && !line.starts_with("*** in database")) problems.push_back(line);
  }
  // A page SQLite cannot read at all ends the check of the table.
  if (rc != SQLITE_DONE) problems.push_back(sqlite3_errmsg(db.Handle()));
  sqlite3_finalize(stmt);
  return true;
}

bool SqliteAdminTables::eachObject(
    Db& dbAny, const std::function<bool(int, std::string_view, std::string_view, std::string_view)>& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT kind, name, info, data FROM objects ORDER BY kind, fold_name");
  while (q.Next())
    if (!sink(static_cast<int>(q.Int(0)), q.TextView(1), q.BlobView(2), q.BlobView(3))) return true;
  return !q.Failed();
}

bool SqliteAdminTables::valueFields(Db& dbAny, std::vector<uint16_t>& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  out.clear();
  Query q(db, "SELECT DISTINCT fno FROM field_values ORDER BY fno");
  while (q.Next()) out.push_back(static_cast<uint16_t>(q.Int(0)));
  return !q.Failed();
}

bool SqliteAdminTables::valuesOfField(Db& dbAny, uint16_t fno,
                                      const std::function<bool(int32_t, std::string_view)>& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT recno, data FROM field_values WHERE fno = ? ORDER BY recno");
  q.Bind(1, fno);
  while (q.Next())
    if (!sink(static_cast<int32_t>(q.Int(0)), q.TextView(1))) return true;
  return !q.Failed();
}

bool SqliteAdminTables::eachStoredValue(Db& dbAny,
                                        const std::function<bool(int32_t, uint16_t, std::string_view)>& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  // The table's own key order: one walk over its pages, no sort.
  Query q(db, "SELECT recno, fno, data FROM field_values ORDER BY recno, fno");
  while (q.Next())
    if (!sink(static_cast<int32_t>(q.Int(0)), static_cast<uint16_t>(q.Int(1)), q.TextView(2))) return true;
  return !q.Failed();
}

bool SqliteAdminTables::termFields(Db& dbAny, std::vector<uint16_t>& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  out.clear();
  // The distinct field numbers, each found by one seek of the index.
  Query q(db,
          "WITH RECURSIVE f(fno) AS (SELECT min(fno) FROM term_folds UNION ALL "
          "SELECT (SELECT min(fno) FROM term_folds WHERE fno > f.fno) FROM f WHERE f.fno IS NOT NULL) "
          "SELECT fno FROM f WHERE fno IS NOT NULL");
  while (q.Next()) out.push_back(static_cast<uint16_t>(q.Int(0)));
  return !q.Failed();
}

bool SqliteAdminTables::wordListFields(Db& dbAny, std::vector<uint16_t>& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  out.clear();
  Query q(db, "SELECT DISTINCT fno FROM word_list ORDER BY fno");
  while (q.Next()) out.push_back(static_cast<uint16_t>(q.Int(0)));
  return !q.Failed();
}

bool SqliteAdminTables::termTableCounts(Db& dbAny, uint16_t fno, int64_t& keys, int64_t& folds) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query a(db, "SELECT count(*) FROM term_keys WHERE fno = ?");
  if (!a.Bind(1, fno).Next()) return false;
  keys = a.Int(0);
  Query b(db, "SELECT count(*) FROM term_folds WHERE fno = ?");
  if (!b.Bind(1, fno).Next()) return false;
  folds = b.Int(0);
  return true;
}

bool SqliteAdminTables::termTableRows(Db& dbAny, uint16_t fno, bool folds,
                                      const std::function<void(int32_t, uint32_t, std::string_view)>& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  // The field's range of the table in its key order: no sort.
  Query q(db, folds ? "SELECT recno, entry, fold FROM term_folds WHERE fno = ?"
                    : "SELECT recno, entry, sortkey FROM term_keys WHERE fno = ?");
  q.Bind(1, fno);
  while (q.Next()) sink(static_cast<int32_t>(q.Int(0)), static_cast<uint32_t>(q.Int(1)), q.BlobView(2));
  return !q.Failed();
}

bool SqliteAdminTables::wordListWords(Db& dbAny, uint16_t fno, std::vector<std::string>& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  out.clear();
  Query q(db, "SELECT word FROM word_list WHERE fno = ? ORDER BY word");
  q.Bind(1, fno);
  while (q.Next()) out.push_back(q.Text(0));
  return !q.Failed();
}

bool SqliteAdminTables::removePendingUpdates(Db& dbAny, const std::vector<int64_t>& seqs) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Txn txn(db);
  if (!txn.Ok()) return false;
  for (int64_t seq : seqs)
    if (!Query(db, "DELETE FROM pending_updates WHERE seq = ?").Bind(1, seq).Run()) return false;
  return txn.Commit();
}

bool SqliteAdminTables::rebuildSqlIndexes(Db& dbAny) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return db.Exec("REINDEX;");
}

bool SqliteAdminTables::eachRecordStatus(Db& dbAny, const std::function<bool(int32_t, uint8_t)>& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT recno, status FROM records ORDER BY recno");
  while (q.Next())
    if (!sink(static_cast<int32_t>(q.Int(0)), static_cast<uint8_t>(q.Int(1)))) return true;
  return !q.Failed();
}

bool SqliteAdminTables::strayPendingUpdates(Db& dbAny, std::vector<std::pair<int64_t, int32_t>>& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  out.clear();
  Query q(db,
          "SELECT p.seq, p.recno FROM pending_updates p LEFT JOIN records r ON r.recno = p.recno "
          "WHERE r.recno IS NULL OR (r.status & ?) = 0 ORDER BY p.seq");
  q.Bind(1, RS_PENDING);
  while (q.Next()) out.emplace_back(q.Int(0), static_cast<int32_t>(q.Int(1)));
  return !q.Failed();
}

namespace {
bool makeVocabulary(SqliteDb& db) {
  return db.Exec(
      "CREATE VIRTUAL TABLE IF NOT EXISTS temp.check_rows USING fts5vocab (main, words, row);"
      "CREATE VIRTUAL TABLE IF NOT EXISTS temp.check_instances USING fts5vocab (main, words, instance);");
}
}  // namespace

bool SqliteAdminTables::wordTokenCounts(Db& dbAny, const std::function<bool(std::string_view, int64_t)>& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (!makeVocabulary(db)) return false;
  Query q(db, "SELECT term, doc FROM temp.check_rows");
  while (q.Next())
    if (!sink(q.TextView(0), q.Int(1))) return true;
  return !q.Failed();
}

bool SqliteAdminTables::wordTokenRecords(Db& dbAny, std::string_view token, std::vector<int64_t>& recnos) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  recnos.clear();
  if (!makeVocabulary(db)) return false;
  Query q(db, "SELECT DISTINCT doc FROM temp.check_instances WHERE term = ? ORDER BY doc");
  q.Bind(1, token);
  while (q.Next()) recnos.push_back(q.Int(0));
  return !q.Failed();
}

bool SqliteAdminTables::wordVocabularyDone(Db& dbAny) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return db.Exec("DROP TABLE IF EXISTS temp.check_rows; DROP TABLE IF EXISTS temp.check_instances;");
}

bool SqliteAdminTables::tableRowCounts(Db& dbAny, std::vector<TableRows>& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  std::vector<std::string> names;
  if (!tableNames(db, names) || !db.WordsReady()) return false;
  out.clear();
  for (const std::string& name : names) {
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    const std::string sql = "SELECT count(*) FROM " + quoted + "\"";
    sqlite3_stmt* stmt = nullptr;
    int64_t rows = -1;
    if (sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      rows = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    out.push_back({name, rows});
  }
  return true;
}

bool SqliteAdminTables::pageCounts(Db& dbAny, int64_t& pageSize, int64_t& pages, int64_t& freePages) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query a(db, "PRAGMA page_size");
  if (!a.Next()) return false;
  pageSize = a.Int(0);
  Query b(db, "PRAGMA page_count");
  if (!b.Next()) return false;
  pages = b.Int(0);
  Query c(db, "PRAGMA freelist_count");
  if (!c.Next()) return false;
  freePages = c.Int(0);
  return true;
}

bool SqliteAdminTables::dataFolder(Db& dbAny, std::string& folder) {
  const char* file = sqlite3_db_filename(SqliteDb::Of(dbAny).Handle(), "main");
  folder = file && *file ? std::filesystem::path(file).parent_path().string() : std::string();
  return true;
}

bool SqliteAdminTables::lockedRecords(Db& dbAny, std::vector<LockRow>& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  out.clear();
  Query q(db,
          "SELECT l.recno, l.session_id, coalesce(s.user || '@' || s.host || ' ' || s.pid, ''), l.expires "
          "FROM record_locks l LEFT JOIN sessions s ON s.session_id = l.session_id ORDER BY l.recno");
  while (q.Next()) out.push_back({static_cast<int32_t>(q.Int(0)), q.Int(1), q.Text(2), q.Int(3)});
  return !q.Failed();
}

bool SqliteAdminTables::semaphoreHolders(Db& dbAny, int sem, int32_t& count, std::string& holder) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  count = 0;
  holder.clear();
  Query q(db,
          "SELECT coalesce(s.user || '@' || s.host || ' ' || s.pid, '') FROM semaphores m "
          "LEFT JOIN sessions s ON s.session_id = m.session_id WHERE m.sem = ? ORDER BY m.session_id");
  q.Bind(1, sem);
  while (q.Next()) {
    if (count++ == 0) holder = q.Text(0);
  }
  return !q.Failed();
}

namespace {

int64_t intPragma(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  int64_t value = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    value = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return value;
}

enum class FileCopy { Done, NotQuiet, Failed };

// Copies the source's file as it lies on disk, which the kernel does far
// faster than a page-by-page backup. That is only the textbase's state when
// every committed page has been written back from the log and nobody commits
// before our read transaction begins: such a reader reads the file alone, and
// while it holds its snapshot no checkpoint may write to the file. Whenever
// that cannot be shown the caller falls back to the backup.
FileCopy copyQuietFile(sqlite3* source, const std::string& path) {
  const char* name = sqlite3_db_filename(source, "main");
  if (!name || !*name || !sqlite3_get_autocommit(source)) return FileCopy::NotQuiet;
  sqlite3_stmt* mode = nullptr;
  bool wal = false;
  if (sqlite3_prepare_v2(source, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
      sqlite3_step(mode) == SQLITE_ROW)
    wal = sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal") == 0;
  sqlite3_finalize(mode);
  if (!wal) return FileCopy::NotQuiet;

  const int64_t before = intPragma(source, "PRAGMA data_version");
  int logFrames = -1, backfilled = -1;
  if (sqlite3_wal_checkpoint_v2(source, "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &backfilled) != SQLITE_OK ||
      logFrames != backfilled)
    return FileCopy::NotQuiet;
  if (sqlite3_exec(source, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return FileCopy::NotQuiet;
  FileCopy result = FileCopy::NotQuiet;
  // The first read starts the snapshot; an unchanged data version says no
  // one committed since the checkpoint emptied the log.
  if (intPragma(source, "SELECT count(*) FROM sqlite_schema") >= 0 &&
      intPragma(source, "PRAGMA data_version") == before) {
    std::error_code ec;
    // Into the (empty) file the caller made for it, keeping its inode:
    // the caller's lock is on that file.
    result = std::filesystem::copy_file(name, path, std::filesystem::copy_options::overwrite_existing, ec)
                 ? FileCopy::Done
                 : FileCopy::Failed;
  }
  sqlite3_exec(source, "COMMIT", nullptr, nullptr, nullptr);
  return result;
}

}  // namespace

bool SqliteAdminTables::onlineCopy(Db& dbAny, const std::string& path) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  int rc = SQLITE_OK;
  const FileCopy quiet = copyQuietFile(db.Handle(), path);
  if (quiet == FileCopy::Failed) rc = SQLITE_CANTOPEN;
  sqlite3* target = nullptr;
  if (quiet == FileCopy::NotQuiet) {
    rc = sqlite3_open_v2(path.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_exec(target, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
      sqlite3_backup* backup = sqlite3_backup_init(target, "main", db.Handle(), "main");
      if (!backup) {
        rc = sqlite3_errcode(target);
      } else {
        // One step copies the whole file within the source's read snapshot:
        // other sessions keep writing to the log meanwhile and the copy is
        // the textbase as it stood when the step began. Smaller steps would
        // let every writer restart the backup.
        do {
          rc = sqlite3_backup_step(backup, -1);
          if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(5);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(backup);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
      }
    }
  } else if (quiet == FileCopy::Done) {
    rc = sqlite3_open_v2(path.c_str(), &target, SQLITE_OPEN_READWRITE, nullptr);
  }
  // The copy starts with no one in it. Nothing is synced while it is being
  // made (a failed copy is removed); one sync of the finished file at the
  // end puts it on disk.
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(target,
                      "PRAGMA synchronous = OFF; PRAGMA journal_mode = WAL; BEGIN; DELETE FROM sessions; "
                      "DELETE FROM semaphores; DELETE FROM record_locks; DELETE FROM object_locks; COMMIT;",
                      nullptr, nullptr, nullptr);
  if (sqlite3_close(target) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_BUSY;
  if (rc == SQLITE_OK) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) rc = SQLITE_IOERR;
    if (fd >= 0) ::close(fd);
  }
  if (rc != SQLITE_OK) {
    raiseSysError(db.ErrorSink(), ERRT_WRITE, EIO, path);
    return false;
  }
  return true;
}

bool SqliteAdminTables::checkpoint(Db& dbAny) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return db.Exec("PRAGMA wal_checkpoint(TRUNCATE);");
}

bool SqliteAdminTables::writeFieldParameters(Db& dbAny, const std::vector<FieldParameters>& fields) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Txn txn(db);
  if (!txn.Ok()) return false;
  if (!db.Exec("DROP TABLE IF EXISTS field_parameters;"
               "CREATE TABLE field_parameters (fno INTEGER PRIMARY KEY, name TEXT NOT NULL, type INTEGER NOT NULL, "
               "flags INTEGER NOT NULL, index_flags INTEGER NOT NULL, definition TEXT NOT NULL);"))
    return false;
  for (const FieldParameters& f : fields)
    if (!Query(db, "INSERT INTO field_parameters VALUES (?, ?, ?, ?, ?, ?)")
             .Bind(1, f.fno)
             .Bind(2, f.name)
             .Bind(3, f.type)
             .Bind(4, f.flags)
             .Bind(5, f.indexFlags)
             .Bind(6, f.definition)
             .Run())
      return false;
  return txn.Commit();
}

}  // namespace engine::store

namespace engine::store {

bool SqliteAdminTables::nextObjectId(Db& dbAny, int32_t& next) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT coalesce(max(obj_id), 0) + 1 FROM objects");
  if (!q.Next()) return false;
  next = static_cast<int32_t>(q.Int(0));
  return true;
}

bool SqliteAdminTables::eachObjectOfKind(
    Db& dbAny, int kind, const std::function<bool(int64_t id, std::string_view info, std::string_view data)>& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT obj_id, info, data FROM objects WHERE kind = ? ORDER BY fold_name");
  q.Bind(1, kind);
  while (q.Next())
    if (!sink(q.Int(0), q.BlobView(1), q.BlobView(2))) break;
  return !q.Failed();
}

bool SqliteAdminTables::termListing(
    Db& dbAny, uint16_t fno,
    const std::function<void(std::string_view fold, int32_t recno, uint32_t entry, std::string_view data)>& sink) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db,
          "SELECT f.fold, k.recno, k.entry, v.data FROM term_keys k JOIN term_folds f "
          "ON f.fno = k.fno AND f.recno = k.recno AND f.entry = k.entry "
          "LEFT JOIN field_values v ON v.recno = k.recno AND v.fno = k.fno "
          "WHERE k.fno = ? ORDER BY k.sortkey, k.recno, k.entry");
  q.Bind(1, fno);
  while (q.Next()) sink(q.TextView(0), static_cast<int32_t>(q.Int(1)), static_cast<uint32_t>(q.Int(2)), q.TextView(3));
  return !q.Failed();
}

bool SqliteAdminTables::wordListInOrder(Db& dbAny, uint16_t fno, std::vector<std::string>& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  out.clear();
  Query q(db, "SELECT word FROM word_list WHERE fno = ? ORDER BY sortkey");
  q.Bind(1, fno);
  while (q.Next()) out.push_back(q.Text(0));
  return !q.Failed();
}

bool SqliteAdminTables::recordRow(Db& dbAny, int32_t recno, RecordRow& out, bool& found) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT status, version, created, modified FROM records WHERE recno = ?");
  q.Bind(1, recno);
  found = q.Next();
  if (found) out = {q.Int(0), q.Int(1), q.Int(2), q.Int(3)};
  return !q.Failed();
}

bool SqliteAdminTables::schemaVersion(Db& dbAny, int& version) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "PRAGMA user_version");
  if (!q.Next()) return false;
  version = static_cast<int>(q.Int(0));
  return true;
}

bool SqliteAdminTables::listKinds(Db& dbAny, std::vector<std::pair<uint16_t, int>>& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  out.clear();
  Query q(db, "SELECT DISTINCT fno, kind FROM lists ORDER BY fno");
  while (q.Next()) out.emplace_back(static_cast<uint16_t>(q.Int(0)), static_cast<int>(q.Int(1)));
  return !q.Failed();
}

}  // namespace engine::store
