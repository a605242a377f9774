// The Dead URL Link Checker's requests on their threads.
#include "admin/dead_links_requests.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "engine/worker.h"

namespace {

// How often a waiting thread looks at the run's state word, which the
// status dialog writes without waking anyone.
constexpr std::chrono::milliseconds kLook{50};

}  // namespace

// `state` is kept by reference, so the word must outlive this object. The threads start in the
// body, when the members they use are ready.
CLinkRequests::CLinkRequests(std::string agent, long connectMs, long totalMs, const std::atomic<int32_t>& state)
    : agent_(std::move(agent)), connectMs_(connectMs), totalMs_(totalMs), state_(state) {
  for (size_t i = 0; i < kThreads; ++i) threads_.emplace_back([this] { Serve(); });
}

// Setting `ended_` ends the loop in Serve and makes Stopping() true, which is the callback given
// to running requests. A thread that misses the notification still wakes within 50 ms.
CLinkRequests::~CLinkRequests() {
  ended_.store(true);
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool CLinkRequests::Stopping() const { return ended_.load() || state_.load(std::memory_order_acquire) == WS_STOP; }

bool CLinkRequests::Paused() const { return state_.load(std::memory_order_acquire) == WS_PAUSED; }

std::string CLinkRequests::HostOf(const std::string& address) {
  std::string url;
  CHttpSession::NormaliseUrl(address, url);
  size_t from = url.find("://");
  from = from == std::string::npos ? 0 : from + 3;
  std::string host = url.substr(from, url.find_first_of("/?#", from) - from);
  // Without this, two logins to the same server would count as two hosts.
  if (const size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  return host;
}

size_t CLinkRequests::Ask(const std::string& address) {
  Request request;
  request.address = address;
  request.host = HostOf(address);
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t ticket = next_++;
  requests_.emplace(ticket, std::move(request));
  changed_.notify_all();
  return ticket;
}

// The caller must hold `mutex_`. Running requests are left alone: their own thread stores the
// result.
void CLinkRequests::StopQueued() {
  for (auto& [ticket, request] : requests_) {
    if (request.stage != Stage::Queued) continue;
    request.result.url = request.address;
    request.result.failure = HttpFailure::Stopped;
    request.stage = Stage::Answered;
  }
  changed_.notify_all();
}

// The iterator stays valid while the wait releases the lock, since inserting into a std::map moves
// nothing and only Take erases. A ticket can be taken once; a second call finds it gone.
HttpHeadResult CLinkRequests::Take(size_t ticket) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto it = requests_.find(ticket);
  if (it == requests_.end()) {
    HttpHeadResult gone;
    gone.failure = HttpFailure::Stopped;
    return gone;
  }
  while (it->second.stage != Stage::Answered) {
    // The waiter ends queued requests itself, so a stop does not depend on a free thread.
    if (Stopping()) StopQueued();
    if (it->second.stage != Stage::Answered) changed_.wait_for(lock, kLook);
  }
  HttpHeadResult result = std::move(it->second.result);
  requests_.erase(it);
  return result;
}

void CLinkRequests::Serve() {
  CHttpSession session(agent_);
  session.SetTimeouts(connectMs_, totalMs_);
  std::unique_lock<std::mutex> lock(mutex_);
  while (!ended_.load()) {
    if (Stopping()) StopQueued();
    // The first request asked whose host has room; none while paused.
    auto next = requests_.end();
    if (!Paused())
      next = std::find_if(requests_.begin(), requests_.end(), [this](const auto& entry) {
        const Request& r = entry.second;
        const auto running = running_.find(r.host);
        return r.stage == Stage::Queued && (running == running_.end() || running->second < kPerHost);
      });
    if (next == requests_.end()) {
      changed_.wait_for(lock, kLook);
      continue;
    }
    Request& request = next->second;  // stays put: only Take erases, once it is answered
    request.stage = Stage::Running;
    ++running_[request.host];
    // Copied because the lock is released during the request; `host` must be the key counted
    // above.
    const std::string address = request.address, host = request.host;
    lock.unlock();
    HttpHeadResult result =
        std::move(session.HeadAll({address}, [this](size_t) { return Stopping(); }).front());
    lock.lock();
    // Dropping a zero count keeps the map down to hosts with a request running.
    if (--running_[host] == 0) running_.erase(host);
    request.result = std::move(result);
    request.stage = Stage::Answered;
    changed_.notify_all();
  }
}
