// Records > Batch Modify and Records > Batch Delete, and their
// installation in the document and the list editor.
#include "editing/batch/batch_commands.h"

#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "editing/batch/batch_delete_run.h"
#include "editing/batch/batch_modify_dlg.h"
#include "editing/batch/batch_modify_run.h"
#include "editing/batch/batch_records.h"
#include "editing/batch/batch_status.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/server.h"
#include "engine/strings.h"
#include "textbase/lists/list_selector_dlg.h"
#include "textbase/textbase_doc.h"
#include "textbase/tool_services.h"

namespace {

constexpr uint16_t IDS_CONFIRM_DELETE = 16929;    // "%sPlease confirm that you want to delete from the %s textbase ..."
constexpr uint16_t IDS_USER_STOPPED = 16952;      // "User interrupted processing."
constexpr uint16_t IDS_CHANGED = 16959;           // "%ld records changed."
constexpr uint16_t IDS_PENDING_MODIFY = 17251;    // "Current set has %li records with pending updates.  Modify anyway?"
constexpr uint16_t IDS_PENDING_DELETE = 17252;    // "%li records in the set have pending updates.\n"
constexpr uint16_t IDS_DELETED = 17253;           // "%ld records deleted."
constexpr uint16_t IDS_DELETE_DONE = 18003;       // "Batch Delete complete.\n\n%ld records deleted."
constexpr uint16_t IDS_MODIFY_DONE = 18005;       // "Batch Modify complete.\n\n%ld records changed."
constexpr uint16_t IDS_DELETED_NOT_ALL = 18115;   // "%ld records deleted,\r\n%ld records not deleted (...)."
constexpr uint16_t IDS_CHANGED_NOT_ALL = 18116;   // "%ld records changed,\r\n%ld records not changed (...)."
constexpr uint16_t IDS_DELETE_DONE_NOT_ALL = 18117;  // "Batch Delete complete.\n\n... records not deleted: ..."
constexpr uint16_t IDS_MODIFY_DONE_NOT_ALL = 18118;  // "Batch Modify complete.\n\n... records not changed: ..."
constexpr uint16_t IDS_MODIFY_LOST = 62431;       // "Batch Modify did not complete.\n\n... could not be saved: %s"
constexpr uint16_t IDS_DELETE_LOST = 62432;       // "Batch Delete did not complete.\n\n... could not be saved: %s"
constexpr uint16_t IDS_MODIFY_SERVER_NONE = 62961;  // "Batch Modify was stopped: ... server '%s' ... Nothing was changed."
constexpr uint16_t IDS_MODIFY_SERVER_SOME = 62962;  // "... Changed and saved before it went: %ld records; ..."
constexpr uint16_t IDS_DELETE_SERVER_NONE = 62963;  // "Batch Delete was stopped: ... Nothing was deleted."
constexpr uint16_t IDS_DELETE_SERVER_SOME = 62964;  // "... Deleted before it went: %ld records; ..."

// Yes/No with the stop icon, No the default.
constexpr uint32_t kStopQuestion = 0x114;

// The windows that show the set's records, closed before a batch delete.
constexpr UINT kRecordWindows[] = {KIND_DISPLAY, KIND_EDIT, KIND_EDIT_SECONDARY, KIND_REPORT, KIND_WRITE_TO_FILE,
                                   KIND_WRITE_TO_HTML};

template <class... A>
std::string Text(const CTX& ctx, uint16_t id, const A&... args) {
  std::string out;
  wuLoadString(ctx, out, id, args...);
  return out;
}

void LogNote(CFVDatabase& database, const std::string& text) { database.LogEvent(LOG_NOTE, 0, text.c_str()); }

// A run the user stopped says so in the log; one an error stopped reports it.
void TellStop(CDBCtx& dbctx, CFVDatabase& database, const WORKSTATUS& status) {
  if (status.state.load() != WS_STOP) return;
  if (status.interrupted.load()) {
    if (const CTX* ctx = dbctx.Ctx()) LogNote(database, Text(*ctx, IDS_USER_STOPPED));
  } else {
    fwCheckDbError(&dbctx, 0, nullptr, 1);
  }
}

// The textbase's server as messages name it.
std::string ServerOf(CDBCtx& dbctx) {
  const CDBHeader* header = dbctx.engPrimaryDBh();
  return header ? trlServerDisplayName(header->sqlServer) : std::string();
}

void CloseThesaurusMaintenance(CFvarTNGDoc& document, const CDBHeader& header) {
  if (header.options & TBOPT_THESAURUS) document.CloseWindowOfKind(KIND_THESAURUS_MAINTENANCE);
}

// The summary of a batch modify in the log and on the screen.
void ReportModify(CTX& ctx, CFVDatabase& database, const BATCHMODDESC& desc) {
  const int32_t changed = desc.changed.load();
  const int32_t notChanged = desc.NotChanged();
  const int32_t textNotFound = desc.textNotFound.load(), locked = desc.locked.load();
  const int32_t noWriteAccess = desc.noWriteAccess.load(), deferred = desc.deferredDeleted.load();
  const int32_t other = desc.otherProblems.load();
  if (notChanged) {
    LogNote(database,
            Text(ctx, IDS_CHANGED_NOT_ALL, changed, notChanged, textNotFound, locked, noWriteAccess, deferred, other));
  } else {
    LogNote(database, Text(ctx, IDS_CHANGED, changed));
  }
  database.LogEvent(LOG_BATCH_MODIFY_END, 0, nullptr);
  // A server gone: what was saved before it is all that changed.
  if (desc.serverLost)
    fwReportMessage(ctx, FWMB_WARNING, changed ? IDS_MODIFY_SERVER_SOME : IDS_MODIFY_SERVER_NONE,
                    ServerOf(*desc.context), changed);
  // Changes lost with a group that could not commit: the run is not complete.
  else if (desc.lost)
    fwReportMessage(ctx, FWMB_WARNING, IDS_MODIFY_LOST, changed, notChanged, textNotFound, locked, noWriteAccess,
                    deferred, other, desc.lost, desc.lossError);
  else if (notChanged)
    fwReportMessage(ctx, FWMB_INFORMATION, IDS_MODIFY_DONE_NOT_ALL, changed, notChanged, textNotFound, locked,
                    noWriteAccess, deferred, other);
  else
    fwReportMessage(ctx, FWMB_INFORMATION, IDS_MODIFY_DONE, changed);
}

// The summary of a batch delete in the log and on the screen: every record
// left in the textbase counts as not deleted.
void ReportDelete(CTX& ctx, CFVDatabase& database, const BATCHDELSTATE& state) {
  const int32_t deleted = state.deleted.load();
  const int32_t notDeleted = state.NotDeleted();
  const int32_t locked = state.locked.load(), noWriteAccess = state.noWriteAccess.load();
  const int32_t deferred = state.deferredDeleted.load(), other = state.otherProblems.load();
  if (notDeleted)
    LogNote(database, Text(ctx, IDS_DELETED_NOT_ALL, deleted, notDeleted, locked, noWriteAccess, deferred, other));
  else
    LogNote(database, Text(ctx, IDS_DELETED, deleted));
  database.LogEvent(LOG_BATCH_DELETE_END, 0, nullptr);
  if (state.serverLost)
    fwReportMessage(ctx, FWMB_WARNING, deleted ? IDS_DELETE_SERVER_SOME : IDS_DELETE_SERVER_NONE,
                    ServerOf(*state.context), deleted);
  else if (state.lost)
    fwReportMessage(ctx, FWMB_WARNING, IDS_DELETE_LOST, deleted, notDeleted, locked, noWriteAccess, deferred, other,
                    state.lost, state.lossError);
  else if (notDeleted)
    fwReportMessage(ctx, FWMB_INFORMATION, IDS_DELETE_DONE_NOT_ALL, deleted, notDeleted, locked, noWriteAccess,
                    deferred, other);
  else
    fwReportMessage(ctx, FWMB_INFORMATION, IDS_DELETE_DONE, deleted);
}

}  // namespace

