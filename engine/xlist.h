// Engine index: lists for browsing. A CXlist shows one list of a textbase
// (a field's term index or word list, or the saved sets) by holding a
// loaded part of it, a few hundred entries in the list's order, and loading
// other parts on request; CXListScroll adds scrolling and position
// estimates. The windowed list box of the program shows a page of the
// loaded part and asks for more when it leaves it.
//
// Substitution lists (entries "code:expansion", "TX:Texas") and validation
// lists of fields are short and are held whole: any load reads the whole
// list, in the field's filing order (a substitution list by its text); an
// Access Control field's validation list is its class list, each entry with
// an access-control index (XLENTRY::number). They are edited through the
// same object: InsertListEntry, and CXListEdit's operations, which write
// each change at once, or, while XLF_HOLD is raised, at FlushList in one
// transaction. The limits are kMaxListEntries and kMaxListEntryChars.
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
class CFldThesCtx;
struct tagTFILE;

// List kinds of RedirectList.
enum : int {
  XLIST_NONE = 0,
  XLIST_TERMS = 1,         // the field's term index
  XLIST_WORDS = 2,         // the field's word list
  XLIST_SUBSTITUTION = 3,  // a field's substitution list
  XLIST_VALIDATION = 4,    // a field's validation list (an Access Control field's: its class list)
  XLIST_SETS = 7,          // the saved sets (public, then private)
};

// State bits of the loaded part.
enum : uint16_t {
  XLS_AT_START = 0x01,   // it starts at the start of the whole list
  XLS_AT_END = 0x02,     // it ends at the end of the whole list
  XLS_WHOLE = 0x08,      // it is the whole list
  XLS_THESAURUS = 0x40,  // a thesaurus list
};

// Flags of a list (CXlist::Flags).
enum : uint16_t {
  XLF_HOLD = 0x04,            // edits wait in the loaded list until FlushList
  XLF_REFRESH = 0x08,         // the program's: its list box is being refreshed
  XLF_FROM_FILE = 0x10,       // the program's: a file is being read into the list
  XLF_ACCESS_CONTROL = 0x20,  // an Access Control field's class list (RedirectList sets it)
};

// The most entries a substitution or validation list holds ("list full"
// beyond), and the longest entry in characters (a longer one is cut).
constexpr int32_t kMaxListEntries = 10000;
constexpr size_t kMaxListEntryChars = 250;

struct XLENTRY {
  std::string text;     // as shown (and pasted)
  int32_t number = 0;   // records (terms, sets), entries (words), the access-control index (class lists)
  std::string key;      // its place in the list's order
  std::string fold;     // substitution and validation lists: what it matches as
};

class CXlist {
 public:
  static constexpr int32_t kLoadSize = 256;  // entries a load brings

  CXlist() = default;
  virtual ~CXlist() = default;

  // Points the list at a list of a textbase (header null: detached) and
  // loads nothing yet. ST_FAIL with the error pending for a field without
  // that index (kinds 1, 2) or a field that is not there (3, 4).
  STATUS RedirectList(CDBHeader* header, int kind, uint16_t fno);
  // Points the list at the thesaurus a thesaurus context is bound to: the
  // terms of its Term field (state XLS_THESAURUS), each entry's number the
  // term's record (minus the number of records when several hold it).
  // Detached when the context is not bound.
  STATUS RedirectList(CFldThesCtx* thesaurus);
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
  // Whether the whole list has an entry that files as the text (in a
  // substitution list: an entry of the same code).
  bool EntryInList(std::string_view text);

  // Substitution and validation lists. FileToList loads the whole list
  // (what every load does for them). InsertListEntry adds an entry in its
  // place (an entry that matches a listed one replaces it); `number` is an
  // access-control index (0: the next free one in a class list, none in
  // others). ST_FAIL with the error pending when the list is full, the
  // entry is empty, or the textbase may not be written.
  STATUS FileToList(int option = 1, int flag = 0);
  STATUS InsertListEntry(std::string_view text, int32_t number = 0);
  uint16_t Flags() const { return flags_; }
  void SetFlags(uint16_t flags, bool on) { flags_ = on ? (flags_ | flags) : (flags_ & ~flags); }

