// The Contents page of the field-box dialog and its Fields page: adding,
// replacing, deleting and moving content items at once, and typed text
// that is not yet added.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>

#include "forms/box.h"
#include "platform/framework/dialog_responder.h"
#include "tests/designer/properties/properties_fixture.h"

namespace proptest {
namespace {

// The helpers look at both ends of the dialog: Fields() reads the items of the box itself, Row()
// and Rows() the list widgets on a page. A test that checks both can tell an item changed in the
// box from one changed only on the screen.
class FieldBoxDialog : public PropertiesTest {
 protected:
  static std::vector<uint16_t> Fields(const CBox* box) {
    std::vector<uint16_t> fields;
    for (const FBOXITEM& item : box->m_items) fields.push_back(item.field);
    return fields;
  }
  // A QListWidget can have a current row while nothing is selected, so the selection is tested
  // first. The result -1 stands both for no selection and for a page without that list.
  static int Row(CWnd& page, int id) {
    auto* list = page.GetDlgItemWidget<QListWidget>(id);
    return list && !list->selectedItems().isEmpty() ? list->currentRow() : -1;
  }
  // The id must belong to a list on this page: there is no -1 for a missing one, as there is in
  // Row().
  static int Rows(CWnd& page, int id) { return page.GetDlgItemWidget<QListWidget>(id)->count(); }
};

TEST_F(FieldBoxDialog, AddPutsTheFieldsOneAfterTheOtherAndReplaceOverwrites) {
  auto s = OpenSurface(Books());
  CBox* title = Field(*s, 1);
  CDesBoxPropertiesDlg& dlg = Open(*s, {title});
  CDesBoxContentPage& contents = dlg.PropertiesSheet().ContentsPage();
  CDesBoxFieldsPage& fields = contents.Contents().Fields();
  ASSERT_EQ(contents.Contents().GetActivePage(), &fields);
  EXPECT_EQ(Row(fields, 3501), 0) << "the item's field";
  platform::Choose(fields, 3501, 1);  // Author
  // No row is chosen between the two presses, yet fields 2 and 3 are added: after the first add
  // the field list has moved on to the next row by itself.
  platform::Press(fields, 3108);
  platform::Press(fields, 3108);
  EXPECT_EQ(Fields(title), (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(Row(contents, 3107), 2) << "the item added is selected";
  EXPECT_FALSE(s->HasPendingProperties()) << "items change at once";

  // The item to overwrite is chosen before the text is typed. The other way round, the change of
  // row would first ask about the text not yet added.
  platform::Choose(contents, 3107, 0);
  platform::Choose(fields, 3501, 3);  // Notes
  platform::Type(fields, 3551, "(none)");
  platform::Press(fields, 3077);
  EXPECT_EQ(Fields(title), (std::vector<uint16_t>{4, 2, 3}));
  EXPECT_EQ(title->m_items[0].defaultText, "(none)");
  EXPECT_EQ(Row(contents, 3107), 0);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(FieldBoxDialog, DeletingKeepsARowSelectedWhileThereIsOne) {
  FORMDEF def = Books();
  // The title box now holds its own item and a copy of the second box's, fields {1, 2}, so the
  // first delete leaves one item and the second leaves none.
  def.recordBoxes[0].m_items.push_back(def.recordBoxes[1].m_items.front());
  auto s = OpenSurface(def);
  CBox* title = Field(*s, 1);
  CDesBoxPropertiesDlg& dlg = Open(*s, {title});
  CDesBoxContentPage& contents = dlg.PropertiesSheet().ContentsPage();
  platform::Choose(contents, 3107, 1);
  platform::Press(contents, 3123);
  EXPECT_EQ(Fields(title), std::vector<uint16_t>{1});
  EXPECT_EQ(Row(contents, 3107), 0) << "the new last row";
  platform::Press(contents, 3123);
  EXPECT_TRUE(title->m_items.empty());
  EXPECT_EQ(Rows(contents, 3107), 0);
  EXPECT_FALSE(Enabled(contents, 3123));
}

TEST_F(FieldBoxDialog, UpAndDownKeepTheItemSelected) {
  FORMDEF def = Books();
  def.recordBoxes[0].m_items.push_back(def.recordBoxes[1].m_items.front());
  def.recordBoxes[0].m_items.push_back(def.recordBoxes[2].m_items.front());
  auto s = OpenSurface(def);
  CBox* title = Field(*s, 1);
  CDesBoxPropertiesDlg& dlg = Open(*s, {title});
  // Qt gives the keyboard focus only to widgets in an active window, so the GetFocus() check below
  // needs the dialog shown and activated.
  dlg.Show(true);
  QApplication::setActiveWindow(dlg.GetWidget());
  CDesBoxContentPage& contents = dlg.PropertiesSheet().ContentsPage();
  platform::Choose(contents, 3107, 1);
  platform::Press(contents, 3178);
  EXPECT_EQ(Fields(title), (std::vector<uint16_t>{2, 1, 3}));
  EXPECT_EQ(Row(contents, 3107), 0);
  EXPECT_FALSE(Enabled(contents, 3178));
  EXPECT_EQ(CWnd::GetFocus(), contents.GetDlgItem(3179)) << "Up can go no further: the focus is on Down";
  // Nothing is chosen between the presses, so the selection has to travel with the item: {2, 1, 3}
  // becomes {1, 2, 3}, then {1, 3, 2}.
  platform::Press(contents, 3179);
  platform::Press(contents, 3179);
  EXPECT_EQ(Fields(title), (std::vector<uint16_t>{1, 3, 2}));
  EXPECT_EQ(Row(contents, 3107), 2);
}

TEST_F(FieldBoxDialog, TypedTextThatIsNotAddedHoldsItsRow) {
  FORMDEF def = Books();
  def.recordBoxes[0].m_items.push_back(def.recordBoxes[1].m_items.front());
  auto s = OpenSurface(def);
  CBox* title = Field(*s, 1);
  CDesBoxPropertiesDlg& dlg = Open(*s, {title});
  CDesBoxContentPage& contents = dlg.PropertiesSheet().ContentsPage();
  CDesBoxFieldsPage& fields = contents.Contents().Fields();
  platform::Type(fields, 3551, "unknown");
  // The answer is queued first because the question comes up inside the Choose() call that
  // follows.
  boxes.answer(IDNO);
  platform::Choose(contents, 3107, 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"The text you typed has not yet been added to the box contents. Do "
                                                 "you want to discard your changes to this text?"});
  EXPECT_EQ(Row(contents, 3107), 0);
  EXPECT_EQ(fields.GetDlgItemText(3551), "unknown");

  boxes.answer(IDYES);
  platform::Choose(contents, 3107, 1);
  // One message, although the same question was already shown above: Messages() hands over only
  // what has come since it was last called.
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Row(contents, 3107), 0) << "the user chooses again";
  EXPECT_EQ(fields.GetDlgItemText(3551), "");
  platform::Choose(contents, 3107, 1);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Row(contents, 3107), 1);
  // The discarded text never reached the item.
  EXPECT_EQ(title->m_items[0].defaultText, "");
}

}  // namespace
}  // namespace proptest
