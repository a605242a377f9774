// Definitions cut short, items of wrong sizes and lists that do not add
// up: the reader takes what it can, never reads past the bytes or an item,
// and goes on with the next item.
#include <gtest/gtest.h>

#include "engine/tagged.h"
#include "tests/forms/form_fixture.h"

namespace {

using namespace forms_test;

TEST(DefinitionBounds, EveryCutOfADefinitionReadsAsFarAsItGoes) {
  const FORMFIELDS form = SampleFormFields(40);
  CBoxList records(BOXLIST_RECORD), margin(BOXLIST_MARGIN);
  SampleBoxes(records, margin);
  const auto full = frmWriteFormDefinition(form, records, margin, kDpi);
  const FORMDEF whole = frmParseDefinition(full, FORMREADOPTS());

  for (size_t cut = 0; cut < full.size(); ++cut) {
    // Exactly the bytes before the cut, so that reading on would leave them.
    const std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<ptrdiff_t>(cut));
    const FORMDEF def = frmParseDefinition(part, FORMREADOPTS());
    ASSERT_LE(def.recordBoxes.size(), whole.recordBoxes.size()) << cut;
    ASSERT_LE(def.marginBoxes.size(), whole.marginBoxes.size()) << cut;
    ASSERT_LE(def.form.script.size(), whole.form.script.size()) << cut;
    for (size_t i = 0; i < def.recordBoxes.size(); ++i)
      for (uint16_t anchor : def.recordBoxes[i].anchors) ASSERT_LT(anchor, def.recordBoxes.size()) << cut;
  }
}

// A definition holding one item of a given size, then a marker that shows
// whether reading went on at the right place. Box items sit in a box whose
// name follows them.
std::vector<uint8_t> WithItem(uint8_t tag, size_t size, bool inBox, uint8_t layoutKind = LAYOUT_FORM) {
  std::vector<uint8_t> block(size);
  for (size_t i = 0; i < size; ++i) block[i] = static_cast<uint8_t>(i + 1);
  CTagWriter w;
  w.WriteValue(TI_LAYOUT_KIND, layoutKind);
  if (inBox) {
    w.WriteValue(TI_RECORD_BOXES, 0);
    w.WriteValue(TI_COUNT, 1);
    if (tag != TI_OLD_BOX) w.WriteValue(TI_BOX_KIND, BOXK_FIELD);  // an older box starts with its record
    if (tag == TI_CONTENT_ITEM) w.WriteValue(TI_COUNT, 1);
  }
  EXPECT_TRUE(w.WriteData(tag, block));
  if (inBox) {
    if (tag == TI_CONTENT_ITEM) w.WriteValue(TI_LIST_END, 0);
    w.WriteString(TI_BOX_NAME, "after");
    w.WriteValue(TI_BOX_END, 0);
    w.WriteValue(TI_LIST_END, 0);
  }
  w.WriteString(TI_HEAD_TEXT, "after");
  w.WriteValue(TI_END, 0);
  return w.Take();
}

TEST(DefinitionBounds, ItemsOfEverySizeAreReadWithinThemselves) {
  struct Case {
    uint8_t tag;
    size_t size;  // of the current layout
    bool inBox;
  } const cases[] = {
      {TI_OLD_FORM, 208, false},         {TI_OLD_BOX, 54, true},          {TI_CONTENT_ITEM, 46, true},
      {TI_PAGE_SETUP, 16, false},        {TI_MENU_LINE, 3601, true},      {TI_HTML_OPTIONS, 23, false},
      {TI_FONT, 66, false},              {TI_WEB_SETTINGS, 2837, false},  {TI_LABEL_COLOR, 4, true},
      {TI_BACKGROUND_COLOR, 4, true},    {TI_MENU_REFERENCE, 284, false}, {TI_SORT, 74, false},
      {TI_FORM_COLOR, 4, false},
  };
  for (const Case& c : cases) {
    for (size_t size : {size_t{0}, size_t{1}, c.size - 1, c.size, c.size + 1, size_t{1629}, size_t{65535}}) {
      for (uint8_t layout : {LAYOUT_FORM, LAYOUT_MENU_SCREEN}) {
        const FORMDEF def = frmParseDefinition(WithItem(c.tag, size, c.inBox, layout), FORMREADOPTS());
        // An older form record takes the record-area list with it.
        if (c.tag == TI_OLD_FORM) continue;
        EXPECT_EQ(def.form.headText, "after") << int(c.tag) << " " << size;
        if (c.inBox) {
          ASSERT_EQ(def.recordBoxes.size(), 1u) << int(c.tag) << " " << size;
          EXPECT_EQ(def.recordBoxes[0].m_name, "after") << int(c.tag) << " " << size;
        }
      }
    }
  }
}

