// Engine records: CFVDatabase, the database of one textbase, reached
// through its header (CDBHeader::Database). It reads, writes and deletes
// records, answers their status and access, keeps record locks and the
// update mode, counts records, and writes the textbase log.
//
// Every write (WriteRecord, DeleteRecord) is one transaction: values,
// record status, automatic values and index work commit together or not at
// all (under a write batch, one savepoint of the batch's group). Record numbers are 32-bit, given in increasing order and never
// reused. Failures return a status and leave the error pending in the
// textbase context (the program's context for a header opened alone).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"

class CBackupXList;
class CDBHeader;
class TPLCTX;
struct KEYPARAMS;
struct LOCKEDRECORD;
struct SEMSTATE;
class CFldUpdMap;
struct DBEDIT;
class CFValueList;
class CRecSet;
struct CObjFile;
class CTX;
struct tagTFILE;
namespace engine {
struct DatabaseState;
class IndexMaintenance;
}

// Record status bits (GetRecordStatus).
enum : uint8_t {
  RS_ACTIVE = 0x01,          // the record holds values
  RS_DELETED = 0x08,         // deleted; its number stays used
  RS_PENDING = 0x20,         // written under deferred indexing: index updates wait
  RS_DEFERRED_DELETE = 0x40, // deleted under deferred indexing (with RS_PENDING)
  RS_GONE = 0x80,            // passed over (treated as deleted)
};

// Record access levels (GetRecordACLevel).
enum : uint8_t {
  RAC_WRITE = 2,
  RAC_READ_ONLY = 4,
  RAC_NONE = 8,
};

// The readers of batched reading (BeginBatchedRecordGet).
enum : int {
  BATCH_REPORT = 0,   // the report window
  BATCH_OUTPUT = 1,   // a write job
  BATCH_EXPORT = 2,   // an export run
  BATCH_MAINTENANCE = 3,  // a textbase manager's run (analyze)
  BATCH_READERS = 4,
};

// Update settings (setUpdateSetting...). One write mode of 1, 4 or 8 is in
// force at a time (none: read-only); UPD_BULK is kept beside it.
enum : uint8_t {
  UPD_DEFERRED = 1,    // deferred indexing: index work is queued
  UPD_EXCLUSIVE = 4,   // immediate indexing with exclusive access (semaphore 2 held)
  UPD_SHARED = 8,      // immediate indexing, several users
  UPD_BULK = 16,       // set by the program around fills, imports, exports and script recordsets
  UPD_WRITE_MODES = UPD_DEFERRED | UPD_EXCLUSIVE | UPD_SHARED,
};

// DeleteRecord modes.
enum : int {
  DEL_BY_MODE = 0,     // as the update mode says
  DEL_DEFERRED = 11,   // keep the record marked deleted until the index work is posted
  DEL_IMMEDIATE = 15,  // remove the record now
};

// GetRecord flags.
enum : int {
  GETREC_LISTED = 0x1,   // fill the values the list already holds
  GETREC_ALL = 0xF,      // and add a value for every other field that has data
};

// Read-record types (GetReadRecordType).
enum : int {
  READREC_RECORDS = 1,
  READREC_SKELETON = 2,
};

// Read-record flags (GetReadRecordFlags): which version of the record the
// last read gave.
enum : uint8_t {
  READF_OLD_VERSION = 1,  // deleted under deferred indexing, read as it was
  READF_NEW_VERSION = 2,  // written under deferred indexing: its index updates wait
};

// Textbase log events (LogEvent).
enum : uint8_t {
  LOG_STRUCTURE = 5,       // text: the change summary
  LOG_MESSAGE = 6,         // text: a message of the program
  LOG_IMPORT_START = 8,
  LOG_IMPORT_END = 9,
  LOG_BATCH_DELETE_START = 10,
  LOG_BATCH_DELETE_END = 11,
  LOG_BATCH_MODIFY_START = 12,
  LOG_BATCH_MODIFY_END = 13,
  LOG_NOTE = 14,           // text: a free note
  LOG_RECORD_NOTE = 19,    // record and text: why a record was left alone
  LOG_MAIL_FAILED = 20,    // record, text or none
  LOG_LINKS_START = 38,    // text: the fields checked
  LOG_LINKS_END = 39,
  LOG_UPGRADE_START = 40,
  LOG_UPGRADE_END = 41,    // text: the upgrade's closing text
};

