// Engine index: the browsing lists (CXlist, CXListScroll) over term
// indexes, word lists and the saved sets.
#include "engine/xlist.h"

#include <algorithm>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/src/database_state.h"
#include "engine/src/index/indexer.h"
#include "engine/src/index/words.h"
#include "engine/src/raise.h"
#include "engine/src/security.h"
#include "engine/src/store/index_store.h"
#include "engine/src/thesaurus/thesaurus_open.h"
#include "engine/textfile.h"
#include "engine/util.h"

namespace store = engine::store;

namespace {

constexpr uint16_t kNoSuchList = 16480;  // "The list cannot be shown: the field has no such list."
// LoadEnd reads backwards from this key, so it relies on the stored sort keys comparing below
// eight 0xFF bytes.
const std::string kPastEveryKey(8, '\xFF');

}  // namespace

// Lets the helpers write a failure as one return expression, as in Read's thesaurus step.
bool CXlist::Fail() { return false; }

// Points the list at another field or kind. The old contents are dropped before anything is
// checked, so a refused call leaves no header and the loading methods then answer ST_FAIL. A null
// header is a valid way to detach the list and raises no error.
STATUS CXlist::RedirectList(CDBHeader* header, int kind, uint16_t fno) {
  header_ = nullptr;
  kind_ = XLIST_NONE;
  fno_ = 0;
  entries_.clear();
  state_ = 0;
  whole_ = first_ = 0;
  if (!header) return ST_OK;
  const FLDDEF* field = header->Field(fno);
  // Sets need no field. Terms and words need the matching index on the field, while substitution
  // and validation lists need only a field that is not gone.
  const bool served = kind == XLIST_SETS || (kind == XLIST_TERMS && field && (field->indexFlags & IF_TERM)) ||
                      (kind == XLIST_WORDS && field && (field->indexFlags & IF_WORD)) ||
                      ((kind == XLIST_SUBSTITUTION || kind == XLIST_VALIDATION) && field && !field->Gone());
  // A field the password hides lists nothing.
  const bool hidden = field && (kind == XLIST_TERMS || kind == XLIST_WORDS) && header->Database().State().access &&
                      (field->flags & FF_HIDDEN);
  // The open database is required here because Read and Place dereference it without asking again.
  if (!served || hidden || !header->Database().State().db) {
    engine::raiseError(header->Database().State().Err(), kNoSuchList, ERRSEV_ERROR);
    return ST_FAIL;
  }
  header_ = header;
  kind_ = kind;
  fno_ = kind == XLIST_SETS ? 0 : fno;
  held_ = false;
  thesaurus_ = false;
  // The flag makes DumpList put each entry's number in braces before its text. Reading field->type
  // is sound because a validation list without a field was refused above.
  SetFlags(XLF_ACCESS_CONTROL, kind == XLIST_VALIDATION && field->type == FT_ACCESS_CONTROL);
  return ST_OK;
}

// Builds the key under which a text would stand in this list. It has to follow the same rules as
// the entries' stored keys, since FindEntryByStgEx and the reads compare the two directly. When
// Bounds finds no range for the text the key is empty, which sorts before all others and so means
// the start of the list.
std::string CXlist::KeyOf(std::string_view text) const {
  std::string t(text);
  uKillBlanks(t);
  if (kind_ == XLIST_SUBSTITUTION) return engine::indexCollationKey(t, false, true);
  if (kind_ == XLIST_TERMS || kind_ == XLIST_VALIDATION) {
    std::string lowest, pastEnd;
    return engine::indexerOf(*header_)->KeysOf(fno_).Bounds(t, lowest, pastEnd) ? lowest : std::string();
  }
  if (kind_ == XLIST_WORDS) return engine::indexCollationKey(engine::foldWord(t), false, false);
  return engine::foldWord(t);
}

