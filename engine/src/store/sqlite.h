// Engine store (internal): the SQLite back end: its connection, cached
// statements and transactions. Only engine/src/store speaks SQL, and only
// the store's SQLite files include this.
//
// A SqliteDb reports every SQLite failure into the error descriptor it was given
// (SetErrorSink), as a system error on its file, keeping the first
// unreported error of an operation. Statements are prepared once per
// connection and reused.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/errors.h"
#include "engine/src/store/db.h"
#include "engine/src/store/log_checkpointer.h"

namespace engine::store {

class WholeFileCheck;
struct RecordCountCheck;

// The memory SQLite holds, for the watchdog's measure of a query's
// growth: what the calling thread's statements hold (sqlite.cpp), or, when
// the library was started before the engine could count it, SQLite's own
// count for the whole process.
int64_t memoryInUse();

// The SQLite back end's connection: the textbase is one file.
class SqliteDb final : public Db {
 public:
  static SqliteDb& Of(Db& db) { return static_cast<SqliteDb&>(db); }
  // Db::Open.
  static std::unique_ptr<SqliteDb> OpenFile(const std::string& path, Mode mode, ERRORDESC& err, bool ownerOnly);
  ~SqliteDb() override;

  sqlite3* Handle() { return db_; }

  std::string BackEndText() const override;
  int64_t DataVersion() override;
  ChangeMark Changes() override;
  void KeepPrivate() override;
  void StampOnClose(int64_t ns) override { stampNs_ = ns; }
  void KeepSessionNumber() override { keepSessionNumber_ = true; }
  // The open found the mark of a clean close (clean_close.h), the file
  // with the modification time `modified`.
  void FoundClean(const timespec& modified) {
    foundClean_ = true;
    cleanModified_ = modified;
  }
  // The file's first page as it stood when the connection opened, while
  // it can stand in for SQLite's own first reading of it: the log beside
  // the file was empty (the file held every committed page), no rollback
  // journal lay beside it (whose pages SQLite would put back), and SQLite
  // would find nothing wrong with the page. The open's checks (schema.cpp,
  // file_check.cpp) take the schema's marks, the page size and count and
  // the journal mode from it where each would otherwise prepare a
  // statement of its own. Null for any other file, whose checks read with
  // statements (and report what SQLite finds), and once the open has
  // configured the connection (ForgetHead).
  struct Head {
    int32_t appId = 0;
    int32_t userVersion = 0;
    int64_t pageSize = 0;
    int64_t pages = 0;  // the page count the header gives, which SQLite uses
    bool wal = false;   // the file is in write-ahead-log mode
  };
  const Head* OpeningHead() const { return hasHead_ ? &head_ : nullptr; }
  void ForgetHead() { hasHead_ = false; }
  // The textbase's properties (tb_info's rows but the mark of a clean
  // close), as the open's check of the mark read them inside a read
  // transaction (clean_close.cpp), for the structure's reading
  // (header_store.cpp) to take instead of reading them again: given only
  // while that transaction lasts and nothing has changed since, and once.
  using InfoRows = std::vector<std::pair<std::string, std::string>>;
  void KeepInfoRows(InfoRows rows) {
    infoRows_ = std::move(rows);
    infoRowsAt_ = Changes();
    hasInfoRows_ = InTransaction();
  }
  bool TakeInfoRows(InfoRows& out) {
    const bool kept = hasInfoRows_ && infoRowsAt_.known && InTransaction() && Changes() == infoRowsAt_;
    if (kept) out = std::move(infoRows_);
    hasInfoRows_ = false;
    infoRows_.clear();
    return kept;
  }
  // A session registered (session_store.cpp); `intoEmptyLog`: into an
  // empty log, the file then with the modification time `modified`. When
  // that is the time the open found with the mark of a clean close (the
  // file is the one it trusted), what the connection sees from now on is
  // compared at the close (WroteNothingSinceRegistered).
  void Registered(bool intoEmptyLog, const timespec& modified);
  // In the transaction that ends the session, before it writes: whether
  // the session registered into an empty log on the file the open trusted,
  // and nothing was committed since, by this connection or another,
  // nothing rolled back, and the check of the whole file was not stopped
  // unfinished.
  bool WroteNothingSinceRegistered();
  // Once that transaction has committed: the close throws the session's
  // log away uncopied when it closes last, the connection has written
  // nothing since, the log has grown by nothing and the file is unwritten
  // since the registration (sqlite_files.h); the file then keeps the time
  // it had.
  void DiscardLogAtClose();
  // Instead of that transaction, for a session that may have written
  // nothing but its registration (it registered into an empty log on the
  // file the open trusted, and this connection has committed nothing
  // since): the session ends with the connection. Its close throws the log
  // away without writing the end when it closes last and nothing was
  // written since the registration, by this connection or another
  // (sqlite_files.h, takeLastLock); otherwise `end` writes the end first,
  // as the session's close would have.
  bool MayEndUnwritten();
  void EndAtClose(std::function<void(SqliteDb&)> end) { endAtClose_ = std::move(end); }
  void SetWholeCheck(std::unique_ptr<WholeFileCheck> check) override;
  bool PassWholeCheck() override;
  void AbandonWholeCheck() override;
  bool WholeCheckAbandoned() const override { return unchecked_; }
  bool Damaged() const override { return damaged_; }
  bool RepairedCounts(RecordCountCheck& out) override;

