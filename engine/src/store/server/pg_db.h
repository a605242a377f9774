// Engine store (internal): the PostgreSQL back end's connection. A server
// textbase's `.cba` is a small text file (a server stub) naming the
// instance and the database; Db::Open reads it and opens a PgDb on that
// database, so everything above the store works on it unchanged. The user
// file (`.cbu`) and the settings file stay local SQLite files.
//
// A PgDb reports every failure into its error sink as a system error naming
// the server (never a password), keeping the first unreported error of an
// operation, as SqliteDb does. Values always go as bound parameters and
// names through Conn().QuoteIdent.
//
// Transactions run at READ COMMITTED; writers that touch the same rows
// wait on the server's row locks (a record's row), so no update is lost;
// numbers come from sequences, which no writer waits on. A deadlock or serialization
// failure of a statement outside any transaction is retried (the server
// undid the statement whole); inside one it fails the transaction, which
// the caller rolls back as on any failure. A connection that broke is made
// again by the statement that found it so, when the server cannot have
// carried that one out (pg_connection.h), else by the next; never inside an
// open transaction (the server rolled that back): every statement until the
// transaction ends then fails, and its commit reports the loss. Bulk work
// (SetBulk) ends where its connection broke.
//
// A COMMIT whose answer the connection took with it may have been carried
// out or not: its transaction's id, read before the COMMIT goes out, is
// asked of the server on a new connection (pg_xact_status), and the commit
// answers as the server says. Where the server cannot say (it cannot be
// reached, or forgot the id), the commit fails with a message that says
// that the outcome is not known (CommitUnknown), never that it was not
// saved.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/src/store/db.h"
#include "engine/src/store/server/pg_connection.h"

namespace engine::store {

class PgExpressLoad;

// A statement of a group's held rows, made ready to go out (PgDb::SendParts).
struct PgPart {
  std::string sql;
  pg::Params params;  // a statement's values
  std::string copy;   // a COPY's rows (in the format its statement names)
  bool isCopy = false;
};

class PgDb final : public Db {
 public:
  static PgDb& Of(Db& db) { return static_cast<PgDb&>(db); }
  // Db::Open of a stub. Create makes the textbase's tables in the stub's
  // database (which must be marked and hold none yet).
  static std::unique_ptr<PgDb> OpenServer(const std::string& path, const ServerStub& stub, Mode mode, ERRORDESC& err);
  ~PgDb() override;

  const ServerStub& Stub() const { return stub_; }
  pg::Connection& Conn() { return *conn_; }

  // Runs one statement with its values bound, its rows in `format`; false
  // with the error raised (the server named, its reason, no password).
  bool Run(std::string_view sql, const pg::Params& params = {}, pg::Result* out = nullptr,
           pg::Format format = pg::Format::kText);
  // Runs one statement and leaves a failure to the caller (its SQLSTATE in
  // Conn().sqlState(), its reason in `why`).
  bool Try(std::string_view sql, const pg::Params& params, pg::Result* out, std::string& why,
           pg::Format format = pg::Format::kText);
  // Runs a statement whose answer is only whether it succeeded (no rows,
  // no count read). Inside a single write's transaction (no savepoint
  // open) it is queued instead and goes out in one pipeline with the next
  // statement whose answer is needed, the COMMIT at the latest; its
  // failure is that statement's (the reason and SQLSTATE its own), which
  // fails the write, and the write's rollback takes back whatever of it
  // went. Elsewhere it runs at once, as Run.
  bool Later(std::string_view sql, pg::Params params);
  // Later queues (a single write's transaction, no savepoint open).
  bool QueuesLater() const { return depth_ == 1 && !group_ && !read_; }
  // Runs `statements` in one pipeline (one round trip), each one's rows
  // into its `rows`; false with the first failure raised (or left to the
  // caller, as Try, when `why` is given).
  struct Statement {
    explicit Statement(std::string_view text, pg::Params values = {}) : sql(text), params(std::move(values)) {}
    std::string_view sql;
    pg::Params params;
    pg::Result rows;
  };
  // Statements without values, for RunEach.
  static std::vector<Statement> Statements(std::initializer_list<std::string_view> sqls) {
    std::vector<Statement> out;
    out.reserve(sqls.size());
    for (std::string_view sql : sqls) out.emplace_back(sql);
    return out;
  }
  bool RunEach(std::vector<Statement>& statements, std::string* why = nullptr);
  // Runs several statements without values (table definitions); false
  // with the error raised.
  bool Exec(std::string_view script);
  // Raises a system error with this reason; false.
  bool Fail(std::string_view why);
  // Connects when not connected (outside a transaction); false with the
  // error raised.
  bool Connect();

