// The batch modify worker and its steps: one record read and changed, a
// stored value read whole, a move's source emptied, the changed record
// validated.
#include "editing/batch/batch_modify_run.h"

#include "editing/batch/batch_commits.h"
#include "editing/batch/batch_description.h"
#include "editing/batch/batch_log.h"
#include "editing/batch/batch_operation.h"
#include "editing/batch/batch_records.h"
#include "editing/batch_mod_data.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/strings.h"
#include "engine/valid.h"

namespace {

constexpr uint16_t IDS_NO_WRITE_ACCESS = 16954;   // "Record not changed because you do not have write access to it."
constexpr uint16_t IDS_DEFERRED_DELETED = 16956;  // "Record not changed because it has been deleted using Deferred ..."
constexpr uint16_t IDS_LOCKED = 16957;            // "Record not changed because it was locked by another user."
constexpr uint16_t IDS_TEXT_NOT_FOUND = 16958;    // "Record not changed because text not found."
constexpr uint16_t IDS_NO_SILENT_PASSWORD = 16520;  // "Unable to access thesaurus for field '%s' because there is no ..."
constexpr uint16_t IDS_NO_THESAURUS = 16510;      // "Field '%s' uses a thesaurus as a validation list, and the ..."

CDBHeader& HeaderOf(const BATCHMODDESC& desc) { return *desc.context->engPrimaryDBh(); }
CFVDatabase& DatabaseOf(const BATCHMODDESC& desc) { return HeaderOf(desc).Database(); }

std::string Text(const CDBCtx& dbctx, uint16_t id) {
  std::string out;
  if (const CTX* ctx = dbctx.Ctx()) wuLoadString(*ctx, out, id);
  return out;
}

void LogRecord(const BATCHMODDESC& desc, int32_t recno, const std::string& text) {
  edtLogRecordNote(DatabaseOf(desc), recno, text);
}

// Makes one value per target field (and one for a move's source).
void BindTargetValues(BATCHMODDESC& desc) {
  CDBHeader& header = HeaderOf(desc);
  desc.NewValueList(*desc.context);
  std::vector<uint16_t> targets;
  if (desc.allFields) targets = edtBatchModifiableFields(header);
  else if (desc.fieldNo) targets = {desc.fieldNo};
  else targets = desc.ListedFields();
  for (uint16_t fno : targets)
    if (edtIsBatchModifiable(header, fno) && !(desc.IsMove() && fno == desc.sourceFieldNo)) desc.AddValue(fno);
  if (desc.IsMove() && desc.sourceFieldNo) desc.AddValue(desc.sourceFieldNo);
}

// How one record ended, counted and logged.
enum class Outcome { Changed, TextNotFound, DeferredDeleted, NoWriteAccess, Locked, Other };

Outcome OutcomeOf(STATUS status) {
  switch (status) {
    case ST_OK: return Outcome::Changed;
    case ST_DEFERRED_DELETED:
    case ST_FIELD_KILLED: return Outcome::DeferredDeleted;
    case ST_NO_WRITE_ACCESS: return Outcome::NoWriteAccess;
    case ST_LOCKED: return Outcome::Locked;
    default: return Outcome::Other;
  }
}

// Counts and logs the outcome; another problem's engine error is reported
// (to the log) and logged with the record, then forgotten.
void Count(BATCHMODDESC& desc, int32_t recno, Outcome outcome, const std::string& reason = {}) {
  CDBCtx& dbctx = *desc.context;
  switch (outcome) {
    case Outcome::Changed:
      // A value-list run may change a record on several lines: it counts once.
      if (!desc.valueListRun || desc.changedRecords.insert(recno).second) ++desc.changed;
      return;
    case Outcome::TextNotFound:
      ++desc.textNotFound;
      LogRecord(desc, recno, Text(dbctx, IDS_TEXT_NOT_FOUND));
      return;
    case Outcome::DeferredDeleted:
      ++desc.deferredDeleted;
      LogRecord(desc, recno, Text(dbctx, IDS_DEFERRED_DELETED));
      break;
    case Outcome::NoWriteAccess:
      ++desc.noWriteAccess;
      LogRecord(desc, recno, Text(dbctx, IDS_NO_WRITE_ACCESS));
      break;
    case Outcome::Locked:
      ++desc.locked;
      LogRecord(desc, recno, Text(dbctx, IDS_LOCKED));
      break;
    case Outcome::Other: {
      if (edtServerGone(dbctx)) {
        // Not a problem of this record: the run ends, and says why.
        desc.serverLost = true;
        desc.status.state.store(WS_STOP);
        dbctx.ErrorDesc().Clear();
        return;
      }
      ++desc.otherProblems;
      CFVDatabase& log = DatabaseOf(desc);
      std::string text = reason.empty() ? edtPendingErrorText(dbctx) : reason;
      if (CDBCtx* thesaurus = HeaderOf(desc).getThesErrorDBCtx()) {
        if (text.empty()) text = edtPendingErrorText(*thesaurus);
        edtLogPendingError(*thesaurus, log, true);
      }
      // A failure that ends a run (a write the disk refused) stops it.
      if (edtLogPendingError(dbctx, log, false) == ERRSEV_FATAL) desc.status.state.store(WS_STOP);
      LogRecord(desc, recno, text);
      break;
    }
  }
  // A record left alone leaves no error behind for the next one.
  dbctx.ErrorDesc().Clear();
}

// Counts the records whose group ended: those committed are changed; those
// of a group that could not commit are lost, reported with the engine's
// error (still pending for the record in work, if it failed too) and their
// number, and end the run.
void Settle(BATCHMODDESC& desc, CBatchCommits& commits) {
  const CBatchCommits::Settled settled = commits.Settle();
  for (const int32_t recno : settled.stored) Count(desc, recno, Outcome::Changed);
  if (settled.lost.empty()) return;
  if (edtServerGone(*desc.context)) {
    desc.serverLost = true;
    desc.status.state.store(WS_STOP);
  }
  desc.lost += static_cast<int32_t>(settled.lost.size());
  desc.otherProblems += static_cast<int32_t>(settled.lost.size());
  if (edtLogLostRecords(*desc.context, DatabaseOf(desc), settled.lost.size(), desc.lossError) == ERRSEV_FATAL)
    desc.status.state.store(WS_STOP);
}

// Reads, changes, checks and writes one record; it counts as changed once
// its group has committed.
void ModifyRecord(BATCHMODDESC& desc, CBatchCommits& commits, int32_t recno) {
  const STATUS read = edtBatchModifyRecord(desc, recno);
  CFValueList& values = *desc.values;
  if (read != ST_OK) {
    // A read that failed for another reason is a problem, not text not found.
    values.ClearModified();
    Count(desc, recno, OutcomeOf(read));
    return;
  }
  if (!values.IsModified()) {
    Count(desc, recno, Outcome::TextNotFound);
    return;
  }
  std::string reason;
  if (edtValidateBatchRecord(desc, reason) != 0) {
    values.ClearModified();
    Count(desc, recno, Outcome::Other, reason);
    return;
  }
  int32_t written = recno;
  const STATUS write = DatabaseOf(desc).WriteRecord(values, written, 0, 1);
  values.ClearModified();
  if (write == ST_OK) commits.Accepted(recno);
  Settle(desc, commits);
  if (write != ST_OK) Count(desc, recno, OutcomeOf(write));
}

}  // namespace