// Appends rows to `out` in reading order, so a backward read gives the row nearest to `key` first
// and Place has to turn it round. Every kind other than XLIST_TERMS is read as words, so callers
// deal with sets and entry lists before they come here.
bool CXlist::Read(std::string_view key, bool inclusive, bool backward, int32_t limit, std::vector<XLENTRY>& out) {
  store::Db& db = *header_->Database().State().db;
  // Records the password hides are counted in no list.
  const bool hiding = engine::hidesRecords(header_->Database().State());
  if (kind_ == XLIST_TERMS) {
    std::vector<store::TermRow> rows;
    if (!store::termRows(db, fno_, key, inclusive, backward, limit, rows, hiding)) return Fail();
    // Remembers where the new rows begin, so that thesaurus numbers are filled in only for them
    // and not for entries already in `out`.
    const size_t from = out.size();
    for (auto& r : rows) out.push_back(XLENTRY{std::move(r.text), r.records, std::move(r.sortkey), {}});
    return !thesaurus_ || engine::thesaurusListNumbers(*header_, fno_, out, from) || Fail();
  }
  std::vector<store::WordRow> rows;
  if (!hiding) {
    if (!store::wordRows(db, fno_, key, inclusive, backward, limit, rows)) return Fail();
    for (auto& r : rows) {
      int32_t docs = 0;
      if (!store::wordDocs(db, engine::wordToken(fno_, r.word), docs)) return Fail();
      out.push_back(XLENTRY{std::move(r.word), docs, std::move(r.sortkey), {}});
    }
    return true;
  }
  // Each word's records counted one by one, and a word only hidden
  // records hold passed over, until the list has its lines or the words end.
  std::string from(key);
  // `limit` counts listed words, not rows read. With a limit of 3 and one hidden word in the first
  // page of 3, two are listed; the next page then gives the third and its other rows are skipped.
  for (int32_t listed = 0; listed < limit;) {
    rows.clear();
    if (!store::wordRows(db, fno_, from, inclusive, backward, limit, rows)) return Fail();
    for (auto& r : rows) {
      std::vector<int32_t> found;
      if (!store::wordMatch(db, *store::wordPhrase(fno_, r.word, false),
                            [&](int64_t recno) { found.push_back(static_cast<int32_t>(recno)); }) ||
          !engine::dropHiddenRecords(*header_, found))
        return Fail();
      if (found.empty() || listed >= limit) continue;
      // The sort key is copied while the word is moved, because the last row's sort key is still
      // needed below to start the next page.
      out.push_back(XLENTRY{std::move(r.word), static_cast<int32_t>(found.size()), r.sortkey, {}});
      ++listed;
    }
    // A page shorter than asked for means the words have run out in this direction.
    if (rows.size() < static_cast<size_t>(limit)) break;
    // The next page starts just past the last row read, listed or not. Were `inclusive` left true,
    // that row would come back a second time.
    from = rows.back().sortkey;
    inclusive = false;
  }
  return true;
}

// Makes the loaded window from its two halves and works out where it lies in the full list.
// `before` arrives nearest entry first and is reversed, so c, b, a followed by d, e becomes a, b,
// c, d, e.
STATUS CXlist::Place(std::vector<XLENTRY> before, std::vector<XLENTRY> after, bool atStart, bool atEnd) {
  std::reverse(before.begin(), before.end());
  entries_ = std::move(before);
  for (auto& e : after) entries_.push_back(std::move(e));
  state_ = static_cast<uint16_t>((atStart ? XLS_AT_START : 0) | (atEnd ? XLS_AT_END : 0));
  if (atStart && atEnd) state_ |= XLS_WHOLE;
  if (thesaurus_) state_ |= XLS_THESAURUS;
  store::Db& db = *header_->Database().State().db;
  int64_t whole = 0, first = 0;
  const bool terms = kind_ == XLIST_TERMS;
  // Keys only hidden records hold are not counted in a term list's place
  // (a word list's place still counts such words).
  const bool hiding = engine::hidesRecords(header_->Database().State());
  if (!(terms ? store::termKeyCount(db, fno_, whole, hiding) : store::wordCount(db, fno_, whole))) return ST_FAIL;
  // `first` is the number of keys ahead of the window, so it is also the zero-based position of
  // its front entry: with 40 keys before it, first_ is 40. At the start it stays 0 without a
  // query.
  if (!atStart && !entries_.empty() &&
      !(terms ? store::termKeysBefore(db, fno_, entries_.front().key, first, hiding)
              : store::wordsBefore(db, fno_, entries_.front().key, first)))
    return ST_FAIL;
  // The store counts in 64 bits and the list in 32, so larger counts stop at INT32_MAX instead of
  // wrapping.
  whole_ = static_cast<int32_t>(std::min<int64_t>(whole, INT32_MAX));
  first_ = static_cast<int32_t>(std::min<int64_t>(first, INT32_MAX));
  return ST_OK;
}

