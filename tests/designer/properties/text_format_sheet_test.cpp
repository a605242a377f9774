// The Format tab: numbering and format words, formatting every item through
// "<all>", the date section of a date item, and formatting not applied
// when another row is chosen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include "engine/intl.h"
#include "forms/box.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/property_sheet.h"
#include "tests/designer/properties/properties_fixture.h"

namespace proptest {
namespace {

// The tests work on two levels: the first checks the functions that turn list rows into flag words
// and back, the others drive the tab and compare what reaches the box. The formatting controls sit
// in a sheet of their own inside the Format page, so the tests fetch its pages by index and
// activate those they need.
class TextFormatSheet : public PropertiesTest {
 protected:
  // The source of the example date is shared by the whole process. Dropping it here keeps a date
  // fixed by one test out of the tests that follow.
  ~TextFormatSheet() override { desSetExampleDateSource({}); }
  static FBOXITEM FieldItem(uint16_t field) {
    FBOXITEM item;
    item.field = field;
    return item;
  }
  // A Qt list can have a current row without a selected one, so the row counts only while
  // something is selected. A missing list also gives -1.
  static int Row(CWnd& page, int id) {
    auto* list = page.GetDlgItemWidget<QListWidget>(id);
    return list && !list->selectedItems().isEmpty() ? list->currentRow() : -1;
  }
};

TEST_F(TextFormatSheet, NumberingAndFormatWordsBothWays) {
  // The position in the table is the row in the numbering list. Rows 3 and 5 are rows 2 and 4 with
  // 0x800 added, the lower-case forms. The extra 0x20 below must not disturb the way back to the
  // row.
  const uint16_t numbering[] = {0, 0x1, 0x2, 0x802, 0x400, 0xC00};
  for (int index = 0; index < 6; ++index) {
    EXPECT_EQ(desNumberingFlags(index), numbering[index]) << index;
    EXPECT_EQ(desNumberingIndex(numbering[index] | 0x20), index) << "continuous numbering aside: " << index;
  }
  // The word is a sum of bits: 0x9A is 0x2 for Number, 0x8 for omitting text, 0x10 for thousands
  // and 0x80 for the second negative style. Currency keeps only the omit bit, giving 0xC, and None
  // gives 0 whatever else is set.
  const struct {
    int format;
    bool omit;
    int negative;
    bool thousands, zero;
    uint16_t word;
  } numbers[] = {
      {0, true, 1, true, true, 0},       {1, false, 0, false, false, 0x4}, {1, true, 2, true, true, 0xC},
      {2, false, 0, false, false, 0x2},  {2, true, 1, true, false, 0x9A},  {2, false, 2, false, true, 0x122},
  };
  for (const auto& n : numbers) {
    EXPECT_EQ(desNumberFormatWord(n.format, n.omit, n.negative, n.thousands, n.zero), n.word) << n.format;
    EXPECT_EQ(desNumberFormatIndex(n.word), n.format) << std::hex << n.word;
  }
  const uint16_t dates[] = {0, 0x21, 0x11, 0x41};
  for (int format = 0; format < 4; ++format) {
    EXPECT_EQ(desDateFormatWord(format, false), dates[format]);
    // The second argument adds 0x08, as in 0x11 becoming 0x19, and the way back to the row has to
    // ignore that bit.
    EXPECT_EQ(desDateFormatIndex(desDateFormatWord(format, true)), format);
  }
  EXPECT_EQ(desDateFormatWord(2, true), 0x19);
}

TEST_F(TextFormatSheet, AllFormatsEveryItemAndTheBoxKeepsTheNumbering) {
  FORMDEF def = Books();
  // Three items make four rows, with the row for all of them at index 3, after the items.
  def.recordBoxes[0].m_items = {FieldItem(1), FieldItem(2), FieldItem(3)};
  auto s = OpenSurface(def);
  CBox* box = nullptr;
  for (CBox* b : Live(*s))
    if (b->m_items.size() == 3) box = b;
  ASSERT_NE(box, nullptr);
  CDesBoxPropertiesDlg& dlg = Open(*s, {box});
  CDesBoxTextFmtPage& format = dlg.PropertiesSheet().FormatPage();
  Turn(dlg, format);
  auto* list = format.GetDlgItemWidget<QListWidget>(3107);
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->item(3)->text(), "<all>");
  CDesBoxTextFmt& sheet = format.Formatting();
  CPropertyPage& numbering = *sheet.GetPage(0);
  platform::Choose(format, 3107, 3);
  platform::Choose(numbering, 1060, 3);  // i, ii, iii
  platform::Press(dlg, 3101);
  // The mask covers the numbering bits with the lower-case bit 0x800. The box's own copy is
  // compared without that bit, so 0x0802 on the items appears there as 0x0002.
  for (const FBOXITEM& item : box->m_items) EXPECT_EQ(item.itemFlags & 0x0C03, 0x0802) << "lower case kept";
  EXPECT_EQ(box->m_lineBreakFlags & 0x0403, 0x0002) << "the box's copy";

