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

namespace engine::store {

class Db;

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
LockResult openSession(Db& db, const SessionOwner& me, bool exclusive, uint16_t maxUsers, int64_t& sessionId,
                       int& sem);
// Removes the session and everything it holds; the last one marks the file
// closed cleanly (clean_close.h).
bool closeSession(Db& db, int64_t sessionId);
// Clears, in a transaction of its own, the sessions that ended without
// closing (with what they held) and expired record locks; `cleared` gets
// how many sessions went.
bool clearDeadSessions(Db& db, const SessionOwner& me, int32_t& cleared);
// Renews the heartbeat; `exists` false when the session row is gone.
bool heartbeat(Db& db, int64_t sessionId, bool& exists);
// Sessions alive now (this one included).
bool liveSessionCount(Db& db, const SessionOwner& me, int32_t& count);

// Semaphores: 2 and 3 only when no other session is open; the others only
// when no other session holds them.
LockResult takeSemaphore(Db& db, const SessionOwner& me, int64_t sessionId, int sem);
bool releaseSemaphore(Db& db, int64_t sessionId, int sem);
bool semaphoreHeld(Db& db, int64_t sessionId, int sem, bool& held);

// Record locks, each lasting `intervalMs` from its last renewal by the
// holder's clock (its expiry is stored in that clock). Taking or renewing a
// lock renews the session's heartbeat too. A lock holds while its holder is
// alive and has not let it lapse (session_store.cpp, lockLapsed); one that
// does not hold is taken over.
LockResult lockRecord(Db& db, const SessionOwner& me, int64_t sessionId, int32_t recno, int64_t intervalMs);
bool unlockRecord(Db& db, int64_t sessionId, int32_t recno);
// Renews a lock this session holds; `held` false when it holds none.
bool refreshRecordLock(Db& db, int64_t sessionId, int32_t recno, int64_t intervalMs, bool& held);
// Whether a lock that holds is on the record: by another session
// (`byOther`) or by anyone (`byAnyone`).
bool recordLock(Db& db, const SessionOwner& me, int64_t sessionId, int32_t recno, int64_t intervalMs, bool& byOther,
                bool& byAnyone);
bool countRecordLocks(Db& db, int32_t& count);
bool clearRecordLocks(Db& db);

// Object locks, by the object's owner ("" public, else the user file) and
// folded name; one session holds an object's lock.
LockResult lockObject(Db& db, const SessionOwner& me, int64_t sessionId, const std::string& owner,
                      const std::string& foldName, int mode);
bool unlockObject(Db& db, int64_t sessionId, const std::string& owner, const std::string& foldName);
bool objectLockedByOther(Db& db, const SessionOwner& me, int64_t sessionId, const std::string& owner,
                         const std::string& foldName, bool& locked);

}  // namespace engine::store