void edtBatchModify(CFvarTNGDoc& document) {
  CDBCtx& dbctx = *document.GetDBCtx();
  CTX* ctx = dbctx.Ctx();
  CDBHeader* header = dbctx.engPrimaryDBh();
  CTBRSet* set = document.GetCurrentSet();
  if (!ctx || !header || !set) return;
  // 1-3.
  if (const int32_t pending = set->countPendingUpdates();
      pending > 0 && fwAskQuestion(*ctx, IDS_PENDING_MODIFY, pending) != IDYES)
    return;
  if (!document.ConfirmLeaveRecord(KIND_ALL_WINDOWS)) return;
  CloseThesaurusMaintenance(document, *header);
  // 4, 5.
  BATCHMODDESC desc;
  desc.Reset(dbctx);
  desc.LoadProfile(dbctx);
  desc.NewValueList(dbctx);
  {
    CBatchModifyDlg dialog(document, desc);
    dialog.DoModal();
  }
  if (desc.result != BMRESULT_CONFIRMED) return;
  // 6-8.
  desc.SaveProfile(dbctx);
  document.CloseWindowOfKind(KIND_EDIT);
  document.CloseWindowOfKind(KIND_EDIT_SECONDARY);
  document.NotifyRecordRemoved(-1);
  desc.ResetCounters();
  desc.set = document.GetCurrentSet();
  // 9.
  edtRunBatchModifyWorker(desc, desc.fieldNo && desc.opCode != BMOP_TEXT ? UPDATE_ONE_FIELD : UPDATE_RECORDS,
                          edtBatchModifyThread);
  // 10-13.
  CFVDatabase& database = header->Database();
  TellStop(dbctx, database, desc.status);
  // The windows left open show the records as they are now, behind the
  // summary.
  if (desc.changed.load() > 0) document.NotifyRecordsChanged({});
  ReportModify(*ctx, database, desc);
}

