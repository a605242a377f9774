// Engine store: the file layer of the SQLite back end (sqlite_files.h).
#include "engine/src/store/sqlite_files.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine::store {

namespace {

// The file-control codes that ask for the discard (discardLogAtClose) and
// for the exclusive lock of the last connection (takeLastLock,
// releaseLastLock).
constexpr int kDiscardAtClose = 0x51D15CA7;
constexpr int kTakeLastLock = 0x51D15CA8;
constexpr int kReleaseLastLock = 0x51D15CA9;
constexpr int kLeaveSyncsOut = 0x51D15CAA;

struct DiscardAsk {
  timespec modified;
  int64_t logBytes;
  bool* discarded;
};

// One open file: the system layer's file follows it in the same block.
struct File {
  sqlite3_file base;
  sqlite3_file* real;
  const char* name;  // a database's path (SQLite keeps it until the close)
  File* database;    // a log's database
  File* log;         // a database's log while it is open
  bool armed;        // the close may discard the log (DiscardAsk)
  bool discarding;   // the close holds the exclusive lock: the file is left alone
  bool unsynced;     // leaveSyncsOut: the file and its log are written without syncs
  DiscardAsk ask;
};

constexpr size_t kRealAt = (sizeof(File) + 15) / 16 * 16;

sqlite3_vfs* systemFiles() {
  static sqlite3_vfs* const files = sqlite3_vfs_find(nullptr);
  return files;
}

File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
sqlite3_file* real(sqlite3_file* f) { return of(f)->real; }
const sqlite3_io_methods& io(sqlite3_file* f) { return *real(f)->pMethods; }

// Whether writes and syncs to this file are to be left out: the database
// once its close holds the lock, and its log then.
bool leftAlone(sqlite3_file* f) {
  const File* file = of(f);
  return file->discarding || (file->database && file->database->discarding);
}

int fileClose(sqlite3_file* f) {
  if (File* database = of(f)->database) database->log = nullptr;
  return io(f).xClose(real(f));
}
int fileRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  return io(f).xRead(real(f), out, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  return of(f)->discarding ? SQLITE_OK : io(f).xWrite(real(f), data, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return of(f)->discarding ? SQLITE_OK : io(f).xTruncate(real(f), size);
}
int fileSync(sqlite3_file* f, int flags) {
  const File* file = of(f);
  const bool unsynced = file->unsynced || (file->database && file->database->unsynced);
  return leftAlone(f) || unsynced ? SQLITE_OK : io(f).xSync(real(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return io(f).xFileSize(real(f), size); }

int fileLock(sqlite3_file* f, int level) {
  const int rc = io(f).xLock(real(f), level);
  File* file = of(f);
  // SQLite's close takes the exclusive lock before it copies the log: the
  // connection is the last one, and none can write the file or the log
  // while it holds the lock. The log is the one asked about while it has
  // grown by nothing (a connection that committed and closed meanwhile
  // added frames) and the file is unwritten.
  if (rc == SQLITE_OK && level == SQLITE_LOCK_EXCLUSIVE && file->armed && !file->discarding && file->log) {
    struct stat now {};
    sqlite3_int64 logBytes = -1;
    if (::stat(file->name, &now) == 0 && now.st_mtim.tv_sec == file->ask.modified.tv_sec &&
        now.st_mtim.tv_nsec == file->ask.modified.tv_nsec &&
        file->log->real->pMethods->xFileSize(file->log->real, &logBytes) == SQLITE_OK &&
        logBytes == file->ask.logBytes) {
      file->discarding = true;
      *file->ask.discarded = true;
    }
  }
  return rc;
}
int fileUnlock(sqlite3_file* f, int level) { return io(f).xUnlock(real(f), level); }
int fileReserved(sqlite3_file* f, int* out) { return io(f).xCheckReservedLock(real(f), out); }

int fileControl(sqlite3_file* f, int op, void* arg) {
  File* file = of(f);
  if (op == kDiscardAtClose) {
    if (!file->name) return SQLITE_NOTFOUND;
    file->ask = *static_cast<DiscardAsk*>(arg);
    file->armed = file->ask.discarded != nullptr;
    return SQLITE_OK;
  }
  if (op == kLeaveSyncsOut) {
    if (!file->name) return SQLITE_NOTFOUND;
    file->unsynced = *static_cast<const bool*>(arg);
    return SQLITE_OK;
  }
  if (op == kTakeLastLock || op == kReleaseLastLock) {
    if (!file->name) return SQLITE_NOTFOUND;
    // Every open connection in WAL mode holds the shared lock on its file
    // while it stays open; the exclusive one is had only when no other
    // does. A refusal leaves the pending lock, which would keep new
    // readers out: back to the shared lock.
    if (op == kTakeLastLock && io(f).xLock(real(f), SQLITE_LOCK_SHARED) == SQLITE_OK &&
        io(f).xLock(real(f), SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK)
      return SQLITE_OK;
    io(f).xUnlock(real(f), SQLITE_LOCK_SHARED);
    return op == kTakeLastLock ? SQLITE_BUSY : SQLITE_OK;
  }
  // The copy would grow the file first.
  if (op == SQLITE_FCNTL_SIZE_HINT && file->discarding) return SQLITE_OK;
  return io(f).xFileControl(real(f), op, arg);
}
int fileSectorSize(sqlite3_file* f) { return io(f).xSectorSize(real(f)); }
int fileCharacteristics(sqlite3_file* f) { return io(f).xDeviceCharacteristics(real(f)); }

int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return io(f).xShmMap(real(f), page, size, extend, out);
}
int shmLock(sqlite3_file* f, int offset, int n, int flags) { return io(f).xShmLock(real(f), offset, n, flags); }
void shmBarrier(sqlite3_file* f) { io(f).xShmBarrier(real(f)); }
int shmUnmap(sqlite3_file* f, int deleteFlag) { return io(f).xShmUnmap(real(f), deleteFlag); }
int fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  if (io(f).iVersion < 3) {
    *out = nullptr;
    return SQLITE_OK;
  }
  return io(f).xFetch(real(f), offset, amount, out);
}
int unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  return io(f).iVersion < 3 ? SQLITE_OK : io(f).xUnfetch(real(f), offset, page);
}

const sqlite3_io_methods kMethods = {3,           fileClose,    fileRead,       fileWrite,           fileTruncate,
                                     fileSync,    fileSize,     fileLock,       fileUnlock,          fileReserved,
                                     fileControl, fileSectorSize, fileCharacteristics, shmMap,      shmLock,
                                     shmBarrier,  shmUnmap,     fetch,          unfetch};

int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = of(f);
  std::memset(file, 0, sizeof(File));
  file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kRealAt);
  sqlite3_vfs* system = systemFiles();
  const int rc = system->xOpen(system, name, file->real, flags, outFlags);
  // A file the system layer could not open has no methods: SQLite closes
  // only one that has.
  file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
  if (rc != SQLITE_OK) return rc;
  if ((flags & SQLITE_OPEN_MAIN_DB) && name) file->name = name;
  if (flags & SQLITE_OPEN_WAL) {
    // The log's database is a file of this layer too.
    sqlite3_file* database = sqlite3_database_file_object(name);
    if (database && database->pMethods == &kMethods) {
      file->database = of(database);
      file->database->log = file;
    }
  }
  return rc;
}