STATUS edtLoadStoredFieldValue(CDBCtx& dbctx, int32_t recno, CBatchModData& value) {
  CFldVal reader;
  reader.Initialize(dbctx);
  const STATUS status = reader.InitField(recno, value.FieldNo());
  if (status == ST_OK) {
    value.appendData(std::string_view(reader.data, reader.len));
    while (reader.continued && reader.MoreField() == 0) value.appendData(std::string_view(reader.data, reader.len));
  }
  value.ClearModified();
  return status;
}

void edtClearSourceField(BATCHMODDESC& desc, int32_t recno) {
  CBatchModData* source = desc.ValueOf(desc.sourceFieldNo);
  if (!source) return;
  source->freeRaw();
  edtLoadStoredFieldValue(*desc.context, recno, *source);
  if (source->getRawDataLength() > 0) source->replaceRawData(0, source->getRawDataLength(), {}, 0);
}

STATUS edtBatchModifyRecord(BATCHMODDESC& desc, int32_t recno) {
  CDBCtx& dbctx = *desc.context;
  CFValueList& values = *desc.values;
  values.SetRecordNumber(recno);
  if (const STATUS status = DatabaseOf(desc).GetRecord(recno, GETREC_LISTED, values); status != ST_OK) return status;
  values.ClearAllCompStgs();
  values.LoadCompStgs(recno);
  std::string source;
  if (desc.IsCopyOrMove() && desc.sourceFieldNo) {
    CBatchModData stored;
    stored.BindField(&HeaderOf(desc), desc.sourceFieldNo);
    edtLoadStoredFieldValue(dbctx, recno, stored);
    source = stored.getData();
  }
  for (const auto& value : desc.data) {
    if (desc.sourceFieldNo && value->FieldNo() == desc.sourceFieldNo) continue;
    value->freeRaw();
    edtLoadStoredFieldValue(dbctx, recno, *value);
    edtApplyBatchOperation(desc, *value, source);
  }
  if (desc.IsMove()) edtClearSourceField(desc, recno);
  values.ForceRecalc();
  return ST_OK;
}

