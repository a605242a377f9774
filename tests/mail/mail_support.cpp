/*
 * Runs Python for the mail tests in two ways. A short script is run through the shell, its output
 * collected and, for a saved message, parsed into a ReadBack; bytes and decoded text cross that
 * pipe as hex so that blanks and line ends cannot break the fields. The SMTP server instead lives
 * as long as its SmtpFixture and shares a folder with it, where it leaves its port, the messages,
 * their envelopes and its events. Failures are reported to the running test, and the helpers then
 * return empty values instead of throwing.
 */
#include "tests/mail/mail_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>

namespace mail_test {

namespace {

// Inside single quotes the shell leaves all else alone, so only the quote itself needs care: it
// closes the string, adds an escaped quote and opens it again. it's becomes 'it'\''s'.
std::string quote(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

}  // namespace

std::string script(const std::string& name) { return std::string(MAIL_TEST_DIR) + "/" + name; }

std::string runPython(const std::vector<std::string>& args) {
  std::string command = quote(MAIL_PYTHON);
  for (const auto& arg : args) command += " " + quote(arg);
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return "";
  }
  // The output is read to its end before pclose; a script with more output than the pipe holds
  // would otherwise block. Only standard output is captured.
  std::string out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  int status = pclose(pipe);
  // The exit status means something only after a normal exit, so that is tested first; a script
  // ended by a signal fails too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << command << " failed: " << out;
    return "";
  }
  return out;
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // Unsigned, since a plain char may be negative from 0x80 on and would index before the table.
  // 0xc3 gives "c3".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string unhex(const std::string& text) {
  std::string out;
  // An odd last digit is ignored, and stoi throws on a pair that does not start with a hex digit.
  for (size_t i = 0; i + 1 < text.size(); i += 2) out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return out;
}

// Gives the first header of exactly this name, case included. An absent header and an empty one
// both give ""; headerCount tells them apart.
std::string ReadBack::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (key == name) return value;
  return "";
}

int ReadBack::headerCount(const std::string& name) const {
  int count = 0;
  for (const auto& entry : headers) count += entry.first == name;
  return count;
}

// Lines of read_message.py: "header <name> <hex value>", "tree <text>",
// "part <type> <hex file name> <hex bytes> <disposition> <charset>".
std::string lf(std::string text) {
  // Erasing the CR leaves the LF at the same place, where the search goes on. A CR without LF
  // stays.
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
  return text;
}

// When the script fails, its output is "" and the result stays empty.
ReadBack readMessage(const std::string& path) {
  ReadBack result;
  std::istringstream in(runPython({script("read_message.py"), path}));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "header") {
      std::string name, value;
      // An empty header value leaves nothing to read here, so value stays "".
      fields >> name >> value;
      result.headers.emplace_back(name, unhex(value));
    } else if (kind == "tree") {
      fields >> result.tree;
    } else if (kind == "part") {
      ReadBack::Part part;
      std::string name, bytes;
      fields >> part.type >> name >> bytes >> part.disposition >> part.charset;
      // The script writes "-" for an empty field, because reading by blanks would skip it and
      // shift the fields after it.
      part.fileName = unhex(name == "-" ? "" : name);
      part.bytes = unhex(bytes == "-" ? "" : bytes);
      if (part.disposition == "-") part.disposition.clear();
      if (part.charset == "-") part.charset.clear();
      result.parts.push_back(part);
    }
  }
  return result;
}

}  // namespace mail_test

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace mail_test {

// Returns once the server has written its port, or reports a failure if it ends early or takes
// longer than 30 seconds. The object exists either way, so the destructor still cleans up.
SmtpFixture::SmtpFixture(const std::vector<std::string>& options) {
  dir_ = testing_support::makeRunFolder("smtp-", "/tmp");
  std::vector<std::string> args = {MAIL_PYTHON, script("smtp_fixture.py"), dir_};
  args.insert(args.end(), options.begin(), options.end());
  // The pointers lead into the strings of args, which must not change until the spawn; the list
  // has to end in a null pointer.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, MAIL_PYTHON, nullptr, nullptr, argv.data(), environ) != 0) {
    ADD_FAILURE() << "cannot start the SMTP fixture";
    return;
  }
  pid_ = pid;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string text = testing_support::readFile(dir_ + "/port");
    if (!text.empty()) {
      port_ = static_cast<unsigned>(std::stoul(text));
      return;
    }
    int status = 0;
    // A server that has already ended is reaped here. Its PID may then be reused, so it is
    // forgotten and the destructor signals no other process.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ADD_FAILURE() << "the SMTP fixture did not start";
}

SmtpFixture::~SmtpFixture() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // The server ends within seconds of its signal; one that does not is
    // killed rather than left to hold the test (and the run) forever.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ADD_FAILURE() << "the SMTP fixture did not end on its signal";
        kill(pid_, SIGKILL);
        // Waits without a limit, as SIGKILL cannot be ignored, so that no zombie is left.
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Done after the server has ended, so that it cannot write into the folder during the removal.
  // Errors are ignored.
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

std::vector<std::string> SmtpFixture::messages() const {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir_, ec))
    if (entry.path().extension() == ".eml") found.push_back(entry.path().string());
  // A directory is listed in no fixed order; sorting the numbered names restores the order of
  // arrival.
  std::sort(found.begin(), found.end());
  return found;
}

std::string SmtpFixture::envelope(const std::string& message) const {
  // Swaps the four characters of the extension: 001.eml leads to 001.env.
  return testing_support::readFile(message.substr(0, message.size() - 4) + ".env");
}

std::string SmtpFixture::events() const { return testing_support::readFile(dir_ + "/events"); }

}  // namespace mail_test
