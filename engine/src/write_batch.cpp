// Engine records: write batches, whose record writes commit in groups
// (write_batch.h), and CFVDatabase's BeginWriteBatch and EndWriteBatch.
#include "engine/src/write_batch.h"

#include <cerrno>

#include "engine/records.h"
#include "engine/write_batch_tally.h"
#include "engine/src/database_state.h"
#include "engine/src/log.h"
#include "engine/src/raise.h"
#include "engine/src/store/express_load.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/session_store.h"

namespace engine {

namespace {

// The group's transaction ended without its commit: its records are gone.
STATUS groupLost(CFVDatabase& db) {
  DatabaseState& st = db.State();
  store::expressDrop(*st.db);
  st.db->RollbackGroup();
  st.batch.groupOpen = false;
  st.batch.lost += st.batch.records;
  if (st.db->CommitUnknown()) st.batch.unknown += st.batch.records;
  ++st.batch.lostGroups;
  st.batch.records = 0;
  releaseHeldLog(db, false);
  if (st.index) st.index->WritesUndone();
  // SQLite gives up a transaction only with an error, which stays the one
  // pending; this is for a commit that failed without saying why.
  raiseSysError(st.Err(), ERRT_WRITE, EIO, st.path);
  db.TotRecs();
  return ST_FAIL;
}

}  // namespace

STATUS joinWriteBatch(CFVDatabase& db, int32_t recno) {
  DatabaseState& st = db.State();
  WriteBatch& b = st.batch;
  if (b.groupOpen)
    return store::expressMark(*st.db) && (recno == 0 || store::termWriteHeldOf(*st.db, recno)) ? STATUS{ST_OK}
                                                                                                : groupLost(db);
  if (!b.depth || !st.db || st.readOnly) return ST_OK;
  if (!st.db->BeginGroup()) {
    // Lost as a group that cannot commit, not refused as the record's own
    // fault: a caller that took it for a bad record and went on would
    // write the records after it one number early, on a server over a new
    // connection that holds none of the session's locks.
    ++b.lostGroups;
    raiseSysError(st.Err(), ERRT_WRITE, EIO, st.path);
    return ST_FAIL;
  }
  b.groupOpen = true;
  b.records = 0;
  b.startedMs = store::nowMs();
  int32_t sessions = 0;
  b.alone = store::liveSessionCount(*st.db, st.me, sessions) && sessions <= 1;
  return store::expressMark(*st.db) ? STATUS{ST_OK} : groupLost(db);
}

STATUS leaveWriteBatch(CFVDatabase& db, STATUS status) {
  DatabaseState& st = db.State();
  WriteBatch& b = st.batch;
  if (!b.groupOpen) return status;
  if (!st.db->InTransaction()) return groupLost(db);
  if (status != ST_OK) {
    // The record's savepoint is undone; what was written before it stays.
    store::expressUndo(*st.db);
    if (st.index) st.index->WritesUndone();
    commitWriteGroup(db);
    return status;
  }
  ++b.records;
  // An express load's group is as many records as one bulk send takes.
  if (const uint32_t express = store::expressGroupRecords(*st.db))
    return static_cast<uint32_t>(b.records) >= express || st.db->HeldBytes() >= st.db->HeldBytesLimit()
               ? commitWriteGroup(db)
               : STATUS{ST_OK};
  if (b.records >= (b.alone ? kAloneGroupRecords : kGroupRecords) ||
      store::nowMs() - b.startedMs >= (b.alone ? kAloneGroupMs : kGroupMs) ||
      st.db->HeldBytes() >= st.db->HeldBytesLimit())
    return commitWriteGroup(db);
  return ST_OK;
}

STATUS commitWriteGroup(CFVDatabase& db) {
  DatabaseState& st = db.State();
  WriteBatch& b = st.batch;
  if (!b.groupOpen) return ST_OK;
  if (!st.db->InTransaction() || !store::expressFlush(*st.db) || (st.index && !st.index->GroupEnding(*st.db)) ||
      !holdGroupLog(db) ||
      !st.db->CommitGroup())
    return groupLost(db);
  b.groupOpen = false;
  b.committed += b.records;
  b.records = 0;
  releaseHeldLog(db, true);
  return ST_OK;
}

}  // namespace engine

STATUS CFVDatabase::BeginWriteBatch() {
  engine::DatabaseState& st = State();
  if (!st.db || st.readOnly) return engine::raiseNotWriteable(st.Err(), st.path);
  if (st.batch.depth++ == 0) st.db->SetBulk(true);
  return ST_OK;
}

STATUS CFVDatabase::EndWriteBatch() {
  engine::DatabaseState& st = State();
  if (st.batch.depth == 0 || --st.batch.depth > 0) return ST_OK;
  const STATUS status = engine::commitWriteGroup(*this);
  st.db->SetBulk(false);
  return status;
}

WRITEBATCHTALLY dbGetWriteBatchTally(CFVDatabase& database) {
  const engine::WriteBatch& b = database.State().batch;
  return {b.committed, b.lost, b.groupOpen ? b.records : 0, b.lostGroups, b.unknown};
}
