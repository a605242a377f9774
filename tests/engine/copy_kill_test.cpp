// Copy Textbase killed while it runs, in a child process: nothing is left
// under the copy's name, and the next copy to that name (which meets what
// the killed one left aside) succeeds. The same test of a dead writer's
// leftovers serves files written aside (dumps, exports).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/textfile.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::TextbaseFixture;
namespace fs = std::filesystem;

constexpr int kCopiedRecords = 6000;

// Where the child is killed: as soon as its copy has begun writing, or
// with the copy whole and not yet renamed.
enum class KillAt { Writing, BeforeRename };

pid_t StartCopy(TextbaseFixture& tb, const std::string& target, KillAt at, int fd) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  CDBCtx db;
  if (tb.Open(db) != ST_OK) _exit(2);
  const auto held = [fd] {
    const char whole = 1;
    if (write(fd, &whole, 1) != 1) _exit(3);
    pause();
    return true;
  };
  if (at == KillAt::Writing)
    db.engPrimaryDBh()->Database().copyTextbase(target);
  else
    db.engPrimaryDBh()->Database().copyTextbase(target, held);
  _exit(0);
}

int32_t RecordsIn(TextbaseFixture& tb, const std::string& name) {
  CDBCtx db;
  if (tb.Open(db, 0, name) != ST_OK) return -1;
  return db.engPrimaryDBh()->Database().getHighestRecordID();
}

TEST(CopyKill, AKilledCopyLeavesNothingUnderItsNameAndARetrySucceeds) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    const std::string notes(400, 'n');
    for (int i = 0; i < kCopiedRecords; ++i)
      ASSERT_GT(TextbaseFixture::Write(db, {{"Title", "Record " + std::to_string(i)}, {"Notes", notes}}), 0);
  }
  const std::string target = tb.path("copy");
  const std::string aside = tCopyAsidePath(target);
  for (const KillAt at : {KillAt::Writing, KillAt::BeforeRename}) {
    SCOPED_TRACE(at == KillAt::Writing ? "killed while writing" : "killed before the rename");
    // A kill while writing lands as soon as the copy has put anything on
    // disk; a copy quicker than that (renamed before the kill) is run again.
    bool landed = false;
    for (int attempt = 0; attempt < 5 && !landed; ++attempt) {
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      const pid_t child = StartCopy(tb, target, at, fds[1]);
      close(fds[1]);
      if (at == KillAt::Writing) {
        std::error_code ec;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(fs::exists(aside, ec) && fs::file_size(aside, ec) > 0) && !fs::exists(target, ec) &&
               std::chrono::steady_clock::now() < deadline)
          std::this_thread::yield();
      } else {
        char whole = 0;
        ASSERT_EQ(read(fds[0], &whole, 1), 1) << "the copy did not finish its aside";
      }
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      close(fds[0]);
      landed = !fs::exists(target);
      if (!landed)
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(target + suffix);
    }
    EXPECT_TRUE(landed) << "a killed copy left a file under the copy's name";
    if (at == KillAt::BeforeRename) {
      EXPECT_TRUE(fs::exists(aside)) << "the whole copy waits aside";
    }

    // The retry meets what the killed one left and copies whole.
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    ASSERT_EQ(db.engPrimaryDBh()->Database().copyTextbase(target), ST_OK)
        << TextbaseFixture::ErrorText(tb.ctx(), &db);
    EXPECT_FALSE(fs::exists(aside));
    EXPECT_EQ(RecordsIn(tb, "copy"), kCopiedRecords);
    // A copy to a name that is taken is refused and touches nothing.
    EXPECT_NE(db.engPrimaryDBh()->Database().copyTextbase(target), ST_OK);
    uResetError(tb.ctx(), &db);
    EXPECT_EQ(RecordsIn(tb, "copy"), kCopiedRecords);
    dbCloseTextbase(db);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(target + suffix);
  }
}

TEST(CopyKill, ACopyRunningToTheSameNameIsNotTakenForALeftover) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    ASSERT_GT(TextbaseFixture::Write(db, {{"Title", "Walden"}}), 0);
  }
  const std::string target = tb.path("copy");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = StartCopy(tb, target, KillAt::BeforeRename, fds[1]);
  close(fds[1]);
  char whole = 0;
  ASSERT_EQ(read(fds[0], &whole, 1), 1);
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    EXPECT_NE(db.engPrimaryDBh()->Database().copyTextbase(target), ST_OK) << "the other copy is alive";
    uResetError(tb.ctx(), &db);
  }
  EXPECT_TRUE(fs::exists(tCopyAsidePath(target))) << "its aside is left to it";
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(fds[0]);
}

// A file written aside by a writer that died (a dump, an export) is
// removed by the next writer of the same name; one whose writer runs stays.
TEST(CopyKill, WhatADeadWriterLeftAsideGoesWithTheNextWriterOfTheName) {
  TextbaseFixture tb;
  const std::string target = tb.folder() + "out.dmp";
  const std::string prefix = ".out.dmp.tmp";
  const auto asides = [&] {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path()))
      if (entry.path().filename().string().starts_with(prefix)) out.push_back(entry.path().string());
    return out;
  };
  for (int round = 0; round < 3; ++round) {
    const pid_t child = fork();
    if (child == 0) {
      tagTFILE* file = tFileOpen(tb.ctx(), target, TFO_REPLACE);
      if (!file || txtfPutS("part of a dump\r\n", file) != ST_OK || tflush(file) != ST_OK) _exit(2);
      kill(getpid(), SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(asides().size(), 1u) << "round " << round;
  }
  tagTFILE* running = tFileOpen(tb.ctx(), target, TFO_REPLACE);
  ASSERT_NE(running, nullptr);
  const std::vector<std::string> ours = asides();
  ASSERT_EQ(ours.size(), 1u);
  const pid_t child = fork();
  if (child == 0) {
    tagTFILE* file = tFileOpen(tb.ctx(), target, TFO_REPLACE);
    _exit(file && txtfPutS("whole\r\n", file) == ST_OK && tclose(file) == ST_OK ? 0 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(asides(), ours);
  tdiscard(running);
  EXPECT_TRUE(asides().empty());
}

}  // namespace
