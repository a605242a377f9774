// Engine store (internal): the indexes of a textbase. The term index
// (tables term_keys and term_folds: a row per indexed entry in each, under
// the keys it is filed and matched under), the word index (one row per
// record, cut into words by the engine's own word cutter; on SQLite the
// contentless FTS5 table words) with its word list (word_list: each field's
// distinct words in index order), and the old values of records written
// under deferred indexing (pending_values). The meaning of the keys is the
// index module's (engine/src/index/); here they are bytes.
//
// The families TermIndex, WordIndex and IndexFeed (db.h). Writers call
// these inside their own transaction. Readers that step through many rows
// take a callback, or a batch at a time (TermWalk), so no result is copied
// twice and no row costs a virtual call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/src/store/db.h"

namespace engine::store {

// --- term index ---------------------------------------------------------
// The term index is kept in two tables, each its own order: term_keys by
// (fno, sortkey, recno, entry) with the text shown, term_folds by (fno,
// fold, recno, entry).
inline bool termAdd(Db& db, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey,
                    std::string_view fold, std::string_view display);
// Removes an entry filed under these keys (as its text files now). An
// entry filed otherwise (keys made under an older collation) is found by
// its place instead, reading the field's rows.
inline bool termRemoveEntry(Db& db, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey,
                            std::string_view fold);
inline bool termRemoveField(Db& db, uint16_t fno);
// While a write batch's group is open (Db::HoldingIndexRows) termAdd holds its
// rows, to be written in the tables' orders when the group commits
// (Db::CommitGroup) or before the term index is read (every reading call
// below, and termRemoveField, write them first). termRemoveEntry takes back
// a row the same record write held. A record written again in its group has
// the rows held of it written first (termWriteHeldOf), before its savepoint
// begins, so that its changes find them in the tables.
inline bool termWriteHeld(Db& db);
inline bool termWriteHeldOf(Db& db, int32_t recno);

// Record numbers (unsorted, repeated per entry) of a field's entries whose
// fold equals `fold`, or starts with it (`prefix`); termMatchEntries gives
// each entry's place along.
using RecnoSink = std::function<void(int32_t recno)>;
using EntrySink = std::function<void(int32_t recno, uint32_t entry)>;
inline bool termMatch(Db& db, uint16_t fno, std::string_view fold, bool prefix, const RecnoSink& sink);
inline bool termMatchEntries(Db& db, uint16_t fno, std::string_view fold, bool prefix, const EntrySink& sink);
// Record numbers of entries whose sort key lies in [from, to); an empty
// `to` has no upper end.
inline bool termRange(Db& db, uint16_t fno, std::string_view from, std::string_view to, const RecnoSink& sink);
// Record numbers of every entry of the field.
inline bool termAll(Db& db, uint16_t fno, const RecnoSink& sink);
// Record numbers of entries whose fold is not `fold`.
inline bool termOther(Db& db, uint16_t fno, std::string_view fold, const RecnoSink& sink);
// Every entry of a field in key order (records and entries ascending among
// equal keys): Next gives the next, `newKey` true where its key differs
// from the one before; false at the end or on failure (Failed()). A walk
// `withoutKeys` reads no key and calls every entry's key new.
// A back end's walk of a field's term index in key order, a batch of
// entries at a time (TermIndex::termWalk).
class TermCursor {
 public:
  struct Entry {
    int32_t recno;
    uint32_t entry;
    bool newKey;
  };
  virtual ~TermCursor() = default;
  // Replaces `out` with the next entries (up to kTermBatch); empty at the
  // end; false on failure.
  virtual bool Fill(std::vector<Entry>& out) = 0;
};
constexpr size_t kTermBatch = 512;
class TermWalk {
 public:
  TermWalk(Db& db, uint16_t fno, bool withoutKeys = false);
  TermWalk(const TermWalk&) = delete;
  TermWalk& operator=(const TermWalk&) = delete;
  bool Next(int32_t& recno, uint32_t& entry, bool& newKey) {
    if (at_ == batch_.size() && !Refill()) return false;
    const TermCursor::Entry& e = batch_[at_++];
    recno = e.recno;
    entry = e.entry;
    newKey = e.newKey;
    return true;
  }
  bool Failed() const { return failed_; }

