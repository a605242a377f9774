// Engine store (internal): the PostgreSQL back end: placeholder.
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_tables.h"

namespace engine::store {

// Answers session, semaphore, record lock and object lock calls on the PostgreSQL back end by
// raising an error that names the call. Each method takes the connection's PgDb from the Db it is
// given and passes the message to Fail. No state is kept between calls, and no argument but db is
// read, so the outcome doesn't depend on the order of calls. Output parameters are never assigned:
// a caller must test the result before it reads one.
const char* const kPgSessionTables = "";

LockResult PgSessionTable::openSession(Db& db, const SessionOwner& me, bool exclusive, uint16_t maxUsers, int64_t& sessionId, int& sem) {
  // Unbuilt
  PgDb::Of(db).Fail("openSession is not built on a server yet");
  // Fail gives a bool, which is no LockResult, so the error is raised first and the failure
  // returned on its own.
  return LockResult::Failed;
}

bool PgSessionTable::closeSession(Db& db, int64_t sessionId) {
  // Unbuilt
  return PgDb::Of(db).Fail("closeSession is not built on a server yet");
}

bool PgSessionTable::clearDeadSessions(Db& db, const SessionOwner& me, int32_t& cleared) {
  // Unbuilt
  return PgDb::Of(db).Fail("clearDeadSessions is not built on a server yet");
}

bool PgSessionTable::heartbeat(Db& db, int64_t sessionId, bool& exists) {
  // Unbuilt
  return PgDb::Of(db).Fail("heartbeat is not built on a server yet");
}

// A false return leaves count as the caller set it, so a zero found there says nothing about live
// sessions.
bool PgSessionTable::liveSessionCount(Db& db, const SessionOwner& me, int32_t& count) {
  // Unbuilt
  return PgDb::Of(db).Fail("liveSessionCount is not built on a server yet");
}

LockResult PgSessionTable::takeSemaphore(Db& db, const SessionOwner& me, int64_t sessionId, int sem) {
  // Unbuilt
  PgDb::Of(db).Fail("takeSemaphore is not built on a server yet");
  return LockResult::Failed;
}

bool PgSessionTable::releaseSemaphore(Db& db, int64_t sessionId, int sem) {
  // Unbuilt
  return PgDb::Of(db).Fail("releaseSemaphore is not built on a server yet");
}

// The return value tells whether the question was answered, and held would carry the answer: false
// here means an error, not a free semaphore.
bool PgSessionTable::semaphoreHeld(Db& db, int64_t sessionId, int sem, bool& held) {
  // Unbuilt
  return PgDb::Of(db).Fail("semaphoreHeld is not built on a server yet");
}

LockResult PgSessionTable::lockRecord(Db& db, const SessionOwner& me, int64_t sessionId, int32_t recno, int64_t intervalMs) {
  // Unbuilt
  PgDb::Of(db).Fail("lockRecord is not built on a server yet");
  return LockResult::Failed;
}

bool PgSessionTable::unlockRecord(Db& db, int64_t sessionId, int32_t recno) {
  // Unbuilt
  return PgDb::Of(db).Fail("unlockRecord is not built on a server yet");
}

bool PgSessionTable::refreshRecordLock(Db& db, int64_t sessionId, int32_t recno, int64_t intervalMs, bool& held) {
  // Unbuilt
  return PgDb::Of(db).Fail("refreshRecordLock is not built on a server yet");
}

// Neither byOther nor byAnyone is set on failure, so initial values of false must not be taken for
// an unlocked record.
bool PgSessionTable::recordLock(Db& db, const SessionOwner& me, int64_t sessionId, int32_t recno, int64_t intervalMs, bool& byOther, bool& byAnyone) {
  // Unbuilt
  return PgDb::Of(db).Fail("recordLock is not built on a server yet");
}

bool PgSessionTable::countRecordLocks(Db& db, int32_t& count) {
  // Unbuilt
  return PgDb::Of(db).Fail("countRecordLocks is not built on a server yet");
}

bool PgSessionTable::clearRecordLocks(Db& db) {
  // Unbuilt
  return PgDb::Of(db).Fail("clearRecordLocks is not built on a server yet");
}

LockResult PgSessionTable::lockObject(Db& db, const SessionOwner& me, int64_t sessionId, const std::string& owner, const std::string& foldName, int mode) {
  // Unbuilt
  PgDb::Of(db).Fail("lockObject is not built on a server yet");
  // The result is the same for any mode, owner or foldName.
  return LockResult::Failed;
}

bool PgSessionTable::unlockObject(Db& db, int64_t sessionId, const std::string& owner, const std::string& foldName) {
  // Unbuilt
  return PgDb::Of(db).Fail("unlockObject is not built on a server yet");
}

bool PgSessionTable::objectLockedByOther(Db& db, const SessionOwner& me, int64_t sessionId, const std::string& owner, const std::string& foldName, bool& locked) {
  // Unbuilt
  return PgDb::Of(db).Fail("objectLockedByOther is not built on a server yet");
}

}  // namespace engine::store
