// Replacing settings files: a write that fails or is killed midway leaves the
// old file whole, never a half-written or lost one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/profile/private_profile.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

std::vector<std::string> filesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(AtomicFile, FailureBeforeTheRenameKeepsTheOldFile) {
  TempDir dir;
  std::string path = dir.file("trellic.ini");
  writeFile(path, "[Main]\nA=1\n");
  std::string tempSeen;
  platform::setAtomicWriteHookForTesting([&](const std::string& temp) {
    tempSeen = readFile(temp);  // the new contents are complete at this point
    return false;
  });
  bool written = WritePrivateProfileString("Main", "B", "2", path);
  platform::setAtomicWriteHookForTesting({});

  EXPECT_FALSE(written);
  EXPECT_EQ(tempSeen, "[Main]\nA=1\nB=2\n");
  EXPECT_EQ(readFile(path), "[Main]\nA=1\n");
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"trellic.ini"});  // no temporary left
}

// A writer killed at any moment: the file always holds one version whole.
TEST(AtomicFile, WriterKilledMidwayLeavesOneWholeVersion) {
  TempDir dir;
  std::string path = dir.file("big.ini");
  const std::string first = "[Main]\nValue=" + std::string(400000, 'a') + "\n";
  const std::string second = "[Main]\nValue=" + std::string(300000, 'b') + "\n";
  writeFile(path, first);
  for (int round = 0; round < 12; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) platform::writeFileAtomically(path, i % 2 ? first : second);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + round * 2));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::string now = readFile(path);
    EXPECT_TRUE(now == first || now == second) << "round " << round << ": " << now.size() << " bytes";
  }
  // Whatever temporaries the kills left, the next write still works.
  EXPECT_TRUE(WritePrivateProfileString("Main", "Value", "small", path));
  EXPECT_EQ(readFile(path), "[Main]\nValue=small\n");
}

// The settings file holds a mail password: a rewrite must not widen access.
TEST(AtomicFile, KeepsPermissionsAndFollowsLinks) {
  TempDir dir;
  std::string path = dir.file("private.ini");
  writeFile(path, "[Mail]\n");
  chmod(path.c_str(), 0600);
  std::filesystem::create_symlink(path, dir.file("link.ini"));
  ASSERT_TRUE(platform::writeFileAtomically(dir.file("link.ini"), "[Mail]\nSMTPPassword=x\n"));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(readFile(path), "[Mail]\nSMTPPassword=x\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.ini")));
}

}  // namespace
