// Engine store: the SQLite connection, statements, transactions and the
// mapping of SQLite failures onto the engine's system errors.
#include "engine/src/store/sqlite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/src/raise.h"
#include "engine/src/store/file_check.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/sqlite_files.h"
#include "engine/src/store/sqlite_tables.h"

namespace engine::store {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// The log's length in pages at which bulk work's writer copies it into
// the file after a commit (SQLite's own checkpoints wait for 1,000).
constexpr int kBulkLogPages = 16384;

// The same, as used: QUILLON_TEST_BULK_LOG_PAGES in the environment, for
// tests only, sets a shorter length (64 pages at the least), so that a test
// load of a few megabytes copies its log on the second connection many
// times, and a test can kill it then.
int bulkLogPages() {
  static const int pages = [] {
    const char* text = std::getenv("QUILLON_TEST_BULK_LOG_PAGES");
    const int asked = text ? std::atoi(text) : 0;
    return asked > 0 ? std::clamp(asked, 64, kBulkLogPages) : kBulkLogPages;
  }();
  return pages;
}

// Records a SQLite failure on `path` the way file failures are recorded:
// the first unreported error of an operation stays.
void raiseSqlite(ERRORDESC& err, int rc, int sysErrno, const std::string& path) {
  switch (rc & 0xFF) {
    case SQLITE_NOTADB:
      raiseSysError(err, ERRT_UNREADABLE, 0, path);
      break;
    case SQLITE_CORRUPT:
      raiseSysError(err, ERRT_CORRUPT, 0, path);
      break;
    case SQLITE_FULL:
      raiseSysError(err, ERRT_WRITE, ENOSPC, path);
      break;
    case SQLITE_READONLY:
      raiseSysError(err, ERRT_NOT_WRITEABLE, sysErrno, path);
      break;
    case SQLITE_CANTOPEN:
      raiseSysError(err, ERRT_OPEN, sysErrno ? sysErrno : ENOENT, path);
      break;
    case SQLITE_IOERR:
      raiseSysError(err, (rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ) ? ERRT_READ : ERRT_WRITE,
                    sysErrno ? sysErrno : EIO, path);
      break;
    case SQLITE_NOMEM:
      raiseSysError(err, ERRT_READ, ENOMEM, path);
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      if (!err.Pending() || err.reported) err.SetSysError(ERRT_LOCK_REFUSED, 4, path);
      break;
    default:  // a table or value that is not what this engine wrote
      raiseSysError(err, ERRT_INVALID, 0, path);
  }
}

// A file URI for `path` (characters that a URI gives a meaning escaped).
std::string fileUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7F) {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// entry_of(data, n): the n-th entry (from 0) of a stored value, NULL when
// it has fewer. Entries are separated by 0x1F.
void entryOf(sqlite3_context* ctx, int, sqlite3_value** args) {
  const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  if (!data) return;
  const std::string_view value(data, static_cast<size_t>(sqlite3_value_bytes(args[0])));
  int64_t n = sqlite3_value_int64(args[1]);
  size_t start = 0;
  for (; n > 0; --n) {
    const size_t sep = value.find('\x1F', start);
    if (sep == std::string_view::npos) return;
    start = sep + 1;
  }
  const size_t end = std::min(value.find('\x1F', start), value.size());
  sqlite3_result_text(ctx, value.data() + start, static_cast<int>(end - start), SQLITE_TRANSIENT);
}

// Takes back the rows held since `size` of them were held and `written`
// of those written: the ones held since are gone, and the ones written since
// are held again (their writes were undone with the savepoint). True when
// rows written are held again.
template <typename Row>
bool rewind(SqliteDb::Held<Row>& held, size_t size, size_t written) {
  const bool rewound = held.written > written;
  if (held.rows.size() > size) held.rows.resize(size);
  held.written = std::min(held.written, written);
  return rewound;
}

SqliteRecordTable sqliteRecordTable;
SqliteTermIndex sqliteTermIndex;
SqliteWordIndex sqliteWordIndex;
SqliteIndexFeed sqliteIndexFeed;
SqliteListTable sqliteListTable;
SqliteObjectTable sqliteObjectTable;
SqliteSkeletonTable sqliteSkeletonTable;
SqliteSessionTable sqliteSessionTable;
SqliteLogTable sqliteLogTable;
SqliteHeaderTable sqliteHeaderTable;
SqliteStructureTable sqliteStructureTable;
SqliteBatchTable sqliteBatchTable;
SqliteAdminTables sqliteAdminTables;
SqliteSchemaTable sqliteSchemaTable;
SqliteCleanClose sqliteCleanClose;
SqliteFileCheck sqliteFileCheck;

// record_visible(recno): whether the current password may see the record
// (SqliteDb::UseRecordVisible), for the statements that count records in
// lists.
void recordVisible(sqlite3_context* ctx, int, sqlite3_value** args) {
  const auto* db = static_cast<const SqliteDb*>(sqlite3_user_data(ctx));
  bool visible = false;
  if (!db->Visible() || !db->Visible()(static_cast<int32_t>(sqlite3_value_int64(args[0])), visible)) {
    sqlite3_result_error(ctx, "record class unreadable", -1);
    return;
  }
  sqlite3_result_int(ctx, visible);
}

void forgetOnRollback(void* watcher) { static_cast<Db::WordRowWatcher*>(watcher)->RolledBack(); }
int noteCommit(void* watcher) {
  static_cast<Db::WordRowWatcher*>(watcher)->Committed();
  return 0;  // the commit goes ahead
}

// SQLite's progress callback during a query (SqliteDb::Watch).
int watchQuery(void* db) { return static_cast<SqliteDb*>(db)->WatchStops() ? 1 : 0; }

// SQLite's memory, counted for the query watchdog (SqliteDb::Watch) by
// the thread that takes and gives it back, which is the thread that runs
// the statements: SQLite's own count takes a mutex of the whole process
// around every allocation and free, some thousands of them in a new
// process's open alone.
sqlite3_mem_methods systemMemory;
thread_local int64_t threadMemory = 0;
bool memoryCounted = false;

void* countedMalloc(int bytes) {
  void* p = systemMemory.xMalloc(bytes);
  if (p) threadMemory += systemMemory.xSize(p);
  return p;
}
void countedFree(void* p) {
  threadMemory -= systemMemory.xSize(p);
  systemMemory.xFree(p);
}
void* countedRealloc(void* p, int bytes) {
  const int before = systemMemory.xSize(p);
  void* moved = systemMemory.xRealloc(p, bytes);
  if (moved) threadMemory += systemMemory.xSize(moved) - before;
  return moved;
}
int countedSize(void* p) { return systemMemory.xSize(p); }
int countedRoundup(int bytes) { return systemMemory.xRoundup(bytes); }
int countedInit(void* data) { return systemMemory.xInit(data); }
void countedShutdown(void* data) { systemMemory.xShutdown(data); }

// Before the library's first use in the process: no page-cache slots made
// in advance. SQLite would otherwise carve 20 pages' worth of slots for
// every connection at its first read and write a header into each, one new
// memory page apiece, which a new process pays for in page faults however
// few pages it reads (a user file reads five); each page is then allocated
// when it is first read. Its memory is counted as above, in place of its
// own statistics. Refused, and harmless, when something in the process has
// already started the library: it then keeps its own count.
bool configureLibrary() {
  sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
  if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &systemMemory) != SQLITE_OK) return true;
  static sqlite3_mem_methods counted{countedMalloc, countedFree,   countedRealloc,        countedSize,
                                     countedRoundup, countedInit, countedShutdown, systemMemory.pAppData};
  memoryCounted = sqlite3_config(SQLITE_CONFIG_MALLOC, &counted) == SQLITE_OK &&
                  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  return true;
}

