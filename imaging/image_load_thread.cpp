// Image services: a page loaded on the layer's loading thread while the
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
#include <QWindow>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "imaging/image_table.h"

namespace {

// How long the waiting thread waits for a load before it goes on with its
// events: most pages are read by then, and a window that pauses this long
// still answers at once to the eye (and its events are not run for each of
// a grid's pictures).
constexpr std::chrono::milliseconds kQuietWait(100);

// A load on the loading thread, as the user-interface thread waits for it.
struct LoadRun {
  std::atomic<bool> done{false};     // the worker's last write (then `ended`)
  std::promise<void> ended;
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

// The thread the user-interface thread's loads run on: one for the
// application's life (a thread made for each page costs more than a small
// picture's decoding), taking its loads in the order they come; stopped as
// the application ends.
class LoadThread {
 public:
  static LoadThread& Instance() {
    static LoadThread loader;
    return loader;
  }
  void Post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) {
      stop_ = false;
      thread_ = std::thread([this] { Serve(); });
      qAddPostRoutine([] { Instance().Stop(); });
    }
    jobs_.push_back(std::move(job));
    wake_.notify_one();
  }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      if (!thread_.joinable()) return;
      stop_ = true;
      wake_.notify_one();
    }
    thread_.join();
    thread_ = std::thread();
  }
  ~LoadThread() { Stop(); }

 private:
  void Serve() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  std::thread thread_;
};

// While a load waits, what could reenter or undo the work that asked for
// the page waits too, and comes after: the timers of zero interval, which
// fire once the queue is empty (the framework's idle, a report formatting
// its next records), are stopped as they come due and started again; a
// window closed from the desktop (its title bar's close, the main window
// going with every view) is closed once the load is over and the work that
// waited has returned to the event loop. The user's other input waits in
// the queue.
class WaitHold : public QObject {
 public:
  WaitHold() { QCoreApplication::instance()->installEventFilter(this); }
  ~WaitHold() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    for (const QPointer<QTimer>& timer : timers_)
      if (timer) timer->start();
    // Not before the work that waited has returned to the event loop.
    for (const QPointer<QWindow>& window : closes_)
      if (QWindow* w = window.data()) QMetaObject::invokeMethod(w, [w] { w->close(); }, Qt::QueuedConnection);
  }
  WaitHold(const WaitHold&) = delete;
  WaitHold& operator=(const WaitHold&) = delete;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() == QEvent::Close && receiver->isWindowType()) {
      closes_.emplace_back(static_cast<QWindow*>(receiver));
      event->ignore();
      return true;
    }
    if (event->type() != QEvent::Timer) return false;
    auto* timer = qobject_cast<QTimer*>(receiver);
    if (!timer || timer->interval() != 0) return false;
    timer->stop();
    timers_.emplace_back(timer);
    return true;
  }

 private:
  std::vector<QPointer<QTimer>> timers_;
  std::vector<QPointer<QWindow>> closes_;
};

}  // namespace

int32_t imgLoadPageAway(const std::string& path, int32_t page, int32_t pageCount, ProgressHook progress, QSize hint) {
  auto run = std::make_shared<LoadRun>();
  run->dispatcher = QAbstractEventDispatcher::instance();
  const std::future<void> ended = run->ended.get_future();
  LoadThread::Instance().Post([run, path, page, pageCount, hint, counting = progress.callback != nullptr] {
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
    run->ended.set_value();
  });
  int32_t delivered = 0;
  const auto deliver = [&] {
    const int32_t counted = run->counted.load(std::memory_order_acquire);
    for (; delivered < counted; ++delivered)
      progress.callback(progress.counter, run->total.load(std::memory_order_relaxed));
  };
  // After a quiet wait, this thread's events go on (windows repaint, timers
  // tick), but not the user's input, idle work or a window's closing:
  // nothing the user does starts a second load or closes the window of
  // this one.
  if (ended.wait_for(kQuietWait) != std::future_status::ready) {
    const WaitHold hold;
    // Should a wake-up be missed, the wait still looks again soon.
    QTimer poll;
    poll.start(50);
    while (!run->done.load(std::memory_order_acquire)) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
      if (progress.callback) deliver();
    }
  }
  ended.wait();
  if (progress.callback) deliver();
  if (run->failure) std::rethrow_exception(run->failure);
  return run->result;
}
