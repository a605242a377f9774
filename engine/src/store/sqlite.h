// Engine store (internal): a SQLite connection, cached statements and
// write transactions. Only engine/src/store speaks SQL.
//
// A Db reports every SQLite failure into the error descriptor it was given
// (SetErrorSink), as a system error on its file, keeping the first
// unreported error of an operation. Statements are prepared once per
// connection and reused.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/errors.h"

namespace engine::store {

class WholeFileCheck;
struct RecordCountCheck;

class Db {
 public:
  enum class Mode { Create, ReadWrite, ReadOnly };

  // Opens (or with Create makes, failing when the file exists) a database.
  // Null with the error in `err` when the file cannot be opened. A file made
  // `ownerOnly` (it will hold password hashes) is readable and writable by
  // its owner alone (0600 less the umask) from the start, and so are the
  // log and shared memory SQLite makes beside it.
  static std::unique_ptr<Db> Open(const std::string& path, Mode mode, ERRORDESC& err, bool ownerOnly = false);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void SetErrorSink(ERRORDESC* err) { err_ = err; }
  ERRORDESC& ErrorSink() { return *err_; }
  const std::string& Path() const { return path_; }
  bool ReadOnly() const { return readOnly_; }
  // Takes every permission but the owner's read and write from the file and
  // the log and shared memory beside it, before it is given a secret.
  void KeepPrivate();
  sqlite3* Handle() { return db_; }
  // Once the connection has closed, the file is given this modification
  // time (ns since the epoch; clean_close.h). It stays as it is where that
  // cannot be done (another owner's file): its next open then checks it.
  void StampOnClose(int64_t ns) { stampNs_ = ns; }

  // A check of the whole file running beside the session (file_check.h):
  // every write transaction of the connection (a Txn that is no savepoint,
  // a write batch's group) first waits for it to end, and fails with
  // invalid information raised when it found the file damaged, as does
  // every later one. PassWholeCheck is that wait; Damaged whether it found
  // damage (false while it runs). RepairedCounts: the record counts it
  // repaired, handed out once (false when none).
  void SetWholeCheck(std::unique_ptr<WholeFileCheck> check);
  bool PassWholeCheck();
  // A session closing before the check has ended stops it without waiting:
  // the file then goes unchecked, and its close leaves no mark of a clean
  // close (WholeCheckAbandoned), so the next open checks it again.
  void AbandonWholeCheck();
  bool WholeCheckAbandoned() const { return abandoned_; }
  bool Damaged() const { return damaged_; }
  bool RepairedCounts(RecordCountCheck& out);

  // This connection's clock, ms since the epoch: the system's, moved by an
  // offset that tests set to play a machine whose clock is wrong. Times
  // that other machines wrote (a lock's expiry, a heartbeat) are never
  // compared with it; see Sighting.
  int64_t NowMs() const;
  void SetClockOffset(int64_t ms) { clockOffsetMs_ = ms; }
  // Another session's stamp (a heartbeat, a lock's expiry) as this
  // connection has watched it: how long, by this connection's own clock,
  // the stamp under `key` has stayed `value`. 0 when first seen or changed
  // since the last look (the other session renewed it).
  int64_t UnchangedForMs(const std::string& key, int64_t value);

  // Runs SQL without results; false (error raised) on failure.
  bool Exec(const char* sql);
  // Whether a transaction is open on the connection (a write batch's
  // group, a Txn, a query's read transaction).
  bool InTransaction() { return sqlite3_get_autocommit(db_) == 0; }
  // The open-ended write transaction of a write batch's group, which Txns
  // join as savepoints until it commits. While it is open the indexes'
  // writes are held (below). CommitGroup writes them and commits, and rolls
  // the group back when that fails; RollbackGroup gives the group up.
  // False with the error raised.
  bool BeginGroup();
  bool CommitGroup();
  void RollbackGroup();
  // Writes the held rows into their tables without committing and lets
  // their memory go (a long transaction that may not commit midway keeps
  // what it holds within a bound). Only between savepoints.
  bool WriteHeldRows();
  // While bulk work runs (a write batch, posting deferred updates): a
  // larger page cache for the indexes its records spread over, and a
  // write-ahead log that may grow larger before it is copied into the file,
  // so that a page written by many groups is copied once. Back to the usual
  // when the outermost bulk work ends.
  void SetBulk(bool on);

  // Index rows held while a group is open (index_store.h writes and reads
  // them), in the order they were held: rows[0, written) are in their
  // tables. A Txn rolled back takes back what was held since it began, and
  // holds again what was written since.
  template <typename Row>
  struct Held {
    std::vector<Row> rows;
    size_t written = 0;
  };
  bool HoldingIndexRows() const { return holdIndexRows_; }
  // Word-index rows: FTS5 writes out its pending words at every savepoint,
  // so rows written inside each record's savepoint would make a segment of
  // every record; held, a group's rows make one.
  struct HeldWordRow {
    int64_t rowid;
    std::string text;
    bool remove;  // a 'delete' of the row (with the text it was added with)
  };
  Held<HeldWordRow>& HeldWords() { return heldWords_; }
  // Term-index rows: written into the two tables in their orders. Each
  // record's savepoint would otherwise copy every page an entry lands on (a
  // page per entry, spread over both tables) into its journal.
  struct HeldTermRow {
    uint16_t fno;
    int32_t recno;
    uint32_t entry;
    size_t at;  // where its sort key, fold and display lie in HeldTerms::texts, one after the other
    uint32_t keyLength, foldLength, displayLength;
  };
  struct HeldTerms : Held<HeldTermRow> {
    std::string texts;                   // the rows' texts (one allocation for the group)
    std::unordered_set<int32_t> recnos;  // records with rows not yet written
    std::string_view Key(const HeldTermRow& r) const { return std::string_view(texts).substr(r.at, r.keyLength); }
    std::string_view Fold(const HeldTermRow& r) const {
      return std::string_view(texts).substr(r.at + r.keyLength, r.foldLength);
    }
    std::string_view Display(const HeldTermRow& r) const {
      return std::string_view(texts).substr(r.at + r.keyLength + r.foldLength, r.displayLength);
    }
  };
  HeldTerms& HeldTermRows() { return heldTerms_; }
  void HoldWordRow(HeldWordRow row) {
    heldWordBytes_ += row.text.size();
    heldWords_.rows.push_back(std::move(row));
  }
  // The bytes of text the group's held rows keep, which a group that grows
  // long (a writer alone) keeps within a bound. Counted as they are held: a
  // savepoint rolled back leaves its rows counted until the group ends.
  size_t HeldBytes() const { return heldTerms_.texts.size() + heldWordBytes_; }

