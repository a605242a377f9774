// The test SMTP server of the mail benchmarks: tests/mail/smtp_fixture.py
// (aiosmtpd) under the python3 that imports it, started on a free loopback
// port with the options given (none: every message saved in the folder as
// NNN.eml with its envelope NNN.env; "--mode discard": accepted and
// dropped) and ended by its PID.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bench {

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class SmtpServer {
 public:
  SmtpServer(const std::string& dir, const std::vector<std::string>& options) {
    std::vector<std::string> args = {MAIL_PYTHON, std::string(QUILLON_SOURCE_DIR) + "/tests/mail/smtp_fixture.py", dir};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, MAIL_PYTHON, nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    for (int i = 0; i < 600 && pid_ > 0 && port_ == 0; ++i) {
      const std::string text = readAll(dir + "/port");
      if (!text.empty()) port_ = static_cast<unsigned>(std::stoul(text));
      else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~SmtpServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  SmtpServer(const SmtpServer&) = delete;
  SmtpServer& operator=(const SmtpServer&) = delete;
  unsigned port() const { return port_; }

 private:
  pid_t pid_ = -1;
  unsigned port_ = 0;
};

}  // namespace bench
