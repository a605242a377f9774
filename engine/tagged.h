// Engine utilities: tagged items, the encoding of form definitions,
// menu-screen files and the layout surface's undo snapshots.
//
// A stream is a sequence of items. Each item is a one-byte tag and a 16-bit
// little-endian value (3 bytes). A value item is nothing more. A data item's
// value is the length of a block of bytes that follows it; a string item is
// a data item whose block is the text's UTF-8 bytes, without a terminator.
// The stream does not mark which tags are data items: the table of items
// below does, and a tag it does not list is a value item. A new data item
// therefore needs its row in the table before anything writes it.
//
// The reader never reads past its buffer: an item cut short, or a block that
// runs past the end, stops it and marks it failed. The reader works the way
// the form reader expects: reading the tag of a value item moves past it;
// reading the tag of a data item reports its tag and length and leaves the
// block to the next ReadBlock, ReadData, ReadString or Skip, so reading the
// tag again reports the same item.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The items of a form definition (tags and what they hold).
enum : uint8_t {
  TI_OLD_FORM = 1,         // data: an older form record
  TI_OLD_BOX = 2,          // data, 54: an older box record
  TI_CONTENT_ITEM = 3,     // data, 46 (older 44): a box's content item
  TI_PAGE_SETUP = 4,       // data, 16: page set-up record
  TI_COUNT = 5,            // value: number of entries that follow
  TI_LIST_END = 6,         // value 0: end of a list
  TI_END = 7,              // value 0: end of the definition
  TI_ANCHORS = 9,          // value 0: a box's anchor list
  TI_ANCHOR = 10,          // value: position of an anchor box in its list
  TI_FONT_TABLE = 14,      // value 0: the font table
  TI_RECORD_BOXES = 15,    // value 0: the record-area box list
  TI_MARGIN_BOXES = 16,    // value 0: the margin box list
  TI_MENU_LINE = 17,       // data, 3601 (older 1253, 2521): a menu box's menu line
  TI_HTML_OPTIONS = 18,    // data, 23: HTML options record
  TI_LEAD_LOGO = 19,       // string
  TI_TRAIL_LOGO = 20,      // string
  TI_FONT = 21,            // data, 66 (older 52): one font
  TI_LABEL = 22,           // string: a box's label text
  TI_BEGIN_TEXT = 23,      // string: content item texts 23 to 27
  TI_END_TEXT = 24,
  TI_PUNCTUATION = 25,
  TI_SEPARATOR = 26,
  TI_DEFAULT_TEXT = 27,
  TI_ITEM_TEXT = 29,       // string: a text item's text
  TI_OLD_FILE_ALT = 30,    // string: an older box-wide file alternative text
  TI_EXPRESSION = 38,      // string: a calculation's expression
  TI_PROMPT = 39,          // string: a prompted text's prompt
  TI_WEB_SETTINGS = 44,    // data, 2837: web publishing settings
  TI_OLD_45 = 45,          // data: older, ignored
  TI_OLD_46 = 46,          // data: older, ignored
  TI_BACKGROUND_IMAGE = 47,// string
  TI_BOX_KIND = 85,        // value items 85 to 103 and 120: box fields
  TI_BOX_TYPE = 86,
  TI_BOX_AREA = 87,
  TI_BOX_LEFT = 88,        // signed
  TI_BOX_TOP = 89,         // signed
  TI_BOX_WIDTH = 90,
  TI_BOX_MIN_LINES = 91,   // 91 to 99, 102 and 103: a display box's kind part
  TI_BOX_MAX_LINES = 92,
  TI_BOX_LABEL_FLAGS = 93,
  TI_BOX_LABEL_WIDTH = 94,
  TI_BOX_FLAGS = 95,
  TI_BOX_LINE_BREAKS = 96,
  TI_BOX_ANCHOR_MODE = 97,
  TI_BOX_INDENT = 98,
  TI_BOX_LABEL_FONT = 99,
  TI_BOX_TAB_ORDER = 100,
  TI_BOX_TAB_SKIP = 101,
  TI_BOX_WEB_FLAGS = 102,
  TI_BOX_DROP_LIST = 103,
  TI_BOX_HEIGHT = 120,     // only for boxes of fixed height
  TI_BOX_END = 116,        // value 0: end of a box
  TI_LABEL_COLOR = 104,    // data, 4
  TI_BACKGROUND_COLOR = 105,  // data, 4
  TI_LAYOUT_KIND = 106,    // value items 106 to 112 and 119: form fields
  TI_H_UNITS = 107,
  TI_V_UNITS = 108,
  TI_FORM_OPTIONS = 109,
  TI_RECORD_SPACING = 110,
  TI_H_GRID = 111,
  TI_V_GRID = 112,
  TI_SCRIPT_LANGUAGE = 119,
  TI_MENU_REFERENCE = 113, // data, 284 (older 134): the menu screen's object reference
  TI_SORT = 114,           // data, 74: the form's sort description
  TI_FORM_COLOR = 115,     // data, 4: the form background colour
  TI_SCRIPT = 117,         // string: the form script (first 65535 bytes)
  TI_BOX_NAME = 118,       // string
  TI_FILE_ALT = 121,       // string: a content item's file alternative text
  TI_SCRIPT_MORE = 122,    // string: the rest of the script, 65535 bytes per item
  TI_OLD_LISTS = 123,      // value: an older nested list (passed over)
  TI_OLD_LIST_ENTRY = 124, // value: an entry of that list
  TI_OLD_LIST_ITEM = 125,  // value: an item of an entry
  TI_HEAD_TEXT = 126,      // string: extra HTML head text
  TI_SEAM_TEXT = 137,      // string: a seam include's reference text
  TI_SEAM_NUMBER = 201,    // value: a seam include's number
};

