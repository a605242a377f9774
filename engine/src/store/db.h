// Engine store (internal): the storage interface. A Db is one connection
// to a textbase's storage through one back end; everything above the store
// reaches the tables through it and never sees the back end's own API.
//
// The shape: the connection (this class: errors, transactions and
// savepoints, write-batch groups, bulk work, read snapshots, the query
// watchdog, the word cutter and the record filter the back end calls) plus
// one abstract class per table family, declared in the family's header
// (RecordTable in record_store.h, TermIndex and WordIndex in
// index_store.h, ...). A back end gives every connection it opens one
// object of each family (Tables); the store's free functions
// (store::readRecord(db, ...)) are inline forwarders to them, so callers
// name the operation and the connection's back end runs it. Operations over
// many rows take or give whole batches (a sink called per row inside the
// back end, a walk filled a batch at a time), never a virtual call per row.
//
// SQLite (sqlite.h, the default: the textbase is one file) is the back end
// that exists; engine/README.md has the table of what each back end runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/errors.h"

namespace engine::store {

class WholeFileCheck;
struct RecordCountCheck;

// The table families (each declared in its header).
class RecordTable;
class TermIndex;
class WordIndex;
class IndexFeed;
class ListTable;
class ObjectTable;
class SkeletonTable;
class SessionTable;
class LogTable;
class HeaderTable;
class StructureTable;
class BatchTable;
class AdminTables;
class SchemaTable;
class CleanClose;
class FileCheck;

// One object of each family, the back end's own.
struct Tables {
  RecordTable* records;
  TermIndex* terms;
  WordIndex* words;
  IndexFeed* feed;
  ListTable* lists;
  ObjectTable* objects;
  SkeletonTable* skeletons;
  SessionTable* sessions;
  LogTable* log;
  HeaderTable* header;
  StructureTable* structure;
  BatchTable* batch;
  AdminTables* admin;
  SchemaTable* schema;
  CleanClose* cleanClose;
  FileCheck* fileCheck;
};

// Cuts a word-index text into its tokens for the back end's word index
// (the engine's own rules: the index module implements it). `document`: a
// record's text being filed (not a query's). Each token goes to `token`
// with its byte range in the text; `colocated` marks a token at the place
// of the one before (the parts of a joined word). A nonzero answer of
// `token` stops the cutting and is returned.
using TokenFn = int (*)(void* context, std::string_view token, size_t start, size_t end, bool colocated);
class WordCutter {
 public:
  virtual ~WordCutter() = default;
  virtual int Cut(std::string_view text, bool document, TokenFn token, void* context) = 0;
  // From now on marks each field's entry boundaries and entries with a
  // joined word with tokens of that field's own (and cuts a query for
  // them, wordBoundaryQuery and wordJoinedQuery, into them), where a cutter
  // files one boundary token for every field and no other mark until told:
  // the two ways a word index may have been written.
  virtual void FileFieldMarks() = 0;
};
// Makes a cutter for one user of the word index (a cutter is used by one
// thread at a time).
using WordCutterMaker = std::function<std::unique_ptr<WordCutter>()>;

// Whether the current password may see a record (record-level security),
// for the statements that count records in lists (termRows, termKeyCount
// with visibleOnly). False when it cannot be told (the statement fails).
using RecordVisible = std::function<bool(int32_t recno, bool& visible)>;

// What a server textbase's `.cba` holds (no password: credentials come
// from libpq's own means). Db::Open opens the database it names on the
// server (the PostgreSQL back end) instead of the file.
struct ServerStub {
  std::string instance;    // the instance, its password cut
  int32_t databaseId = 0;  // CTrlSQLServer's id of the database
  std::string database;    // the database's name on the server
};
// Reads the stub at `path`: false when the file is not one (a SQLite
// textbase, or no file), with `damaged` set when it starts like a stub but
// cannot be read as one.
bool readServerStub(const std::string& path, ServerStub& out, bool& damaged);
// Writes a new stub (the file must not exist). False with the error raised.
bool writeServerStub(const std::string& path, const ServerStub& stub, ERRORDESC& err);

// The timeouts of every server connection opened from now on (the engine
// options' SQLConnectTimeout, seconds, and SQLStatementTimeout, ms; 0 no
// limit): set by each open and creation from its context's options.
void setServerTimeouts(int connectSeconds, int statementMs);

// The query watchdog: asked every so many steps of the back end's work
// while a query runs; true stops the work (the statement fails).
class QueryWatch {
 public:
  virtual ~QueryWatch() = default;
  // `memoryGrowth`: the bytes of memory the back end uses beyond what it
  // used when the watch began (0 where it cannot tell).
  virtual bool Stop(int64_t memoryGrowth) = 0;
};

// What a transaction noted when it began (Txn), for its back end to undo
// its own part (held rows) when it rolls back.
struct TxnMark {
  bool nested = false;  // a savepoint of an open transaction
  size_t held[4] = {};
};

class Db {
 public:
  enum class Mode { Create, ReadWrite, ReadOnly };

