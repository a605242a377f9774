// Engine index (internal): keeping a textbase's indexes in step with its
// records. The Indexer is the index hook of a textbase's database: every
// write and delete under immediate indexing calls it inside its
// transaction, and posting deferred updates and reindexing go through it.
//
// For a field with IF_TERM each entry is filed in term_index under the keys
// of term_keys.h; for a field with IF_WORD each entry is a row of the word
// index (rowid = record number * 65536 + entry number; entries beyond
// 65535 are not word indexed) and each word is listed once in word_list.
// A word leaves word_list when no entry of the field holds it any more.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/src/index/term_keys.h"
#include "engine/src/index/words.h"
#include "engine/src/index_hook.h"

class CDBHeader;

namespace engine {

// The rowid of an entry in the word index, and back.
constexpr int64_t wordRowid(int32_t recno, uint32_t entry) { return (static_cast<int64_t>(recno) << 16) | entry; }
constexpr int32_t recnoOfRowid(int64_t rowid) { return static_cast<int32_t>(rowid >> 16); }
constexpr uint32_t kMaxWordEntries = 0x10000;

// The text of an entry as the word index and hit marking see it: rich text
// reduced to its text, formatting sequences left out.
std::string entryText(uint8_t type, std::string_view entry);

class Indexer : public IndexMaintenance {
 public:
  // `words` cuts texts as the connection's word tokenizer does.
  Indexer(CDBHeader& header, sqlite3* connection, std::shared_ptr<const IndexWords> words);
  ~Indexer() override;

  bool FieldWritten(store::Db& db, int32_t recno, uint16_t fno, std::string_view oldData,
                    std::string_view newData) override;
  bool RecordRemoved(store::Db& db, int32_t recno, const store::FieldValues& oldValues) override;
  bool PostPending(store::Db& db, int32_t recno) override;
  void WritesUndone() override { ForgetWords(); }
  bool GroupEnding(store::Db& db) override;

  // Files a value of a record that the index does not hold yet (a reindex
  // of an emptied index).
  bool AddTerms(store::Db& db, int32_t recno, uint16_t fno, std::string_view data) {
    return TermsWritten(db, recno, fno, {}, data);
  }
  bool AddWords(store::Db& db, int32_t recno, uint16_t fno, std::string_view data) {
    return WordsWritten(db, recno, fno, {}, data);
  }

  // The keys of a field as it is defined now.
  const TermKeys& KeysOf(uint16_t fno);
  // The folded words of a text as the field's word index files them (its
  // stop words left out), each once.
  std::vector<std::string> WordsOf(uint16_t fno, std::string_view text);
  // The words of a text in order, as the word index files them (stop words
  // left out, positions as the index counts them); with `keepAccents`
  // folded in case only.
  std::vector<std::string> TokensOf(uint16_t fno, std::string_view text, bool keepAccents);
  // The same words with where each stands in the text (bytes), for marking
  // search hits.
  struct WordAt {
    std::string word;
    size_t start = 0;
    size_t end = 0;
  };
  std::vector<WordAt> WordsAt(uint16_t fno, std::string_view text, bool keepAccents);
  // Forgets which words word_list is known to hold (after a rollback or a
  // change by another connection).
  void ForgetWords() {
    known_.clear();
    newTransaction_ = true;
  }
  void TransactionEnded() { newTransaction_ = true; }

 private:
  bool TermsWritten(store::Db& db, int32_t recno, uint16_t fno, std::string_view oldData, std::string_view newData);
  bool WordsWritten(store::Db& db, int32_t recno, uint16_t fno, std::string_view oldData, std::string_view newData);
  // The words of a field's changed entries, before and after (each sorted,
  // each word once), kept in step in word_list.
  bool NoteWords(store::Db& db, uint16_t fno, const std::vector<std::string>& before,
                 const std::vector<std::string>& after);
  // Takes a word out of the field's word list when no entry holds it now.
  bool UnlistUnused(store::Db& db, uint16_t fno, const std::string& word);

  CDBHeader& header_;
  sqlite3* connection_;
  std::vector<std::unique_ptr<TermKeys>> keys_;  // by field number, made on first use
  WordSplitter splitter_;
  std::shared_ptr<const IndexWords> words_;
  std::unordered_set<std::string> known_;        // word tokens word_list holds
  // Words that left a record while the word index's writes were held
  // (a write batch): whether any entry still holds them is asked at the
  // group's end.
  std::vector<std::pair<uint16_t, std::string>> unsure_;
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
