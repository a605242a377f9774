// Form definitions: the stored form of a form, query screen or menu screen,
// and its reader and writer. The same stream is the body of a stored form
// object, of a menu-screen file, of the layout surface's undo snapshots and
// of the copy kept for reverting, so the reader treats every definition as
// data from outside: every read is bounded and nothing it meets can make it
// read past the bytes it was given.
//
// A definition is a stream of tagged items (engine/tagged.h), written in
// this order:
//
//   106 layout kind, 107/108 units, 109 options, 110 record spacing,
//   111/112 grids, 119 script language (value items)
//   201 x 6 seam include numbers, only when a seam include is used
//   113 the menu screen's object reference (284 bytes), layout kind 5 only
//   114 sort descriptor (74), 115 background colour (4)
//   137 x 6 seam include texts, only when a seam include is used
//   15 record-area box list, 16 margin box list: `list 0`, `5 count`, the
//      boxes, `6 0`; a list is written only when it has a box
//   14 font table: `14 0`, `5 count`, one item 21 (66 bytes) per font
//   4 page set-up (16), 18 HTML options (23), 19/20/47 logo and image texts
//   44 web publishing settings (2837)
//   117 script (longer scripts go on in items 122), 126 extra head text
//   7 end
//
// A box: 85 kind, 86 type, 87 area, 88 left, 89 top, 90 width, 95 flags,
// 97 anchor mode, 100 tab order, 101 tab skip, [120 height], anchors
// `9 0`, `5 n`, n x `10 position`, `6 0`; items `5 n`, per item `3` with
// its 46-byte record and its texts 23-27, 121, 29/38/39, then `6 0`;
// [118 name]; the kind part; `116 0`. The kind part of display boxes and the
// kinds derived from them: 91 minimum lines, 92 maximum lines, 93 label
// flags, 94 label width, 96 line-break flags, 98 indent, 99 label font,
// 102 web flags, 103 drop-list count, 104 label colour, 105 background
// colour, [22 label]; menu-screen boxes add [17 menu line, 3601 bytes].
//
// Anchors are stored as positions among the boxes of the same list that
// are not deleted. Older layouts (an item-1 form record, 54-byte boxes,
// 44-byte items, 52-byte fonts, older references, sort descriptors, web
// blocks and menu lines) are converted on reading.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/sortdesc.h"
#include "forms/box_fields.h"
#include "forms/form_records.h"
#include "platform/gdi.h"

class CTagWriter;
class CFormFieldCheck;

// Layout kinds.
enum : uint8_t {
  LAYOUT_FORM = 1,
  LAYOUT_TABULAR = 2,
  LAYOUT_LABELS = 3,
  LAYOUT_QUERY_SCREEN = 4,
  LAYOUT_MENU_SCREEN = 5,
};

// Form options (item 109).
enum : uint16_t {
  FORMO_NEW_FORM = 0x0001,       // used while a new form is made
  FORMO_REMOVE_PATH = 0x0004,    // "remove_path"
  FORMO_HIGHLIGHT = 0x0010,      // "highlight"
  FORMO_XLATE_UNDERBAR = 0x0020, // "xlate_underbar"
  FORMO_SHOW_PARAG = 0x0040,     // "show_parag"
  FORMO_DISPLAY = 0x0100,        // "D"
  FORMO_EDIT = 0x0200,           // "E"; in query screens "show_qops"
  FORMO_REPORT = 0x0400,         // "R"
  FORMO_PRINT = 0x0800,          // "P"
  FORMO_BACKGROUND = 0x2000,     // "fm_bkg_color": the form has its own background colour
  FORMO_H = 0x8000,              // "H"
};

// Script languages.
enum : uint8_t {
  SCRIPT_JSCRIPT = 1,
  SCRIPT_VBSCRIPT = 2,
};

// What reading a definition found (FORMDEF::readFlags), in the bits the
// form-window helper keeps them under.
enum : uint16_t {
  FREAD_REPAIRED = 0x0100,        // the definition no longer matched its textbase and was repaired
  FREAD_BOXES_DELETED = 0x0200,   // boxes were deleted while it was read
};

// The form-level part of a definition.
struct FORMFIELDS {
  static constexpr size_t kIncludes = 7;       // entry 0 is not stored; 1 to 6 are the seam includes
  static constexpr size_t kReferenceSize = 284;

