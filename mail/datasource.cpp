/*
 * Gives mail code one way to read, write and search content, whether it lies in a fixed buffer, a
 * growing string, a plain file or a mapped file. The sources share their conventions: mode 0
 * reads, 1 starts from empty and 2 appends, while seek origin 0 counts from the start, 1 from the
 * position and 2 backwards from the end. The search is built on Seek and Read alone, so it serves
 * each of them. The plain file keeps bytes read ahead for its lines, and the mapped file is
 * stretched while written and cut to its content on Close, so the file sources depend on Open and
 * Close being paired.
 */
#include "mail/datasource.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool endsWithBreak(const char* text, size_t length) {
  return length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n');
}

// The shared ReadLine of sources held whole in memory: up to size - 1 bytes,
// ending after the first CR and a LF right after it.
long memoryReadLine(const char* data, size_t length, size_t& position, char* out, size_t size) {
  if (!out) return -1;
  if (size == 0) return 0;
  // A position past the end counts as the end, which gives an empty line and a result of 0.
  size_t take = std::min(size - 1, length - std::min(position, length));
  const char* start = data + position;
  const void* cr = std::memchr(start, '\r', take);
  if (cr) {
    size_t end = static_cast<size_t>(static_cast<const char*>(cr) - start) + 1;
    // The LF is taken only when it still fits before the terminator. From "ab\r\ncd" a size of 10
    // returns the 4 bytes "ab\r\n"; a size of 4 returns "ab\r", and the LF opens the next line. A
    // LF with no CR before it ends nothing.
    if (position + end < length && start[end] == '\n' && end < size - 1) ++end;
    take = end;
  }
  std::memcpy(out, start, take);
  out[take] = 0;
  position += take;
  return static_cast<long>(take);
}

// Origin 2 counts back from the end, unlike lseek: offset 10 in 100 bytes gives 90. The end itself
// is a valid target, anything outside 0 to length is refused with -1, and the callers then leave
// their position alone.
long long seekIn(long long position, long long length, long long offset, int origin) {
  long long target = origin == 0 ? offset : origin == 1 ? position + offset : length - offset;
  if (origin < 0 || origin > 2 || target < 0 || target > length) return -1;
  return target;
}

}  // namespace

// Windows of 4095 bytes overlapping by the text's length, so that a match
// across a boundary is found.
long long CUT_DataSource::Find(const char* text, long long start, bool caseSensitive,
                               long long limit) {
  if (!text) return -1;
  const size_t length = std::strlen(text);
  // A limit of 0 or less means no limit; otherwise it bounds where a match may start, counted from
  // `start`. The source's position moves with the windows and is not put on the match, so a caller
  // must Seek to the result to read there.
  if (length < 1 || length > 4095 || (limit > 0 && static_cast<long long>(length) > limit)) return -1;
  if (start < 0 || Seek(start, 0) < 0) return -1;
  std::string needle(text);
  auto fold = [caseSensitive](std::string& s) {
    if (!caseSensitive)
      for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  };
  fold(needle);
  std::vector<char> window(4096);
  long long windowStart = start;
  for (;;) {
    if (limit > 0 && windowStart > start + limit) return -1;
    if (Seek(windowStart, 0) < 0) return -1;
    long got = Read(window.data(), 4095);
    if (got <= 0 || static_cast<size_t>(got) < length) return -1;
    // Built with an explicit length, so zero bytes in the content do not cut the search short.
    std::string hay(window.data(), static_cast<size_t>(got));
    fold(hay);
    size_t at = hay.find(needle);
    if (at != std::string::npos) {
      long long found = windowStart + static_cast<long long>(at);
      if (limit > 0 && found > start + limit) return -1;
      return found;
    }
    if (got < 4095) return -1;
    windowStart += got - static_cast<long long>(length);
  }
}

// ---- buffer ----

