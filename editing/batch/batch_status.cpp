// The status dialogs of batch modify and batch delete.
#include "editing/batch/batch_status.h"

#include <QString>

#include "editing/batch/batch_records.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"

CBatchModStatus::CBatchModStatus(BATCHMODDESC& desc, CTX& ctx, CWnd* parent)
    : CWorkStatusDlg(IDD, desc.status, ctx, parent), m_desc(desc) {}

// Each counter is loaded on its own while the worker may be counting, so the two figures need not
// belong to the same instant.
void CBatchModStatus::ShowProgress() {
  SetDlgItemText(IDC_CHANGED, QString::number(m_desc.changed.load()));
  SetDlgItemText(IDC_NOT_CHANGED, QString::number(m_desc.NotChanged()));
}

CBatchDelStatus::CBatchDelStatus(BATCHDELSTATE& state, CTX& ctx, CWnd* parent)
    : CWorkStatusDlg(IDD, state.status, ctx, parent), m_state(state) {}

void CBatchDelStatus::ShowProgress() { SetDlgItemText(IDC_DELETED, QString::number(m_state.deleted.load())); }

void edtRunBatchWorker(CDBCtx& dbctx, WORKSTATUS& record, CDialog& status, const std::function<void()>& work) {
  docRunWorker(dbctx, record, WORKER_BUSY | WORKER_BATCH | WORKER_ABORT, work, [&status] { status.DoModal(); });
}

// Without an engine context nothing runs and nothing is changed. Afterwards the print flag gets
// its former value back, but the update byte becomes UPDATE_NONE whatever it held before. The
// worker's return value is dropped; results are read from desc.
void edtRunBatchModifyWorker(BATCHMODDESC& desc, uint8_t updateByte, int (*worker)(BATCHMODDESC*)) {
  CDBCtx& dbctx = *desc.context;
  CTX* ctx = dbctx.Ctx();
  if (!ctx) return;
  const uint8_t printFlag = ctx->engineOptions.printFlag;
  ctx->engineOptions.printFlag = 1;
  dbctx.updateByte = updateByte;
  {
    // The inner block ends the dialog's life before the two settings are put back.
    CBatchModStatus status(desc, *ctx);
    edtRunBatchWorker(dbctx, desc.status, status, [&desc, worker] { worker(&desc); });
  }
  dbctx.updateByte = UPDATE_NONE;
  ctx->engineOptions.printFlag = printFlag;
}
