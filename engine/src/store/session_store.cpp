// Engine store: sessions, semaphores, record locks and object locks.
#include "engine/src/store/session_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/records.h"
#include "engine/src/raise.h"
#include "engine/src/store/clean_close.h"
#include "engine/src/store/opening_reads.h"
#include "engine/src/store/record_store.h"
#include "engine/src/store/sqlite.h"
#include "engine/src/store/sqlite_files.h"
#include "engine/src/store/sqlite_tables.h"

namespace engine::store {

namespace {

// A session of another machine without a heartbeat for this long is dead.
constexpr int64_t kRemoteStaleMs = 10 * 60 * 1000;

// Whether the write-ahead log beside the file holds nothing yet (or is not
// there): asked under the write lock, where no other session can write to
// it before this one commits.
bool logEmpty(SqliteDb& db) {
  struct stat wal {};
  return ::stat((db.Path() + "-wal").c_str(), &wal) != 0 || wal.st_size == 0;
}

// The start time of a running process (field 22 of /proc/<pid>/stat), 0
// when the process is gone or has ended (a zombie). Read with one read():
// every open asks it of its own process.
int64_t processStart(int64_t pid) {
  // The path made without printf, whose first use in a process costs more
  // than the read.
  char path[48] = "/proc/";
  std::memcpy(std::to_chars(path + 6, path + sizeof path - 6, pid).ptr, "/stat", 6);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char line[1024];
  const ssize_t got = ::read(fd, line, sizeof line - 1);
  ::close(fd);
  if (got <= 0) return 0;
  const std::string_view text(line, static_cast<size_t>(got));
  // The name (field 2) may hold spaces and parentheses: fields start after
  // its last ')'.
  const size_t close = text.rfind(')');
  if (close == std::string_view::npos) return 0;
  std::string_view rest = text.substr(close + 1);
  const auto nextField = [&rest]() {
    const size_t start = rest.find_first_not_of(" \n");
    if (start == std::string_view::npos) return std::string_view();
    const size_t end = std::min(rest.find_first_of(" \n", start), rest.size());
    const std::string_view field = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return field;
  };
  // The state is field 3, the start time field 22.
  const std::string_view state = nextField();
  if (state.empty() || state == "Z" || state == "X") return 0;
  std::string_view start;
  for (int field = 4; field <= 22; ++field) start = nextField();
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(start.data(), start.data() + start.size(), value);
  return ec == std::errc() && end == start.data() + start.size() && !start.empty() ? value : 0;
}

bool procAvailable() {
  static const bool available = processStart(::getpid()) != 0;
  return available;
}

struct SessionRow {
  int64_t id;
  std::string host;
  int64_t pid, pidStart, heartbeat;
};

// The sessions of this process whose close could not remove their rows
// (nothing is written into a file found damaged; a write may fail): the
// rows name a process still running, yet the sessions are gone. Each is
// known by its file (device and inode: any path to it) and its number,
// until a registration of this process takes the number again. Almost
// always empty, and then nobody asks the file's identity.
using EndedSession = std::tuple<dev_t, ino_t, int64_t>;
std::mutex endedMutex;
std::set<EndedSession> endedHere;  // guarded by endedMutex

bool endedSessionOf(SqliteDb& db, int64_t id, EndedSession& out) {
  struct stat file {};
  if (::stat(db.Path().c_str(), &file) != 0) return false;
  out = {file.st_dev, file.st_ino, id};
  return true;
}

void rememberEnded(SqliteDb& db, int64_t id) {
  EndedSession ended;
  if (!endedSessionOf(db, id, ended)) return;
  const std::lock_guard<std::mutex> lock(endedMutex);
  endedHere.insert(ended);
}

// A registration's number, new in the file: any session of this process
// that had it before is long gone from it.
void forgetEnded(SqliteDb& db, int64_t id) {
  const std::lock_guard<std::mutex> lock(endedMutex);
  EndedSession ended;
  if (!endedHere.empty() && endedSessionOf(db, id, ended)) endedHere.erase(ended);
}

bool endedHereBefore(SqliteDb& db, int64_t id) {
  const std::lock_guard<std::mutex> lock(endedMutex);
  EndedSession ended;
  return !endedHere.empty() && endedSessionOf(db, id, ended) && endedHere.count(ended) > 0;
}

// Sessions judge each other without comparing two machines' clocks. A
// session of this machine is alive while its process runs. A session of
// another machine is alive while its heartbeat changes: it is dead once
// this connection has seen the same heartbeat for kRemoteStaleMs by its own
// clock (a session seen for the first time is taken as alive). One of this
// process is alive until its close has ended, even a close that left its
// row.
bool alive(SqliteDb& db, const SessionRow& s, const SessionOwner& me) {
  if (s.host != me.host) return db.UnchangedForMs("session " + std::to_string(s.id), s.heartbeat) < kRemoteStaleMs;
  if (s.pid == me.pid) return s.pidStart == me.pidStart && !endedHereBefore(db, s.id);
  if (procAvailable()) return processStart(s.pid) == s.pidStart;
  return ::kill(static_cast<pid_t>(s.pid), 0) == 0 || errno == EPERM;
}

// Whether a session is this process's own. Only for those does one clock
// both set a lock's expiry and read it.
bool sameProcess(const SessionRow& s, const SessionOwner& me) {
  return s.host == me.host && s.pid == me.pid && s.pidStart == me.pidStart;
}

// Whether a record lock has lapsed: its holder stopped renewing it. A lock
// of this process's sessions runs out by this process's clock. Any other
// session's lock lapses when, by the holder's own clock, its session went
// on beating past the lock's expiry (both times are the holder's), or when
// this connection has watched the lock stay unrenewed for a whole lock
// interval by its own clock. Two clocks are never compared: another
// process, even on this machine, may run on a clock of its own (and a
// holder whose process ended holds nothing: alive()).
bool lockLapsed(SqliteDb& db, const SessionRow& holder, const SessionOwner& me, int32_t recno, int64_t expires,
                int64_t intervalMs) {
  if (sameProcess(holder, me)) return expires <= db.NowMs();
  if (holder.heartbeat >= expires) return true;
  return db.UnchangedForMs("lock " + std::to_string(recno) + " " + std::to_string(holder.id), expires) >= intervalMs;
}

bool readSessions(SqliteDb& db, std::vector<SessionRow>& out) {
  Query q(db, "SELECT session_id, host, pid, pid_start, heartbeat FROM sessions");
  while (q.Next()) out.push_back({q.Int(0), q.Text(1), q.Int(2), q.Int(3), q.Int(4)});
  return !q.Failed();
}

// A session's rows. `lockedNothing`: its own, which has written nothing
// since it registered, and so holds no record or object lock.
bool removeSessionRows(SqliteDb& db, int64_t id, bool lockedNothing = false) {
  return Query(db, "DELETE FROM sessions WHERE session_id = ?").Bind(1, id).Run() &&
         Query(db, "DELETE FROM semaphores WHERE session_id = ?").Bind(1, id).Run() &&
         (lockedNothing || (Query(db, "DELETE FROM record_locks WHERE session_id = ?").Bind(1, id).Run() &&
                            Query(db, "DELETE FROM object_locks WHERE session_id = ?").Bind(1, id).Run()));
}

// Inside a write transaction: clears dead sessions and expired record
// locks; `live` gets the ids of the sessions alive. A session that ended
// without closing leaves the file to be checked at its next open.
bool purge(SqliteDb& db, const SessionOwner& me, std::vector<int64_t>& live) {
  std::vector<SessionRow> rows;
  if (!readSessions(db, rows)) return false;
  bool lost = false;
  bool liveHere = false;
  for (const auto& s : rows) {
    if (alive(db, s, me)) {
      live.push_back(s.id);
      liveHere = liveHere || sameProcess(s, me);
    } else {
      if (!removeSessionRows(db, s.id)) return false;
      lost = true;
    }
  }
  if (lost && !markSessionLost(db)) return false;
  // Only this process's clock says when its own sessions' locks ran out;
  // any other's are judged when someone asks for the record. With no
  // session of this process there is nothing to clear, and a new process's
  // open is spared preparing the statement and reading the locks.
  if (!liveHere) return true;
  return Query(db, "DELETE FROM record_locks WHERE expires <= ? AND session_id IN "
                   "(SELECT session_id FROM sessions WHERE host = ? AND pid = ? AND pid_start = ?)")
      .Bind(1, db.NowMs())
      .Bind(2, me.host)
      .Bind(3, me.pid)
      .Bind(4, me.pidStart)
      .Run();
}

bool readSession(SqliteDb& db, int64_t id, SessionRow& row, bool& found) {
  Query q(db, "SELECT session_id, host, pid, pid_start, heartbeat FROM sessions WHERE session_id = ?");
  q.Bind(1, id);
  found = q.Next();
  if (found) row = {q.Int(0), q.Text(1), q.Int(2), q.Int(3), q.Int(4)};
  return !q.Failed();
}

// The session holding a record's lock (0: none) and whether that lock
// holds now: its holder is alive and has not let it lapse.
bool lockHolder(SqliteDb& db, const SessionOwner& me, int32_t recno, int64_t intervalMs, int64_t& holder, bool& holds) {
  holder = 0;
  holds = false;
  int64_t expires = 0;
  {
    Query q(db, "SELECT session_id, expires FROM record_locks WHERE recno = ?");
    q.Bind(1, recno);
    if (q.Next()) {
      holder = q.Int(0);
      expires = q.Int(1);
    }
    if (q.Failed()) return false;
  }
  if (!holder) return true;
  SessionRow row;
  bool found = false;
  if (!readSession(db, holder, row, found)) return false;
  holds = found && alive(db, row, me) && !lockLapsed(db, row, me, recno, expires, intervalMs);
  return true;
}

}  // namespace

bool SqliteSessionTable::clearDeadSessions(Db& dbAny, const SessionOwner& me, int32_t& cleared) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Txn txn(db);
  if (!txn.Ok()) return false;
  int64_t before = 0;
  {
    Query count(db, "SELECT count(*) FROM sessions");
    if (!count.Next()) return false;
    before = count.Int(0);
  }
  std::vector<int64_t> live;
  if (!purge(db, me, live)) return false;
  cleared = static_cast<int32_t>(before - static_cast<int64_t>(live.size()));
  return txn.Commit();
}