// Semaphores of the access-control state (GrabSemaphore, acfLockSemaphore).
enum : int {
  SEM_SLOTUSED = 1,
  SEM_EXCLUSIVE = 2,   // exclusive access: only when no other session is open
  SEM_DBDEF = 3,       // the structure lock: only when no other session is open
  SEM_RECDATA = 4,
  SEM_INDEX = 5,
  SEM_XLISTS = 6,
  SEM_TBOBJ = 7,
  SEM_POSTDEFER = 8,
};

// testAccess questions.
enum : int {
  ACC_MASTER = 1,      // the current access is full (no master password, or the master password)
  ACC_READ_ONLY = 700, // the textbase is read-only for this user
};

class CFVDatabase {
 public:
  explicit CFVDatabase(CDBHeader& header);
  ~CFVDatabase();
  CFVDatabase(const CFVDatabase&) = delete;
  CFVDatabase& operator=(const CFVDatabase&) = delete;

  // Reading. GetRecord puts the record's values into the list (GETREC_*);
  // ST_NO_RECORD (error pending) when no record holds the number,
  // ST_FIELD_KILLED (-16) when it was deleted (since the search), and
  // ST_DEFERRED_DELETED (-30) when it was deleted under deferred indexing.
  // GetReadRecordFlags tells which version the last read (GetRecord,
  // CFldVal::InitField, GetBatchedRecord) gave (READF_*; 0 the record as
  // indexed). While the read type is READREC_SKELETON (InitReadSkel),
  // GetRecord and CFldVal read a record skeleton's values instead, whatever
  // the record number; InitReadRecord goes back to records, and
  // ClearReadBuffers drops what was read ahead (a skeleton's values).
  void InitReadRecord();
  int GetReadRecordType() const;
  uint8_t GetReadRecordFlags() const;
  void ClearReadBuffers();
  STATUS GetRecord(int32_t recno, int flags, CFValueList& values);

  // Batched reading for the report windows and the write jobs:
  // BeginBatchedRecordGet takes the set in the order it will be read (0:
  // batching is on; ST_FAIL for no set); GetBatchedRecord(position) makes
  // the set's record at that position the one CFldVal reads, reading a few
  // hundred records ahead per query, and answers its status as GetRecord
  // does (a record deleted meanwhile is the caller's to pass over). A
  // record's values are those stored when its part was read.
  // EndBatchedRecordGet lets it go. Each reader (BATCH_*) has a batch of
  // its own, so a write job and a report window read side by side.
  STATUS BeginBatchedRecordGet(const CRecSet& set, int sorted, int reader = BATCH_REPORT);
  STATUS GetBatchedRecord(int32_t position, int reader = BATCH_REPORT);
  void EndBatchedRecordGet(int reader = BATCH_REPORT);

  // Record skeletons: the values of a value list kept in an object file
  // (the textbase's or the user file, GetObjFile) under an address, which
  // the skeleton object stores (its body is the 32-bit address).
  // WriteRecSkel writes the list's values (address 0: afresh, and the new
  // address is handed back; else replacing those at the address);
  // InitReadSkel sets the read type to READREC_SKELETON on them.
  STATUS WriteRecSkel(const CFValueList& values, const CObjFile& file, uint32_t& address);
  STATUS InitReadSkel(const CObjFile& file, uint32_t address);
  bool IsValidRecord(int32_t recno);
  STATUS GetRecordStatus(int32_t recno, uint8_t& status);
  // The access the current password has to the record: RAC_WRITE,
  // RAC_READ_ONLY (its class, or the whole textbase, is read-only) or
  // RAC_NONE (its class is hidden).
  uint8_t GetRecordACLevel(int32_t recno);
  // The text of the record class with that access-control index (the
  // Access Control field's class list); empty when there is none.
  std::string getACEntryByIndex(int32_t index);
  // A record's version, raised by every write of its values and, for a
  // message, who wrote it last and when (in the context's locale). `who` is
  // the writer's user name, or 21492 "someone else" for a record last
  // written before writers were kept. ST_NO_RECORD when there is none.
  STATUS GetRecordVersion(int32_t recno, int64_t& version, std::string* who = nullptr, std::string* when = nullptr);
  // True when the list's value of the field differs from the stored one.
  bool IsFieldModified(const CFValueList& values, int32_t recno, uint16_t fno);

