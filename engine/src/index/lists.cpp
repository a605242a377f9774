// Engine index: substitution and validation lists (xlist.h): loading and
// editing a field's list, the list editor's operations, the backup of a
// textbase's lists, and the access-control indexes of class lists.
#include <algorithm>

#include "engine/header.h"
#include "engine/records.h"
#include "engine/util.h"
#include "engine/xlist.h"
#include "engine/src/database_state.h"
#include "engine/src/index/indexer.h"
#include "engine/src/index/term_keys.h"
#include "engine/src/index/words.h"
#include "engine/src/raise.h"
#include "engine/src/store/list_store.h"
#include "engine/src/utf8.h"

namespace store = engine::store;

namespace {

// Keeps a field's substitution or validation list in memory, ordered by sort key, and carries each
// edit to the store. The editing methods load the list on first need, find an entry by its folded
// form, change the memory copy and then write the one row, or with XLF_HOLD leave the writing to
// FlushList, which replaces the whole stored list. Written closes each edit by noting held changes
// and the new count. A refusal for a full list also sets a flag in the textbase's state, which
// FlushList reports until ResetXLists clears it. Backup and restore work on the lists of all
// fields at once.
constexpr uint16_t kListFull = 16664;    // "The list is full: a list holds at most %d entries."
constexpr uint16_t kEmptyEntry = 16665;  // "An empty entry cannot be added to a list."

// A list entry as stored: blanks at its ends removed, cut to the longest
// entry a list holds.
std::string entryText(std::string_view text) {
  std::string t(text);
  uKillBlanks(t);
  // The limit counts characters while resize takes bytes, so the offset is looked up; a cut at the
  // bare number could split a multi-byte character.
  if (engine::utf8Length(t) > kMaxListEntryChars) t.resize(engine::utf8Offset(t, kMaxListEntryChars));
  return t;
}

// The code of a substitution entry: what stands before its first colon.
std::string codeOf(std::string_view text) {
  // With no colon find gives npos and the whole text is the code: "US:United States" and "US" both
  // give "US".
  std::string code(text.substr(0, text.find(':')));
  uKillBlanks(code);
  return code;
}

XLENTRY fromRow(store::ListRow&& row) {
  return XLENTRY{std::move(row.text), row.entryId, std::move(row.sortkey), std::move(row.fold)};
}

// ListRow is filled by position, fold first and number last, which is not the order of XLENTRY's
// members.
store::ListRow toRow(const XLENTRY& e) { return store::ListRow{e.fold, e.key, e.text, e.number}; }

}  // namespace

// Makes the two keys of an entry: fold decides whether two entries are the same, key where the
// entry stands. A substitution entry is identified by its code alone but sorted by its whole text;
// other entries take both from the field's term keys. False means that nothing is left to identify
// the entry by.
bool CXlist::EntryKeys(std::string_view text, XLENTRY& out) const {
  out.text = std::string(text);
  if (kind_ == XLIST_SUBSTITUTION) {
    out.fold = engine::foldWord(codeOf(text));
    out.key = engine::indexCollationKey(text, true, true);
    return !out.fold.empty();
  }
  engine::TermKey key;
  if (!engine::indexerOf(*header_)->KeysOf(fno_).Make(text, key)) return false;
  out.key = std::move(key.sortkey);
  out.fold = std::move(key.fold);
  return true;
}

// Has to fold just as EntryKeys does, or lookups would miss stored entries. For a substitution
// list "US" therefore finds "US:United States".
std::string CXlist::FoldOf(std::string_view text) const {
  if (kind_ == XLIST_SUBSTITUTION) return engine::foldWord(codeOf(text));
  return engine::indexerOf(*header_)->KeysOf(fno_).Fold(text);
}

int32_t CXlist::IndexOfFold(const std::string& fold) const {
  // A text that folds to nothing matches no entry.
  if (fold.empty()) return -1;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].fold == fold) return static_cast<int32_t>(i);
  return -1;
}

// Only the list-full message takes a number, the limit; the others are given the text. Returns
// ST_FAIL so that callers can return the call itself.
STATUS CXlist::ListRefused(uint16_t stringId, std::string_view text) {
  ERRORDESC& err = header_->Database().State().Err();
  if (stringId == kListFull) engine::raiseError(err, kListFull, ERRSEV_INPUT, kMaxListEntries);
  else engine::raiseError(err, stringId, ERRSEV_INPUT, std::string(text));
  err.fieldNo = fno_;
  return ST_FAIL;
}

// Called after entries_ has changed, with the outcome of the store write. Under XLF_HOLD nothing
// was written, so held_ marks the list for FlushList.
bool CXlist::Written(bool done) {
  if (!done) return false;
  if (flags_ & XLF_HOLD) held_ = true;
  whole_ = LoadedCount();
  return true;
}