namespace {

bool sessionAlive(SqliteDb& db, const SessionOwner& me, int64_t id, bool& isAlive) {
  SessionRow row;
  bool found = false;
  if (!readSession(db, id, row, found)) return false;
  isAlive = found && alive(db, row, me);
  return true;
}

// The other session holding a semaphore, 0 when none.
bool semaphoreOwner(SqliteDb& db, int64_t sessionId, int sem, int64_t& other) {
  Query q(db, "SELECT session_id FROM semaphores WHERE sem = ? AND session_id <> ? LIMIT 1");
  q.Bind(1, sem).Bind(2, sessionId);
  other = q.Next() ? q.Int(0) : 0;
  return !q.Failed();
}

bool insertSemaphore(SqliteDb& db, int64_t sessionId, int sem) {
  return Query(db, "INSERT OR IGNORE INTO semaphores (sem, session_id) VALUES (?, ?)")
      .Bind(1, sem)
      .Bind(2, sessionId)
      .Run();
}

}  // namespace

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

SessionOwner thisProcess(const std::string& user) {
  SessionOwner me;
  me.user = user;
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) me.host = host;
  me.pid = ::getpid();
  me.pidStart = processStart(me.pid);
  return me;
}

namespace {

// The registration's transaction. With `intoEmptyLog` it is made only while
// the log is still empty once the write lock is held: `skipped` says when
// it was not.
LockResult registerSession(SqliteDb& db, const SessionOwner& me, bool exclusive, uint16_t maxUsers, int64_t& sessionId,
                           int& sem, bool intoEmptyLog, bool& skipped) {
  skipped = false;
  Txn txn(db);
  if (txn.Ok() && intoEmptyLog && !logEmpty(db)) {
    skipped = true;
    return LockResult::Failed;
  }
  // The file's time while the log is empty: nothing can be copied into the
  // file before the registration commits (sqlite_files.h).
  struct stat file {};
  const bool timed = txn.Ok() && intoEmptyLog && ::stat(db.Path().c_str(), &file) == 0;
  std::vector<int64_t> live;
  if (!txn.Ok() || !purge(db, me, live)) return LockResult::Failed;
  // Semaphores are held by sessions alive (a dead one's went with it): with
  // none alive there is none to ask about.
  for (int s : {SEM_EXCLUSIVE, SEM_DBDEF}) {
    if (live.empty()) break;
    int64_t other = 0;
    if (!semaphoreOwner(db, 0, s, other)) return LockResult::Failed;
    if (other) {
      sem = s;
      return LockResult::Held;
    }
  }
  if (maxUsers && live.size() >= maxUsers) return LockResult::Full;
  if (exclusive && !live.empty()) {
    sem = SEM_EXCLUSIVE;
    return LockResult::Refused;
  }
  const int64_t now = db.NowMs();
  {
    // The new row's number is the row id SQLite gives it: no RETURNING
    // clause, which SQLite makes into a trigger of the statement.
    Query q(db, "INSERT INTO sessions (user, host, pid, pid_start, opened, heartbeat) VALUES (?, ?, ?, ?, ?, ?)",
            Query::Once{});
    q.Bind(1, me.user).Bind(2, me.host).Bind(3, me.pid).Bind(4, me.pidStart).Bind(5, now).Bind(6, now);
    if (!q.Run()) return LockResult::Failed;
    sessionId = sqlite3_last_insert_rowid(db.Handle());
  }
  // Before the row can be seen.
  forgetEnded(db, sessionId);
  if (exclusive && !insertSemaphore(db, sessionId, SEM_EXCLUSIVE)) return LockResult::Failed;
  if (!forgetCleanClose(db) || !txn.Commit()) return LockResult::Failed;
  db.Registered(timed, file.st_mtim);
  return LockResult::Taken;
}

}  // namespace