  // Writing. WriteRecord stores the values the list holds (an empty value
  // removes the field's data) in record `recno`, or in a new record when it
  // is 0 and hands back its number. WriteRecord and DeleteRecord answer
  // ST_NO_WRITE_ACCESS (-29) when the user may not write (read-only
  // access), and for a record deleted as GetRecord does. `interactive` 1: the writer is a user's
  // edit or a script, whose own record lock is refreshed. `normal` 1:
  // automatic values are filled (numbers, identifiers and creation dates of
  // new records, dates stamped on change), the record's dates are set and
  // the write is logged; 0 stores the values as they are (upgrade, load of
  // a dump), and a number given with 0 makes a new record: under that
  // number when no record ever had it, else under the next new number
  // (handed back); no record is overwritten. Refused with ST_LOCKED when another session holds the record's
  // lock, ST_NO_RECORD for a number without a record, ST_FAIL when the
  // textbase is read-only; the error is pending in each case. An
  // interactive write of values read from a version of the record
  // (CFValueList::ReadVersion) writes only over that version: when someone
  // else wrote the record since, it is refused with ST_CHANGED and 21490,
  // which names who and when; the caller asks the user, and writes again
  // after SetReadVersion with the version now stored to save over it.
  STATUS WriteRecord(CFValueList& values, int32_t& recno, int interactive, int normal);
  STATUS DeleteRecord(int32_t recno, int mode);

  // Write batches, for bulk work (loads, imports, batch changes). Between
  // BeginWriteBatch and EndWriteBatch the writes and deletes of this
  // database commit together in groups: a group commits after 1,000
  // records or once it is 250 ms old (while no other session has the
  // textbase open, after 50,000 records or 2 s; and always once its held
  // index rows keep 4 MB of text, on a server 16 MB), at EndWriteBatch, right after a
  // record that failed (what was written before it is kept), and when the
  // textbase closes. Each record stays all or nothing, and its log line is
  // written once its group has committed. A writer killed in between loses
  // at most the group not yet committed, never a committed record or the
  // textbase's consistency. While a group is open this session holds the
  // textbase's write lock, so other sessions' writes wait (about the
  // group's age and its commit), and other work done through this
  // database in that time commits with the group. Batches nest: the
  // outermost End commits. Begin is refused on a read-only textbase; a
  // group that cannot commit answers ST_FAIL with the error pending (its
  // records are lost; the totals are recounted).
  STATUS BeginWriteBatch();
  STATUS EndWriteBatch();

  // Totals. TotRecs recounts; getRecordTotal answers the last count: 0 the
  // records held (those deleted under deferred indexing included), 1 the
  // records not deleted at all. isTextbaseEmpty asks the database at once
  // with the same meaning of its argument.
  void TotRecs();
  int32_t getRecordTotal(int which) const;
  int32_t getHighestRecordID();
  bool isTextbaseEmpty(int which);

  // Record locks: one session holds a record's lock until it unlocks it,
  // closes, dies, or lets the lock expire (the engine options' lock
  // interval; RefreshLockedRecord renews it). LockRecord answers ST_LOCKED
  // with nothing pending when another session holds the lock, since that is
  // an answer the caller reports in its own words. IsLockedRecord: a lock by
  // anyone, this session included.
  STATUS LockRecord(int32_t recno);
  STATUS UnlockRecord(int32_t recno);
  bool IsLockedRecord(int32_t recno);
  STATUS RefreshLockedRecord(int32_t recno);
  // -1 with the error pending when the locks cannot be counted.
  int32_t LockedRecordCount();
  STATUS ClearLockedRecords();

