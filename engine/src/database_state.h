// Engine records (internal): what a CFVDatabase keeps about its open
// textbase: the connections, the session, the update mode, the counts, the
// log and the index hook. Shared by the engine's record, object, access and
// open/close code.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/records.h"
#include "engine/src/index_hook.h"
#include "engine/src/store/record_store.h"
#include "engine/src/store/session_store.h"
#include "engine/src/store/db.h"
#include "engine/src/store/object_store.h"

class CTX;
class CDBCtx;
class CDBHeader;
class CFldThesCtx;
struct tagTFILE;

namespace engine {

// A write batch (CFVDatabase::BeginWriteBatch) and its open group: the
// records written in the group's transaction, when it began, and the log
// lines that wait for its commit.
struct WriteBatch {
  int depth = 0;             // Begin calls not yet ended; 0: no batch
  bool groupOpen = false;    // the group's transaction is open
  int32_t records = 0;       // records written or deleted in the group
  int64_t startedMs = 0;     // when the group's transaction began
  bool alone = false;        // no other session had the textbase open when it began
  int64_t committed = 0;     // records of groups that committed, since the database opened
  int64_t lost = 0;          // records of groups that could not commit, since the database opened
  int64_t unknown = 0;       // of those, records of groups whose commit's outcome could not be found out
  int64_t lostGroups = 0;    // groups that could not commit or begin, since the database opened
  struct Line {
    std::string text;
    bool ofRecord = false;   // a record's event: dropped when its group is lost
  };
  std::vector<Line> lines;   // log lines held until the group commits
  int64_t heldSeq = 0;       // the group's row in the held log, once written (log.h)
};
class ComputedFormulas;
struct BatchedReads;
struct RecordAccess;
struct StructureUpdate;

// What is left to check of a file not closed cleanly once it is open
// (store::WholeFileCheck).
enum class WholeCheck : uint8_t {
  None,      // closed cleanly, or opened without a session
  Counts,    // the open checked it whole: the record counts are left
  Contents,  // the open ran out of time: the rest of the file and the counts
};

struct DatabaseState {
  ~DatabaseState();

  CTX* ctx = nullptr;
  ERRORDESC* err = nullptr;              // where failures are left pending
  std::string folder, name, path;        // the textbase file
  std::unique_ptr<store::Db> db;         // the textbase; null until bound and opened
  // The user file once opened; null when there is none, or it is not
  // opened yet: UserDb() opens it when first needed.
  std::unique_ptr<store::Db> userDb;
  std::string userFileUnopened;          // the user file the open found, to open when first needed ("": none)
  bool userFileQuiet = false;            // its failure to open is not reported (a textbase read without a session)
  // The header's current forms are read when first asked
  // (CDBHeader::CurrentForms), with the textbase's own choices the open
  // had already read, if it had.
  bool formsUnread = false;
  std::optional<store::CurrentForms> formsAtOpen;
  store::SessionOwner me;                // this process
  int64_t sessionId = 0;                 // 0: no session (a header opened alone)
  uint8_t updateMode = 0;                // UPD_* (0: read-only)
  bool readOnly = true;                  // no write mode may be set
  bool openedReadOnly = true;            // read-only by the way it was opened, whatever the password
  int readType = READREC_RECORDS;       // InitReadRecord, InitReadSkel
  uint8_t readFlags = 0;                 // READF_* of the last record read
  store::FieldValues skeleton;           // the skeleton's values while readType is READREC_SKELETON
  // The stored values of the record GetRecord read last, with its version
  // and the store's change mark after the read: a write of the record that
  // finds both as they were takes its values from here instead of reading
  // them again (nothing can have changed them).
  struct LastRead {
    int32_t recno = 0;
    int64_t version = -1;
    store::Db::ChangeMark mark;
    store::FieldValues values;
  } lastRead;
  std::array<std::unique_ptr<BatchedReads>, BATCH_READERS> batchedReads;  // batched reading, one per reader (BeginBatchedRecordGet)
  int32_t heldTotal = 0;                 // the last TotRecs
  int32_t liveTotal = 0;
  uint32_t lockIntervalMs = 0;           // record locks last this long unless refreshed
  tagTFILE* log = nullptr;               // the open textbase log
  std::vector<int64_t> logAppended;      // held-log rows whose lines are in the log file: removed by the next write
  size_t logDropping = 0;                // how many of them the open write transaction removes
  int32_t logCacheRecno = 0;             // the record whose identifying values are cached
  std::string logCacheText;
  std::unique_ptr<IndexMaintenance> index;
  int thesaurusLock = -1;                // the locked .thl file while this session maintains the thesaurus
  WriteBatch batch;                      // write batch (src/write_batch.h)
  bool olderWordIndex = false;           // a reader of a file whose word index is of an older kind
  WholeCheck wholeCheck = WholeCheck::None;  // what the open left to check (validateTextbaseFile)
  // Lives as long as the open textbase: what outlives it (a set's score
  // maker) holds it weakly to know the textbase is gone.
  std::shared_ptr<const int> life = std::make_shared<const int>(0);
  std::unique_ptr<ComputedFormulas> formulas;  // the computed fields' parsed formulas, made on first use
  bool listFull = false;                 // a list refused an entry for want of room (ResetXLists clears it)
  std::map<std::string, std::unique_ptr<CDBCtx>> thesauri;  // thesauri of bound fields, by path, opened on first use
  std::unique_ptr<CFldThesCtx> thesCtx;  // the header's thesaurus context (CDBHeader::getThesCtx)
  // What the current password restricts (src/security.h); null when it may
  // read every record and field, which keeps the plain paths free of checks.
  std::unique_ptr<RecordAccess> access;
  std::shared_ptr<StructureUpdate> structureUpdate;  // BeginDBUpdate .. EndDBUpdate (src/admin/structure_update.h)