LockResult SqliteSessionTable::openSession(Db& dbAny, const SessionOwner& me, bool exclusive, uint16_t maxUsers,
                                           int64_t& sessionId, int& sem) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  // Into an empty log the registration is written without SQLite's syncs
  // (the new log's header and its folder): there are no older frames a
  // new header could be paired with, and a machine that stops before the
  // log reaches the disk ends this session too, so a registration lost
  // with it is right. The mark it drops is lost only with every later
  // frame (each frame's checksum covers the ones before it), and the file
  // is then as the last close left it: a checkpoint syncs the log, and the
  // folder, before it copies a page into the file. The file layer leaves
  // the syncs out (sqlite_files.h: a pragma would cost a statement each
  // way). The log is looked at again under the write lock, and a log
  // another session wrote to meanwhile gets the ordinary, synced
  // registration.
  bool skipped = true;
  if (logEmpty(db) && leaveSyncsOut(db.Handle(), true)) {
    const LockResult r = registerSession(db, me, exclusive, maxUsers, sessionId, sem, true, skipped);
    leaveSyncsOut(db.Handle(), false);
    if (!skipped) return r;
  }
  return registerSession(db, me, exclusive, maxUsers, sessionId, sem, false, skipped);
}

namespace {

bool endSession(SqliteDb& db, int64_t sessionId) {
  Txn txn(db);
  int64_t stamp = 0;
  // A session that wrote nothing but its registration may leave the file
  // as it found it (sqlite_files.h); its end is written all the same, for
  // a close that turns out not to be the last.
  const bool wroteNothing = txn.Ok() && db.WroteNothingSinceRegistered();
  // A file whose check the session stopped unfinished is not known whole:
  // no mark of a clean close spares its next open the check.
  if (!txn.Ok() || !removeSessionRows(db, sessionId, wroteNothing) ||
      (!db.WholeCheckAbandoned() && !markCleanClose(db, stamp)) ||
      !txn.Commit()) {
    // The row stays, and is left to the next open to clear.
    rememberEnded(db, sessionId);
    return false;
  }
  if (stamp) db.StampOnClose(stamp);
  if (wroteNothing) db.DiscardLogAtClose();
  return true;
}

}  // namespace

