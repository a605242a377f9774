// A temporary folder for one test, removed with everything in it when the
// test ends. Every test that writes files writes them here.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Path of a file or folder inside the temporary folder.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The CTest run this process belongs to: QUILLON_TEST_RUN, which every test
// of a run carries (tests/support/test_run.cmake), or, for a test program
// run by itself, this process's own "<pid>.<start time>". A folder named
// for a run whose process has ended is of a dead run (scripts/left-behind).
std::string testRun();
// Makes a new temporary folder <base>/quillon-test-<run>-<kind>XXXXXX and
// returns its path; throws when it cannot. `base` is the temporary folder
// when empty (/tmp when that path is longer than 60 characters, so that
// sockets inside stay short); a server a test starts passes "/tmp", so that
// a test moving TMPDIR does not find the server's folder in its own. Every
// test folder is named so, so that what a run leaves behind is found and
// known as that run's (scripts/left-behind looks in both).
std::string makeRunFolder(const std::string& kind, const std::string& base = "");

// Whole contents of a file as bytes ("" when it can't be read).
std::string readFile(const std::string& path);
// Writes bytes to a file, replacing it.
void writeFile(const std::string& path, const std::string& bytes);
// The permission bits of a file (0777 at most); 0 when it does not exist.
unsigned fileMode(const std::string& path);

}  // namespace testing_support
