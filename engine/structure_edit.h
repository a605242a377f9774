// Engine admin: structure editing. A structure edit works on a copy of the
// open textbase's header (DBEDIT::header); every change is recorded as a
// DBCHG node and applied to the copy, and the confirmed change list becomes
// an update map (CFldUpdMap per field number) that tells the engine what
// to do to every stored record and index. Nothing reaches the textbase
// until the change is applied:
//
//   db.BeginDBUpdate(edit)        one write transaction opens
//   db.removeTextbaseIndex(...)   (and removeTextbaseField) join it
//   copy.WriteDBSpec()            checks the new structure
//   copy.UpdateDB(openHeader)     the new structure, values renumbered,
//                                 deleted fields stripped, indexes that
//                                 change emptied for the pass
//   db.rdxInitialize(); for every record:
//     db.rdxReindexRecord(...) or db.RewriteRichTextChanges(...)
//   db.ResetAutoNumb(field) ...
//   db.EndDBUpdate(1)             commits; 0 rolls everything back
//
// BeginDBUpdate takes the structure lock (semaphore 3) for the change when
// the caller does not hold it, and is refused while another session has
// the textbase open. Everything in between is one transaction of the open
// textbase, joined
// from whichever thread runs it (one at a time): a program stopped or
// killed before the commit leaves the old textbase, after it the new one.
// EndDBUpdate(1) rolls back instead when the edit's state word says stop
// (WS_STOP), the context's abort flag is set, or any step failed; the
// first failure stays pending. Records the pass did not reach are re-filed
// by EndDBUpdate(1) itself, so an index is never left half built.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/header.h"
#include "engine/worker.h"

class CDBCtx;
class CTX;
class CDBHeader;

// --- change list -----------------------------------------------------------

// Sub-kinds of a change (DBCHG::subKind).
enum : uint8_t {
  CHG_ADD = 1,
  CHG_INSERT_FIELD = 2,
  CHG_CHANGE = 3,
  CHG_RENAME = 4,
  CHG_DELETE = 5,
  CHG_CLEAR = 6,
  CHG_MERGE_FILE = 7,
  CHG_REUSE_DELETED = 8,
  CHG_MOVE_UP = 9,
  CHG_MOVE_DOWN = 10,
};

// One recorded change; a list is singly linked, oldest first, appended at
// the tail and freed whole with dbFreeChgList.
struct DBCHG {
  DBCHG* next = nullptr;
  uint16_t fno = 0;      // as numbered when the change was made; 0 a textbase-level change
  uint8_t subKind = 0;   // CHG_*
  uint16_t code = 0;     // what changed (the program's change codes 1-61)
};

// Frees a change list and sets the pointer to null.
void dbFreeChgList(DBCHG*& list);

// --- update map ------------------------------------------------------------

// What the apply step does to a field (CFldUpdMap flags).
enum : uint32_t {
  UPDF_VALIDATION = 0x1,          // validation changed
  UPDF_TYPE_OPTIONS = 0x2,        // type options changed
  UPDF_SUBSTITUTION = 0x4,        // substitution changed
  UPDF_ADD_WORDS = 0x8,           // add the word index
  UPDF_REMOVE_WORDS = 0x10,       // remove the word index
  UPDF_RECREATE_WORDS = 0x20,     // delete and recreate the word index
  UPDF_ADD_TERMS = 0x40,          // add the term index
  UPDF_REMOVE_TERMS = 0x80,       // remove the term index
  UPDF_RECREATE_TERMS = 0x100,    // delete and recreate the term index
  UPDF_SPECIAL_INDEXING = 0x200,  // special indexing options changed
  UPDF_DELETED_DATA = 0x400,      // the field was deleted with its data
  UPDF_VLIST_EDITED = 0x800,      // validation list edited
  UPDF_SLIST_EDITED = 0x1000,     // substitution list edited
  UPDF_REUSED = 0x2000,           // the field re-uses a deleted entry
  UPDF_TYPE_DEFS = 0x4000,        // type-specific definitions edited
  UPDF_TYPE_FORMAT = 0x8000,      // type-specific formatting edited
  UPDF_THESAURUS = 0x10000,       // thesaurus usage changed
  UPDF_MOVED = 0x40000,           // the field moved
  UPDF_TYPE_CHANGED = 0x80000,    // the type changed
  UPDF_NEW_FIELD = 0x100000,      // a new field
  UPDF_RICH_TEXT = 0x200000,      // the type changed to or from Rich Text
  UPDF_BUILDING = UPDF_ADD_WORDS | UPDF_RECREATE_WORDS | UPDF_ADD_TERMS | UPDF_RECREATE_TERMS,  // 0x168
};

// One entry of an update map, one per field number of the open header
// (entry 0 unused): the field's number before and after the edit (0 after:
// the field went) and what to do to it.
class CFldUpdMap {
 public:
  uint16_t before = 0;
  uint16_t after = 0;
  uint8_t done = 0;     // the summary's marker
  uint32_t flags = 0;   // UPDF_*

  void setFlag(uint32_t flag) { flags |= flag; }
  bool testFlag(uint32_t flag) const { return (flags & flag) != 0; }
  // A field deleted with its data (its values and index rows go).
  void markDeleted() {
    setFlag(UPDF_DELETED_DATA);
    deleted_ = true;
  }
  void markRenamed() { renamed_ = true; }
  bool deleted() const { return deleted_; }
  bool renamed() const { return renamed_; }

 private:
  bool deleted_ = false;
  bool renamed_ = false;
};

// --- the edit record -------------------------------------------------------

