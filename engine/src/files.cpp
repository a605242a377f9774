// Engine files: opening, buffered writing, reading and closing files, and
// the file utilities that change the disk.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/src/file_state.h"
#include "engine/src/raise.h"

using engine::raiseSysError;
using engine::TFileState;

tagTFILE::tagTFILE() : state(std::make_unique<TFileState>()) {}
tagTFILE::~tagTFILE() = default;

namespace {

constexpr size_t kWriteBuffer = 64 * 1024;

// Verification tag: magic, kind (16 bits), version (16 bits), 8 bytes of zero.
constexpr char kTagMagic[4] = {'Q', 'L', 'N', '\x1A'};
constexpr size_t kTagSize = 16;

void fail(tagTFILE* f, uint16_t type, int e) { raiseSysError(*f->errors, type, e, f->path); }

// Hands the buffered bytes to the system. A failure marks the handle: its
// later writes fail at once and tclose reports it.
bool flushOut(tagTFILE* f) {
  TFileState& s = *f->state;
  size_t done = 0;
  while (done < s.out.size()) {
    const ssize_t n = ::write(s.fd, s.out.data() + done, s.out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(f, ERRT_WRITE, n == 0 ? ENOSPC : errno);
      s.writeFailed = true;
      s.out.clear();
      return false;
    }
    done += static_cast<size_t>(n);
  }
  s.out.clear();
  return true;
}

tagTFILE* openDescriptor(CTX& ctx, int fd, std::string path, int mode) {
  auto* f = new tagTFILE;
  f->path = std::move(path);
  f->ctx = &ctx;
  f->errors = &ctx.errorDesc;
  f->state->fd = fd;
  f->state->mode = mode;
  return f;
}

int openFlags(int mode) {
  switch (mode) {
    case TFO_APPEND: return O_WRONLY | O_CREAT | O_APPEND;
    case TFO_UPDATE: return O_RDWR;
    case TFO_CREATE: case TFO_REPLACE: return O_WRONLY | O_CREAT | O_TRUNC;
    case TFO_READ: return O_RDONLY;
    default: return -1;
  }
}

// --- files written aside (TFO_REPLACE, tReplaceFileWhole) ---

std::mutex replaceHookMutex;
std::function<bool(const std::string&)> replaceHook;

bool runReplaceHook(const std::string& tempPath) {
  std::lock_guard lock(replaceHookMutex);
  return !replaceHook || replaceHook(tempPath);
}

// A new file to be written aside of `path`. `fd` is -1 with `error` set
// when it cannot be made; `inPlace` says the name is not a regular file
// and is to be written as it is.
struct Aside {
  std::string target;  // `path` with a symbolic link followed
  std::string temp;
  int fd = -1;
  int error = 0;
  bool inPlace = false;
};

// The process whose id an aside's name carries is running (or may be: one
// of another user answers EPERM).
bool processRuns(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes what writers of `target` that died left aside: the hidden files
// openAside names for it, whose process is gone and whose lock no one
// holds (the test the next copy makes of what a dead copy left).
void removeDeadAsides(const std::filesystem::path& target) {
  const std::string prefix = "." + target.filename().string() + ".tmp";
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    // "<pid>-<n>" and nothing else after the prefix.
    const std::string_view tail = std::string_view(name).substr(prefix.size());
    const size_t dash = tail.find('-');
    const auto digits = [](std::string_view part) {
      return !part.empty() && part.size() <= 10 &&
             std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (dash == std::string_view::npos || !digits(tail.substr(0, dash)) || !digits(tail.substr(dash + 1))) continue;
    const long pid = std::stol(std::string(tail.substr(0, dash)));
    if (pid <= 0 || pid > INT_MAX || processRuns(static_cast<pid_t>(pid))) continue;
    bool held = false;
    const int fd = engine::claimScratchFile(it->path().string(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0, held);
    if (fd < 0) continue;
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ::unlink(it->path().c_str());
    ::close(fd);
  }
}

// `removeLeftovers`: first remove what writers of the same name that died
// left aside.
Aside openAside(const std::string& path, unsigned maxMode, bool removeLeftovers = false) {
  Aside a;
  std::error_code ec;
  std::filesystem::path target = path;
  if (std::filesystem::is_symlink(target, ec)) {
    target = std::filesystem::weakly_canonical(target, ec);
    if (ec) {
      a.error = ec.value();
      return a;
    }
  }
  a.target = target.string();
  struct stat old{};
  const bool exists = ::stat(a.target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    a.inPlace = true;
    a.error = S_ISDIR(old.st_mode) ? EISDIR : 0;
    return a;
  }
  // root may write any file: a file without a write permission bit is
  // read-only for everyone.
  if (exists && ((old.st_mode & 0222) == 0 || ::access(a.target.c_str(), W_OK) != 0)) {
    a.error = EACCES;
    return a;
  }
  if (removeLeftovers) removeDeadAsides(target);
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    a.temp = (target.parent_path() / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                                      std::to_string(counter++)))
                 .string();
    // 0666 so that the umask applies as to any new file.
    do a.fd = ::open(a.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666 & maxMode);
    while (a.fd < 0 && errno == EINTR);
    if (a.fd >= 0 || errno != EEXIST) break;
  }
  if (a.fd < 0) {
    a.error = errno;
    return a;
  }
  // Held while it is written, so that no later writer takes it for a dead
  // one's (its name's process running says as much where locks do not
  // work: the lock is not needed to go on).
  ::flock(a.fd, LOCK_EX | LOCK_NB);
  // The permissions are final before the first byte.
  if (exists && ::fchmod(a.fd, old.st_mode & 07777 & maxMode) != 0) {
    a.error = errno;
    ::close(a.fd);
    ::unlink(a.temp.c_str());
    a.fd = -1;
  }
  return a;
}

void syncFolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Flushes the written file to disk, closes it and renames it over its
// target; on any failure removes it. 0, or the system's error number.
int commitAside(int fd, const std::string& temp, const std::string& target, bool keep) {
  int error = 0;
  if (keep && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (keep && !error && !runReplaceHook(temp)) error = EIO;
  if (keep && !error && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (!keep || error) {
    ::unlink(temp.c_str());
    return error;
  }
  syncFolderOf(target);
  return 0;
}

}  // namespace

tagTFILE* tFileOpen(CTX& ctx, const std::string& path, int mode) {
  if (mode == TFO_REPLACE) {
    Aside a = openAside(path, 07777, true);
    if (a.fd >= 0) {
      tagTFILE* f = openDescriptor(ctx, a.fd, path, mode);
      f->state->asideTarget = std::move(a.target);
      f->state->asidePath = std::move(a.temp);
      return f;
    }
    if (!a.inPlace || a.error) {
      raiseSysError(ctx.errorDesc, ERRT_OPEN, a.error ? a.error : EIO, path);
      return nullptr;
    }
  }
  const int flags = openFlags(mode);
  if (flags < 0) {
    raiseSysError(ctx.errorDesc, ERRT_OPEN, EINVAL, path);
    return nullptr;
  }
  // A file read is opened without waiting (a pipe would wait for a writer)
  // and must be a regular file: a folder or a device where a file should
  // be cannot be read by the software.
  const bool reading = mode == TFO_READ;
  int fd;
  do fd = ::open(path.c_str(), flags | O_CLOEXEC | (reading ? O_NONBLOCK : 0), 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    raiseSysError(ctx.errorDesc, ERRT_OPEN, errno, path);
    return nullptr;
  }
  struct stat st{};
  const bool known = ::fstat(fd, &st) == 0;
  if (known && (S_ISDIR(st.st_mode) || (reading && !S_ISREG(st.st_mode)))) {
    ::close(fd);
    raiseSysError(ctx.errorDesc, ERRT_UNREADABLE, 0, path);
    return nullptr;
  }
  if (reading) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return openDescriptor(ctx, fd, path, mode);
}

tagTFILE* tTBFileOpen(CTX& ctx, std::string_view folder, std::string_view name, int kind, int mode) {
  std::string path;
  if (tcatfname(name, folder, kind, path) != ST_OK) {
    raiseSysError(ctx.errorDesc, ERRT_OPEN, EINVAL, std::string(name));
    return nullptr;
  }
  tagTFILE* f = tFileOpen(ctx, path, mode);
  if (f) f->kind = kind;
  return f;
}

tagTFILE* tTempFileOpen(CTX& ctx, std::string_view folder, int kind, uint32_t flags) {
  std::string name;
  if (tcatfname("quillon-XXXXXX", "", kind, name) != ST_OK) name = "quillon-XXXXXX";
  std::string path;
  tcatfname(name, folder.empty() ? uGetTempPath() : folder, FK_AS_GIVEN, path);
  std::vector<char> buf(path.begin(), path.end());
  buf.push_back('\0');
  const int suffix = static_cast<int>(name.size() - name.find("XXXXXX") - 6);
  const int fd = ::mkostemps(buf.data(), suffix, O_CLOEXEC);
  if (fd < 0) {
    raiseSysError(ctx.errorDesc, ERRT_OPEN, errno, path);
    return nullptr;
  }
  tagTFILE* f = openDescriptor(ctx, fd, buf.data(), TFO_UPDATE);
  f->kind = kind;
  f->state->deleteOnClose = (flags & TEMPF_DELETE_ON_CLOSE) != 0;
  return f;
}

tagTFILE* tTempFileOpen(CTX& ctx, int kind, uint32_t flags) { return tTempFileOpen(ctx, "", kind, flags); }

tagTFILE* tOpenDebugFileEx(CTX& ctx, std::string_view name, std::string_view folder, int mode) {
  std::string path;
  tcatfname(name, folder, FK_AS_GIVEN, path);
  // A debug file that cannot be made is skipped silently: leave no error.
  ERRORDESC saved = ctx.errorDesc;
  tagTFILE* f = tFileOpen(ctx, path, mode == 1 ? TFO_APPEND : TFO_CREATE);
  ctx.errorDesc = saved;
  return f;
}

tagTFILE* tOpenDebugFile(CTX& ctx, std::string_view name, int mode) {
  return tOpenDebugFileEx(ctx, name, uGetTempPath(), mode);
}

STATUS tLockExclusive(tagTFILE* f) {
  if (!f) return ST_FAIL;
  int result;
  do result = ::flock(f->state->fd, LOCK_EX | LOCK_NB);
  while (result != 0 && errno == EINTR);
  if (result == 0) return ST_OK;
  // EBUSY is what the system codes call a sharing violation.
  fail(f, ERRT_LOCK, errno == EWOULDBLOCK ? EBUSY : errno);
  return ST_FAIL;
}

namespace {

STATUS closeFile(tagTFILE* f, bool keep) {
  TFileState& s = *f->state;
  const bool aside = !s.asidePath.empty();
  bool ok = (aside && !keep) || s.out.empty() || flushOut(f);
  if (aside) {
    ok = ok && !s.writeFailed;
    if (const int error = commitAside(s.fd, s.asidePath, s.asideTarget, keep && ok); error && keep && ok) {
      fail(f, ERRT_WRITE, error);
      ok = false;
    }
    delete f;
    return ok ? ST_OK : ST_FAIL;
  }
  if (::close(s.fd) != 0) {
    fail(f, ERRT_CLOSE, errno);
    ok = false;
  }
  if (s.deleteOnClose) ::unlink(f->path.c_str());
  ok = ok && !s.writeFailed;
  delete f;
  return ok ? ST_OK : ST_FAIL;
}

}  // namespace

int engine::claimScratchFile(const std::string& path, int flags, unsigned mode, bool& held) {
  held = false;
  int fd;
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  int locked;
  do locked = ::flock(fd, LOCK_EX | LOCK_NB);
  while (locked != 0 && errno == EINTR);
  if (locked == 0) return fd;
  held = true;
  ::close(fd);
  return -1;
}

STATUS tclose(tagTFILE* f) { return f ? closeFile(f, true) : ST_OK; }

void tdiscard(tagTFILE* f) {
  if (f) closeFile(f, false);
}

bool tWritesAside(const tagTFILE* f) { return f && !f->state->asidePath.empty(); }

int tReplaceFileWhole(const std::string& path, std::string_view bytes, unsigned maxMode) {
  Aside a = openAside(path, maxMode);
  if (a.fd < 0) return a.error ? a.error : EINVAL;
  int error = 0;
  while (!bytes.empty() && !error) {
    const ssize_t n = ::write(a.fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n == 0 ? ENOSPC : errno;
    else bytes.remove_prefix(static_cast<size_t>(n));
  }
  const int committed = commitAside(a.fd, a.temp, a.target, error == 0);
  return error ? error : committed;
}

void tSetReplaceHookForTesting(std::function<bool(const std::string&)> hook) {
  std::lock_guard lock(replaceHookMutex);
  replaceHook = std::move(hook);
}

STATUS twrite(tagTFILE* f, const void* data, size_t size) {
  TFileState& s = *f->state;
  if (s.writeFailed) return ST_FAIL;
  if (s.mode == TFO_READ) {
    fail(f, ERRT_WRITE, EBADF);
    s.writeFailed = true;
    return ST_FAIL;
  }
  s.out.append(static_cast<const char*>(data), size);
  if (s.out.size() >= kWriteBuffer && !flushOut(f)) return ST_FAIL;
  return ST_OK;
}

int64_t tread(tagTFILE* f, void* data, size_t size) {
  TFileState& s = *f->state;
  if (!s.out.empty() && !flushOut(f)) return -1;
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(s.fd, static_cast<char*>(data) + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail(f, ERRT_READ, errno);
      return -1;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(got);
}

STATUS tseek(tagTFILE* f, int64_t offset, int whence) {
  TFileState& s = *f->state;
  if (!s.out.empty() && !flushOut(f)) return ST_FAIL;
  if (::lseek(s.fd, offset, whence) < 0) {
    fail(f, ERRT_SEEK, errno);
    return ST_FAIL;
  }
  // Text read ahead belongs to the old position.
  s.raw.clear();
  s.text.clear();
  s.textPos = 0;
  s.rawEof = false;
  return ST_OK;
}

int64_t tlength(tagTFILE* f) {
  TFileState& s = *f->state;
  if (!s.out.empty() && !flushOut(f)) return -1;
  struct stat st{};
  if (::fstat(s.fd, &st) != 0) {
    fail(f, ERRT_READ, errno);
    return -1;
  }
  return st.st_size;
}

STATUS ttruncate(tagTFILE* f, int64_t length) {
  TFileState& s = *f->state;
  if (!s.out.empty() && !flushOut(f)) return ST_FAIL;
  if (::ftruncate(s.fd, length) != 0) {
    fail(f, ERRT_WRITE, errno);
    s.writeFailed = true;
    return ST_FAIL;
  }
  return ST_OK;
}

STATUS tflush(tagTFILE* f) {
  if (!f->state->out.empty() && !flushOut(f)) return ST_FAIL;
  return f->state->writeFailed ? ST_FAIL : ST_OK;
}

bool tnospace(tagTFILE* f) { return tflush(f) != ST_OK; }

uint16_t tVerificationVersion(int kind) { return kind == FK_MENU_SCREEN ? 2 : 1; }

STATUS tWriteVerificationTag(tagTFILE* f, int kind) {
  unsigned char tag[kTagSize] = {};
  std::memcpy(tag, kTagMagic, sizeof kTagMagic);
  const uint16_t version = tVerificationVersion(kind);
  tag[4] = static_cast<unsigned char>(kind & 0xFF);
  tag[5] = static_cast<unsigned char>((kind >> 8) & 0xFF);
  tag[6] = static_cast<unsigned char>(version & 0xFF);
  tag[7] = static_cast<unsigned char>(version >> 8);
  return twrite(f, tag, sizeof tag);
}

STATUS tReadVerificationTag(tagTFILE* f, int kind, uint16_t& version) {
  unsigned char tag[kTagSize];
  const int64_t n = tread(f, tag, sizeof tag);
  if (n < 0) return ST_FAIL;
  if (n < static_cast<int64_t>(kTagSize)) {
    raiseSysError(*f->errors, ERRT_PAST_EOF, 0, f->path);
    return ST_FAIL;
  }
  const int tagKind = tag[4] | (tag[5] << 8);
  // A menu-screen file may be one of the older kind and the reverse.
  const bool sameKind = tagKind == kind || (tagKind == FK_MENU_SCREEN && kind == FK_OLD_MENU_SCREEN) ||
                        (tagKind == FK_OLD_MENU_SCREEN && kind == FK_MENU_SCREEN);
  if (std::memcmp(tag, kTagMagic, sizeof kTagMagic) != 0 || !sameKind) {
    raiseSysError(*f->errors, ERRT_INVALID, 0, f->path);
    return ST_FAIL;
  }
  version = static_cast<uint16_t>(tag[6] | (tag[7] << 8));
  return ST_OK;
}

STATUS tdelete(CTX& ctx, const std::string& path) {
  if (::unlink(path.c_str()) != 0) {
    raiseSysError(ctx.errorDesc, ERRT_DELETE, errno, path);
    return ST_FAIL;
  }
  return ST_OK;
}

STATUS tcopy3(CTX& ctx, const std::string& from, const std::string& to, int replace) {
  if (!replace && texist(to)) {
    raiseSysError(ctx.errorDesc, ERRT_OPEN, EEXIST, to);
    return ST_FAIL;
  }
  tagTFILE* in = tFileOpen(ctx, from, TFO_READ);
  if (!in) return ST_FAIL;
  tagTFILE* out = tFileOpen(ctx, to, TFO_CREATE);
  if (!out) {
    tclose(in);
    return ST_FAIL;
  }
  std::vector<char> buf(kWriteBuffer);
  bool ok = true;
  for (;;) {
    const int64_t n = tread(in, buf.data(), buf.size());
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (twrite(out, buf.data(), static_cast<size_t>(n)) != ST_OK) {
      ok = false;
      break;
    }
  }
  tclose(in);
  ok = tclose(out) == ST_OK && ok;
  // Never leave half a copy behind (but only ever remove a plain file).
  struct stat st{};
  if (!ok && ::stat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(to.c_str());
  return ok ? ST_OK : ST_FAIL;
}

STATUS tRenameFile(CTX& ctx, const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    raiseSysError(ctx.errorDesc, ERRT_RENAME, errno, from);
    return ST_FAIL;
  }
  return ST_OK;
}

std::string tCopyAsidePath(std::string_view path) { return std::string(path) + ".copying"; }

STATUS tFinishAside(ERRORDESC& err, const std::string& path) {
  const std::string aside = tCopyAsidePath(path);
  if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    raiseSysError(err, ERRT_RENAME, errno, path);
    return ST_FAIL;
  }
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return ST_OK;
}

STATUS tMakeDir(CTX& ctx, const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec && !std::filesystem::is_directory(path)) {
    raiseSysError(ctx.errorDesc, ERRT_MKDIR, ec.value(), path);
    return ST_FAIL;
  }
  return ST_OK;
}

bool tDirWriteable(std::string_view folder) {
  // access() says yes to root for any folder; a real probe file tells the truth.
  std::string probe;
  tcatfname(".quillon-probe-XXXXXX", folder, FK_AS_GIVEN, probe);
  std::vector<char> buf(probe.begin(), probe.end());
  buf.push_back('\0');
  const int fd = ::mkstemp(buf.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(buf.data());
  return true;
}