// How many of SQLite's virtual-machine steps pass between two looks of the
// query watchdog.
constexpr int kWatchEvery = 4096;

}  // namespace

int64_t memoryInUse() { return memoryCounted ? threadMemory : sqlite3_memory_used(); }

const Tables& sqliteTables() {
  static const Tables tables{&sqliteRecordTable, &sqliteTermIndex,   &sqliteWordIndex,      &sqliteIndexFeed,
                             &sqliteListTable,   &sqliteObjectTable, &sqliteSkeletonTable,  &sqliteSessionTable,
                             &sqliteLogTable,    &sqliteHeaderTable, &sqliteStructureTable, &sqliteBatchTable,
                             &sqliteAdminTables, &sqliteSchemaTable, &sqliteCleanClose,     &sqliteFileCheck};
  return tables;
}

SqliteDb::SqliteDb() : Db(sqliteTables()) {}

std::unique_ptr<SqliteDb> SqliteDb::OpenFile(const std::string& path, Mode mode, ERRORDESC& err, bool ownerOnly) {
  static const bool configured = configureLibrary();
  (void)configured;
  std::unique_ptr<SqliteDb> db(new SqliteDb);
  db->path_ = path;
  db->err_ = &err;
  db->readOnly_ = mode == Mode::ReadOnly;
  if (mode == Mode::Create) {
    // Made here, empty and with its final permissions, before SQLite writes
    // a byte; SQLite gives its log and shared memory the same.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0644);
    if (fd < 0) {
      raiseSysError(err, ERRT_OPEN, errno, path);
      return nullptr;
    }
    ::close(fd);
  }
  // A reader of a file that nobody has open (no log or journal beside it)
  // reads it as an unchanging file: SQLite then makes no log and no shared
  // memory beside it, which a reader could not remove again and which a
  // folder the user may not write could not take.
  const bool immutable = mode == Mode::ReadOnly && !exists(path + "-wal") && !exists(path + "-journal");
  const int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                    SQLITE_OPEN_NOMUTEX |
                    SQLITE_OPEN_EXRESCODE | (immutable ? SQLITE_OPEN_URI : 0);
  const std::string name = immutable ? fileUri(path) + "?immutable=1" : path;
  const int rc = sqlite3_open_v2(name.c_str(), &db->db_, flags, sqliteFilesName());
  if (rc != SQLITE_OK) {
    raiseSqlite(err, rc, db->db_ ? sqlite3_system_errno(db->db_) : 0, path);
    if (mode == Mode::Create) ::unlink(path.c_str());
    return nullptr;
  }
  sqlite3_busy_timeout(db->db_, kBusyTimeoutMs);
  sqlite3_create_function(db->db_, "entry_of", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                          entryOf, nullptr, nullptr);
  if (mode != Mode::Create) db->ReadHead();
  return db;
}

