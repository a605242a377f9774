// Engine records: record locks, semaphores, the update mode, and the
// user's access to the textbase file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "engine/ctx.h"
#include "engine/header.h"
#include "engine/record_lock_holder.h"
#include "engine/records.h"
#include "engine/server.h"
#include "engine/strings.h"
#include "engine/src/database_state.h"
#include "engine/src/intl_locale.h"
#include "engine/src/log.h"
#include "engine/src/raise.h"
#include "engine/src/store/session_store.h"

using engine::DatabaseState;
namespace store = engine::store;

namespace {

constexpr uint16_t kSomeoneElse = 21492;  // "someone else"
constexpr int kSemaphoreTries = 30;  // with wait: about three seconds
constexpr auto kSemaphorePause = std::chrono::milliseconds(100);

// Always answers ST_LOCKED, so callers can return its result directly. An error that is pending
// and not yet reported is kept, since it is the earlier cause; the conflict is recorded only when
// nothing is pending or the pending error has already been shown.
STATUS lockConflict(DatabaseState& st, uint16_t type, int sem) {
  if (!st.Err().Pending() || st.Err().reported) st.Err().SetSysError(type, static_cast<uint32_t>(sem), st.path, ERRSEV_ERROR);
  return ST_LOCKED;
}

// Sessions are needed for locks; a header opened alone has none.
bool hasSession(DatabaseState& st) { return st.db && st.sessionId; }

}  // namespace

// Without a session the refusal is recorded as an error, but a lock that is merely taken gives
// ST_LOCKED with no error set here. The event is logged only once the store has granted the lock.
STATUS CFVDatabase::LockRecord(int32_t recno) {
  DatabaseState& st = *state_;
  if (!hasSession(st)) return lockConflict(st, ERRT_LOCK_REFUSED, SEM_RECDATA);
  switch (store::lockRecord(*st.db, st.me, st.sessionId, recno, st.lockIntervalMs)) {
    case store::LockResult::Taken:
      engine::logRecordEvent(*this, engine::RecordEvent::Locked, recno, false);
      return ST_OK;
    case store::LockResult::Failed:
      return ST_FAIL;
    default:
      return ST_LOCKED;  // the caller reports it in its own words
  }
}

// With no session there can be no lock to give back, so that case counts as success.
STATUS CFVDatabase::UnlockRecord(int32_t recno) {
  DatabaseState& st = *state_;
  if (!hasSession(st)) return ST_OK;
  if (!store::unlockRecord(*st.db, st.sessionId, recno)) return ST_FAIL;
  engine::logRecordEvent(*this, engine::RecordEvent::Unlocked, recno, false);
  return ST_OK;
}

// The answer rests on `byAnyone`; `byOther` is only there to satisfy the call. A lookup that fails
// gives false, the same as an unlocked record.
bool CFVDatabase::IsLockedRecord(int32_t recno) {
  DatabaseState& st = *state_;
  bool byOther = false, byAnyone = false;
  return st.db && store::recordLock(*st.db, st.me, st.sessionId, recno, st.lockIntervalMs, byOther, byAnyone) && byAnyone;
}

// The three texts are cleared first and filled only after every test has passed, so they are empty
// whenever the answer is false. A lock of this session's own also gives false.
bool dbRecordLockHolder(CFVDatabase& database, int32_t recno, std::string& user, std::string& machine,
                        std::string& since) {
  DatabaseState& st = database.State();
  user.clear();
  machine.clear();
  since.clear();
  bool byOther = false;
  store::LockHolder holder;
  if (!hasSession(st) ||
      !store::recordLockHolder(*st.db, st.me, st.sessionId, recno, st.lockIntervalMs, byOther, holder) || !byOther ||
      holder.host.empty())
    return false;
  // The program registers its sessions as "computer:user"; the machine is
  // named from the session's own host.
  const size_t colon = holder.user.find(':');
  // The cut is at the first colon: "PC7:anna" gives "anna", and a name with no colon is taken
  // whole. "PC7:" leaves nothing, and the next line then puts in the general wording.
  user = colon == std::string::npos ? holder.user : holder.user.substr(colon + 1);
  if (user.empty() && st.ctx) wuLoadString(*st.ctx, user, kSomeoneElse);
  machine = holder.host;
  // The store keeps milliseconds and localMoment is given whole seconds, so 1500 becomes 1. With
  // no time kept or no context, `since` stays empty.
  if (holder.takenMs > 0 && st.ctx) since = engine::localMoment(*st.ctx, holder.takenMs / 1000);
  return true;
}

