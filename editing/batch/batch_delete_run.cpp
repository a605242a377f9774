// The batch delete worker.
#include "editing/batch/batch_delete_run.h"

#include "editing/batch/batch_commits.h"
#include "editing/batch/batch_log.h"
#include "editing/batch/batch_records.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/strings.h"

namespace {

constexpr uint16_t IDS_NO_WRITE_ACCESS = 16954;   // "Record not changed because you do not have write access to it."
constexpr uint16_t IDS_DEFERRED_DELETED = 16956;  // "Record not changed because it has been deleted using Deferred ..."
constexpr uint16_t IDS_LOCKED = 16957;            // "Record not changed because it was locked by another user."

// Counts the record by the delete's status and logs why it stayed.
void Count(BATCHDELSTATE& state, CFVDatabase& database, int32_t recno, STATUS status) {
  CDBCtx& dbctx = *state.context;
  const CTX* ctx = dbctx.Ctx();
  uint16_t reason = 0;
  switch (status) {
    case ST_OK:
      return;  // counted once its group has committed
    case ST_DEFERRED_DELETED:
    case ST_FIELD_KILLED:
      ++state.deferredDeleted;
      reason = IDS_DEFERRED_DELETED;
      break;
    case ST_NO_WRITE_ACCESS:
      ++state.noWriteAccess;
      reason = IDS_NO_WRITE_ACCESS;
      break;
    case ST_LOCKED:
      ++state.locked;
      reason = IDS_LOCKED;
      break;
    default:
      if (edtServerGone(dbctx)) {
        // Not a problem of this record: the run ends, and says why.
        state.serverLost = true;
        state.status.state.store(WS_STOP);
        dbctx.ErrorDesc().Clear();
        return;
      }
      ++state.otherProblems;
      break;
  }
  // The record's line names the reason; another problem's is the engine's.
  std::string text;
  if (reason && ctx) wuLoadString(*ctx, text, reason);
  else text = edtPendingErrorText(dbctx);
  edtLogRecordNote(database, recno, text);
  if (edtLogPendingError(dbctx, database, true) == ERRSEV_FATAL) state.status.state.store(WS_STOP);
}

// Counts the deletes whose group ended: those committed are done; those of
// a group that could not commit are lost, reported with the engine's error
// and their number, and end the run.
void Settle(BATCHDELSTATE& state, CFVDatabase& database, CBatchCommits& commits) {
  const CBatchCommits::Settled settled = commits.Settle();
  state.deleted += static_cast<int32_t>(settled.stored.size());
  if (settled.lost.empty()) return;
  if (edtServerGone(*state.context)) {
    state.serverLost = true;
    state.status.state.store(WS_STOP);
  }
  state.lost += static_cast<int32_t>(settled.lost.size());
  state.otherProblems += static_cast<int32_t>(settled.lost.size());
  if (edtLogLostRecords(*state.context, database, settled.lost.size(), state.lossError) == ERRSEV_FATAL)
    state.status.state.store(WS_STOP);
}

}  // namespace

int edtBatchDeleteThread(BATCHDELSTATE* state) {
  CDBCtx& dbctx = *state->context;
  const CRecSet* set = state->set ? state->set->getRecSet() : nullptr;
  CDBHeader* header = dbctx.engPrimaryDBh();
  if (set && set->getSetCount() > 0 && header) {
    CFVDatabase& database = header->Database();
    database.LogEvent(LOG_BATCH_DELETE_START, 0, nullptr);
    const int mode = database.testUpdateSetting(UPD_DEFERRED) ? DEL_DEFERRED : DEL_IMMEDIATE;
    const bool batched = database.BeginWriteBatch() == ST_OK;
    CBatchCommits commits(database);
    const int32_t count = set->getSetCount();
    for (int32_t position = 0; position < count; ++position) {
      if (state->status.WaitWhilePaused()) break;
      const int32_t recno = set->getRecno(position);
      if (recno == -1) break;
      state->recno.store(recno);
      const STATUS deleted = database.DeleteRecord(recno, mode);
      if (deleted == ST_OK) commits.Accepted(recno);
      Settle(*state, database, commits);
      Count(*state, database, recno, deleted);
      // Every record done counts, whatever became of it.
      state->status.fraction.store(static_cast<float>(position + 1) / static_cast<float>(count));
    }
    if (batched && database.EndWriteBatch() != ST_OK && edtLogPendingError(dbctx, database, false) == ERRSEV_FATAL)
      state->status.state.store(WS_STOP);
    Settle(*state, database, commits);
    dbctx.ErrorDesc().Clear();
  }
  state->status.Finish();
  return 0;
}
