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

// Whole contents of a file as bytes ("" when it can't be read).
std::string readFile(const std::string& path);
// Writes bytes to a file, replacing it.
void writeFile(const std::string& path, const std::string& bytes);
// The permission bits of a file (0777 at most); 0 when it does not exist.
unsigned fileMode(const std::string& path);

}  // namespace testing_support