  // Told of every word-index row as it is written, held or not
  // (index_store.h), so that the index module learns which words its
  // tokenizer filed: RowBegins before the row's statement, RowWritten after
  // it (false with the error raised).
  class WordRowWatcher {
   public:
    virtual ~WordRowWatcher() = default;
    virtual void RowBegins() = 0;
    virtual bool RowWritten(Db& db, int64_t rowid, bool remove) = 0;
  };
  void SetWordRowWatcher(WordRowWatcher* watcher) { watcher_ = watcher; }
  WordRowWatcher* Watcher() const { return watcher_; }

  // Records a failed SQLite result as the pending error; `rc` 0 takes the
  // connection's last error.
  void Fail(int rc);
  // The cached statement for `sql`, a string literal (kept by its address).
  sqlite3_stmt* Statement(const char* sql);

 private:
  Db() = default;
  sqlite3* db_ = nullptr;
  std::string path_;
  bool readOnly_ = false;
  bool holdIndexRows_ = false;
  int bulk_ = 0;  // bulk work running (SetBulk)
  int64_t stampNs_ = 0;  // the file's time once closed (StampOnClose); 0 none
  int64_t clockOffsetMs_ = 0;  // added to the system clock (SetClockOffset)
  std::unique_ptr<WholeFileCheck> wholeCheck_;  // SetWholeCheck; gone once passed
  bool damaged_ = false;                        // the whole check found damage
  bool abandoned_ = false;                      // AbandonWholeCheck stopped it unfinished
  bool countsRepaired_ = false;                 // RepairedCounts not yet handed out
  int32_t repaired_[4] = {};                    // the counts kept and counted (held, live each)
  struct Sighting {
    int64_t value;   // the stamp seen
    int64_t seenMs;  // when it was first seen with that value (NowMs)
  };
  std::unordered_map<std::string, Sighting> sightings_;  // UnchangedForMs
  Held<HeldWordRow> heldWords_;
  size_t heldWordBytes_ = 0;  // the held word rows' texts (HeldBytes)
  HeldTerms heldTerms_;
  WordRowWatcher* watcher_ = nullptr;
  ERRORDESC* err_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;  // by the SQL text's address
};

// One use of a cached statement: bind, step, read columns. The statement
// is reset when the Query ends. A failed step raises the error on the Db.
class Query {
 public:
  Query(Db& db, const char* sql);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& Bind(int i, int64_t v);
  Query& Bind(int i, std::string_view text);
  Query& BindBlob(int i, std::span<const uint8_t> bytes);
  Query& BindBlob(int i, std::string_view bytes);
  Query& BindNull(int i);
  // Texts and blobs the caller keeps unchanged until the Query ends:
  // bound without a copy.
  Query& BindKept(int i, std::string_view text);
  Query& BindKeptBlob(int i, std::string_view bytes);

  // Leaves a failure to the caller (Code()) instead of raising it.
  Query& Quiet() {
    quiet_ = true;
    return *this;
  }
  // Steps once: true with a row; false when done or failed (Failed()).
  bool Next();
  // Steps to the end; true on success.
  bool Run();
  bool Failed() const { return failed_; }
  // SQLite's (extended) result code of the failed step; 0 when none failed.
  int Code() const { return code_; }

  int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  bool Null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  std::string_view TextView(int col) const;
  std::string Text(int col) const { return std::string(TextView(col)); }
  std::vector<uint8_t> Blob(int col) const;
  // A blob column's bytes, valid until the next step.
  std::string_view BlobView(int col) const;

 private:
  Db& db_;
  sqlite3_stmt* stmt_;
  bool failed_ = false;
  bool quiet_ = false;
  int code_ = 0;
};

// A write transaction (BEGIN IMMEDIATE), rolled back unless committed. The
// busy timeout of the connection lets it wait for another writer. Inside a
// transaction already open on the connection (a write batch's group) it is
// a savepoint of that transaction instead: its commit keeps its changes
// for the outer transaction's commit, its rollback undoes its own changes
// alone (the index rows it held among them, and held rows it wrote).
class Txn {
 public:
  explicit Txn(Db& db);
  ~Txn();
  Txn(const Txn&) = delete;
  Txn& operator=(const Txn&) = delete;
  bool Ok() const { return open_; }
  bool Commit();

 private:
  void Undo();

  Db& db_;
  bool open_ = false;
  bool nested_ = false;  // a savepoint of an open transaction
  // The index rows held when it began, and of them written.
  size_t heldWords_ = 0, heldWordsWritten_ = 0;
  size_t heldTerms_ = 0, heldTermsWritten_ = 0;
};

// Takes from `file` every permission that `model` (the textbase) lacks, so
// that the files beside a private textbase are private too. Nothing happens
// when either is missing.
void keepWithinModeOf(const std::string& file, const std::string& model);

}  // namespace engine::store