void SqliteDb::ReadHead() {
  hasHead_ = false;
  struct stat log {};
  if (::stat((path_ + "-wal").c_str(), &log) == 0 && log.st_size > 0) return;
  // A rollback journal beside the file may hold pages SQLite would put
  // back before its first read: the first page is then not what it reads.
  if (::stat((path_ + "-journal").c_str(), &log) == 0) return;
  // Read through the file SQLite opened: one read, no open of its own.
  sqlite3_file* file = nullptr;
  sqlite3_int64 bytes = 0;
  unsigned char h[100];
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods ||
      file->pMethods->xFileSize(file, &bytes) != SQLITE_OK || bytes < static_cast<sqlite3_int64>(sizeof h) ||
      file->pMethods->xRead(file, h, sizeof h, 0) != SQLITE_OK)
    return;
  const auto word = [&h](size_t at) {
    return static_cast<uint32_t>(h[at]) << 24 | static_cast<uint32_t>(h[at + 1]) << 16 |
           static_cast<uint32_t>(h[at + 2]) << 8 | h[at + 3];
  };
  // What SQLite's first read of the page checks (the format, its versions,
  // the page size and the space reserved on each page, the fractions of a
  // page a cell may take), and a page count it would use: one written with
  // the header's last change, that the file's length holds.
  const int64_t pageSize = static_cast<int64_t>(h[16]) << 8 | static_cast<int64_t>(h[17]) << 16;
  const int64_t pages = word(28);
  if (std::memcmp(h, "SQLite format 3", 16) != 0 || h[18] < 1 || h[18] > 2 || h[19] < 1 || h[19] > 2 ||
      pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 || pageSize - h[20] < 480 ||
      h[21] != 64 || h[22] != 32 || h[23] != 32 || word(24) != word(92) || pages == 0 || pages * pageSize > bytes)
    return;
  head_.appId = static_cast<int32_t>(word(68));
  head_.userVersion = static_cast<int32_t>(word(60));
  head_.pageSize = pageSize;
  head_.pages = pages;
  head_.wal = h[18] == 2 && h[19] == 2;
  hasHead_ = true;
}

