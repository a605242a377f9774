// Image services: a page loaded on a thread of its own while the
// user-interface thread waits for it with its events going on, so that a
// page that takes seconds (a PDF whose drawing has no end until its budget
// is spent, a large scan) leaves the windows painting and the timers
// ticking. The worker touches no widget: its progress is counted for the
// waiting thread, which calls the installed callback.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "imaging/image_table.h"

namespace {

// A load on a thread of its own, as the user-interface thread waits for it.
struct LoadRun {
  std::atomic<bool> done{false};     // the worker's last write
  std::atomic<int32_t> counted{0};   // progress counts the worker made
  std::atomic<int32_t> total{0};     // the total they were made against
  int32_t relayCounter = 0;          // the counter the worker's reading counts into
  int32_t result = 0;
  std::exception_ptr failure;
  QAbstractEventDispatcher* dispatcher = nullptr;  // the waiting thread's, woken at the end
};
thread_local LoadRun* t_run = nullptr;

// The worker's progress callback: the waiting thread calls the installed
// one for each count (it may touch windows; the worker may not).
int RelayProgress(int32_t* counter, int32_t total) {
  ++*counter;
  if (LoadRun* run = t_run) {
    run->total.store(total, std::memory_order_relaxed);
    run->counted.fetch_add(1, std::memory_order_release);
    if (run->dispatcher && *counter % 64 == 0) run->dispatcher->wakeUp();
  }
  return 0;
}

// While a load waits, the application's idle work waits too: the timers
// of zero interval, which fire once the queue is empty (the framework's
// idle, a report formatting its next records), are stopped as they come
// due and started again after. Idle work could otherwise reenter the very
// work that asked for the page (a report's slice laying out a record).
class IdleHold : public QObject {
 public:
  IdleHold() { QCoreApplication::instance()->installEventFilter(this); }
  ~IdleHold() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    for (const QPointer<QTimer>& timer : held_)
      if (timer) timer->start();
  }
  IdleHold(const IdleHold&) = delete;
  IdleHold& operator=(const IdleHold&) = delete;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::Timer) return false;
    auto* timer = qobject_cast<QTimer*>(receiver);
    if (!timer || timer->interval() != 0) return false;
    timer->stop();
    held_.emplace_back(timer);
    return true;
  }

 private:
  std::vector<QPointer<QTimer>> held_;
};

}  // namespace

int32_t imgLoadPageAway(const std::string& path, int32_t page, int32_t pageCount, ProgressHook progress, QSize hint) {
  auto run = std::make_shared<LoadRun>();
  run->dispatcher = QAbstractEventDispatcher::instance();
  std::thread worker([run, path, page, pageCount, hint, counting = progress.callback != nullptr] {
    t_run = run.get();
    try {
      const ProgressHook relay{RelayProgress, &run->relayCounter, std::this_thread::get_id()};
      run->result = imgLoadPageHere(path, page, pageCount, counting ? relay : ProgressHook{}, hint);
    } catch (...) {
      run->failure = std::current_exception();
    }
    t_run = nullptr;
    QAbstractEventDispatcher* dispatcher = run->dispatcher;
    run->done.store(true, std::memory_order_release);
    if (dispatcher) dispatcher->wakeUp();
  });
  // This thread's events go on (windows repaint, timers tick), but not the
  // user's input, nor idle work: nothing the user does starts a second
  // load or closes the window of this one.
  int32_t delivered = 0;
  const auto deliver = [&] {
    const int32_t counted = run->counted.load(std::memory_order_acquire);
    for (; delivered < counted; ++delivered)
      progress.callback(progress.counter, run->total.load(std::memory_order_relaxed));
  };
  {
    const IdleHold idle;
    // Should a wake-up be missed, the wait still looks again soon.
    QTimer poll;
    poll.start(50);
    while (!run->done.load(std::memory_order_acquire)) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
      if (progress.callback) deliver();
    }
  }
  worker.join();
  if (progress.callback) deliver();
  if (run->failure) std::rethrow_exception(run->failure);
  return run->result;
}
