// "Refresh Sets Status".
#include "textbase/sets/refresh_sets_status.h"

#include "engine/format.h"
#include "textbase/sets/refresh_sets.h"

namespace {

// Puts the number of chosen sets into the dialog's text once at the start, then rewrites the
// refreshed count from the shared job each time progress is shown.
constexpr int IDC_WILL_REFRESH = 3084;  // "%d sets will be refreshed"
constexpr int IDC_REFRESHED = 3085;

}  // namespace

CRefreshSetsStatus::CRefreshSetsStatus(REFRESHSETSJOB& job, CTX& ctx, CWnd* parent)
    : CWorkStatusDlg(IDD, job.status, ctx, parent), m_job(job) {}

bool CRefreshSetsStatus::OnInitDialog() {
  CWorkStatusDlg::OnInitDialog();
  // The control's own text is the format, so this works only once: afterwards its "%d" is gone.
  const std::string format = GetDlgItemText(IDC_WILL_REFRESH).toStdString();
  SetDlgItemText(IDC_WILL_REFRESH, QString::fromStdString(uFormat(format, static_cast<int>(m_job.chosen))));
  return true;
}

void CRefreshSetsStatus::ShowProgress() {
  SetDlgItemText(IDC_REFRESHED, QString::number(m_job.refreshed.load()));
}