  // A text[] parameter ("{...}", every element quoted), for unnest($1::text[])
  // or a cast to another array type.
  static std::string TextArray(const std::vector<std::string>& values);
  // One element of such an array, quoted, appended to `out` (without the
  // comma before it).
  static void AppendArrayElement(std::string_view value, std::string& out);

  // bytea as a text parameter ("\x0a1b...") and back from a text result.
  static std::string Bytea(std::string_view bytes);
  static std::string FromBytea(std::string_view text);

  // The version of the textbase's tables as the open found them (checkSchema)
  // or brought them (upgradeSchema, createSchema); 0 before.
  int64_t TablesVersion() const { return tablesVersion_; }
  void SetTablesVersion(int64_t version) { tablesVersion_ = version; }
  // The structure snapshot's row as the schema check read it beside the
  // marks, for the open's read of the structure (pg_snapshot.h): its five
  // columns, taken by that read; empty when there is none.
  std::vector<std::string>& StructureRead() { return structureRead_; }

  // The first key of this textbase's advisory locks (its database id), so
  // that two textbases on one server never share a lock.
  int32_t LockSpace() const { return stub_.databaseId; }
  // The session's renewal on a connection made again (pg_sessions.cpp):
  // noted by the connection's first statement, taken once.
  void NoteSessionRenewed() { sessionRenewed_ = true; }
  bool TakeSessionRenewed() override { return std::exchange(sessionRenewed_, false); }
  // The word cutter given by UseWordCutter (null before).
  WordCutter* Cutter() { return cutter_.get(); }
  // The record filter (UseRecordVisible).
  const RecordVisible& Visible() const { return visible_; }
  // The query watchdog's look (Watch): true stops the work.
  bool WatchStops() { return watch_ && watch_->Stop(0); }
  // The holder of new records whose families this connection answers with
  // (pg_express.h): an express load's for the whole load, else the group's
  // own while a group is open; null: pgTables().
  void UseHolder(PgExpressLoad* holder);

  // Index rows held for a write batch's group (the index families' own
  // form, e.g. COPY text), written by their families when the group
  // commits or WriteHeldRows asks. A Txn that rolls back cuts each slot
  // back to its length when the Txn began (TxnMark::held): rows are held
  // at the end of a slot, and a family writes and empties a slot only
  // between savepoints (Db::WriteHeldRows).
  enum HeldSlot { kHeldWords, kHeldTerms, kHeldSlot2, kHeldSlot3, kHeldSlots };
  std::string& Held(HeldSlot slot) { return held_[slot]; }
  // The term rows and the word list's new words are held in their slots
  // while any write transaction is open: a group's, or a Txn's, whose rows
  // (its word rows too, cut as they come) are few and go out as a statement
  // a table queued ahead of the next statement of the transaction
  // (QueuesHeldRows), its COMMIT at the latest, so that every statement
  // inside it sees them and a rollback drops them.
  bool HoldsIndexRows() const { return depth_ > 0; }
  bool QueuesHeldRows() const { return depth_ > 0 && !group_; }
  // A write transaction is open (a Txn or a write batch's group, not a
  // read snapshot): reads that precede a write lock their rows.
  bool Writing() const { return depth_ > 0; }
  // A savepoint of the open transaction is open (a Txn inside a group):
  // a family that must write what it holds here keeps the rows in their
  // slot, marked written, so that a rollback of the savepoint holds them
  // again.
  bool InSavepoint() const { return depth_ > 1; }
  // The records the term slot holds rows of (termWriteHeldOf); it may
  // name records whose rows a rollback took back.
  std::unordered_set<int32_t>& HeldTermRecnos() { return heldTermRecnos_; }
  // The record whose number newRecord drew in the open transaction, while
  // its values row (values), its word row (words) or its writer's row
  // (writer) is not written yet: a number drawn was never given, so its
  // first of each goes in as a plain insert, with no row there to merge
  // with. 0 for none; cleared as each is written and when a transaction
  // begins.
  struct FreshRecord {
    int32_t values = 0;
    int32_t words = 0;
    int32_t writer = 0;
  };
  FreshRecord& Fresh() { return fresh_; }

