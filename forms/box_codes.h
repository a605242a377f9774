// Form boxes: the codes and bits a box carries. Kind, type and area codes
// and the stored flags are kept in form definitions; the state word and the
// interaction flags live only while a form is open.
#pragma once

#include <cstdint>

// Kind codes: which class of box (text-export letter in quotes).
enum : uint16_t {
  BOXK_FIELD = 1,        // "F" field box; also menu-screen boxes (type 4 or 128)
  BOXK_LITERAL = 2,      // "L" literal text box
  BOXK_PICTURE = 4,      // "P" picture box
  BOXK_BUTTON = 16,      // "B" script button box
  BOXK_INPUT = 64,       // "I" script input box
  BOXK_RICH_TEXT = 128,  // "R" rich-text box: fixed height, type 512
  BOXK_LINK_FIELD = 256, // "K" link-field box: type 1024
};

// Type codes: what the box holds.
enum : uint16_t {
  BOXT_FIELD = 1,        // "F" ("S" sets first, "L" text first)
  BOXT_QUERY = 2,        // "Q"
  BOXT_TB_MENU = 4,      // "M" textbase box of a menu screen
  BOXT_LITERAL = 8,      // "L"
  BOXT_PICTURE = 16,     // "P"
  BOXT_SETS = 32,        // "S"
  BOXT_BUTTON = 64,      // "B"
  BOXT_MENU_SCREEN = 128,// "X" menu-screen box of a menu screen
  BOXT_INPUT = 256,      // "I" script input
  BOXT_RICH_TEXT = 512,  // "R"
  BOXT_LINK_FIELD = 1024,// "K"
};

// Area codes: where on the form the box lies.
enum : uint16_t {
  BOXA_RECORD = 1,       // "R" record area
  BOXA_MARGIN = 2,       // "P" page margin
  BOXA_HEADER = 16,      // "H" report header
  BOXA_FOOTER = 32,      // "T" report footer
  BOXA_SORT_1 = 64,      // sort-break bands "1" to "9", "0": 64 << (n - 1)
  BOXA_SORT_LAST = 32768,
};

// Kind parts: what a box record holds after its common items.
enum : uint8_t {
  KINDPART_NONE = 0,       // picture boxes
  KINDPART_DISPLAY = 1,    // display boxes and the kinds derived from them
  KINDPART_MENU = 2,       // menu-screen boxes: the display part and the menu line
};

// The two box lists of a form.
enum : uint8_t {
  BOXLIST_RECORD = 15,   // record-area boxes
  BOXLIST_MARGIN = 16,   // margin boxes
};

// Stored box flags.
enum : uint16_t {
  BOXF_BORDER = 0x0001,
  BOXF_SIZE2C = 0x0002,       // "size2c"
  BOXF_SHOW_LABEL = 0x0004,
  BOXF_OWN_BACKGROUND = 0x0008,
  BOXF_NOSPACE = 0x0010,      // "nospace"
  BOXF_RIGHT = 0x0020,        // right-justified
  BOXF_CENTRED = 0x0040,
  BOXF_EMPTY_LABEL = 0x0100,  // the label text is empty
  BOXF_QUERY_OR = 0x0200,     // query connector OR
  BOXF_QUERY_NOT = 0x0400,    // query connector NOT
  BOXF_SCROLL_BAR = 0x0800,
  BOXF_VSCROLL = 0x1000,      // the contents show a vertical scroll bar (kept in layout snapshots)
  BOXF_LOCKED = 0x8000,
};

// Label flags: the low four bits give the position.
enum : uint16_t {
  LBL_ABOVE_LEFT = 0x01,      // "T"
  LBL_ABOVE_CENTRE = 0x02,    // "C"
  LBL_ABOVE_RIGHT = 0x04,     // "R"
  LBL_LEFT = 0x08,            // "L"
  LBL_POSITION_MASK = 0x0F,
  LBL_FIXED_WIDTH = 0x20,     // left label exactly the label width wide ("L" "1")
  LBL_WIDTH_LESS_GAP = 0x40,  // left label takes a gap of 10 units out of its width ("L" "2")
};

// Anchor modes.
enum : uint8_t {
  ANCHOR_FLOAT = 0,    // below the anchor boxes
  ANCHOR_FORM = 1,     // fixed to the form area
  ANCHOR_BOXES = 2,    // right of the first anchor box
};

// Line-break flags.
enum : uint16_t {
  LBRK_NEWLINES_I = 0x08,  // "newlines=I"
  LBRK_NEWLINES_W = 0x10,  // "newlines=W"
};

// Box web flags (HTML publishing).
enum : uint16_t {
  BOXW_B = 0x0040,
  BOXW_DROP_LIST = 0x0080,      // "D" drop-down list
  BOXW_VALIDATION = 0x0080,     // edit forms: the Validation treatment (a choices-browser link in any case)
  BOXW_BROWSE_LIMIT = 0x0100,   // "R" the browse button passes the drop-list count as its limit
  BOXW_T = 0x0200,
  BOXW_PASSWORD = 0x0400,       // "P"
  BOXW_ALL_RAW_HTML = 0x0800,   // every item is raw HTML (worked out at each assembly)
  BOXW_I = 0x1000,
  BOXW_L = 0x2000,
};

