// A piece of work in a child process, killed at a chosen step.
#include "tests/support/kill_child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

bool runKilledAtStep(const std::function<void(const std::function<void()>& step)>& work, int killAt,
                     int* exitCode) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    int code = 0;
    try {
      work([fd = fds[1]] {
        const char one = 1;
        if (::write(fd, &one, 1) != 1) ::_exit(3);
      });
    } catch (...) {
      code = 1;
    }
    ::_exit(code);  // no destructor or handler of the parent's runs here
  }
  ::close(fds[1]);
  bool killed = false;
  int heard = 0;
  char got = 0;
  while (!killed && ::read(fds[0], &got, 1) == 1)
    if (++heard >= killAt) killed = ::kill(child, SIGKILL) == 0;
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return killed && WIFSIGNALED(status);
}

}  // namespace testing_support
