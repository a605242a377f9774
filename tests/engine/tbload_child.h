// Test support for engine tests that run tbload (the build's, named by
// QUILLON_TBLOAD) in a child process, to kill it or to see it fail.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Starts tbload on the arguments, without the string tables' environment
// and with its output discarded, with `environment` ({name, value} pairs)
// added to its environment; the child's id.
inline pid_t startTbload(const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  unsetenv("QUILLON_STRINGS");
  for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> argv;
  const std::string program = QUILLON_TBLOAD;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  freopen("/dev/null", "w", stdout);
  freopen("/dev/null", "w", stderr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// Waits for a child: its exit code, or minus the signal that ended it.
inline int waitForExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace testing_support
