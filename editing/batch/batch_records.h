// The records of batch modify and batch delete: BATCHMODDESC, what one
// batch modify run changes and how (shared by the Batch Modify dialog, the
// worker thread and the status dialog), and BATCHDELSTATE, the shared
// record of one batch delete run; with the rules both share: which fields
// batch modify may change and the placeholders of its texts.
//
// The shared part of each record is a WORKSTATUS (engine/worker.h) and
// atomic counters: the worker writes the counters, the progress, the record
// in work and the done flag (last); the status dialog writes the state word
// (1 running, 2 paused, 3 stop) and, after Yes to its Stop question, the
// user's stop (WORKSTATUS::interrupted). Everything else is set before the
// worker starts and read by it alone.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/values.h"
#include "engine/worker.h"

class CBatchModData;
class CDBCtx;
class CDBHeader;
class CTBRSet;

// Operation codes (BATCHMODDESC::opCode).
enum : char {
  BMOP_INSERT = 'I',        // insert the new entry before the selected entry
  BMOP_APPEND = 'A',        // insert the new entry after it
  BMOP_DELETE = 'D',        // delete the selected entries
  BMOP_SUBSTITUTE = 'E',    // replace the selected entries by the new entry
  BMOP_TEXT = 'T',          // replace every occurrence of the find text
  BMOP_COPY_BEFORE = '1',   // the source field's value before the selected entry
  BMOP_COPY_AFTER = '2',    // after it
  BMOP_COPY_REPLACE = '3',  // in its place
  BMOP_MOVE_BEFORE = '4',   // as '1' to '3', then the source field is emptied
  BMOP_MOVE_AFTER = '5',
  BMOP_MOVE_REPLACE = '6',
};

// Selection codes (BATCHMODDESC::selCode).
enum : char {
  BMSEL_FIRST = 'F',
  BMSEL_LAST = 'L',
  BMSEL_ALL = 'A',
  BMSEL_MATCHING = 'M',  // entries that strip to the stripped Old Entry
};

// Substitute Text options (BATCHMODDESC::txtFlags).
enum : uint8_t {
  BMTXT_WHOLE_WORD = 0x1,
  BMTXT_MATCH_CASE = 0x2,
};

// Results of the dialog (BATCHMODDESC::result).
enum : uint8_t {
  BMRESULT_CONFIRMED = 1,
  BMRESULT_CANCELLED = 2,
};

// The Batch Modify dialog's controls that CheckSettings names.
enum : int {
  BMCTL_FIELDS = 3202,     // the field list
  BMCTL_OLD_ENTRY = 3695,  // Old Entry / Find What
  BMCTL_NEW_ENTRY = 3696,  // New Entry / Replace With / Source Field
};

// Limits of the texts, in characters.
constexpr size_t kBatchFindChars = 250;
constexpr size_t kBatchReplaceChars = 8192;
constexpr size_t kBatchFieldListSize = 500;

// The marks a user types into the texts: the entry separator, a line feed,
// a carriage return; in Substitute Entry's new entry, the entry itself.
constexpr std::string_view kBatchSeparatorPlaceholder = "{SF}";
constexpr std::string_view kBatchLineFeedPlaceholder = "{LF}";
constexpr std::string_view kBatchReturnPlaceholder = "{CR}";
constexpr std::string_view kBatchEntryPlaceholder = "{*}";

// Whether batch modify may change the field: it exists, is none of the
// computed, automatic and rich-text types, and is neither read-only,
// hidden nor deleted for the user.
bool edtIsBatchModifiable(const CDBHeader& header, uint16_t fno);
// Every field batch modify may change, in field-number order.
std::vector<uint16_t> edtBatchModifiableFields(const CDBHeader& header);
// "{SF}", "{LF}" and "{CR}" replaced by the characters they stand for.
std::string edtExpandBatchPlaceholders(std::string_view text);

struct BATCHMODDESC {
  BATCHMODDESC();
  ~BATCHMODDESC();
  BATCHMODDESC(const BATCHMODDESC&) = delete;
  BATCHMODDESC& operator=(const BATCHMODDESC&) = delete;

  // The settings of a new run on the context: every field off, Insert
  // Entry Before the First Entry.
  void Reset(CDBCtx& dbctx);
  // The last confirmed settings, from the section "Batch_Modify_Desc" of
  // the textbase settings file; nothing changes when the section holds no
  // operation, and a field batch modify may not change resets the record.
  void LoadProfile(CDBCtx& dbctx);
  // Writes the settings into that section, replacing what it held.
  void SaveProfile(CDBCtx& dbctx);
  // The dialog's first checks: 0, or -1 with the message to show and the
  // control to focus.
  int CheckSettings(const CDBHeader& header, std::string& message, int& control) const;

