// Engine administration: what the textbase states dump lists (record locks
// with their holders, semaphores), the store's description and sizes, and
// closing a header's files.
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/maintenance.h"
#include "engine/records.h"
#include "engine/server.h"
#include "engine/src/database_state.h"
#include "engine/src/raise.h"
#include "engine/src/store/admin_store.h"
#include "engine/src/store/schema.h"
#include "engine/src/store/db.h"

namespace store = engine::store;
using engine::DatabaseState;

namespace {

constexpr uint16_t kNoRecordFound = 16411;  // "No record found."

// Rounds up, so that a file with anything in it does not show as zero: 1 byte gives 1, 1024 give
// 1, 1025 give 2.
int64_t kilobytes(int64_t bytes) { return (bytes + 1023) / 1024; }

// A file that is missing or cannot be measured counts as 0, which lets callers add up files that
// may not exist.
int64_t fileBytes(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<int64_t>(size);
}

}  // namespace

STATUS CFVDatabase::GetLockedRecords(std::vector<LOCKEDRECORD>& out) {
  DatabaseState& st = *state_;
  // Emptied before the checks, so a failure does not leave an earlier list in place.
  out.clear();
  if (!st.db) {
    engine::raiseError(st.Err(), kNoRecordFound, ERRSEV_ERROR);
    return ST_FAIL;
  }
  std::vector<store::LockRow> rows;
  if (!store::lockedRecords(*st.db, rows)) return ST_FAIL;
  for (const auto& r : rows) out.push_back({r.recno, r.sessionId, r.holder, r.expires});
  return ST_OK;
}

STATUS acfGetSemaphoreState(CFVDatabase& acf, int sem, SEMSTATE& out) {
  DatabaseState& st = acf.State();
  // Reset first, so even a failed call hands back the semaphore's number with no earlier holder.
  out = SEMSTATE();
  out.sem = sem;
  if (!st.db) {
    engine::raiseError(st.Err(), kNoRecordFound, ERRSEV_ERROR);
    return ST_FAIL;
  }
  return store::semaphoreHolders(*st.db, sem, out.useCount, out.holder) ? ST_OK : ST_FAIL;
}

// Adds up bytes and rounds once at the end: three files of 100 bytes make 1 KB, where rounding
// each would make 3.
int64_t CFVDatabase::GetDBSize() {
  DatabaseState& st = *state_;
  int64_t bytes = 0;
  for (int kind : {FK_TEXTBASE, FK_TEXTBASE_WAL, FK_TEXTBASE_JOURNAL}) {
    std::string path;
    if (tcatfname(st.name, st.folder, kind, path) == ST_OK) bytes += fileBytes(path);
  }
  if (st.ctx && !st.ctx->userFilePath.empty()) {
    std::string path;
    if (tcatfname(st.name, st.ctx->userFilePath, FK_USER_FILE, path) == ST_OK) bytes += fileBytes(path);
  }
  return kilobytes(bytes);
}

// Answers 0 alike for a missing file, an empty one and a user file without a directory, and raises
// no error here to tell them apart.
int64_t CFVDatabase::GetFileSize(int kind) {
  DatabaseState& st = *state_;
  std::string folder = st.folder;
  if (kind == FK_USER_FILE) {
    if (!st.ctx || st.ctx->userFilePath.empty()) return 0;
    folder = st.ctx->userFilePath;
  }
  std::string path;
  return tcatfname(st.name, folder, kind, path) == ST_OK ? kilobytes(fileBytes(path)) : 0;
}

