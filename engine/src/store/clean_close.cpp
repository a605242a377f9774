// Engine store: the mark of a clean close (clean_close.h).
#include "engine/src/store/clean_close.h"

#include <sys/stat.h>

#include <chrono>

#include "engine/src/store/sqlite.h"

namespace engine::store {

namespace {

constexpr const char* kLost = "lost";

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool closedClean(Db& db, const std::string& walPath) {
  struct stat wal {};
  if (::stat(walPath.c_str(), &wal) == 0 && wal.st_size > 0) return false;  // the log may hold newer pages
  Query q(db, "SELECT value FROM tb_info WHERE key = ?");
  q.Bind(1, kCleanCloseKey).Quiet();
  if (!q.Next()) return false;
  const std::string mark = q.Text(0);
  struct stat file {};
  if (mark == kLost || ::stat(db.Path().c_str(), &file) != 0) return false;
  const int64_t modified = static_cast<int64_t>(file.st_mtim.tv_sec) * 1000000000 + file.st_mtim.tv_nsec;
  return mark == std::to_string(modified);
}

bool forgetCleanClose(Db& db) {
  return Query(db, "DELETE FROM tb_info WHERE key = ?").Bind(1, kCleanCloseKey).Run();
}

bool markSessionLost(Db& db) {
  return Query(db, "INSERT INTO tb_info (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = ?2")
      .Bind(1, kCleanCloseKey)
      .Bind(2, kLost)
      .Run();
}

bool markCleanClose(Db& db, int64_t& stamp) {
  stamp = 0;
  {
    Query others(db, "SELECT 1 FROM sessions LIMIT 1");
    if (others.Next()) return true;
    if (others.Failed()) return false;
  }
  {
    Query lost(db, "SELECT 1 FROM tb_info WHERE key = ? AND value = ?");
    lost.Bind(1, kCleanCloseKey).Bind(2, kLost);
    if (lost.Next()) return true;
    if (lost.Failed()) return false;
  }
  const int64_t now = nowNs();
  if (!Query(db, "INSERT INTO tb_info (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = ?2")
           .Bind(1, kCleanCloseKey)
           .Bind(2, std::to_string(now))
           .Run())
    return false;
  stamp = now;
  return true;
}

}  // namespace engine::store