// Modes of a structure edit (DBEDIT::mode).
enum : uint8_t {
  DBEDIT_NEW = 1,          // a new textbase
  DBEDIT_COPY = 2,         // a new textbase from another's structure
  DBEDIT_STRUCTURE = 4,    // Edit Textbase Structure
  DBEDIT_REBUILD = 5,      // Rebuild a Field Index
  DBEDIT_DEFINITION = 6,   // a new textbase from a definition file
};

// One structure edit (created with new, freed with delete, which frees
// the edited header and the change lists). The run members are the
// WORKSTATUS the apply step's worker and its status dialog share.
struct DBEDIT : WORKSTATUS {
  DBEDIT() = default;
  ~DBEDIT();
  DBEDIT(const DBEDIT&) = delete;
  DBEDIT& operator=(const DBEDIT&) = delete;

  CDBCtx* dbctx = nullptr;            // the textbase's context
  std::unique_ptr<CDBHeader> header;  // the edited copy (the new structure)
  std::string path, name;             // folder and name of the textbase
  uint8_t mode = DBEDIT_STRUCTURE;    // DBEDIT_*
  DBCHG* changes = nullptr;           // every recorded change, oldest first
  DBCHG* confirmed = nullptr;         // the list to apply; null: nothing
  std::vector<CFldUpdMap> updMap;     // by old field number (entry 0 unused)
  uint8_t richTextRewrite = 0;        // a field changed to or from Rich Text
  uint8_t fieldDataDeletion = 0;      // a field that holds data was deleted
  uint16_t recomputeField = 0;        // Rebuild a Field Index with recompute
  int16_t result = 0;                 // 1 OK, 2 cancelled
  uint16_t currentField = 0;          // selected in the structure dialogs
  uint16_t fieldCountAtAttach = 0;

  // The field dialog's working state.
  FLDDEF work;                        // working field definition
  DBCHG* committedList = nullptr;
  DBCHG* pendingList = nullptr;

  // New textbases (creation from another structure or a definition file).
  std::string sourcePath, sourceName, sourceExt;
  std::unique_ptr<CDBHeader> sourceHeader;
  uint8_t keepSourceHeader = 0;
  uint8_t structureDefined = 0;
  uint8_t securityCopy = 0;
  uint8_t initMode = 0;
  uint8_t copyLists = 0, copyPublicElements = 0, copyPasswords = 0, copyUserFile = 0;
  uint8_t keepDeletedFields = 0;
  uint8_t sourceKind = 0;
};

// The identity map of an open header (both numbers of entry i are i).
std::vector<CFldUpdMap> dbIdentityUpdMap(const CDBHeader& open, uint16_t size = 0);

// --- word lists --------------------------------------------------------------

// Adds a word (blanks at its ends dropped) unless the list has it
// (compared without regard to case); false for an empty word or one
// already there.
bool slInsertListEntry(SLLIST& list, std::string_view word);
// Removes the word (case ignored); false when it is not there.
bool slRemoveListEntry(SLLIST& list, std::string_view word);
void slClearList(SLLIST& list);
bool slEntryInList(const SLLIST& list, std::string_view word);
// The words one a line, each line ended by CR LF.
std::string slPrintList(const SLLIST& list);
// Reads words from a text: separated by blanks, tabs, commas or line ends;
// each inserted once. Answers the number of words added.
int slInitWordListFromBuff(SLLIST& list, std::string_view text);
void dbCopyList(SLLIST& to, const SLLIST& from);

// --- field definitions and passwords -----------------------------------------

// A deep copy of a header's field table (for Cancel All) and back.
std::vector<FLDDEF> dbCopyFldDefs(const CDBHeader& header);
void dbFreeFldDefs(CDBHeader& header);
std::vector<FLDPASSWD> dbCopyFldPsWd(const std::vector<FLDPASSWD>& passwords);
void dbFreeFldPsWd(std::vector<FLDPASSWD>& passwords);

// The identifier a field name has in SQL: letters and digits kept (ASCII
// letters in lower case, other letters as they are), every run of other
// characters one "_", none at the ends; a name starting with a digit gets
// "f_" in front. Two field names may not give the same identifier.
std::string trlMakeSQLIdentifier(std::string_view name);

// --- values -------------------------------------------------------------------

// Compares two typed values (numbers and dates by value, texts in the
// filing order of a field with `indexFlags`): <0, 0, >0. Values of
// different types compare by type code.
int vValCompare(const TYPEDVAL& a, const TYPEDVAL& b);
// A typed value as the textbase stores it (a number with the textbase's
// decimal point, a date ISO, a text as it is).
std::string uConvertValueToString(const CDBHeader& header, const TYPEDVAL& value);

// --- counts ---------------------------------------------------------------------

// The deferred updates of a textbase: counts[0] the records whose index
// work waits, counts[1] the queued updates. ST_FAIL with the error pending.
STATUS GetDeferredCounts(CDBHeader& header, int32_t counts[2]);
// The public stored elements of a textbase (`publicCount`) and whether the
// user file holds private ones. ST_FAIL with the error pending.
STATUS tbfGetHeaderCounts(CDBHeader& header, int32_t& publicCount, bool& hasPrivate);

// --- new textbases ---------------------------------------------------------

// Copies what a new textbase takes from another: kind FK_TEXTBASE (or
// FK_OLD_TEXTBASE for an older source) the public stored elements and the
// textbase's default forms into the new textbase (made by InitializeDB),
// then makes the new user file as tbfCreate does; kind FK_USER_FILE (or
// FK_OLD_USER_FILE) the source's user file, whole, as the new one. 0 or -1
// with the error pending in `ctx`.
int tbfCopy(CTX& ctx, std::string_view srcFolder, std::string_view srcName, std::string_view folder,
            std::string_view name, int kind);

// --- after a change -----------------------------------------------------------

// Reads the automatic values the header keeps (Automatic Number counters)
// from the textbase again.
STATUS dbInitAutoTextValues(CDBHeader& header);
