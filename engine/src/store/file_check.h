// Engine store (internal): checking a database file before anything is
// written to it: its tables against the schema this engine makes, its
// size against the size it says it has, and SQLite's own consistency check
// bounded in time.
//
// Every check only reads. A file that fails one is left exactly as it was
// found, so a refused file is never changed by having been looked at.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "engine/src/store/db.h"

struct sqlite3;

namespace engine::store {

enum class FileKind;

enum class SchemaTables {
  Whole,    // every table of the current schema of the kind, with its columns (extra tables are allowed)
  Differ,   // a table is missing or has other columns: not this engine's file
  Damaged,  // the schema cannot be read
};
// A file of an older version (`version`, brought up to date in place) is
// checked by making its tables in memory and upgrading them there: the
// file itself is only read.
inline SchemaTables checkSchemaTables(Db& db, FileKind kind, int version);

// Whether the file is shorter than the pages it says it has (a file cut
// short), unless a write-ahead log beside it holds newer pages.
inline bool cutShort(Db& db, const std::string& walPath);

enum class Consistency {
  Sound,       // the check found nothing
  Damaged,     // the check found a problem, or the file failed while checked
  Unfinished,  // out of time, nothing found so far: the rest is checked beside the session (WholeFileCheck)
};
// The sizes and times that decide how a file not closed cleanly is
// checked; tests make them small.
struct FileCheckLimits {
  int64_t fullCheckBytes = 64 << 20;  // the full integrity check up to this size, the structural check beyond
  int openCheckMs = 50;               // what an open may spend checking (0: nothing)
};
FileCheckLimits& fileCheckLimits();
// SQLite's consistency check: the full integrity check for files up to
// fullCheckBytes, the quicker structural check beyond, interrupted after
// `limitMs` by a watchdog thread (0: not begun), then Unfinished.
inline Consistency checkConsistency(Db& db, int64_t fileBytes, int limitMs);

// The record counts kept for a constant-time open (record_counts) against
// the records themselves, read in one transaction. With `repair`, a
// difference is written over the kept counts (in a write transaction of
// its own, the records counted again inside it). False with the error
// raised when the file cannot be read or written. The open's check of a
// file not closed cleanly and the textbase check both call it.
struct RecordCountCheck {
  int32_t keptHeld = 0, keptLive = 0;  // as kept (record_counts)
  int32_t held = 0, live = 0;          // as counted
  bool Differ() const { return keptHeld != held || keptLive != live; }
};
inline bool checkRecordCounts(Db& db, bool repair, RecordCountCheck& out);

// The check of a whole file beside an open session, after an open found
// the file not closed cleanly and could not check it all in its time: on a
// thread and a connection of its own, SQLite's consistency check of the
// whole file (unless the open's check covered it) and then the record
// counts (checkRecordCounts, repaired). The session's writes wait for it
// (Db::SetWholeCheck); a session that closes first stops it while it reads
// the file's contents, and lets the counts, which cost little, end.
class WholeFileCheck {
 public:
  struct Result {
    bool damaged = false;      // the consistency check found damage
    bool failed = false;       // the file could not be read, the counts not written, or the check was stopped
    RecordCountCheck counts;   // compared, and repaired when they Differ()
  };
  WholeFileCheck(std::string path, bool contents, int64_t fileBytes);
  ~WholeFileCheck();
  WholeFileCheck(const WholeFileCheck&) = delete;
  WholeFileCheck& operator=(const WholeFileCheck&) = delete;
  // Waits for the check to end.
  const Result& Wait();
  bool Done();
  // Stops the check while it still reads the file's contents, which can
  // take long (true: stopped, the file unchecked; its end is waited for
  // when it is destroyed); false when it has ended or has only the record
  // counts left, which the caller lets end (Wait).
  bool StopWhileReading();

 private:
  void Run(bool contents, int64_t fileBytes);

  std::string path_;
  std::mutex m_;
  std::condition_variable ended_;
  bool done_ = false;
  bool stop_ = false;
  bool counting_ = false;    // past the contents: the record counts, which run to their end
  sqlite3* conn_ = nullptr;  // the check's connection, under m_ for an interrupt
  Result result_;
  std::thread thread_;
};

// The FileCheck family of a back end (db.h).
class FileCheck {
 public:
  virtual ~FileCheck() = default;
  virtual SchemaTables checkSchemaTables(Db& db, FileKind kind, int version) = 0;
  virtual bool cutShort(Db& db, const std::string& walPath) = 0;
  virtual Consistency checkConsistency(Db& db, int64_t fileBytes, int limitMs) = 0;
  virtual bool checkRecordCounts(Db& db, bool repair, RecordCountCheck& out) = 0;
};

inline SchemaTables checkSchemaTables(Db& db, FileKind kind, int version) {
  return db.Tab().fileCheck->checkSchemaTables(db, kind, version);
}
inline bool cutShort(Db& db, const std::string& walPath) { return db.Tab().fileCheck->cutShort(db, walPath); }
inline Consistency checkConsistency(Db& db, int64_t fileBytes, int limitMs) {
  return db.Tab().fileCheck->checkConsistency(db, fileBytes, limitMs);
}
inline bool checkRecordCounts(Db& db, bool repair, RecordCountCheck& out) {
  return db.Tab().fileCheck->checkRecordCounts(db, repair, out);
}

}  // namespace engine::store
