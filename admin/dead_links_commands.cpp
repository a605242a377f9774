// Tools > Dead URL Link Checker and File Existence Checker: the options,
// the confirmation, the run under its status dialog, and the report.
#include "admin/dead_links.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/state.h"
#include "engine/strings.h"
#include "textbase/textbase_doc.h"
#include "textbase/tool_services.h"

namespace {

constexpr uint16_t IDS_CONFIRM = 17020;        // "Please confirm that you want to check entries in textbase '%s': ..."
constexpr uint16_t IDS_LOG_FIELDS = 17021;     // "  Field to check:      %s\r\n  Status field:  %s\r\n"
constexpr uint16_t IDS_DONE = 18109;           // "Processing completed.  Checked %ld field entries in %ld records."
constexpr uint16_t IDS_STOPPED = 18110;        // "Processing stopped before completion.  Checked ..."
constexpr uint16_t IDS_LOG_STOPPED = 18111;    // the same, for the log
constexpr uint16_t IDS_LOG_DONE = 18112;       // "Checked %ld field entries in %ld records.\r\n"

std::string FieldName(const CDBHeader& header, uint16_t fno) {
  const FLDDEF* field = header.Field(fno);
  return field ? field->name : std::string();
}

}  // namespace

bool CDeadLinksCtx::AskOptions() {
  LoadSettings();
  LoadTimeOut();
  forcedWhole = !document || document->TestState(STATE_SET_ENGINE) || !document->HasSetRecords();
  wholeTextbase = forcedWhole ? 1 : 0;
  status.processed.store(0);
  entriesChecked.store(0);
  status.fraction.store(0.0f);
  status.state.store(WS_RUNNING);
  status.done.store(0);
  status.interrupted.store(0);
  failed.store(0);
  INT_PTR answer = IDCANCEL;
  if (fileMode == LINKCHECK_FILE) {
    CAskFileLinkCheckDlg dialog(*this);
    answer = dialog.DoModal();
  } else {
    CAskDeadLinkCheckDlg dialog(*this);
    answer = dialog.DoModal();
  }
  if (answer != IDOK) return false;
  SaveSettings();
  UseTimeOut();
  return true;
}

void admRunLinkChecker(CFvarTNGDoc& document, int32_t mode) {
  CDBCtx& dbctx = *document.GetDBCtx();
  CTX* ctx = dbctx.Ctx();
  CDBHeader* header = dbctx.engPrimaryDBh();
  if (!ctx || !header) return;
  // 1-3.
  if (!document.ConfirmLeaveRecord(KIND_ALL_WINDOWS)) return;
  if (header->options & TBOPT_THESAURUS) document.CloseWindowOfKind(KIND_THESAURUS_MAINTENANCE);
  CDeadLinksCtx run;
  run.Init(&document, dbctx, mode);
  if (!run.AskOptions()) return;
  // 4.
  const std::string checkedName = FieldName(*header, run.checkedField);
  const std::string statusName = FieldName(*header, run.statusField);
  if (fwAskQuestion(*ctx, IDS_CONFIRM, dbctx.TextbaseName(), checkedName, statusName) != IDYES) return;
  // 5, 6.
  document.CloseWindowOfKind(KIND_EDIT);
  document.CloseWindowOfKind(KIND_EDIT_SECONDARY);
  document.NotifyRecordRemoved(-1);
  CFVDatabase& database = header->Database();
  std::string text;
  wuLoadString(*ctx, text, IDS_LOG_FIELDS, checkedName, statusName);
  database.LogEvent(LOG_LINKS_START, 0, text.c_str());
  // 7. The set cannot change while the document is busy.
  const CTBRSet* set = document.GetCurrentSet();
  run.recordSet = run.wholeTextbase || !set ? nullptr : set->getRecSet();
  if (!run.wholeTextbase && !run.recordSet) run.wholeTextbase = 1;
  database.setUpdateSetting(UPD_BULK);
  docRunWorker(dbctx, run.status, WORKER_BUSY, [&run] { admDeadLinksThread(&run); },
               [&run, ctx] {
                 CCheckLinksStatusDlg status(run, *ctx);
                 status.DoModal();
               });
  database.clearUpdateSetting(UPD_BULK);
  // The status field changed under the windows still open (the display,
  // the report beside the checker): they show the records as they are now.
  document.RefreshRecordViews();
  // 8. A run an error ended tells the error, and that it stopped: it did
  // not complete.
  const bool stopped = run.status.interrupted.load() || run.failed.load();
  if (run.failed.load()) fwCheckDbError(&dbctx, 0, nullptr, 1);
  const int32_t entries = static_cast<int32_t>(run.entriesChecked.load());
  const int32_t records = static_cast<int32_t>(run.RecordsProcessed());
  fwReportMessage(*ctx, FWMB_INFORMATION, stopped ? IDS_STOPPED : IDS_DONE, entries, records);
  wuLoadString(*ctx, text, stopped ? IDS_LOG_STOPPED : IDS_LOG_DONE, entries, records);
  database.LogEvent(LOG_NOTE, 0, text.c_str());
  database.LogEvent(LOG_LINKS_END, 0, nullptr);
}

void admindoc::OnDeadURLLinkChecker(CFvarTNGDoc& document) { admRunLinkChecker(document, LINKCHECK_URL); }

void admindoc::OnFileExistenceChecker(CFvarTNGDoc& document) { admRunLinkChecker(document, LINKCHECK_FILE); }

void admInstallLinkCheckers() {
  docSetToolEntry(ID_TOOL_DEAD_LINKS, [](CFvarTNGDoc& document, UINT) { admindoc::OnDeadURLLinkChecker(document); });
  docSetToolEntry(ID_TOOL_FILE_CHECKER, [](CFvarTNGDoc& document, UINT) { admindoc::OnFileExistenceChecker(document); });
}
