// Engine store: the tables of the textbase file and the user file. The
// meaning of every table and column is in engine/README.md ("Storage").
#include "engine/src/store/schema.h"

#include <array>
#include <string>
#include <string_view>

#include "engine/src/store/sqlite.h"
#include "engine/src/store/sqlite_tables.h"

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

// Version 1: the structure, records, indexes and sessions of a textbase.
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

// Version 2: the substitution and validation lists (and the access-control
// class list) of fields, and the values of record skeletons, which the user
// file keeps too (a private skeleton's values). "{schema}" names the
// database the tables go to (main, or temp for a read-only stand-in).
constexpr const char* kListTables = R"(
CREATE TABLE {schema}.lists (
  fno INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  fold TEXT NOT NULL,
  sortkey BLOB NOT NULL,
  text TEXT NOT NULL,
  entry_id INTEGER NOT NULL,
  PRIMARY KEY (fno, kind, fold)) STRICT, WITHOUT ROWID;
CREATE INDEX {schema}.list_order ON lists (fno, kind, sortkey);
)";
constexpr const char* kSkeletonTables = R"(
CREATE TABLE {schema}.skeleton_values (
  address INTEGER NOT NULL,
  fno INTEGER NOT NULL,
  data TEXT NOT NULL,
  PRIMARY KEY (address, fno)) STRICT, WITHOUT ROWID;
)";

// Version 3: the term index kept once in each of its two orders (by sort
// key with the text shown, by fold for matching), the counts of records
// kept in a row by triggers on every change of a record's status, and the
// queue of deferred updates indexed by record. The word index's rows
// become records (the engine rebuilds it, textbase.cpp), which SQL cannot
// do.
constexpr const char* kTermTables = R"(
CREATE TABLE {schema}.term_keys (
  fno INTEGER NOT NULL,
  sortkey BLOB NOT NULL,
  recno INTEGER NOT NULL,
  entry INTEGER NOT NULL,
  display TEXT NOT NULL,
  PRIMARY KEY (fno, sortkey, recno, entry)) STRICT, WITHOUT ROWID;
CREATE TABLE {schema}.term_folds (
  fno INTEGER NOT NULL,
  fold TEXT NOT NULL,
  recno INTEGER NOT NULL,
  entry INTEGER NOT NULL,
  PRIMARY KEY (fno, fold, recno, entry)) STRICT, WITHOUT ROWID;
INSERT INTO {schema}.term_keys SELECT fno, sortkey, recno, entry, display FROM {schema}.term_index;
INSERT INTO {schema}.term_folds SELECT fno, fold, recno, entry FROM {schema}.term_index;
DROP TABLE {schema}.term_index;
CREATE INDEX {schema}.pending_records ON pending_updates (recno);
)";
// Held: not deleted (status 0x08) or passed over (0x80); live: neither, nor
// deleted under deferred indexing (0x40).
constexpr const char* kRecordCounts = R"(
CREATE TABLE {schema}.record_counts (held INTEGER NOT NULL, live INTEGER NOT NULL) STRICT;
INSERT INTO {schema}.record_counts
  SELECT count(*), coalesce(sum((status & 64) = 0), 0) FROM {schema}.records WHERE (status & 136) = 0;
CREATE TRIGGER {schema}.record_added AFTER INSERT ON records BEGIN
  UPDATE record_counts SET held = held + ((new.status & 136) = 0), live = live + ((new.status & 200) = 0);
END;
CREATE TRIGGER {schema}.record_status AFTER UPDATE OF status ON records BEGIN
  UPDATE record_counts SET held = held + ((new.status & 136) = 0) - ((old.status & 136) = 0),
                           live = live + ((new.status & 200) = 0) - ((old.status & 200) = 0);
END;
CREATE TRIGGER {schema}.record_removed AFTER DELETE ON records BEGIN
  UPDATE record_counts SET held = held - ((old.status & 136) = 0), live = live - ((old.status & 200) = 0);
END;
)";
// What stands in for version 3 on a connection that may not write an older
// file: the old term index seen in the two orders, counts counted.
constexpr const char* kVersion3Views = R"(
CREATE TEMP VIEW term_keys AS SELECT fno, sortkey, recno, entry, display FROM main.term_index;
CREATE TEMP VIEW term_folds AS SELECT fno, fold, recno, entry FROM main.term_index;
CREATE TEMP VIEW record_counts AS
  SELECT count(*) AS held, coalesce(sum((status & 64) = 0), 0) AS live FROM main.records WHERE (status & 136) = 0;
)";

