// Definitions in the older layouts are converted while they are read.
#include <gtest/gtest.h>

#include "engine/bytes.h"
#include "engine/objinfo_old.h"
#include "engine/tagged.h"
#include "forms/form_definition.h"

namespace {

constexpr int kDpi = 96;

// An older object reference: name and flags.
std::vector<uint8_t> OldReference(const std::string& name, uint16_t flags) {
  // The flags lie at 130 here. The converted reference keeps them at 276 and has 51 bytes for the
  // name instead of 31, so the helpers that read results back use other offsets than this one.
  CByteWriter w(kObjInfoOldSize);
  w.Text(0, 31, name);
  w.Text(31, 81, "an older object");
  w.U16(130, flags);
  return w.Bytes();
}

// Both readers take a reference that has already been converted. Given the block OldReference
// returns, they would read at offsets that mean something else there.
std::string NameOf(std::span<const uint8_t> packedReference) { return CByteReader(packedReference).Text(0, 51); }
uint16_t FlagsOf(std::span<const uint8_t> packedReference) { return CByteReader(packedReference).U16(276); }

// An older 44-byte field item: field 5 of the textbase linked through 2.
std::vector<uint8_t> OldFieldItem(uint16_t oldFlags, uint16_t webFlags) {
  // The fixed values differ from one another where they are compared later (5, 2, 0x0022, 3, 1 and
  // the colour), so a conversion that reads at a shifted offset fails. Only the flags at 30 and
  // the web flags at 38 vary between callers.
  CByteWriter w(FBOXITEM::kOldPackedSize);
  w.U8(0, ITEM_FIELD);
  w.U8(1, 5);
  w.U8(2, 2);
  w.U16(27, 0x0022);
  w.U8(29, 3);
  w.U16(30, oldFlags);
  w.U16(32, 1);
  w.U32(34, 0x00FF0000);
  w.U16(38, webFlags);
  return w.Bytes();
}

// The stream is put together by hand, because the writer produces only the current layout. One
// parse then has to turn the form record, the box record, its items and the HTML options into the
// same structures a current definition gives.
TEST(OlderDefinitions, FormRecordBoxRecordAndItemsAreConverted) {
  CByteWriter record(208);
  const auto ref = OldReference("Old form", 0x0101);
  record.Bytes(4, ref);
  record.U8(150, SORTK_FIELDS);  // older sort: one key, field 4 through link 2, reversed
  record.U8(151, 1);
  record.U16(154, 4);
  record.U8(156, 2);
  record.U8(157, SORTF_REVERSE);
  record.U16(196, 5);    // horizontal grid
  record.U16(198, 10);   // vertical grid
  record.U16(200, FORMO_DISPLAY);
  record.U8(203, 2);     // units
  record.U8(204, 4);
  record.U8(205, LAYOUT_FORM);
  record.U16(206, 7);    // record spacing

  CByteWriter box(54);
  box.U16(4, BOXA_RECORD);
  box.U16(6, 100);
  // Stored as a 16-bit two's complement number. The reader has to take it as signed: read as
  // unsigned it would be 65516, a box far down the form, and the repair to 0 expected below would
  // not happen.
  box.U16(8, static_cast<uint16_t>(-20));
  box.U16(10, 300);
  box.U8(12, 1);
  box.U8(13, 3);
  box.U16(14, LBL_ABOVE_LEFT);
  box.U16(16, 80);
  box.U16(18, BOXF_BORDER);
  box.U16(20, LBRK_NEWLINES_I);
  box.U8(22, ANCHOR_FORM);
  box.U16(23, 12);
  box.U16(33, 1);
  box.U32(35, 0x000080);
  box.U16(39, 4);
  box.U8(41, 1);
  box.U16(46, 0x06);  // older box web flags: file alternative text
  box.U16(52, 9);

  CByteWriter html(HTMLOPTIONS::kPackedSize);
  html.U8(8, HTMLW_C);  // version 1 kept the form colour here
  html.U32(15, RGB(1, 2, 3));

  // The order matters. The count right after the form record opens the record-area list, the count
  // after the box record opens that box's items, and the first list end closes only those items.
  // What follows up to the box end still belongs to the box, so its alternative text arrives after
  // both items and has to reach items already written before it.
  CTagWriter w;
  w.WriteData(TI_OLD_FORM, record.Bytes());
  w.WriteValue(TI_COUNT, 1);  // the record-area list, without its tag
  w.WriteData(TI_OLD_BOX, box.Bytes());
  w.WriteValue(TI_COUNT, 2);
  w.WriteData(TI_CONTENT_ITEM, OldFieldItem(0x0100, 0));
  w.WriteData(TI_CONTENT_ITEM, OldFieldItem(0x0040, 0));
  w.WriteValue(TI_LIST_END, 0);
  w.WriteString(TI_OLD_FILE_ALT, "cover image");
  w.WriteValue(TI_BOX_END, 0);
  w.WriteValue(TI_LIST_END, 0);
  w.WriteData(TI_HTML_OPTIONS, html.Bytes());
  w.WriteValue(TI_END, 0);

  const FORMDEF def = frmParseDefinition(w.Bytes(), FORMREADOPTS());
  EXPECT_EQ(def.version, 1);
  EXPECT_TRUE(def.olderVersion);
  const FORMFIELDS& form = def.form;
  EXPECT_EQ(NameOf(form.menuReference), "Old form");
  EXPECT_EQ(FlagsOf(form.menuReference), 0x0101);
  EXPECT_EQ(form.sort.keyCount, 1);
  // The key reads as field, link field, flags: 4 from offset 154, 2 from 156 and the reverse flag
  // from 157 of the form record.
  EXPECT_EQ(form.sort.keys[0], (SORTFLDID{4, 2, SORTF_REVERSE}));
  EXPECT_EQ(form.horizontalGrid, 5);
  EXPECT_EQ(form.verticalGrid, 10);
  EXPECT_EQ(form.recordSpacing, 7);
  EXPECT_EQ(form.horizontalUnits, 2);
  EXPECT_EQ(form.verticalUnits, 4);
  EXPECT_EQ(form.layoutKind, LAYOUT_FORM);
  // The colour moved into the form; older forms are written with HTML flag S.
  EXPECT_EQ(form.options, FORMO_DISPLAY | FORMO_BACKGROUND);
  EXPECT_EQ(form.backgroundColor, RGB(1, 2, 3));
  // Only HTMLW_C was stored. HTMLW_S is added during conversion, so a form converted and saved
  // does not have the same web flags as its source.
  EXPECT_EQ(form.htmlOptions.WebFlags(), HTMLW_C | HTMLW_S);

  ASSERT_EQ(def.recordBoxes.size(), 1u);
  const BOXDEF& b = def.recordBoxes[0];
  EXPECT_EQ(b.m_kind, BOXK_FIELD);
  EXPECT_EQ(b.m_area, BOXA_RECORD);
  EXPECT_EQ(b.m_left, 100);
  EXPECT_EQ(b.m_top, 0);  // above the form without anchors: repaired
  EXPECT_EQ(def.readFlags & FREAD_REPAIRED, FREAD_REPAIRED);
  EXPECT_EQ(b.m_width, 300);
  EXPECT_EQ(b.m_minLines, 1);
  EXPECT_EQ(b.m_maxLines, 3);
  EXPECT_EQ(b.m_labelFlags, LBL_ABOVE_LEFT);
  EXPECT_EQ(b.m_labelWidth, 80);
  EXPECT_EQ(b.m_flags, BOXF_BORDER);
  EXPECT_EQ(b.m_lineBreakFlags, LBRK_NEWLINES_I);
  EXPECT_EQ(b.m_anchorMode, ANCHOR_FORM);
  EXPECT_EQ(b.m_indent, 12);
  EXPECT_EQ(b.m_labelFont, 1);
  EXPECT_EQ(b.m_labelColor, 0x000080u);
  EXPECT_EQ(b.m_tabOrder, 4);
  EXPECT_EQ(b.m_tabSkip, 1);
  EXPECT_EQ(b.m_webFlags, 0x06);
  EXPECT_EQ(b.m_dropListCount, 9);
  ASSERT_EQ(b.m_items.size(), 2u);
  EXPECT_EQ(b.m_items[0].field, 5);
  EXPECT_EQ(b.m_items[0].linkField, 2);
  EXPECT_EQ(b.m_items[0].numberFlags, 0x0022);
  EXPECT_EQ(b.m_items[0].decimals, 3);
  EXPECT_EQ(b.m_items[0].font, 1);
  EXPECT_EQ(b.m_items[0].color, 0x00FF0000u);
  // The first rule that applies gives each item its web bit: the older
  // item flag 0x100 comes before the box's flags, which come before 0x40.
  EXPECT_EQ(b.m_items[0].webFlags, 0x40);
  EXPECT_EQ(b.m_items[1].webFlags, 0x06);
  // The 0x0100 written for this item has become a web bit and must not stay behind in the item
  // flags as well.
  EXPECT_EQ(b.m_items[0].itemFlags, 0);
  // The box-wide alternative text goes to every item.
  EXPECT_EQ(b.m_items[0].fileAltText, "cover image");
  EXPECT_EQ(b.m_items[1].fileAltText, "cover image");
}

TEST(OlderDefinitions, OlderItemsMoveTheirHtmlOptionsIntoWebFlagsByTheFirstRuleThatApplies) {
  struct Case {
    // The first two columns go in, the last two are expected. The rows fix the order of the rules:
    // box flag 0x01 wins over item flag 0x0200, which wins over 0x0100. The item flags 0x0040 to
    // 0x0200 are removed even when another rule decides, as in the first row, while others stay:
    // 0x0100 with 0x1001 gives web flag 0x0040 and leaves 0x1001.
    uint16_t boxWeb, oldFlags, webFlags, itemFlags;
  } const cases[] = {
      {0x01, 0x0200, 0x0001, 0x0000},
      {0x00, 0x0200 | 0x0100, 0x0200, 0x0000},
      {0x00, 0x0100 | 0x1001, 0x0040, 0x1001},
      {0x02, 0x0000, 0x0002, 0x0000},
      {0x06, 0x0040, 0x0006, 0x0000},
      {0x00, 0x0040 | 0x0080, 0x0080, 0x0000},
      {0x00, 0x0080, 0x0100, 0x0000},
      {0x08, 0x0000, 0x0008, 0x0000},
      {0x28, 0x0000, 0x0028, 0x0000},
      {0x10, 0x0000, 0x0010, 0x0000},
      {0x30, 0x0000, 0x0030, 0x0000},
      {0x00, 0x0003, 0x0000, 0x0003},
  };
  for (const Case& c : cases) {
    FBOXITEM item;
    // The item's own web flags are written as 0, so the result can come only from the older item
    // flags and the box flags passed beside the block. Calling UnpackOld directly keeps the parser
    // out of the comparison.
    item.UnpackOld(OldFieldItem(c.oldFlags, 0), c.boxWeb);
    // The message gives both inputs in hexadecimal, which is enough to find the failing row.
    EXPECT_EQ(item.webFlags, c.webFlags) << std::hex << c.boxWeb << " " << c.oldFlags;
    EXPECT_EQ(item.itemFlags, c.itemFlags) << std::hex << c.boxWeb << " " << c.oldFlags;
  }
}

// No older form record is present here: the blocks come under separate tags, and the definition
// must still be reported as an older one.
TEST(OlderDefinitions, FontsReferencesAndSortOfOlderSizes) {
  CByteWriter font(52);
  font.U16(0, static_cast<uint16_t>(-19));
  font.U16(8, 700);
  font.U8(10, 1);
  font.U8(13, 238);
  font.Text(18, 32, "Old Face");
  CByteWriter sort(SORTDESC_old::kPackedSize);
  sort.U8(0, SORTK_FIELDS);
  sort.U8(1, 2);
  // Two keys and one alternate. Keys take four bytes each from offset 4: field at +0, link at +2,
  // flags at +3, so the flag at 11 belongs to the second key at 8. The alternates begin at 24,
  // which leaves room for five keys (4 + 5 * 4).
  sort.U8(2, 1);
  sort.U16(4, 3);
  sort.U16(8, 6);
  sort.U8(11, SORTF_EMPTIES_LAST);
  sort.U16(24, 9);

  CTagWriter w;
  // The layout kind has to come before the reference, since a menu reference is kept only when the
  // form is already known to be a menu screen.
  w.WriteValue(TI_LAYOUT_KIND, LAYOUT_MENU_SCREEN);
  w.WriteData(TI_MENU_REFERENCE, OldReference("Main menu", 0x0002));
  w.WriteData(TI_SORT, sort.Bytes());
  w.WriteValue(TI_FONT_TABLE, 0);
  w.WriteValue(TI_COUNT, 1);
  w.WriteData(TI_FONT, font.Bytes());
  w.WriteValue(TI_END, 0);

  const FORMDEF def = frmParseDefinition(w.Bytes(), FORMREADOPTS());
  EXPECT_TRUE(def.olderVersion);
  EXPECT_EQ(NameOf(def.form.menuReference), "Main menu");
  EXPECT_EQ(FlagsOf(def.form.menuReference), 0x0002);
  const SORTDESC& s = def.form.sort;
  EXPECT_EQ(s.keyCount, 2);
  EXPECT_EQ(s.alternateCount, 1);
  EXPECT_EQ(s.keys[0], (SORTFLDID{3, 0, 0}));
  EXPECT_EQ(s.keys[1], (SORTFLDID{6, 0, SORTF_EMPTIES_LAST}));
  EXPECT_EQ(s.alternates[0], (SORTFLDID{9, 0, 0}));
  ASSERT_EQ(def.form.fonts.size(), 1u);
  EXPECT_EQ(def.form.fonts[0].lfHeight, -19);
  EXPECT_EQ(def.form.fonts[0].lfWeight, 700);
  EXPECT_EQ(def.form.fonts[0].lfItalic, 1);
  EXPECT_EQ(def.form.fonts[0].lfCharSet, 238);
  EXPECT_EQ(def.form.fonts[0].lfFaceName, "Old Face");
}

// An older web settings block of the 1637-byte layout.
std::vector<uint8_t> OldWebBlock(size_t length, size_t switchesAt, size_t referencesAt) {
  // The three sizes and offsets are parameters because the older blocks differ only in where the
  // references and the switches lie; the settings at 10 to 12 and the first text at 13 are in the
  // same place in each.
  CByteWriter w(length);
  w.U8(10, 1);
  w.U8(11, 2);
  w.U8(12, 3);
  w.Text(13, 260, "first text");
  for (size_t i = 0; i < 7; ++i) {
    // Each record is one byte of its own followed by an older reference, 135 bytes in all. 810 is
    // 6 * 135, so the seventh record follows the sixth without a gap.
    const size_t at = i < 6 ? referencesAt + i * 135 : referencesAt + 810;
    w.U8(at, static_cast<uint8_t>(0x10 + i));
    // The third reference carries 0x1000, the flag of a reference that is not set, to show that
    // conversion keeps the flags of each reference apart and unchanged.
    w.Bytes(at + 1, OldReference("form " + std::to_string(i), i == 2 ? 0x1000 : 0x0001));
  }
  w.U16(switchesAt, 0x0005);
  return w.Bytes();
}

WEBPUBSETTINGS Converted(const std::vector<uint8_t>& block) {
  // Conversion starts from default settings each time, so two results can be compared as whole
  // objects and differ only through their blocks.
  WEBPUBSETTINGS web;
  web.ConvertOlder(block);
  return web;
}

TEST(OlderDefinitions, OlderWebBlocksCarryTheirSettingsAndReferences) {
  // The switches at 1635 are the last two bytes of the 1637-byte block. This result is also the
  // yardstick for the shorter block further down.
  const WEBPUBSETTINGS full = Converted(OldWebBlock(1637, 1635, 533));
  const auto& b = full.bytes;
  EXPECT_EQ(b[10], 1);
  EXPECT_EQ(b[12], 3);
  EXPECT_EQ(CByteReader(b).Text(13, 260), "first text");
  for (size_t i = 0; i < 7; ++i) {
    // Records are 285 bytes apart after conversion, as the reference inside has grown. 2243 is 533
    // + 6 * 285, so the seventh again follows directly. The byte in front of each reference moves
    // along with it, hence the + 1 below.
    const size_t at = i < 6 ? 533 + i * 285 : 2243;
    EXPECT_EQ(b[at], 0x10 + i);
    const auto ref = std::span(b).subspan(at + 1, kObjInfoPackedSize);
    EXPECT_EQ(NameOf(ref), "form " + std::to_string(i));
    EXPECT_EQ(FlagsOf(ref), i == 2 ? 0x1000 : 0x0001);
  }
  // The switches move from 1635 to 2835, behind the longer references.
  EXPECT_EQ(CByteReader(b).U16(2835), 0x0005);

  // The 1629-byte block had its switches 8 bytes earlier.
  EXPECT_EQ(Converted(OldWebBlock(1629, 1627, 533)), full);
  // The oldest blocks had their references from 281 on and no list
  // switches; the second text then starts empty.
  const WEBPUBSETTINGS oldest = Converted(OldWebBlock(1377, 1370, 281));
  // The second text covers 273 to 532, and in the oldest block the references already begin at
  // 281. Copying that range unchanged would turn the first reference into text.
  EXPECT_EQ(CByteReader(oldest.bytes).Text(273, 260), "");
  EXPECT_EQ(NameOf(std::span(oldest.bytes).subspan(533 + 1, kObjInfoPackedSize)), "form 0");
  EXPECT_EQ(NameOf(std::span(oldest.bytes).subspan(2243 + 1, kObjInfoPackedSize)), "form 6");
  // Too short to hold anything moves nothing and reads nothing past it.
  EXPECT_EQ(Converted(std::vector<uint8_t>(100, 0)).bytes[2835], 0);
}

TEST(OlderDefinitions, OlderMenuLinesBecomeFullRecords) {
  // The shorter record has room for one reference, at 1040. Which of the line's elements it stands
  // for is not stored beside it but follows from the action at 1174.
  CByteWriter line(MenuLineEx::kMenuLineSize);
  line.Text(0, 260, "catalogue.cba");
  line.Text(780, 260, "books.bmp");
  line.Bytes(1040, OldReference("Search by title", 0x0001));
  line.U8(1174, MLACT_QUERY);
  line.Text(1176, 51, "New books");

  CByteWriter ex(MenuLineEx::kOldPackedSize);
  ex.Text(0, 260, "other.cbm");
  ex.Text(1040, 260, "icons");
  // The longer record has a place for each element, 134 bytes apart. From 1694 to the action at
  // 2498 are 804 bytes, six such references.
  for (size_t i = 0; i < MLINIT_COUNT; ++i) ex.Bytes(1694 + i * 134, OldReference("element " + std::to_string(i), 1));
  ex.U8(2498, MLACT_WINDOW);
  ex.U8(2499, 3);

  // Wraps one menu-line block in the smallest definition that can hold it. The box type is written
  // before the block because the same bytes are converted differently for different types. The
  // checks inside are EXPECT and not ASSERT, since a fatal assertion can stand only in a function
  // that returns nothing.
  auto readBox = [](uint16_t type, const std::vector<uint8_t>& block) {
    CTagWriter w;
    w.WriteValue(TI_RECORD_BOXES, 0);
    w.WriteValue(TI_COUNT, 1);
    w.WriteValue(TI_BOX_KIND, BOXK_FIELD);
    w.WriteValue(TI_BOX_TYPE, type);
    w.WriteData(TI_MENU_LINE, block);
    w.WriteValue(TI_BOX_END, 0);
    w.WriteValue(TI_LIST_END, 0);
    w.WriteValue(TI_END, 0);
    const FORMDEF def = frmParseDefinition(w.Bytes(), FORMREADOPTS());
    EXPECT_TRUE(def.olderVersion);
    EXPECT_EQ(def.recordBoxes.size(), 1u);
    EXPECT_EQ(def.recordBoxes[0].m_kindPart, KINDPART_MENU);
    // Returns a copy, as the definition that owns the line ends with this call.
    return *def.recordBoxes[0].m_menuLine;
  };

  // The query action puts the single reference into the query-screen element, and the other
  // elements keep the flag of an unset reference.
  const MenuLineEx textbaseLine = readBox(BOXT_TB_MENU, line.Bytes());
  EXPECT_EQ(textbaseLine.targetFile, "catalogue.cba");
  EXPECT_EQ(textbaseLine.iconFile, "books.bmp");
  EXPECT_EQ(textbaseLine.initialAction, MLACT_QUERY);
  EXPECT_EQ(textbaseLine.queryName, "New books");
  EXPECT_EQ(NameOf(textbaseLine.initial[MLINIT_QUERY_SCREEN]), "Search by title");
  EXPECT_EQ(FlagsOf(textbaseLine.initial[MLINIT_DISPLAY]), 0x1000);  // not set
  // A menu-screen box's older line names a menu file: no textbase elements.
  const MenuLineEx menuLine = readBox(BOXT_MENU_SCREEN, line.Bytes());
  EXPECT_EQ(menuLine.targetFile, "catalogue.cba");
  // The block still says MLACT_QUERY, but without textbase elements there is nothing for the
  // action to open, so it is dropped together with the reference.
  EXPECT_EQ(menuLine.initialAction, MLACT_NONE);
  EXPECT_EQ(FlagsOf(menuLine.initial[MLINIT_QUERY_SCREEN]), 0x1000);

  const MenuLineEx exLine = readBox(BOXT_TB_MENU, ex.Bytes());
  EXPECT_EQ(exLine.targetFile, "other.cbm");
  EXPECT_EQ(exLine.iconDir, "icons");
  EXPECT_EQ(exLine.initialAction, MLACT_WINDOW);
  EXPECT_EQ(exLine.actionArgument, 3);
  // Numbered names show that each reference lands in the element with its own index and that none
  // is shifted or repeated.
  for (size_t i = 0; i < MLINIT_COUNT; ++i) EXPECT_EQ(NameOf(exLine.initial[i]), "element " + std::to_string(i));
}

}  // namespace
