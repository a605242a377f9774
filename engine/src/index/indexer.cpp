// Engine index: the index hook of a textbase (term index, word index, word
// list), installed when the textbase opens.
#include "engine/src/index/indexer.h"

#include <algorithm>

#include "engine/header.h"
#include "engine/records.h"
#include "engine/values.h"
#include "engine/src/database_state.h"
#include "engine/src/index/rtf_text.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/record_store.h"

namespace engine {

namespace {

void forgetOnRollback(void* indexer) { static_cast<Indexer*>(indexer)->ForgetWords(); }
int noteCommit(void* indexer) {
  static_cast<Indexer*>(indexer)->TransactionEnded();
  return 0;  // the commit goes ahead
}

int64_t dataVersion(store::Db& db) {
  store::Query q(db, "PRAGMA data_version");
  return q.Next() ? q.Int(0) : -1;
}

}  // namespace

std::string entryText(uint8_t type, std::string_view entry) {
  std::string text = type == FT_RICH_TEXT ? rtfPlainText(entry) : std::string(entry);
  // Formatting sequences (ESC ... FS) are the display's, not the entry's.
  for (size_t at = text.find('\x1B'); at != std::string::npos; at = text.find('\x1B', at)) {
    const size_t end = text.find('\x1C', at);
    text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  }
  return text;
}

Indexer::Indexer(CDBHeader& header, sqlite3* connection, std::shared_ptr<const IndexWords> words)
    : header_(header), connection_(connection), words_(std::move(words)) {
  // A rolled-back write may have listed words that are not kept.
  if (connection_) {
    sqlite3_rollback_hook(connection_, forgetOnRollback, this);
    sqlite3_commit_hook(connection_, noteCommit, this);
  }
}

Indexer::~Indexer() {
  if (connection_) {
    sqlite3_rollback_hook(connection_, nullptr, nullptr);
    sqlite3_commit_hook(connection_, nullptr, nullptr);
  }
}

const TermKeys& Indexer::KeysOf(uint16_t fno) {
  const FLDDEF* f = header_.Field(fno);
  const uint8_t type = f ? f->type : uint8_t{FT_TEXT};
  const uint16_t flags = f ? f->indexFlags : uint16_t{0};
  if (keys_.size() <= fno) keys_.resize(fno + 1u);
  std::unique_ptr<TermKeys>& k = keys_[fno];
  if (!k || k->Strip().type != type || k->Strip().indexFlags != flags ||
      k->Stored().Rules() != header_.valueRules) {
    STRIPSPEC strip;
    strip.setStrip(&header_, type, flags);
    k = std::make_unique<TermKeys>(TermKeys::ForField(header_, std::move(strip), header_.Database().State().ctx));
  }
  return *k;
}

std::vector<std::string> Indexer::WordsOf(uint16_t fno, std::string_view text) {
  std::vector<std::string> words = TokensOf(fno, text, false);
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

std::vector<std::string> Indexer::TokensOf(uint16_t fno, std::string_view text, bool keepAccents) {
  std::vector<std::string> tokens;
  words_->Each(splitter_, fno, text, [&](std::string folded, std::string_view word, size_t, size_t) {
    tokens.push_back(keepAccents ? foldWordKeepAccents(word) : std::move(folded));
    return true;
  });
  return tokens;
}

std::vector<Indexer::WordAt> Indexer::WordsAt(uint16_t fno, std::string_view text, bool keepAccents) {
  std::vector<WordAt> words;
  words_->Each(splitter_, fno, text, [&](std::string folded, std::string_view word, size_t start, size_t end) {
    words.push_back({keepAccents ? foldWordKeepAccents(word) : std::move(folded), start, end});
    return true;
  });
  return words;
}

bool Indexer::FieldWritten(store::Db& db, int32_t recno, uint16_t fno, std::string_view oldData,
                           std::string_view newData) {
  const FLDDEF* f = header_.Field(fno);
  if (!f) return true;
  if ((f->indexFlags & IF_TERM) && !TermsWritten(db, recno, fno, oldData, newData)) return false;
  if ((f->indexFlags & IF_WORD) && !WordsWritten(db, recno, fno, oldData, newData)) return false;
  return true;
}

bool Indexer::TermsWritten(store::Db& db, int32_t recno, uint16_t fno, std::string_view oldData,
                           std::string_view newData) {
  const TermKeys& keys = KeysOf(fno);
  // The text shown in term lists: the entry's text with its blanks tidied.
  STRIPSPEC shown;
  shown.setStrip(nullptr, FT_TEXT, IF_WORD_BY_WORD);
  const std::vector<std::string_view> before = entriesOf(oldData), after = entriesOf(newData);
  TermKey key;
  // Only the entries that changed (an entry is filed under its place).
  for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    const bool hadEntry = i < before.size(), hasEntry = i < after.size();
    if (hadEntry && hasEntry && before[i] == after[i]) continue;
    const auto entry = static_cast<uint32_t>(i);
    if (hadEntry && !store::termRemoveEntry(db, fno, recno, entry)) return false;
    if (!hasEntry || !keys.Make(after[i], key)) continue;
    const std::string display = uStripStr(shown, entryText(keys.Strip().type, after[i]));
    if (!store::termAdd(db, fno, recno, entry, key.sortkey, key.fold, display)) return false;
  }
  return true;
}

bool Indexer::WordsWritten(store::Db& db, int32_t recno, uint16_t fno, std::string_view oldData,
                           std::string_view newData) {
  const uint8_t type = header_.Field(fno)->type;
  const std::vector<std::string_view> before = entriesOf(oldData), after = entriesOf(newData);
  std::vector<std::string> wordsBefore, wordsAfter;
  const size_t n = std::min<size_t>(std::max(before.size(), after.size()), kMaxWordEntries);
  for (size_t i = 0; i < n; ++i) {
    const std::string_view was = i < before.size() ? before[i] : std::string_view();
    const std::string_view is = i < after.size() ? after[i] : std::string_view();
    const bool hadEntry = i < before.size(), hasEntry = i < after.size();
    if (hadEntry && hasEntry && was == is) continue;  // an entry kept as it was
    const int64_t rowid = wordRowid(recno, static_cast<uint32_t>(i));
    if (hadEntry) {
      const std::string text = entryText(type, was);
      if (!store::wordRemove(db, rowid, wordIndexText(fno, text))) return false;
      for (auto& w : WordsOf(fno, text)) wordsBefore.push_back(std::move(w));
    }
    if (hasEntry) {
      const std::string text = entryText(type, is);
      if (!store::wordAdd(db, rowid, wordIndexText(fno, text))) return false;
      for (auto& w : WordsOf(fno, text)) wordsAfter.push_back(std::move(w));
    }
  }
  // A word in several entries is looked up once.
  for (std::vector<std::string>* words : {&wordsBefore, &wordsAfter}) {
    std::sort(words->begin(), words->end());
    words->erase(std::unique(words->begin(), words->end()), words->end());
  }
  return NoteWords(db, fno, wordsBefore, wordsAfter);
}

bool Indexer::NoteWords(store::Db& db, uint16_t fno, const std::vector<std::string>& before,
                        const std::vector<std::string>& after) {
  // Another connection may have changed word_list since we last looked
  // (it can only have done so between our transactions).
  if (newTransaction_) {
    const int64_t version = dataVersion(db);
    if (version != dataVersion_) known_.clear();
    dataVersion_ = version;
    newTransaction_ = false;
  }
  for (const std::string& w : after) {
    std::string token = wordToken(fno, w);
    if (known_.count(token)) continue;
    if (!store::wordListAdd(db, fno, w, indexCollationKey(w, true, false))) return false;
    known_.insert(std::move(token));
  }
  for (const std::string& w : before) {
    if (std::binary_search(after.begin(), after.end(), w)) continue;
    // Gone from this record: still listed while any entry of the field has
    // it, which the word index answers once it holds every write.
    if (db.HoldingWords()) unsure_.emplace_back(fno, w);
    else if (!UnlistUnused(db, fno, w)) return false;
  }
  return true;
}

bool Indexer::UnlistUnused(store::Db& db, uint16_t fno, const std::string& word) {
  bool used = false;
  const std::string phrase = "\"" + wordIndexText(fno, word) + "\"";
  if (!store::wordMatchAny(db, phrase, used)) return false;
  if (used) return true;
  if (!store::wordListRemove(db, fno, word)) return false;
  known_.erase(wordToken(fno, word));
  return true;
}

bool Indexer::GroupEnding(store::Db& db) {
  std::vector<std::pair<uint16_t, std::string>> unsure;
  unsure.swap(unsure_);
  std::sort(unsure.begin(), unsure.end());
  unsure.erase(std::unique(unsure.begin(), unsure.end()), unsure.end());
  if (!store::wordWriteHeld(db)) return false;
  for (const auto& [fno, word] : unsure)
    if (!UnlistUnused(db, fno, word)) return false;
  return true;
}

bool Indexer::RecordRemoved(store::Db& db, int32_t recno, const store::FieldValues& oldValues) {
  for (const auto& [fno, data] : oldValues)
    if (!FieldWritten(db, recno, fno, data, {})) return false;
  return true;
}

bool Indexer::PostPending(store::Db& db, int32_t recno) {
  uint8_t status = 0;
  bool found = false;
  store::FieldValues current;
  std::vector<std::pair<uint16_t, std::string>> kept;
  if (!store::readRecord(db, recno, status, found, current) || !store::pendingKept(db, recno, kept)) return false;
  if (!found || !(status & RS_PENDING)) return store::pendingClear(db, recno);
  // What the index holds of each field: the kept old value, else the value
  // stored now (a field the deferred writes did not change).
  auto indexed = [&](uint16_t fno) -> std::string_view {
    for (const auto& [f, data] : kept)
      if (f == fno) return data;
    return store::valueOf(current, fno);
  };
  if (status & RS_DEFERRED_DELETE) {
    for (const auto& [fno, data] : current)
      if (!FieldWritten(db, recno, fno, indexed(fno), {})) return false;
    for (const auto& [fno, data] : kept)
      if (store::valueOf(current, fno).empty() && !FieldWritten(db, recno, fno, data, {})) return false;
    if (!store::removeValues(db, recno) || !store::updateRecord(db, recno, RS_DELETED, 0)) return false;
  } else {
    for (const auto& [fno, data] : kept)
      if (!FieldWritten(db, recno, fno, data, store::valueOf(current, fno))) return false;
    if (!store::updateRecord(db, recno, static_cast<uint8_t>(status & ~RS_PENDING), 0)) return false;
  }
  return store::pendingClear(db, recno);
}

bool attachIndexes(CDBHeader& header) {
  DatabaseState& st = header.Database().State();
  if (!st.db) return false;
  std::shared_ptr<const IndexWords> words = registerWordTokenizer(st.db->Handle(), header);
  if (!words) {
    st.db->Fail(SQLITE_ERROR);
    return false;
  }
  if (!st.db->ReadOnly() && !store::wordTablesEnsure(*st.db)) return false;
  header.Database().SetIndexMaintenance(std::make_unique<Indexer>(header, st.db->Handle(), std::move(words)));
  return true;
}

Indexer* indexerOf(CDBHeader& header) { return static_cast<Indexer*>(header.Database().State().index.get()); }

}  // namespace engine