// Version 4 stores the text a term list shows (term_keys.display) only
// where it differs from the entry as stored: an empty display is the
// entry's own text, read from the record. The tables stay as they were, so
// the step has no statements; its number keeps a program that would show
// the empty texts from opening the file.

// Version 5: the record-level security groups of the passwords: per
// password (pw_index as in passwords: -1 the silent password, from 0 the
// access passwords) the default access under entry_id 0 and each class
// given another, by its access-control index.
constexpr const char* kVersion5Security = R"(
CREATE TABLE {schema}.access_groups (
  pw_index INTEGER NOT NULL,
  entry_id INTEGER NOT NULL,
  flag INTEGER NOT NULL,
  PRIMARY KEY (pw_index, entry_id)) STRICT, WITHOUT ROWID;
)";
// Version 5: the image-annotation table (an image's key -> the annotation
// file's path, relative to the image). Its own statements, so that the
// step can gather what else version 5 brings beside them.
constexpr const char* annotationTables() {
  return R"(
CREATE TABLE {schema}.ia_table (key TEXT PRIMARY KEY, path TEXT NOT NULL) STRICT, WITHOUT ROWID;
)";
}
// Version 5 also brings the XML match fields, a textbase property (tb_info
// "match-fields") that an engine before it refuses to read: no table.
// Version 5: who wrote each record last (the user and the machine), so that
// a save over a record changed since it was read can say who changed it.
constexpr const char* kRecordWriters = R"(
CREATE TABLE {schema}.record_writers (recno INTEGER PRIMARY KEY, user TEXT NOT NULL, host TEXT NOT NULL) STRICT;
)";

// Version 6: the held log, the textbase log's lines of committed records
// until they are in the log file (engine/src/store/log_store.h): whose
// they are (the session), the log file's size when they were held, and
// the lines as the file takes them.
constexpr const char* kHeldLog = R"(
CREATE TABLE {schema}.held_log (
  seq INTEGER PRIMARY KEY,
  session_id INTEGER NOT NULL,
  log_offset INTEGER NOT NULL,
  lines TEXT NOT NULL) STRICT;
)";

// Version 7: when each record lock was taken (by its holder's clock), so
// that a record refused to another session can say since when it is held.
// A lock taken before it has 0: not known. A reader that may not write the
// file sees the column through a view.
constexpr const char* kLockTaken = R"(
ALTER TABLE {schema}.record_locks ADD COLUMN taken INTEGER NOT NULL DEFAULT 0;
)";
constexpr const char* kVersion7View = R"(
CREATE TEMP VIEW record_locks AS SELECT recno, session_id, expires, 0 AS taken FROM main.record_locks;
)";

// The schema's history: version 1's tables, then one step per later
// version. A new file is made by running them all, an older one by running
// the steps past its version, so both end with the same tables. Append a
// step for each new version. A reader that may not write the file stands
// in for a step with temporary tables or views: the step's own statements
// in the temporary database when it only adds tables, else its own.
struct Step {
  int version;                             // the version the step brings a file to
  std::array<const char*, 3> textbase;     // statements for a textbase file (null: none)
  std::array<const char*, 3> userFile;     // statements for a user file
  bool addsOnly;                           // new tables and indexes only: nothing stored is rewritten
  const char* standIn;                     // a reader's stand-in when it does more (textbase only)
};
constexpr Step kSteps[] = {
    {2, {kListTables, kSkeletonTables}, {kSkeletonTables, nullptr}, true, nullptr},
    {3, {kTermTables, kRecordCounts}, {nullptr, nullptr}, false, kVersion3Views},
    {4, {nullptr, nullptr}, {nullptr, nullptr}, true, nullptr},
    {5, {kVersion5Security, annotationTables(), kRecordWriters}, {nullptr, nullptr, nullptr}, true, nullptr},
    {6, {kHeldLog, nullptr, nullptr}, {nullptr, nullptr, nullptr}, true, nullptr},
    {7, {kLockTaken, nullptr, nullptr}, {nullptr, nullptr, nullptr}, false, kVersion7View},
};

std::string stepSql(const Step& step, FileKind kind) {
  std::string sql;
  for (const char* piece : kind == FileKind::Textbase ? step.textbase : step.userFile)
    if (piece) sql += piece;
  return sql;
}

