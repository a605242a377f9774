/*
 * Starts a Python script as a child process and builds loopback URLs from the port it prints. The
 * script gets a log path inside a new run folder, and Requests reads that file back line by line.
 * The destructor stops the child before deleting the folder.
 */
#include "tests/admin/link_server.h"

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace linktest {

LinkServer::LinkServer() {
  dir_ = testing_support::makeRunFolder("links-", "/tmp");
  int out[2];
  if (pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string python = LINK_PYTHON, script = LINK_SERVER_SCRIPT, log = dir_ + "/requests";
  char* argv[] = {python.data(), script.data(), log.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, python.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end still open, the read loop would never see end of file if the child
  // exited without printing a newline.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return;
  }
  pid_ = pid;
  // The first line of its output is its port.
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  // An empty line, as when the child exits early, parses to 0.
  port_ = static_cast<unsigned>(std::strtoul(line.c_str(), nullptr, 10));
}

LinkServer::~LinkServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Waiting reaps the child, so it can't still be writing when the folder is removed.
    waitpid(pid_, &status, 0);
  }
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

std::string LinkServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LinkServer::Requests() const {
  std::vector<std::string> lines;
  std::istringstream in(testing_support::readFile(dir_ + "/requests"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

unsigned ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port makes bind pick a free one, which getsockname then reports.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  unsigned port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  // Nothing ever listened on this port, so connections are refused unless another process takes
  // it.
  close(fd);
  return port;
}

}  // namespace linktest
