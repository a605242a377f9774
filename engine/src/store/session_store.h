// Engine store (internal): the multi-user state of a textbase (tables
// sessions, semaphores, record_locks, object_locks).
//
// Every open textbase context has a session row. A session is alive while
// its process runs (same machine: the process id and its start time still
// match) or, for a session of another machine, while its heartbeat keeps
// changing. Whatever a dead session held is cleared by the next session that
// looks. No time written by another machine is compared with this one's
// clock (Db::UnchangedForMs). All changes run in write transactions of their
// own.
#pragma once

#include <cstdint>
#include <string>

#include "engine/src/store/db.h"

namespace engine::store {

struct OpeningReads;

// The calling process as a session sees it.
struct SessionOwner {
  std::string user;
  std::string host;
  int64_t pid = 0;
  int64_t pidStart = 0;  // the process's start time (clock ticks since boot)
};
SessionOwner thisProcess(const std::string& user);

// Milliseconds since the epoch.
int64_t nowMs();

enum class LockResult {
  Taken,    // done
  Held,     // another session holds it (a semaphore, record or object)
  Refused,  // other sessions are open, so an exclusive semaphore cannot be had
  Full,     // the textbase's maximum of users is reached
  Failed,   // the database failed (the error is raised)
};

// Registers a session: refused while another session holds exclusive
// access or the structure lock (`sem` tells which), when `maxUsers` (0 no
// limit) sessions are open, or, for an exclusive open, while any other
// session is open. Dead sessions are cleared first. The file loses its
// mark of a clean close (clean_close.h).
inline LockResult openSession(Db& db, const SessionOwner& me, bool exclusive, uint16_t maxUsers, int64_t& sessionId,
                              int& sem);
// What the open reads next: the record counts and the log lines of
// sessions that ended (opening_reads.h), together; a server's one round
// trip brings the shared current forms as well.
inline void readOpening(Db& db, OpeningReads& out);
// Removes the session and everything it holds; the last one marks the file
// closed cleanly (clean_close.h). The connection must close next: a
// session that may have written nothing but its registration is ended by
// the connection's close, which writes nothing at all when it closes last
// (sqlite_files.h).
inline bool closeSession(Db& db, int64_t sessionId);
// Clears, in a transaction of its own, the sessions that ended without
// closing (with what they held) and expired record locks; `cleared` gets
// how many sessions went.
inline bool clearDeadSessions(Db& db, const SessionOwner& me, int32_t& cleared);
// Renews the heartbeat; `exists` false when the session row is gone.
inline bool heartbeat(Db& db, int64_t sessionId, bool& exists);
// Sessions alive now (this one included).
inline bool liveSessionCount(Db& db, const SessionOwner& me, int32_t& count);

// Semaphores: 2 and 3 only when no other session is open; the others only
// when no other session holds them.
inline LockResult takeSemaphore(Db& db, const SessionOwner& me, int64_t sessionId, int sem);
inline bool releaseSemaphore(Db& db, int64_t sessionId, int sem);
inline bool semaphoreHeld(Db& db, int64_t sessionId, int sem, bool& held);

// Record locks, each lasting `intervalMs` from its last renewal by the
// holder's clock (its expiry is stored in that clock). Taking or renewing a
// lock renews the session's heartbeat too. A lock holds while its holder is
// alive and has not let it lapse (session_store.cpp, lockLapsed); one that
// does not hold is taken over.
inline LockResult lockRecord(Db& db, const SessionOwner& me, int64_t sessionId, int32_t recno, int64_t intervalMs);
inline bool unlockRecord(Db& db, int64_t sessionId, int32_t recno);
// Renews a lock this session holds; `held` false when it holds none.
inline bool refreshRecordLock(Db& db, int64_t sessionId, int32_t recno, int64_t intervalMs, bool& held);
// Whether a lock that holds is on the record: by another session
// (`byOther`) or by anyone (`byAnyone`).
inline bool recordLock(Db& db, const SessionOwner& me, int64_t sessionId, int32_t recno, int64_t intervalMs,
                       bool& byOther, bool& byAnyone);
// The session holding a record's lock, as a message names it.
struct LockHolder {
  std::string user;     // the session's user, as it registered ("computer:user" in the program)
  std::string host;     // the session's machine
  int64_t takenMs = 0;  // when it took the lock, by its own clock; 0 not known (taken by an older engine)
};
// Whether another session's lock that holds is on the record (`byOther`),
// and then who holds it (`holder`, left empty when its session row went
// meanwhile).
inline bool recordLockHolder(Db& db, const SessionOwner& me, int64_t sessionId, int32_t recno, int64_t intervalMs,
                             bool& byOther, LockHolder& holder);
inline bool countRecordLocks(Db& db, int32_t& count);
inline bool clearRecordLocks(Db& db);

// Object locks, by the object's owner ("" public, else the user file) and
// folded name; one session holds an object's lock.
inline LockResult lockObject(Db& db, const SessionOwner& me, int64_t sessionId, const std::string& owner,
                             const std::string& foldName, int mode);
inline bool unlockObject(Db& db, int64_t sessionId, const std::string& owner, const std::string& foldName);
inline bool objectLockedByOther(Db& db, const SessionOwner& me, int64_t sessionId, const std::string& owner,
                                const std::string& foldName, bool& locked);

// The SessionTable family of a back end (db.h).
class SessionTable {
 public:
  virtual ~SessionTable() = default;
  virtual LockResult openSession(Db& db, const SessionOwner& me, bool exclusive, uint16_t maxUsers, int64_t& sessionId,
                                 int& sem) = 0;
  virtual bool closeSession(Db& db, int64_t sessionId) = 0;
  virtual bool clearDeadSessions(Db& db, const SessionOwner& me, int32_t& cleared) = 0;
  virtual bool heartbeat(Db& db, int64_t sessionId, bool& exists) = 0;
  virtual bool liveSessionCount(Db& db, const SessionOwner& me, int32_t& count) = 0;
  virtual LockResult takeSemaphore(Db& db, const SessionOwner& me, int64_t sessionId, int sem) = 0;
  virtual bool releaseSemaphore(Db& db, int64_t sessionId, int sem) = 0;
  virtual bool semaphoreHeld(Db& db, int64_t sessionId, int sem, bool& held) = 0;
  virtual LockResult lockRecord(Db& db, const SessionOwner& me, int64_t sessionId, int32_t recno,
                                int64_t intervalMs) = 0;
  virtual bool unlockRecord(Db& db, int64_t sessionId, int32_t recno) = 0;
  virtual bool refreshRecordLock(Db& db, int64_t sessionId, int32_t recno, int64_t intervalMs, bool& held) = 0;
  virtual bool recordLock(Db& db, const SessionOwner& me, int64_t sessionId, int32_t recno, int64_t intervalMs,
                          bool& byOther, bool& byAnyone) = 0;
  virtual bool recordLockHolder(Db& db, const SessionOwner& me, int64_t sessionId, int32_t recno, int64_t intervalMs,
                                bool& byOther, LockHolder& holder) = 0;
  virtual bool countRecordLocks(Db& db, int32_t& count) = 0;
  virtual bool clearRecordLocks(Db& db) = 0;
  virtual LockResult lockObject(Db& db, const SessionOwner& me, int64_t sessionId, const std::string& owner,
                                const std::string& foldName, int mode) = 0;
  virtual bool unlockObject(Db& db, int64_t sessionId, const std::string& owner, const std::string& foldName) = 0;
  virtual bool objectLockedByOther(Db& db, const SessionOwner& me, int64_t sessionId, const std::string& owner,
                                   const std::string& foldName, bool& locked) = 0;
  // What an open reads once its session is taken (opening_reads.h); each
  // read that fails leaves its flag false with its error raised. Here each
  // is a call of its own.
  virtual void readOpening(Db& db, OpeningReads& out);
};

inline LockResult openSession(Db& db, const SessionOwner& me, bool exclusive, uint16_t maxUsers, int64_t& sessionId,
                              int& sem) {
  return db.Tab().sessions->openSession(db, me, exclusive, maxUsers, sessionId, sem);
}
inline void readOpening(Db& db, OpeningReads& out) { db.Tab().sessions->readOpening(db, out); }
inline bool closeSession(Db& db, int64_t sessionId) { return db.Tab().sessions->closeSession(db, sessionId); }
inline bool clearDeadSessions(Db& db, const SessionOwner& me, int32_t& cleared) {
  return db.Tab().sessions->clearDeadSessions(db, me, cleared);
}
inline bool heartbeat(Db& db, int64_t sessionId, bool& exists) {
  return db.Tab().sessions->heartbeat(db, sessionId, exists);
}
inline bool liveSessionCount(Db& db, const SessionOwner& me, int32_t& count) {
  return db.Tab().sessions->liveSessionCount(db, me, count);
}
inline LockResult takeSemaphore(Db& db, const SessionOwner& me, int64_t sessionId, int sem) {
  return db.Tab().sessions->takeSemaphore(db, me, sessionId, sem);
}
inline bool releaseSemaphore(Db& db, int64_t sessionId, int sem) {
  return db.Tab().sessions->releaseSemaphore(db, sessionId, sem);
}
inline bool semaphoreHeld(Db& db, int64_t sessionId, int sem, bool& held) {
  return db.Tab().sessions->semaphoreHeld(db, sessionId, sem, held);
}
inline LockResult lockRecord(Db& db, const SessionOwner& me, int64_t sessionId, int32_t recno, int64_t intervalMs) {
  return db.Tab().sessions->lockRecord(db, me, sessionId, recno, intervalMs);
}
inline bool unlockRecord(Db& db, int64_t sessionId, int32_t recno) {
  return db.Tab().sessions->unlockRecord(db, sessionId, recno);
}
inline bool refreshRecordLock(Db& db, int64_t sessionId, int32_t recno, int64_t intervalMs, bool& held) {
  return db.Tab().sessions->refreshRecordLock(db, sessionId, recno, intervalMs, held);
}
inline bool recordLock(Db& db, const SessionOwner& me, int64_t sessionId, int32_t recno, int64_t intervalMs,
                       bool& byOther, bool& byAnyone) {
  return db.Tab().sessions->recordLock(db, me, sessionId, recno, intervalMs, byOther, byAnyone);
}
inline bool recordLockHolder(Db& db, const SessionOwner& me, int64_t sessionId, int32_t recno, int64_t intervalMs,
                             bool& byOther, LockHolder& holder) {
  return db.Tab().sessions->recordLockHolder(db, me, sessionId, recno, intervalMs, byOther, holder);
}
inline bool countRecordLocks(Db& db, int32_t& count) { return db.Tab().sessions->countRecordLocks(db, count); }
inline bool clearRecordLocks(Db& db) { return db.Tab().sessions->clearRecordLocks(db); }
inline LockResult lockObject(Db& db, const SessionOwner& me, int64_t sessionId, const std::string& owner,
                             const std::string& foldName, int mode) {
  return db.Tab().sessions->lockObject(db, me, sessionId, owner, foldName, mode);
}
inline bool unlockObject(Db& db, int64_t sessionId, const std::string& owner, const std::string& foldName) {
  return db.Tab().sessions->unlockObject(db, sessionId, owner, foldName);
}
inline bool objectLockedByOther(Db& db, const SessionOwner& me, int64_t sessionId, const std::string& owner,
                                const std::string& foldName, bool& locked) {
  return db.Tab().sessions->objectLockedByOther(db, me, sessionId, owner, foldName, locked);
}

}  // namespace engine::store