std::string inSchema(std::string sql, const char* schema) {
  static constexpr std::string_view kMark = "{schema}";
  for (size_t at = sql.find(kMark); at != std::string::npos; at = sql.find(kMark, at))
    sql.replace(at, kMark.size(), schema);
  return sql;
}

int pragmaInt(SqliteDb& db, const char* sql, bool& ok) {
  Query q(db, sql, Query::Once{});
  ok = q.Next();
  return ok ? static_cast<int>(q.Int(0)) : 0;
}

}  // namespace

bool SqliteSchemaTable::configure(Db& dbAny) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  // The open's checks are done: the head no longer stands for the file.
  const bool wal = db.OpeningHead() && db.OpeningHead()->wal;
  db.ForgetHead();
  // A page cache of 32 MB keeps what a search or a sort walks in memory
  // for the next (SQLite's default is 2 MB).
  if (db.ReadOnly()) return db.Exec("PRAGMA cache_size = -32768;");
  // The journal of a savepoint (each record of a write batch) is kept in
  // memory: a record changes a few pages, and a file for it would cost a
  // write of every page it changes. A file in write-ahead-log mode is
  // opened in it: asking again would cost a statement.
  return db.Exec(wal ? "PRAGMA cache_size = -32768; PRAGMA synchronous = NORMAL; PRAGMA temp_store = MEMORY;"
                     : "PRAGMA cache_size = -32768; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                       "PRAGMA temp_store = MEMORY;");
}

std::string schemaUpgrade(FileKind kind, int from, const char* schema) {
  std::string sql;
  for (const Step& step : kSteps)
    if (step.version > from) sql += inSchema(stepSql(step, kind), schema);
  return sql;
}

std::string schemaTables(FileKind kind) {
  std::string sql = kind == FileKind::Textbase ? kTextbaseTables : "";
  return sql + kObjectTables + schemaUpgrade(kind, 1, "main");
}

bool standsInForReader(int from) {
  for (const Step& step : kSteps)
    if (step.version > from && !step.addsOnly && !step.standIn) return false;
  return true;
}

bool SqliteSchemaTable::upgradeSchema(Db& dbAny, FileKind kind, int* from) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Txn txn(db);
  if (!txn.Ok()) return false;
  // Another session may have brought the file up to date meanwhile.
  bool ok = false;
  const int version = pragmaInt(db, "PRAGMA user_version", ok);
  if (!ok) return false;
  if (from) *from = version;
  if (version >= kSchemaVersion) return true;
  const std::string sql =
      schemaUpgrade(kind, version, "main") + "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
  return db.Exec(sql.c_str()) && txn.Commit();
}

bool SqliteSchemaTable::standInSchema(Db& dbAny, FileKind kind, int from) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  std::string sql;
  for (const Step& step : kSteps)
    if (step.version > from)
      sql += kind == FileKind::Textbase && step.standIn ? step.standIn : inSchema(stepSql(step, kind), "temp");
  return db.Exec(sql.c_str());
}

bool SqliteSchemaTable::createSchema(Db& dbAny, FileKind kind) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  const int32_t appId = kind == FileKind::Textbase ? kTextbaseAppId : kUserFileAppId;
  std::string sql = "BEGIN;";
  sql += "PRAGMA application_id = " + std::to_string(appId) + ";";
  sql += "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
  sql += schemaTables(kind);
  sql += "COMMIT;";
  return configure(db) && db.Exec(sql.c_str());
}

SchemaState SqliteSchemaTable::checkSchema(Db& dbAny, FileKind kind, int* fileVersion) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  const SqliteDb::Head* head = db.OpeningHead();
  bool ok = head != nullptr;
  // Reading the first page is where a file that is no database fails.
  const int appId = head ? head->appId : pragmaInt(db, "PRAGMA application_id", ok);
  if (!ok) return SchemaState::Foreign;
  if (appId != (kind == FileKind::Textbase ? kTextbaseAppId : kUserFileAppId)) return SchemaState::Foreign;
  const int version = head ? head->userVersion : pragmaInt(db, "PRAGMA user_version", ok);
  if (!ok) return SchemaState::Foreign;
  if (fileVersion) *fileVersion = version;
  if (version < kOldestInPlaceVersion) return SchemaState::Older;
  if (version < kSchemaVersion) return SchemaState::Upgradable;
  if (version > kSchemaVersion) return SchemaState::Newer;
  return SchemaState::Current;
}

}  // namespace engine::store
