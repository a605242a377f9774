// Engine store (internal): the indexes of a textbase. The term index
// (tables term_keys and term_folds: a row per indexed entry in each, under
// the keys it is filed and matched under), the word index (the FTS5 table
// words, contentless, one row per record, tokenized by the engine's own
// tokenizer) with its word list (word_list: each field's distinct words in
// index order), and
// the old values of records written under deferred indexing
// (pending_values). The meaning of the keys is the index module's
// (engine/src/index/); here they are bytes.
//
// Writers call these inside their own transaction. Readers that step
// through many rows take a callback, so no result is copied twice.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::store {

class Db;

// --- term index ---------------------------------------------------------
// The term index is kept in two tables, each its own order: term_keys by
// (fno, sortkey, recno, entry) with the text shown, term_folds by (fno,
// fold, recno, entry).
bool termAdd(Db& db, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey, std::string_view fold,
             std::string_view display);
// Removes an entry filed under these keys (as its text files now). An
// entry filed otherwise (keys made under an older collation) is found by
// its place instead, reading the field's rows.
bool termRemoveEntry(Db& db, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey,
                     std::string_view fold);
bool termRemoveField(Db& db, uint16_t fno);
// While a write batch's group is open (Db::HoldingIndexRows) termAdd holds its
// rows, to be written in the tables' orders when the group commits
// (Db::CommitGroup) or before the term index is read (every reading call
// below, and termRemoveField, write them first). termRemoveEntry takes back
// a row the same record write held. A record written again in its group has
// the rows held of it written first (termWriteHeldOf), before its savepoint
// begins, so that its changes find them in the tables.
bool termWriteHeld(Db& db);
bool termWriteHeldOf(Db& db, int32_t recno);

// Record numbers (unsorted, repeated per entry) of a field's entries whose
// fold equals `fold`, or starts with it (`prefix`); termMatchEntries gives
// each entry's place along.
using RecnoSink = std::function<void(int32_t recno)>;
using EntrySink = std::function<void(int32_t recno, uint32_t entry)>;
bool termMatch(Db& db, uint16_t fno, std::string_view fold, bool prefix, const RecnoSink& sink);
bool termMatchEntries(Db& db, uint16_t fno, std::string_view fold, bool prefix, const EntrySink& sink);
// Record numbers of entries whose sort key lies in [from, to); an empty
// `to` has no upper end.
bool termRange(Db& db, uint16_t fno, std::string_view from, std::string_view to, const RecnoSink& sink);
// Record numbers of every entry of the field.
bool termAll(Db& db, uint16_t fno, const RecnoSink& sink);
// Record numbers of entries whose fold is not `fold`.
bool termOther(Db& db, uint16_t fno, std::string_view fold, const RecnoSink& sink);
// Every entry of a field in key order (records and entries ascending among
// equal keys): Next gives the next, `newKey` true where its key differs
// from the one before; false at the end or on failure (Failed()). A walk
// `withoutKeys` reads no key and calls every entry's key new.
class TermWalk {
 public:
  TermWalk(Db& db, uint16_t fno, bool withoutKeys = false);
  ~TermWalk();
  TermWalk(const TermWalk&) = delete;
  TermWalk& operator=(const TermWalk&) = delete;
  bool Next(int32_t& recno, uint32_t& entry, bool& newKey);
  bool Failed() const;

 private:
  bool written_;  // the rows held were written first
  bool withoutKeys_;
  std::unique_ptr<class Query> query_;
  std::string last_;
  bool first_ = true;
};
// Every entry of the field with its sort key, by record and entry.
using TermKeySink = std::function<void(int32_t recno, uint32_t entry, std::string_view sortkey)>;
bool termKeysByRecord(Db& db, uint16_t fno, const TermKeySink& sink);
// Every entry of the field with both its keys, by record and entry (it
// joins the two tables: for the rare reader that needs both).
using TermEntrySink = std::function<void(int32_t recno, uint32_t entry, std::string_view sortkey, std::string_view fold)>;
bool termEntries(Db& db, uint16_t fno, const TermEntrySink& sink);

// One line of a term list: a distinct sort key, a text filed under it and
// the number of records that have it.
struct TermRow {
  std::string sortkey;
  std::string text;
  int32_t records = 0;
};
// Up to `limit` distinct keys after `key` (or at it, with `inclusive`), in
// order; `backward` reads the keys before it, nearest first.
// `visibleOnly`: only records for which record_visible(recno) holds.
bool termRows(Db& db, uint16_t fno, std::string_view key, bool inclusive, bool backward, int32_t limit,
              std::vector<TermRow>& out, bool visibleOnly = false);
