// The Dead URL Link Checker's requests: each web address asked about on a
// few threads of their own, each with its own HTTP session, as many at once
// as there are threads and a few to one host. A run over hundreds of
// addresses that do not answer waits for them side by side, not one after
// another, and one slow server cannot take every thread. Answers come in
// any order; the caller takes each when it needs it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/http_session.h"

class CLinkRequests {
 public:
  // At most this many requests at once, and this many to one host (its
  // name and port).
  static constexpr size_t kThreads = 8;
  static constexpr size_t kPerHost = 6;

  // `agent` as each request's User-Agent, the time-outs in ms (connection,
  // whole request). `state` is the run's state word (engine/worker.h):
  // while it says pause no request begins, and stop ends every request not
  // answered as Stopped.
  CLinkRequests(std::string agent, long connectMs, long totalMs, const std::atomic<int32_t>& state);
  // Ends the requests not answered and waits for the threads.
  ~CLinkRequests();
  CLinkRequests(const CLinkRequests&) = delete;
  CLinkRequests& operator=(const CLinkRequests&) = delete;

  // Queues a HEAD request for `address` (taken as CHttpSession::Head takes
  // an entry); answers its ticket.
  size_t Ask(const std::string& address);
  // Waits for the answer of a ticket and forgets the ticket (an unknown
  // ticket answers Stopped).
  HttpHeadResult Take(size_t ticket);

 private:
  enum class Stage { Queued, Running, Answered };
  struct Request {
    std::string address;
    std::string host;  // the unit of the per-host limit
    Stage stage = Stage::Queued;
    HttpHeadResult result;
  };

  // One thread: takes the first queued request whose host has room.
  void Serve();
  bool Stopping() const;
  bool Paused() const;
  // Answers every queued request as Stopped (under the lock).
  void StopQueued();
  static std::string HostOf(const std::string& address);

  const std::string agent_;
  const long connectMs_, totalMs_;
  const std::atomic<int32_t>& state_;
  std::atomic<bool> ended_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<size_t, Request> requests_;  // by ticket: the order they were asked in
  std::map<std::string, size_t> running_;  // requests running, by host
  size_t next_ = 0;
  std::vector<std::thread> threads_;  // last: they start once the rest is made
};