STATUS CFVDatabase::GetSQLSize(int64_t& needed, int64_t& available) {
  DatabaseState& st = *state_;
  // Both are set before anything can fail; an available size still at 0 with ST_OK means that the
  // room is not known or there is none.
  needed = available = 0;
  if (!st.db) {
    engine::raiseError(st.Err(), kNoRecordFound, ERRSEV_ERROR);
    return ST_FAIL;
  }
  int64_t pageSize = 0, pages = 0, freePages = 0;
  if (!store::pageCounts(*st.db, pageSize, pages, freePages)) return ST_FAIL;
  // Free pages hold no data and are left out: 1000 pages of 4096 bytes with 200 free need 800 *
  // 4096 / 1024 = 3200 KB.
  needed = kilobytes((pages - freePages) * pageSize);
  // A server keeps its data in its own folder: its room is that folder's
  // where the server runs here and shows it, else not known (0).
  std::string folder = st.folder.empty() ? std::string(".") : st.folder;
  // For a server the local folder is replaced by the server's data folder; if that comes back
  // empty, the test below skips the measurement.
  if (st.db->Server() && !store::dataFolder(*st.db, folder)) return ST_FAIL;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize. This division rounds
  // down while the needed size rounds up, so the comparison errs towards too little room.
  struct statvfs fs {};
  if (!folder.empty() && ::statvfs(folder.c_str(), &fs) == 0)
    available = static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize) / 1024;
  return ST_OK;
}

// Gathers what can be read and goes on past failures: an unknown schema version shows as "?",
// while page or table counts that fail are left out.
std::string CFVDatabase::getInfoStr() {
  DatabaseState& st = *state_;
  std::string out = "File: " + st.path + "\r\n";
  if (!st.db) return out + "Not open\r\n";
  std::error_code ec;
  struct stat info {};
  if (const store::ServerStub* server = st.db->Server()) {
    // The file only names the database: the server holds the textbase,
    // and its owner is the database's.
    out += "Server: " + trlServerDisplayName(server->instance) + "\r\n";
    out += "Database: " + server->database + " (id " + std::to_string(server->databaseId) + ")\r\n";
    out += "Owner: " + st.db->ServerOwner() + "\r\n";
  } else if (::stat(st.path.c_str(), &info) == 0) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    // The name that found points to lies in this buffer, which must live until the owner line is
    // built.
    std::vector<char> buffer(4096);
    // getpwuid_r also returns 0 when no such user exists, leaving found null, so both are tested;
    // the owner then shows as a number, such as "uid 1001".
    const bool named = ::getpwuid_r(info.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found;
    out += "Owner: " + (named ? std::string(found->pw_name) : "uid " + std::to_string(info.st_uid)) + "\r\n";
  }
  out += "Store: " + st.db->BackEndText() + "\r\n";
  out += "Collation: ICU root order; texts compared by collation keys\r\n";
  int version = 0;
  out += "Schema version: " + (store::schemaVersion(*st.db, version) ? std::to_string(version) : std::string("?")) +
         "\r\n";
  int64_t pageSize = 0, pages = 0, freePages = 0;
  if (store::pageCounts(*st.db, pageSize, pages, freePages))
    out += "Page size: " + std::to_string(pageSize) + "\r\nPages: " + std::to_string(pages) +
           "\r\nFree pages: " + std::to_string(freePages) + "\r\n";
  std::vector<store::TableRows> tables;
  if (store::tableRowCounts(*st.db, tables)) {
    out += "Tables:\r\n";
    for (const auto& t : tables) out += "  " + t.name + ": " + std::to_string(t.rows) + " rows\r\n";
  }
  return out;
}

// Closes the user file only; for other kinds nothing happens, and the textbase stays open until
// CloseAllDBFiles.
void CFVDatabase::CloseDBFile(int kind) {
  DatabaseState& st = *state_;
  if (kind != FK_USER_FILE) return;
  st.ForgetUnopenedUserFile();
  st.userDb.reset();
}

void CFVDatabase::CloseAllDBFiles() {
  DatabaseState& st = *state_;
  // A write batch still open commits first (as at a close).
  if (st.batch.depth) {
    // Nested batches are brought down to a single level, say from 3 to 1, so that the one call
    // below ends the outermost.
    st.batch.depth = 1;
    EndWriteBatch();
  }
  // What works on the textbase goes before its connection, which is closed last.
  st.index.reset();
  st.ForgetUnopenedUserFile();
  st.userDb.reset();
  // Ending the session needs the open database, so it comes before the reset below. The number is
  // then zeroed, and a second call finds no session to close.
  if (st.sessionId && st.db) store::closeSession(*st.db, st.sessionId);
  st.sessionId = 0;
  st.db.reset();
}