bool SqliteSessionTable::closeSession(Db& dbAny, int64_t sessionId) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  // A session that may have written nothing but its registration ends with
  // its connection, which alone can tell whether it closes last: then its
  // log is thrown away and there is no end to write (sqlite_files.h).
  if (db.MayEndUnwritten()) {
    db.EndAtClose([sessionId](SqliteDb& closing) { endSession(closing, sessionId); });
    return true;
  }
  return endSession(db, sessionId);
}

bool SqliteSessionTable::heartbeat(Db& dbAny, int64_t sessionId, bool& exists) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "UPDATE sessions SET heartbeat = ? WHERE session_id = ?");
  q.Bind(1, db.NowMs()).Bind(2, sessionId);
  if (!q.Run()) return false;
  exists = sqlite3_changes(db.Handle()) > 0;
  return true;
}

bool SqliteSessionTable::liveSessionCount(Db& dbAny, const SessionOwner& me, int32_t& count) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  std::vector<SessionRow> rows;
  if (!readSessions(db, rows)) return false;
  count = 0;
  for (const auto& s : rows) count += alive(db, s, me) ? 1 : 0;
  return true;
}

LockResult SqliteSessionTable::takeSemaphore(Db& dbAny, const SessionOwner& me, int64_t sessionId, int sem) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Txn txn(db);
  std::vector<int64_t> live;
  if (!txn.Ok() || !purge(db, me, live)) return LockResult::Failed;
  int64_t other = 0;
  if (!semaphoreOwner(db, sessionId, sem, other)) return LockResult::Failed;
  if (other) return LockResult::Held;
  if ((sem == SEM_EXCLUSIVE || sem == SEM_DBDEF) && live.size() > 1) return LockResult::Refused;
  if (!insertSemaphore(db, sessionId, sem)) return LockResult::Failed;
  return txn.Commit() ? LockResult::Taken : LockResult::Failed;
}

