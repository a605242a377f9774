// Checked whole-file reads and the list of settings files found unreadable.
#include "platform/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <utility>

namespace platform {

namespace {

std::mutex unreadableMutex;
std::set<std::string> noted;               // every path ever noted: each is told once
std::vector<std::string> untold;           // noted since the last take

}  // namespace

FileRead readRegularFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // The system would read a name cut at its NUL byte: another file.
  if (path.empty() || path.find('\0') != std::string::npos) return FileRead::Unreadable;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Unreadable;
  if (!S_ISREG(info.st_mode)) return FileRead::NotAFile;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
  // fstat again: the name may have been replaced since.
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  char buffer[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (ok) return FileRead::Read;
  bytes.clear();
  return FileRead::Unreadable;
}

void noteUnreadableSettingsFile(const std::string& path) {
  std::lock_guard lock(unreadableMutex);
  if (noted.insert(path).second) untold.push_back(path);
}

std::vector<std::string> takeUnreadableSettingsFiles() {
  std::lock_guard lock(unreadableMutex);
  return std::exchange(untold, {});
}

}  // namespace platform
