// Engine store (internal): the SQLite back end's table families (db.h):
// each family's operations as SQLite runs them, one object of each shared
// by every SQLite connection (sqliteTables).
#pragma once

#include "engine/src/store/admin_store.h"
#include "engine/src/store/batch_store.h"
#include "engine/src/store/clean_close.h"
#include "engine/src/store/file_check.h"
#include "engine/src/store/header_store.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/list_store.h"
#include "engine/src/store/log_store.h"
#include "engine/src/store/object_store.h"
#include "engine/src/store/record_store.h"
#include "engine/src/store/schema.h"
#include "engine/src/store/session_store.h"
#include "engine/src/store/skeleton_store.h"
#include "engine/src/store/structure_store.h"

namespace engine::store {

// The class declares no data member: the connection comes in as `db` with each call, so one object
// can serve several of them. A cache or counter added here would be shared by connections and
// would need its own locking.
class SqliteRecordTable final : public RecordTable {
 public:
  // The return value and `found` are two answers, and a caller has to look at both: a false return
  // must not be read as a missing record.
  bool recordStatus(Db& db, int32_t recno, uint8_t& status, bool& found) override;
  // There is no `found` here, unlike readRecord. A caller that must tell a record without values
  // from one that does not exist needs readRecord.
  bool readValues(Db& db, int32_t recno, FieldValues& out) override;
  bool readRecord(Db& db, int32_t recno, uint8_t& status, bool& found, FieldValues& out) override;
  bool readValue(Db& db, int32_t recno, uint16_t fno, std::string& out) override;
  bool recordState(Db& db, int32_t recno, uint8_t& status, int64_t& version, bool& found) override;
  // Joins what recordState and readValues give, so that a caller who needs the version together
  // with the values it belongs to need not make two calls, between which another writer could
  // come.
  bool readRecordVersion(Db& db, int32_t recno, uint8_t& status, int64_t& version, bool& found,
                         FieldValues& out) override;
  bool recordChange(Db& db, int32_t recno, RecordChange& out, bool& found) override;
  bool noteWriter(Db& db, int32_t recno, const std::string& user, const std::string& host) override;
  // `recno` is a result here, but an input in newRecordAt. The span does not own its draws and
  // lets the call write into them, so the caller's array has to live through the call. `now` comes
  // from the caller, who can thus give several rows one and the same time.
  bool newRecord(Db& db, uint8_t status, int64_t now, int32_t& recno, std::span<AutoDraw> draws) override;
  bool newRecordAt(Db& db, uint8_t status, int64_t now, int32_t recno, bool& placed) override;
  // Takes the old value beside the new one, so the caller must have read it before the change.
  // Both are strings, and swapping them still compiles.
  bool putValue(Db& db, int32_t recno, uint16_t fno, const std::string& before, const std::string& data) override;
  // The views do not own their text: the buffers behind them must stay unchanged until the call
  // returns. The vector's type does not rule out the same field number appearing twice.
  bool addValues(Db& db, int32_t recno, const std::vector<std::pair<uint16_t, std::string_view>>& values) override;
  bool removeValues(Db& db, int32_t recno) override;
  bool updateRecord(Db& db, int32_t recno, uint8_t status, int64_t now) override;
  // `before` and `status` have the same type and stand side by side, so a swapped pair compiles
  // without a warning: the status expected comes first, the new one second.
  bool updateRecordFrom(Db& db, int32_t recno, uint8_t before, uint8_t status, int64_t now) override;
  bool queuePending(Db& db, int32_t recno, int op) override;
  bool anyPending(Db& db, bool& any) override;
  bool countRecords(Db& db, int32_t& held, int32_t& live) override;
  bool countRecordRows(Db& db, int32_t& held, int32_t& live) override;
  bool anyRecord(Db& db, bool liveOnly, bool& any) override;
  bool highestRecord(Db& db, int32_t& recno) override;
};

// Entries are addressed by field, record and entry number together with their keys. The keys
// arrive ready made from the caller, so adding and removing must derive them in the same way.
class SqliteTermIndex final : public TermIndex {
 public:
  // Three views in a row, which the compiler cannot tell apart: sort key, folded text, display
  // text. termRemoveEntry takes the first two but no display text, so that text plays no part in
  // naming the entry to remove.
  bool termAdd(Db& db, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey, std::string_view fold,
               std::string_view display) override;
  bool termRemoveEntry(Db& db, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey,
                       std::string_view fold) override;
  bool termRemoveField(Db& db, uint16_t fno) override;
  // The class has no member in which entries could be held back, so what is held has to be reached
  // through `db` and belongs to that connection. termWriteHeldOf narrows the work to one record.
  bool termWriteHeld(Db& db) override;
  bool termWriteHeldOf(Db& db, int32_t recno) override;
  bool termMatch(Db& db, uint16_t fno, std::string_view fold, bool prefix, const RecnoSink& sink) override;
  bool termMatchEntries(Db& db, uint16_t fno, std::string_view fold, bool prefix, const EntrySink& sink) override;
  bool termRange(Db& db, uint16_t fno, std::string_view from, std::string_view to, const RecnoSink& sink) override;
  bool termAll(Db& db, uint16_t fno, const RecnoSink& sink) override;
  bool termOther(Db& db, uint16_t fno, std::string_view fold, const RecnoSink& sink) override;
  // The caller owns the cursor. There is no bool result as on the neighbouring methods, so a
  // failure can show only through the pointer or the cursor itself.
  std::unique_ptr<TermCursor> termWalk(Db& db, uint16_t fno, bool withoutKeys) override;
  bool termKeysByRecord(Db& db, uint16_t fno, const TermKeySink& sink) override;
  bool termEntries(Db& db, uint16_t fno, const TermEntrySink& sink) override;
  // Serves paging in both directions: the key of the last row of one page starts the next, with
  // `inclusive` false so that the row is not given twice. After a page that ended at "M", the call
  // with "M", false and `backward` false goes on behind "M".
  bool termRows(Db& db, uint16_t fno, std::string_view key, bool inclusive, bool backward, int32_t limit,
                std::vector<TermRow>& out, bool visibleOnly) override;
  bool termKeyCount(Db& db, uint16_t fno, int64_t& count, bool visibleOnly) override;
  bool termKeysBefore(Db& db, uint16_t fno, std::string_view key, int64_t& count, bool visibleOnly) override;
  // Has no `visibleOnly`, unlike termKeyCount and termKeysBefore, so a position counted there with
  // it set must not be used here. With keys A, B and C of which B is not visible, C has one
  // visible key before it but two altogether.
  bool termKeyAt(Db& db, uint16_t fno, int64_t position, std::string& key) override;
};

// Texts are addressed by a 64-bit rowid, while the word list methods go by field number and word.
// The two groups have separate add and remove calls, so a caller that changes a text has both to
// think of.
class SqliteWordIndex final : public WordIndex {
 public:
  bool wordTablesEnsure(Db& db) override;
  bool wordTablesStandIn(Db& db) override;
  bool wordAdd(Db& db, int64_t rowid, std::string_view text) override;
  // Wants the text as well as the rowid, so the old text has to be at hand when it is taken out:
  // fetch it before the stored value is overwritten.
  bool wordRemove(Db& db, int64_t rowid, std::string_view text) override;
  bool wordWriteHeld(Db& db) override;
  bool wordMatch(Db& db, const WordQuery& query, const RowidSink& sink) override;
  bool wordMatchAny(Db& db, const WordQuery& query, bool& any) override;
  bool wordRemoveAll(Db& db) override;
  bool wordListAdd(Db& db, uint16_t fno, std::string_view word, std::string_view sortkey) override;
  bool wordListRemove(Db& db, uint16_t fno, std::string_view word) override;
  bool wordListRemoveField(Db& db, uint16_t fno) override;
  bool wordRows(Db& db, uint16_t fno, std::string_view key, bool inclusive, bool backward, int32_t limit,
                std::vector<WordRow>& out) override;
  bool wordCount(Db& db, uint16_t fno, int64_t& count) override;
  bool wordsBefore(Db& db, uint16_t fno, std::string_view key, int64_t& count) override;
  bool wordKeyAt(Db& db, uint16_t fno, int64_t position, std::string& key) override;
  bool wordDocs(Db& db, std::string_view token, int32_t& docs) override;
  // The bool is the whole answer here, with no out parameter beside it, so a failure could not be
  // told from a plain no.
  bool wordNearIsExact(Db& db) override;
};

// The walks hand their rows to a sink while the call is still running, which spares holding a
// large result in memory. The pending methods that read fill vectors instead, so their result can
// be worked through after the call, when pendingClear may be called for a record in it.
class SqliteIndexFeed final : public IndexFeed {
 public:
  bool eachValue(Db& db, const RecordSink& sink) override;
  bool fieldValues(Db& db, uint16_t fno, const ValueSink& sink) override;
  bool recordsWithField(Db& db, uint16_t fno, const RecnoSink& sink) override;
  bool liveRecords(Db& db, const RecnoSink& sink) override;
  bool removeFieldValues(Db& db, uint16_t fno) override;
  bool pendingKeepValue(Db& db, int32_t recno, uint16_t fno, std::string_view data) override;
  bool pendingRecords(Db& db, std::vector<int32_t>& recnos) override;
  // The kept values come back as strings of their own, so they outlive the call and a later
  // pendingClear. pendingKeepValue, by contrast, gets a view whose buffer the caller has to keep
  // alive.
  bool pendingKept(Db& db, int32_t recno, std::vector<std::pair<uint16_t, std::string>>& kept) override;
  bool pendingClear(Db& db, int32_t recno) override;
  bool recordsWithStatus(Db& db, uint8_t bits, const RecnoSink& sink) override;
};

// A list is addressed by field number and kind together, and a row in it by its folded text:
// listRemove is given nothing else, so it cannot tell two rows with the same fold apart.
class SqliteListTable final : public ListTable {
 public:
  bool listRows(Db& db, uint16_t fno, int kind, std::vector<ListRow>& out) override;
  bool listPut(Db& db, uint16_t fno, int kind, const ListRow& row) override;
  bool listRemove(Db& db, uint16_t fno, int kind, const std::string& fold) override;
  bool listClear(Db& db, uint16_t fno, int kind) override;
  bool listReplace(Db& db, uint16_t fno, int kind, const std::vector<ListRow>& rows) override;
  bool allLists(Db& db, std::vector<ListSlot>& out) override;
  bool replaceAllLists(Db& db, const std::vector<ListSlot>& slots) override;
  bool anyList(Db& db, int kind, bool& any) override;
};

// Objects are looked up by kind and folded name. The caller supplies the fold beside the name when
// saving, so it must fold in the same way for later lookups or the object will not be found.
class SqliteObjectTable final : public ObjectTable {
 public:
  bool findObject(Db& db, int kind, const std::string& foldName, bool withData, ObjectRow& row, bool& found) override;
  bool listObjects(Db& db, int kind, std::vector<ObjectRow>& rows) override;
  bool listObjectHeads(Db& db, int kind, size_t past, std::vector<ObjectRow>& rows) override;
  bool saveObject(Db& db, int kind, const std::string& name, const std::string& foldName, std::span<const uint8_t> info,
                  std::span<const uint8_t> data, int64_t& id) override;
  bool deleteObject(Db& db, int kind, const std::string& foldName, bool& found) override;
  // The order is old fold, new name, new fold: three strings that compile in any order. New `info`
  // is passed along but no `data`, so a rename cannot bring new contents with it.
  bool renameObject(Db& db, int kind, const std::string& oldFold, const std::string& name, const std::string& foldName,
                    std::span<const uint8_t> info, bool& found) override;
  bool readCurrentForm(Db& db, int cls, std::vector<uint8_t>& info, bool& found) override;
  bool readCurrentForms(Db& db, CurrentForms& out) override;
  bool writeCurrentForm(Db& db, int cls, std::span<const uint8_t> info) override;
};

class SqliteSkeletonTable final : public SkeletonTable {
 public:
  // `address` is passed by reference and may be changed by the call, so the caller has to store
  // the value it holds afterwards. skeletonRead and skeletonFree take it by value.
  bool skeletonWrite(Db& db, uint32_t& address, const FieldValues& values) override;
  bool skeletonRead(Db& db, uint32_t address, FieldValues& out, bool& found) override;
  bool skeletonFree(Db& db, uint32_t address) override;
  bool saveSkeletonObject(Db& db, const std::string& name, const std::string& foldName, std::span<const uint8_t> info,
                          std::span<const uint8_t> data, int64_t& id) override;
  bool deleteSkeletonObject(Db& db, const std::string& foldName, bool& found) override;
};

// openSession comes first: it yields the `sessionId` that the later calls for locks, heartbeat and
// close take as input. LockResult stands in place of bool where a lock can be refused, which is
// not the same as a failed call.
class SqliteSessionTable final : public SessionTable {
 public:
  LockResult openSession(Db& db, const SessionOwner& me, bool exclusive, uint16_t maxUsers, int64_t& sessionId,
                         int& sem) override;
  bool closeSession(Db& db, int64_t sessionId) override;
  bool clearDeadSessions(Db& db, const SessionOwner& me, int32_t& cleared) override;
  bool heartbeat(Db& db, int64_t sessionId, bool& exists) override;
  bool liveSessionCount(Db& db, const SessionOwner& me, int32_t& count) override;
  LockResult takeSemaphore(Db& db, const SessionOwner& me, int64_t sessionId, int sem) override;
  bool releaseSemaphore(Db& db, int64_t sessionId, int sem) override;
  bool semaphoreHeld(Db& db, int64_t sessionId, int sem, bool& held) override;
  // The interval is an argument of each call that deals with record locks in time, not a constant
  // kept here, so callers must agree on it or they will judge the same lock differently.
  LockResult lockRecord(Db& db, const SessionOwner& me, int64_t sessionId, int32_t recno, int64_t intervalMs) override;
  bool unlockRecord(Db& db, int64_t sessionId, int32_t recno) override;
  bool refreshRecordLock(Db& db, int64_t sessionId, int32_t recno, int64_t intervalMs, bool& held) override;
  // Two answers, because a session's own lock counts for one and not the other. If session 7 holds
  // the record and asks, `byAnyone` is true and `byOther` false; if session 8 asks, both are true.
  bool recordLock(Db& db, const SessionOwner& me, int64_t sessionId, int32_t recno, int64_t intervalMs, bool& byOther,
                  bool& byAnyone) override;
  bool recordLockHolder(Db& db, const SessionOwner& me, int64_t sessionId, int32_t recno, int64_t intervalMs,
                        bool& byOther, LockHolder& holder) override;
  bool countRecordLocks(Db& db, int32_t& count) override;
  bool clearRecordLocks(Db& db) override;
  LockResult lockObject(Db& db, const SessionOwner& me, int64_t sessionId, const std::string& owner,
                        const std::string& foldName, int mode) override;
  bool unlockObject(Db& db, int64_t sessionId, const std::string& owner, const std::string& foldName) override;
  bool objectLockedByOther(Db& db, const SessionOwner& me, int64_t sessionId, const std::string& owner,
                           const std::string& foldName, bool& locked) override;
  // Returns nothing, so whether a read succeeded can be told only from what is in `out`.
  void readOpening(Db& db, OpeningReads& out) override;
};

// `seq` from holdLogLines is the handle to the held lines: the caller keeps it and passes it to
// dropHeldLines, which takes several at once.
class SqliteLogTable final : public LogTable {
 public:
  bool holdLogLines(Db& db, int64_t sessionId, int64_t logOffset, std::string_view lines, int64_t& seq) override;
  bool dropHeldLines(Db& db, std::span<const int64_t> seqs) override;
  bool orphanedLogLines(Db& db, std::vector<HeldLines>& out) override;
};

class SqliteHeaderTable final : public HeaderTable {
 public:
  bool loadHeader(Db& db, CDBHeader& h) override;
  bool saveHeader(Db& db, const CDBHeader& h) override;
  bool keepProperties(Db& db, std::vector<std::pair<std::string, std::string>>& props) override;
  bool updateBindings(Db& db, const std::vector<Binding>& bindings) override;
  bool readProperty(Db& db, const std::string& key, std::string& value, bool& found) override;
  bool writeProperty(Db& db, const std::string& key, const std::string& value) override;
  bool readAutoNext(Db& db, uint16_t fno, uint32_t& next) override;
  bool raiseAutoNext(Db& db, uint16_t fno, uint32_t next) override;
  // Reads and advances in one call. Doing the same with readAutoNext and raiseAutoNext takes two,
  // and without a transaction around them two connections could read the same number.
  bool takeAutoNumber(Db& db, uint16_t fno, uint32_t increment, uint32_t& value) override;
};

class SqliteStructureTable final : public StructureTable {
 public:
  // The moves are passed as one list because they can overlap: with 3 to 4 and 4 to 5, carrying
  // them out singly in that order would take the rows of field 3 on to 5.
  bool renumberFields(Db& db, const std::vector<std::pair<uint16_t, uint16_t>>& moves) override;
  bool removeFieldRows(Db& db, uint16_t fno) override;
  bool deferredCounts(Db& db, int32_t& records, int32_t& updates) override;
  bool objectCount(Db& db, int32_t& count) override;
  // The direction is the reverse of copyDatabase: here `to` is the open connection and the path
  // names the source, there the connection is the source and the path the target.
  bool copyObjectTables(Db& to, const std::string& fromPath) override;
  bool copyDatabase(Db& from, const std::string& toPath) override;
};

class SqliteBatchTable final : public BatchTable {
 public:
  bool readRecords(Db& db, const std::vector<int32_t>& recnos, const BatchSink& sink) override;
};

// Sinks that return bool can answer the walk row by row; those of termTableRows and termListing
// return void and cannot. Views handed to a sink should be copied if they are needed after it
// returns.
class SqliteAdminTables final : public AdminTables {
 public:
  bool iaLookup(Db& db, std::string_view key, std::string& path, bool& found) override;
  bool iaPut(Db& db, std::string_view key, std::string_view path) override;
  bool iaDelete(Db& db, std::string_view key) override;
  bool iaCount(Db& db, int64_t& count) override;
  bool iaClear(Db& db) override;
  bool iaEach(Db& db, const std::function<bool(std::string_view key, std::string_view path)>& sink) override;
  bool highestStoredNumber(Db& db, uint16_t fno, uint32_t& highest) override;
  bool tableNames(Db& db, std::vector<std::string>& out) override;
  bool checkTable(Db& db, const std::string& table, std::vector<std::string>& problems) override;
  bool eachObject(Db& db, const std::function<bool(int kind, std::string_view name, std::string_view info,
                                                   std::string_view data)>& sink) override;
  bool valueFields(Db& db, std::vector<uint16_t>& out) override;
  bool valuesOfField(Db& db, uint16_t fno,
                     const std::function<bool(int32_t recno, std::string_view data)>& sink) override;
  bool eachStoredValue(Db& db, const std::function<bool(int32_t recno, uint16_t fno, std::string_view data)>& sink) override;
  bool termFields(Db& db, std::vector<uint16_t>& out) override;
  bool wordListFields(Db& db, std::vector<uint16_t>& out) override;
  bool termTableCounts(Db& db, uint16_t fno, int64_t& keys, int64_t& folds) override;
  bool termTableRows(Db& db, uint16_t fno, bool folds,
                     const std::function<void(int32_t recno, uint32_t entry, std::string_view key)>& sink) override;
  bool wordListWords(Db& db, uint16_t fno, std::vector<std::string>& out) override;
  bool removePendingUpdates(Db& db, const std::vector<int64_t>& seqs) override;
  bool rebuildSqlIndexes(Db& db) override;
  bool eachRecordStatus(Db& db, const std::function<bool(int32_t recno, uint8_t status)>& sink) override;
  bool strayPendingUpdates(Db& db, std::vector<std::pair<int64_t, int32_t>>& out) override;
  bool wordTokenCounts(Db& db, const std::function<bool(std::string_view token, int64_t records)>& sink) override;
  bool wordTokenRecords(Db& db, std::string_view token, std::vector<int64_t>& recnos) override;
  bool wordVocabularyDone(Db& db) override;
  bool tableRowCounts(Db& db, std::vector<TableRows>& out) override;
  // SQLite's page count includes the free pages, so they must not be added again: 100 pages of
  // 4096 bytes with 10 free make a file of 409600 bytes.
  bool pageCounts(Db& db, int64_t& pageSize, int64_t& pages, int64_t& freePages) override;
  bool dataFolder(Db& db, std::string& folder) override;
  bool lockedRecords(Db& db, std::vector<LockRow>& out) override;
  bool semaphoreHolders(Db& db, int sem, int32_t& count, std::string& holder) override;
  bool onlineCopy(Db& db, const std::string& path) override;
  // A checkpoint that copies frames writes the database file and changes its modification time.
  // The comparison behind discardLogAtClose then fails, and the log is copied at the close as
  // usual.
  bool checkpoint(Db& db) override;
  bool writeFieldParameters(Db& db, const std::vector<FieldParameters>& fields) override;
  bool nextObjectId(Db& db, int32_t& next) override;
  bool eachObjectOfKind(
      Db& db, int kind,
      const std::function<bool(int64_t id, std::string_view info, std::string_view data)>& sink) override;
  bool termListing(Db& db, uint16_t fno,
                   const std::function<void(std::string_view fold, int32_t recno, uint32_t entry,
                                            std::string_view data)>& sink) override;
  bool wordListInOrder(Db& db, uint16_t fno, std::vector<std::string>& out) override;
  bool recordRow(Db& db, int32_t recno, RecordRow& out, bool& found) override;
  bool schemaVersion(Db& db, int& version) override;
  bool listKinds(Db& db, std::vector<std::pair<uint16_t, int>>& out) override;
};

// `from` differs between two methods: upgradeSchema gets a pointer it can write through,
// standInSchema a plain value the caller must already know.
class SqliteSchemaTable final : public SchemaTable {
 public:
  bool createSchema(Db& db, FileKind kind) override;
  SchemaState checkSchema(Db& db, FileKind kind, int* version) override;
  bool upgradeSchema(Db& db, FileKind kind, int* from) override;
  bool standInSchema(Db& db, FileKind kind, int from) override;
  bool configure(Db& db) override;
};

// A close that throws the log away uncopied leaves the file's bytes and time alone, so the mark
// found at the open still holds and markCleanClose is not needed again for it.
class SqliteCleanClose final : public CleanClose {
 public:
  // The log's path is needed too, since in WAL mode committed changes can still be in the log and
  // the database file does not show them.
  bool closedClean(Db& db, const std::string& walPath) override;
  bool forgetCleanClose(Db& db) override;
  bool markSessionLost(Db& db) override;
  bool markCleanClose(Db& db, int64_t& stamp) override;
};

class SqliteFileCheck final : public FileCheck {
 public:
  SchemaTables checkSchemaTables(Db& db, FileKind kind, int version) override;
  bool cutShort(Db& db, const std::string& walPath) override;
  Consistency checkConsistency(Db& db, int64_t fileBytes, int limitMs) override;
  // With `repair` set this is no longer a mere read, so the connection must then be able to write.
  bool checkRecordCounts(Db& db, bool repair, RecordCountCheck& out) override;
};

// The reference is to a shared set that the caller does not own and must not delete.
const Tables& sqliteTables();

}  // namespace engine::store