  bool InTransaction() override { return sqlite3_get_autocommit(db_) == 0; }
  bool BeginRead() override { return Exec("BEGIN"); }
  void EndRead() override {
    hasInfoRows_ = false;
    infoRows_.clear();
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }
  bool BeginTxn(TxnMark& mark) override;
  bool CommitTxn(TxnMark& mark) override;
  void UndoTxn(TxnMark& mark) override;
  bool BeginGroup() override;
  bool CommitGroup() override;
  void RollbackGroup() override;
  bool WriteHeldRows() override;
  bool HoldingIndexRows() const override { return holdIndexRows_; }
  size_t HeldBytes() const override { return heldTerms_.texts.size() + heldWordBytes_; }
  // 4 MB: a group of a few thousand records, whose rows (with SQLite's bulk
  // cache) are already the most a load of 10,000 records holds, so that a
  // larger load holds no more. With 16 MB a load of 100,000 records held
  // half as much again as one of 10,000.
  size_t HeldBytesLimit() const override { return size_t{4} << 20; }
  void SetBulk(bool on) override;
  void Watch(QueryWatch* watch) override;
  void Interrupt() override { sqlite3_interrupt(db_); }
  // Kept until a statement first names the word index ("words": its
  // tables, its function): only then is its tokenizer registered with
  // FTS5, which an open that never searches or writes is spared.
  bool UseWordCutter(WordCutterMaker maker) override;
  // Registers the tokenizer kept (UseWordCutter) now, for a statement
  // prepared outside Statement and Exec that may reach the word index;
  // false (error raised) when it cannot be.
  bool WordsReady();
  void UseRecordVisible(RecordVisible visible) override;
  void SetWordRowWatcher(WordRowWatcher* watcher) override;

  // Runs SQL without results; false (error raised) on failure.
  bool Exec(const char* sql);

  // Index rows held while a group is open (index_store.h writes and reads
  // them), in the order they were held: rows[0, written) are in their
  // tables. A Txn rolled back takes back what was held since it began, and
  // holds again what was written since.
  template <typename Row>
  struct Held {
    std::vector<Row> rows;
    size_t written = 0;
  };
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
    size_t at;  // where its sort key, fold and display lie in HeldTerms::texts, one after the other
    int32_t recno;
    uint32_t entry;
    uint32_t keyLength, foldLength, displayLength;
    uint16_t fno;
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
  // Words the held word rows being written (wordWriteHeld) add to the word
  // lists, put into word_list together, in its order, once the rows are in:
  // a statement for every new word, each in its own place of the table,
  // took a load of catalogue records twice the instructions (about a
  // twenty-fifth of all its own).
  struct ListedWord {
    uint32_t at;  // where its word and sort key lie in ListedWords::texts, one after the other
    uint32_t wordLength, keyLength;
    uint16_t fno;
  };
  struct ListedWords {
    bool collecting = false;  // wordListAdd adds here, not to the table
    std::vector<ListedWord> rows;
    std::string texts;
    std::string_view Word(const ListedWord& w) const { return std::string_view(texts).substr(w.at, w.wordLength); }
    std::string_view Key(const ListedWord& w) const {
      return std::string_view(texts).substr(w.at + w.wordLength, w.keyLength);
    }
  };
  ListedWords& Listed() { return listed_; }
  // Whether the word index marks each field's own (kWordsMarkedByField),
  // as read by the first search that asks and again once the schema has
  // changed since (index_store.cpp): the schema's version then, -1 none.
  bool wordsMarkedByField = false;
  int64_t wordsFormatSchema = -1;
  void HoldWordRow(HeldWordRow row) {
    heldWordBytes_ += row.text.size();
    heldWords_.rows.push_back(std::move(row));
  }

  // Records a failed SQLite result as the pending error; `rc` 0 takes the
  // connection's last error.
  void Fail(int rc);
  // The cached statement for `sql`, a string literal (kept by its address).
  sqlite3_stmt* Statement(const char* sql);
  // The cached statement for `sql` when there is one, else one prepared
  // for the caller alone (`owned`), who finalizes it.
  sqlite3_stmt* StatementOnce(const char* sql, bool& owned);
  // The record filter (UseRecordVisible), for record_visible().
  const RecordVisible& Visible() const { return visible_; }
  // The query watchdog's look (Watch).
  bool WatchStops() { return watch_->Stop(memoryInUse() - watchMemory_); }

