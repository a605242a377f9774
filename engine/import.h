// Engine import: reading records from text files into an open textbase.
// IMPDESC is the import's record (what to read and how, and the run's
// counts and state, which the status dialog polls); CImportCtx reads the
// file in chunks on the worker thread: the tagged format (engine/
// tagged_text.h; a line beginning with "!" is a comment), delimited text
// (the tokens of engine/impexp.h), and the tagged text an XML conversion
// made (engine/xml_convert.h). Each record read is matched against the
// textbase, validated, and written inside a write batch; a record refused
// goes to the exception file with the line it began on and the reason.
//
// Counts advance only when the records behind them have committed: a run
// killed at any moment leaves at least as many whole records as it showed.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/impexp.h"
#include "engine/worker.h"

class CDBCtx;
class CFVDatabase;

// IMPDESC::kind.
enum : uint16_t {
  IMPKIND_FILE = 0,
  IMPKIND_DOCUMENT = 4032,  // one record per document file
  IMPKIND_LOAD = 4017,      // the textbase load (maintenance)
};
// IMPDESC::format.
enum : uint8_t {
  IMPFMT_TAGGED = 1,
  IMPFMT_DELIMITED = 2,
  IMPFMT_DOCUMENT = 3,
  IMPFMT_XML = 4,  // converted to tagged text first (the converted file is importFile then)
};
// IMPDESC::method.
enum : uint8_t {
  IMPMETHOD_INTERRUPTIBLE = 1,
  IMPMETHOD_SCRIPT_EXPRESS = 2,  // a script's "express": express when the textbase is already exclusive
  IMPMETHOD_EXPRESS = 4,         // exclusive access, large groups
};
// IMPDESC::match: what a record that matches one already there does.
enum : uint8_t {
  IMPMATCH_NONE = 1,            // no matching: every record is new
  IMPMATCH_REJECT = 2,          // the new record is rejected
  IMPMATCH_APPEND = 3,          // its entries are appended to the old record's fields
  IMPMATCH_REPLACE_FIELDS = 4,  // its fields replace the old record's
  IMPMATCH_REPLACE_RECORD = 5,  // it replaces the old record whole
  IMPMATCH_DELETE_RECORD = 6,   // the old record is deleted
};
// IMPDESC::noMatch.
enum : uint8_t { IMPNOMATCH_ADD = 1, IMPNOMATCH_REJECT = 2 };
// IMPDESC::validation.
enum : uint8_t {
  IMPVALID_REJECT = 1,            // a value the field's checks refuse rejects the record
  IMPVALID_ACCEPT = 2,            // written unchecked
  IMPVALID_ACCEPT_AND_UPDATE = 3, // written, and its entries added to the validation lists
};
// IMPDESC::fieldOrder (delimited input).
enum : uint8_t {
  IMPORDER_FIRST_ROW = 1,  // the first row names the columns
  IMPORDER_TEXTBASE = 2,   // every field the user sees, in structure order (as an export of all fields)
  IMPORDER_SPECIFY = 3,    // IMPDESC::importFields
};
// IMPDESC::thirdCount: what the third count of the status dialog counts.
enum : uint8_t {
  IMPTHIRD_NONE = 0,      // match 1 and 2: hidden
  IMPTHIRD_AMENDED = 1,   // match 3 and 4
  IMPTHIRD_REPLACED = 2,  // match 5
  IMPTHIRD_DELETED = 3,   // match 6
};
// getFastLoadState: the phase of an express group.
enum : int {
  FASTLOAD_IDLE = 0,
  FASTLOAD_RECORDS = 1,
  FASTLOAD_TERMS = 2,
  FASTLOAD_WORDS = 3,
};