  // Update mode. Setting UPD_EXCLUSIVE takes semaphore 2 (refused while
  // another session is open); setting another write mode gives it back.
  // Every write mode is refused when the textbase is read-only.
  STATUS setUpdateSetting(uint8_t mode);
  void clearUpdateSetting(uint8_t mode);
  bool testUpdateSetting(uint8_t mode) const;

  // Semaphores between sessions (SEM_*). wait 1 retries for a few seconds.
  STATUS GrabSemaphore(int sem, int wait);
  void UngrabSemaphore(int sem);

  // Access questions (ACC_*).
  bool testAccess(int question) const;
  // Refreshes the user's privileges on the textbase into the header
  // (CDBHeader::SqlPrivileges).
  void readPermissions();
  // Forgets them: the next CDBHeader::SqlPrivileges reads them.
  void forgetPermissions();
  // 0 when the textbase file is gone or no longer writable for a writer
  // (the error is pending), else 1. Also renews this session's heartbeat.
  int RecheckNetworkConnection();

  // The textbase log: nothing happens while logging is off or the log file
  // cannot be written. Codes LOG_*; `text` may be null.
  void LogEvent(uint8_t code, int32_t recno, const char* text);
  void ResetLogFieldCache();
  // The open log file (its name and length), null while logging is off.
  tagTFILE* LogFile() const;

  // Creating a textbase: bind the database to a folder and name, then
  // InitializeDB makes the file with the header's structure (refused when a
  // textbase of that name exists); what the header's value rules leave open
  // the creating context's locale decides. initMode and structureDefined
  // are accepted for the callers and change nothing.
  void BindDBFSpec(CTX& ctx, std::string_view folder, std::string_view name);
  STATUS InitializeDB(int initMode, int structureDefined);

  // The index work done inside every write transaction; the index module
  // installs it (none: writes maintain no index).
  void SetIndexMaintenance(std::unique_ptr<engine::IndexMaintenance> hook);

  // Index kinds of removeTextbaseIndex.
  enum : int { INDEX_TERMS = 1, INDEX_WORDS = 2 };
  // Drops a field's term or word index (before a structure change takes
  // the index away; the field's definition must still be the indexed
  // one). removeTextbaseField drops both and the field's values. One
  // transaction each; deferred updates are posted first.
  STATUS removeTextbaseIndex(uint16_t fno, int kind);
  STATUS removeTextbaseField(uint16_t fno);

  // Index query: the records with an entry of the field that files as
  // `text` (an exact term of the term index), in record order; an empty
  // set when there is none. Null with the error pending on failure.
  std::unique_ptr<CRecSet> tiQuery(uint16_t fno, std::string_view text);

  // Where stored sets go: the textbase (OBJF_PUBLIC) or the user file.
  CObjFile GetObjFile(uint16_t flags) const;

  // The substitution and validation lists of the textbase, as a whole
  // (engine/xlist.h for one list). BackupXLists copies them all into the
  // backup; RestoreXLists(backup, 1) puts them back as they were (one
  // transaction), (backup, 0) keeps the edits and drops the copy.
  // ResetXLists clears the list state kept between list operations (the
  // "list full" mark FlushList reports); lists are read from the textbase
  // at every load, so nothing else is kept. IsXListEmpty: no field has a
  // list of the kind (3, 4; 0 any).
  STATUS BackupXLists(CBackupXList& backup);
  STATUS RestoreXLists(CBackupXList& backup, int restore);
  void ResetXLists();
  bool IsXListEmpty(int kind);

