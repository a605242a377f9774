// The export's status dialog.
#include "exchange/export_status.h"

#include "exchange/export_run.h"

CExportStatus::CExportStatus(EXPDESC& run, CTX& ctx, CWnd* parent) : CWorkStatusDlg(IDD, run.status, ctx, parent) {}
