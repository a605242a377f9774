// Engine index: lists for browsing. A CXlist shows one list of a textbase
// (a field's term index or word list, or the saved sets) by holding a
// loaded part of it, a few hundred entries in the list's order, and loading
// other parts on request; CXListScroll adds scrolling and position
// estimates. The windowed list box of the program shows a page of the
// loaded part and asks for more when it leaves it.
//
// Term lists hold one entry per distinct term (the text of an entry filed
// under it, and the number of records that have it) in the field's filing
// order; word lists one entry per word (folded: lower case, no accents)
// with the number of entries that hold it; the saved-set list every saved
// set by name with its record count (always whole). Counts and positions
// are 32-bit. Counting and positioning read the index (a scan of the
// field's keys below the position), so they cost in proportion to the
// list's size, not the textbase's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"

class CDBHeader;
struct tagTFILE;

// List kinds of RedirectList.
enum : int {
  XLIST_NONE = 0,
  XLIST_TERMS = 1,         // the field's term index
  XLIST_WORDS = 2,         // the field's word list
  XLIST_SUBSTITUTION = 3,  // a field's substitution list (not kept yet)
  XLIST_VALIDATION = 4,    // a field's validation list (not kept yet)
  XLIST_SETS = 7,          // the saved sets (public, then private)
};

// State bits of the loaded part.
enum : uint16_t {
  XLS_AT_START = 0x01,   // it starts at the start of the whole list
  XLS_AT_END = 0x02,     // it ends at the end of the whole list
  XLS_WHOLE = 0x08,      // it is the whole list
  XLS_THESAURUS = 0x40,  // a thesaurus list
};

struct XLENTRY {
  std::string text;     // as shown (and pasted)
  int32_t number = 0;   // records (terms, sets) or entries (words) that have it
  std::string key;      // its place in the list's order
};

class CXlist {
 public:
  static constexpr int32_t kLoadSize = 256;  // entries a load brings

  CXlist() = default;
  virtual ~CXlist() = default;

  // Points the list at a list of a textbase (header null: detached) and
  // loads nothing yet. ST_FAIL with the error pending for a kind this
  // engine does not keep yet (3, 4) or a field without that index.
  STATUS RedirectList(CDBHeader* header, int kind, uint16_t fno);
  CDBHeader* Header() const { return header_; }
  int Kind() const { return kind_; }
  uint16_t FieldNo() const { return fno_; }

  // Loading (each replaces the loaded part): from the start, the end, or
  // around a text (entries before it, and from the first that files at or
  // after it). ST_OK also for an empty list.
  STATUS LoadFromStart();
  STATUS LoadEnd();
  STATUS LoadAround(std::string_view text);

  int32_t LoadedCount() const { return static_cast<int32_t>(entries_.size()); }
  const XLENTRY& Entry(int32_t index) const { return entries_[static_cast<size_t>(index)]; }
  uint16_t State() const { return state_; }
  // Entries of the whole list, and the position of the first loaded one.
  int32_t WholeCount() const { return whole_; }
  int32_t FirstPosition() const { return first_; }

  // The index in the loaded part of a text: with `exact` the entry shown
  // with that very text; otherwise the first entry that files at or after
  // it (the last one when it files after all). -1 when none.
  int32_t FindEntryByStgEx(std::string_view text, bool exact) const;
  int32_t FindEntryByStg(std::string_view text) const { return FindEntryByStgEx(text, true); }
  // Whether the whole list has an entry that files as the text.
  bool EntryInList(std::string_view text);

 protected:
  // Reads up to `limit` entries after (or before, nearest first) a key.
  bool Read(std::string_view key, bool inclusive, bool backward, int32_t limit, std::vector<XLENTRY>& out);
  // The key a typed text is looked up by (the lowest key it files at).
  std::string KeyOf(std::string_view text) const;
  // Sets the loaded part and its state from the entries read around a place.
  STATUS Place(std::vector<XLENTRY> before, std::vector<XLENTRY> after, bool atStart, bool atEnd);
  STATUS LoadSets();
  bool Fail();

  CDBHeader* header_ = nullptr;
  int kind_ = XLIST_NONE;
  uint16_t fno_ = 0;
  std::vector<XLENTRY> entries_;
  uint16_t state_ = 0;
  int32_t whole_ = 0;
  int32_t first_ = 0;
};

class CXListScroll : public CXlist {
 public:
  // Loads the entries before (direction 0) or after (1) the loaded entry at
  // `index`, keeping that entry in the loaded part. ST_FAIL (nothing
  // pending) when the index is outside the loaded part.
  STATUS ScrollList(int32_t index, int direction);
  // A text at about `position` of the whole list (for a scroll-bar thumb);
  // false when the position is beyond the list.
  bool GetEstKeyString(int32_t position, std::string& text);
  // Writes the whole list, one entry a line; with `options` 0x20 each
  // line ends with the entry's number in brackets. Stops when the file
  // has no more room (error pending).
  STATUS DumpList(tagTFILE* file, int options, int flag);
};