// String ids of the import's texts (engine.txt).
enum : uint16_t {
  IDS_IMPORT_UNKNOWN_COLUMN = 21600,  // "Column %d of the first row is not a field ..." (arg 1: the column from 1)
  IDS_IMPORT_AT_LINE = 21601,         // "line %lu: %s"
  IDS_IMPORT_AT_RECORD = 21602,       // "record %lu: %s"
  IDS_IMPORT_BAD_LINE = 21603,
  IDS_IMPORT_UNKNOWN_FIELD = 21604,
  IDS_IMPORT_FIELD_READ_ONLY = 21605,
  IDS_IMPORT_OPEN_QUOTE = 21606,
  IDS_IMPORT_TOO_MANY_VALUES = 21607,
  IDS_IMPORT_MATCH_EXISTS = 21608,
  IDS_IMPORT_NO_MATCH = 21609,
  IDS_IMPORT_MATCH_LOCKED = 21610,
  IDS_IMPORT_STOPPED_COLUMNS = 21611,  // the end message when the user declined a column
  // Why a line or record was skipped: it holds nothing to store.
  IDS_IMPORT_SKIP_EMPTY_LINE = 63852,  // "an empty line"
  IDS_IMPORT_SKIP_SEPARATORS = 63853,  // "separators only, no value"
  IDS_IMPORT_SKIP_NO_VALUE = 63854,    // "no value for a field of this textbase"
};

struct IMPDESC {
  static constexpr size_t kMaxImportFields = 500;
  static constexpr size_t kMaxMatchFields = 5;
  static constexpr size_t kMaxFileChars = 519;

  IMPDESC();
  IMPDESC(const IMPDESC&) = delete;
  IMPDESC& operator=(const IMPDESC&) = delete;

  // Puts the options to their defaults for an import (docflag 1: of
  // documents) into the context's textbase, and clears the run's results.
  // `mode` is kept for the callers.
  void Init(CDBCtx& dbctx, int docflag, int mode);
  // Clears the results of a run (counts, flags, state).
  void ResetResults();
  // The first free name beside the import file with the extensions ".x00"
  // to ".x99" into exceptionFile: 1 when one was free, 0 when all exist
  // (exceptionFile is then the ".x00" name).
  int GetExceptionFileName();
  // The express phase (FASTLOAD_*).
  int getFastLoadState() const { return fastLoadState.load(std::memory_order_relaxed); }
  // Every express phase the load has been in, as bits (1 << FASTLOAD_*):
  // a phase may last a millisecond, which a look at the phase now misses.
  int getFastLoadPhasesSeen() const { return fastLoadSeen.load(std::memory_order_relaxed); }
  // Tells the express phase, and keeps it among those seen.
  void TellFastLoadState(int phase) {
    fastLoadState.store(phase, std::memory_order_relaxed);
    fastLoadSeen.fetch_or(1 << phase, std::memory_order_relaxed);
  }

  // Options.
  uint16_t kind = IMPKIND_FILE;
  std::string importFile;
  std::string exceptionFile;
  uint8_t writeExceptions = 0;      // bit 0: write the exception file
  uint8_t format = IMPFMT_TAGGED;
  uint8_t method = IMPMETHOD_INTERRUPTIBLE;
  uint8_t match = IMPMATCH_NONE;
  uint8_t noMatch = IMPNOMATCH_ADD;
  std::array<uint16_t, kMaxMatchFields> matchFields{};  // 0 ends the list
  uint8_t updateAll = 0;            // update every matching record, not only the first
  uint8_t validation = IMPVALID_REJECT;
  uint8_t trim = 0;                 // bit 0: strip leading blanks of every entry
  std::vector<FLDSPEC> importFields;  // field order 3 (a field 0 ends it)
  IMPEXP_TOKEN_TABLE tokens;
  uint8_t fieldOrder = IMPORDER_TEXTBASE;
  uint16_t docTextField = 0;        // documents: the field that takes the text
  uint16_t docNameField = 0;        // documents: the field that takes the file name (0 none)
  uint8_t docIncludePath = 0;       // the name with its folder
  uint8_t docUseFilter = 0;         // convert through the document filter
  uint8_t xslMode = 1;              // 1 generated, 2 xslFile, 3 the saved default (xslSavedFile)
  std::string xslFile;
  std::string xslSavedFile;
  std::string xmlFile;              // the XML file the user chose (importFile is then the converted one)
  uint32_t maxBufferedRecords = 30000;  // an express group
  std::string tempPath;             // kept, unused
  std::string lastProfileName;
  uint8_t runStart1 = 1, runStart2 = 1;  // kept
  uint8_t dialogMark1 = 0, dialogMark2 = 0;
  std::string docFolder;
  std::vector<std::string> docFiles;