STATUS CXlist::LoadSets() {
  TBSELOBJ sel;
  sel.kind = OBJ_SET;
  const STATUS st = tbfGetSelectableObjects(*header_, sel, SELOBJ_ANY);
  // ST_END is accepted as well as ST_OK, so running out of objects is no failure.
  if (st != ST_OK && st != ST_END) return ST_FAIL;
  entries_.clear();
  // Sets without a name are left out. The folded name serves as the key, which is what EntryInList
  // compares with.
  for (const TBOBJINFO& info : sel.entries)
    if (!info.name.empty())
      entries_.push_back(XLENTRY{info.name, static_cast<int32_t>(info.recordCount), engine::foldWord(info.name), {}});
  state_ = XLS_AT_START | XLS_AT_END | XLS_WHOLE;
  whole_ = static_cast<int32_t>(entries_.size());
  first_ = 0;
  return ST_OK;
}

STATUS CXlist::LoadFromStart() {
  if (!header_) return ST_FAIL;
  if (kind_ == XLIST_SETS) return LoadSets();
  if (IsEntryList()) return FileToList();
  std::vector<XLENTRY> after;
  // One row more than the window holds is asked for, only to learn whether the list goes on. Were
  // the load size 100, 101 rows would mean more follow and the last is dropped; 100 or fewer mean
  // the end was reached.
  if (!Read({}, true, false, kLoadSize + 1, after)) return ST_FAIL;
  const bool atEnd = after.size() <= static_cast<size_t>(kLoadSize);
  if (!atEnd) after.pop_back();
  return Place({}, std::move(after), true, atEnd);
}

STATUS CXlist::LoadEnd() {
  if (!header_) return ST_FAIL;
  if (kind_ == XLIST_SETS) return LoadSets();
  if (IsEntryList()) return FileToList();
  std::vector<XLENTRY> before;
  // Read backwards, the extra row is the one farthest from the end, so dropping the last element
  // keeps the window next to the end.
  if (!Read(kPastEveryKey, false, true, kLoadSize + 1, before)) return ST_FAIL;
  const bool atStart = before.size() <= static_cast<size_t>(kLoadSize);
  if (!atStart) before.pop_back();
  return Place(std::move(before), {}, atStart, true);
}

STATUS CXlist::LoadAround(std::string_view text) {
  if (!header_) return ST_FAIL;
  if (kind_ == XLIST_SETS) return LoadSets();
  if (IsEntryList()) return FileToList();
  const std::string key = KeyOf(text);
  const int32_t half = kLoadSize / 2;
  std::vector<XLENTRY> before, after;
  // The first read excludes the key and the second includes it, so an entry standing exactly at
  // the key appears once, as the first of the later half.
  if (!Read(key, false, true, half + 1, before) || !Read(key, true, false, kLoadSize - half + 1, after))
    return ST_FAIL;
  const bool atStart = before.size() <= static_cast<size_t>(half);
  const bool atEnd = after.size() <= static_cast<size_t>(kLoadSize - half);
  if (!atStart) before.pop_back();
  if (!atEnd) after.pop_back();
  return Place(std::move(before), std::move(after), atStart, atEnd);
}

// An exact search compares the text byte for byte and gives -1 when it is not loaded. Otherwise
// the answer is the first loaded entry at or after the text's key, or the last one if all sort
// before it: with keys b, d, f, a key c gives 1 and z gives 2. Only the loaded window is searched.
int32_t CXlist::FindEntryByStgEx(std::string_view text, bool exact) const {
  if (entries_.empty()) return -1;
  if (exact) {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].text == text) return static_cast<int32_t>(i);
    return -1;
  }
  if (!header_) return -1;
  const std::string key = KeyOf(text);
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].key >= key) return static_cast<int32_t>(i);
  return LoadedCount() - 1;
}

bool CXlist::EntryInList(std::string_view text) {
  if (!header_) return false;
  // Sets are looked up among the loaded entries only, so a set list must be loaded first; until
  // then the answer is false.
  if (kind_ == XLIST_SETS) {
    const std::string folded = engine::foldWord(text);
    return std::any_of(entries_.begin(), entries_.end(), [&](const XLENTRY& e) { return e.key == folded; });
  }
  if (IsEntryList()) return (state_ & XLS_WHOLE || FileToList() == ST_OK) && IndexOfFold(FoldOf(text)) >= 0;
  std::vector<XLENTRY> found;
  // This finds the first entry at or after the key, which may be merely the next one in order, so
  // the texts are compared before the answer is yes.
  if (!Read(KeyOf(text), true, false, 1, found) || found.empty()) return false;
  if (kind_ == XLIST_WORDS) return found.front().text == engine::foldWord(text);
  // The entry found is stored (the textbase's rules read it), the text the
  // user's.
  const engine::TermKeys& keys = engine::indexerOf(*header_)->KeysOf(fno_);
  std::string foundFold;
  return keys.FoldOf(found.front().text, foundFold) && foundFold == keys.Fold(text);
}

