// tbload under crashes and away from its build: a load killed part way
// leaves the previous textbase whole and its scratch file is gone after the
// next run; its messages have their texts wherever it runs.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/header.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "tests/engine/tbload_child.h"
#include "tests/engine/textbase_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TextbaseFixture;

std::vector<std::string> scratchFiles(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".loading-") != std::string::npos)
      found.push_back(entry.path().filename().string());
  return found;
}

int32_t liveRecords(TextbaseFixture& tb) {
  CDBCtx db;
  if (tb.Open(db, OPENF_READ_ONLY) != ST_OK) return -1;
  CFVDatabase& data = db.engPrimaryDBh()->Database();
  data.TotRecs();
  return data.getRecordTotal(1);
}

TEST(DamagedFiles, AKilledLoadLeavesThePreviousTextbaseAndNoScratchAfterTheNextRun) {
  TextbaseFixture tb;
  const std::string cbb = tb.dir().file("books.cbb");
  testing_support::writeFile(cbb, testing_support::kBooksDefinition);
  const auto records = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "Title=Book " + std::to_string(i) + "\nNotes=" + std::string(200, 'n') + "\n$\n";
    const std::string path = tb.dir().file("records-" + std::to_string(count) + ".dmp");
    testing_support::writeFile(path, text);
    return path;
  };
  const std::string few = records(5), many = records(4000);
  ASSERT_EQ(testing_support::waitForExit(testing_support::startTbload({cbb, few, tb.path()})), 0);
  ASSERT_EQ(liveRecords(tb), 5);
  int32_t expected = 5;
  int killed = 0;
  for (int kill = 0; kill < 8; ++kill) {
    SCOPED_TRACE(kill);
    const pid_t pid = testing_support::startTbload({cbb, many, tb.path()});
    // Killed once its scratch textbase is being written, at a different
    // moment each time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (scratchFiles(tb.folder()).empty() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(15 * kill));
    ::kill(pid, SIGKILL);
    const int status = testing_support::waitForExit(pid);
    const int32_t live = liveRecords(tb);
    if (status == 0) {
      expected = 4000;  // it finished first: then it replaced the textbase whole
    } else {
      EXPECT_EQ(status, -SIGKILL);
      ++killed;
      // Killed after it put the new textbase in place, it left that one whole.
      if (live == 4000) expected = 4000;
    }
    EXPECT_EQ(live, expected) << "the previous textbase (or the new one) is whole";
  }
  EXPECT_GT(killed, 0);
  ASSERT_EQ(testing_support::waitForExit(testing_support::startTbload({cbb, few, tb.path()})), 0);
  EXPECT_EQ(scratchFiles(tb.folder()), std::vector<std::string>{});
  EXPECT_EQ(liveRecords(tb), 5);
}

TEST(DamagedFiles, TbloadSaysWhyWhereverItRuns) {
  TextbaseFixture tb;
  const std::string copy = tb.dir().file("tbload");
  fs::copy_file(QUILLON_TBLOAD, copy);
  const std::string command = "env -u QUILLON_STRINGS " + copy + " " + tb.dir().file("missing.cbb") + " " +
                              tb.dir().file("none.dmp") + " " + tb.path() + " 2>&1";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, out)) text += buffer;
  EXPECT_NE(pclose(out), 0);
  EXPECT_NE(text.find("cannot read the structure definition: Error opening file " + tb.dir().file("missing.cbb")),
            std::string::npos)
      << text;
}

}  // namespace
