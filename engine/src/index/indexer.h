// Engine index (internal): keeping a textbase's indexes in step with its
// records. The Indexer is the index hook of a textbase's database: every
// write and delete under immediate indexing calls it inside its
// transaction, and posting deferred updates and reindexing go through it.
//
// For a field with IF_TERM each entry is filed in the term index (term_keys
// and term_folds) under the keys of term_keys.h; a field with IF_WORD has
// its entries in its record's row of the word index (rowid = record
// number; the first 65536 entries of a field), and each word is listed once
// in word_list. A word leaves word_list when no entry of the field holds it
// any more. A contentless word index forgets a row only when given its
// text again: a write replaces the record's text once all its fields are
// written (RecordDone), from the values it had. The words of word_list are
// learnt from the tokenizer as it files a record's text (the Indexer
// watches the word index's rows): the text is cut into words once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/src/index/term_keys.h"
#include "engine/src/index/token_set.h"
#include "engine/src/index/words.h"
#include "engine/src/index_hook.h"
#include "engine/src/store/db.h"
#include "engine/src/store/record_store.h"

class CDBHeader;
struct FLDDEF;

namespace engine {

// The entries of a field the word index holds.
constexpr uint32_t kMaxWordEntries = 0x10000;

// The words of an entry by place: each place's word, then its parts.
using EntryWords = std::vector<std::vector<std::string>>;

// The text of an entry as the word index and hit marking see it: rich text
// reduced to its text, formatting sequences left out.
std::string entryText(uint8_t type, std::string_view entry);
// The text a term list shows for an entry: its text with its blanks tidied.
std::string shownText(uint8_t type, std::string_view entry);

class Indexer : public IndexMaintenance, public store::Db::WordRowWatcher {
 public:
  // `words` cuts texts as the connection's word tokenizer does.
  Indexer(CDBHeader& header, store::Db& db, std::shared_ptr<const IndexWords> words);
  ~Indexer() override;

  bool FieldWritten(store::Db& db, int32_t recno, uint16_t fno, std::string_view oldData,
                    std::string_view newData) override;
  bool RecordRemoved(store::Db& db, int32_t recno, const store::FieldValues& oldValues) override;
  bool RecordDone(store::Db& db, int32_t recno, const store::FieldValues* now = nullptr) override;
  bool PostPending(store::Db& db, int32_t recno) override;
  void WritesUndone() override {
    ForgetWords();
    changedRecno_ = 0;
    changedBefore_.clear();
  }
  bool GroupEnding(store::Db& db) override;

  // A row of the word index is written: the words the tokenizer filed from
  // its text go into word_list (an added text's) or may leave it (a
  // removed text's that the record's next text lacks).
  void RowBegins() override;
  bool RowWritten(store::Db& db, int64_t rowid, bool remove) override;

  // Files what the index does not hold yet (a reindex of an emptied
  // index): a value's terms, a record's words.
  bool AddTerms(store::Db& db, int32_t recno, uint16_t fno, std::string_view data) {
    return TermsWritten(db, recno, fno, {}, data);
  }
  bool AddRecordWords(store::Db& db, int32_t recno, const store::FieldValues& values);
  // Takes a field's words out of the word index and its word list (before
  // a structure change takes the field's word index away).
  bool DropFieldWords(store::Db& db, uint16_t fno);

  // The keys of a field as it is defined now.
  const TermKeys& KeysOf(uint16_t fno);
  // The words of a query's text in order, as the word index looks for them
  // (stop words left out, whole words); with `keepAccents` folded in case
  // only.
  std::vector<std::string> TokensOf(uint16_t fno, std::string_view text, bool keepAccents);
  // The words of an entry by place, as the word index files them (parts of
  // joined words at their word's place).
  EntryWords EntryTokens(uint16_t fno, std::string_view text, bool keepAccents);
  // An entry's words with where each stands in the text (bytes), for
  // marking search hits; a joined word's parts stand where it does.
  struct WordAt {
    std::string word;
    std::vector<std::string> parts;
    size_t start = 0;
    size_t end = 0;
  };
  std::vector<WordAt> WordsAt(uint16_t fno, std::string_view text, bool keepAccents);
  // Cuts a text into words as the word index does, before folding and
  // leaving stop words out (WordSplitter::Split); whether the field's word
  // index files a folded word (IndexWords::Files).
  template <typename Sink>
  void SplitWords(std::string_view text, Sink&& sink) {
    splitter_.Split(text, sink);
  }
  bool FilesWord(uint16_t fno, std::string_view folded) const { return words_->Files(fno, folded); }
  // Forgets which words word_list is known to hold (after a rollback or a
  // change by another connection).
  void ForgetWords() {
    known_.Clear();
    removed_.clear();
    newTransaction_ = true;
  }
  void TransactionEnded() { newTransaction_ = true; }
  void Committed() override { TransactionEnded(); }
  void RolledBack() override { ForgetWords(); }
  // The header's fields or word lists changed (a structure change, or its
  // rollback): keys and stop words are taken from it again, and what was
  // known of the word lists is forgotten.
  void StructureChanged();