// Loads a new window round the entry at `index`. A nonzero direction scrolls towards the end, zero
// towards the start.
STATUS CXListScroll::ScrollList(int32_t index, int direction) {
  if (!header_ || index < 0 || index >= LoadedCount()) return ST_FAIL;
  if (kind_ == XLIST_SETS || IsEntryList()) return ST_OK;  // always whole
  const std::string key = entries_[static_cast<size_t>(index)].key;
  // Most of the new part lies in the direction of the scroll.
  const int32_t behind = kLoadSize / 4, ahead = kLoadSize - behind;
  const int32_t nBefore = direction ? behind : ahead, nAfter = direction ? ahead : behind;
  std::vector<XLENTRY> before, after;
  if (!Read(key, false, true, nBefore + 1, before) || !Read(key, true, false, nAfter + 1, after)) return ST_FAIL;
  const bool atStart = before.size() <= static_cast<size_t>(nBefore);
  const bool atEnd = after.size() <= static_cast<size_t>(nAfter);
  if (!atStart) before.pop_back();
  if (!atEnd) after.pop_back();
  return Place(std::move(before), std::move(after), atStart, atEnd);
}

// Gives the text at a zero-based position in the full list. Indexed lists ask the store for the
// key at that position and read one entry from it, leaving the loaded window as it is.
bool CXListScroll::GetEstKeyString(int32_t position, std::string& text) {
  text.clear();
  if (!header_ || position < 0) return false;
  if (kind_ == XLIST_SETS || IsEntryList()) {
    if (IsEntryList() && !(state_ & XLS_WHOLE) && FileToList() != ST_OK) return false;
    if (position >= LoadedCount()) return false;
    text = entries_[static_cast<size_t>(position)].text;
    return true;
  }
  store::Db& db = *header_->Database().State().db;
  std::string key;
  if (!(kind_ == XLIST_TERMS ? store::termKeyAt(db, fno_, position, key) : store::wordKeyAt(db, fno_, position, key)) ||
      key.empty())
    return false;
  std::vector<XLENTRY> found;
  if (!Read(key, true, false, 1, found) || found.empty()) return false;
  text = found.front().text;
  return true;
}

// Writes the full list, one entry a line. Sets and entry lists are loaded and written in one pass;
// term and word lists are read page by page into a local vector, so the window on screen is not
// disturbed.
STATUS CXListScroll::DumpList(tagTFILE* file, int options, int flag) {
  (void)flag;
  if (!header_ || !file) return ST_FAIL;
  const bool whole = kind_ == XLIST_SETS || IsEntryList();
  if ((kind_ == XLIST_SETS ? LoadSets() : IsEntryList() ? FileToList() : STATUS{ST_OK}) != ST_OK) return ST_FAIL;
  std::vector<XLENTRY> page = whole ? entries_ : std::vector<XLENTRY>();
  std::string key;
  bool first = true;
  for (;;) {
    if (!whole) {
      page.clear();
      // `first` doubles as the inclusive flag: the first page starts at the empty key, and each
      // later one just after the last key written.
      if (!Read(key, first, false, kLoadSize, page)) return ST_FAIL;
      first = false;
    }
    for (const XLENTRY& e : page) {
      // An entry Smith with number 3 is written as "{3} Smith" under access control, and option
      // 0x20 adds "  [3]" at the end of the line.
      std::string line = (flags_ & XLF_ACCESS_CONTROL) ? "{" + std::to_string(e.number) + "} " + e.text : e.text;
      if (options & 0x20) line += "  [" + std::to_string(e.number) + "]";
      line += "\r\n";
      if (txtfPutS(line, file) != ST_OK) return ST_FAIL;
    }
    if (tnospace(file)) return ST_FAIL;
    // When the last page happens to be full, one more read returns nothing and ends the loop here,
    // before page.back() could be called on an empty page.
    if (whole || page.size() < static_cast<size_t>(kLoadSize)) return ST_OK;
    key = page.back().key;
  }
}