 protected:
  // Reads up to `limit` entries after (or before, nearest first) a key.
  bool Read(std::string_view key, bool inclusive, bool backward, int32_t limit, std::vector<XLENTRY>& out);
  // The key a typed text is looked up by (the lowest key it files at).
  std::string KeyOf(std::string_view text) const;
  // Sets the loaded part and its state from the entries read around a place.
  STATUS Place(std::vector<XLENTRY> before, std::vector<XLENTRY> after, bool atStart, bool atEnd);
  STATUS LoadSets();
  bool Fail();
  bool IsEntryList() const { return kind_ == XLIST_SUBSTITUTION || kind_ == XLIST_VALIDATION; }
  // A list's keys of an entry (stored) or of a text looked for (typed).
  bool EntryKeys(std::string_view text, XLENTRY& out) const;
  std::string FoldOf(std::string_view text) const;
  int32_t IndexOfFold(const std::string& fold) const;
  // Writes a change at once, or marks the list for FlushList while held.
  bool Written(bool done);
  STATUS ListRefused(uint16_t stringId, std::string_view text = {});

  CDBHeader* header_ = nullptr;
  int kind_ = XLIST_NONE;
  uint16_t fno_ = 0;
  std::vector<XLENTRY> entries_;
  uint16_t state_ = 0;
  int32_t whole_ = 0;
  int32_t first_ = 0;
  uint16_t flags_ = 0;   // XLF_*
  bool held_ = false;    // edits made under XLF_HOLD wait for FlushList
  bool thesaurus_ = false;  // a thesaurus's term list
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
  // Writes the whole list, one entry a line (a class list's entries after
  // their index in braces, "{3} Internal"); with `options` 0x20 each line
  // ends with the entry's number in brackets. Stops when the file has no
  // more room (error pending).
  STATUS DumpList(tagTFILE* file, int options, int flag);
  // A link list (a list of a linked textbase's field): the value of its key
  // field `keyField` (the associated field of the link) in record `recno`
  // of the list's textbase, its first entry ("" when none).
  STATUS GetLinkTBLinkFieldValue(int32_t recno, uint16_t keyField, std::string& out);
};

// The list editor's operations on a substitution or validation list.
class CXListEdit : public CXListScroll {
 public:
  // The highest access-control index of a class list (0 when none).
  int32_t MaxACIndex();
  // The access-control index of the entry that matches the text; -1 when none.
  int32_t GetACIndex(std::string_view text);
  // Removes the entry that matches the text (ST_OK also when none does).
  STATUS RemoveListEntry(std::string_view text);
  STATUS ClearList();
  // Writes what waits under XLF_HOLD (one transaction). ST_FAIL with 16664
  // "list full" pending when an entry was refused for want of room since
  // the textbase's list state was last reset (CFVDatabase::ResetXLists).
  STATUS FlushList();
  // Whether the list has no room for another entry.
  bool CheckNoSpace();
  // Whether two texts are the same entry of this list (in a substitution
  // list: the same code).
  bool CheckEntryMatched(std::string_view a, std::string_view b) const;
  // The classes of a class list in its order: the first position (false
  // when there is none), then each class's text and index, moving on;
  // false past the last.
  bool GetFirstACEntryPosition(int32_t& position);
  bool GetNextACEntry(int32_t& position, std::string& text, int32_t& index);
};

// A copy of every list of a textbase, taken before an editor changes them
// (CFVDatabase::BackupXLists) and put back on Cancel (RestoreXLists).
class CBackupXList {
 public:
  bool Taken() const { return taken_; }

 private:
  friend class CFVDatabase;
  struct Entry {
    uint16_t fno = 0;
    int kind = 0;
    std::string fold, sortkey, text;
    int32_t entryId = 0;
  };
  std::vector<Entry> entries_;
  bool taken_ = false;
};

// Whether a text begins with an access-control index written as the class
// lists are printed ("{3} Internal"); `index` gets it. A class's text may
// not begin with one.
bool xlScanACIndexStr(std::string_view text, int32_t* index = nullptr);
