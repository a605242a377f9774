// Engine store: the mark of a clean close (clean_close.h).
#include "engine/src/store/clean_close.h"

#include <sys/stat.h>

#include <chrono>
#include <string_view>

#include "engine/src/store/sqlite.h"
#include "engine/src/store/sqlite_tables.h"

namespace engine::store {

namespace {

constexpr const char* kLost = "lost";

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool SqliteCleanClose::closedClean(Db& dbAny, const std::string& walPath) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  struct stat wal {};
  if (::stat(walPath.c_str(), &wal) == 0 && wal.st_size > 0) return false;  // the log may hold newer pages
  // Read with a statement of its own, quietly: the open asks before it has
  // looked at the file's tables, and a file without them has no mark. The
  // textbase's properties come with it, which the open reads next
  // (SqliteDb::KeepInfoRows).
  std::string mark;
  SqliteDb::InfoRows properties;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.Handle(), "SELECT key, value FROM tb_info", -1, &stmt, nullptr) == SQLITE_OK) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      const bool text = sqlite3_column_type(stmt, 1) == SQLITE_TEXT;
      const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
      if (key && std::string_view(key) == kCleanCloseKey) {
        if (text && value) mark = value;
      } else {
        properties.emplace_back(key ? key : "", value ? value : "");
      }
    }
    if (rc == SQLITE_DONE) db.KeepInfoRows(std::move(properties));
  }
  sqlite3_finalize(stmt);
  if (mark.empty()) return false;
  struct stat file {};
  if (mark == kLost || ::stat(db.Path().c_str(), &file) != 0) return false;
  const int64_t modified = static_cast<int64_t>(file.st_mtim.tv_sec) * 1000000000 + file.st_mtim.tv_nsec;
  if (mark != std::to_string(modified)) return false;
  db.FoundClean(file.st_mtim);
  return true;
}

bool SqliteCleanClose::forgetCleanClose(Db& dbAny) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "DELETE FROM tb_info WHERE key = ?", Query::Once{}).Bind(1, kCleanCloseKey).Run();
}

bool SqliteCleanClose::markSessionLost(Db& dbAny) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "INSERT INTO tb_info (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = ?2")
      .Bind(1, kCleanCloseKey)
      .Bind(2, kLost)
      .Run();
}

bool SqliteCleanClose::markCleanClose(Db& dbAny, int64_t& stamp) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  stamp = 0;
  // One statement (the close prepares it afresh): the mark goes in only
  // when no other session is left and none was lost.
  const int64_t now = nowNs();
  if (!Query(db,
             "INSERT INTO tb_info (key, value) SELECT ?1, ?2 WHERE NOT EXISTS (SELECT 1 FROM sessions) "
             "AND NOT EXISTS (SELECT 1 FROM tb_info WHERE key = ?1 AND value = ?3) "
             "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
             Query::Once{})
           .Bind(1, kCleanCloseKey)
           .Bind(2, std::to_string(now))
           .Bind(3, kLost)
           .Run())
    return false;
  if (sqlite3_changes(db.Handle()) > 0) stamp = now;
  return true;
}

}  // namespace engine::store