  // Opens (or with Create makes, failing when the file exists) a textbase
  // file: the SQLite back end. Null with the error in `err` when the file
  // cannot be opened. A file made `ownerOnly` (it will hold password
  // hashes) is readable and writable by its owner alone (0600 less the
  // umask) from the start, and so is everything the back end makes beside
  // it.
  static std::unique_ptr<Db> Open(const std::string& path, Mode mode, ERRORDESC& err, bool ownerOnly = false);
  // The same for a caller that has read the file's stub already
  // (readServerStub answered `onServer`, with `stub` and `damagedStub`):
  // the file is not read for it again.
  static std::unique_ptr<Db> Open(const std::string& path, Mode mode, ERRORDESC& err, bool onServer,
                                  const ServerStub& stub, bool damagedStub, bool ownerOnly = false);
  virtual ~Db() = default;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  const Tables& Tab() const { return *tables_; }

  void SetErrorSink(ERRORDESC* err) { err_ = err; }
  ERRORDESC& ErrorSink() { return *err_; }
  const std::string& Path() const { return path_; }
  bool ReadOnly() const { return readOnly_; }

  // The back end and its version, for a description of the store
  // ("SQLite 3.40.1").
  virtual std::string BackEndText() const = 0;
  // A number that changes whenever another connection has committed a
  // change since the last call (-1 when it cannot be told).
  virtual int64_t DataVersion() = 0;
  // A mark of the data as this connection sees it: it changes with every
  // row this connection writes, every rollback, and every commit of
  // another connection it has seen. `known` false where the
  // back end keeps none (nothing may then be taken as unchanged).
  struct ChangeMark {
    bool known = false;
    uint64_t changes = 0, version = 0, undone = 0;
    bool operator==(const ChangeMark&) const = default;
  };
  virtual ChangeMark Changes() { return {}; }
  // The server database the connection works on (null: a file of this
  // machine).
  virtual const ServerStub* Server() const { return nullptr; }
  // The role owning the server database (empty for a file, or when the
  // server cannot say).
  virtual std::string ServerOwner() { return {}; }
  // The login's privileges on the server database (SQLPRIV_*), read over
  // this connection; false for a file, or when the server cannot say.
  virtual bool ServerPermissions(uint32_t& privileges) { return false; }

  // Takes every permission but the owner's read and write from what the
  // back end keeps on disk, before it is given a secret (nothing where it
  // keeps nothing on this machine).
  virtual void KeepPrivate() = 0;
  // Once the connection has closed, the file is given this modification
  // time (ns since the epoch; clean_close.h); nothing where there is no file.
  virtual void StampOnClose(int64_t ns) = 0;
  // The session's number went where it outlives the session (the
  // textbase's log): the close leaves it taken, so that no later session
  // is given it again. Nothing where numbers are never given again.
  virtual void KeepSessionNumber() {}

