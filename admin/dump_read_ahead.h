// Textbase administration: the records of a dump read and parsed on a
// thread of their own, a bounded number ahead of the load that writes them
// (reading and parsing the dump take about a tenth of a load's time, which
// then runs beside its writes rather than between them).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/errors.h"
#include "engine/tagged_text.h"

struct tagTFILE;

class CDumpReadAhead {
 public:
  // Begins reading `dump` (prepared by txtfInitInput) from where it stands.
  // Until Finish the file is the reading thread's alone.
  explicit CDumpReadAhead(tagTFILE* dump);
  ~CDumpReadAhead() { Finish(); }
  CDumpReadAhead(const CDumpReadAhead&) = delete;
  CDumpReadAhead& operator=(const CDumpReadAhead&) = delete;

  // The next record, and the bytes of the dump read up to its end; false
  // once the dump has no records left (as CTaggedRecordReader::ReadRecord).
  bool Next(TAGGEDRECORD& out, int64_t& read);
  // Ends the reading (records read ahead and not taken are dropped; the
  // file stands after the last record read) and gives the file back: a
  // read failure is then pending where the file leaves its failures.
  void Finish();
  // What the reader saw of the dump's end; asked after Finish.
  const CTaggedRecordReader& Reader() const { return reader_; }

 private:
  struct Read {
    TAGGEDRECORD record;
    int64_t readTo = 0;  // bytes of the dump read up to the record's end
    int64_t bytes = 0;   // of the record's lines
  };
  void Run();

  // At most this many records, or this many bytes of their lines (yet
  // always one), wait to be taken.
  static constexpr size_t kMostWaiting = 256;
  static constexpr int64_t kMostWaitingBytes = int64_t{8} << 20;

  tagTFILE* dump_;
  ERRORDESC* fileErrors_;  // where the file left its failures before
  ERRORDESC readErrors_;   // its failures while the thread reads it
  int64_t read_ = 0;       // bytes of the dump read (the thread's)
  CTaggedRecordReader reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Read> waiting_;
  int64_t waitingBytes_ = 0;
  bool ended_ = false;     // the reader found no more records
  bool stopping_ = false;  // Finish asked the thread to end
  std::thread thread_;
};

// Tests: makes the reading thread's read of the dump fail, as a failing
// disk's does (a file read through the system gives no other way to make
// one happen). Asked before each line with the file's error record and
// the bytes of the dump read so far; when it answers true the read fails
// with the error it left pending there. None by default.
void admSetDumpReadFault(std::function<bool(ERRORDESC& errors, int64_t read)> hook);
