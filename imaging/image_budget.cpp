// Image services: the work budget of a page's load, kept per thread in the
// processor time the loading thread has used since the load began.
#include <time.h>

#include <atomic>
#include <cstdint>
#include <limits>

#include "imaging/image_table.h"

namespace {

std::atomic<int64_t> g_budgetMs{kImgLoadBudgetMs};

int64_t ThreadMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The thread's processor time at which its load gives up (none before a load begins).
thread_local int64_t t_budgetEnd = std::numeric_limits<int64_t>::max();
thread_local bool t_spent = false;  // it has: the decoders stop, the load answers too complex

}  // namespace

void imgSetLoadBudget(int64_t milliseconds) { g_budgetMs = milliseconds > 0 ? milliseconds : kImgLoadBudgetMs; }

void imgBeginLoadBudget() {
  t_spent = false;
  t_budgetEnd = ThreadMicroseconds() + g_budgetMs.load() * 1000;
}

bool imgLoadBudgetSpent() {
  if (!t_spent && ThreadMicroseconds() >= t_budgetEnd) t_spent = true;
  return t_spent;
}