  // A check of the whole file running beside the session (file_check.h):
  // every write transaction of the connection (a Txn that is no savepoint,
  // a write batch's group) first waits for it to end, and fails with
  // invalid information raised when it found the file damaged, as does
  // every later one. PassWholeCheck is that wait; Damaged whether it found
  // damage (false while it runs). RepairedCounts: the record counts it
  // repaired, handed out once (false when none). A back end without files
  // runs none: every call passes.
  virtual void SetWholeCheck(std::unique_ptr<WholeFileCheck> check);
  virtual bool PassWholeCheck() { return true; }
  // A session closing while the check still reads the file's contents
  // stops it without waiting; the record counts it lets end, so that a
  // short session on a file without the mark can leave it again. A check
  // stopped, or one that could not read the file or write the counts,
  // leaves the file unchecked: its close leaves no mark of a clean close
  // (WholeCheckAbandoned), so the next open checks it again.
  virtual void AbandonWholeCheck() {}
  virtual bool WholeCheckAbandoned() const { return false; }
  virtual bool Damaged() const { return false; }
  virtual bool RepairedCounts(RecordCountCheck&) { return false; }

  // This connection's clock, ms since the epoch: the system's, moved by an
  // offset that tests set to play a machine whose clock is wrong. Times
  // that other machines wrote (a lock's expiry, a heartbeat) are never
  // compared with it; see Sighting.
  int64_t NowMs() const;
  void SetClockOffset(int64_t ms) { clockOffsetMs_ = ms; }
  // How long a session whose connection is gone keeps what it holds: it
  // is taken for gone only once this connection has watched its
  // heartbeat stay unchanged this long (the record-lock interval), so that
  // a holder whose connection broke and is made again finds its locks
  // still its own.
  void SetLeaseMs(int64_t ms) { leaseMs_ = ms; }
  int64_t LeaseMs() const { return leaseMs_; }
  // True once after this connection's session was made again on a new
  // connection (the old one broken): its record locks were renewed then,
  // and any another session took meanwhile are lost. The SQLite store's
  // sessions never depend on a connection.
  virtual bool TakeSessionRenewed() { return false; }
  // Another session's stamp (a heartbeat, a lock's expiry) as this
  // connection has watched it: how long, by this connection's own clock,
  // the stamp under `key` has stayed `value`. 0 when first seen or changed
  // since the last look (the other session renewed it).
  int64_t UnchangedForMs(const std::string& key, int64_t value);

  // Whether a transaction is open on the connection (a write batch's
  // group, a Txn, a read snapshot).
  virtual bool InTransaction() = 0;
  // A read snapshot: every read until EndRead sees one state of the
  // textbase (ReadScope). False with the error raised.
  virtual bool BeginRead() = 0;
  virtual void EndRead() = 0;
  // The transactions of Txn (below).
  virtual bool BeginTxn(TxnMark& mark) = 0;
  virtual bool CommitTxn(TxnMark& mark) = 0;
  virtual void UndoTxn(TxnMark& mark) = 0;

  // The open-ended write transaction of a write batch's group, which Txns
  // join as savepoints until it commits. While it is open the indexes'
  // writes are held (HoldingIndexRows): the back end writes them in bulk.
  // CommitGroup writes them and commits, and rolls the group back when that
  // fails; RollbackGroup gives the group up. False with the error raised.
  virtual bool BeginGroup() = 0;
  virtual bool CommitGroup() = 0;
  virtual void RollbackGroup() = 0;
  // The last commit (a Txn's or a group's) that failed went out, but what
  // became of it could not be found out: its changes may be stored. Only
  // a back end whose commit can lose its answer (a server's) says so.
  virtual bool CommitUnknown() const { return false; }
  // Writes the held rows into their tables without committing and lets
  // their memory go (a long transaction that may not commit midway keeps
  // what it holds within a bound). Only between savepoints.
  virtual bool WriteHeldRows() = 0;
  virtual bool HoldingIndexRows() const = 0;
  // The bytes of text the group's held rows keep, which a group that grows
  // long (a writer alone) keeps within a bound: once they reach
  // HeldBytesLimit the group commits (a pass that may not commit writes
  // them out). The limit is the back end's: what it holds in memory beside
  // them decides what a load's memory is.
  virtual size_t HeldBytes() const = 0;
  virtual size_t HeldBytesLimit() const { return size_t{16} << 20; }
  // While bulk work runs (a write batch, posting deferred updates): the
  // back end's settings for many writes. Nests; back to the usual when the
  // outermost bulk work ends.
  virtual void SetBulk(bool on) = 0;

