// A long test case that CTest runs as several processes side by side (the
// SPLIT of quillon_test): QUILLON_TEST_SHARD says which share this process
// takes, "<i>/<n>" counted from 1. Run by hand, without it, the case takes
// everything.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstdio>

namespace testing_support {

struct TestShard {
  size_t index = 0;  // from 0
  size_t count = 1;
  // Whether the item at `position` of the case's list is this process's.
  bool Takes(size_t position) const { return position % count == index; }
};

inline TestShard ThisTestShard() {
  TestShard shard;
  unsigned i = 0, n = 0;
  const char* text = std::getenv("QUILLON_TEST_SHARD");
  if (text && std::sscanf(text, "%u/%u", &i, &n) == 2 && n > 0 && i >= 1 && i <= n) {
    shard.index = i - 1;
    shard.count = n;
  }
  return shard;
}

}  // namespace testing_support
