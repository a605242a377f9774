// File > Export and the parts of the run that speak to the user: starting
// it under the status dialog and the result message.
#include "exchange/export_commands.h"

#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "exchange/export_run.h"
#include "exchange/export_status.h"
#include "platform/framework/message_box.h"
#include "textbase/textbase_doc.h"
#include "textbase/tool_services.h"
#include "textbase/work_status_dlg.h"

// Exports a document's textbase with the user watching: imxExportDocument builds an EXPDESC, asks
// for the options, runs it and reports the outcome. RunWithStatus opens the output and sorts
// before the worker starts, and returns 0 when opening failed, having shown that message itself.
// It returns 1 once a run was made, even a failed one, so ReportResult must look at errorCode.
int EXPDESC::RunWithStatus() {
  CTX& ctx = *dbctx->Ctx();
  switch (OpenOutput()) {
    case Start::BadFormat:
      fwReportMessage(ctx, MB_ICONEXCLAMATION, IDS_EXPORT_UNKNOWN_FORMAT, static_cast<int>(options.format));
      return 0;
    case Start::NoFile:
      fwCheckError(ctx, nullptr, 0, nullptr, 1);
      return 0;
    case Start::Ok:
      break;
  }
  CFVDatabase& db = header->Database();
  db.setUpdateSetting(UPD_BULK);
  PrepareSort(true);
  status.state.store(WS_RUNNING);
  docRunWorker(*dbctx, status, WORKER_BUSY | WORKER_LONG_RUN, [this] { imxExportThreadProc(this); },
               [this, &ctx] {
                 CExportStatus dialog(*this, ctx);
                 dialog.DoModal();
               });
  // Run walks the sorted set that PrepareSort made, so the set's earlier sort goes back after the
  // worker call.
  RestoreSort();
  db.clearUpdateSetting(UPD_BULK);
  return 1;
}

int EXPDESC::ReportResult() {
  CTX& ctx = *dbctx->Ctx();
  const long exported = static_cast<long>(Exported());
  // Run stores 0 here for a finished or stopped export and 1 for a failed one.
  if (errorCode > 0) {
    // The error that stopped the run, then what was written before it.
    if (dbctx->ErrorDesc().Pending())
      fwCheckDbError(dbctx, 0, nullptr, 1);
    else
      fwCheckError(ctx, nullptr, 0, nullptr, 1);
    fwReportMessage(ctx, MB_ICONEXCLAMATION, IDS_EXPORT_STOPPED_ON_ERROR, exported);
    return 1;
  }
  if (NotExported() != 0)
    fwReportMessage(ctx, MB_ICONINFORMATION, IDS_EXPORT_COMPLETE_DEFERRED, exported, static_cast<long>(NotExported()));
  else
    fwReportMessage(ctx, MB_ICONINFORMATION, IDS_EXPORT_COMPLETE, exported);
  return 1;
}

void imxExportDocument(CFvarTNGDoc& document) {
  CDBCtx* dbctx = document.GetDBCtx();
  if (!dbctx || !dbctx->engPrimaryDBh()) return;
  auto run = std::make_unique<EXPDESC>();
  // Attach sets the default options, so it must come before AskOptions fills them.
  run->Attach(&document, *dbctx);
  if (!run->AskOptions()) return;
  if (run->RunWithStatus()) run->ReportResult();
}

void imxInstallExportCommand() {
  docSetToolEntry(ID_TOOL_EXPORT, [](CFvarTNGDoc& document, UINT) { imxExportDocument(document); });
}

void imxRemoveExportCommand() { docSetToolEntry(ID_TOOL_EXPORT, {}); }
