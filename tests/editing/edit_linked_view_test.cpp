// The secondary edit window: the publisher a catalog record's link names,
// edited through the publishers textbase, and a changed key handed back to
// the catalog record (or told, when its link box cannot take it).
#include <gtest/gtest.h>

#include "engine/dbctx.h"
#include "tests/editing/editing_fixture.h"
#include "textbase/textbase_doc.h"

namespace edittest {
namespace {

class EditLinkedView : public EditingTest {
 protected:
  // The catalog record's link box (whatever its class).
  static CBox* LinkBox(CEditingViewHelper* edit) {
    for (const auto& box : edit->Context().recordBoxes.Boxes())
      if (!box->IsDeleted() && box->GetEditFieldNumber() == F_PUBLISHER) return box.get();
    return nullptr;
  }
  std::string Publisher(int32_t recno, const std::string& field) {
    CDBCtx publishers;
    if (tb.Open(publishers, 0, "publishers") != ST_OK) return "?";
    const std::string value = testing_support::TextbaseFixture::Value(publishers, recno, field);
    dbCloseTextbase(publishers);
    return value;
  }
};

TEST_F(EditLinkedView, TheLinkedRecordIsEditedThroughItsOwnTextbase) {
  CEditingViewHelper* edit = EditRecord(1);
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(doc->EditSecondaryRecord(*edit, LinkBox(edit)), 0);
  CEditingViewHelper* secondary = Secondary();
  ASSERT_NE(secondary, nullptr);
  EXPECT_EQ(secondary->GetLinkedEditField(), F_PUBLISHER);
  EXPECT_EQ(secondary->Usage(), EDIT_USAGE_LINKED);
  EXPECT_EQ(Shown(Box(secondary, 1)), "PEN");
  EXPECT_EQ(Shown(Box(secondary, 2)), "Penguin");
  EXPECT_EQ(secondary->GetHeader(), doc->GetDBCtx()->SecondaryHeader());

  Box(secondary, 2)->SetValueText("Penguin Books");
  ASSERT_EQ(doc->SaveEditedRecord(*secondary, SAVE_WRITE), 0);
  EXPECT_EQ(Publisher(1, "Name"), "Penguin Books");
  EXPECT_FALSE(edit->IsChanged()) << "the key stayed: the catalog record is as it was";
  EXPECT_FALSE(doc->GetDBCtx()->SecondaryActive());
}

TEST_F(EditLinkedView, AChangedKeyGoesIntoAnEditableLinkBox) {
  CEditingViewHelper* edit = EditRecord(1);
  ASSERT_EQ(doc->EditSecondaryRecord(*edit, LinkBox(edit)), 0);
  Box(Secondary(), 1)->SetValueText("PNG");
  ASSERT_EQ(doc->SaveEditedRecord(*Secondary(), SAVE_WRITE), 0);
  EXPECT_EQ(Publisher(1, "Code"), "PNG");
  EXPECT_EQ(Shown(LinkBox(edit)), "PNG");
  EXPECT_TRUE(edit->IsChanged());
}

TEST_F(EditLinkedView, AChangedKeyALinkBoxCannotTakeIsToldAndTheSaveStands) {
  // A link whose condition makes its box read-only in the edit window.
  Header().Field(F_PUBLISHER)->flags |= FF_LINK_CONDITION | FF_STRICT_TYPE;
  CEditingViewHelper* edit = EditRecord(1);
  ASSERT_NE(LinkBox(edit), nullptr);
  EXPECT_FALSE(LinkBox(edit)->m_bound);
  ASSERT_EQ(doc->EditSecondaryRecord(*edit, LinkBox(edit)), 0);
  Box(Secondary(), 1)->SetValueText("PGN");
  boxes.answer(IDOK);
  ASSERT_EQ(doc->SaveEditedRecord(*Secondary(), SAVE_WRITE), 0);
  EXPECT_EQ(Boxes().back(),
            "The secondary textbase record you are editing has a modified link key that cannot be set in the Edit "
            "window. You need to modify the primary textbase record link field at another time to preserve the link.");
  EXPECT_EQ(Publisher(1, "Code"), "PGN");
  EXPECT_EQ(Shown(LinkBox(edit)), "PEN");
}

}  // namespace
}  // namespace edittest
