// "Sorting...": the status dialog of a running sort.
#include "textbase/sort/sort_set_status.h"

#include "engine/dbctx.h"
#include "engine/sort.h"

CSortSetStatus::CSortSetStatus(SORTSETCTX& job, CWnd* parent)
    : CWorkStatusDlg(IDD, job.status, *job.dbctx->Ctx(), parent) {}