void SqliteDb::KeepPrivate() {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string file = path_ + suffix;
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0) ::chmod(file.c_str(), info.st_mode & 0600);
  }
}

SqliteDb::~SqliteDb() {
  checkpointer_.reset();
  // A session that has written nothing but its registration and closes
  // last has nothing to end: the close throws its log away.
  const bool lastLock = db_ && endAtClose_ && LastAndUnwritten();
  if (db_ && endAtClose_ && !lastLock) endAtClose_(*this);
  // A log that holds only this session's frames may be thrown away. The
  // log's length was read after the commit of the session's end, when
  // another connection could already have committed behind it: a read
  // now shows such a commit.
  const bool discard = db_ && discardLog_ && DataVersion() >= 0 && Changes() == ended_;
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  if (!db_) return;
  // With every statement finalized the connection closes now, the last one
  // copying the log into the file (or throwing away a log that holds only
  // the session's registration, and its end if that was written); only then
  // is the file's time set.
  bool discarded = false;
  if (discard) discardLogAtClose(db_, registeredModified_, endedLogBytes_, &discarded);
  if (sqlite3_close(db_) == SQLITE_OK) {
    // A file left as it was keeps its time, and with it the mark it had.
    if (stampNs_ && !discarded) {
      const timespec times[2] = {{0, UTIME_OMIT}, {stampNs_ / 1000000000, stampNs_ % 1000000000}};
      ::utimensat(AT_FDCWD, path_.c_str(), times, 0);
    }
    return;
  }
  // Not closed (a statement still open): the connection lingers until it
  // is, and must neither keep others out nor throw its log away then.
  if (discard) discardLogAtClose(db_, registeredModified_, endedLogBytes_, nullptr);
  if (lastLock) releaseLastLock(db_);
  sqlite3_close_v2(db_);
}

bool SqliteDb::MayEndUnwritten() {
  return registeredIntoEmptyLog_ && !keepSessionNumber_ && !unchecked_ && !InTransaction() &&
         Changes() == registered_;
}

bool SqliteDb::LastAndUnwritten() {
  // A read sees whether another connection has committed since this one
  // registered (its frames may lie within the log's length read then).
  if (DataVersion() < 0 || !WroteNothingSinceRegistered() || !takeLastLock(db_)) return false;
  struct stat file {}, log {};
  if (::stat(path_.c_str(), &file) == 0 && file.st_mtim.tv_sec == registeredModified_.tv_sec &&
      file.st_mtim.tv_nsec == registeredModified_.tv_nsec && ::stat((path_ + "-wal").c_str(), &log) == 0 &&
      static_cast<int64_t>(log.st_size) == registeredLogBytes_) {
    discardLog_ = true;
    ended_ = Changes();
    endedLogBytes_ = registeredLogBytes_;
    return true;
  }
  releaseLastLock(db_);
  return false;
}

void SqliteDb::Registered(bool intoEmptyLog, const timespec& modified) {
  // A file found without the mark, or changed since it was found, stays as
  // the open's check and the close's mark leave it.
  registeredIntoEmptyLog_ = intoEmptyLog && foundClean_ && modified.tv_sec == cleanModified_.tv_sec &&
                            modified.tv_nsec == cleanModified_.tv_nsec;
  discardLog_ = false;  // a session ended before on this connection
  registeredModified_ = modified;
  registered_ = Changes();
  struct stat log {};
  registeredLogBytes_ = ::stat((path_ + "-wal").c_str(), &log) == 0 ? static_cast<int64_t>(log.st_size) : -1;
}

void SqliteDb::DiscardLogAtClose() {
  struct stat log {};
  if (keepSessionNumber_ || ::stat((path_ + "-wal").c_str(), &log) != 0) return;
  discardLog_ = true;
  ended_ = Changes();
  endedLogBytes_ = static_cast<int64_t>(log.st_size);
}

bool SqliteDb::WroteNothingSinceRegistered() {
  return registeredIntoEmptyLog_ && registered_.known && Changes() == registered_ && !unchecked_;
}

