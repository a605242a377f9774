// Engine records (internal): the events the engine writes to the textbase
// log by itself.
#pragma once

#include <cstdint>

class CFVDatabase;
class CDBHeader;

namespace engine {

enum class RecordEvent { Added, Modified, Deleted, Locked, Unlocked };
void logRecordEvent(CFVDatabase& db, RecordEvent event, int32_t recno, bool deferred);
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
// Writes the lines held while a write batch's group was open, once it has
// committed; when the group was lost (`groupKept` false) its records'
// lines are dropped and the others written.
void releaseHeldLog(CFVDatabase& db, bool groupKept);

}  // namespace engine