// Distinct keys of the field, and how many lie before `key`.
bool termKeyCount(Db& db, uint16_t fno, int64_t& count, bool visibleOnly = false);
bool termKeysBefore(Db& db, uint16_t fno, std::string_view key, int64_t& count, bool visibleOnly = false);
// The key at a position of the distinct keys (empty when beyond).
bool termKeyAt(Db& db, uint16_t fno, int64_t position, std::string& key);

// --- word index ---------------------------------------------------------
// Makes the word tables when missing (the tokenizer must be registered on
// the connection first). wordTablesStandIn makes empty temporary ones in
// their place, for a reader of a file whose word index is of an older kind.
bool wordTablesEnsure(Db& db);
bool wordTablesStandIn(Db& db);
bool wordAdd(Db& db, int64_t rowid, std::string_view text);
// Removes a row: a contentless table needs the very text that was added.
bool wordRemove(Db& db, int64_t rowid, std::string_view text);
// While a write batch's group is open (Db::HoldingIndexRows) the two calls
// above hold their rows, to be written in one go, in order, when the group
// commits (Db::CommitGroup) or before the word index or a word list is read
// (every reading call below, and wordRemoveAll, write them first). Every
// row written is told to the Db's word-row watcher, which keeps the word
// lists.
bool wordWriteHeld(Db& db);
// "The word index cannot run this search." (severity 2): what the two
// calls below leave pending for an expression the word index refuses.
constexpr uint16_t kSearchRefused = 16505;

// Rowids (record numbers) matching a full-text expression, ascending.
using RowidSink = std::function<void(int64_t rowid)>;
bool wordMatch(Db& db, std::string_view expression, const RowidSink& sink);
// Whether any row matches the expression.
bool wordMatchAny(Db& db, std::string_view expression, bool& any);
// Empties the word index (a full reindex rebuilds it).
bool wordRemoveAll(Db& db);

// The word list: each field's words with their sort keys.
bool wordListAdd(Db& db, uint16_t fno, std::string_view word, std::string_view sortkey);
bool wordListRemove(Db& db, uint16_t fno, std::string_view word);
bool wordListRemoveField(Db& db, uint16_t fno);
struct WordRow {
  std::string sortkey;
  std::string word;
};
bool wordRows(Db& db, uint16_t fno, std::string_view key, bool inclusive, bool backward, int32_t limit,
              std::vector<WordRow>& out);
bool wordCount(Db& db, uint16_t fno, int64_t& count);
bool wordsBefore(Db& db, uint16_t fno, std::string_view key, int64_t& count);
bool wordKeyAt(Db& db, uint16_t fno, int64_t position, std::string& key);
// Rows of the word index that hold an index token (a word with its field
// prefix), from the index's own vocabulary.
bool wordDocs(Db& db, std::string_view token, int32_t& docs);

// --- records for the index ----------------------------------------------
// Every live record's values, record by record in number order, for a
// reindex; the callback answers false to stop.
using RecordSink = std::function<bool(int32_t recno, uint8_t status, uint16_t fno, std::string_view data)>;
bool eachValue(Db& db, const RecordSink& sink);
// Every value of a field, by record.
using ValueSink = std::function<void(int32_t recno, std::string_view data)>;
bool fieldValues(Db& db, uint16_t fno, const ValueSink& sink);
// Records that hold a value in the field (unsorted).
bool recordsWithField(Db& db, uint16_t fno, const RecnoSink& sink);
// Live records in number order.
bool liveRecords(Db& db, const RecnoSink& sink);
// Removes every value of a field (a deleted field's data).
bool removeFieldValues(Db& db, uint16_t fno);

// --- deferred indexing --------------------------------------------------
// Keeps a field's value as it was indexed, the first time a record is
// changed under deferred indexing (later changes keep the first).
bool pendingKeepValue(Db& db, int32_t recno, uint16_t fno, std::string_view data);
// The queued records in queue order (each once), and what was kept for one.
bool pendingRecords(Db& db, std::vector<int32_t>& recnos);
bool pendingKept(Db& db, int32_t recno, std::vector<std::pair<uint16_t, std::string>>& kept);
bool pendingClear(Db& db, int32_t recno);
// Records whose status has any of the bits (unsorted).
bool recordsWithStatus(Db& db, uint8_t bits, const RecnoSink& sink);

}  // namespace engine::store