  platform::Choose(format, 3107, 1);
  platform::Choose(numbering, 1060, 4);  // A, B, C for the second item alone
  platform::Press(dlg, 3101);
  EXPECT_EQ(box->m_items[1].itemFlags & 0x0C03, 0x0400);
  EXPECT_EQ(box->m_items[0].itemFlags & 0x0C03, 0x0802);
  // The box carries a numbering only while its items agree. Once the second item differs, the copy
  // is cleared, although the other two still have theirs.
  EXPECT_EQ(box->m_lineBreakFlags & 0x0403, 0) << "no longer the box's numbering";

  CPropertyPage& added = *sheet.GetPage(3);
  sheet.SetActivePage(&added);
  platform::Choose(format, 3107, 3);
  EXPECT_EQ(added.GetDlgItemText(3558), "");
  platform::Type(added, 3558, "; ");
  platform::Type(added, 3555, "[");
  platform::Press(dlg, 3101);
  for (const FBOXITEM& item : box->m_items) {
    EXPECT_EQ(item.separator, "; ");
    EXPECT_EQ(item.beginText, "[");
  }
}

TEST_F(TextFormatSheet, NumbersShowExamplesInTheChosenFormat) {
  auto s = OpenSurface(Books());
  CBox* year = Field(*s, 3);
  CDesBoxPropertiesDlg& dlg = Open(*s, {year});
  CDesBoxTextFmtPage& format = dlg.PropertiesSheet().FormatPage();
  Turn(dlg, format);
  CPropertyPage& numbers = *format.Formatting().GetPage(2);
  format.Formatting().SetActivePage(&numbers);
  EXPECT_TRUE(Enabled(numbers, 1055));
  EXPECT_FALSE(Enabled(numbers, 1059)) << "a number field has no date section";
  platform::Choose(numbers, 1055, 1);  // Currency
  platform::Press(numbers, 1091);      // omit text
  // Going straight from Currency to Number keeps the omit setting. Passing through None, as the
  // end of this test does, resets it together with the decimals and the negative style.
  platform::Choose(numbers, 1055, 2);  // Number keeps it
  EXPECT_EQ(numbers.IsDlgButtonChecked(1091), 1);
  EXPECT_EQ(numbers.GetDlgItemText(3561), "0");
  platform::Type(numbers, 3561, "2");
  platform::Press(numbers, 3562);
  std::string expected;
  // The expected text comes from the same formatter with the flags the controls should have
  // produced, so the check does not depend on separators written into the test.
  intlFormatNumber(app, -1234.56, 0x2 | 0x8 | 0x10, 2, expected);
  EXPECT_EQ(numbers.GetDlgItemText(1088).toStdString(), expected);
  platform::Press(dlg, 3101);
  EXPECT_EQ(year->m_items[0].numberFlags, 0x2 | 0x8 | 0x10);
  EXPECT_EQ(year->m_items[0].decimals, 2);

  platform::Choose(numbers, 1055, 0);
  platform::Choose(numbers, 1055, 2);  // from None: decimals 0, leading minus, no omit
  EXPECT_EQ(numbers.GetDlgItemText(3561), "0");
  EXPECT_EQ(numbers.IsDlgButtonChecked(1091), 0);
  EXPECT_EQ(numbers.GetDlgItemWidget<QComboBox>(1056)->currentIndex(), 0);
}

TEST_F(TextFormatSheet, ADateItemShowsTheDateSectionWithTodaysExample) {
  // A fixed date makes the example text the same on whatever day the test runs.
  desSetExampleDateSource([] { return VDATE{2026, 3, 5}; });
  FORMDEF def = Books();
  def.recordBoxes[0].m_items = {FieldItem(6)};  // Date Added, an Automatic Date
  auto s = OpenSurface(def);
  CBox* box = Field(*s, 6);
  ASSERT_NE(box, nullptr);
  CDesBoxPropertiesDlg& dlg = Open(*s, {box});
  CDesBoxTextFmtPage& format = dlg.PropertiesSheet().FormatPage();
  Turn(dlg, format);
  CPropertyPage& numbers = *format.Formatting().GetPage(2);
  format.Formatting().SetActivePage(&numbers);
  EXPECT_FALSE(Enabled(numbers, 1055));
  EXPECT_TRUE(Enabled(numbers, 1059));
  platform::Choose(numbers, 1059, 2);  // Long
  std::string expected;
  intlFormatDate(app, VDATE{2026, 3, 5}, 0x11, expected);
  EXPECT_EQ(numbers.GetDlgItemText(1090).toStdString(), expected);
  platform::Press(dlg, 3101);
  EXPECT_EQ(box->m_items[0].numberFlags, 0x11);

  // With one item in the box, the row for all items is row 1. It offers the number section even
  // though its only item is a date.
  platform::Choose(format, 3107, 1);  // "<all>": the number section
  EXPECT_TRUE(Enabled(numbers, 1055));
  EXPECT_FALSE(Enabled(numbers, 1059));
}

TEST_F(TextFormatSheet, FormattingThatCannotBeAppliedKeepsItsRow) {
  FORMDEF def = Books();
  def.recordBoxes[0].m_items = {FieldItem(3), FieldItem(1)};
  auto s = OpenSurface(def);
  CBox* box = nullptr;
  for (CBox* b : Live(*s))
    if (b->m_items.size() == 2) box = b;
  CDesBoxPropertiesDlg& dlg = Open(*s, {box});
  CDesBoxTextFmtPage& format = dlg.PropertiesSheet().FormatPage();
  Turn(dlg, format);
  CPropertyPage& numbers = *format.Formatting().GetPage(2);
  format.Formatting().SetActivePage(&numbers);
  platform::Choose(numbers, 1055, 2);
  // The reply is queued before the typing because the letter is refused at once, while it is being
  // entered.
  boxes.answer(IDOK);
  platform::Type(numbers, 3561, "x");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot recognize this input as a number."});
  // Two replies are needed: Yes to the question, then OK to the complaint that the attempt to
  // apply brings up again. The row change is then given up and the typed text stays.
  boxes.answer(IDYES);  // apply the formatting first?
  boxes.answer(IDOK);
  platform::Choose(format, 3107, 1);
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Row(format, 3107), 0);
  EXPECT_EQ(numbers.GetDlgItemText(3561), "x");
  EXPECT_EQ(box->m_items[0].numberFlags, 0);

  // With No the pending formatting is dropped, so the selection can move on and the item still has
  // no number flags.
  boxes.answer(IDNO);  // drop it
  platform::Choose(format, 3107, 1);
  EXPECT_EQ(Row(format, 3107), 1);
  EXPECT_EQ(box->m_items[0].numberFlags, 0);
}

}  // namespace
}  // namespace proptest
