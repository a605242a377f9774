// The status dialog of a long operation that runs on a worker thread (a
// sort, a refresh of saved sets): it polls the operation's status record on
// timer 5 every StatusCheckInterval milliseconds, shows the percent done,
// and ends by itself on the first tick after the worker set its done flag.
// Stop (3088), Cancel and closing the window pause the worker and ask
// 17208 "Processing interrupted by user. Stop processing?": Yes stops it
// after the unit in work (and marks the status record interrupted), No
// lets it go on. The dialog stays until the worker has ended.
#pragma once

#include "platform/framework/dialog.h"

class CTX;
struct WORKSTATUS;

// Controls every such template has.
enum : int {
  IDC_STATUS_PROGRESS = 1001,  // progress bar
  IDC_STATUS_PERCENT = 1007,   // the percent as a number
  IDC_STATUS_STOP = 3088,
};

// The poll period of status dialogs (the option StatusCheckInterval).
UINT docStatusCheckInterval();

class CWorkStatusDlg : public CDialog {
 public:
  // `ctx`: the context the question is asked through.
  CWorkStatusDlg(UINT templateId, WORKSTATUS& status, CTX& ctx, CWnd* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  // Enter and Escape are Stop: the worker decides when the dialog ends.
  void OnOK() override;
  void OnCancel() override;
  void OnStop();
  void OnTimer(UINT_PTR id);
  // What a tick shows besides the percent.
  virtual void ShowProgress() {}
  DECLARE_MESSAGE_MAP()

  WORKSTATUS& m_status;

 private:
  CTX& m_ctx;
};