// One row of the item table.
struct TagItemInfo {
  uint8_t tag;
  uint16_t size;     // block size of the current layout; 0 = any length
  const char* name;  // for dumps and messages
};

// The row of a data item; null for a value item.
const TagItemInfo* uTagDataItem(uint8_t tag);

// Largest block one data item can carry.
constexpr size_t kTagMaxBlock = 0xFFFF;

class CTagWriter {
 public:
  // A value item.
  void WriteValue(uint8_t tag, uint16_t value);
  // A data item. False, writing nothing, when the block is longer than
  // kTagMaxBlock or the tag is not a data item.
  bool WriteData(uint8_t tag, std::span<const uint8_t> block);
  bool WriteString(uint8_t tag, std::string_view text);
  // A text of any length: the first piece under `firstTag`, the rest in
  // pieces under `moreTag`, each at most kTagMaxBlock bytes and never cutting
  // a UTF-8 character in two.
  void WriteLongString(uint8_t firstTag, uint8_t moreTag, std::string_view text);

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

  // Bytes an item takes, for callers that compute sizes up front.
  static constexpr size_t ValueSize() { return 3; }
  static constexpr size_t DataSize(size_t blockSize) { return 3 + blockSize; }

 private:
  void Header(uint8_t tag, uint16_t value);
  std::vector<uint8_t> bytes_;
};

class CTagReader {
 public:
  explicit CTagReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // The next item's tag and value (see the top of this file). False at the
  // end of the bytes or when the stream is cut short (then Failed()).
  bool ReadTag(uint8_t& tag, uint16_t& value);
  // The pending data item's block (empty after a value item), consumed.
  std::span<const uint8_t> ReadBlock();
  // Copies the pending block into `dst` and zeroes the rest of `dst`. A
  // block longer than `dst` is refused: false, and the item is passed over.
  bool ReadData(std::span<uint8_t> dst);
  // The pending block as a text.
  std::string ReadString();
  // Passes over the pending data item, if any.
  void Skip();

  bool Failed() const { return failed_; }
  size_t Position() const { return pos_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;          // start of the next item, or of the pending item's header
  bool pending_ = false;    // a data item's header has been read, its block not
  size_t pendingLength_ = 0;
  bool failed_ = false;
};