// The run-time state word. Other bits belong to the kinds, the layout
// surface and the editing windows.
enum : uint32_t {
  BOXS_LABEL_AREA = 0x00000020,     // the label rectangle is not empty (display boxes)
  BOXS_CONNECTOR_SHOWN = 0x00000040,  // a query box shows its connector button
  BOXS_HIDDEN = 0x00000080,         // skipped by tab order, output and snapshots
  BOXS_AUTO_SIZED = 0x00000100,
  BOXS_WINDOWS_GONE = 0x00000200,   // DestroyWindows ran
  BOXS_REANCHORED = 0x00001000,     // anchored again in the current anchor rebuild
  BOXS_NOT_FOCUSABLE = 0x00002000,
  BOXS_PLACED = 0x00004000,         // placed in the current layout pass
  BOXS_BELOW_PAGE = 0x00008000,     // margin box below the page body (design surface)
  BOXS_LOADING = 0x00020000,        // text is being loaded into the contents: no scrolling into view
  BOXS_NO_BACKGROUND = 0x00080000,  // output without background (printing)
  BOXS_PRINTING = BOXS_NO_BACKGROUND,  // laid out and measured for the output device
  BOXS_DELETED = 0x00100000,        // stays in its list but counts nowhere
  BOXS_OUTPUT_SCALED = 0x00800000,  // sizes are scaled from the screen to the output device
  BOXS_TABULAR_ROW = 0x01000000,    // a label above does not push the contents down
  BOXS_WINDOW_HIDDEN = 0x02000000,  // the box window stays hidden even when the box is shown
  BOXS_SIZING = 0x08000000,         // AutoSize runs
  BOXS_FOCUS_PENDING = 0x10000000,
  BOXS_FILLED = 0x40000000,         // filled from the current record
};

// State bits of the boxes of the editing windows.
enum : uint32_t {
  BOXS_COMPUTED = 0x00000001,        // a computed or automatic field (alone: only fields of a linked textbase)
  BOXS_AUTOMATIC = 0x00000002,       // the engine gives the field's value
  BOXS_RECALC = 0x00000400,          // a change of the field is recalculated into other fields
  BOXS_EDIT_FIELD = 0x00200000,      // the box holds one editable field
  BOXS_REFRESH_PENDING = 0x00400000, // a mark got its line feed: the box is refreshed at the next display conversion
  BOXS_ALL_CHANGED = 0x20000000,     // the record's updates are pending: the box counts as changed
};

// Interaction flags.
enum : uint8_t {
  BOXI_TYPED_INPUT = 0x01,   // the box takes typed input
  BOXI_QUERY = 0x02,         // set by query boxes
  BOXI_DISPLAY_ONLY = 0x04,  // arrow cursor, no activation
  BOXI_DISABLED = 0x08,
};

// View flags the box tests (copied from its helper, plus one of its own).
enum : uint32_t {
  BOXV_BOX_LOOK = 0x0002,           // the form asks for the box look
  BOXV_WRITE_ONLY = 0x0020,         // the box is only written out (no image decoded)
  BOXV_POSITIONED = 0x0040,         // written into a page with positioned HTML
  BOXV_HTML_CLASSES = 0x0080,       // written into a flowing page with style classes (web exports)
  BOXV_HTML_FORM = 0x00FF,          // any of the low byte: the box is written as an HTML form
  BOXV_EDIT_LOOK = 0x0100,          // edit windows and forms with option 0x0040
  BOXV_SNAPSHOT_RESTORED = 0x0200,  // a layout snapshot was restored into the box
  BOXV_DETECT_URLS = 0x0400,        // addresses in the text become links
  BOXV_FORCED_VALUE = 0x0800,       // a rich-text field shown as rich text
  BOXV_RICH_AS_TEXT = 0x1000,       // a rich-text field shown as its plain text
  BOXV_RICH_EDITOR = 0x2000,        // edited in the document's Rich Text Editor
};

// Options of CopyFormatFrom and ApplyFormDefaults.
enum : int {
  COPYFMT_POSITIONED = 0x08,  // the box has its position: the form defaults leave it alone
};

// Frame looks.
enum : uint8_t {
  FRAME_NORMAL = 1,
  FRAME_SELECTED = 3,
};

// Virtual-key codes of the keys boxes test (OnKey), and its flags.
enum : uint32_t {
  VK_TAB = 9,
  VK_RETURN = 13,
  VK_CONTROL = 17,
  VK_ESCAPE = 27,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_INSERT = 45,
  VK_DELETE = 46,
};
enum : uint32_t {
  KEYF_SHIFT = 0x1,
  KEYF_CTRL = 0x2,
  KEYF_ALT = 0x4,
};

// No entry in the form's font-use table.
constexpr uint16_t kNoFontUse = 0xFFFF;