  // Results, written by the worker.
  std::atomic<uint32_t> added{0};
  std::atomic<uint32_t> rejected{0};
  std::atomic<uint32_t> replaced{0};    // amended, replaced or deleted (thirdCount)
  // Lines (delimited text) or records read that held nothing to store: an
  // empty line, separators only, no value for a field. With the three
  // counts above they account for every one read.
  std::atomic<uint32_t> skipped{0};
  std::atomic<int32_t> notAllUpdated{0}; // a matching record was locked or not writable
  // Rejected records whose text could not be kept in the exception file (it
  // could not be made or written): the run stopped with that error.
  std::atomic<uint32_t> rejectedNotKept{0};
  uint8_t thirdCount = IMPTHIRD_NONE;
  std::atomic<int32_t> elapsedH{0}, elapsedM{0}, elapsedS{0};
  // The first rejections' reasons, each as the exception file gives it
  // ("line 12: more values than fields"), kMaxRejectionsKept at most;
  // kept whether or not an exception file is written.
  static constexpr size_t kMaxRejectionsKept = 5;
  std::vector<std::string> rejections;
  // The first skipped ones the same way ("line 4: an empty line").
  std::vector<std::string> skips;
  uint16_t endMessageId = 0;        // a message to show at the end (0 none)
  std::string idleText;
  std::string questionText;         // the name the pending question is about
  std::atomic<int> fastLoadState{FASTLOAD_IDLE};
  std::atomic<int> fastLoadSeen{0};  // bits of the phases told (getFastLoadPhasesSeen)
  // A dump's load that read to its end: the records read, and the count its
  // end line says it holds (-1 when it has none: cut, or made before dumps
  // had one).
  uint32_t dumpRecordsRead = 0;
  int64_t dumpEndCount = -1;
  WORKSTATUS status;                // state, done, interrupted, fraction, questions
};

class CImportCtx {
 public:
  CImportCtx();
  ~CImportCtx();
  CImportCtx(const CImportCtx&) = delete;
  CImportCtx& operator=(const CImportCtx&) = delete;

  // Binds the context to a textbase and a record (mode 1: an import).
  // ST_FAIL with the error pending when the textbase may not be written.
  STATUS Initialize(CDBCtx& dbctx, IMPDESC& desc, int mode);
  void Destroy();
  // Reads the file, opens the write batch and logs the start: 0 when the
  // import may go on, else 1 with the error pending. The first row of
  // delimited text is read by the first ContinueImport (its question, if
  // any, goes through the status record; No ends the run with
  // desc.endMessageId set and nothing written). The exception file is made
  // at the first rejected record.
  int InitializeImport();
  // Imports the next chunk: 0 while more is left, 1 at the end (or a stop).
  int ContinueImport();
  bool IsImportStopped() const;
  // Commits what is left, closes the exception file and logs the end.
  void FinishImport();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The bulk path of an express load (the import's express method and the
// textbase load) on a textbase whose back end has one (a server): each
// write-batch group's records, term rows and word rows go in together,
// desc.maxBufferedRecords records at most at a time, and
// desc.fastLoadState follows what is being sent (FASTLOAD_RECORDS, _TERMS,
// _WORDS). False, with nothing changed, on a textbase file (its express
// load is a write batch in large groups). Ended by imxEndExpressLoad once
// the batch has ended.
bool imxBeginExpressLoad(CFVDatabase& db, IMPDESC& desc);
void imxEndExpressLoad(CFVDatabase& db);

// The worker of an import: ContinueImport until the end, pausing `delayMs`
// after a chunk that added records, then FinishImport; sets the done flag.
int imxRunImport(CImportCtx& import, IMPDESC& desc, int delayMs);
