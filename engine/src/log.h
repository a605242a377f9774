// Engine records (internal): the events the engine writes to the textbase
// log by itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CFVDatabase;
class CDBHeader;

namespace engine {

enum class RecordEvent { Added, Modified, Deleted, Locked, Unlocked };
void logRecordEvent(CFVDatabase& db, RecordEvent event, int32_t recno, bool deferred);

// The line of a record written, added or deleted, made inside the write's
// transaction (`holdRecordEvent`, before its commit) and given to the log
// once it has committed (`releaseRecordEvent`). Outside a write batch's
// group the line is kept in the textbase's held log in that same
// transaction, so that a process killed between the commit and the append
// leaves it to the next open; in a group it waits with the group's lines.
// A line never released (the write rolled back) goes with its transaction.
struct HeldLine {
  std::string text;
  int64_t seq = 0;  // its row in the held log; 0 none
};
// False with the error raised when the line could not be kept.
bool holdRecordEvent(CFVDatabase& db, RecordEvent event, int32_t recno, bool deferred, HeldLine& held);
void releaseRecordEvent(CFVDatabase& db, HeldLine& held);
// Reads a record's identifying values for its next event while they are
// still stored (before a delete).
void cacheRecordIdent(CFVDatabase& db, int32_t recno);
// The session opened or closed the textbase (the slot is the session id).
void logSessionEvent(CFVDatabase& db, bool opened);
// Opens the log file when the header has logging on (kept open until the
// textbase closes); failures leave logging off and nothing pending.
void openLog(CDBHeader& header);
// Narrows the log file's and this user's user file's permissions to the
// textbase's own (they hold record keys and the user's state), for example
// once the textbase has become private.
void keepBesideFilesWithinTextbase(CDBHeader& header);
// Keeps the lines of a write batch's group in the held log, in the group's
// transaction, just before it commits. False with the error raised.
bool holdGroupLog(CFVDatabase& db);
// Writes the lines held while a write batch's group was open, once it has
// committed; when the group was lost (`groupKept` false) its records'
// lines are dropped and the others written.
void releaseHeldLog(CFVDatabase& db, bool groupKept);
// At an open for writing, once the log is open: appends the lines that
// sessions no longer open left in the held log (killed between a commit
// and its append), unless the log file already has them, and removes them.
// `anyKnown`: whether there were any, when the open has just read them.
void appendOrphanedLog(CFVDatabase& db, std::optional<bool> anyKnown = std::nullopt);

// For tests: called at the two moments of giving held lines to the log
// file (after the commit, before the append; after the append, before their
// rows go), so that a test can end the process there.
enum class HeldLogPoint { Committed, Appended };
extern std::function<void(HeldLogPoint)> heldLogPointForTests;

}  // namespace engine
