// The box-contents sheet: the page each kind of item is shown on, and the
// items its pages build.
#include <gtest/gtest.h>

#include <QListWidget>

#include "forms/box.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/property_sheet.h"
#include "tests/designer/properties/properties_fixture.h"

namespace proptest {
namespace {

// Checks the contents pages of a box's properties dialog in both directions. The first test gives
// a box one item of each sort, picks them in turn in the item list and expects the sheet to turn
// to the matching page with the item's value on it. The second works the pages themselves and
// reads what each press of button 3108 appends to the box's m_items. Both drive controls by
// numeric id, and their steps build on each other: a page or list position left by one step is
// what the next one starts from.
class BoxContentsSheet : public PropertiesTest {
 protected:
  static FBOXITEM Item(uint8_t type, uint8_t kind = 0, uint8_t level = 0, std::string text = {}) {
    FBOXITEM item;
    item.type = type;
    item.field = type == ITEM_FIELD ? 2 : 0;
    item.varKind = kind;
    item.varLevel = level;
    item.text = std::move(text);
    return item;
  }
  // Gives -1 unless a row is really selected, because a QListWidget can keep a current row with
  // nothing selected.
  static int Row(CWnd& page, int id) {
    auto* list = page.GetDlgItemWidget<QListWidget>(id);
    return list && !list->selectedItems().isEmpty() ? list->currentRow() : -1;
  }
};

TEST_F(BoxContentsSheet, EachItemIsShownOnThePageOfItsKind) {
  FORMDEF def = Books();
  // The order here fixes the list rows used in the cases below, so an item added or moved means
  // renumbering them.
  def.recordBoxes[0].m_items = {Item(ITEM_FIELD),          Item(ITEM_VARIABLE, VAR_SORT_KEY, 2),
                                Item(ITEM_VARIABLE, VAR_RECORD_NUMBER), Item(ITEM_TEXT, 0, 0, "fixed"),
                                Item(ITEM_PROMPT, 0, 0, "asked"), Item(ITEM_CALC, 0, 0, "1 + 1"),
                                Item(ITEM_SETS)};
  auto s = OpenSurface(def);
  CBox* box = nullptr;
  // The box is recognised by its seven items, so this number must follow the length of the list
  // above.
  for (CBox* b : Live(*s))
    if (b->m_items.size() == 7) box = b;
  ASSERT_NE(box, nullptr);
  CDesBoxPropertiesDlg& d = Open(*s, {box});
  CDesBoxContentPage& contents = d.PropertiesSheet().ContentsPage();
  CDesBoxContentsSheet& sheet = contents.Contents();
  // List rows count from 0 while fields and sort levels count from 1: field 2 and level 2 both
  // appear as row 1. The last case relies on the one before it, since the sets item leaves page 4
  // and its "1 + 1" untouched.
  const struct {
    int row;
    int page;        // index in the sheet
    int control;     // what the page shows the item by
    QString shown;   // a text, or the row of a list ("row N")
  } cases[] = {
      {0, 0, 3501, "row 1"},  // Author
      {1, 1, 3509, "row 1"},  // Level 2
      {2, 2, 3201, "row 3"},  // RECORD NUMBER
      {3, 3, 3203, "fixed"},
      {4, 3, 3203, "asked"},
      {5, 4, 3200, "1 + 1"},
      {6, 4, 3200, "1 + 1"},  // the sets item: no page of its own, the sheet stays
  };
  for (const auto& c : cases) {
    platform::Choose(contents, 3107, c.row);
    EXPECT_EQ(sheet.GetActiveIndex(), c.page) << "row " << c.row;
    CPropertyPage* page = sheet.GetPage(c.page);
    // "row 3" is compared as the number after its four-character prefix, here 3; other values are
    // compared as text.
    if (c.shown.startsWith("row "))
      EXPECT_EQ(Row(*page, c.control), c.shown.mid(4).toInt()) << "row " << c.row;
    else
      EXPECT_EQ(page->GetDlgItemText(c.control), c.shown) << "row " << c.row;
  }
  // Fixed and prompted texts share page 3 and control 3203, so only the radio buttons tell them
  // apart.
  platform::Choose(contents, 3107, 4);
  EXPECT_EQ(sheet.GetPage(3)->IsDlgButtonChecked(1066), 1) << "prompted text";
  platform::Choose(contents, 3107, 3);
  EXPECT_EQ(sheet.GetPage(3)->IsDlgButtonChecked(1065), 1) << "fixed text";
}

TEST_F(BoxContentsSheet, TextsAreCutToTheirLimitsAndFormulasChecked) {
  auto s = OpenSurface(Books());
  CBox* title = Field(*s, 1);
  CDesBoxPropertiesDlg& dlg = Open(*s, {title});
  CDesBoxContentsSheet& sheet = dlg.PropertiesSheet().ContentsPage().Contents();
  CPropertyPage& text = *sheet.GetPage(3);
  sheet.SetActivePage(&text);
  platform::Press(text, 1066);
  // The limit depends on the kind chosen: 150 characters are cut to 100 for a prompt, and 5000 to
  // 4096 for a fixed text below.
  platform::Type(text, 3203, QString(150, QLatin1Char('p')));
  platform::Press(text, 3108);
  // The size is asserted first because indexing past the end of m_items would be undefined.
  ASSERT_EQ(title->m_items.size(), 2u);
  EXPECT_EQ(title->m_items[1].type, ITEM_PROMPT);
  EXPECT_EQ(title->m_items[1].text.size(), 100u);

  sheet.SetActivePage(&text);
  platform::Press(text, 1065);
  platform::Type(text, 3203, QString(5000, QLatin1Char('f')));
  platform::Press(text, 3108);
  ASSERT_EQ(title->m_items.size(), 3u);
  EXPECT_EQ(title->m_items[2].type, ITEM_TEXT);
  EXPECT_EQ(title->m_items[2].text.size(), 4096u);

  sheet.SetActivePage(&text);
  platform::Type(text, 3203, "");
  platform::Press(text, 3108);
  ASSERT_EQ(title->m_items.size(), 4u) << "an empty text is a text";
  EXPECT_EQ(title->m_items[3].text, "");

  CPropertyPage& calculations = *sheet.GetPage(4);
  sheet.SetActivePage(&calculations);
  platform::Type(calculations, 3200, "");
  platform::Press(calculations, 3108);
  EXPECT_EQ(title->m_items.size(), 4u) << "an empty formula is none";
  platform::Type(calculations, 3200, "1 +");
  // The answer is queued before the press, since the message comes up while the press is being
  // handled.
  boxes.answer(IDOK);
  platform::Press(calculations, 3108);
  EXPECT_EQ(Messages().size(), 1u) << "the engine's error";
  EXPECT_EQ(title->m_items.size(), 4u);
  EXPECT_EQ(calculations.GetDlgItemText(3200), "1 +") << "left for correction";
  platform::Type(calculations, 3200, "2 * 21");
  platform::Press(calculations, 3108);
  ASSERT_EQ(title->m_items.size(), 5u);
  EXPECT_EQ(title->m_items[4].type, ITEM_CALC);
  EXPECT_EQ(title->m_items[4].text, "2 * 21");
  EXPECT_GE(title->m_items[4].runNumber, 1);

  CPropertyPage& variables = *sheet.GetPage(2);
  sheet.SetActivePage(&variables);
  platform::Choose(variables, 3201, 3);
  platform::Press(variables, 3108);
  ASSERT_EQ(title->m_items.size(), 6u);
  EXPECT_EQ(title->m_items[5].varKind, VAR_RECORD_NUMBER);
  CPropertyPage& sortKeys = *sheet.GetPage(1);
  sheet.SetActivePage(&sortKeys);
  // Row 2 counts from 0, so the new item gets level 3.
  platform::Choose(sortKeys, 3509, 2);
  platform::Press(sortKeys, 3108);
  ASSERT_EQ(title->m_items.size(), 7u);
  EXPECT_EQ(title->m_items[6].varKind, VAR_SORT_KEY);
  EXPECT_EQ(title->m_items[6].varLevel, 3);
}

}  // namespace
}  // namespace proptest