  uint8_t layoutKind = LAYOUT_FORM;            // LAYOUT_*
  uint8_t horizontalUnits = 1;                 // 1 1/100 inch, 2 1/10 mm, 3 points
  uint8_t verticalUnits = 1;                   // as horizontal, or 4 tenths of a text line
  uint16_t options = 0;                        // FORMO_*
  uint16_t recordSpacing = 0;                  // "rec_sp"
  uint16_t horizontalGrid = 0;                 // "h_grid"
  uint16_t verticalGrid = 0;                   // "v_grid"
  uint8_t scriptLanguage = SCRIPT_JSCRIPT;     // "fscriptl"
  std::array<uint8_t, kReferenceSize> menuReference{};  // layout kind 5: the packed object reference
  SORTDESC sort;
  COLORREF backgroundColor = kWindowColor;     // with FORMO_BACKGROUND
  std::array<std::string, kIncludes> includeTexts;
  std::array<uint16_t, kIncludes> includeNumbers{};
  std::vector<LOGFONT> fonts;                  // font 0 the box font, font 1 the title font; heights in screen pixels
  PAGESETUP pageSetup;
  HTMLOPTIONS htmlOptions;
  WEBPUBSETTINGS webSettings;
  std::string script;
  std::string headText;                        // "wpAddHEAD"

  // Whether any seam include is used (a text or a number).
  bool UsesSeams() const;
  bool operator==(const FORMFIELDS&) const = default;
};

// One box as the reader gives it and the writer takes it: its stored
// fields and its anchors as positions in its list.
struct BOXDEF : BOXFIELDS {
  std::vector<uint16_t> anchors;        // positions among the boxes of the list that are not deleted
  bool deleted = false;                 // marked while the list is checked; never written

  bool operator==(const BOXDEF&) const = default;
};

struct FORMDEF {
  FORMFIELDS form;
  std::vector<BOXDEF> recordBoxes;   // list 15
  std::vector<BOXDEF> marginBoxes;   // list 16

  // What reading found.
  uint8_t version = 0;               // 0 none, 1 older form record, 2 current
  bool olderVersion = false;         // something older was converted
  uint16_t readFlags = 0;            // FREAD_*

  std::vector<BOXDEF>& List(uint8_t code) { return code == BOXLIST_MARGIN ? marginBoxes : recordBoxes; }
  const std::vector<BOXDEF>& List(uint8_t code) const {
    return code == BOXLIST_MARGIN ? marginBoxes : recordBoxes;
  }
};

// What the reader needs to know of the window that reads a definition.
struct FORMREADOPTS {
  uint8_t formType = 1;              // 1, or 2 for query screens
  uint32_t windowKind = 0;           // the reading window's kind (KIND_*, app/window_kind_ids.h)
  bool keepMargin = true;            // false: the window keeps only the record-area list
  int screenDpiY = 96;               // logical pixels per inch of the screen, for font heights
  // The textbase the definition belongs to; null reads without checking
  // its fields (menu screens, definitions of no textbase).
  const CFormFieldCheck* fields = nullptr;
  // The form defaults' rich-text box height in the form's vertical units
  // (given as the argument); needed only when a box becomes a rich-text box.
  std::function<int16_t(uint8_t verticalUnits)> richTextHeight;
};

// Reads a definition. A definition cut short or holding junk gives what
// could be read before it; nothing is read past `bytes`.
FORMDEF frmParseDefinition(std::span<const uint8_t> bytes, const FORMREADOPTS& opts);

// Writes a whole definition from its parts (the fonts' heights converted to
// points with the screen's pixels per inch).
std::vector<uint8_t> frmWriteDefinition(const FORMDEF& def, int screenDpiY);

// The pieces of the writer, for the live form (form_writer.h) and for
// single boxes (the box clipboard).
void frmWriteFormHead(CTagWriter& w, const FORMFIELDS& form);   // items 106 to 137
void frmWriteFormTail(CTagWriter& w, const FORMFIELDS& form, int screenDpiY);  // items 14 to 7
// One box record: its common items, the kind part its m_kindPart names,
// its end; the anchors as positions in its list.
void frmWriteBox(CTagWriter& w, const BOXFIELDS& box, std::span<const uint16_t> anchors);
// A list of boxes, skipping deleted ones; nothing for a list without boxes.
void frmWriteBoxList(CTagWriter& w, uint8_t code, const std::vector<BOXDEF>& boxes);
// The font table alone: item 14, the count, one item 21 per font.
void frmWriteFontTable(CTagWriter& w, const std::vector<LOGFONT>& fonts, int screenDpiY);

// Reading single parts (the box clipboard carries them): one box record,
// from its item 85 through its item 116 and the end item (tag 6, value 0)
// after it, with `consumed` the bytes up to that end; and a font table that
// takes every byte given. False, for bytes that hold anything else.
bool frmParseBox(std::span<const uint8_t> bytes, BOXDEF& box, size_t& consumed);
bool frmParseFontTable(std::span<const uint8_t> bytes, int screenDpiY, std::vector<LOGFONT>& fonts);

// Font heights in screen pixels and stored sizes in points.
int32_t frmFontHeightToPoints(int32_t height, int dpiY);
int32_t frmPointsToFontHeight(int32_t points, int dpiY);