  // The user file: opened when first needed, its failure to open left
  // pending in Err() (textbase.cpp); null when there is none or it cannot
  // be opened.
  store::Db* UserDb();
  // The user file is not to be opened from here on (it was closed, or is
  // opened otherwise).
  void ForgetUnopenedUserFile() { userFileUnopened.clear(); }

  // The error descriptor failures go to.
  ERRORDESC& Err() { return *err; }
  // Points every connection's failures at `e`.
  void SetErrorSink(ERRORDESC* e);
};

// Checks the opened file of `st` before anything is written to it: a
// textbase of this engine (an older schema only with `acceptOlder`) with
// every table, not cut short, and (with `checkContents`) passing SQLite's
// consistency check within a time bound. `version` gets the file's schema
// version. ST_FAIL with the error pending: unreadable (no textbase, a
// newer one), must be upgraded, or invalid information (damaged: Check
// Textbase).
STATUS validateTextbaseFile(DatabaseState& st, bool acceptOlder, bool checkContents, int& version);
// Loads a textbase's header through its bound database state: opens the
// file (read-only unless `write` and the user may write the file and its
// folder), validates it (above; a `salvage` open skips the consistency
// check, to read what can be read), and only then sets the connection up,
// brings a file of an older version that only lacks tables up to date (a
// reader that may not write gets empty stand-ins), and reads the
// structure. ST_FAIL with the error pending.
STATUS openTextbaseFile(CDBHeader& header, bool write, bool acceptOlder, bool salvage = false);
// Opens (creating it when missing) the user file of the bound textbase in
// `userFolder`; ST_OK without doing anything when the folder is empty.
// `whenNeeded`: one that is there is only noted, and opened when first
// needed (DatabaseState::UserDb).
STATUS openUserFile(CDBHeader& header, const std::string& userFolder, bool create, bool whenNeeded);

// The version flags (READF_*) of a record of that status.
inline uint8_t readFlagsOf(uint8_t status) {
  if (status & RS_DEFERRED_DELETE) return READF_OLD_VERSION;
  return (status & RS_PENDING) ? READF_NEW_VERSION : 0;
}

}  // namespace engine