  std::string BackEndText() const override;
  int64_t DataVersion() override;
  const ServerStub* Server() const override { return &stub_; }
  bool ServerPermissions(uint32_t& privileges) override;
  std::string ServerOwner() override;
  void KeepPrivate() override {}
  void StampOnClose(int64_t) override {}
  bool InTransaction() override;
  bool BeginRead() override;
  void EndRead() override;
  bool BeginTxn(TxnMark& mark) override;
  // The advisory lock key (beside LockSpace) of the writers' turn; session
  // ids are positive and 0 is the opens' lock.
  static constexpr int32_t kWriterTurn = -1;
  bool CommitTxn(TxnMark& mark) override;
  void UndoTxn(TxnMark& mark) override;
  bool BeginGroup() override;
  bool CommitGroup() override;
  void RollbackGroup() override;
  bool CommitUnknown() const override { return commitUnknown_; }
  bool WriteHeldRows() override;
  bool HoldingIndexRows() const override { return group_; }
  // Open transaction levels: 0 none, 1 a transaction (a group's or a
  // Txn's), more its savepoints.
  int Depth() const { return depth_; }
  size_t HeldBytes() const override;
  // Sends the parts made ready (below) that have not gone out yet, the
  // last without waiting for its answer (the next statement reads it);
  // false with the reason.
  bool SendParts(std::string& why);
  // At a group's end (at its own level): everything the group holds sent
  // as parts, the first while the rest are made; `phase` is told 1 (the
  // records), 2 (the term rows), 3 (the word rows) as they are made. False
  // with the error raised.
  bool WriteHeldParts(const std::function<void(int)>& phase);
  // The outermost bulk work's end vacuums term_keys once committed groups
  // wrote many term rows (vacuumAfterBulk, pg_express.h).
  void SetBulk(bool on) override;
  // A first load's indexes (pg_express.h): in place, dropped by the bulk
  // work on this connection, or built again since by a write of it.
  enum class BulkIndexes { kInPlace, kDropped, kBuiltAgain };
  BulkIndexes& BulkIndexState() { return bulkIndexes_; }
  // Term rows a group sends in bulk (its held slot's COPY).
  void CountBulkTermRows(size_t rows) { groupTermRows_ += rows; }
  // Outside bulk work whose last did not lose a group: vacuums term_keys
  // when committed groups wrote at least `atLeast` term rows (and any)
  // since the last vacuum. An express load's end asks for its last rows.
  void VacuumLoaded(size_t atLeast);
  void Watch(QueryWatch* watch) override;
  bool UseWordCutter(WordCutterMaker maker) override;
  void UseRecordVisible(RecordVisible visible) override { visible_ = std::move(visible); }