bool SqliteSessionTable::releaseSemaphore(Db& dbAny, int64_t sessionId, int sem) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "DELETE FROM semaphores WHERE sem = ? AND session_id = ?").Bind(1, sem).Bind(2, sessionId).Run();
}

bool SqliteSessionTable::semaphoreHeld(Db& dbAny, int64_t sessionId, int sem, bool& held) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT 1 FROM semaphores WHERE sem = ? AND session_id = ?");
  q.Bind(1, sem).Bind(2, sessionId);
  held = q.Next();
  return !q.Failed();
}

LockResult SqliteSessionTable::lockRecord(Db& dbAny, const SessionOwner& me, int64_t sessionId, int32_t recno,
                                          int64_t intervalMs) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Txn txn(db);
  std::vector<int64_t> live;
  if (!txn.Ok() || !purge(db, me, live)) return LockResult::Failed;
  int64_t holder = 0;
  bool holds = false;
  if (!lockHolder(db, me, recno, intervalMs, holder, holds)) return LockResult::Failed;
  if (holder && holder != sessionId && holds) return LockResult::Held;
  // Ours, free, or let lapse by its holder: this session's now. Its
  // heartbeat is renewed with it, so that its locks never outlast it. A
  // lock taken again by its holder keeps the time it was first taken.
  const int64_t now = db.NowMs();
  Query q(db, "INSERT INTO record_locks (recno, session_id, expires, taken) VALUES (?1, ?2, ?3, ?4) "
              "ON CONFLICT (recno) DO UPDATE SET taken = CASE WHEN session_id = ?2 AND taken <> 0 THEN taken ELSE ?4 END, "
              "session_id = ?2, expires = ?3");
  if (!q.Bind(1, recno).Bind(2, sessionId).Bind(3, now + intervalMs).Bind(4, now).Run()) return LockResult::Failed;
  if (!Query(db, "UPDATE sessions SET heartbeat = ? WHERE session_id = ?").Bind(1, now).Bind(2, sessionId).Run())
    return LockResult::Failed;
  return txn.Commit() ? LockResult::Taken : LockResult::Failed;
}

bool SqliteSessionTable::unlockRecord(Db& dbAny, int64_t sessionId, int32_t recno) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "DELETE FROM record_locks WHERE recno = ? AND session_id = ?")
      .Bind(1, recno)
      .Bind(2, sessionId)
      .Run();
}

bool SqliteSessionTable::refreshRecordLock(Db& dbAny, int64_t sessionId, int32_t recno, int64_t intervalMs,
                                           bool& held) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Txn txn(db);
  if (!txn.Ok()) return false;
  const int64_t now = db.NowMs();
  Query q(db, "UPDATE record_locks SET expires = ? WHERE recno = ? AND session_id = ?");
  if (!q.Bind(1, now + intervalMs).Bind(2, recno).Bind(3, sessionId).Run()) return false;
  held = sqlite3_changes(db.Handle()) > 0;
  if (held &&
      !Query(db, "UPDATE sessions SET heartbeat = ? WHERE session_id = ?").Bind(1, now).Bind(2, sessionId).Run())
    return false;
  return txn.Commit();
}

bool SqliteSessionTable::recordLock(Db& dbAny, const SessionOwner& me, int64_t sessionId, int32_t recno,
                                    int64_t intervalMs, bool& byOther, bool& byAnyone) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  byOther = byAnyone = false;
  int64_t holder = 0;
  bool holds = false;
  if (!lockHolder(db, me, recno, intervalMs, holder, holds)) return false;
  byAnyone = holds;
  byOther = holds && holder != sessionId;
  return true;
}