CUT_BufferDataSource::CUT_BufferDataSource(char* buffer, size_t capacity, const char* name)
    : data_(buffer), capacity_(capacity), name_(name ? name : ""), owns_(buffer == nullptr) {
  // With no buffer given the source allocates its own, one byte over the capacity. A caller's
  // buffer needs that extra byte too, because Write puts a zero after the data even when the data
  // fills the capacity.
  if (owns_) {
    data_ = new char[capacity + 1];
    data_[0] = 0;
  }
}

CUT_BufferDataSource::~CUT_BufferDataSource() {
  if (owns_) delete[] data_;
}

CUT_DataSource* CUT_BufferDataSource::Clone() {
  // The copy's capacity is the present length, so it holds this content but has no room to grow.
  auto* copy = new CUT_BufferDataSource(nullptr, length_, name_.c_str());
  std::memcpy(copy->data_, data_, length_);
  copy->data_[length_] = 0;
  copy->length_ = length_;
  return copy;
}

int CUT_BufferDataSource::Open(int mode) {
  if (mode == 0 || mode == 2) {
    // The length is found anew from the text, so the buffer must hold a terminating zero: strlen
    // runs before the capacity is applied, and content after a zero byte is not seen.
    length_ = std::min(std::strlen(data_), capacity_);
    position_ = mode == 2 ? length_ : 0;
  } else {
    length_ = position_ = 0;
    data_[0] = 0;
  }
  return 0;
}

long CUT_BufferDataSource::ReadLine(char* out, size_t size) {
  return memoryReadLine(data_, length_, position_, out, size);
}

long CUT_BufferDataSource::WriteLine(const char* text) {
  if (!text) return -1;
  size_t length = std::min(std::strlen(text), capacity_ - std::min(position_, capacity_));
  long written = Write(text, length);
  if (written < 0) return -1;
  if (!endsWithBreak(text, length)) Write("\r\n", 2);
  return written;
}

long CUT_BufferDataSource::Read(char* out, size_t count) {
  if (!out) return -1;
  size_t take = std::min(count, length_ - std::min(position_, length_));
  std::memcpy(out, data_ + position_, take);
  if (take < count) out[take] = 0;
  position_ += take;
  return static_cast<long>(take);
}

long CUT_BufferDataSource::Write(const char* data, size_t count) {
  if (!data) return -1;
  size_t take = std::min(count, capacity_ - std::min(position_, capacity_));
  std::memcpy(data_ + position_, data, take);
  position_ += take;
  data_[position_] = 0;
  // The content ends where the write ends, even after a seek back: with 10 bytes held, writing 3
  // at position 2 leaves 5. The growing store differs here and keeps what follows.
  length_ = position_;
  return static_cast<long>(take);
}

long long CUT_BufferDataSource::Seek(long long offset, int origin) {
  long long target = seekIn(static_cast<long long>(position_), static_cast<long long>(length_), offset, origin);
  if (target >= 0) position_ = static_cast<size_t>(target);
  return target;
}

// ---- growing memory store ----

CUT_DataSource* CUT_MemoryDataSource::Clone() {
  auto* copy = new CUT_MemoryDataSource(name_.c_str());
  copy->data_ = data_;
  return copy;
}

int CUT_MemoryDataSource::Open(int mode) {
  if (mode < 0 || mode > 2) return -1;
  if (mode == 1) data_.clear();
  position_ = mode == 2 ? data_.size() : 0;
  return 0;
}

long CUT_MemoryDataSource::ReadLine(char* out, size_t size) {
  return memoryReadLine(data_.data(), data_.size(), position_, out, size);
}

long CUT_MemoryDataSource::WriteLine(const char* text) {
  if (!text) return -1;
  size_t length = std::strlen(text);
  long written = Write(text, length);
  if (!endsWithBreak(text, length)) Write("\r\n", 2);
  return written;
}

long CUT_MemoryDataSource::Read(char* out, size_t count) {
  if (!out) return -1;
  size_t take = std::min(count, data_.size() - std::min(position_, data_.size()));
  std::memcpy(out, data_.data() + position_, take);
  if (take < count) out[take] = 0;
  position_ += take;
  return static_cast<long>(take);
}