 private:
  SqliteDb();
  // At the close, with the end of the session still to write: whether the
  // connection closes last and the file and its log are as the
  // registration left them. Holds the file's exclusive lock until the
  // close when so.
  bool LastAndUnwritten();
  // Reads the head at the open (OpeningHead).
  void ReadHead();
  // Lets go of the held rows (all written, or undone). A group of bulk work
  // that committed keeps their room for the next group (`keepRoom`): a
  // load's groups are alike, and growing the room again for each group
  // copied its rows over and over.
  void ForgetHeld(bool keepRoom);
  // Lets go of the held word rows alone, keeping their room.
  void ForgetHeldWords();
  sqlite3* db_ = nullptr;
  // The tokenizer's maker, kept until needed (UseWordCutter).
  WordCutterMaker wordCutter_;
  bool wordCutterKept_ = false;
  bool wordsRegistered_ = false;  // a tokenizer was registered on the connection
  bool WordsReadyFor(const char* sql);
  Head head_;             // OpeningHead
  bool hasHead_ = false;
  InfoRows infoRows_;     // KeepInfoRows
  ChangeMark infoRowsAt_;
  bool hasInfoRows_ = false;
  bool holdIndexRows_ = false;
  int bulk_ = 0;  // bulk work running (SetBulk)
  // The thread that copies bulk work's log into the file while the writer
  // goes on (made once the log is long enough to ask it of).
  std::unique_ptr<LogCheckpointer> checkpointer_;
  static int LogCommitted(void* self, sqlite3* db, const char* schema, int pages);
  uint64_t undone_ = 0;  // transactions and savepoints rolled back (Changes)
  int64_t stampNs_ = 0;                         // the file's time once closed (clean_close.h); 0 none
  std::unique_ptr<WholeFileCheck> wholeCheck_;  // SetWholeCheck; gone once passed
  bool damaged_ = false;                        // the whole check found damage
  bool unchecked_ = false;                      // it did not end whole: stopped by the close, or failed
  bool keepSessionNumber_ = false;              // KeepSessionNumber
  bool foundClean_ = false;                     // FoundClean
  timespec cleanModified_{};                    // the file's time then
  bool registeredIntoEmptyLog_ = false;         // Registered
  ChangeMark registered_;                       // Changes() once registered
  timespec registeredModified_{};               // the file's time then
  int64_t registeredLogBytes_ = -1;             // the log's length then
  std::function<void(SqliteDb&)> endAtClose_;   // EndAtClose: the session's end, still to write
  bool discardLog_ = false;                     // DiscardLogAtClose
  ChangeMark ended_;                            // Changes() then
  int64_t endedLogBytes_ = -1;                  // the log's length then
  bool countsRepaired_ = false;                 // RepairedCounts not yet handed out
  int32_t repaired_[4] = {};                    // the counts kept and counted (held, live each)
  Held<HeldWordRow> heldWords_;
  size_t heldWordBytes_ = 0;  // the held word rows' texts (HeldBytes)
  HeldTerms heldTerms_;
  ListedWords listed_;
  RecordVisible visible_;
  QueryWatch* watch_ = nullptr;                                // Watch
  int64_t watchMemory_ = 0;                                    // SQLite's memory in use when the watch began
  std::unordered_map<const char*, sqlite3_stmt*> statements_;  // by the SQL text's address
};

// One use of a cached statement: bind, step, read columns. The statement
// is reset when the Query ends (one of its own, Once, is finalized). A
// failed step raises the error on the Db.
class Query {
 public:
  Query(SqliteDb& db, const char* sql);
  // A statement a session runs once, at its open: not kept, so that the
  // memory it took serves the next statement. In a new process every page
  // of memory first touched costs a page fault, and the open's cost
  // follows them more than its instructions.
  struct Once {};
  Query(SqliteDb& db, const char* sql, Once);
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
  // A pointer of `type` (sqlite3_bind_pointer) for a function of the
  // statement, kept by the caller until the Query ends.
  Query& BindPointer(int i, void* pointer, const char* type);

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
  SqliteDb& db_;
  sqlite3_stmt* stmt_;
  bool owned_ = false;  // prepared for this Query alone (Once)
  bool failed_ = false;
  bool quiet_ = false;
  int code_ = 0;
};

// Makes the word index's function tb_words (index_store.cpp) on the
// connection whose FTS5 is `api`.
bool createWordFunction(fts5_api* api);
// The argument of the word index's tokenizer with which it marks each
// field's entry boundaries and entries with a joined word with tokens of
// the field's own (WordCutter::FileFieldMarks); a word index declared
// without it files one boundary token for every field, as the earlier
// ones were written.
inline constexpr std::string_view kWordsMarkedByField = "field_marks";

}  // namespace engine::store