bool SqliteSessionTable::recordLockHolder(Db& dbAny, const SessionOwner& me, int64_t sessionId, int32_t recno,
                                          int64_t intervalMs, bool& byOther, LockHolder& holder) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  byOther = false;
  holder = {};
  int64_t id = 0;
  bool holds = false;
  if (!lockHolder(db, me, recno, intervalMs, id, holds)) return false;
  byOther = holds && id != sessionId;
  if (!byOther) return true;
  Query q(db, "SELECT s.user, s.host, l.taken FROM record_locks l JOIN sessions s ON s.session_id = l.session_id "
              "WHERE l.recno = ? AND l.session_id = ?");
  q.Bind(1, recno).Bind(2, id);
  if (q.Next()) holder = {q.Text(0), q.Text(1), q.Int(2)};
  return !q.Failed();
}

bool SqliteSessionTable::countRecordLocks(Db& dbAny, int32_t& count) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT count(*) FROM record_locks");
  if (!q.Next()) return false;
  count = static_cast<int32_t>(q.Int(0));
  return true;
}

bool SqliteSessionTable::clearRecordLocks(Db& dbAny) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return db.Exec("DELETE FROM record_locks");
}

LockResult SqliteSessionTable::lockObject(Db& dbAny, const SessionOwner& me, int64_t sessionId,
                                          const std::string& owner, const std::string& foldName, int mode) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Txn txn(db);
  std::vector<int64_t> live;
  if (!txn.Ok() || !purge(db, me, live)) return LockResult::Failed;
  {
    Query holder(db, "SELECT session_id FROM object_locks WHERE owner = ? AND fold_name = ?");
    holder.Bind(1, owner).Bind(2, foldName);
    if (holder.Next() && holder.Int(0) != sessionId) return LockResult::Held;
    if (holder.Failed()) return LockResult::Failed;
  }
  Query q(db, "INSERT INTO object_locks (owner, fold_name, session_id, mode) VALUES (?1, ?2, ?3, ?4) "
              "ON CONFLICT (owner, fold_name) DO UPDATE SET mode = ?4");
  if (!q.Bind(1, owner).Bind(2, foldName).Bind(3, sessionId).Bind(4, mode).Run()) return LockResult::Failed;
  return txn.Commit() ? LockResult::Taken : LockResult::Failed;
}

bool SqliteSessionTable::unlockObject(Db& dbAny, int64_t sessionId, const std::string& owner,
                                      const std::string& foldName) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "DELETE FROM object_locks WHERE owner = ? AND fold_name = ? AND session_id = ?")
      .Bind(1, owner)
      .Bind(2, foldName)
      .Bind(3, sessionId)
      .Run();
}

bool SqliteSessionTable::objectLockedByOther(Db& dbAny, const SessionOwner& me, int64_t sessionId,
                                             const std::string& owner, const std::string& foldName, bool& locked) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  locked = false;
  int64_t holder = 0;
  {
    Query q(db, "SELECT session_id FROM object_locks WHERE owner = ? AND fold_name = ?");
    q.Bind(1, owner).Bind(2, foldName);
    if (q.Next()) holder = q.Int(0);
    if (q.Failed()) return false;
  }
  if (!holder || holder == sessionId) return true;
  return sessionAlive(db, me, holder, locked);
}

void SqliteSessionTable::readOpening(Db& dbAny, OpeningReads& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  // The counts, and whether the held log has any line, in one statement:
  // a textbase without a log never holds one, and the orphans are asked
  // for only when it holds some. An open without a session asks the
  // counts alone (a reader of an older file may have no held log).
  bool heldLines = out.orphansWanted;
  {
    Query q(db,
            out.orphansWanted ? "SELECT held, live, EXISTS (SELECT 1 FROM held_log) FROM record_counts"
                              : "SELECT held, live, 0 FROM record_counts",
            Query::Once{});
    out.counted = q.Next();
    if (out.counted) {
      out.held = static_cast<int32_t>(q.Int(0));
      out.live = static_cast<int32_t>(q.Int(1));
      heldLines = q.Int(2) != 0;
    } else if (!q.Failed()) {
      raiseSysError(db.ErrorSink(), ERRT_INVALID, 0, db.Path());  // the row is gone
    }
  }
  out.orphansRead = out.orphansWanted && (!heldLines || orphanedLogLines(db, out.orphans));
}

void SessionTable::readOpening(Db& db, OpeningReads& out) {
  out.counted = countRecords(db, out.held, out.live);
  out.orphansRead = out.orphansWanted && orphanedLogLines(db, out.orphans);
}

}  // namespace engine::store
