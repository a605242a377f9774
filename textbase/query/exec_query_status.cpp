// Query execution: the status dialog of a running query.
#include "textbase/query/exec_query_status.h"

#include <QProgressBar>

#include "engine/query_eval.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/dlg_items.h"

namespace {

// Follows a running query through the status record in the evaluation context and acts on the run
// only by storing a stop request there. Each timer tick either ends the dialog, once the record
// says done, or shows how far the run has got. Stop, OK and Cancel all lead to OnStop, which
// leaves the dialog open for a later tick to end.
constexpr UINT IDD_EXEC_QUERY_STATUS = 2577;
constexpr int IDC_PROGRESS = 1001;
constexpr int IDC_PERCENT = 1007;
constexpr int IDC_STOP = 3088;
constexpr UINT_PTR kStatusTimer = 5;

}  // namespace

BEGIN_MESSAGE_MAP(CExecQueryStatus, CDialog)
  ON_WM_TIMER()
  ON_BN_CLICKED(IDC_STOP, &CExecQueryStatus::OnStop)
END_MESSAGE_MAP()

CExecQueryStatus::CExecQueryStatus(CQEvalCtx* ctx, UINT interval, CWnd* parent)
    : CDialog(IDD_EXEC_QUERY_STATUS, parent), m_pCtx(ctx), m_interval(interval ? interval : 1000) {}

bool CExecQueryStatus::OnInitDialog() {
  CDialog::OnInitDialog();
  // An interval of 0 was already turned into 1000 by the constructor, so the timer has a real
  // period.
  SetTimer(kStatusTimer, m_interval);
  return true;
}

void CExecQueryStatus::OnOK() { OnStop(); }

void CExecQueryStatus::OnCancel() { OnStop(); }

// The dialog holds a bare pointer, so the context must outlive it.
void CExecQueryStatus::OnStop() { m_pCtx->status.state.store(WS_STOP, std::memory_order_release); }

void CExecQueryStatus::OnTimer(UINT_PTR id) {
  if (id != kStatusTimer) {
    CDialog::OnTimer(id);
    return;
  }
  if (m_pCtx->status.Done()) {
    KillTimer(kStatusTimer);
    EndDialog(IDOK);
    return;
  }
  // The cast cuts the decimals off: a fraction of 0.257 shows as 25, and 0.999 still shows as 99.
  const unsigned percent = static_cast<unsigned>(m_pCtx->status.fraction.load(std::memory_order_relaxed) * 100.0f);
  if (auto* bar = qobject_cast<QProgressBar*>(framework::FindControl(GetWidget(), IDC_PROGRESS)))
    bar->setValue(static_cast<int>(percent));
  SetDlgItemText(IDC_PERCENT, QString::number(percent));
}
