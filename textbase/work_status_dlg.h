// The status dialog of a long operation that runs on a worker thread (a
// sort, a refresh of saved sets, a batch change): it polls the operation's
// status record on timer 5 every StatusCheckInterval milliseconds (or the
// dialog's own interval), shows the percent done and the processed count,
// and ends with 1 on the first tick after the worker set its done flag,
// once that tick has shown the final numbers. Stop (3088), Enter, Cancel
// and closing the window pause the worker and ask 17208 "Processing
// interrupted by user. Stop processing?": Yes stops it after the unit in
// work (and marks the status record interrupted), No lets it go on. The
// dialog stays until the worker has ended.
//
// docRunWorker is the one way the program starts a worker thread.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/framework/dialog.h"

class CTX;
class CDBCtx;
struct tagTFILE;
struct WORKSTATUS;

// Controls every such template has.
enum : int {
  IDC_STATUS_PROGRESS = 1001,  // progress bar
  IDC_STATUS_PERCENT = 1007,   // the percent as a number
  IDC_STATUS_STOP = 3088,
  IDC_STATUS_COUNT = 3085,     // the processed count
};

// The poll period of status dialogs (the option StatusCheckInterval).
UINT docStatusCheckInterval();

// The percent a fraction done shows: truncated toward zero and kept within
// 0..100 (a total of 0 or a count past the total gives NaN or more than 1).
int docPercentDone(float fraction);

// Switches the engine's message output for as long as it lives and puts the
// previous mode and file back on every way out.
class CMsgOutGuard {
 public:
  CMsgOutGuard(CTX& ctx, uint8_t mode);
  ~CMsgOutGuard();
  CMsgOutGuard(const CMsgOutGuard&) = delete;
  CMsgOutGuard& operator=(const CMsgOutGuard&) = delete;

 private:
  CTX& m_ctx;
  uint8_t m_mode;
  tagTFILE* m_file = nullptr;
};

class CWorkStatusDlg : public CDialog {
 public:
  // `ctx`: the context the question is asked through.
  CWorkStatusDlg(UINT templateId, WORKSTATUS& status, CTX& ctx, CWnd* parent = nullptr);
  // The run's shared record, which the dialog polls.
  WORKSTATUS& Status() const { return m_status; }
  // It ends when the worker is done.
  bool EndsByItself() const override { return true; }

 protected:
  bool OnInitDialog() override;
  // Enter and Escape are Stop: the worker decides when the dialog ends.
  void OnOK() override;
  void OnCancel() override;
  void OnStop();
  void OnTimer(UINT_PTR id);
  // What a tick shows besides the percent and the count.
  virtual void ShowProgress() {}
  // The dialog's extras when the user confirmed stopping (after the
  // interrupted flag is set, before the state word becomes WS_STOP).
  virtual void OnStopConfirmed() {}
  // A poll period of the dialog's own, in place of StatusCheckInterval;
  // set before the dialog runs.
  void SetCheckInterval(UINT milliseconds) { m_interval = milliseconds; }
  DECLARE_MESSAGE_MAP()

  WORKSTATUS& m_status;

 private:
  // With the ask-in-dialog flag: asks the worker's pending question.
  void AskWorkerQuestion();
  UINT Interval() const;

  CTX& m_ctx;
  UINT m_interval = 0;  // 0: StatusCheckInterval
};

// What docRunWorker sets on the textbase context for the run (and puts
// back as it was afterwards, on every way out).
enum : unsigned {
  WORKER_BUSY = 0x1,            // the busy flag: the worker has the context to itself
  WORKER_BATCH = 0x2,           // run mode RUNMODE_BATCH
  WORKER_ABORT = 0x4,           // the abort flag
  WORKER_LONG_RUN = 0x8,        // the long-run byte (analyze, dump, load, upgrade, export)
  WORKER_DELAYED_DIALOG = 0x10, // the dialog only once the work has gone on half a second;
                                // without it the dialog always comes up
};

// Runs `work` on a worker thread while `runDialog` (which builds the status
// dialog and runs it modally) shows its progress on this thread; `status`
// is the run's record: the runner marks it done when `work` returns or
// throws. When the dialog could not run, this thread waits for the done
// flag with its events running (the worker may wait for it); then the
// thread is joined. An exception of `work` is thrown again here, after the
// context has been put back. Off the user-interface thread the work runs
// inline and no dialog is shown.
void docRunWorker(CDBCtx& dbctx, WORKSTATUS& status, unsigned flags, const std::function<void()>& work,
                  const std::function<void()>& runDialog);
