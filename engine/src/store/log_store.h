// Engine store (internal): the held log (table held_log). The lines of the
// textbase log that name committed records are kept in the textbase, in
// the transaction that writes the records, until they are in the log file:
// a writer killed between its commit and its append leaves them for the
// next session that opens the textbase for writing (engine/src/log.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/src/store/db.h"

namespace engine::store {

struct HeldLines {
  int64_t seq = 0;
  int64_t logOffset = 0;  // the log file's size when they were held
  std::string lines;      // whole lines, as the log file takes them
};

// Keeps `lines` of session `sessionId` in the open transaction; `seq` gets
// their row. False with the error raised.
inline bool holdLogLines(Db& db, int64_t sessionId, int64_t logOffset, std::string_view lines, int64_t& seq);
// Removes rows whose lines are in the log file, in a transaction of their
// own; quiet: false when it could not (another writer held on too long),
// with nothing raised.
inline bool dropHeldLines(Db& db, std::span<const int64_t> seqs);
// The rows of sessions no longer open (the dead ones cleared), in the order
// they were held.
inline bool orphanedLogLines(Db& db, std::vector<HeldLines>& out);

// The LogTable family of a back end (db.h).
class LogTable {
 public:
  virtual ~LogTable() = default;
  virtual bool holdLogLines(Db& db, int64_t sessionId, int64_t logOffset, std::string_view lines, int64_t& seq) = 0;
  virtual bool dropHeldLines(Db& db, std::span<const int64_t> seqs) = 0;
  virtual bool orphanedLogLines(Db& db, std::vector<HeldLines>& out) = 0;
};

inline bool holdLogLines(Db& db, int64_t sessionId, int64_t logOffset, std::string_view lines, int64_t& seq) {
  return db.Tab().log->holdLogLines(db, sessionId, logOffset, lines, seq);
}
inline bool dropHeldLines(Db& db, std::span<const int64_t> seqs) { return db.Tab().log->dropHeldLines(db, seqs); }
inline bool orphanedLogLines(Db& db, std::vector<HeldLines>& out) { return db.Tab().log->orphanedLogLines(db, out); }

}  // namespace engine::store
