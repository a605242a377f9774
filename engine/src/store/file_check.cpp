// Engine store: the checks a database file passes before it is written to
// (file_check.h). They read with plain statements of their own, so that a
// failure is answered, not raised: the caller names what was found.
#include "engine/src/store/file_check.h"

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/src/store/record_store.h"
#include "engine/src/store/schema.h"
#include "engine/src/store/sqlite.h"
#include "engine/src/store/sqlite_tables.h"

namespace engine::store {

namespace {

// A table's columns as "name type notnull pk", one per column in order.
using Columns = std::vector<std::string>;
using Tables = std::map<std::string, Columns>;

constexpr const char* kColumnsSql = R"(SELECT name, type, "notnull", pk FROM pragma_table_info(?1))";

// The columns of `table` in `db`; false when they cannot be read.
bool readColumns(sqlite3* db, const std::string& table, Columns& out) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, kColumnsSql, -1, &stmt, nullptr) != SQLITE_OK) return false;
  sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_STATIC);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string column;
    for (int i = 0; i < 4; ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      column += (text ? text : "") + std::string(i < 3 ? " " : "");
    }
    out.push_back(std::move(column));
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

// The tables the current schema makes, read from a database made in memory
// from the same statements that make a new file: the check can never
// disagree with what the engine writes.
Tables buildExpected(FileKind kind) {
  Tables tables;
  sqlite3* mem = nullptr;
  if (sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_exec(mem, schemaTables(kind).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    std::vector<std::string> names;
    if (sqlite3_prepare_v2(mem, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &stmt, nullptr) ==
        SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
      sqlite3_finalize(stmt);
    }
    for (const auto& name : names) readColumns(mem, name, tables[name]);
  }
  sqlite3_close(mem);
  return tables;
}

// Each kind made on its first use only: an open that checks one file's
// tables does not pay for the other's.
const Tables& expectedTables(FileKind kind) {
  if (kind == FileKind::Textbase) {
    static const Tables textbase = buildExpected(FileKind::Textbase);
    return textbase;
  }
  static const Tables userFile = buildExpected(FileKind::UserFile);
  return userFile;
}

int64_t pragmaValue(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  int64_t value = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    value = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return value;
}

int64_t fileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

}  // namespace

namespace {

SchemaTables compareTables(sqlite3* db, const Tables& expected) {
  if (expected.empty()) return SchemaTables::Differ;
  for (const auto& [name, columns] : expected) {
    Columns found;
    if (!readColumns(db, name, found)) return SchemaTables::Damaged;
    if (found != columns) return SchemaTables::Differ;
  }
  return SchemaTables::Whole;
}

// The file's plain tables and indexes made afresh in memory and brought to
// the current version there. Virtual tables are left out (their module
// lives on the file's connection); none of them is checked.
SchemaTables checkUpgraded(sqlite3* file, FileKind kind, int version) {
  sqlite3* mem = nullptr;
  sqlite3_stmt* stmt = nullptr;
  SchemaTables result = SchemaTables::Damaged;
  if (sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(file,
                         "SELECT sql FROM sqlite_schema WHERE type IN ('table', 'index') AND sql IS NOT NULL "
                         "AND name NOT LIKE 'sqlite_%' AND sql NOT LIKE 'CREATE VIRTUAL%' ORDER BY type DESC",
                         -1, &stmt, nullptr) == SQLITE_OK) {
    int rc;
    bool made = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
      made = made && sqlite3_exec(mem, reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), nullptr, nullptr,
                                  nullptr) == SQLITE_OK;
    if (rc == SQLITE_DONE) {
      // A statement that does not run, or a step that does not apply, is a
      // schema that is not this engine's.
      made = made && sqlite3_exec(mem, schemaUpgrade(kind, version, "main").c_str(), nullptr, nullptr, nullptr) ==
                         SQLITE_OK;
      result = made ? compareTables(mem, expectedTables(kind)) : SchemaTables::Differ;
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(mem);
  return result;
}

}  // namespace

SchemaTables SqliteFileCheck::checkSchemaTables(Db& dbAny, FileKind kind, int version) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (version < kSchemaVersion) return checkUpgraded(db.Handle(), kind, version);
  return compareTables(db.Handle(), expectedTables(kind));
}

bool SqliteFileCheck::cutShort(Db& dbAny, const std::string& walPath) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (fileSize(walPath) > 0) return false;
  const SqliteDb::Head* head = db.OpeningHead();
  const int64_t pages = head ? head->pages : pragmaValue(db.Handle(), "PRAGMA page_count");
  const int64_t pageSize = head ? head->pageSize : pragmaValue(db.Handle(), "PRAGMA page_size");
  return pages > 0 && pageSize > 0 && fileSize(db.Path()) < pages * pageSize;
}

FileCheckLimits& fileCheckLimits() {
  static FileCheckLimits limits;
  return limits;
}

