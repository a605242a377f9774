// The word lists' set of known tokens: what it holds after any mix of
// additions and removals (a removal moves later tokens of its run back, and
// a look-up that stopped early at the hole would miss a token held).
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "engine/src/index/token_set.h"

namespace {

TEST(TokenSet, HoldsWhatWasAddedAndNotRemovedThroughGrowthAndRemovals) {
  engine::TokenSet set;
  std::set<std::string> model;
  std::mt19937 rng(104);
  // Few distinct tokens for the operations, so that removals meet tokens
  // held and runs of taken slots form; enough to grow the slots twice.
  const auto token = [&] { return "21:w" + std::to_string(rng() % 3000); };
  for (int step = 0; step < 20000; ++step) {
    const std::string t = token();
    if (rng() % 3 == 0) {
      set.Erase(t);
      model.erase(t);
    } else if (!set.Contains(t)) {
      set.Insert(t);
      model.insert(t);
    }
    if (step % 1000 == 999)
      for (int n = 0; n < 3000; ++n) {
        const std::string probe = "21:w" + std::to_string(n);
        ASSERT_EQ(set.Contains(probe), model.count(probe) == 1) << probe << " at step " << step;
      }
  }
  set.Clear();
  EXPECT_FALSE(set.Contains(*model.begin()));
  set.Insert("");
  EXPECT_TRUE(set.Contains(""));
  EXPECT_FALSE(set.Contains("21:"));
}

}  // namespace