long CUT_MemoryDataSource::Write(const char* data, size_t count) {
  if (!data) return -1;
  // Past this test position_ is below the size, since Seek allows nothing beyond it, so the
  // subtraction cannot wrap. Writing "XYZ" at 4 into "abcdef" replaces 2 bytes and appends 1,
  // giving "abcdXYZ".
  if (position_ == data_.size()) {
    data_.append(data, count);
  } else {
    const size_t overlap = std::min(count, data_.size() - position_);
    data_.replace(position_, overlap, data, overlap);
    data_.append(data + overlap, count - overlap);
  }
  position_ += count;
  return static_cast<long>(count);
}

long long CUT_MemoryDataSource::Seek(long long offset, int origin) {
  long long target = seekIn(static_cast<long long>(position_), static_cast<long long>(data_.size()), offset, origin);
  if (target >= 0) position_ = static_cast<size_t>(target);
  return target;
}

// ---- file wrapper ----

int CUT_File::Open(const char* path, int flags, bool append) {
  Close();
  if (!path) return -1;
  std::string name(path);
  // Blanks around the name are dropped. A name of blanks alone becomes empty, which open refuses.
  name.erase(0, name.find_first_not_of(' '));
  name.erase(name.find_last_not_of(' ') + 1);
  fd_ = ::open(name.c_str(), flags | O_CLOEXEC, 0644);
  if (fd_ < 0) return -1;
  append_ = append;
  return 0;
}

int CUT_File::Close() {
  if (fd_ < 0) return -1;
  int result = ::close(fd_);
  fd_ = -1;
  return result == 0 ? 0 : -1;
}

long CUT_File::Read(char* buffer, size_t count) {
  if (fd_ < 0 || !buffer) return -1;
  ssize_t got;
  do got = ::read(fd_, buffer, count);
  while (got < 0 && errno == EINTR);
  return static_cast<long>(got);
}

