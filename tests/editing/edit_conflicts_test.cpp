// The edit window saving a record that another session wrote while it was
// edited (the window's lock had lapsed): the user is asked, knowing who and
// when, and nothing is lost by accident.
#include <gtest/gtest.h>

#include "engine/dbctx.h"
#include "tests/editing/editing_fixture.h"
#include "textbase/textbase_doc.h"

namespace edittest {
namespace {

class EditConflicts : public EditingTest {
 protected:
  // The window's lock lapsed; the other session takes the record and
  // writes a title of its own.
  void OtherWritesTitle(const std::string& title) {
    ASSERT_EQ(Header().Database().UnlockRecord(1), ST_OK);
    ASSERT_EQ(Other().LockRecord(1), ST_OK);
    CFValueList values;
    values.Initialize(other);
    ASSERT_EQ(Other().GetRecord(1, GETREC_ALL, values), ST_OK);
    values.FindField(other.engPrimaryDBh(), F_TITLE)->setData(title);
    int32_t recno = 1;
    ASSERT_EQ(Other().WriteRecord(values, recno, 1, 1), ST_OK);
    ASSERT_EQ(Other().UnlockRecord(1), ST_OK);
  }
};

TEST_F(EditConflicts, TheUserCancelsReloadsOrSavesOverKnowingly) {
  CEditingViewHelper* edit = EditRecord(1);
  ASSERT_NE(edit, nullptr);
  Box(edit, F_AUTHOR)->SetValueText("Herbert, Frank");
  OtherWritesTitle("Dune (revised)");

  // Cancel: nothing is written and the edit stays in the form.
  boxes.answer(IDCANCEL);
  EXPECT_EQ(doc->SaveEditedRecord(*edit, SAVE_WRITE), -1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes().back().find("This record was changed by "), std::string::npos) << Boxes().back();
  EXPECT_EQ(Stored(1, F_TITLE), "Dune (revised)");
  EXPECT_EQ(Stored(1, F_AUTHOR), "Herbert");
  EXPECT_EQ(Shown(Box(edit, F_AUTHOR)), "Herbert, Frank");
  EXPECT_TRUE(edit->IsChanged());

  // No: the record as it is now replaces the edit.
  boxes.answer(IDNO);
  EXPECT_EQ(doc->SaveEditedRecord(*edit, SAVE_WRITE), -1);
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Shown(Box(edit, F_TITLE)), "Dune (revised)");
  EXPECT_EQ(Shown(Box(edit, F_AUTHOR)), "Herbert");
  EXPECT_FALSE(edit->IsChanged());
  // Edited again from there, it saves without a question.
  ASSERT_EQ(Header().Database().LockRecord(1), ST_OK);
  Box(edit, F_AUTHOR)->SetValueText("Herbert, Frank");
  ASSERT_EQ(doc->SaveEditedRecord(*edit, SAVE_WRITE), 0);
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Stored(1, F_TITLE), "Dune (revised)");
  EXPECT_EQ(Stored(1, F_AUTHOR), "Herbert, Frank");

  // Yes: the window's version goes over the other one, as the user chose.
  Box(edit, F_AUTHOR)->SetValueText("F. Herbert");
  OtherWritesTitle("Dune (third)");
  boxes.answer(IDYES);
  ASSERT_EQ(doc->SaveEditedRecord(*edit, SAVE_WRITE), 0);
  EXPECT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Stored(1, F_AUTHOR), "F. Herbert");
  EXPECT_EQ(Stored(1, F_TITLE), "Dune (revised)");
  EXPECT_FALSE(edit->IsChanged());
}

}  // namespace
}  // namespace edittest
