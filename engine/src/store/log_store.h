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

namespace engine::store {

class Db;

struct HeldLines {
  int64_t seq = 0;
  int64_t logOffset = 0;  // the log file's size when they were held
  std::string lines;      // whole lines, as the log file takes them
};

// Keeps `lines` of session `sessionId` in the open transaction; `seq` gets
// their row. False with the error raised.
bool holdLogLines(Db& db, int64_t sessionId, int64_t logOffset, std::string_view lines, int64_t& seq);
// Removes rows whose lines are in the log file, in a transaction of their
// own; quiet: false when it could not (another writer held on too long),
// with nothing raised.
bool dropHeldLines(Db& db, std::span<const int64_t> seqs);
// The rows of sessions no longer open (the dead ones cleared), in the order
// they were held.
bool orphanedLogLines(Db& db, std::vector<HeldLines>& out);

}  // namespace engine::store