int edtValidateBatchRecord(BATCHMODDESC& desc, std::string& reason) {
  CDBCtx& dbctx = *desc.context;
  CDBHeader& header = HeaderOf(desc);
  CFValueList& values = *desc.values;
  values.SetFieldStatus(0, FVS_ALL);
  STATUS status = ST_OK;
  for (const auto& value : desc.data) {
    for (const CHANGERANGE& range : value->ChangeRanges()) {
      if (range.length <= 0) continue;
      status = value->olValidateEntries(static_cast<size_t>(range.start), static_cast<size_t>(range.length));
      if (status == ST_OK) continue;
      const FLDDEF* field = header.Field(value->FieldNo());
      const std::string name = field ? field->name : std::string();
      if (status == ST_NO_SILENT_PW)
        dbctx.ErrorDesc().SetError(IDS_NO_SILENT_PASSWORD, value->FieldNo(), ERRSEV_INPUT, FmtArg(name));
      else if (status == ST_NO_THESAURUS)
        dbctx.ErrorDesc().SetError(IDS_NO_THESAURUS, value->FieldNo(), ERRSEV_INPUT, FmtArg(name));
      break;
    }
    if (status != ST_OK) break;
  }
  if (status == ST_OK) {
    uint16_t missing = 0;
    status = vValidCheckRequired(header, values, missing);
  }
  if (status == ST_OK) return 0;
  reason = edtPendingErrorText(dbctx);
  if (edtLogPendingError(dbctx, DatabaseOf(desc), true) == ERRSEV_FATAL) desc.status.state.store(WS_STOP);
  return -1;
}

void edtBatchModifyRun(BATCHMODDESC& desc) {
  CDBCtx& dbctx = *desc.context;
  const CRecSet* set = desc.set ? desc.set->getRecSet() : nullptr;
  if (!set || set->getSetCount() == 0 || !dbctx.engPrimaryDBh()) return;
  CFVDatabase& database = DatabaseOf(desc);
  database.LogEvent(LOG_BATCH_MODIFY_START, 0, nullptr);
  const std::string description = edtDescribeBatchModify(dbctx, desc);
  database.LogEvent(LOG_NOTE, 0, description.c_str());
  if (desc.data.empty()) BindTargetValues(desc);
  edtPrepareBatchTexts(desc);
  database.InitReadRecord();
  const bool batched = database.BeginWriteBatch() == ST_OK;
  CBatchCommits commits(database);
  const int32_t count = set->getSetCount();
  for (int32_t position = 0; position < count; ++position) {
    if (desc.status.WaitWhilePaused()) break;
    const int32_t recno = set->getRecno(position);
    if (recno == -1) break;
    desc.recno.store(recno);
    ModifyRecord(desc, commits, recno);
    // Every record done counts, whatever became of it; a value-list run
    // shows the part of all its lines.
    float done = static_cast<float>(position + 1) / static_cast<float>(count);
    if (desc.valueListRun && desc.passCount > 0)
      done = (static_cast<float>(desc.pass) + done) / static_cast<float>(desc.passCount);
    desc.status.fraction.store(done);
  }
  if (batched && database.EndWriteBatch() != ST_OK && edtLogPendingError(dbctx, database, false) == ERRSEV_FATAL)
    desc.status.state.store(WS_STOP);
  Settle(desc, commits);
  dbctx.ErrorDesc().Clear();
}

int edtBatchModifyThread(BATCHMODDESC* desc) {
  edtBatchModifyRun(*desc);
  desc->status.Finish();
  return 0;
}