  // The query watchdog, while a query runs (null: none).
  virtual void Watch(QueryWatch* watch) = 0;
  // Ends the statement the connection runs now on its own thread, as a
  // stop of the watch does (the statement fails); safe to call from any
  // other thread while the connection is open, and nothing when no
  // statement runs. For the steps that ask no watch while they run: SQLite
  // reads all the pages of a table's check, or of a count, in one. A back
  // end whose waits ask the watch themselves (a server's) needs nothing.
  virtual void Interrupt() {}
  // The word index's cutter (before the word tables are made or used).
  // False with the error raised.
  virtual bool UseWordCutter(WordCutterMaker maker) = 0;
  // The record filter of termRows and the key counts' visibleOnly.
  virtual void UseRecordVisible(RecordVisible visible) = 0;

  // Told of every word-index row as it is written, held or not
  // (index_store.h), so that the index module learns which words its
  // cutter filed: RowBegins before the row is written, RowWritten after it
  // (false with the error raised); and of the end of every transaction
  // (a rollback undoes what it listed).
  class WordRowWatcher {
   public:
    virtual ~WordRowWatcher() = default;
    virtual void RowBegins() = 0;
    virtual bool RowWritten(Db& db, int64_t rowid, bool remove) = 0;
    virtual void Committed() = 0;
    virtual void RolledBack() = 0;
  };
  virtual void SetWordRowWatcher(WordRowWatcher* watcher) { watcher_ = watcher; }
  WordRowWatcher* Watcher() const { return watcher_; }

 protected:
  Db(const Tables& tables) : tables_(&tables) {}
  const Tables* tables_;
  std::string path_;
  bool readOnly_ = false;
  ERRORDESC* err_ = nullptr;
  WordRowWatcher* watcher_ = nullptr;

 private:
  int64_t clockOffsetMs_ = 0;  // added to the system clock (SetClockOffset)
  int64_t leaseMs_ = 300000;   // SetLeaseMs
  struct Sighting {
    int64_t value;   // the stamp seen
    int64_t seenMs;  // when it was first seen with that value (NowMs)
  };
  std::unordered_map<std::string, Sighting> sightings_;  // UnchangedForMs
};

// A write transaction, rolled back unless committed. The back end lets it
// wait for another writer. Inside a transaction already open on the
// connection (a write batch's group) it is a savepoint of that transaction
// instead: its commit keeps its changes for the outer transaction's commit,
// its rollback undoes its own changes alone (the index rows it held among
// them, and held rows it wrote).
class Txn {
 public:
  explicit Txn(Db& db) : db_(db) { open_ = db_.BeginTxn(mark_); }
  ~Txn() {
    if (open_) db_.UndoTxn(mark_);
  }
  Txn(const Txn&) = delete;
  Txn& operator=(const Txn&) = delete;
  bool Ok() const { return open_; }
  bool Commit() {
    if (!open_) return false;
    open_ = false;
    if (db_.CommitTxn(mark_)) return true;
    db_.UndoTxn(mark_);
    return false;
  }

 private:
  Db& db_;
  bool open_ = false;
  TxnMark mark_;
};

// A read snapshot for the scope's reads, unless a transaction is open
// already (which then gives them one state).
class ReadScope {
 public:
  explicit ReadScope(Db& db) : db_(db), began_(!db.InTransaction() && db.BeginRead()) {}
  ~ReadScope() {
    if (began_) db_.EndRead();
  }
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;

 private:
  Db& db_;
  bool began_;
};

// The watchdog for the scope's reads.
class WatchScope {
 public:
  WatchScope(Db& db, QueryWatch* watch) : db_(db) { db_.Watch(watch); }
  ~WatchScope() { db_.Watch(nullptr); }
  WatchScope(const WatchScope&) = delete;
  WatchScope& operator=(const WatchScope&) = delete;

 private:
  Db& db_;
};

// Takes from `file` every permission that `model` (the textbase) lacks, so
// that the files beside a private textbase are private too. Nothing happens
// when either is missing.
void keepWithinModeOf(const std::string& file, const std::string& model);

}  // namespace engine::store
