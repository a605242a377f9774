// Engine store: what every back end's connection shares (db.h).
#include "engine/src/store/db.h"

#include <sys/stat.h>

#include <chrono>

#include "engine/src/raise.h"
#include "engine/src/store/file_check.h"
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/sqlite.h"

namespace engine::store {

std::unique_ptr<Db> Db::Open(const std::string& path, Mode mode, ERRORDESC& err, bool ownerOnly) {
  // A server textbase's file names its database; every other file is a
  // SQLite textbase.
  ServerStub stub;
  bool damaged = false;
  const bool onServer = path != ":memory:" && readServerStub(path, stub, damaged);
  return Open(path, mode, err, onServer, stub, damaged, ownerOnly);
}

std::unique_ptr<Db> Db::Open(const std::string& path, Mode mode, ERRORDESC& err, bool onServer,
                             const ServerStub& stub, bool damagedStub, bool ownerOnly) {
  if (onServer) return PgDb::OpenServer(path, stub, mode, err);
  if (damagedStub) {
    raiseSysError(err, ERRT_CORRUPT, 0, path);
    return nullptr;
  }
  return SqliteDb::OpenFile(path, mode, err, ownerOnly);
}

void Db::SetWholeCheck(std::unique_ptr<WholeFileCheck>) {}

int64_t Db::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
             .count() +
         clockOffsetMs_;
}

int64_t Db::UnchangedForMs(const std::string& key, int64_t value) {
  const int64_t now = NowMs();
  const auto [at, added] = sightings_.try_emplace(key, Sighting{value, now});
  if (added || at->second.value != value) {
    at->second = {value, now};
    return 0;
  }
  return now - at->second.seenMs;
}

void keepWithinModeOf(const std::string& file, const std::string& model) {
  struct stat fileInfo {
  }, modelInfo{};
  // Most files asked about are not there (a log, a user file's own log):
  // they are asked first.
  if (::stat(file.c_str(), &fileInfo) != 0 || ::stat(model.c_str(), &modelInfo) != 0) return;
  const mode_t narrowed = fileInfo.st_mode & (modelInfo.st_mode | ~mode_t{0777});
  if (narrowed != fileInfo.st_mode) ::chmod(file.c_str(), narrowed & 07777);
}

}  // namespace engine::store