void SqliteDb::SetWholeCheck(std::unique_ptr<WholeFileCheck> check) { wholeCheck_ = std::move(check); }

bool SqliteDb::PassWholeCheck() {
  if (wholeCheck_) {
    const WholeFileCheck::Result result = wholeCheck_->Wait();
    wholeCheck_.reset();
    damaged_ = result.damaged;
    // One that could not read the file or write the counts leaves the file
    // as unchecked as one stopped: its close leaves no mark.
    if (result.failed) unchecked_ = true;
    if (!result.damaged && result.counts.Differ()) {
      countsRepaired_ = true;
      const RecordCountCheck& c = result.counts;
      repaired_[0] = c.keptHeld;
      repaired_[1] = c.held;
      repaired_[2] = c.keptLive;
      repaired_[3] = c.live;
    }
  }
  if (damaged_) raiseSysError(*err_, ERRT_INVALID, 0, path_);
  return !damaged_;
}

void SqliteDb::AbandonWholeCheck() {
  // A check that has ended, or has only the record counts left (they cost
  // little next to the open's check that a file without the mark would
  // have again), is passed as any write passes it: the transaction that
  // ends the session waits for it, and its result decides the mark.
  if (!wholeCheck_ || !wholeCheck_->StopWhileReading()) return;
  unchecked_ = true;
  wholeCheck_.reset();  // interrupted, and its thread waited for
}

bool SqliteDb::RepairedCounts(RecordCountCheck& out) {
  if (!countsRepaired_) return false;
  countsRepaired_ = false;
  out.keptHeld = repaired_[0];
  out.held = repaired_[1];
  out.keptLive = repaired_[2];
  out.live = repaired_[3];
  return true;
}

bool SqliteDb::Exec(const char* sql) {
  if (!WordsReadyFor(sql)) return false;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  Fail(rc);
  return false;
}

bool SqliteDb::BeginGroup() {
  if (!PassWholeCheck() || !Exec("BEGIN IMMEDIATE")) return false;
  holdIndexRows_ = true;
  // Bulk work's groups hold rows up to the limit: their room is taken at
  // once (memory is only resident once written), not grown by copying.
  if (bulk_ > 0 && heldTerms_.texts.capacity() < HeldBytesLimit()) {
    heldTerms_.texts.reserve(HeldBytesLimit());
    heldTerms_.rows.reserve(HeldBytesLimit() / sizeof(HeldTermRow));
  }
  return true;
}

bool SqliteDb::CommitGroup() {
  // The word rows are let go of once written: the term rows' writing that
  // follows, with both of their orders made, holds the most memory.
  const bool wordsIn = wordWriteHeld(*this);
  if (wordsIn) ForgetHeldWords();
  if (wordsIn && termWriteHeld(*this) && Exec("COMMIT")) {
    holdIndexRows_ = false;
    ForgetHeld(bulk_ > 0);
    return true;
  }
  RollbackGroup();
  return false;
}

bool SqliteDb::WriteHeldRows() {
  if (!wordWriteHeld(*this) || !termWriteHeld(*this)) return false;
  ForgetHeld(true);
  return true;
}

void SqliteDb::ForgetHeldWords() {
  heldWords_.rows.clear();
  heldWords_.written = 0;
  heldWordBytes_ = 0;
}

void SqliteDb::ForgetHeld(bool keepRoom) {
  if (!keepRoom) {
    heldWords_ = {};
    heldWordBytes_ = 0;
    heldTerms_ = {};
    return;
  }
  ForgetHeldWords();
  heldTerms_.rows.clear();
  heldTerms_.written = 0;
  heldTerms_.texts.clear();
  heldTerms_.recnos.clear();
}

