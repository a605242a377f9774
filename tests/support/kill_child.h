// A piece of work killed at a chosen moment: run in a child process (fork)
// that tells the parent each step it has done, and killed with SIGKILL the
// moment the parent has heard of the chosen step, wherever the child then
// is. What the work left on disk is what a user's killed program leaves.
#pragma once

#include <functional>

namespace testing_support {

// Runs `work` in a child process; `work` calls the step function it is
// given after each unit of its work. The child is killed once it has told
// `killAt` steps (it goes on meanwhile, so the kill falls anywhere after
// that step); a child that ends first is waited for. True when the child
// was killed; false when it ended by itself (exit code in `exitCode`, 0
// when `work` returned, 1 when it threw).
bool runKilledAtStep(const std::function<void(const std::function<void()>& step)>& work, int killAt,
                     int* exitCode = nullptr);

}  // namespace testing_support
