// A small HTTP server on 127.0.0.1 for tests: it serves one page for every
// path and records each request line, so a test can see what a page or a
// script fetched, and that nothing was fetched. It answers on a thread of
// its own: a test may wait on its event loop or on the server alike.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

class LoopbackHttp {
 public:
  // Listens on a free port of 127.0.0.1; every request is answered with
  // `page` as text/html.
  explicit LoopbackHttp(std::string page);
  ~LoopbackHttp();
  LoopbackHttp(const LoopbackHttp&) = delete;
  LoopbackHttp& operator=(const LoopbackHttp&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& path) const;
  // The request lines received so far ("GET /evil HTTP/1.1").
  std::vector<std::string> requests() const;
  // Answers a request for `path` (exactly, without its query) with a
  // redirect (302) to `location` instead of the page.
  void redirect(const std::string& path, const std::string& location);

 private:
  void serve();

  std::string page_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<std::pair<std::string, std::string>> redirects_;  // path, location
  std::thread thread_;
};

}  // namespace testing_support