// Replaces the memory copy with the stored rows, so held changes not yet flushed are dropped. The
// rows are read into a local first: a failed read leaves entries_ as it was.
STATUS CXlist::FileToList(int option, int flag) {
  (void)option;
  (void)flag;
  if (!header_ || !IsEntryList()) return ST_FAIL;
  std::vector<store::ListRow> rows;
  if (!store::listRows(*header_->Database().State().db, fno_, kind_, rows)) return ST_FAIL;
  entries_.clear();
  for (store::ListRow& row : rows) entries_.push_back(fromRow(std::move(row)));
  state_ = XLS_AT_START | XLS_AT_END | XLS_WHOLE;
  whole_ = LoadedCount();
  first_ = 0;
  held_ = false;
  return ST_OK;
}

STATUS CXlist::InsertListEntry(std::string_view text, int32_t number) {
  if (!header_ || !IsEntryList()) return ST_FAIL;
  engine::DatabaseState& st = header_->Database().State();
  if (st.readOnly) return engine::raiseNotWriteable(st.Err(), st.path);
  if (!(state_ & XLS_WHOLE) && FileToList() != ST_OK) return ST_FAIL;
  XLENTRY entry;
  if (!EntryKeys(entryText(text), entry)) return ListRefused(kEmptyEntry);
  entry.number = (flags_ & XLF_ACCESS_CONTROL) ? number : 0;
  // Looked up before the limit is checked, so an entry already present can still be replaced in a
  // full list.
  const int32_t at = IndexOfFold(entry.fold);
  if (at < 0 && LoadedCount() >= kMaxListEntries) {
    st.listFull = true;
    return ListRefused(kListFull);
  }
  if (at >= 0) {
    // The same entry: the new spelling (and class index) replaces it.
    if (entry.number == 0) entry.number = entries_[static_cast<size_t>(at)].number;
    // Taken out before the new place is sought, since a new spelling may have another sort key.
    entries_.erase(entries_.begin() + at);
  } else if ((flags_ & XLF_ACCESS_CONTROL) && entry.number == 0) {
    // One above the highest in use: 1, 2 and 5 give 6, and the gap at 3 stays; an empty list gives
    // 1.
    for (const XLENTRY& e : entries_) entry.number = std::max(entry.number, e.number);
    ++entry.number;  // the next free class index
  }
  // The search relies on entries_ being in key order; an entry with an equal key goes after those
  // already there.
  const auto place = std::upper_bound(entries_.begin(), entries_.end(), entry,
                                      [](const XLENTRY& a, const XLENTRY& b) { return a.key < b.key; });
  // The row is copied now because the next step moves the entry's strings away.
  const store::ListRow row = toRow(entry);
  entries_.insert(place, std::move(entry));
  const bool done = (flags_ & XLF_HOLD) || store::listPut(*st.db, fno_, kind_, row);
  return Written(done) ? ST_OK : ST_FAIL;
}

// Gives 0 for an empty list and also when the list cannot be loaded.
int32_t CXListEdit::MaxACIndex() {
  if (!(state_ & XLS_WHOLE) && FileToList() != ST_OK) return 0;
  int32_t highest = 0;
  for (const XLENTRY& e : entries_) highest = std::max(highest, e.number);
  return highest;
}

// Gives -1 when the entry is absent or the list cannot be loaded.
int32_t CXListEdit::GetACIndex(std::string_view text) {
  if (!header_ || (!(state_ & XLS_WHOLE) && FileToList() != ST_OK)) return -1;
  const int32_t at = IndexOfFold(FoldOf(text));
  return at < 0 ? -1 : entries_[static_cast<size_t>(at)].number;
}

STATUS CXListEdit::RemoveListEntry(std::string_view text) {
  if (!header_ || !IsEntryList()) return ST_FAIL;
  engine::DatabaseState& st = header_->Database().State();
  if (st.readOnly) return engine::raiseNotWriteable(st.Err(), st.path);
  if (!(state_ & XLS_WHOLE) && FileToList() != ST_OK) return ST_FAIL;
  const int32_t at = IndexOfFold(FoldOf(text));
  // Removing an entry that is not there succeeds and writes nothing.
  if (at < 0) return ST_OK;
  // Copied before the erase, as the store needs the fold of the row to delete.
  const std::string fold = entries_[static_cast<size_t>(at)].fold;
  entries_.erase(entries_.begin() + at);
  const bool done = (flags_ & XLF_HOLD) || store::listRemove(*st.db, fno_, kind_, fold);
  return Written(done) ? ST_OK : ST_FAIL;
}

STATUS CXListEdit::ClearList() {
  if (!header_ || !IsEntryList()) return ST_FAIL;
  engine::DatabaseState& st = header_->Database().State();
  if (st.readOnly) return engine::raiseNotWriteable(st.Err(), st.path);
  entries_.clear();
  // An emptied list counts as fully loaded; otherwise the next edit under XLF_HOLD would read the
  // old rows back.
  state_ = XLS_AT_START | XLS_AT_END | XLS_WHOLE;
  const bool done = (flags_ & XLF_HOLD) || store::listClear(*st.db, fno_, kind_);
  return Written(done) ? ST_OK : ST_FAIL;
}

