// The command walk: every menu, toolbar and accelerator of the program with
// no textbase open, and of every built window kind on an open textbase, is
// asked which commands it offers; menus, toolbars and accelerators must
// agree, no command the command table marks unbuilt may be offered, and
// each offered command is pressed through the command route (its dialogs
// and message boxes cancelled by responders) from a fresh start. What it
// did is recorded and compared with the work the command table gives it: a
// command that does nothing the walk can see fails.
//
// A window kind counts as built once its view is no placeholder any more,
// and a command once its row is no longer CMD_UNBUILT: both join the walk
// by themselves.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/command_walk_fixture.h"

namespace commandwalk {
namespace {

TEST(CommandTable, EveryOfferedCommandHasOneRow) {
  // Rows do not overlap.
  const auto rows = fwCommandTable();
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_LE(rows[i].first, rows[i].last) << rows[i].first;
    for (size_t j = i + 1; j < rows.size(); ++j) {
      EXPECT_TRUE(rows[i].last < rows[j].first || rows[j].last < rows[i].first)
          << rows[i].first << " and " << rows[j].first << " overlap";
    }
  }
  // Every command of a menu resource, of the toolbar catalogue and of an
  // accelerator table has one.
  std::set<UINT> commands;
  std::function<void(const std::vector<MenuEntry>&)> collect = [&](const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
      if (entry.kind == MenuEntry::kPopup) collect(entry.entries);
      // The bars' placeholders name submenus, not commands.
      else if (entry.kind == MenuEntry::kItem && entry.id >= 0x8000) commands.insert(entry.id);
    }
  };
  for (UINT id = 0; id < 1000; ++id)
    if (const auto* entries = MenuResources::Program().Find(id)) collect(*entries);
  for (const ToolbarButton& button : fwToolbarCatalogue())
    if (button.command != ID_TOOLBAR_SEPARATOR) commands.insert(button.command);
  for (UINT table : {IDR_ACCEL_MAIN, IDR_ACCEL_REPORT})
    for (const auto& entry : CAcceleratorTable::Find(table)->Entries()) commands.insert(entry.command);
  ASSERT_GT(commands.size(), 200u);
  for (UINT id : commands) EXPECT_NE(fwFindCommand(id), nullptr) << "command " << id << " has no row";
}

TEST_F(CommandWalk, WithNoTextbaseOpen) {
  WalkPlace(kNoTextbase, true);
  for (const std::string& line : walked) std::printf("  %s\n", line.c_str());
}

TEST_F(CommandWalk, InEveryBuiltWindowKind) {
  const std::vector<UINT> kinds = BuiltKinds();
  ASSERT_FALSE(kinds.empty());
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), KIND_DISPLAY), kinds.end());
  // CTest walks the kinds in shards side by side, each kind in two halves
  // (its commands in turn): this process takes every n-th half. A kind's
  // presses cost unlike amounts (a window with a hosted page loads it again
  // for each), and in halves the costliest kinds, which come last, fall
  // one to a shard. Every shard still opens every kind first (BuiltKinds),
  // as some commands find what an earlier window left. Exit is still
  // pressed only in the last kind, by the shard of its half.
  constexpr size_t kParts = 2;
  const testing_support::TestShard shard = testing_support::ThisTestShard();
  for (size_t i = 0; i < kinds.size() * kParts; ++i)
    if (shard.Takes(i)) WalkPlace(kinds[i / kParts], kinds[i / kParts] == kinds.back(), i % kParts, kParts);
  for (const std::string& line : walked) std::printf("  %s\n", line.c_str());
}

}  // namespace
}  // namespace commandwalk
