// Engine administration: checking a textbase (CHKTBCTX, ckDoCheckTextbase),
// the files that make up a textbase (EnumTBFiles, TBCOPYRENAME and the
// copy, rename and delete of CDBCtx), new user files, and what the textbase
// states dump lists (locked records, semaphores). The record dump and load,
// the image-annotation table, the debug dumps and the reading of older
// textbases are CFVDatabase's (engine/records.h); engine/README.md
// ("Maintenance") describes the formats.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/worker.h"

class CDBCtx;
class CTX;
struct tagTFILE;

// Open modes of dbOpenTextbase for Check Textbase: a textbase the ordinary
// open refuses as damaged is opened without SQLite's consistency check at
// open (the check reads the whole file itself); the repairing check opens
// it exclusively.
enum : uint8_t {
  OPENMODE_CHECK_USER_FILE = 5,
  OPENMODE_CHECK = 6,
  OPENMODE_CHECK_REPAIR = 7,
};

// One check run (Check Textbase). The program fills the name and the
// report file and polls the status; ckDoCheckTextbase fills the rest and
// sets status.done last.
struct CHKTBCTX {
  void Initialize(CDBCtx& dbctx, int repair, int value3, int value4, int userFileOnly);

  CDBCtx* dbctx = nullptr;
  std::string fullName;             // the textbase file's full name (the program's)
  tagTFILE* report = nullptr;       // the report: one CR LF line per problem and repair, then totals
  WORKSTATUS status;                // state word (pause, stop) and done flag
  // Fractions done: the stored lists and elements ("free cell chains"),
  // the textbase file page by page, the user file, the records.
  std::atomic<float> fractionLists{0.0f};
  std::atomic<float> fractionFile{0.0f};
  std::atomic<float> fractionUserFile{0.0f};
  std::atomic<float> fractionRecords{0.0f};
  std::atomic<int32_t> recordsChecked{0};
  std::atomic<int32_t> problems{0};
  std::atomic<int32_t> repairs{0};
  std::atomic<int32_t> stopped{0};  // 1: a stop ended the check before its end (its report says so)
  bool repair = false;
  bool userFileOnly = false;
  int32_t value3 = 0, value4 = 0;   // the program's two fixed values, kept as given
};

// Runs the whole check of the context's textbase (opened in one of the
// check modes) and writes the report. A repair rebuilds only what the
// engine derives from the records (the indexes and word lists, the record
// counts, the locks of sessions that ended without closing); damaged
// values and elements are reported and left as they are. Every phase looks
// at the state word (and the context's abort flag) between its units and
// while a statement of the store runs, so a stop or pause is taken at
// once; a stopped check reports what it found so far, says that it
// stopped, and sets `stopped`. 0, or ST_FAIL with the error pending when
// the check could not run at all.
STATUS ckDoCheckTextbase(CHKTBCTX& check);

// The phases of a check, in the order they run: the textbase file page by
// page, its stored elements and lists, the user file, the records' values,
// the term index, the word index, the word lists, the record counts and
// deferred queue, and the repair.
enum : int {
  CKPHASE_FILE = 1,
  CKPHASE_ELEMENTS,
  CKPHASE_USER_FILE,
  CKPHASE_VALUES,
  CKPHASE_TERMS,
  CKPHASE_WORDS,
  CKPHASE_WORD_LISTS,
  CKPHASE_COUNTS,
  CKPHASE_REPAIR,
};
// Tests only: called each time a check looks whether it is to stop, with
// the phase it is in (each phase looks first as it begins), before it reads
// the state word. Set while no check runs; an empty function removes it.
void ckSetCheckLookHookForTesting(std::function<void(CHKTBCTX& check, int phase)> hook);

// One copy, rename or delete of a textbase.
struct TBCOPYRENAME {
  std::string folder, name;        // the existing textbase
  std::string extension;           // "tba": the older format's name (kind 35)
  std::string newFolder, newName;  // the destination of a copy or rename
  std::string newServer;           // the destination's instance (the embedded one)
  int32_t alsoUserFile = 0;        // delete the user file too
  int32_t noConfirmation = 0;
  void* server = nullptr;          // the textbase's server: none for the embedded store
  int32_t databaseId = 0;
  int32_t removalTries = 5;        // removal tried this often (a file still held by another process)
};

// The files of a textbase, one by one: the textbase (1), its write-ahead
// log (3), rollback journal (4) and shared memory (29), the INI file (11),
// the log (14), the creation mark (15), the settings file (26), the
// thesaurus lock (27), the script store (28), the unfinished structure
// change (31) and the user file (2). Files that do not exist are passed
// over (-25); the end answers -18. `required` is 1 for the textbase file.
class EnumTBFiles {
 public:
  // `name` without extension; `userFolder` is the user file directory
  // (empty: the user file and the files beside it are not listed).
  STATUS Initialize(std::string_view name, std::string_view folder, std::string_view userFolder = {});
  size_t position = 0;
  std::string name, folder, userFolder;
};
// Kinds listed by EnumTBFiles, in order.
const std::vector<int>& tbFileKinds();
STATUS dbGetNextTBAFileName(EnumTBFiles& files, int& kind, std::string& path, int& required);

// Creates an empty user file `name` in `folder` (a new file only). 0 or
// ST_FAIL with the error pending in `ctx`.
STATUS tbuCreate(CTX& ctx, std::string_view folder, std::string_view name);

// The textbase states dump: a record lock with its holder and expiry, and a
// semaphore's holder and use count.
struct LOCKEDRECORD {
  int32_t recno = 0;
  int64_t sessionId = 0;
  std::string holder;   // user@host pid
  int64_t expiresMs = 0;
};
struct SEMSTATE {
  int sem = 0;
  int32_t useCount = 0;        // sessions holding it
  std::string holder;          // the first holder (user@host pid), "" when free
};