  // Maintenance (engine/maintenance.h; formats in engine/README.md).
  //
  // DumpRecord writes a record in the tagged format behind its number line
  // (engine/tagged_text.h); every value reads back byte for byte. A record
  // that cannot be read answers nonzero with the error pending. A load
  // writes the records back with WriteRecord(normal 0) under their numbers,
  // then ResetAutoNumb(field) moves each Automatic Number counter past the
  // highest number stored. RecreateACSFile clears what sessions that ended
  // without closing left (sessions, semaphores, locks).
  STATUS DumpRecord(tagTFILE* file, int32_t recno);
  STATUS ResetAutoNumb(uint16_t fno);
  STATUS RecreateACSFile();
  // The image-annotation table: an image's key -> the annotation file's
  // path. Lookup answers nonzero (nothing pending) for a key not there.
  // DumpKeys format 0 is the .iab backup (first line "IAB 1", then "key TAB
  // path" per entry in key order), format 1 the printed list (key, then the
  // path on the next line indented by four blanks); RestoreKeys reads format
  // 0 (replace 0 merges into the table, 1 replaces it) in one transaction,
  // refusing the whole file, with its line, when a line is not an entry.
  // In a dump, a dump's end line ends the keys; `dumpEnd` (when given)
  // gets its count, or -1 when the keys ran to the end without one.
  STATUS IATableLookup(std::string_view key, std::string& path);
  STATUS IATableAdd(std::string_view key, std::string_view path);
  STATUS IATableDel(std::string_view key);
  int32_t IATableCount();
  // Every entry of the table in key order, until the sink answers false.
  STATUS IATableEach(const std::function<bool(std::string_view key, std::string_view path)>& sink);
  STATUS IATableDumpKeys(tagTFILE* file, int format);
  STATUS IATableRestoreKeys(tagTFILE* file, int format, int replace, int64_t* dumpEnd = nullptr);
  STATUS IATableClear();
  // Sizes in KB: GetDBSize the textbase's files (the textbase with its log,
  // and the user file); GetSQLSize what a copy or reload needs (the store's
  // pages in use) and the space free on the textbase's disk.
  int64_t GetDBSize();
  STATUS GetSQLSize(int64_t& needed, int64_t& available);
  // The size in KB (rounded up) of one of the textbase's files as the file
  // system gives it, by its kind: FK_TEXTBASE, FK_TEXTBASE_WAL,
  // FK_TEXTBASE_SHM or FK_USER_FILE. 0 when the file is not there.
  int64_t GetFileSize(int kind);
  // The store's description: file, owner, collation, schema version, each
  // table with its rows, page size, pages and free pages (CR LF lines).
  std::string getInfoStr();
  // An online copy of the textbase file (SQLite's backup) to `path`: the
  // textbase as one moment saw it, while other sessions write. The copy has
  // no sessions or locks. It is made aside (tCopyAsidePath) and renamed to
  // `path` only when whole, so that a copy killed midway leaves nothing
  // under that name; `beforeFinal`, when given, runs between the two (the
  // caller's own files of the copy put in place) and a false answer from
  // it gives the copy up.
  STATUS copyTextbase(std::string_view path, const std::function<bool()>& beforeFinal = {});
  // Closes the user file (kind 2) or every file of the database (a header
  // opened alone: dbGetDBh).
  void CloseDBFile(int kind);
  void CloseAllDBFiles();
  // Debug dumps: a list's header and its entries (kind 1 term index, 2
  // word index, 3 substitution list, 4 validation list, 9 annotation list;
  // option 1 unstripped: the stored texts rather than the filing keys), a
  // record through the tagged writer or as its stored rows.
  STATUS DumpListHeader(uint16_t fno, int kind, int options, tagTFILE* file);
  STATUS DumpList(uint16_t fno, int kind, int options, tagTFILE* file, std::string_view prefix);
  STATUS DumpRecordAux(TPLCTX& out, int32_t recno);
  STATUS DumpRecordDbg(tagTFILE* file, int32_t recno, int out);
  // Makes the table field_parameters (one row per field: number, name,
  // type, flags, index flags, definition) for SQL tools outside the engine.
  STATUS doUndocumentedSQLFunction();
  // The textbase states: locked records, semaphores.
  STATUS GetLockedRecords(std::vector<LOCKEDRECORD>& out);
  // Reading a textbase of the older format (opened with OPENF_UPGRADE): a
  // record's values into the list (ST_NO_RECORD, -4, when no record holds
  // the number).
  STATUS DumpOldRecord(CFValueList& values, int32_t recno);
  // A list's keys in its order (engine/older_textbase.h): the first (mode
  // and flags are accepted as the callers give them), then each next;
  // ST_END past the last.
  STATUS SearchForXListKey(uint16_t fno, int kind, int mode, int flags, KEYPARAMS& key);
  STATUS GetNextXListKey(KEYPARAMS& key);
  // Structure changes (engine/structure_edit.h; one transaction from
  // BeginDBUpdate to EndDBUpdate, see there). Copy binds an edited copy's
  // database to the textbase of `src`; OpenDBEdit and CloseDBEdit open and
  // close the copy for editing.
  void Copy(CFVDatabase& src, CTX& ctx);
  STATUS OpenDBEdit();
  STATUS CloseDBEdit();
  bool IsEditCopy() const { return source_ != nullptr; }
  STATUS BeginDBUpdate(DBEDIT& edit);
  STATUS EndDBUpdate(int commit);
  bool InDBUpdate() const;
  STATUS WriteDBSpec();
  STATUS UpdateDB(CDBHeader& openHeader);
  STATUS rdxInitialize();
  STATUS rdxReindexRecord(int32_t recno, CFValueList* values, const std::vector<CFldUpdMap>& map, int deletionFlag,
                          uint16_t recomputeField);
  STATUS RewriteRichTextChanges(int32_t recno, CFValueList* values, const std::vector<CFldUpdMap>& map,
                                std::string_view rtfHeader);
  STATUS CopySecurity(const CDBHeader& source);
  // An edited copy keeps its lists in a staging store of its own from
  // OpenDBEdit on (a copy of the textbase's lists): every list edit through
  // the copy (CXlist on its header, BackupXLists/RestoreXLists, nesting) and
  // the calls below change only the staging, which UpdateDB writes to the
  // textbase. InitializeRestore gives a textbase not made yet such a store
  // (File > New); TerminateRestore(1) drops it, (0) keeps it for
  // InitializeDB, which writes its lists into the new file. The field
  // table's own changes: a field inserted at `fno` or removed (later
  // fields' lists move), two fields' lists exchanged, a field's list of a
  // kind (3, 4) removed; on the open textbase RemoveXList removes at once.
  STATUS XListAddField(uint16_t fno);
  STATUS XListRemoveField(uint16_t fno);
  STATUS ExchangeXLists(uint16_t a, uint16_t b);
  STATUS RemoveXList(int kind, uint16_t fno);
  STATUS InitializeRestore(int mode, int structureDefined);
  STATUS TerminateRestore(int discard);
  // Opens a new header's lists for changes of its field table (a staging
  // store, as InitializeRestore) and closes them (they stay for
  // InitializeDB).
  STATUS OpenXLists(int mode);
  void CloseXLists() {}

