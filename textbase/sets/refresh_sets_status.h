// "Refresh Sets Status": the status dialog of a refresh of saved sets. It
// says how many sets will be refreshed and, at each tick, the percent done
// and how many were refreshed; Stop asks before the refresh ends after the
// set in work (work_status_dlg.h).
#pragma once

#include "textbase/work_status_dlg.h"

struct REFRESHSETSJOB;

class CRefreshSetsStatus : public CWorkStatusDlg {
 public:
  static constexpr UINT IDD = 2715;
  CRefreshSetsStatus(REFRESHSETSJOB& job, CTX& ctx, CWnd* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void ShowProgress() override;

 private:
  REFRESHSETSJOB& m_job;
};