  // A new value list on the context (batch usage, the textbase bound),
  // holding no value yet.
  void NewValueList(CDBCtx& dbctx);
  // A value bound to the field, added to the value list; the record keeps it.
  CBatchModData& AddValue(uint16_t fno);
  // The value of a field; null when the list holds none.
  CBatchModData* ValueOf(uint16_t fno) const;
  // Forgets the value list and its values.
  void FreeValues();

  // The single target field: fieldNo unless every field is a target.
  uint16_t SingleField() const { return allFields ? 0 : fieldNo; }
  // The listed target fields (fieldList up to its first 0).
  std::vector<uint16_t> ListedFields() const;
  // Whether several fields are targets (every field or a list).
  bool SeveralTargets() const { return allFields || fieldNo == 0; }
  bool IsCopyOrMove() const { return opCode >= BMOP_COPY_BEFORE && opCode <= BMOP_MOVE_REPLACE; }
  bool IsMove() const { return opCode >= BMOP_MOVE_BEFORE && opCode <= BMOP_MOVE_REPLACE; }

  CDBCtx* context = nullptr;                   // the document's textbase context
  std::unique_ptr<CFValueList> values;         // usage 4: one value per target field (and a move's source)
  std::vector<std::unique_ptr<CBatchModData>> data;  // the values the list refers to
  CTBRSet* set = nullptr;                      // the set the worker walks (the document's current set)
  int32_t allFields = 0;                       // 1: every field batch modify may change is a target
  uint16_t fieldNo = 0;                        // the single target; 0 for every field or a list
  std::array<uint16_t, kBatchFieldListSize> fieldList{};  // several targets, ended by 0
  char selCode = 0;                            // BMSEL_*
  uint8_t txtFlags = 0;                        // BMTXT_*
  char opCode = 0;                             // BMOP_*
  std::string findWhat;                        // Old Entry or Find What (at most 250 characters)
  std::string replaceWith;                     // New Entry or Replace With; a copy's source field name
  int32_t replaceLen = 0;                      // characters of the prepared replacement, separator included
  int32_t rawFind = 0;                         // 1: entries are compared with findWhat unstripped
  uint16_t sourceFieldNo = 0;                  // the source field of a copy or move
  bool valueListRun = false;                   // a run over the lines of a value list
  std::unique_ptr<CTBRSet> listSet;            // value-list run: the set the line's query found
  std::string listText;                        // value-list run: the lines still to do
  int32_t passCount = 1;                       // value-list run: the number of lines
  int32_t pass = 1;                            // value-list run: the line in work, from 0
  uint8_t result = 0;                          // BMRESULT_*

  // Shared with the status dialog (see above).
  std::atomic<int32_t> changed{0};             // records changed (their group committed); a value-list run counts each record once
  std::atomic<int32_t> otherProblems{0};       // not changed: validation, a failed write, a failed read, a lost group
  std::atomic<int32_t> deferredDeleted{0};     // not changed: deleted using deferred indexing
  std::atomic<int32_t> locked{0};              // not changed: locked by another user
  std::atomic<int32_t> noWriteAccess{0};       // not changed: no write access
  std::atomic<int32_t> textNotFound{0};        // the operation left the record as it was
  std::atomic<int32_t> recno{0};               // the record in work
  WORKSTATUS status;                           // state, done, userStopped (interrupted), progress (fraction)
  // The worker's alone until it is done, then the summary's.
  int32_t lost = 0;                            // changes lost with a group that could not commit (in otherProblems)
  std::string lossError;                       // the engine's error of the first such group
  bool serverLost = false;                     // the run stopped: the textbase's server went away
  std::set<int32_t> changedRecords;            // value-list run: the records changed by any line

  // The records not changed, all five reasons together.
  int32_t NotChanged() const {
    return otherProblems.load() + deferredDeleted.load() + locked.load() + noWriteAccess.load() +
           textNotFound.load();
  }
  // Counters, progress and the shared state as at the start of a run.
  void ResetCounters();
};

struct BATCHDELSTATE {
  CDBCtx* context = nullptr;                   // the document's textbase context
  CTBRSet* set = nullptr;                      // the set to delete (the document's current set)
  std::atomic<int32_t> deleted{0};
  std::atomic<int32_t> otherProblems{0};       // not deleted for another reason
  std::atomic<int32_t> deferredDeleted{0};     // already deleted using deferred indexing
  std::atomic<int32_t> locked{0};              // locked by another user
  std::atomic<int32_t> noWriteAccess{0};
  std::atomic<int32_t> recno{0};               // the record in work
  WORKSTATUS status;                           // state, done, userStopped (interrupted), progress (fraction)
  int32_t lost = 0;                            // worker's, then the summary's: deletes lost with a group that could
                                               // not commit (in otherProblems)
  std::string lossError;                       // the engine's error of the first such group
  bool serverLost = false;                     // the run stopped: the textbase's server went away

  // The records of the set not deleted, every reason together.
  int32_t NotDeleted() const {
    return otherProblems.load() + deferredDeleted.load() + locked.load() + noWriteAccess.load();
  }
};
