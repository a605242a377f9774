// Data sources: one interface for reading and writing message content in
// memory (a fixed buffer or a growing store), in a file through a line buffer, or in a growing memory-mapped
// file; and CUT_File, the file-descriptor wrapper under the file source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CUT_DataSource {
 public:
  virtual ~CUT_DataSource() = default;
  // A new source of the same kind over a copy of the content (caller owns it).
  virtual CUT_DataSource* Clone() = 0;
  // 0 read, 1 write from empty, 2 append; 0 or -1.
  virtual int Open(int mode) = 0;
  virtual int Close() = 0;
  // One line with its line end; its length, 0 at the end, -1 for null.
  virtual long ReadLine(char* out, size_t size) = 0;
  // The text and CR LF unless it ends in CR or LF; the text bytes written.
  virtual long WriteLine(const char* text) = 0;
  virtual long Read(char* out, size_t count) = 0;
  virtual long Write(const char* data, size_t count) = 0;
  // Origin 0 start, 1 current, 2 backwards from the end; -1 off the content.
  virtual long long Seek(long long offset, int origin) = 0;
  // Position of `text` at or after `start` (case-insensitive unless asked),
  // within `limit` bytes when limit > 0; -1 when not found.
  virtual long long Find(const char* text, long long start = 0, bool caseSensitive = false,
                         long long limit = 0);
};

class CUT_BufferDataSource : public CUT_DataSource {
 public:
  // Over the caller's buffer (capacity usable bytes plus one for the
  // terminator), or over an owned one when `buffer` is null.
  CUT_BufferDataSource(char* buffer, size_t capacity, const char* name = nullptr);
  ~CUT_BufferDataSource() override;
  CUT_BufferDataSource(const CUT_BufferDataSource&) = delete;
  CUT_BufferDataSource& operator=(const CUT_BufferDataSource&) = delete;

  CUT_DataSource* Clone() override;
  int Open(int mode) override;
  int Close() override { return 0; }
  long ReadLine(char* out, size_t size) override;
  long WriteLine(const char* text) override;
  long Read(char* out, size_t count) override;
  long Write(const char* data, size_t count) override;
  long long Seek(long long offset, int origin) override;
  size_t Length() const { return length_; }

 private:
  char* data_;
  size_t capacity_;
  size_t length_ = 0;
  std::string name_;
  size_t position_ = 0;
  bool owns_;
};

// A store held in memory that grows while it is written; its content stays
// for reading after Close, and Open(1) empties it but keeps its room, so
// that one store serves message after message.
class CUT_MemoryDataSource : public CUT_DataSource {
 public:
  explicit CUT_MemoryDataSource(const char* name = nullptr) : name_(name ? name : "") {}

  CUT_DataSource* Clone() override;
  int Open(int mode) override;
  int Close() override { return 0; }
  long ReadLine(char* out, size_t size) override;
  long WriteLine(const char* text) override;
  long Read(char* out, size_t count) override;
  long Write(const char* data, size_t count) override;
  long long Seek(long long offset, int origin) override;
  size_t Length() const { return data_.size(); }
  // Room kept beyond the content; Reserve asks for at least `bytes` in all.
  size_t Capacity() const { return data_.capacity(); }
  void Reserve(size_t bytes) { data_.reserve(bytes); }
  // Gives the room back.
  void Release() { std::string().swap(data_); position_ = 0; }

 private:
  std::string data_;
  std::string name_;
  size_t position_ = 0;
};

class CUT_File {
 public:
  virtual ~CUT_File() { Close(); }
  // Opens `path` (blanks around it removed) with open(2) flags; 0 or -1.
  // With `append` every Write goes to the end first.
  virtual int Open(const char* path, int flags, bool append = false);
  virtual int Close();
  virtual long Read(char* buffer, size_t count);
  virtual long Write(const char* data, size_t count);
  // lseek(2) whence; the new position or -1.
  virtual long long Seek(long long distance, int whence);
  virtual long long GetSize();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  bool append_ = false;
};

class CUT_FileDataSource : public CUT_DataSource {
 public:
  explicit CUT_FileDataSource(const char* fileName, size_t bufferSize = 4096);
  ~CUT_FileDataSource() override;
  CUT_FileDataSource(const CUT_FileDataSource&) = delete;
  CUT_FileDataSource& operator=(const CUT_FileDataSource&) = delete;

  CUT_DataSource* Clone() override;
  int Open(int mode) override;
  int Close() override;
  long ReadLine(char* out, size_t size) override;
  long WriteLine(const char* text) override;
  long Read(char* out, size_t count) override;
  long Write(const char* data, size_t count) override;
  long long Seek(long long offset, int origin) override;

 private:
  CUT_File file_;
  char* buffer_;
  size_t bufferSize_;
  size_t held_ = 0;
  std::string fileName_;
};

class CUT_MapFileDataSource : public CUT_DataSource {
 public:
  // Over the file at `path`, kept; without a path over a new temporary file
  // ("Map..." in $TMPDIR), deleted with the source.
  CUT_MapFileDataSource(uint32_t sizeHigh, uint32_t sizeLow, const char* name = nullptr,
                        const char* path = nullptr);
  ~CUT_MapFileDataSource() override;
  CUT_MapFileDataSource(const CUT_MapFileDataSource&) = delete;
  CUT_MapFileDataSource& operator=(const CUT_MapFileDataSource&) = delete;

  CUT_DataSource* Clone() override;
  int Open(int mode) override;
  int Close() override;
  long ReadLine(char* out, size_t size) override;
  long WriteLine(const char* text) override;
  long Read(char* out, size_t count) override;
  long Write(const char* data, size_t count) override;
  long long Seek(long long offset, int origin) override;

  const std::string& FilePath() const { return path_; }
  unsigned long long MappedSize() const { return mapped_; }
  unsigned long long ContentLength() const { return length_; }

 private:
  CUT_MapFileDataSource() = default;
  int openMapped(int mode, bool keepPosition);
  int unmap();

  std::string path_;
  std::string name_;
  int fd_ = -1;
  char* view_ = nullptr;
  unsigned long long mapped_ = 0;
  unsigned long long position_ = 0;
  unsigned long long length_ = 0;
  unsigned long long step_ = 4096;
  int mode_ = 0;
  // Set for a temporary file: the last source sharing it (a closed source's
  // clones share its file) deletes it.
  std::shared_ptr<const std::string> tempFile_;
};