// Extends a lock this session still has. If it has lapsed, the result is LockRecord's, so a caller
// must expect ST_LOCKED here when another session got in between.
STATUS CFVDatabase::RefreshLockedRecord(int32_t recno) {
  DatabaseState& st = *state_;
  if (!hasSession(st)) return lockConflict(st, ERRT_LOCK_REFUSED, SEM_RECDATA);
  bool held = false;
  if (!store::refreshRecordLock(*st.db, st.sessionId, recno, st.lockIntervalMs, held))
    return ST_FAIL;
  if (held) return ST_OK;
  // The lock ran out: take it again unless someone else has it now.
  return LockRecord(recno);
}

int32_t CFVDatabase::LockedRecordCount() {
  // A count that cannot be had is -1 with the error pending, never 0 (which
  // the caller takes for "no locks").
  DatabaseState& st = *state_;
  int32_t count = -1;
  if (!st.db) {
    engine::raiseNotWriteable(st.Err(), st.path);
    return -1;
  }
  return store::countRecordLocks(*st.db, count) ? count : -1;
}

// Needs an open, writable textbase but, unlike the calls for one record, no session.
STATUS CFVDatabase::ClearLockedRecords() {
  DatabaseState& st = *state_;
  if (!st.db || st.readOnly) return engine::raiseNotWriteable(st.Err(), st.path);
  return store::clearRecordLocks(*st.db) ? ST_OK : ST_FAIL;
}

// Only a conflict is tried again; a store failure ends the loop at once. With `wait` 0 there is a
// single try.
STATUS CFVDatabase::GrabSemaphore(int sem, int wait) {
  DatabaseState& st = *state_;
  if (!hasSession(st)) return lockConflict(st, ERRT_LOCK_REFUSED, sem);
  for (int attempt = 0;; ++attempt) {
    const store::LockResult r = store::takeSemaphore(*st.db, st.me, st.sessionId, sem);
    if (r == store::LockResult::Taken) return ST_OK;
    if (r == store::LockResult::Failed) return ST_FAIL;
    // Tested before the pause, so the last try is not followed by a useless sleep: attempts 0 to
    // 29 make 30 tries with 29 pauses, 2.9 seconds of waiting.
    if (!wait || attempt + 1 >= kSemaphoreTries)
      return lockConflict(st, r == store::LockResult::Held ? ERRT_LOCK_HELD : ERRT_LOCK_REFUSED, sem);
    std::this_thread::sleep_for(kSemaphorePause);
  }
}

void CFVDatabase::UngrabSemaphore(int sem) {
  DatabaseState& st = *state_;
  if (hasSession(st)) store::releaseSemaphore(*st.db, st.sessionId, sem);
}

// UPD_BULK is a flag that stands beside the mode, while deferred, exclusive and shared replace one
// another. SEM_EXCLUSIVE is held for as long as the exclusive bit is set, and this method and
// clearUpdateSetting keep the two in step.
STATUS CFVDatabase::setUpdateSetting(uint8_t mode) {
  DatabaseState& st = *state_;
  // Handled before the read-only test, so bulk can be set on a read-only textbase too.
  if (mode == UPD_BULK) {
    st.updateMode |= UPD_BULK;
    return ST_OK;
  }
  if (mode != UPD_DEFERRED && mode != UPD_EXCLUSIVE && mode != UPD_SHARED) return ST_FAIL;
  if (st.readOnly) return engine::raiseNotWriteable(st.Err(), st.path);
  const bool exclusiveNow = st.updateMode & UPD_EXCLUSIVE;
  // Asking for exclusive again while it is held does not take the semaphore twice. On failure the
  // old mode stays as it was.
  if (mode == UPD_EXCLUSIVE && !exclusiveNow && GrabSemaphore(SEM_EXCLUSIVE, 0) != ST_OK) return ST_LOCKED;
  if (mode != UPD_EXCLUSIVE && exclusiveNow) UngrabSemaphore(SEM_EXCLUSIVE);
  // Only the bulk bit survives from the old value: bulk with shared, set to exclusive, becomes
  // bulk with exclusive.
  st.updateMode = static_cast<uint8_t>((st.updateMode & UPD_BULK) | mode);
  return ST_OK;
}

// `mode` may combine several bits. The semaphore is released before the bits are cleared, because
// the test for holding it reads those same bits.
void CFVDatabase::clearUpdateSetting(uint8_t mode) {
  DatabaseState& st = *state_;
  if ((mode & UPD_EXCLUSIVE) && (st.updateMode & UPD_EXCLUSIVE)) UngrabSemaphore(SEM_EXCLUSIVE);
  st.updateMode = static_cast<uint8_t>(st.updateMode & ~mode);
}

bool CFVDatabase::testUpdateSetting(uint8_t mode) const { return (state_->updateMode & mode) != 0; }

bool CFVDatabase::testAccess(int question) const {
  switch (question) {
    case ACC_MASTER:
      return header_.accessLevel == PWL_NO_MASTER || header_.accessLevel == PWL_MASTER;
    case ACC_READ_ONLY:
      return state_->readOnly;
    default:
      return false;
  }
}