namespace {

const char* consistencySql(int64_t fileBytes) {
  return fileBytes <= fileCheckLimits().fullCheckBytes ? "PRAGMA integrity_check(1)" : "PRAGMA quick_check(1)";
}

// One run of the check on a connection: Sound, Damaged, or Unfinished when
// interrupted.
Consistency runConsistency(sqlite3* h, int64_t fileBytes) {
  sqlite3_stmt* stmt = nullptr;
  Consistency result = Consistency::Damaged;
  if (sqlite3_prepare_v2(h, consistencySql(fileBytes), -1, &stmt, nullptr) == SQLITE_OK) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      if (text && std::string(text) == "ok") result = Consistency::Sound;
    } else if (rc == SQLITE_INTERRUPT) {
      result = Consistency::Unfinished;
    }
  }
  sqlite3_finalize(stmt);
  return result;
}

}  // namespace

Consistency SqliteFileCheck::checkConsistency(Db& dbAny, int64_t fileBytes, int limitMs) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (limitMs <= 0) return Consistency::Unfinished;
  sqlite3* h = db.Handle();
  // SQLite's check is one long step that no progress callback breaks into;
  // it does stop when interrupted, which a watchdog does at the deadline.
  std::mutex m;
  std::condition_variable finished;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    if (!finished.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return done; })) sqlite3_interrupt(h);
  });
  const Consistency result = runConsistency(h, fileBytes);
  {
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  finished.notify_one();
  watchdog.join();
  // An interrupt that comes as the check ends touches nothing else: SQLite
  // forgets it when the next statement starts with none running.
  return result;
}

bool SqliteFileCheck::checkRecordCounts(Db& dbAny, bool repair, RecordCountCheck& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  // Both counts from one state of the file: a read transaction (a
  // savepoint of one already open).
  if (!db.Exec("SAVEPOINT record_counts")) return false;
  const bool ok = countRecords(db, out.keptHeld, out.keptLive) && countRecordRows(db, out.held, out.live);
  db.Exec("RELEASE record_counts");
  if (!ok || !repair || !out.Differ()) return ok;
  // Counted again in the write transaction that repairs them, so that
  // nothing written meanwhile is missed.
  Txn txn(db);
  return txn.Ok() && countRecords(db, out.keptHeld, out.keptLive) && countRecordRows(db, out.held, out.live) &&
         (!out.Differ() ||
          Query(db, "UPDATE record_counts SET held = ?, live = ?").Bind(1, out.held).Bind(2, out.live).Run()) &&
         txn.Commit();
}

WholeFileCheck::WholeFileCheck(std::string path, bool contents, int64_t fileBytes)
    : path_(std::move(path)), counting_(!contents) {
  thread_ = std::thread([this, contents, fileBytes] { Run(contents, fileBytes); });
}

WholeFileCheck::~WholeFileCheck() {
  {
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
    if (conn_) sqlite3_interrupt(conn_);
  }
  thread_.join();
}

void WholeFileCheck::Run(bool contents, int64_t fileBytes) {
  Result result;
  ERRORDESC errors;  // the check's own: a failure is its answer
  std::unique_ptr<SqliteDb> db = SqliteDb::OpenFile(path_, Db::Mode::ReadWrite, errors, false);
  if (db) {
    {
      std::lock_guard<std::mutex> lock(m_);
      conn_ = stop_ ? nullptr : db->Handle();
    }
    db->SetErrorSink(&errors);
    if (!conn_) {
      result.failed = true;
    } else {
      const Consistency found = contents ? runConsistency(db->Handle(), fileBytes) : Consistency::Sound;
      result.damaged = found == Consistency::Damaged;
      // Past the contents, unless the session's close stopped the check
      // first: from here a close waits for the counts.
      bool counting = false;
      if (found == Consistency::Sound) {
        std::lock_guard<std::mutex> lock(m_);
        counting = counting_ = !stop_;
      }
      result.failed = !result.damaged && !counting;  // stopped, or Unfinished: interrupted by the close
      if (counting && !checkRecordCounts(*db, true, result.counts)) result.failed = true;
    }
    std::lock_guard<std::mutex> lock(m_);
    conn_ = nullptr;
  } else {
    result.failed = true;
  }
  db.reset();
  std::lock_guard<std::mutex> lock(m_);
  result_ = result;
  done_ = true;
  ended_.notify_all();
}

const WholeFileCheck::Result& WholeFileCheck::Wait() {
  std::unique_lock<std::mutex> lock(m_);
  ended_.wait(lock, [this] { return done_; });
  return result_;
}

bool WholeFileCheck::Done() {
  std::lock_guard<std::mutex> lock(m_);
  return done_;
}

bool WholeFileCheck::StopWhileReading() {
  std::lock_guard<std::mutex> lock(m_);
  if (done_ || counting_) return false;
  stop_ = true;
  if (conn_) sqlite3_interrupt(conn_);
  return true;
}

}  // namespace engine::store
