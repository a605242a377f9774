// The tests' loopback HTTP server.
#include "tests/support/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

LoopbackHttp::LoopbackHttp(std::string page) : page_(std::move(page)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("bind");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

// The flag is set before the join, as serve() leaves its loop only when it sees it. The listener
// is closed last, once no thread can still poll or accept on it.
LoopbackHttp::~LoopbackHttp() {
  stopping_ = true;
  thread_.join();
  ::close(listener_);
}

std::string LoopbackHttp::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackHttp::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// Redirects may be added while the server runs: serve() reads the list under the same mutex for
// each request.
void LoopbackHttp::redirect(const std::string& path, const std::string& location) {
  std::lock_guard<std::mutex> lock(mutex_);
  redirects_.emplace_back(path, location);
}

void LoopbackHttp::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    // The wait ends after 50 ms even with no client, so that stopping_ is looked at again and the
    // destructor's join is not held up by an idle server.
    if (::poll(&waiting, 1, 50) <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // The request's head; its first line is what was asked for.
    std::string head;
    char buffer[4096];
    // A head may come in several pieces, so reading goes on until its blank line, the size limit,
    // two seconds of silence or the client's end. What has come by then is still answered.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      pollfd reading{client, POLLIN, 0};
      if (::poll(&reading, 1, 2000) <= 0) break;
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      head.append(buffer, static_cast<size_t>(got));
    }
    if (!head.empty()) {
      const std::string line = head.substr(0, head.find("\r\n"));
      // The path asked for: the line's second word, without its query.
      const size_t start = line.find(' ') + 1;
      // For "GET /evil?x=1 HTTP/1.1" start is 4 and the next blank is at 13, so 9 characters are
      // taken: "/evil?x=1". The next line cuts that to "/evil".
      std::string path = line.substr(start, line.find(' ', start) - start);
      path = path.substr(0, path.find('?'));
      std::string location;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the answer is sent, so a client that has its answer finds its line in
        // requests().
        requests_.push_back(line);
        // The loop runs to the end, so the redirect added last for a path wins.
        for (const auto& [from, to] : redirects_)
          if (from == path) location = to;
      }
      const std::string answer =
          location.empty()
              ? "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                    std::to_string(page_.size()) + "\r\nConnection: close\r\n\r\n" + page_
              : "HTTP/1.1 302 Found\r\nLocation: " + location +
                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      size_t sent = 0;
      while (sent < answer.size()) {
        // MSG_NOSIGNAL turns a write to a client that has gone into an error; SIGPIPE would by
        // default end the whole test process.
        const ssize_t wrote = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) break;
        sent += static_cast<size_t>(wrote);
      }
    }
    ::close(client);
  }
}

}  // namespace testing_support
