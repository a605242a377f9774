// Query execution: "Executing Query...", the status dialog of a query run
// that has not finished after half a second. It polls the run's status
// record on a timer, shows the percent done, and ends by itself once the
// run is done. Stop (and Escape, and closing the window) only ask the run
// to stop; the dialog stays until the run reports done.
#pragma once

#include "platform/framework/dialog.h"

class CQEvalCtx;

class CExecQueryStatus : public CDialog {
 public:
  // `interval`: milliseconds between polls (the option StatusCheckInterval).
  CExecQueryStatus(CQEvalCtx* ctx, UINT interval, CWnd* parent = nullptr);
  bool EndsByItself() const override { return true; }

 protected:
  bool OnInitDialog() override;
  // Enter presses Stop; there is no OK while the run goes on.
  void OnOK() override;
  void OnCancel() override;
  void OnStop();
  void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  CQEvalCtx* m_pCtx;
  UINT m_interval;
};