  // Engine internals (other engine modules).
  engine::DatabaseState& State() { return *state_; }
  CDBHeader& Header() { return header_; }

 private:
  // One record's write or delete, in its own transaction or in a write
  // batch's group.
  STATUS WriteOneRecord(CFValueList& values, int32_t& recno, int interactive, int normal);
  STATUS DeleteOneRecord(int32_t recno, int mode);

  CDBHeader& header_;
  std::unique_ptr<engine::DatabaseState> state_;
  CFVDatabase* source_ = nullptr;  // an edited copy's: the open textbase's database (Copy)
  bool editOpen_ = false;          // OpenDBEdit .. CloseDBEdit
  bool staging_ = false;           // state_->db is a staging store (OpenDBEdit, InitializeRestore)
};

// The access-control state of an open textbase (its sessions and
// semaphores) is kept by its database.
int32_t acfGetUserCount(CFVDatabase& acf);  // sessions open now, this one included
STATUS acfLockSemaphore(CFVDatabase& acf, int sem, int wait);
void acfUnlockSemaphore(CFVDatabase& acf, int sem);
// Records a new maximum of simultaneous users (written to the structure).
STATUS acfSetMaxInstances(CFVDatabase& acf, uint16_t maxUsers);
// A semaphore's holder and use count (the textbase states dump).
STATUS acfGetSemaphoreState(CFVDatabase& acf, int sem, SEMSTATE& out);