// Drops only the mark; the old value stays in place until the next SqlPrivileges call reads the
// rights anew.
void CFVDatabase::forgetPermissions() { header_.sqlPrivilegesRead_ = false; }

// Reads the rights on first use and then answers from the kept value. With no database attached it
// gives whatever the header holds.
uint16_t CDBHeader::SqlPrivileges() const {
  if (!sqlPrivilegesRead_ && db_) db_->readPermissions();
  return sqlPrivileges_;
}

void CFVDatabase::readPermissions() {
  DatabaseState& st = *state_;
  struct stat info {};
  uint16_t& kept = header_.sqlPrivileges_;
  // Zero and the mark are set before anything can fail, so each early return below leaves "no
  // rights" as the remembered answer. A server that could not say is therefore not asked again
  // until forgetPermissions.
  kept = 0;
  header_.sqlPrivilegesRead_ = true;
  // On a server the login's roles there decide, whoever owns the file that
  // names the database. A server that cannot say grants nothing, and its
  // error is not left behind: whatever asked goes on.
  if (const store::ServerStub* stub = st.db ? st.db->Server() : nullptr) {
    if (!st.ctx) return;
    // Over the textbase's own connection when it can say; else asked of
    // the server anew.
    if (uint32_t privileges = 0; st.db->ServerPermissions(privileges)) {
      kept = static_cast<uint16_t>(privileges);
      return;
    }
    CTX& ctx = *st.ctx;
    CTrlSQLServer server(stub->instance, ctx.engineOptions.serverConnectTimeout,
                         static_cast<int>(ctx.engineOptions.serverStatementTimeout));
    // Saved so that the lookup leaves no trace: the context's error is put back whether the call
    // succeeds or fails.
    const ERRORDESC before = ctx.errorDesc;
    uint32_t privileges = 0;
    const STATUS read = stub->database.empty()
                            ? server.readPermissions(ctx, nullptr, stub->databaseId, privileges)
                            : server.readPermissions(ctx, nullptr, stub->databaseId, stub->database, privileges);
    if (read == ST_OK)
      kept = static_cast<uint16_t>(privileges);
    ctx.errorDesc = before;
    return;
  }
  // A server's textbase no longer open has no login to ask: its stub's
  // owner is no one's right there.
  if (!header_.sqlServer.empty() && header_.sqlServer != kEmbeddedInstance) return;
  if (::stat(st.path.c_str(), &info) != 0) return;
  // Bit 0x1 goes to the file's owner or root, bit 0x2 to whoever may write the file. An owner with
  // a writable file gets 0x3, another user with write permission 0x2.
  if (info.st_uid == ::geteuid() || ::geteuid() == 0) kept |= 0x1;
  if (::access(st.path.c_str(), W_OK) == 0) kept |= 0x2;
}

// Answers 1 when the file is there, is still writable if it was opened for writing, and the
// session's heartbeat goes through; otherwise 0. Without a session the file tests alone decide.
int CFVDatabase::RecheckNetworkConnection() {
  DatabaseState& st = *state_;
  struct stat info {};
  if (::stat(st.path.c_str(), &info) != 0) {
    engine::raiseSysError(st.Err(), ERRT_OPEN, errno, st.path);
    return 0;
  }
  if (!st.readOnly && ::access(st.path.c_str(), W_OK) != 0) {
    engine::raiseSysError(st.Err(), ERRT_NOT_WRITEABLE, errno, st.path);
    return 0;
  }
  bool exists = true;
  if (hasSession(st) && !store::heartbeat(*st.db, st.sessionId, exists)) return 0;
  return 1;
}

bool dbTakeSessionRenewed(CFVDatabase& database) {
  DatabaseState& st = database.State();
  return hasSession(st) && st.db->TakeSessionRenewed();
}

// A count that cannot be had is 0 here, unlike LockedRecordCount's -1, so 0 does not prove that
// nobody is connected.
int32_t acfGetUserCount(CFVDatabase& acf) {
  DatabaseState& st = acf.State();
  int32_t count = 0;
  if (!st.db || !store::liveSessionCount(*st.db, st.me, count)) return 0;
  return count;
}

STATUS acfLockSemaphore(CFVDatabase& acf, int sem, int wait) { return acf.GrabSemaphore(sem, wait); }
void acfUnlockSemaphore(CFVDatabase& acf, int sem) { acf.UngrabSemaphore(sem); }

STATUS acfSetMaxInstances(CFVDatabase& acf, uint16_t maxUsers) {
  // The header in memory changes before it is written, so a failed write leaves the new limit in
  // memory.
  acf.Header().maxUsers = maxUsers;
  return acf.Header().WriteDBh();
}
