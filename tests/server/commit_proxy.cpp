// Server tests: the proxy that breaks a connection at its COMMIT
// (commit_proxy.h).
#include "tests/server/commit_proxy.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string_view>

namespace testing_support {

namespace {

constexpr char kSocketName[] = "/.s.PGSQL.5432";

uint32_t be32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Takes the complete messages at the front of `buffer`: a typed message
// is its type byte and a length that counts itself; the client's first
// (the start-up, or a cancel request) has no type byte.
bool nextMessage(std::string& buffer, bool untyped, std::string& message) {
  const size_t head = untyped ? 0 : 1;
  if (buffer.size() < head + 4) return false;
  const size_t size = head + be32(buffer.data() + head);
  if (buffer.size() < size) return false;
  message = buffer.substr(0, size);
  buffer.erase(0, size);
  return true;
}

// The text of a query ('Q') or of a statement parsed ('P': its name, then
// its text); empty for any other message.
std::string_view queryText(const std::string& message) {
  if (message.empty() || (message[0] != 'Q' && message[0] != 'P')) return {};
  std::string_view body(message.data() + 5, message.size() - 5);
  if (message[0] == 'P') body.remove_prefix(std::min(body.size(), body.find('\0') + 1));
  return body.substr(0, body.find('\0'));
}

bool startsWith(std::string_view text, std::string_view word) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}

}  // namespace

CommitProxy::CommitProxy(std::string serverFolder) : serverFolder_(std::move(serverFolder)) {}

CommitProxy::~CommitProxy() {
  if (wake_[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
  }
  if (listening_.joinable()) listening_.join();
  // No relay begins now; those running end at the wake.
  std::vector<std::thread> relays;
  {
    std::lock_guard lock(mutex_);
    relays.swap(relays_);
  }
  for (std::thread& t : relays) t.join();
  if (listener_ >= 0) ::close(listener_);
  for (int fd : wake_)
    if (fd >= 0) ::close(fd);
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

bool CommitProxy::Start(std::string& why) {
  // The socket's path must stay short (the system's limit is 107 bytes).
  std::string pattern = "/tmp/quillon-px.XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    why = "no temporary folder";
    return false;
  }
  folder_ = pattern;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = folder_ + kSocketName;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    why = std::string("the proxy cannot listen: ") + std::strerror(errno);
    return false;
  }
  // Whoever runs the server (nobody, under root) connects through it too.
  ::chmod(folder_.c_str(), 0777);
  ::chmod(path.c_str(), 0777);
  listening_ = std::thread([this] { Listen(); });
  return true;
}

std::string CommitProxy::Through(std::string conninfo) const {
  const std::string host = "host=" + serverFolder_;
  if (const size_t at = conninfo.find(host); at != std::string::npos)
    conninfo.replace(at, host.size(), "host=" + folder_);
  return conninfo;
}

void CommitProxy::Arm(Drop drop, std::string marker, bool refuseAfter) {
  std::lock_guard lock(mutex_);
  armed_ = true;
  drop_ = drop;
  marker_ = std::move(marker);
  refuseAfter_ = refuseAfter;
  acted_ = false;
}

bool CommitProxy::TakeArm(Drop& drop) {
  std::lock_guard lock(mutex_);
  if (!armed_) return false;
  armed_ = false;
  drop = drop_;
  if (refuseAfter_) refuse_ = true;
  return true;
}

void CommitProxy::Listen() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    if (refuse_) {
      ::close(client);
      continue;
    }
    std::lock_guard lock(mutex_);
    relays_.emplace_back([this, client] { Relay(client); });
  }
}

void CommitProxy::Relay(int client) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = serverFolder_ + kSocketName;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (server >= 0) ::close(server);
    ::close(client);
    return;
  }
  std::string fromClient, fromServer, message;
  bool startup = true;       // the client's next message has no type byte
  bool marked = false;       // the open transaction ran a statement with the marker
  bool awaitCommit = false;  // the armed COMMIT went: its answer is dropped
  char chunk[65536];
  for (;;) {
    pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[2].revents) break;
    if (fds[0].revents) {
      const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      fromClient.append(chunk, static_cast<size_t>(n));
      bool cut = false;
      while (!cut && nextMessage(fromClient, startup, message)) {
        // A start-up message (protocol 3.0) ends the untyped ones.
        if (startup && message.size() >= 8 && be32(message.data() + 4) == 196608) startup = false;
        const std::string_view text = queryText(message);
        if (!text.empty()) {
          std::string marker;
          {
            std::lock_guard lock(mutex_);
            marker = marker_;
          }
          if (!marker.empty() && text.find(marker) != std::string_view::npos) marked = true;
          Drop drop;
          if (startsWith(text, "COMMIT") && marked && TakeArm(drop)) {
            if (drop == Drop::kCommit) {
              acted_ = true;
              cut = true;
              break;
            }
            awaitCommit = true;
          }
          if (startsWith(text, "COMMIT") || startsWith(text, "ROLLBACK") || startsWith(text, "END")) marked = false;
        }
        if (!writeAll(server, message.data(), message.size())) cut = true;
      }
      if (cut) break;
    }
    if (fds[1].revents) {
      const ssize_t n = ::recv(server, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      fromServer.append(chunk, static_cast<size_t>(n));
      bool cut = false;
      while (!cut && nextMessage(fromServer, false, message)) {
        if (awaitCommit) {
          // The server's answer to the COMMIT (its tag, or an error) is the
          // last it gives: the connection goes with it unsent.
          const std::string_view body(message.data() + 5, message.size() - 5);
          if ((message[0] == 'C' && (startsWith(body, "COMMIT") || startsWith(body, "ROLLBACK"))) ||
              message[0] == 'E') {
            acted_ = true;
            cut = true;
          }
          continue;
        }
        if (!writeAll(client, message.data(), message.size())) cut = true;
      }
      if (cut) break;
    }
  }
  ::close(server);
  ::close(client);
}

}  // namespace testing_support