TEST(DefinitionBounds, OversizedItemsGiveTheirFirstBytes) {
  const FORMDEF page = frmParseDefinition(WithItem(TI_PAGE_SETUP, 40, false), FORMREADOPTS());
  EXPECT_EQ(page.form.pageSetup.pageHeight, 0x0403);
  EXPECT_EQ(page.form.pageSetup.firstPage, 0x100F);
  const FORMDEF colour = frmParseDefinition(WithItem(TI_LABEL_COLOR, 9, true), FORMREADOPTS());
  EXPECT_EQ(colour.recordBoxes[0].m_labelColor, 0x04030201u);
  const FORMDEF line = frmParseDefinition(WithItem(TI_MENU_LINE, 5000, true), FORMREADOPTS());
  ASSERT_TRUE(line.recordBoxes[0].m_menuLine);
  EXPECT_EQ(line.recordBoxes[0].m_menuLine->initialAction, static_cast<uint8_t>(3548 + 1));
  // A short colour is as far as it goes: nothing.
  const FORMDEF shortColour = frmParseDefinition(WithItem(TI_FORM_COLOR, 2, false), FORMREADOPTS());
  EXPECT_EQ(shortColour.form.backgroundColor, 0u);
}

TEST(DefinitionBounds, CountsThatDoNotMatchTheItems) {
  CTagWriter w;
  w.WriteValue(TI_LAYOUT_KIND, LAYOUT_FORM);
  // A list that says five boxes and holds two; the second box's anchors
  // name a box that is not there, the box itself, and (third) the first.
  w.WriteValue(TI_RECORD_BOXES, 0);
  w.WriteValue(TI_COUNT, 5);
  w.WriteValue(TI_BOX_KIND, BOXK_FIELD);
  w.WriteValue(TI_BOX_TOP, static_cast<uint16_t>(-3));
  w.WriteValue(TI_ANCHORS, 0);
  w.WriteValue(TI_COUNT, 1);
  w.WriteValue(TI_ANCHOR, 1);  // each box anchored to the other: a circle
  w.WriteValue(TI_LIST_END, 0);
  w.WriteValue(TI_BOX_END, 0);
  w.WriteValue(TI_BOX_KIND, BOXK_FIELD);
  w.WriteValue(TI_ANCHORS, 0);
  w.WriteValue(TI_COUNT, 3);
  w.WriteValue(TI_ANCHOR, 9);
  w.WriteValue(TI_ANCHOR, 1);
  w.WriteValue(TI_ANCHOR, 0);
  w.WriteValue(TI_LIST_END, 0);
  w.WriteValue(TI_BOX_END, 0);
  w.WriteValue(TI_LIST_END, 0);
  // A font table that says three fonts and holds one.
  w.WriteValue(TI_FONT_TABLE, 0);
  w.WriteValue(TI_COUNT, 3);
  w.WriteData(TI_FONT, std::vector<uint8_t>(66, 0));
  w.WriteString(TI_HEAD_TEXT, "after");
  w.WriteValue(TI_END, 0);

  const FORMDEF def = frmParseDefinition(w.Bytes(), FORMREADOPTS());
  ASSERT_EQ(def.recordBoxes.size(), 2u);
  // The circle is broken where the walk closes it, the rest dropped.
  EXPECT_EQ(def.recordBoxes[0].anchors, std::vector<uint16_t>{1});
  EXPECT_TRUE(def.recordBoxes[1].anchors.empty());
  EXPECT_EQ(def.recordBoxes[0].m_top, -3);  // it still hangs below the second box
  EXPECT_EQ(def.recordBoxes[1].m_top, 0);
  EXPECT_EQ(def.readFlags, FREAD_REPAIRED);
  EXPECT_EQ(def.form.fonts.size(), 1u);
  EXPECT_EQ(def.form.headText, "after");
}

TEST(DefinitionBounds, UnknownItemsArePassedOver) {
  CTagWriter w;
  w.WriteValue(TI_LAYOUT_KIND, LAYOUT_FORM);
  w.WriteValue(250, 0xFFFF);  // an unknown value item
  w.WriteData(TI_OLD_45, std::vector<uint8_t>(300, 0x07));
  // An older nested list: two entries of one and two items.
  w.WriteValue(TI_OLD_LISTS, 0);
  w.WriteValue(TI_COUNT, 2);
  w.WriteValue(TI_OLD_LIST_ENTRY, 0);
  w.WriteValue(TI_COUNT, 1);
  w.WriteValue(TI_OLD_LIST_ITEM, 0);
  w.WriteValue(TI_OLD_LIST_ENTRY, 0);
  w.WriteValue(TI_COUNT, 2);
  w.WriteValue(TI_OLD_LIST_ITEM, 0);
  w.WriteValue(TI_OLD_LIST_ITEM, 0);
  w.WriteValue(TI_H_GRID, 8);
  w.WriteValue(TI_END, 0);
  w.WriteString(TI_HEAD_TEXT, "past the end");

  const FORMDEF def = frmParseDefinition(w.Bytes(), FORMREADOPTS());
  EXPECT_EQ(def.form.horizontalGrid, 8);
  EXPECT_EQ(def.form.headText, "");
}

}  // namespace
