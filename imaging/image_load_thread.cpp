// Image services: pages loaded on the layer's loading thread. A window asks
// for a page and goes on; the answer comes back by a queued call, which the
// window checks against what it shows then (imgRequestPage). A print waits
// for its page without running events, at most the load's clock limit and
// a little more (imgLoadPageAway). The worker touches no widget.
#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "imaging/image_table.h"

namespace {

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

// A load a thread waits for without running its events (a print's page):
// what the worker hands back, and whether the waiter gave up on it, in
// which case the worker frees the image it made.
struct LoadRun {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  bool abandoned = false;
  std::atomic<int32_t> counted{0};  // progress counts the worker made
  std::atomic<int32_t> total{0};    // the total they were made against
  int32_t relayCounter = 0;         // the counter the worker's reading counts into
  int32_t result = 0;
  std::exception_ptr failure;
};
thread_local LoadRun* t_run = nullptr;

// The worker's progress callback: the waiting thread calls the installed
// one for each count (it may touch windows; the worker may not).
int RelayProgress(int32_t* counter, int32_t total) {
  ++*counter;
  if (LoadRun* run = t_run) {
    run->total.store(total, std::memory_order_relaxed);
    run->counted.fetch_add(1, std::memory_order_release);
  }
  return 0;
}

// A request's answer on its way to the thread that asked: counted as
// pending until delivered or dropped; an image nobody took is freed. The
// count ends at the delivery itself: the queued call that carries the
// answer may be freed by the loading thread some time after it ran.
class Delivery {
 public:
  explicit Delivery(std::function<void(IMGLOADED&)> done) : done_(std::move(done)) { g_pending.fetch_add(1); }
  ~Delivery() {
    imgFreeImage(loaded.handle);
    Settle();
  }
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;
  void Deliver() {
    if (done_) done_(loaded);
    done_ = nullptr;
    imgFreeImageRef(loaded.handle);
    Settle();
  }
  IMGLOADED loaded;
  static std::atomic<int32_t> g_pending;

 private:
  void Settle() {
    if (settled_) return;
    settled_ = true;
    g_pending.fetch_sub(1);
  }
  std::function<void(IMGLOADED&)> done_;
  bool settled_ = false;
};
std::atomic<int32_t> Delivery::g_pending{0};

// Hands an answer to the thread that asked, through its event loop; should
// the application be gone first, the answer is dropped (its image freed
// with it).
void DeliverLater(std::shared_ptr<Delivery> delivery) {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [delivery = std::move(delivery)] { delivery->Deliver(); }, Qt::QueuedConnection);
}

// How long past its clock limit a load may go before its waiter leaves it:
// a read stuck in the kernel (a hung mount) looks at no limit.
constexpr std::chrono::milliseconds kWaitGrace(1000);

}  // namespace

int32_t imgLoadPageAway(const std::string& path, int32_t page, int32_t pageCount, ProgressHook progress, QSize hint) {
  auto run = std::make_shared<LoadRun>();
  LoadThread::Instance().Post([run, path, page, pageCount, hint, counting = progress.callback != nullptr] {
    t_run = run.get();
    int32_t result = 0;
    std::exception_ptr failure;
    try {
      const ProgressHook relay{RelayProgress, &run->relayCounter, std::this_thread::get_id()};
      result = imgLoadPageHere(path, page, pageCount, counting ? relay : ProgressHook{}, hint);
    } catch (...) {
      failure = std::current_exception();
    }
    t_run = nullptr;
    std::lock_guard lock(run->mutex);
    if (run->abandoned) {
      imgFreeImage(result);
      return;
    }
    run->result = result;
    run->failure = failure;
    run->done = true;
    run->ended.notify_all();
  });
  int32_t delivered = 0;
  const auto deliver = [&] {
    if (!progress.callback) return;
    const int32_t counted = run->counted.load(std::memory_order_acquire);
    for (; delivered < counted; ++delivered)
      progress.callback(progress.counter, run->total.load(std::memory_order_relaxed));
  };
  // The load may wait its turn behind another (a window's), which has a
  // limit of its own.
  const auto deadline =
      std::chrono::steady_clock::now() + 2 * (std::chrono::milliseconds(imgLoadWallLimit()) + kWaitGrace);
  std::unique_lock lock(run->mutex);
  while (!run->done) {
    if (run->ended.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout &&
        std::chrono::steady_clock::now() >= deadline) {
      run->abandoned = true;
      return IMGERR_TOO_SLOW;
    }
    lock.unlock();
    deliver();
    lock.lock();
  }
  lock.unlock();
  deliver();
  if (run->failure) std::rethrow_exception(run->failure);
  return run->result;
}

