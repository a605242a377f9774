// The status dialog of a long operation on a worker thread.
#include "textbase/work_status_dlg.h"

#include <QProgressBar>

#include "app/app_context.h"
#include "app/messages.h"
#include "engine/worker.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/dlg_items.h"

namespace {

constexpr UINT_PTR kStatusTimer = 5;
constexpr UINT kDefaultInterval = 1000;
constexpr uint16_t IDS_STOP_PROCESSING = 17208;  // "Processing interrupted by user. Stop processing?"
constexpr int kYes = 6;

}  // namespace

UINT docStatusCheckInterval() {
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  return options && options->StatusCheckInterval > 0 ? static_cast<UINT>(options->StatusCheckInterval)
                                                     : kDefaultInterval;
}

BEGIN_MESSAGE_MAP(CWorkStatusDlg, CDialog)
  ON_WM_TIMER()
  ON_BN_CLICKED(IDC_STATUS_STOP, &CWorkStatusDlg::OnStop)
END_MESSAGE_MAP()

CWorkStatusDlg::CWorkStatusDlg(UINT templateId, WORKSTATUS& status, CTX& ctx, CWnd* parent)
    : CDialog(templateId, parent), m_status(status), m_ctx(ctx) {}

bool CWorkStatusDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetTimer(kStatusTimer, docStatusCheckInterval());
  return true;
}

void CWorkStatusDlg::OnOK() { OnStop(); }

void CWorkStatusDlg::OnCancel() { OnStop(); }

void CWorkStatusDlg::OnStop() {
  if (m_status.Done()) return;
  m_status.state.store(WS_PAUSED, std::memory_order_release);
  const bool stop = fwAskQuestion(m_ctx, IDS_STOP_PROCESSING) == kYes;
  // The user's stop is told apart from a stop the worker made itself.
  if (stop) m_status.interrupted.store(1, std::memory_order_relaxed);
  m_status.state.store(stop ? WS_STOP : WS_RUNNING, std::memory_order_release);
}

void CWorkStatusDlg::OnTimer(UINT_PTR id) {
  if (id != kStatusTimer) {
    CDialog::OnTimer(id);
    return;
  }
  const bool done = m_status.Done();
  const int percent = static_cast<int>(m_status.fraction.load(std::memory_order_relaxed) * 100.0f);
  if (auto* bar = qobject_cast<QProgressBar*>(framework::FindControl(GetWidget(), IDC_STATUS_PROGRESS)))
    bar->setValue(percent);
  SetDlgItemText(IDC_STATUS_PERCENT, QString::number(percent));
  ShowProgress();
  if (done) {
    KillTimer(kStatusTimer);
    EndDialog(IDOK);
  }
}