 private:
  bool Refill();

  std::unique_ptr<TermCursor> cursor_;
  std::vector<TermCursor::Entry> batch_;
  size_t at_ = 0;
  bool failed_ = false;
};
// Every entry of the field with its sort key, by record and entry.
using TermKeySink = std::function<void(int32_t recno, uint32_t entry, std::string_view sortkey)>;
inline bool termKeysByRecord(Db& db, uint16_t fno, const TermKeySink& sink);
// Every entry of the field with both its keys, by record and entry (it
// joins the two tables: for the rare reader that needs both).
using TermEntrySink = std::function<void(int32_t recno, uint32_t entry, std::string_view sortkey, std::string_view fold)>;
inline bool termEntries(Db& db, uint16_t fno, const TermEntrySink& sink);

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
inline bool termRows(Db& db, uint16_t fno, std::string_view key, bool inclusive, bool backward, int32_t limit,
                     std::vector<TermRow>& out, bool visibleOnly = false);
// Distinct keys of the field, and how many lie before `key`.
inline bool termKeyCount(Db& db, uint16_t fno, int64_t& count, bool visibleOnly = false);
inline bool termKeysBefore(Db& db, uint16_t fno, std::string_view key, int64_t& count, bool visibleOnly = false);
// The key at a position of the distinct keys (empty when beyond).
inline bool termKeyAt(Db& db, uint16_t fno, int64_t position, std::string& key);

// --- word index ---------------------------------------------------------
// Makes the word tables when missing (the tokenizer must be registered on
// the connection first). wordTablesStandIn makes empty temporary ones in
// their place, for a reader of a file whose word index is of an older kind.
inline bool wordTablesEnsure(Db& db);
inline bool wordTablesStandIn(Db& db);
inline bool wordAdd(Db& db, int64_t rowid, std::string_view text);
// Removes a row: a contentless table needs the very text that was added.
inline bool wordRemove(Db& db, int64_t rowid, std::string_view text);
// While a write batch's group is open (Db::HoldingIndexRows) the two calls
// above hold their rows, to be written in one go, in order, when the group
// commits (Db::CommitGroup) or before the word index or a word list is read
// (every reading call below, and wordRemoveAll, write them first). Every
// row written is told to the Db's word-row watcher, which keeps the word
// lists.
inline bool wordWriteHeld(Db& db);
// "The word index cannot run this search." (severity 2): what the two
// calls below leave pending for an expression the word index refuses.
constexpr uint16_t kSearchRefused = 16505;

// A word sub-tree of a query, for the word index to evaluate whole: phrases
// of a field (words side by side, the last perhaps a stem), two phrases of
// a field near each other, and AND, OR and NOT (the left without the right)
// between them. The phrases' texts are cut by the connection's word cutter
// as a query's text, so the index and the query see the same words. Nodes
// are shared, never changed: a tree is joined from smaller ones as the
// query is read. The back end makes its own expression of it (FTS5's MATCH
// text; a tsquery).
struct WordQuery;
using WordQueryPtr = std::shared_ptr<const WordQuery>;
struct WordQuery {
  enum class Op : uint8_t { Phrase, Near, And, Or, Not };
  Op op = Op::Phrase;
  uint16_t fno = 0;        // Phrase, Near: the field
  std::string text;        // Phrase: the words as meant
  bool truncated = false;  // Phrase: the last word is a stem
  uint16_t distance = 0;   // Near: at most this many words between the phrases
  WordQueryPtr a, b;       // Near: the two phrases; And, Or, Not: the two sides
  // Near, made by wordNearExact: the rule of the engine's proximity, not the
  // looser one of wordNear. `b` starts at most `distance` places after `a`
  // ends (its first word is at most `distance` places on from `a`'s last),
  // in the same entry, the two not overlapping; unless `ordered`, `a` may
  // as well stand after `b` by the same rule.
  bool exact = false;
  bool ordered = false;
};
WordQueryPtr wordPhrase(uint16_t fno, std::string text, bool truncated);
// Entries with both phrases near each other by the index's own measure: a
// superset of the proximity's records, to be checked in the entries.
WordQueryPtr wordNear(uint16_t fno, WordQueryPtr a, WordQueryPtr b, uint16_t distance);
// The proximity itself (WordQuery::exact), for a back end whose
// wordNearIsExact answers true.
WordQueryPtr wordNearExact(uint16_t fno, WordQueryPtr a, WordQueryPtr b, uint16_t distance, bool ordered);
// The text of a query phrase that the word cutter cuts into the boundary
// word filed between two entries of one field (and that a record's text
// never has).
inline constexpr std::string_view kWordBoundaryQuery = "\x1D\x1D\x1D";
// The same for the boundaries of one field (followed by the field number),
// and for the mark of the field's entries with a joined word. A cutter that
// files one boundary token for every field cuts the first into that token
// and the second into none (WordCutter::FileFieldMarks).
std::string wordBoundaryQuery(uint16_t fno);
inline constexpr std::string_view kWordJoinedQuery = "\x1D\x1D\x1E";
std::string wordJoinedQuery(uint16_t fno);
WordQueryPtr wordJoin(WordQuery::Op op, WordQueryPtr a, WordQueryPtr b);
// The text the word index is given for an entry of a field (and a phrase
// of a query in a field): a field mark, GS, the field number, GS, then the
// text with any GS in it made a blank. The word cutter reads it back.
std::string wordIndexText(uint16_t fno, std::string_view entry);
// The same appended to `out`.
void appendWordIndexText(uint16_t fno, std::string_view entry, std::string& out);

// Rowids (record numbers) matching a word sub-tree, ascending.
using RowidSink = std::function<void(int64_t rowid)>;
inline bool wordMatch(Db& db, const WordQuery& query, const RowidSink& sink);
// Whether any row matches the expression.
inline bool wordMatchAny(Db& db, const WordQuery& query, bool& any);
// Empties the word index (a full reindex rebuilds it).
inline bool wordRemoveAll(Db& db);
// Whether wordMatch answers wordNearExact's nodes exactly; when not, the
// caller checks the entries itself.
inline bool wordNearIsExact(Db& db);

// The word list: each field's words with their sort keys.
inline bool wordListAdd(Db& db, uint16_t fno, std::string_view word, std::string_view sortkey);
inline bool wordListRemove(Db& db, uint16_t fno, std::string_view word);
inline bool wordListRemoveField(Db& db, uint16_t fno);
struct WordRow {
  std::string sortkey;
  std::string word;
};
inline bool wordRows(Db& db, uint16_t fno, std::string_view key, bool inclusive, bool backward, int32_t limit,
                     std::vector<WordRow>& out);
inline bool wordCount(Db& db, uint16_t fno, int64_t& count);
inline bool wordsBefore(Db& db, uint16_t fno, std::string_view key, int64_t& count);
inline bool wordKeyAt(Db& db, uint16_t fno, int64_t position, std::string& key);
// Rows of the word index that hold an index token (a word with its field
// prefix), from the index's own vocabulary.
inline bool wordDocs(Db& db, std::string_view token, int32_t& docs);

// --- records for the index ----------------------------------------------
// Every live record's values, record by record in number order, for a
// reindex; the callback answers false to stop.
using RecordSink = std::function<bool(int32_t recno, uint8_t status, uint16_t fno, std::string_view data)>;
inline bool eachValue(Db& db, const RecordSink& sink);
// Every value of a field, by record.
using ValueSink = std::function<void(int32_t recno, std::string_view data)>;
inline bool fieldValues(Db& db, uint16_t fno, const ValueSink& sink);
// Records that hold a value in the field (unsorted).
inline bool recordsWithField(Db& db, uint16_t fno, const RecnoSink& sink);
// Live records in number order.
inline bool liveRecords(Db& db, const RecnoSink& sink);
// Removes every value of a field (a deleted field's data).
inline bool removeFieldValues(Db& db, uint16_t fno);

// --- deferred indexing --------------------------------------------------
// Keeps a field's value as it was indexed, the first time a record is
// changed under deferred indexing (later changes keep the first).
inline bool pendingKeepValue(Db& db, int32_t recno, uint16_t fno, std::string_view data);
// The queued records in queue order (each once), and what was kept for one.
inline bool pendingRecords(Db& db, std::vector<int32_t>& recnos);
inline bool pendingKept(Db& db, int32_t recno, std::vector<std::pair<uint16_t, std::string>>& kept);
inline bool pendingClear(Db& db, int32_t recno);
// Records whose status has any of the bits (unsorted).
inline bool recordsWithStatus(Db& db, uint8_t bits, const RecnoSink& sink);

// The TermIndex family of a back end (db.h).
class TermIndex {
 public:
  virtual ~TermIndex() = default;
  virtual bool termAdd(Db& db, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey,
                       std::string_view fold, std::string_view display) = 0;
  virtual bool termRemoveEntry(Db& db, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey,
                               std::string_view fold) = 0;
  virtual bool termRemoveField(Db& db, uint16_t fno) = 0;
  virtual bool termWriteHeld(Db& db) = 0;
  virtual bool termWriteHeldOf(Db& db, int32_t recno) = 0;
  virtual bool termMatch(Db& db, uint16_t fno, std::string_view fold, bool prefix, const RecnoSink& sink) = 0;
  virtual bool termMatchEntries(Db& db, uint16_t fno, std::string_view fold, bool prefix, const EntrySink& sink) = 0;
  virtual bool termRange(Db& db, uint16_t fno, std::string_view from, std::string_view to, const RecnoSink& sink) = 0;
  virtual bool termAll(Db& db, uint16_t fno, const RecnoSink& sink) = 0;
  virtual bool termOther(Db& db, uint16_t fno, std::string_view fold, const RecnoSink& sink) = 0;
  // The cursor of a TermWalk; null on failure (the error raised).
  virtual std::unique_ptr<TermCursor> termWalk(Db& db, uint16_t fno, bool withoutKeys) = 0;
  virtual bool termKeysByRecord(Db& db, uint16_t fno, const TermKeySink& sink) = 0;
  virtual bool termEntries(Db& db, uint16_t fno, const TermEntrySink& sink) = 0;
  virtual bool termRows(Db& db, uint16_t fno, std::string_view key, bool inclusive, bool backward, int32_t limit,
                        std::vector<TermRow>& out, bool visibleOnly) = 0;
  virtual bool termKeyCount(Db& db, uint16_t fno, int64_t& count, bool visibleOnly) = 0;
  virtual bool termKeysBefore(Db& db, uint16_t fno, std::string_view key, int64_t& count, bool visibleOnly) = 0;
  virtual bool termKeyAt(Db& db, uint16_t fno, int64_t position, std::string& key) = 0;
};

// The WordIndex family of a back end (db.h).
class WordIndex {
 public:
  virtual ~WordIndex() = default;
  virtual bool wordTablesEnsure(Db& db) = 0;
  virtual bool wordTablesStandIn(Db& db) = 0;
  virtual bool wordAdd(Db& db, int64_t rowid, std::string_view text) = 0;
  virtual bool wordRemove(Db& db, int64_t rowid, std::string_view text) = 0;
  virtual bool wordWriteHeld(Db& db) = 0;
  virtual bool wordMatch(Db& db, const WordQuery& query, const RowidSink& sink) = 0;
  virtual bool wordMatchAny(Db& db, const WordQuery& query, bool& any) = 0;
  virtual bool wordRemoveAll(Db& db) = 0;
  virtual bool wordListAdd(Db& db, uint16_t fno, std::string_view word, std::string_view sortkey) = 0;
  virtual bool wordListRemove(Db& db, uint16_t fno, std::string_view word) = 0;
  virtual bool wordListRemoveField(Db& db, uint16_t fno) = 0;
  virtual bool wordRows(Db& db, uint16_t fno, std::string_view key, bool inclusive, bool backward, int32_t limit,
                        std::vector<WordRow>& out) = 0;
  virtual bool wordCount(Db& db, uint16_t fno, int64_t& count) = 0;
  virtual bool wordsBefore(Db& db, uint16_t fno, std::string_view key, int64_t& count) = 0;
  virtual bool wordKeyAt(Db& db, uint16_t fno, int64_t position, std::string& key) = 0;
  virtual bool wordDocs(Db& db, std::string_view token, int32_t& docs) = 0;
  virtual bool wordNearIsExact(Db& db) {
    (void)db;
    return false;
  }
};

// The IndexFeed family of a back end (db.h).
class IndexFeed {
 public:
  virtual ~IndexFeed() = default;
  virtual bool eachValue(Db& db, const RecordSink& sink) = 0;
  virtual bool fieldValues(Db& db, uint16_t fno, const ValueSink& sink) = 0;
  virtual bool recordsWithField(Db& db, uint16_t fno, const RecnoSink& sink) = 0;
  virtual bool liveRecords(Db& db, const RecnoSink& sink) = 0;
  virtual bool removeFieldValues(Db& db, uint16_t fno) = 0;
  virtual bool pendingKeepValue(Db& db, int32_t recno, uint16_t fno, std::string_view data) = 0;
  virtual bool pendingRecords(Db& db, std::vector<int32_t>& recnos) = 0;
  virtual bool pendingKept(Db& db, int32_t recno, std::vector<std::pair<uint16_t, std::string>>& kept) = 0;
  virtual bool pendingClear(Db& db, int32_t recno) = 0;
  virtual bool recordsWithStatus(Db& db, uint8_t bits, const RecnoSink& sink) = 0;
};

inline bool termAdd(Db& db, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey,
                    std::string_view fold, std::string_view display) {
  return db.Tab().terms->termAdd(db, fno, recno, entry, sortkey, fold, display);
}
inline bool termRemoveEntry(Db& db, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey,
                            std::string_view fold) {
  return db.Tab().terms->termRemoveEntry(db, fno, recno, entry, sortkey, fold);
}
inline bool termRemoveField(Db& db, uint16_t fno) { return db.Tab().terms->termRemoveField(db, fno); }
inline bool termWriteHeld(Db& db) { return db.Tab().terms->termWriteHeld(db); }
inline bool termWriteHeldOf(Db& db, int32_t recno) { return db.Tab().terms->termWriteHeldOf(db, recno); }
inline bool termMatch(Db& db, uint16_t fno, std::string_view fold, bool prefix, const RecnoSink& sink) {
  return db.Tab().terms->termMatch(db, fno, fold, prefix, sink);
}
inline bool termMatchEntries(Db& db, uint16_t fno, std::string_view fold, bool prefix, const EntrySink& sink) {
  return db.Tab().terms->termMatchEntries(db, fno, fold, prefix, sink);
}
inline bool termRange(Db& db, uint16_t fno, std::string_view from, std::string_view to, const RecnoSink& sink) {
  return db.Tab().terms->termRange(db, fno, from, to, sink);
}
inline bool termAll(Db& db, uint16_t fno, const RecnoSink& sink) { return db.Tab().terms->termAll(db, fno, sink); }
inline bool termOther(Db& db, uint16_t fno, std::string_view fold, const RecnoSink& sink) {
  return db.Tab().terms->termOther(db, fno, fold, sink);
}
inline TermWalk::TermWalk(Db& db, uint16_t fno, bool withoutKeys)
    : cursor_(db.Tab().terms->termWalk(db, fno, withoutKeys)), failed_(!cursor_) {}
inline bool TermWalk::Refill() {
  at_ = 0;
  batch_.clear();
  if (failed_ || !cursor_->Fill(batch_)) {
    batch_.clear();
    failed_ = true;
  }
  return !batch_.empty();
}
inline bool termKeysByRecord(Db& db, uint16_t fno, const TermKeySink& sink) {
  return db.Tab().terms->termKeysByRecord(db, fno, sink);
}
inline bool termEntries(Db& db, uint16_t fno, const TermEntrySink& sink) {
  return db.Tab().terms->termEntries(db, fno, sink);
}
inline bool termRows(Db& db, uint16_t fno, std::string_view key, bool inclusive, bool backward, int32_t limit,
                     std::vector<TermRow>& out, bool visibleOnly) {
  return db.Tab().terms->termRows(db, fno, key, inclusive, backward, limit, out, visibleOnly);
}
inline bool termKeyCount(Db& db, uint16_t fno, int64_t& count, bool visibleOnly) {
  return db.Tab().terms->termKeyCount(db, fno, count, visibleOnly);
}
inline bool termKeysBefore(Db& db, uint16_t fno, std::string_view key, int64_t& count, bool visibleOnly) {
  return db.Tab().terms->termKeysBefore(db, fno, key, count, visibleOnly);
}
inline bool termKeyAt(Db& db, uint16_t fno, int64_t position, std::string& key) {
  return db.Tab().terms->termKeyAt(db, fno, position, key);
}
inline bool wordTablesEnsure(Db& db) { return db.Tab().words->wordTablesEnsure(db); }
inline bool wordTablesStandIn(Db& db) { return db.Tab().words->wordTablesStandIn(db); }
inline bool wordAdd(Db& db, int64_t rowid, std::string_view text) { return db.Tab().words->wordAdd(db, rowid, text); }
inline bool wordRemove(Db& db, int64_t rowid, std::string_view text) {
  return db.Tab().words->wordRemove(db, rowid, text);
}
inline bool wordWriteHeld(Db& db) { return db.Tab().words->wordWriteHeld(db); }
inline bool wordMatch(Db& db, const WordQuery& query, const RowidSink& sink) {
  return db.Tab().words->wordMatch(db, query, sink);
}
inline bool wordMatchAny(Db& db, const WordQuery& query, bool& any) {
  return db.Tab().words->wordMatchAny(db, query, any);
}
inline bool wordRemoveAll(Db& db) { return db.Tab().words->wordRemoveAll(db); }
inline bool wordNearIsExact(Db& db) { return db.Tab().words->wordNearIsExact(db); }
inline bool wordListAdd(Db& db, uint16_t fno, std::string_view word, std::string_view sortkey) {
  return db.Tab().words->wordListAdd(db, fno, word, sortkey);
}
inline bool wordListRemove(Db& db, uint16_t fno, std::string_view word) {
  return db.Tab().words->wordListRemove(db, fno, word);
}
inline bool wordListRemoveField(Db& db, uint16_t fno) { return db.Tab().words->wordListRemoveField(db, fno); }
inline bool wordRows(Db& db, uint16_t fno, std::string_view key, bool inclusive, bool backward, int32_t limit,
                     std::vector<WordRow>& out) {
  return db.Tab().words->wordRows(db, fno, key, inclusive, backward, limit, out);
}
inline bool wordCount(Db& db, uint16_t fno, int64_t& count) { return db.Tab().words->wordCount(db, fno, count); }
inline bool wordsBefore(Db& db, uint16_t fno, std::string_view key, int64_t& count) {
  return db.Tab().words->wordsBefore(db, fno, key, count);
}
inline bool wordKeyAt(Db& db, uint16_t fno, int64_t position, std::string& key) {
  return db.Tab().words->wordKeyAt(db, fno, position, key);
}
inline bool wordDocs(Db& db, std::string_view token, int32_t& docs) {
  return db.Tab().words->wordDocs(db, token, docs);
}
inline bool eachValue(Db& db, const RecordSink& sink) { return db.Tab().feed->eachValue(db, sink); }
inline bool fieldValues(Db& db, uint16_t fno, const ValueSink& sink) {
  return db.Tab().feed->fieldValues(db, fno, sink);
}
inline bool recordsWithField(Db& db, uint16_t fno, const RecnoSink& sink) {
  return db.Tab().feed->recordsWithField(db, fno, sink);
}
inline bool liveRecords(Db& db, const RecnoSink& sink) { return db.Tab().feed->liveRecords(db, sink); }
inline bool removeFieldValues(Db& db, uint16_t fno) { return db.Tab().feed->removeFieldValues(db, fno); }
inline bool pendingKeepValue(Db& db, int32_t recno, uint16_t fno, std::string_view data) {
  return db.Tab().feed->pendingKeepValue(db, recno, fno, data);
}
inline bool pendingRecords(Db& db, std::vector<int32_t>& recnos) { return db.Tab().feed->pendingRecords(db, recnos); }
inline bool pendingKept(Db& db, int32_t recno, std::vector<std::pair<uint16_t, std::string>>& kept) {
  return db.Tab().feed->pendingKept(db, recno, kept);
}
inline bool pendingClear(Db& db, int32_t recno) { return db.Tab().feed->pendingClear(db, recno); }
inline bool recordsWithStatus(Db& db, uint8_t bits, const RecnoSink& sink) {
  return db.Tab().feed->recordsWithStatus(db, bits, sink);
}

}  // namespace engine::store