void edtBatchDelete(CFvarTNGDoc& document) {
  CDBCtx& dbctx = *document.GetDBCtx();
  CTX* ctx = dbctx.Ctx();
  CDBHeader* header = dbctx.engPrimaryDBh();
  CTBRSet* set = document.GetCurrentSet();
  const CRecSet* records = set ? set->getRecSet() : nullptr;
  if (!ctx || !header || !records) return;
  // 1-3.
  const int32_t pending = set->countPendingUpdates();
  const std::string prefix = pending > 0 ? Text(*ctx, IDS_PENDING_DELETE, pending) : std::string();
  if (fwReportMessage(*ctx, kStopQuestion, IDS_CONFIRM_DELETE, prefix, dbctx.TextbaseName(), records->getSetCount()) !=
      IDYES)
    return;
  if (!document.ConfirmLeaveRecord(KIND_ALL_WINDOWS)) return;
  // 4.
  CloseThesaurusMaintenance(document, *header);
  for (const UINT kind : kRecordWindows) document.CloseWindowOfKind(kind);
  document.NotifyRecordRemoved(-1);
  // 5, 6.
  BATCHDELSTATE state;
  state.context = &dbctx;
  state.set = document.GetCurrentSet();
  {
    CBatchDelStatus status(state, *ctx);
    edtRunBatchWorker(dbctx, state.status, status, [&state] { edtBatchDeleteThread(&state); });
  }
  // 7-9.
  CFVDatabase& database = header->Database();
  TellStop(dbctx, database, state.status);
  ReportDelete(*ctx, database, state);
  // 10. The query that made the set is forgotten with it.
  document.SetCurrentSet(nullptr);
  dbctx.SetState(STATE_SET_EMPTY, true);
  document.ShowSetStatus();
}

void edtInstallBatchCommands() {
  docSetToolEntry(ID_TOOL_BATCH_MODIFY, [](CFvarTNGDoc& document, UINT) { edtBatchModify(document); });
  docSetToolEntry(ID_TOOL_BATCH_DELETE, [](CFvarTNGDoc& document, UINT) { edtBatchDelete(document); });
  docSetBatchModifyFromList(edtBatchModifyFromList);
}

void edtRemoveBatchCommands() {
  docSetToolEntry(ID_TOOL_BATCH_MODIFY, {});
  docSetToolEntry(ID_TOOL_BATCH_DELETE, {});
  docSetBatchModifyFromList({});
}