 private:
  bool TermsWritten(store::Db& db, int32_t recno, uint16_t fno, std::string_view oldData, std::string_view newData);
  void WordsWritten(int32_t recno, uint16_t fno, std::string_view oldData);
  // Lists the word tokens of a text added that word_list may lack: those
  // of its entries cut anew (an entry that took its tokens from a removed
  // text has words word_list holds: nothing leaves it while that text is
  // kept in removed_).
  bool ListWords(store::Db& db, const FiledText& added);
  // Takes a word out of the field's word list when no entry holds it now;
  // UnlistUnsure does so for every word that left a record since.
  bool UnlistUnused(store::Db& db, const std::string& token);
  bool UnlistUnsure(store::Db& db);
  // A record's text in the word index: its word-indexed entries (those of
  // field `without` left out).
  std::string RecordText(const store::FieldValues& values, uint16_t without = 0) const;
  // The field when it is word-indexed (and not gone).
  const FLDDEF* WordField(uint16_t fno) const;
  // Appends a value's entries as the record's text has them.
  void AppendFieldText(uint16_t fno, const FLDDEF& field, std::string_view data, std::string& text) const;
  bool ReplaceRecordText(store::Db& db, int32_t recno, const std::string& before, const std::string& after);

  CDBHeader& header_;
  store::Db& db_;
  // The keys of a field, with those of the texts it filed first.
  struct FieldKeys {
    explicit FieldKeys(TermKeys made) : keys(std::move(made)), kept(keys) {}
    TermKeys keys;
    KeptTermKeys kept;
  };
  FieldKeys& FieldKeysOf(uint16_t fno);
  std::vector<std::unique_ptr<FieldKeys>> keys_;  // by field number, made on first use
  WordSplitter splitter_;
  std::shared_ptr<const IndexWords> words_;
  // Word tokens word_list holds, so that a token met again is not listed
  // again. It stops growing at kMostKnown: the words met first are the
  // common ones, while a catalogue's rare tokens (parts of unique names,
  // numbers) grow with its records and are seldom met twice; a token not
  // kept is listed again when met, which the list ignores. So a load's
  // memory stays the same from ten thousand records up.
  static constexpr size_t kMostKnown = 16384;
  TokenSet known_;
  FiledText filed_;                              // what the tokenizer files from the row being written
  // What the tokenizer filed from each record's text removed, until its
  // next text is written; the last removed is the next row's replay.
  std::unordered_map<int64_t, FiledText> removed_;
  // The buffers of a removed text whose record's next text is written,
  // taken by the next text removed: filed anew into empty buffers, every
  // record's text grew them from nothing, a copy at each step.
  FiledText spare_;
  int64_t lastRemoved_ = 0;
  // Word tokens that left a record: whether any entry still holds them is
  // asked once the record's text is replaced (in a write batch, at the
  // group's end).
  std::vector<std::string> unsure_;
  // The record being written and the values its changed word-indexed
  // fields had, until RecordDone replaces its text.
  int32_t changedRecno_ = 0;
  std::vector<std::pair<uint16_t, std::string>> changedBefore_;
  int64_t dataVersion_ = -1;                     // of the connection when known_ was last valid
  bool newTransaction_ = true;                   // data_version to be looked at again
};

// Makes a textbase's database ready for its indexes: registers the word
// tokenizer, makes the word tables of a writable textbase when missing,
// and installs the Indexer as the index hook. False with the error raised.
bool attachIndexes(CDBHeader& header);

// The Indexer installed on a textbase (null before attachIndexes).
Indexer* indexerOf(CDBHeader& header);

}  // namespace engine
