// Form boxes: FBOXITEM, one content item of a box (a field, a variable, a
// literal text, a calculation, a prompted text, the sets list, or a field
// shown from a linked record), with its texts.
//
// Form definitions store an item as a record of 46 bytes followed by its
// texts as string items (see form_definition.h). The record,
// little-endian:
//
//   offset  width  content
//        0      1  item type (ITEM_*)
//        1      8  by type: field and link display items: field number (16
//                  bits) at 1, link field number (16 bits) at 3; variables:
//                  kind (8 bits) at 1, sort-key level (8 bits) at 2; text,
//                  calculation, prompted text: a text reference at 1 (4 bytes,
//                  written as zero) and the run-time number (8 bits) at 5
//        9     20  five text references, written as zero
//       29      2  number and date format flags ("mFlags")
//       31      1  decimals
//       32      2  item flags ("fFlags")
//       34      2  font number (into the form's font table)
//       36      4  colour (COLORREF; 0 = default)
//       40      2  web flags ("webFlags")
//       42      4  file alternative text reference, written as zero
//
// Older definitions have a record of 44 bytes (UnpackOld).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi.h"

// Item types.
enum : uint8_t {
  ITEM_FIELD = 1,          // "field"
  ITEM_VARIABLE = 2,       // "var"
  ITEM_TEXT = 3,           // "text"
  ITEM_CALC = 4,           // "calc"
  ITEM_PROMPT = 5,         // "pr_text"
  ITEM_SETS = 6,           // "sets"
  ITEM_LINK_DISPLAY = 8,   // "linktb_displayfield"
};

// Variable kinds of a variable item.
enum : uint8_t {
  VAR_DATE = 1,            // "D"
  VAR_TIME = 2,            // "T"
  VAR_PAGE = 3,            // "P"
  VAR_RECORD_NUMBER = 4,   // "N"
  VAR_RECORD_COUNT = 5,    // "C"
  VAR_TEXTBASE = 6,        // "X"
  VAR_SEARCH = 7,          // "S"
  VAR_NEW_PAGE = 8,        // "<NEWPAGE>"
  VAR_SORT_KEY = 10,
};

// Item styles (itemFlags).
enum : uint16_t {
  ITEMS_NUMBERED = 0x0001,          // entries numbered 1., 2., ...
  ITEMS_ROMAN = 0x0002,             // numbered I., II., ...
  ITEMS_UPPER_CASE = 0x0004,
  ITEMS_CONTINUE_NUMBERING = 0x0020,// numbering goes on from the box's items before
  ITEMS_LETTERS = 0x0400,           // numbered A., B., ...
  ITEMS_LOWER_CASE = 0x0800,        // numbers in lower case
  ITEMS_SIZE_TO_IMAGE = 0x1000,     // pictures: the box takes the image's size
};

// Item web flags the form runtime itself tests.
enum : uint16_t {
  ITEMW_FILE_ALT = 0x0004,  // the item has a file alternative text
};

struct FBOXITEM {
  static constexpr size_t kPackedSize = 46;
  static constexpr size_t kOldPackedSize = 44;

  uint8_t type = ITEM_FIELD;  // ITEM_*
  uint16_t field = 0;         // field and link display items
  uint16_t linkField = 0;     // 0: a field of this textbase
  uint8_t varKind = 0;        // variables: VAR_*
  uint8_t varLevel = 0;       // sort-key variables: the key number
  uint8_t runNumber = 0;      // calculations and prompted texts: number given when the form starts
  uint16_t numberFlags = 0;   // number and date format flags
  uint8_t decimals = 0;
  uint16_t itemFlags = 0;     // styles and options
  uint16_t font = 0;          // form font number
  COLORREF color = 0;
  uint16_t webFlags = 0;      // ITEMW_* and the HTML treatments

  std::string beginText;
  std::string endText;
  std::string punctuation;
  std::string separator;
  std::string defaultText;
  std::string fileAltText;    // stored only with ITEMW_FILE_ALT
  std::string text;           // the text, expression or prompt of ITEM_TEXT, ITEM_CALC, ITEM_PROMPT

  // Not stored: the user may not read the item's field. Such an item stays
  // in its box so that saving the form keeps it, but shows nothing.
  bool unseen = false;

  bool IsFieldItem() const { return type == ITEM_FIELD; }
  bool operator==(const FBOXITEM&) const = default;

  // The 46-byte record (texts are separate items).
  std::vector<uint8_t> Pack() const;
  // Reads a 46-byte record (missing bytes count as zero); the texts are left
  // as they are.
  void Unpack(std::span<const uint8_t> bytes);
  // Reads an older 44-byte record and moves its older option bits into the
  // web flags, taking the box's web flags into account.
  void UnpackOld(std::span<const uint8_t> bytes, uint16_t boxWebFlags);

  // The stored part of an item: its size (46) and its bytes (Pack).
  static constexpr size_t GetStoredSize() { return kPackedSize; }
  std::vector<uint8_t> GetStoredData() const { return Pack(); }
  // How many items a box's chain holds from `from` on.
  static size_t CountChain(std::span<const FBOXITEM> items, size_t from = 0) {
    return from < items.size() ? items.size() - from : 0;
  }
};

// A new item: a field (and the link field it is reached through, 0 for
// none), or a fixed text. Every other member as a new item has it.
void desInitFieldItem(FBOXITEM& item, uint16_t field, uint16_t linkField);
void desInitTextItem(FBOXITEM& item, std::string text);
// The item a designer works on: the one given, else (none, or the index
// -1: "every item") the first of the chain, else none.
const FBOXITEM* desResolveContentItem(std::span<const FBOXITEM> items, int index);
