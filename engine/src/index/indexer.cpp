// Engine index: the index hook of a textbase (term index, word index, word
// list), installed when the textbase opens.
#include "engine/src/index/indexer.h"

#include <algorithm>
#include <unordered_set>

#include "engine/header.h"
#include "engine/records.h"
#include "engine/values.h"
#include "engine/src/database_state.h"
#include "engine/src/index/rtf_text.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/record_store.h"

namespace engine {

namespace {

// A word token's field and word ("12:river"); false for any other token.
bool splitToken(std::string_view token, uint16_t& fno, std::string_view& word) {
  const size_t colon = token.find(':');
  uint32_t n = 0;
  if (colon == 0 || colon == std::string_view::npos || colon > 5) return false;
  for (char c : token.substr(0, colon)) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  if (n > 0xFFFF) return false;
  fno = static_cast<uint16_t>(n);
  word = token.substr(colon + 1);
  return true;
}

// Whether an entry is its own shown text as it stands (most are): no
// formatting, control characters or no-break spaces, single blanks between
// words only, and short enough to be shown whole.
bool isTidy(uint8_t type, std::string_view entry) {
  if (type == FT_RICH_TEXT || entry.size() > kLongestTerm || entry.empty() || entry.front() == ' ' ||
      entry.back() == ' ')
    return false;
  for (size_t i = 0; i < entry.size(); ++i) {
    const auto c = static_cast<unsigned char>(entry[i]);
    if (c < 0x20 || (c == ' ' && entry[i - 1] == ' ') || (c == 0xC2 && i + 1 < entry.size() && entry[i + 1] == '\xA0'))
      return false;
  }
  return true;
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

std::string shownText(uint8_t type, std::string_view entry) {
  STRIPSPEC shown;
  shown.setStrip(nullptr, FT_TEXT, IF_WORD_BY_WORD);
  return uStripStr(shown, entryText(type, entry));
}

Indexer::Indexer(CDBHeader& header, store::Db& db, std::shared_ptr<const IndexWords> words)
    : header_(header), db_(db), words_(std::move(words)) {
  // A rolled-back write may have listed words that are not kept
  // (RolledBack).
  db_.SetWordRowWatcher(this);
}

Indexer::~Indexer() {
  db_.SetWordRowWatcher(nullptr);
  words_->ListenFiled(nullptr);
}

const TermKeys& Indexer::KeysOf(uint16_t fno) { return FieldKeysOf(fno).keys; }

Indexer::FieldKeys& Indexer::FieldKeysOf(uint16_t fno) {
  const FLDDEF* f = header_.Field(fno);
  const uint8_t type = f ? f->type : uint8_t{FT_TEXT};
  const uint16_t flags = f ? f->indexFlags : uint16_t{0};
  if (keys_.size() <= fno) keys_.resize(fno + 1u);
  std::unique_ptr<FieldKeys>& k = keys_[fno];
  if (!k || k->keys.Strip().type != type || k->keys.Strip().indexFlags != flags ||
      k->keys.Stored().Rules() != header_.valueRules) {
    STRIPSPEC strip;
    strip.setStrip(&header_, type, flags);
    k = std::make_unique<FieldKeys>(
        TermKeys::ForField(header_, std::move(strip), header_.Database().State().ctx));
  }
  return *k;
}

std::vector<std::string> Indexer::TokensOf(uint16_t fno, std::string_view text, bool keepAccents) {
  std::vector<std::string> tokens;
  words_->Each(splitter_, fno, text, false, [&](std::string folded, std::string_view word, size_t, size_t, bool) {
    tokens.push_back(keepAccents ? foldWordKeepAccents(word) : std::move(folded));
    return true;
  });
  return tokens;
}

EntryWords Indexer::EntryTokens(uint16_t fno, std::string_view text, bool keepAccents) {
  EntryWords places;
  words_->Each(splitter_, fno, text, true, [&](std::string folded, std::string_view word, size_t, size_t, bool part) {
    if (!part || places.empty()) places.emplace_back();
    places.back().push_back(keepAccents ? foldWordKeepAccents(word) : std::move(folded));
    return true;
  });
  return places;
}

const FLDDEF* Indexer::WordField(uint16_t fno) const {
  const FLDDEF* f = header_.Field(fno);
  return f && !f->Gone() && (f->indexFlags & IF_WORD) ? f : nullptr;
}

void Indexer::AppendFieldText(uint16_t fno, const FLDDEF& field, std::string_view data, std::string& text) const {
  if (data.empty()) return;
  // The entries walked in place (entriesOf's list is made for every field
  // of every record written).
  size_t start = 0;
  for (size_t i = 0; i < kMaxWordEntries; ++i) {
    const size_t end = std::min(data.find(kEntrySeparator, start), data.size());
    const std::string_view entry = data.substr(start, end - start);
    // Most entries are their own text.
    if (field.type != FT_RICH_TEXT && entry.find('\x1B') == std::string_view::npos)
      store::appendWordIndexText(fno, entry, text);
    else
      store::appendWordIndexText(fno, entryText(field.type, entry), text);
    if (end == data.size()) break;
    start = end + 1;
  }
}

std::string Indexer::RecordText(const store::FieldValues& values, uint16_t without) const {
  std::string text;
  for (const auto& [fno, data] : values)
    if (const FLDDEF* f = fno == without ? nullptr : WordField(fno)) AppendFieldText(fno, *f, data, text);
  return text;
}

bool Indexer::ReplaceRecordText(store::Db& db, int32_t recno, const std::string& before, const std::string& after) {
  if (before == after) return true;
  if (!before.empty() && !store::wordRemove(db, recno, before)) return false;
  return after.empty() || store::wordAdd(db, recno, after);
}

std::vector<Indexer::WordAt> Indexer::WordsAt(uint16_t fno, std::string_view text, bool keepAccents) {
  std::vector<WordAt> words;
  words_->Each(splitter_, fno, text, true,
               [&](std::string folded, std::string_view word, size_t start, size_t end, bool part) {
                 std::string kept = keepAccents ? foldWordKeepAccents(word) : std::move(folded);
                 if (part && !words.empty()) words.back().parts.push_back(std::move(kept));
                 else words.push_back({std::move(kept), {}, start, end});
                 return true;
               });
  return words;
}

bool Indexer::FieldWritten(store::Db& db, int32_t recno, uint16_t fno, std::string_view oldData,
                           std::string_view newData) {
  const FLDDEF* f = header_.Field(fno);
  if (!f) return true;
  if ((f->indexFlags & IF_TERM) && !TermsWritten(db, recno, fno, oldData, newData)) return false;
  if (f->indexFlags & IF_WORD) WordsWritten(recno, fno, oldData);
  return true;
}

bool Indexer::TermsWritten(store::Db& db, int32_t recno, uint16_t fno, std::string_view oldData,
                           std::string_view newData) {
  FieldKeys& field = FieldKeysOf(fno);
  const TermKeys& keys = field.keys;
  const std::vector<std::string_view> before = entriesOf(oldData), after = entriesOf(newData);
  // Only the entries that changed (an entry is filed under its place).
  for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    const bool hadEntry = i < before.size(), hasEntry = i < after.size();
    if (hadEntry && hasEntry && before[i] == after[i]) continue;
    const auto entry = static_cast<uint32_t>(i);
    const TermKey* key = hadEntry ? field.kept.Of(before[i]) : nullptr;
    if (key && !store::termRemoveEntry(db, fno, recno, entry, key->sortkey, key->fold)) return false;
    if (!hasEntry || !(key = field.kept.Of(after[i]))) continue;
    // The text shown is kept only where it is not the entry itself.
    std::string shown;
    if (!isTidy(keys.Strip().type, after[i])) {
      shown = shownText(keys.Strip().type, after[i]);
      if (shown == after[i]) shown.clear();
    }
    if (!store::termAdd(db, fno, recno, entry, key->sortkey, key->fold, shown)) return false;
  }
  return true;
}

void Indexer::WordsWritten(int32_t recno, uint16_t fno, std::string_view oldData) {
  // The record's text changes once its write is done (RecordDone), and the
  // word list learns its words as the tokenizer files them (RowWritten).
  if (changedRecno_ != recno) {
    changedRecno_ = recno;
    changedBefore_.clear();
  }
  // The value the index holds is the first this write tells of.
  if (std::none_of(changedBefore_.begin(), changedBefore_.end(), [&](const auto& c) { return c.first == fno; }))
    changedBefore_.emplace_back(fno, std::string(oldData));
}

bool Indexer::RecordDone(store::Db& db, int32_t recno, const store::FieldValues* given) {
  if (changedRecno_ != recno || changedBefore_.empty()) return true;
  store::FieldValues read;
  if (!given && !store::readValues(db, recno, read)) return false;
  const store::FieldValues& now = given ? *given : read;
  // The record's text as the word index holds it (its values now, the
  // changed fields' as they were; none empty) and as it is now, field by
  // field in number order: a field not changed is the same in both.
  std::sort(changedBefore_.begin(), changedBefore_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string before, after;
  auto value = now.begin();
  for (auto changed = changedBefore_.begin(); value != now.end() || changed != changedBefore_.end();) {
    if (changed == changedBefore_.end() || (value != now.end() && value->first < changed->first)) {
      // A field not changed: its text made once, in the old text, and
      // copied from there.
      if (const FLDDEF* f = WordField(value->first)) {
        const size_t from = before.size();
        AppendFieldText(value->first, *f, value->second, before);
        after.append(before, from);
      }
      ++value;
      continue;
    }
    const uint16_t fno = changed->first;
    const bool hasValue = value != now.end() && value->first == fno;
    if (const FLDDEF* f = WordField(fno)) {
      if (!changed->second.empty()) AppendFieldText(fno, *f, changed->second, before);
      if (hasValue) AppendFieldText(fno, *f, value->second, after);
    }
    if (hasValue) ++value;
    ++changed;
  }
  changedRecno_ = 0;
  changedBefore_.clear();
  return ReplaceRecordText(db, recno, before, after) && (db.HoldingIndexRows() || UnlistUnsure(db));
}

bool Indexer::AddRecordWords(store::Db& db, int32_t recno, const store::FieldValues& values) {
  return ReplaceRecordText(db, recno, {}, RecordText(values));
}

bool Indexer::DropFieldWords(store::Db& db, uint16_t fno) {
  std::vector<int32_t> holders;
  if (!store::recordsWithField(db, fno, [&](int32_t recno) { holders.push_back(recno); })) return false;
  store::FieldValues values;
  for (int32_t recno : holders)
    if (!store::readValues(db, recno, values) ||
        !ReplaceRecordText(db, recno, RecordText(values), RecordText(values, fno)))
      return false;
  ForgetWords();
  // The field's list goes whole.
  const std::string prefix = std::to_string(fno) + ":";
  std::erase_if(unsure_, [&](const std::string& token) { return token.rfind(prefix, 0) == 0; });
  return store::wordListRemoveField(db, fno);
}

void Indexer::RowBegins() {
  filed_.Clear();
  if (const auto it = removed_.find(lastRemoved_); it != removed_.end()) filed_.replay = &it->second;
  words_->ListenFiled(&filed_);
}

bool Indexer::RowWritten(store::Db& db, int64_t rowid, bool remove) {
  words_->ListenFiled(nullptr);
  if (remove) {
    const auto [it, first] = removed_.try_emplace(rowid);
    if (first) {
      std::swap(it->second, filed_);
      it->second.replay = nullptr;
      std::swap(filed_, spare_);
      filed_.Clear();
    } else {
      it->second.Append(filed_);
    }
    lastRemoved_ = rowid;
    return true;
  }
  // Words the record's text had and its new one lacks may have left the
  // field's list: those of its entries the new text did not take again.
  if (const auto it = removed_.find(rowid); it != removed_.end()) {
    const FiledText& gone = it->second;
    std::vector<char> taken(gone.entries.size(), 0);
    if (filed_.replay == &gone)
      for (const FiledText::Entry& e : filed_.entries)
        if (e.replayed >= 0) taken[static_cast<size_t>(e.replayed)] = 1;
    std::unordered_set<std::string_view> kept;
    bool keptMade = false;
    for (size_t i = 0; i < gone.entries.size(); ++i) {
      if (taken[i]) continue;
      for (uint32_t k = gone.entries[i].first; k < gone.entries[i].end; ++k) {
        if (!keptMade) {
          for (const FiledText::Token& t : filed_.tokens) kept.insert(filed_.TokenOf(t));
          keptMade = true;
        }
        const std::string_view w = gone.TokenOf(gone.tokens[k]);
        if (!kept.count(w)) unsure_.emplace_back(w);
      }
    }
    filed_.replay = nullptr;
    spare_ = std::move(it->second);
    removed_.erase(it);
  }
  return ListWords(db, filed_);
}

bool Indexer::ListWords(store::Db& db, const FiledText& added) {
  // Another connection may have changed word_list since we last looked
  // (it can only have done so between our transactions).
  if (newTransaction_) {
    const int64_t version = db.DataVersion();
    if (version != dataVersion_) known_.Clear();
    dataVersion_ = version;
    newTransaction_ = false;
  }
  uint16_t fno = 0;
  std::string_view word;
  for (const FiledText::Entry& e : added.entries) {
    if (e.replayed >= 0) continue;
    for (uint32_t k = e.first; k < e.end; ++k) {
      const std::string_view token = added.TokenOf(added.tokens[k]);
      if (known_.Contains(token) || !splitToken(token, fno, word)) continue;
      if (!store::wordListAdd(db, fno, word, indexCollationKey(word, true, false))) return false;
      if (known_.Size() < kMostKnown) known_.Insert(token);
    }
  }
  return true;
}

bool Indexer::UnlistUnsure(store::Db& db) {
  // A record whose text was removed, and no other written, lost its words.
  for (const auto& [rowid, gone] : removed_)
    for (const FiledText::Token& t : gone.tokens) unsure_.emplace_back(gone.TokenOf(t));
  removed_.clear();
  std::vector<std::string> unsure;
  unsure.swap(unsure_);
  std::sort(unsure.begin(), unsure.end());
  unsure.erase(std::unique(unsure.begin(), unsure.end()), unsure.end());
  for (const std::string& token : unsure)
    if (!UnlistUnused(db, token)) return false;
  return true;
}

bool Indexer::UnlistUnused(store::Db& db, const std::string& token) {
  uint16_t fno = 0;
  std::string_view word;
  if (!splitToken(token, fno, word)) return true;
  bool used = false;
  if (!store::wordMatchAny(db, *store::wordPhrase(fno, std::string(word), false), used)) return false;
  if (used) return true;
  if (!store::wordListRemove(db, fno, word)) return false;
  known_.Erase(token);
  return true;
}

bool Indexer::GroupEnding(store::Db& db) { return store::wordWriteHeld(db) && UnlistUnsure(db); }

bool Indexer::RecordRemoved(store::Db& db, int32_t recno, const store::FieldValues& oldValues) {
  for (const auto& [fno, data] : oldValues)
    if (!FieldWritten(db, recno, fno, data, {})) return false;
  changedRecno_ = 0;
  changedBefore_.clear();
  return ReplaceRecordText(db, recno, RecordText(oldValues), {}) && (db.HoldingIndexRows() || UnlistUnsure(db));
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
  return RecordDone(db, recno) && store::pendingClear(db, recno);
}

void Indexer::StructureChanged() {
  keys_.clear();
  // The tokenizer shares the words: both see the new stop words.
  const_cast<IndexWords&>(*words_).ReadStopWords();
  WritesUndone();
}

bool attachIndexes(CDBHeader& header) {
  DatabaseState& st = header.Database().State();
  if (!st.db) return false;
  std::shared_ptr<const IndexWords> words = useWordCutter(*st.db, header);
  if (!words) return false;
  if (st.olderWordIndex ? !store::wordTablesStandIn(*st.db)
                        : !st.db->ReadOnly() && !store::wordTablesEnsure(*st.db))
    return false;
  header.Database().SetIndexMaintenance(std::make_unique<Indexer>(header, *st.db, std::move(words)));
  return true;
}

Indexer* indexerOf(CDBHeader& header) { return static_cast<Indexer*>(header.Database().State().index.get()); }

}  // namespace engine
