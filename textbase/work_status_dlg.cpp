// The status dialog of a long operation on a worker thread.
#include "textbase/work_status_dlg.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QThread>
#include <cmath>
#include <exception>
#include <future>
#include <thread>

#include "app/app_context.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/strings.h"
#include "engine/worker.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/dlg_items.h"

namespace {

constexpr UINT_PTR kStatusTimer = 5;
constexpr UINT kDefaultInterval = 1000;
constexpr uint16_t IDS_STOP_PROCESSING = 17208;  // "Processing interrupted by user. Stop processing?"
constexpr int kYes = 6;
// A short run shows no status dialog when the caller asks for the delay.
constexpr std::chrono::milliseconds kQuietWait(500);

bool OnUserInterfaceThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// Sets what the run asked for on the context and puts each back as it was,
// on every way out (a run nested in another leaves the outer one's flags).
class CRunFlags {
 public:
  CRunFlags(CDBCtx& dbctx, unsigned flags)
      : m_dbctx(dbctx),
        m_flags(flags),
        m_busy(dbctx.IsBusy()),
        m_abort(dbctx.TestAbortFlag()),
        m_runMode(dbctx.runMode),
        m_longRun(dbctx.longRun) {
    if (flags & WORKER_BUSY) dbctx.SetBusy(true);
    if (flags & WORKER_BATCH) dbctx.runMode = RUNMODE_BATCH;
    if (flags & WORKER_ABORT) dbctx.SetAbortFlag();
    if (flags & WORKER_LONG_RUN) dbctx.longRun = 1;
  }
  ~CRunFlags() {
    if (m_flags & WORKER_LONG_RUN) m_dbctx.longRun = m_longRun;
    if (m_flags & WORKER_ABORT && !m_abort) m_dbctx.ResetAbortFlag();
    if (m_flags & WORKER_BATCH) m_dbctx.runMode = m_runMode;
    if (m_flags & WORKER_BUSY) m_dbctx.SetBusy(m_busy);
  }
  CRunFlags(const CRunFlags&) = delete;
  CRunFlags& operator=(const CRunFlags&) = delete;

 private:
  CDBCtx& m_dbctx;
  unsigned m_flags;
  bool m_busy;
  bool m_abort;
  uint8_t m_runMode;
  uint8_t m_longRun;
};

}  // namespace

int docPercentDone(float fraction) {
  if (!(fraction > 0.0f)) return 0;  // NaN too
  if (fraction >= 1.0f) return 100;
  return static_cast<int>(fraction * 100.0f);
}

CMsgOutGuard::CMsgOutGuard(CTX& ctx, uint8_t mode) : m_ctx(ctx), m_mode(MSGOUT_BOX) {
  wuSetMsgOut(ctx, mode, nullptr, &m_mode, &m_file);
}

CMsgOutGuard::~CMsgOutGuard() { wuSetMsgOut(m_ctx, m_mode, m_file); }

void docRunWorker(CDBCtx& dbctx, WORKSTATUS& status, unsigned flags, const std::function<void()>& work,
                  const std::function<void()>& runDialog) {
  CRunFlags set(dbctx, flags);
  if (!OnUserInterfaceThread()) {
    // Windows belong to the user-interface thread: a run started on a
    // worker of its own goes on there, without a dialog.
    try {
      work();
    } catch (...) {
      status.Finish();
      throw;
    }
    status.Finish();
    return;
  }
  std::exception_ptr failure;
  std::promise<void> finished;
  std::future<void> ended = finished.get_future();
  std::thread worker([&work, &status, &failure, &finished] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // A worker that does not mark itself done is done now.
    status.Finish();
    finished.set_value();
  });
  // Only a delayed run passes its dialog over for work done quickly; any
  // other shows it however soon the work ends (it ends at its first look),
  // so that whether it comes up does not hang on which thread ran first.
  const bool delayed = flags & WORKER_DELAYED_DIALOG;
  if (delayed) ended.wait_for(kQuietWait);
  if (!delayed || !status.Done()) {
    try {
      runDialog();
    } catch (...) {
      // The worker still has the record: it ends before anything goes.
      while (!status.Done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      worker.join();
      throw;
    }
  }
  // The worker may still wait for this thread (a status to show) when the
  // dialog could not run.
  while (!status.Done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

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

UINT CWorkStatusDlg::Interval() const { return m_interval ? m_interval : docStatusCheckInterval(); }

bool CWorkStatusDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Work already done is shown at once and the dialog ends, not an
  // interval later.
  SetTimer(kStatusTimer, m_status.Done() ? 0 : Interval());
  return true;
}

void CWorkStatusDlg::OnOK() { OnStop(); }

void CWorkStatusDlg::OnCancel() { OnStop(); }

void CWorkStatusDlg::OnStop() {
  if (m_status.Done()) return;
  m_status.state.store(WS_PAUSED, std::memory_order_release);
  const bool stop = fwAskQuestion(m_ctx, IDS_STOP_PROCESSING) == kYes;
  // The user's stop is told apart from a stop the worker made itself.
  if (stop) {
    m_status.interrupted.store(1, std::memory_order_relaxed);
    OnStopConfirmed();
  }
  m_status.state.store(stop ? WS_STOP : WS_RUNNING, std::memory_order_release);
  // A worker that ended while the question was open ends the dialog now.
  if (m_status.Done()) {
    KillTimer(kStatusTimer);
    EndDialog(IDOK);
  }
}

void CWorkStatusDlg::AskWorkerQuestion() {
  KillTimer(kStatusTimer);
  {
    CMsgOutGuard boxes(m_ctx, MSGOUT_BOX);
    const uint16_t id = m_status.questionId.load(std::memory_order_acquire);
    const int answer = fwAskQuestion(m_ctx, id, m_status.questionArg1.load(std::memory_order_relaxed),
                                     m_status.questionArg2.load(std::memory_order_relaxed));
    // The waiting worker reads the answer once it sees the id cleared.
    m_status.answer.store(answer, std::memory_order_release);
    m_status.questionId.store(0, std::memory_order_release);
  }
  SetTimer(kStatusTimer, Interval());
}

void CWorkStatusDlg::OnTimer(UINT_PTR id) {
  if (id != kStatusTimer) {
    CDialog::OnTimer(id);
    return;
  }
  const bool done = m_status.Done();
  if (!done && m_status.askInDialog.load(std::memory_order_relaxed) &&
      m_status.questionId.load(std::memory_order_acquire) != 0) {
    AskWorkerQuestion();
    return;
  }
  const int percent = docPercentDone(m_status.fraction.load(std::memory_order_relaxed));
  if (auto* bar = qobject_cast<QProgressBar*>(framework::FindControl(GetWidget(), IDC_STATUS_PROGRESS)))
    bar->setValue(percent);
  SetDlgItemText(IDC_STATUS_PERCENT, QString::number(percent));
  SetDlgItemText(IDC_STATUS_COUNT, QString::number(m_status.processed.load(std::memory_order_relaxed)));
  ShowProgress();
  // The final numbers are shown as the dialog ends.
  if (done) {
    KillTimer(kStatusTimer);
    EndDialog(IDOK);
  }
}