long CUT_File::Write(const char* data, size_t count) {
  if (fd_ < 0 || !data) return -1;
  // Appending is done by seeking to the end before each write, not with O_APPEND, so a reader may
  // move the offset in between without misplacing the next write.
  if (append_ && ::lseek(fd_, 0, SEEK_END) < 0) return -1;
  size_t done = 0;
  while (done < count) {
    ssize_t put = ::write(fd_, data + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    // A failure after some bytes went out reports those bytes, so callers must compare the result
    // with the count and not just look for -1.
    if (put <= 0) return done ? static_cast<long>(done) : -1;
    done += static_cast<size_t>(put);
  }
  return static_cast<long>(done);
}

long long CUT_File::Seek(long long distance, int whence) {
  if (fd_ < 0) return -1;
  return ::lseek(fd_, distance, whence);
}

long long CUT_File::GetSize() {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

// ---- file source ----

CUT_FileDataSource::CUT_FileDataSource(const char* fileName, size_t bufferSize)
    : buffer_(new char[std::max<size_t>(bufferSize, 2)]),
      bufferSize_(std::max<size_t>(bufferSize, 2)),
      fileName_(fileName ? fileName : "") {}

CUT_FileDataSource::~CUT_FileDataSource() { delete[] buffer_; }

CUT_DataSource* CUT_FileDataSource::Clone() {
  return new CUT_FileDataSource(fileName_.c_str(), bufferSize_);
}

int CUT_FileDataSource::Open(int mode) {
  held_ = 0;
  if (fileName_.empty()) return -1;
  switch (mode) {
    case 0: return file_.Open(fileName_.c_str(), O_RDONLY);
    case 1: return file_.Open(fileName_.c_str(), O_RDWR | O_CREAT | O_TRUNC);
    case 2: return file_.Open(fileName_.c_str(), O_RDWR | O_CREAT, true);
    default: return -1;
  }
}

int CUT_FileDataSource::Close() {
  held_ = 0;
  file_.Close();
  return 0;
}

long CUT_FileDataSource::ReadLine(char* out, size_t size) {
  if (!out) return -1;
  if (size == 0) return 0;
  out[0] = 0;
  // The buffer is text: a zero byte ends what is searched.
  auto findCrLf = [this]() -> long {
    size_t textLength = strnlen(buffer_, held_);
    for (size_t i = 0; i + 1 < textLength; ++i)
      if (buffer_[i] == '\r' && buffer_[i + 1] == '\n') return static_cast<long>(i);
    return -1;
  };
  long at = findCrLf();
  // The file is read only when the held bytes contain no complete line and there is room left, and
  // then just once. held_ stays at most bufferSize_ - 1.
  if (at < 0 && held_ < bufferSize_ - 1) {
    long got = file_.Read(buffer_ + held_, bufferSize_ - 1 - held_);
    if (got > 0) held_ += static_cast<size_t>(got);
    at = findCrLf();
  }
  if (held_ == 0) return 0;
  if (at >= 0 && static_cast<size_t>(at) < size - 3) {
    size_t line = static_cast<size_t>(at);
    std::memcpy(out, buffer_, line);
    std::memcpy(out + line, "\r\n", 3);
    // The 2 stands for the CR LF, which leaves the buffer with its line. With "ab\r\ncd" held, 4
    // bytes are returned and "cd" moves to the front, where the next search starts.
    held_ -= line + 2;
    std::memmove(buffer_, buffer_ + line + 2, held_);
    return static_cast<long>(line + 2);
  }
  // Without a CR LF that can be returned, the caller gets what is held, up to size - 1 bytes. A
  // long line thus comes in pieces, and a last line without a break comes as it is.
  size_t take = std::min(held_, size - 1);
  std::memcpy(out, buffer_, take);
  out[take] = 0;
  held_ -= take;
  std::memmove(buffer_, buffer_ + take, held_);
  return static_cast<long>(take);
}

long CUT_FileDataSource::WriteLine(const char* text) {
  if (!text) return -1;
  size_t length = std::strlen(text);
  long written = Write(text, length);
  if (written < 0) return -1;
  if (!endsWithBreak(text, length) && Write("\r\n", 2) != 2) return -1;
  return written;
}

long CUT_FileDataSource::Read(char* out, size_t count) {
  held_ = 0;
  return file_.Read(out, count);
}

long CUT_FileDataSource::Write(const char* data, size_t count) { return file_.Write(data, count); }

long long CUT_FileDataSource::Seek(long long offset, int origin) {
  // The descriptor stands held_ bytes beyond what the caller has been given, so a relative seek
  // first steps back over them. After 1000 bytes read and a line of 20 returned, 980 are held and
  // the seek counts from 20.
  if (origin == 1) file_.Seek(-static_cast<long long>(held_), SEEK_CUR);
  held_ = 0;
  // As in the memory sources, the offset runs back from the end, so it is turned into an absolute
  // position; lseek's own SEEK_END would add it.
  if (origin == 2) {
    long long size = file_.GetSize();
    if (size < 0 || offset < 0 || offset > size) return -1;
    return file_.Seek(size - offset, SEEK_SET);
  }
  if (origin != 0 && origin != 1) return -1;
  return file_.Seek(offset, origin == 0 ? SEEK_SET : SEEK_CUR);
}

// ---- mapped file source ----

namespace {

// Removes the temporary file once the last source sharing its path lets go, so clones of a closed
// source can outlive the one that made it.
struct TempFileDeleter {
  void operator()(const std::string* path) const {
    ::unlink(path->c_str());
    delete path;
  }
};

std::shared_ptr<const std::string> makeTempFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/MapXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkstemp writes the final name over the X's, so it needs a writable, terminated array. It also
  // creates the file, which keeps the name taken after the descriptor is closed.
  name.push_back(0);
  int fd = ::mkstemp(name.data());
  if (fd < 0) return nullptr;
  ::close(fd);
  return std::shared_ptr<const std::string>(new std::string(name.data()), TempFileDeleter());
}

}  // namespace

CUT_MapFileDataSource::CUT_MapFileDataSource(uint32_t sizeHigh, uint32_t sizeLow, const char* name,
                                             const char* path)
    : name_(name ? name : "") {
  mapped_ = length_ = (static_cast<unsigned long long>(sizeHigh) << 32) | sizeLow;
  if (path && *path) {
    path_ = path;
  } else {
    tempFile_ = makeTempFile();
    // If no temporary file could be made, path_ stays empty and a later Open fails; the
    // constructor itself reports nothing.
    if (tempFile_) path_ = *tempFile_;
  }
}

// The members go after this body, so a temporary file is unmapped and closed before it is
// unlinked.
CUT_MapFileDataSource::~CUT_MapFileDataSource() { Close(); }

// mapped_ must still be the length given to mmap, so callers change it only after this call.
int CUT_MapFileDataSource::unmap() {
  int result = 0;
  if (view_) {
    // The shared mapping's pages are the file's: unmapping leaves them in
    // the file without waiting for the disk (a synchronous flush made every
    // message wait on writeback).
    if (::munmap(view_, mapped_) != 0) result = -1;
    view_ = nullptr;
  }
  return result;
}

// With keepPosition, used when Write remaps, the length and step stay as they were. A failure
// after the open leaves fd_ set, and both callers close it.
int CUT_MapFileDataSource::openMapped(int mode, bool keepPosition) {
  if (path_.empty()) return -1;
  fd_ = ::open(path_.c_str(), (mode == 0 ? O_RDWR : O_RDWR | O_CREAT) | O_CLOEXEC, 0600);
  if (fd_ < 0) return -1;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return -1;
  unsigned long long fileSize = static_cast<unsigned long long>(st.st_size);
  if (mapped_ == 0) mapped_ = fileSize;
  if (!keepPosition) {
    length_ = mode == 1 ? 0 : mode == 2 ? fileSize : mapped_;
    // Growth goes by an eighth of the mapped size, but never under 4096 bytes: 80000 gives 10000,
    // while 20000 gives 4096.
    step_ = std::max<unsigned long long>(4096, mapped_ > 4096 * 8 ? mapped_ / 8 : 4096);
    // Appending gets a step of spare room at once. So does an empty file in mode 1, as mmap
    // refuses a zero length: there mapped_ goes from 0 to 4096.
    if (mode == 2 || (mode == 1 && mapped_ == 0)) mapped_ += step_;
  }
  if (mapped_ == 0) {
    // Nothing to map: an empty file read from the start.
    mode_ = mode;
    if (!keepPosition) position_ = 0;
    return 0;
  }
  // The file must reach as far as the mapping, since touching mapped pages beyond its end raises
  // SIGBUS.
  if (mode != 0 && ::ftruncate(fd_, static_cast<off_t>(mapped_)) != 0) return -1;
  if (mode == 0 && mapped_ > fileSize) mapped_ = fileSize;
  if (mapped_ == 0) {
    mode_ = mode;
    position_ = 0;
    return 0;
  }
  void* view = ::mmap(nullptr, mapped_, mode == 0 ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (view == MAP_FAILED) return -1;
  view_ = static_cast<char*>(view);
  mode_ = mode;
  if (!keepPosition) position_ = mode == 2 ? length_ : 0;
  return 0;
}

int CUT_MapFileDataSource::Open(int mode) {
  Close();
  if (mode < 0 || mode > 2) return -1;
  if (openMapped(mode, false) != 0) {
    Close();
    return -1;
  }
  return 0;
}

int CUT_MapFileDataSource::Close() {
  if (fd_ < 0) return 0;
  int result = unmap();
  // The file was stretched to mapped_, so the writing modes cut it to the content: 100 bytes
  // written to a new file leave 100, not 4096. Mode 1 needs this too, because openMapped does not
  // truncate what was there.
  if (mode_ != 0 && ::ftruncate(fd_, static_cast<off_t>(length_)) != 0) result = -1;
  if (::close(fd_) != 0) result = -1;
  fd_ = -1;
  // What is in the file now is the content; a later Open maps that much.
  mapped_ = length_;
  return result;
}

CUT_DataSource* CUT_MapFileDataSource::Clone() {
  auto* copy = new CUT_MapFileDataSource();
  copy->name_ = name_;
  copy->length_ = copy->mapped_ = length_;
  // A closed source has its content in the file, so the copy shares the path. An open one may
  // still be written, so its content is copied from the mapping into a temporary file of the
  // copy's own. Either way the copy comes back closed.
  if (fd_ < 0) {
    copy->path_ = path_;
    copy->tempFile_ = tempFile_;
    return copy;
  }
  copy->tempFile_ = makeTempFile();
  if (!copy->tempFile_) {
    delete copy;
    return nullptr;
  }
  copy->path_ = *copy->tempFile_;
  int fd = ::open(copy->path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool ok = fd >= 0;
  size_t done = 0;
  while (ok && done < length_) {
    ssize_t put = ::write(fd, view_ + done, length_ - done);
    if (put <= 0) ok = false;
    else done += static_cast<size_t>(put);
  }
  if (fd >= 0) ::close(fd);
  if (!ok) {
    delete copy;
    return nullptr;
  }
  return copy;
}

long CUT_MapFileDataSource::ReadLine(char* out, size_t size) {
  if (fd_ < 0) return out ? 0 : -1;
  size_t position = position_;
  long got = memoryReadLine(view_ ? view_ : "", length_, position, out, size);
  position_ = position;
  return got;
}

long CUT_MapFileDataSource::WriteLine(const char* text) {
  if (!text || mode_ == 0) return -1;
  size_t length = std::strlen(text);
  long written = Write(text, length);
  // Write answers 0 when it cannot grow the mapping, so a short count is a failure here as well as
  // -1.
  if (written < static_cast<long>(length)) return -1;
  if (!endsWithBreak(text, length) && Write("\r\n", 2) != 2) return -1;
  return written;
}

long CUT_MapFileDataSource::Read(char* out, size_t count) {
  if (!out) return -1;
  if (fd_ < 0) return 0;
  size_t take = static_cast<size_t>(std::min<unsigned long long>(count, length_ - std::min(position_, length_)));
  if (take) std::memcpy(out, view_ + position_, take);
  if (take < count) out[take] = 0;
  position_ += take;
  return static_cast<long>(take);
}

long CUT_MapFileDataSource::Write(const char* data, size_t count) {
  if (!data || fd_ < 0 || mode_ == 0) return -1;
  // One byte is kept spare for the zero written after the data. At position 4000 of 4096 mapped,
  // 100 bytes do not fit, and a step of 4096 brings the mapping to 8192.
  if (position_ + count + 1 >= mapped_) {
    // Grow by at least a step so that many small writes do not remap each time.
    unsigned long long keepPosition = position_, keepLength = length_;
    // Unmapping comes before mapped_ grows, as munmap needs the old length. The bytes written so
    // far stay in the file, and the new mapping shows them again.
    unmap();
    ::close(fd_);
    fd_ = -1;
    mapped_ += std::max<unsigned long long>(count + 101, step_);
    if (openMapped(mode_, true) != 0) {
      if (fd_ >= 0) ::close(fd_);
      // A failed remap leaves the source closed, so later writes return -1 until it is opened
      // again.
      fd_ = -1;
      return 0;
    }
    position_ = keepPosition;
    length_ = keepLength;
  }
  std::memcpy(view_ + position_, data, count);
  position_ += count;
  length_ = std::max(length_, position_);
  view_[position_] = 0;
  return static_cast<long>(count);
}

long long CUT_MapFileDataSource::Seek(long long offset, int origin) {
  long long target = seekIn(static_cast<long long>(position_), static_cast<long long>(length_), offset, origin);
  if (target >= 0) position_ = static_cast<unsigned long long>(target);
  return target;
}
