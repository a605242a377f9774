// Engine store: the tables of the textbase file and the user file. The
// meaning of every table and column is in engine/README.md ("Storage").
#include "engine/src/store/schema.h"

#include <string>

#include "engine/src/store/sqlite.h"

namespace engine::store {

namespace {

// Stored elements and current-form choices: in the textbase (public ones,
// textbase defaults) and in the user file (private ones, the user's own).
constexpr const char* kObjectTables = R"(
CREATE TABLE objects (
  obj_id INTEGER PRIMARY KEY,
  kind INTEGER NOT NULL,
  name TEXT NOT NULL,
  fold_name TEXT NOT NULL,
  info BLOB NOT NULL,
  data BLOB NOT NULL,
  UNIQUE (kind, fold_name)) STRICT;
CREATE TABLE current_forms (class INTEGER PRIMARY KEY, info BLOB NOT NULL) STRICT;
)";

constexpr const char* kTextbaseTables = R"(
CREATE TABLE tb_info (key TEXT PRIMARY KEY, value TEXT NOT NULL) STRICT, WITHOUT ROWID;
CREATE TABLE fields (
  fno INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  type INTEGER NOT NULL,
  flags INTEGER NOT NULL,
  index_flags INTEGER NOT NULL,
  definition TEXT NOT NULL,
  auto_next INTEGER) STRICT;
CREATE TABLE passwords (
  pw_index INTEGER PRIMARY KEY,
  hash TEXT NOT NULL,
  rights INTEGER NOT NULL,
  field_settings BLOB NOT NULL) STRICT;
CREATE TABLE records (
  recno INTEGER PRIMARY KEY,
  status INTEGER NOT NULL,
  version INTEGER NOT NULL,
  created INTEGER NOT NULL,
  modified INTEGER NOT NULL) STRICT;
CREATE TABLE field_values (
  recno INTEGER NOT NULL,
  fno INTEGER NOT NULL,
  data TEXT NOT NULL,
  PRIMARY KEY (recno, fno)) STRICT, WITHOUT ROWID;
CREATE TABLE pending_updates (seq INTEGER PRIMARY KEY, recno INTEGER NOT NULL, op INTEGER NOT NULL) STRICT;
CREATE TABLE pending_values (
  recno INTEGER NOT NULL,
  fno INTEGER NOT NULL,
  data TEXT NOT NULL,
  PRIMARY KEY (recno, fno)) STRICT, WITHOUT ROWID;
CREATE TABLE term_index (
  fno INTEGER NOT NULL,
  recno INTEGER NOT NULL,
  entry INTEGER NOT NULL,
  sortkey BLOB NOT NULL,
  fold TEXT NOT NULL,
  display TEXT NOT NULL,
  PRIMARY KEY (fno, recno, entry)) STRICT, WITHOUT ROWID;
CREATE INDEX term_order ON term_index (fno, sortkey);
CREATE INDEX term_fold ON term_index (fno, fold);
CREATE TABLE word_list (
  fno INTEGER NOT NULL,
  word TEXT NOT NULL,
  sortkey BLOB NOT NULL,
  PRIMARY KEY (fno, word)) STRICT, WITHOUT ROWID;
CREATE INDEX word_order ON word_list (fno, sortkey);
CREATE TABLE sessions (
  session_id INTEGER PRIMARY KEY AUTOINCREMENT,
  user TEXT NOT NULL,
  host TEXT NOT NULL,
  pid INTEGER NOT NULL,
  pid_start INTEGER NOT NULL,
  opened INTEGER NOT NULL,
  heartbeat INTEGER NOT NULL) STRICT;
CREATE TABLE semaphores (sem INTEGER NOT NULL, session_id INTEGER NOT NULL, PRIMARY KEY (sem, session_id)) STRICT;
CREATE TABLE record_locks (recno INTEGER PRIMARY KEY, session_id INTEGER NOT NULL, expires INTEGER NOT NULL) STRICT;
CREATE TABLE object_locks (
  owner TEXT NOT NULL,
  fold_name TEXT NOT NULL,
  session_id INTEGER NOT NULL,
  mode INTEGER NOT NULL,
  PRIMARY KEY (owner, fold_name)) STRICT;
)";

int pragmaInt(Db& db, const char* sql, bool& ok) {
  Query q(db, sql);
  ok = q.Next();
  return ok ? static_cast<int>(q.Int(0)) : 0;
}

}  // namespace

bool configure(Db& db) {
  if (db.ReadOnly()) return true;
  // The journal of a savepoint (each record of a write batch) is kept in
  // memory: a record changes a few pages, and a file for it would cost a
  // write of every page it changes.
  return db.Exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA temp_store = MEMORY;");
}

std::string schemaTables(FileKind kind) {
  std::string sql = kind == FileKind::Textbase ? kTextbaseTables : "";
  return sql + kObjectTables;
}

bool createSchema(Db& db, FileKind kind) {
  const int32_t appId = kind == FileKind::Textbase ? kTextbaseAppId : kUserFileAppId;
  std::string sql = "BEGIN;";
  sql += "PRAGMA application_id = " + std::to_string(appId) + ";";
  sql += "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
  sql += schemaTables(kind);
  sql += "COMMIT;";
  return configure(db) && db.Exec(sql.c_str());
}

SchemaState checkSchema(Db& db, FileKind kind) {
  bool ok = false;
  // Reading the first page is where a file that is no database fails.
  const int appId = pragmaInt(db, "PRAGMA application_id", ok);
  if (!ok) return SchemaState::Foreign;
  if (appId != (kind == FileKind::Textbase ? kTextbaseAppId : kUserFileAppId)) return SchemaState::Foreign;
  const int version = pragmaInt(db, "PRAGMA user_version", ok);
  if (!ok) return SchemaState::Foreign;
  if (version < kSchemaVersion) return SchemaState::Older;
  if (version > kSchemaVersion) return SchemaState::Newer;
  return SchemaState::Current;
}

}  // namespace engine::store