void SqliteDb::SetBulk(bool on) {
  // Bulk work nests (a posting inside a write batch): the outermost decides.
  bulk_ += on ? 1 : -1;
  if (bulk_ != (on ? 1 : 0)) return;
  // The room the groups' held rows took is kept from one group to the next
  // while bulk work runs, and given back after it.
  if (!on && !holdIndexRows_) ForgetHeld(false);
  // The usual values are configure()'s (schema.cpp) and SQLite's own log
  // size. Bulk work takes half the usual 32 MB cache: it holds a bounded
  // amount of memory whatever the number of records, and the same from
  // 10,000 records (whose file is some 24 MB) up, since a cache fills as the
  // file grows; its groups commit earlier rather than hold more (the held
  // rows' limit, HeldBytesLimit). A load of catalogue-shaped records with
  // 32 MB and 16 MB of held text held 54 MB at 10,000 records and 78 MB at
  // 100,000; with 16 MB and 4 MB, 38 and 37 MB, at the same speed.
  sqlite3_exec(db_, on ? "PRAGMA cache_size = -16384;" : "PRAGMA cache_size = -32768; PRAGMA wal_autocheckpoint = 1000;",
               nullptr, nullptr, nullptr);
  // Bulk work's log is copied into the file after its commits
  // (LogCommitted); SQLite's own checkpoints are back (the pragma above)
  // once it ends.
  if (on && !readOnly_) sqlite3_wal_hook(db_, LogCommitted, this);
  if (!on) checkpointer_.reset();
}

// After each commit of bulk work: from half the bulk length on, the log is
// copied on a thread of its own (log_checkpointer.h) while the writer goes
// on; at the bulk length the writer copies the rest itself, as SQLite's own
// checkpoint would, so that the next write starts the log again from its
// beginning.
int SqliteDb::LogCommitted(void* self, sqlite3* connection, const char* schema, int pages) {
  auto* db = static_cast<SqliteDb*>(self);
  const int bulk = bulkLogPages();
  if (pages < bulk / 2) return SQLITE_OK;
  // Without a thread to be had the writer copies it all, at the bulk length.
  if (!db->checkpointer_) {
    try {
      db->checkpointer_ = std::make_unique<LogCheckpointer>(db->path_, sqliteFilesName());
    } catch (const std::system_error&) {
    }
  }
  if (pages < bulk) {
    if (db->checkpointer_) db->checkpointer_->Request();
    return SQLITE_OK;
  }
  if (db->checkpointer_) db->checkpointer_->Wait();
  sqlite3_wal_checkpoint_v2(connection, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;
}

void SqliteDb::RollbackGroup() {
  holdIndexRows_ = false;
  ForgetHeld(false);
  ++undone_;
  if (InTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteDb::Fail(int rc) {
  if (!err_) return;
  if (rc == 0) rc = sqlite3_extended_errcode(db_);
  raiseSqlite(*err_, rc, sqlite3_system_errno(db_), path_);
}

sqlite3_stmt* SqliteDb::Statement(const char* sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (!WordsReadyFor(sql)) return nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    Fail(0);
    return nullptr;
  }
  statements_.emplace(sql, stmt);
  return stmt;
}

sqlite3_stmt* SqliteDb::StatementOnce(const char* sql, bool& owned) {
  owned = false;
  if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
  sqlite3_stmt* stmt = nullptr;
  if (!WordsReadyFor(sql)) return nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, 0, &stmt, nullptr) != SQLITE_OK) {
    Fail(0);
    return nullptr;
  }
  owned = true;
  return stmt;
}

Query::Query(SqliteDb& db, const char* sql) : db_(db), stmt_(db.Statement(sql)) { failed_ = stmt_ == nullptr; }

Query::Query(SqliteDb& db, const char* sql, Once) : db_(db), stmt_(nullptr) {
  stmt_ = db.StatementOnce(sql, owned_);
  failed_ = stmt_ == nullptr;
}