STATUS CXListEdit::FlushList() {
  if (!header_ || !IsEntryList()) return ST_FAIL;
  engine::DatabaseState& st = header_->Database().State();
  if (held_) {
    std::vector<store::ListRow> rows;
    rows.reserve(entries_.size());
    for (const XLENTRY& e : entries_) rows.push_back(toRow(e));
    if (!store::listReplace(*st.db, fno_, kind_, rows)) return ST_FAIL;
    // Cleared only after the write succeeds, so a failed flush can be tried again.
    held_ = false;
  }
  // Checked after the write, so the entries that did fit are stored even though the call fails.
  if (st.listFull) return ListRefused(kListFull);
  return ST_OK;
}

bool CXListEdit::CheckNoSpace() {
  if (!header_ || (!(state_ & XLS_WHOLE) && FileToList() != ST_OK)) return false;
  return LoadedCount() >= kMaxListEntries;
}

// Without an entry list to supply folding rules the texts are compared as they are. With one, two
// texts that both fold to nothing do not match.
bool CXListEdit::CheckEntryMatched(std::string_view a, std::string_view b) const {
  if (!header_ || !IsEntryList()) return a == b;
  const std::string fa = FoldOf(a);
  return !fa.empty() && fa == FoldOf(b);
}

bool CXListEdit::GetFirstACEntryPosition(int32_t& position) {
  position = 0;
  if (!header_ || (!(state_ & XLS_WHOLE) && FileToList() != ST_OK)) return false;
  return !entries_.empty();
}

// The position is an index into entries_ and moves on one per call. This does not load the list:
// GetFirstACEntryPosition must come first, and an edit in between can shift the entries.
bool CXListEdit::GetNextACEntry(int32_t& position, std::string& text, int32_t& index) {
  if (position < 0 || position >= LoadedCount()) return false;
  const XLENTRY& e = entries_[static_cast<size_t>(position++)];
  text = e.text;
  index = e.number;
  return true;
}

// Reads a class index in braces at the start of a text, after blanks: "{12}Staff" gives 12. "{}"
// and "{12" are refused and leave index alone; index may be null when only the form matters.
bool xlScanACIndexStr(std::string_view text, int32_t* index) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i >= text.size() || text[i] != '{') return false;
  int64_t n = 0;
  size_t digits = 0;
  // Ten digits cannot overflow the 64-bit sum, and INT32_MAX has ten; an eleventh digit stands
  // where the closing brace must be and is refused.
  for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 10; ++i, ++digits)
    n = n * 10 + (text[i] - '0');
  if (digits == 0 || i >= text.size() || text[i] != '}' || n > INT32_MAX) return false;
  if (index) *index = static_cast<int32_t>(n);
  return true;
}

// The textbase's lists as a whole.

STATUS CFVDatabase::BackupXLists(CBackupXList& backup) {
  engine::DatabaseState& st = State();
  backup.entries_.clear();
  backup.taken_ = false;
  std::vector<store::ListSlot> slots;
  if (!st.db || !store::allLists(*st.db, slots)) return ST_FAIL;
  for (store::ListSlot& s : slots)
    backup.entries_.push_back(CBackupXList::Entry{s.fno, s.kind, std::move(s.row.fold), std::move(s.row.sortkey),
                                                  std::move(s.row.text), s.row.entryId});
  // Set only once everything is read, so RestoreXLists cannot replace the lists from a failed
  // backup.
  backup.taken_ = true;
  return ST_OK;
}

// With restore zero the backup is just discarded. A taken backup without entries is still restored
// and empties the lists. The backup is used up in each case, even when the restore fails.
STATUS CFVDatabase::RestoreXLists(CBackupXList& backup, int restore) {
  engine::DatabaseState& st = State();
  STATUS result = ST_OK;
  if (restore && backup.taken_) {
    std::vector<store::ListSlot> slots;
    for (const CBackupXList::Entry& e : backup.entries_)
      slots.push_back(store::ListSlot{e.fno, e.kind, store::ListRow{e.fold, e.sortkey, e.text, e.entryId}});
    if (st.readOnly) result = engine::raiseNotWriteable(st.Err(), st.path);
    else if (!st.db || !store::replaceAllLists(*st.db, slots)) result = ST_FAIL;
  }
  backup.entries_.clear();
  backup.taken_ = false;
  return result;
}

void CFVDatabase::ResetXLists() { State().listFull = false; }

bool CFVDatabase::IsXListEmpty(int kind) {
  bool any = false;
  // No database counts as empty; a failed read counts as not empty.
  return !State().db || (store::anyList(*State().db, kind, any) && !any);
}