namespace {

// A request; with `wanted` given, one whose receiver has let it go by the
// time the thread comes to it is answered without touching the file.
// The path comes from `locate`, called on the loading thread.
void RequestPage(std::optional<std::weak_ptr<const void>> wanted, std::function<std::string()> locate, int32_t page,
                 int32_t pageCount, bool skipPdf, std::function<void(IMGLOADED&)> done) {
  auto delivery = std::make_shared<Delivery>(std::move(done));
  LoadThread::Instance().Post([delivery, wanted = std::move(wanted), locate = std::move(locate), page, pageCount,
                               skipPdf, hint = imgDecodeSizeHint()]() mutable {
    IMGLOADED& loaded = delivery->loaded;
    loaded.path = locate();
    const std::string& path = loaded.path;
    const bool givenUp = wanted && wanted->expired();
    loaded.code = givenUp ? 0 : imgCheckRegularFile(path, &loaded.missing);
    if (givenUp) {
      // Nothing loaded: the answer only ends the request.
    } else if (loaded.code == 0) {
      loaded.format = imgGetFileFormat(path);
      if (!(skipPdf && loaded.format == IMGFMT_PDF)) {
        int32_t result = IMGERR_CORRUPT;
        try {
          result = imgLoadPageHere(path, page, pageCount, ProgressHook{}, hint);
        } catch (...) {
          // A decoder's own exception: no image, and the program goes on.
        }
        if (result >= 0)
          loaded.handle = result;
        else
          loaded.code = result;
      }
    } else {
      loaded.format = IMGERR_NOT_FOUND;
    }
    DeliverLater(std::move(delivery));
  });
}

}  // namespace

void imgRequestPage(const std::string& path, int32_t page, int32_t pageCount, bool skipPdf,
                    std::function<void(IMGLOADED&)> done) {
  RequestPage(std::nullopt, [path] { return path; }, page, pageCount, skipPdf, std::move(done));
}

void imgRequestPageWhile(std::weak_ptr<const void> wanted, const std::string& path, int32_t page, int32_t pageCount,
                         bool skipPdf, std::function<void(IMGLOADED&)> done) {
  RequestPage(std::move(wanted), [path] { return path; }, page, pageCount, skipPdf, std::move(done));
}

void imgRequestEntryPage(IMAGEENTRY entry, std::function<void(IMGLOADED&)> done) {
  RequestPage(std::nullopt, [entry = std::move(entry)] { return imgFindImagePath(entry); }, 0, 1, false,
              std::move(done));
}

void imgRequestWork(std::weak_ptr<const void> wanted, std::function<void()> work, std::function<void()> done) {
  auto delivery = std::make_shared<Delivery>([done = std::move(done)](IMGLOADED&) { done(); });
  LoadThread::Instance().Post([delivery, wanted = std::move(wanted), work = std::move(work)]() mutable {
    if (!wanted.expired()) work();
    DeliverLater(std::move(delivery));
  });
}

int32_t imgPendingRequests() { return Delivery::g_pending.load(); }

std::vector<int32_t> imgCountPagesAway(const std::vector<std::string>& paths) {
  struct Counts {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    std::vector<int32_t> pages;
  };
  std::vector<int32_t> ones(paths.size(), 1);
  if (paths.empty()) return ones;
  // Counted on threads of their own: a load in the loading thread's queue
  // does not hold them up, a file that hangs its reader holds no one, and
  // a long series is counted in parts at once.
  constexpr size_t kPerThread = 512;
  const size_t parts =
      std::clamp<size_t>(paths.size() / kPerThread, 1, std::max(1u, std::thread::hardware_concurrency()));
  auto counts = std::make_shared<Counts>();
  counts->pages = ones;
  counts->running = static_cast<int>(parts);
  auto shared = std::make_shared<const std::vector<std::string>>(paths);
  for (size_t part = 0; part < parts; ++part) {
    const size_t from = paths.size() * part / parts;
    const size_t to = paths.size() * (part + 1) / parts;
    std::thread([counts, shared, from, to] {
      std::vector<int32_t> pages;
      pages.reserve(to - from);
      for (size_t i = from; i < to; ++i) pages.push_back(imgCountPagesHere((*shared)[i]));
      std::lock_guard lock(counts->mutex);
      std::copy(pages.begin(), pages.end(), counts->pages.begin() + static_cast<std::ptrdiff_t>(from));
      if (--counts->running == 0) counts->ended.notify_all();
    }).detach();
  }
  std::unique_lock lock(counts->mutex);
  if (!counts->ended.wait_for(lock, std::chrono::milliseconds(imgLoadWallLimit()),
                              [&] { return counts->running == 0; }))
    return ones;
  return counts->pages;
}
