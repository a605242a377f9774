// Atomic replacement of a file: temporary file, fsync, rename, fsync folder.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>

namespace platform {

namespace {

std::mutex hookMutex;
std::function<bool(const std::string&)> writeHook;

bool runHook(const std::string& tempPath) {
  std::lock_guard lock(hookMutex);
  return !writeHook || writeHook(tempPath);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Opens a new, uniquely named file beside `target`. Created with 0666 (less
// what `maxMode` leaves out) so the process's umask applies as it would to
// any new file.
int createTemporary(const std::filesystem::path& target, std::string& tempPath, unsigned maxMode) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = (target.parent_path() /
                ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                 std::to_string(counter++)))
                   .string();
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666 & maxMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void syncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes, unsigned maxMode) {
  std::error_code error;
  std::filesystem::path target = path;
  if (std::filesystem::is_symlink(target, error)) {
    target = std::filesystem::weakly_canonical(target, error);
    if (error) return false;
  }

  struct stat old {};
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0 ||
                 ::access(target.c_str(), W_OK) != 0))
    return false;

  std::string tempPath;
  int fd = createTemporary(target, tempPath, maxMode);
  if (fd < 0) return false;
  // The permissions are final before the first byte.
  bool ok = (!exists || ::fchmod(fd, old.st_mode & 07777 & maxMode) == 0) && writeAll(fd, bytes) &&
            ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && runHook(tempPath) && ::rename(tempPath.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tempPath.c_str());
    return false;
  }
  syncFolder(target.parent_path());
  return true;
}

void setAtomicWriteHookForTesting(std::function<bool(const std::string&)> hook) {
  std::lock_guard lock(hookMutex);
  writeHook = std::move(hook);
}

}  // namespace platform