Query::~Query() {
  if (!stmt_) return;
  if (owned_) {
    sqlite3_finalize(stmt_);
    return;
  }
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

Query& Query::Bind(int i, int64_t v) {
  if (stmt_) sqlite3_bind_int64(stmt_, i, v);
  return *this;
}

Query& Query::Bind(int i, std::string_view text) {
  if (stmt_) sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Query& Query::BindBlob(int i, std::span<const uint8_t> bytes) {
  // An empty blob is a blob of no bytes, never NULL.
  if (stmt_ && bytes.empty()) sqlite3_bind_zeroblob(stmt_, i, 0);
  else if (stmt_) sqlite3_bind_blob(stmt_, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  return *this;
}

Query& Query::BindBlob(int i, std::string_view bytes) {
  return BindBlob(i, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

Query& Query::BindKept(int i, std::string_view text) {
  if (stmt_) sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  return *this;
}

Query& Query::BindPointer(int i, void* pointer, const char* type) {
  if (stmt_) sqlite3_bind_pointer(stmt_, i, pointer, type, nullptr);
  return *this;
}

Query& Query::BindKeptBlob(int i, std::string_view bytes) {
  // An empty blob is a blob of no bytes, never NULL.
  if (stmt_ && bytes.empty()) sqlite3_bind_zeroblob(stmt_, i, 0);
  else if (stmt_) sqlite3_bind_blob(stmt_, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
  return *this;
}

Query& Query::BindNull(int i) {
  if (stmt_) sqlite3_bind_null(stmt_, i);
  return *this;
}

bool Query::Next() {
  if (failed_) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    failed_ = true;
    code_ = rc;
    if (!quiet_) db_.Fail(rc);
  }
  return false;
}

bool Query::Run() {
  while (Next()) {
  }
  return !failed_;
}

std::string_view Query::TextView(int col) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string_view();
}

std::string_view Query::BlobView(int col) const {
  const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
  return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string_view();
}

std::vector<uint8_t> Query::Blob(int col) const {
  const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, col));
  return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(stmt_, col)) : std::vector<uint8_t>();
}

bool SqliteDb::BeginTxn(TxnMark& mark) {
  mark.nested = InTransaction();
  mark.held[0] = heldWords_.rows.size();
  mark.held[1] = heldWords_.written;
  mark.held[2] = heldTerms_.rows.size();
  mark.held[3] = heldTerms_.written;
  // A savepoint begins and ends with every record of a write batch: its
  // statements are kept prepared.
  return mark.nested ? Query(*this, "SAVEPOINT txn").Run() : PassWholeCheck() && Exec("BEGIN IMMEDIATE");
}

void SqliteDb::UndoTxn(TxnMark& mark) {
  // A savepoint is undone and then let go of; an error that ended the
  // whole transaction (SQLite rolls back on a full disk) leaves none to undo.
  ++undone_;
  sqlite3_exec(db_, mark.nested ? "ROLLBACK TO txn; RELEASE txn" : "ROLLBACK", nullptr, nullptr, nullptr);
  rewind(heldWords_, mark.held[0], mark.held[1]);
  if (rewind(heldTerms_, mark.held[2], mark.held[3]))
    for (size_t i = heldTerms_.written; i < heldTerms_.rows.size(); ++i)
      heldTerms_.recnos.insert(heldTerms_.rows[i].recno);
}

bool SqliteDb::CommitTxn(TxnMark& mark) { return mark.nested ? Query(*this, "RELEASE txn").Run() : Exec("COMMIT"); }

std::string SqliteDb::BackEndText() const { return "SQLite " + std::string(sqlite3_libversion()); }

int64_t SqliteDb::DataVersion() {
  Query q(*this, "PRAGMA data_version");
  return q.Next() ? q.Int(0) : -1;
}

Db::ChangeMark SqliteDb::Changes() {
  unsigned int version = 0;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK) return {};
  // A rollback takes back rows without counting as a change.
  return {true, static_cast<uint64_t>(sqlite3_total_changes64(db_)), version, undone_};
}

void SqliteDb::Watch(QueryWatch* watch) {
  watch_ = watch;
  watchMemory_ = memoryInUse();
  if (watch)
    sqlite3_progress_handler(db_, kWatchEvery, watchQuery, this);
  else
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

void SqliteDb::UseRecordVisible(RecordVisible visible) {
  visible_ = std::move(visible);
  sqlite3_create_function(db_, "record_visible", 1, SQLITE_UTF8, this, recordVisible, nullptr, nullptr);
}

void SqliteDb::SetWordRowWatcher(WordRowWatcher* watcher) {
  watcher_ = watcher;
  // A rolled-back write may have listed words that are not kept.
  sqlite3_rollback_hook(db_, watcher ? forgetOnRollback : nullptr, watcher);
  sqlite3_commit_hook(db_, watcher ? noteCommit : nullptr, watcher);
}

}  // namespace engine::store
