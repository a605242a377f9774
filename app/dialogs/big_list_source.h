// What the windowed list box (CBigListBox) reads of a long list of the
// engine: a term index, a word list, a validation or substitution list, a
// thesaurus, the saved sets. The list holds a loaded part of the whole
// list and loads other parts on request; the box shows a page of the
// loaded part and asks for more when it leaves it. CXlistSource (the
// engine's browsing lists) is the implementation the program uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/errors.h"

class CBigListSource {
 public:
  // State bits of the loaded part.
  enum : uint16_t {
    LIST_AT_START = 0x01,   // it starts at the start of the whole list
    LIST_AT_END = 0x02,     // it ends at the end of the whole list
    LIST_WHOLE = 0x08,      // it is the whole list
    LIST_THESAURUS = 0x40,  // a thesaurus list
  };

  virtual ~CBigListSource() = default;

  // The loaded part: its entries (a text and a number each), its state,
  // the whole list's count and the position of the first loaded entry in
  // the whole list.
  virtual int32_t LoadedCount() const = 0;
  virtual const std::string& EntryText(int32_t index) const = 0;
  virtual int32_t EntryNumber(int32_t index) const = 0;
  virtual uint16_t State() const = 0;
  virtual int32_t WholeCount() const = 0;
  virtual int32_t FirstPosition() const = 0;

  // Loading replaces the loaded part: from the start, the end, or around a
  // text (entries before it and from the first that files at or after it).
  virtual STATUS LoadFromStart() = 0;
  virtual STATUS LoadEnd() = 0;
  virtual STATUS LoadAround(std::string_view text) = 0;
  // Loads the entries before (direction 0) or after (1) the loaded entry
  // at `index`, keeping that entry loaded (at another index).
  virtual STATUS ScrollList(int32_t index, int direction) = 0;
  // The index in the loaded part of a text: exactly, or the nearest entry
  // at or after it. -1 when none.
  virtual int32_t FindEntryByStgEx(std::string_view text, bool exact) const = 0;
  // A text at about `position` of the whole list; false when there is none.
  virtual bool GetEstKeyString(int32_t position, std::string& text) = 0;

  // Linked-record lists: the record filed first under the loaded entry's
  // text in the list's field (0 when none), and a field's value of a
  // record of the list's textbase.
  virtual int32_t FindLinkedRecord(int32_t /*index*/) { return 0; }
  virtual bool GetLinkFieldValue(int32_t /*recno*/, uint16_t /*field*/, std::string& /*value*/) { return false; }
};

// The thesaurus's display line of an entry: the line, the length of its
// leading key and where the text to paste starts (characters).
struct BROWSERLINE {
  std::string text;
  int keyLength = 0;
  int pasteOffset = 0;
};

// Formats the rows of a thesaurus list (the thesaurus context gives it).
class CBrowserLineFormatter {
 public:
  virtual ~CBrowserLineFormatter() = default;
  virtual BROWSERLINE FormatBrowserLine(const std::string& text, int32_t number) = 0;
};
