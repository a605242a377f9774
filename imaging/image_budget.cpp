// Image services: the work budget of a page's load, kept per thread in the
// processor time the loading thread has used since the load began, and a
// limit on the clock besides: a load that waits (a slow disk, a machine
// busy with other work) ends too.
#include <time.h>

#include <atomic>
#include <cstdint>
#include <limits>

#include "imaging/image_table.h"

namespace {

std::atomic<int64_t> g_budgetMs{kImgLoadBudgetMs};
std::atomic<int64_t> g_wallMs{kImgLoadWallMs};

int64_t Microseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The thread's processor time and the clock at which its load gives up
// (none before a load begins).
thread_local int64_t t_budgetEnd = std::numeric_limits<int64_t>::max();
thread_local int64_t t_wallEnd = std::numeric_limits<int64_t>::max();
thread_local bool t_spent = false;     // it has: the decoders stop, the load answers
thread_local bool t_timedOut = false;  // and it was the clock

}  // namespace

void imgSetLoadBudget(int64_t milliseconds) { g_budgetMs = milliseconds > 0 ? milliseconds : kImgLoadBudgetMs; }

void imgSetLoadWallLimit(int64_t milliseconds) { g_wallMs = milliseconds > 0 ? milliseconds : kImgLoadWallMs; }

int64_t imgLoadWallLimit() { return g_wallMs.load(); }

void imgBeginLoadBudget() {
  t_spent = false;
  t_timedOut = false;
  t_budgetEnd = Microseconds(CLOCK_THREAD_CPUTIME_ID) + g_budgetMs.load() * 1000;
  t_wallEnd = Microseconds(CLOCK_MONOTONIC) + g_wallMs.load() * 1000;
}

bool imgLoadBudgetSpent() {
  if (t_spent) return true;
  if (Microseconds(CLOCK_MONOTONIC) >= t_wallEnd) {
    t_spent = t_timedOut = true;
  } else if (Microseconds(CLOCK_THREAD_CPUTIME_ID) >= t_budgetEnd) {
    t_spent = true;
  }
  return t_spent;
}

int32_t imgBudgetFailure() { return t_timedOut ? IMGERR_TOO_SLOW : IMGERR_TOO_COMPLEX; }