 private:
  PgDb();
  // Keeps the connection from being made again while a transaction is open
  // on it (pg::Connection::SetHeld), whoever runs the next statement.
  void Hold();
  ServerStub stub_;
  int64_t tablesVersion_ = 0;
  std::vector<std::string> structureRead_;
  std::unique_ptr<pg::Connection> conn_;
  std::unique_ptr<WordCutter> cutter_;
  RecordVisible visible_;
  QueryWatch* watch_ = nullptr;
  // A group's BEGIN and its turn to write alone; false with the error raised.
  bool BeginGroupWriting();
  uint64_t beginTicket_ = 0;  // a Txn's queued BEGIN (Connection::Queue)
  // DataVersion as the open write transaction's first statements saw it
  // (read with its BEGIN, at no round trip of its own); -1 until read.
  int64_t txnVersion_ = -1;
  // DataVersion from a snapshot of the server (pg_current_snapshot's text):
  // the last one's again when the only transactions that ended since the
  // last snapshot read are this connection's own commits (their ids, read
  // with each COMMIT), as SQLite's data version ignores the connection's
  // own; else a new one.
  int64_t VersionOf(const pg::Result& snapshot);
  struct Snapshot {
    uint64_t xmax = 0;
    std::vector<uint64_t> running;  // sorted
  };
  std::optional<Snapshot> lastSnapshot_;
  int64_t lastVersion_ = -1;
  std::vector<uint64_t> ownCommits_;  // ids of this connection's commits since
  // The open write transaction's id (pg_current_xact_id, read with its
  // first statements: a group's turn, a Txn's BEGIN), so that a COMMIT
  // whose answer was lost can be found out; unset until read.
  std::optional<uint64_t> xactId_;
  uint64_t xactTicket_ = 0;  // a Txn's queued read of it (Connection::Queue)
  bool commitUnknown_ = false;  // the last commit's outcome could not be found out
  // What the server says became of the transaction xactId_, whose COMMIT
  // went out on a connection that broke before its answer came: asked on a
  // new connection, once the lost connection's server process has ended.
  enum class Outcome { kCommitted, kRolledBack, kUnknown };
  Outcome FindOutCommit();
  // Takes the id from its read's rows.
  void NoteXactId(const pg::Result& id);
  // Raises message `id` naming the server (when no error is pending); false.
  bool Raise(uint16_t id);
  // Sends what the holder holds before a statement of anyone else; false
  // with the reason (the error raised).
  bool SendHeld(std::string& why);
  // COMMIT of the open transaction; false with the error raised, also when
  // the server rolled it back instead (a statement in it had failed).
  bool Commit();
  // The group is over (committed or rolled back on the server).
  void EndGroup();
  size_t IndexHeldBytes() const;
  // A Txn's held rows queued on the connection (QueuesHeldRows), just
  // before a statement goes: nothing queued outlives the call that sends it.
  void QueueHeldRows();
  // Empties every slot (nothing held is unwritten outside a transaction).
  void ClearHeld();
  // Between two records of a group: the server is handed what the group
  // holds a part (a statement) at a time, each sent without waiting for its
  // answer, so that it writes them while the next records are made; the
  // next part goes once the server has answered the last. A part that
  // failed fails this (the next record's begin), or the group's commit.
  bool SendEarly();
  bool StartPart(PgPart& part, std::string& why);  // its rows are moved out
  bool StartHeldParts();  // the held rows made parts, the first sent
  // Rows held before the parts are made: records, or bytes of index rows.
  static constexpr size_t kPartRecords = 250;
  static constexpr size_t kPartBytes = size_t{256} << 10;
  std::deque<PgPart> parts_;
  // Parts sent inside the open record's savepoint: should it be undone,
  // they go again.
  std::vector<PgPart> partsInRecord_;
  // Records a group holds at most before it sends them (a COPY each).
  static constexpr uint32_t kGroupCopyRecords = 10000;
  bool sessionRenewed_ = false;  // NoteSessionRenewed
  int depth_ = 0;  // open transaction levels (0 none; 1 the transaction; more: savepoints)
  // A savepoint level: its SAVEPOINT goes out with the first statement
  // inside it (queued, pg::Connection::Queue); one that sent nothing needs
  // neither release nor rollback on the server.
  struct Savepoint {
    uint64_t ticket;
    uint64_t failures;  // failures_ when it began
  };
  std::vector<Savepoint> savepoints_;
  uint64_t failures_ = 0;  // statements that failed inside a transaction
  bool group_ = false;
  bool read_ = false;
  uint64_t readBegin_ = 0;  // the queued BEGIN of the read
  bool broken_ = false;  // the connection broke inside the open transaction
  int bulk_ = 0;
  // Term rows of the open group, and of the groups committed since the
  // last vacuum (an express load's write batches are each as many records
  // as its groups); bulk work that lost a group ends without the vacuum.
  size_t groupTermRows_ = 0;
  size_t unvacuumedTermRows_ = 0;
  bool bulkLost_ = false;
  BulkIndexes bulkIndexes_ = BulkIndexes::kInPlace;
  std::string held_[kHeldSlots];
  PgExpressLoad* holder_ = nullptr;
  std::unique_ptr<PgExpressLoad> groupHolder_;  // the groups' own, made at the first
  std::unordered_set<int32_t> heldTermRecnos_;
  FreshRecord fresh_;
};

// The term and word index's held rows (written at depth 1, between records)
// as parts to send, their slots emptied; false with the error raised.
bool takeHeldTermParts(PgDb& db, std::deque<PgPart>& parts);
bool takeHeldWordParts(PgDb& db, std::deque<PgPart>& parts);

}  // namespace engine::store
