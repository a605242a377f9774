#include "tests/support/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace testing_support {

std::string testRun() {
  const char* run = std::getenv("QUILLON_TEST_RUN");
  if (run && std::regex_match(run, std::regex("[0-9]+\\.[0-9]+"))) return run;
  // Field 22 of /proc/self/stat, counted after the command's closing bracket.
  std::string stat = readFile("/proc/self/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  return std::to_string(::getpid()) + "." + field;
}

std::string makeRunFolder(const std::string& kind, const std::string& base) {
  std::filesystem::path in = base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base);
  if (in.string().size() > 60) in = "/tmp";
  std::string pattern = (in / ("quillon-test-" + testRun() + "-" + kind + "XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed: " + pattern);
  return pattern;
}

TempDir::TempDir() : path_(makeRunFolder("")) {}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

unsigned fileMode(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

}  // namespace testing_support