sqlite3_vfs* makeFiles() {
  static sqlite3_vfs files;
  sqlite3_vfs* system = systemFiles();
  files = *system;  // everything but the files themselves is the system's
  files.zName = "quillon-files";
  files.szOsFile = static_cast<int>(kRealAt) + system->szOsFile;
  files.pNext = nullptr;
  files.pAppData = nullptr;
  files.xOpen = open;
  files.xDelete = [](sqlite3_vfs*, const char* name, int syncDir) {
    return systemFiles()->xDelete(systemFiles(), name, syncDir);
  };
  files.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
    return systemFiles()->xAccess(systemFiles(), name, flags, out);
  };
  files.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
    return systemFiles()->xFullPathname(systemFiles(), name, size, out);
  };
  files.xDlOpen = [](sqlite3_vfs*, const char* name) { return systemFiles()->xDlOpen(systemFiles(), name); };
  files.xDlError = [](sqlite3_vfs*, int size, char* out) { systemFiles()->xDlError(systemFiles(), size, out); };
  files.xDlSym = [](sqlite3_vfs*, void* handle, const char* symbol) {
    return systemFiles()->xDlSym(systemFiles(), handle, symbol);
  };
  files.xDlClose = [](sqlite3_vfs*, void* handle) { systemFiles()->xDlClose(systemFiles(), handle); };
  files.xRandomness = [](sqlite3_vfs*, int size, char* out) {
    return systemFiles()->xRandomness(systemFiles(), size, out);
  };
  files.xSleep = [](sqlite3_vfs*, int us) { return systemFiles()->xSleep(systemFiles(), us); };
  files.xCurrentTime = [](sqlite3_vfs*, double* out) { return systemFiles()->xCurrentTime(systemFiles(), out); };
  files.xGetLastError = [](sqlite3_vfs*, int size, char* out) {
    return systemFiles()->xGetLastError(systemFiles(), size, out);
  };
  // SQLite calls these only as far as the version copied says.
  files.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) {
    return systemFiles()->xCurrentTimeInt64(systemFiles(), out);
  };
  files.xSetSystemCall = [](sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return systemFiles()->xSetSystemCall(systemFiles(), name, call);
  };
  files.xGetSystemCall = [](sqlite3_vfs*, const char* name) {
    return systemFiles()->xGetSystemCall(systemFiles(), name);
  };
  files.xNextSystemCall = [](sqlite3_vfs*, const char* name) {
    return systemFiles()->xNextSystemCall(systemFiles(), name);
  };
  sqlite3_vfs_register(&files, 0);
  return &files;
}

}  // namespace

const char* sqliteFilesName() {
  static sqlite3_vfs* const files = makeFiles();
  return files->zName;
}

void discardLogAtClose(sqlite3* db, const timespec& modified, int64_t logBytes, bool* discarded) {
  if (discarded) *discarded = false;
  DiscardAsk ask{modified, logBytes, discarded};
  sqlite3_file_control(db, "main", kDiscardAtClose, &ask);
}

bool takeLastLock(sqlite3* db) { return sqlite3_file_control(db, "main", kTakeLastLock, nullptr) == SQLITE_OK; }

void releaseLastLock(sqlite3* db) { sqlite3_file_control(db, "main", kReleaseLastLock, nullptr); }

bool leaveSyncsOut(sqlite3* db, bool on) { return sqlite3_file_control(db, "main", kLeaveSyncsOut, &on) == SQLITE_OK; }

}  // namespace engine::store
