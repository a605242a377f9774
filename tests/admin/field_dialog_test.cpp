// Edit Fields: names, the field limit, a second Access Control field, the
// move buttons, the apply questions, Finish's checks and Cancel All.
#include <gtest/gtest.h>

#include "admin/field_lines.h"
#include "admin/field_types.h"
#include "admin/structure_changes.h"
#include "engine/header.h"
#include "engine/xlist.h"
#include "tests/admin/field_dialog_fixture.h"

namespace {

using admtest::FieldDlg;
using platform::Press;

class FieldDialog : public admtest::FieldDialogTest {
 protected:
  // The committed nodes of the dialog as "fno/sub-kind/code".
  static std::vector<std::string> Committed(FieldDlg& d) {
    std::vector<std::string> out;
    // Follows the list in its own order. A rename of field 1 reads "1/4/2": field 1, sub-kind 4,
    // code 2.
    for (const DBCHG* n = d.Edit().committedList; n; n = n->next)
      out.push_back(std::to_string(n->fno) + "/" + std::to_string(n->subKind) + "/" + std::to_string(n->code));
    return out;
  }
  // The low four bits of a message box's flags hold its button set, without the icon and default
  // button bits. Needs at least one box to have been shown.
  static unsigned Buttons(const platform::MessageBoxResponder& b) { return b.boxes().back().flags & 0xF; }
};

TEST_F(FieldDialog, NamesAreCheckedBeforeAChangeIsTaken) {
  ASSERT_TRUE(Begin());
  struct Case {
    const char* name;
    const char* box;  // the start of the message; "" none
  };
  // Four different refusals: an empty name; "author", which matches Author although the case
  // differs; "Year-", a new name whose SQL form "year" is already used by Year; and a character
  // that is not permitted.
  const Case cases[] = {
      {"", "You have not typed anything in this box yet."},
      {"author", "Field 'author' is already in the list."},
      {"Year-", "The SQL name ('year') for field 'Year-' is already in the list"},
      {"a/b", "Field name can contain only letters, digits, blanks, -, or _."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The responder keeps the boxes of earlier cases, so each case counts from here instead of
    // from zero.
    const size_t before = boxes.boxes().size();
    // OK dismisses the name message, and Yes confirms the Cancel All that ends the case with a
    // change still pending.
    boxes.answer(IDOK).answer(IDYES);
    RunFields([&](FieldDlg& d) {
      // Something pending, so that Change takes even an empty name.
      Click(d.Sheet().typePage, CDefineFieldTypePage::IDC_WORD);
      Name(d, c.name);
      Press(d, FieldDlg::IDC_CHANGE);
      ASSERT_EQ(boxes.boxes().size(), before + 1);
      EXPECT_EQ(LastBox().substr(0, std::string(c.box).size()), c.box);
      EXPECT_EQ(Edited().Field(1)->name, "Title");
      Press(d, IDCANCEL);
    });
  }
  // A change of case alone is a rename.
  RunFields([&](FieldDlg& d) {
    Name(d, "TITLE");
    Press(d, FieldDlg::IDC_CHANGE);
    EXPECT_EQ(Edited().Field(1)->name, "TITLE");
    // One node only: the new name differs from the old in case alone, and the check for duplicates
    // must not take the field for its own rival.
    EXPECT_EQ(Committed(d), (std::vector<std::string>{"1/4/2"}));
    Finish(d);
  });
  EXPECT_EQ(Edited().Field(1)->name, "TITLE");
  ASSERT_NE(edit->changes, nullptr);
  EXPECT_EQ(edit->changes->code, CHGC_RENAME);
}

TEST_F(FieldDialog, The501stFieldIsRefusedBeforeItsNameIsRead) {
  ASSERT_TRUE(Begin());
  // Fills the header up to the limit with deleted fields, which shows that they count towards it
  // too. The textbase starts with 5 fields, so the first one pushed is "Gone 5" and the last "Gone
  // 499".
  while (Edited().FieldCount() < FieldDlg::kMaxFields) {
    FLDDEF gone;
    gone.name = "Gone " + std::to_string(Edited().FieldCount());
    gone.flags = FF_DELETED;
    Edited().fields.push_back(gone);
  }
  boxes.answer(IDOK);
  RunFields([&](FieldDlg& d) {
    // A name that would itself be refused. Getting the limit message instead, as the only box,
    // shows that the limit is checked first.
    Name(d, "a/b");
    Press(d, FieldDlg::IDC_ADD);
    EXPECT_EQ(LastBox(), "No more fields can be added because the maximum number - 500 - now exist.");
    EXPECT_EQ(d.GetDlgItemText(FieldDlg::IDC_NAME).toStdString(), "");
    EXPECT_EQ(Edited().FieldCount(), 500);
    Press(d, IDCANCEL);
  });
  // Still one box: the refused Add left nothing to cancel, so Cancel All closed without asking.
  EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(FieldDialog, ASecondAccessControlFieldIsAddedAsText) {
  ASSERT_TRUE(Begin());
  // OK is for the message about the second Access Control field, Yes for the Cancel All at the
  // end.
  boxes.answer(IDOK).answer(IDYES);
  RunFields([&](FieldDlg& d) {
    ChooseType(d, FT_ACCESS_CONTROL);
    Name(d, "Classes");
    Press(d, FieldDlg::IDC_ADD);
    ASSERT_EQ(Edited().FieldCount(), 6);
    EXPECT_EQ(Edited().Field(6)->type, FT_ACCESS_CONTROL);
    EXPECT_EQ(Edited().Field(1)->type, FT_TEXT);  // the field shown keeps its type
    EXPECT_EQ(Edited().acFieldNo, 6);
    // The new field's working copy becomes another Access Control field.
    Name(d, "More Classes");
    Press(d, FieldDlg::IDC_ADD);
    EXPECT_EQ(LastBox(),
              "This textbase already has an Access Control field ('Classes'), and may not have more than one. The "
              "new field will be added as a Text field.");
    ASSERT_EQ(Edited().FieldCount(), 7);
    EXPECT_EQ(Edited().Field(7)->type, FT_TEXT);
    EXPECT_EQ(Edited().acFieldNo, 6);
    Press(d, IDCANCEL);
  });
  // Both added fields are gone again, from 7 back to 5.
  EXPECT_EQ(Edited().FieldCount(), 5);
}

TEST_F(FieldDialog, NewFieldsNeverMoveAbovePreExistingOnesNorWhileSorted) {
  ASSERT_TRUE(Begin());
  RunFields([&](FieldDlg& d) {
    Name(d, "First New");
    Press(d, FieldDlg::IDC_ADD);
    // Field 6 is the only new field: above it stands pre-existing field 5, and below it nothing,
    // so neither button has a place to move it to.
    EXPECT_EQ(d.CurrentField(), 6);
    EXPECT_FALSE(d.GetDlgItem(FieldDlg::IDC_UP)->IsWindowEnabled());
    EXPECT_FALSE(d.GetDlgItem(FieldDlg::IDC_DOWN)->IsWindowEnabled());
    Name(d, "Second New");
    Press(d, FieldDlg::IDC_ADD);
    EXPECT_EQ(d.CurrentField(), 7);
    EXPECT_TRUE(d.GetDlgItem(FieldDlg::IDC_UP)->IsWindowEnabled());
    Press(d, FieldDlg::IDC_UP);
    // Moving up exchanges the numbers of the two new fields: Second New goes from 7 to 6, First
    // New from 6 to 7. The selection follows the moved field, whose Up button now goes off because
    // field 5 is next above.
    EXPECT_EQ(Edited().Field(6)->name, "Second New");
    EXPECT_EQ(d.CurrentField(), 6);
    EXPECT_FALSE(d.GetDlgItem(FieldDlg::IDC_UP)->IsWindowEnabled());
    EXPECT_TRUE(d.GetDlgItem(FieldDlg::IDC_DOWN)->IsWindowEnabled());
    // A pre-existing field moves not at all.
    Select(d, 2);
    EXPECT_FALSE(d.GetDlgItem(FieldDlg::IDC_UP)->IsWindowEnabled());
    EXPECT_FALSE(d.GetDlgItem(FieldDlg::IDC_DOWN)->IsWindowEnabled());
    // Sorted, nothing moves.
    Select(d, 7);
    EXPECT_TRUE(d.GetDlgItem(FieldDlg::IDC_UP)->IsWindowEnabled());
    platform::Choose(d, FieldDlg::IDC_SORT, FIELDSORT_NAME);
    EXPECT_FALSE(d.GetDlgItem(FieldDlg::IDC_UP)->IsWindowEnabled());
    EXPECT_EQ(Lines(d).front().substr(0, 7), "Author\t");
    platform::Choose(d, FieldDlg::IDC_SORT, FIELDSORT_TYPE);
    EXPECT_EQ(Lines(d)[5].substr(0, 5), "Year\t");  // the five Text fields first, then Number
    Finish(d);
  });
  // Sorting changes only the display; the numbers given by the move are what Finish leaves in the
  // header.
  EXPECT_EQ(Edited().Field(7)->name, "First New");
}

TEST_F(FieldDialog, UnappliedChangesAreAskedAboutOnLeavingTheField) {
  ASSERT_TRUE(Begin());
  // Used in this order: No when Select leaves Title, Cancel at the first Finish, Yes at the
  // second.
  boxes.answer(IDNO).answer(IDCANCEL).answer(IDYES);
  RunFields([&](FieldDlg& d) {
    Click(d.Sheet().typePage, CDefineFieldTypePage::IDC_WORD);
    EXPECT_EQ(d.Work().indexFlags & IF_WORD, 0);
    Select(d, 2);
    EXPECT_EQ(LastBox(),
              "The field you just edited has changes not applied by the 'Change' button. Do you want to apply "
              "these changes now?");
    // Leaving through the list offers only Yes and No, and the selection goes on to field 2.
    // Finish adds Cancel, which keeps the dialog open with the change still pending.
    EXPECT_EQ(Buttons(boxes), static_cast<unsigned>(MB_YESNO));
    EXPECT_EQ(d.CurrentField(), 2);
    EXPECT_NE(Edited().Field(1)->indexFlags & IF_WORD, 0);  // No: nothing applied
    Click(d.Sheet().typePage, CDefineFieldTypePage::IDC_WORD);
    Finish(d);  // Cancel: stays
    EXPECT_EQ(Buttons(boxes), static_cast<unsigned>(MB_YESNOCANCEL));
    EXPECT_TRUE(d.IsWindowVisible());
    Finish(d);  // Yes: applied, then finished
  });
  // The two fields show the two answers: Year, or whichever field is second, lost its word index
  // through Yes, while the first kept its own through No.
  EXPECT_EQ(Edited().Field(2)->indexFlags & IF_WORD, 0);
  EXPECT_NE(Edited().Field(1)->indexFlags & IF_WORD, 0);
}

TEST_F(FieldDialog, FinishAsksAboutIncompleteDefinitionsAndNeedsALiveField) {
  ASSERT_TRUE(Begin());
  boxes.answer(IDNO).answer(IDYES).answer(IDNO).answer(IDYES).answer(IDYES);
  RunFields([&](FieldDlg& d) {
    // An empty validation list on Title, an incomplete link on Notes.
    Click(d.Sheet().validationPage, CDefineFieldValidationPage::IDC_LIST);
    Press(d, FieldDlg::IDC_CHANGE);
    Select(d, 4);
    ChooseType(d, FT_LINK);
    Press(d, FieldDlg::IDC_CHANGE);
    Finish(d);
    EXPECT_EQ(LastBox(), "The link definition is incomplete. Do you want to proceed anyway?");
    // The dialog is still open after the question about incomplete fields, and the next Finish
    // closes it with the link type in place. An incomplete definition is asked about but can be
    // kept.
    Finish(d);
    EXPECT_EQ(LastBox().substr(0, 50), "Field 'Notes', and possibly others, have an incomp");
    EXPECT_TRUE(d.IsWindowVisible());
    Finish(d);
  });
  EXPECT_EQ(Edited().Field(4)->type, FT_LINK);

  // One Yes for each of the five deletions, then OK for the refusal to finish and Yes for Cancel
  // All.
  for (int i = 0; i < 5; ++i) boxes.answer(IDYES);
  boxes.answer(IDOK).answer(IDYES);
  RunFields([&](FieldDlg& d) {
    // Selecting by rising number works because deleting a pre-existing field does not renumber
    // those after it: field 5 is still found as 5 once 1 to 4 are deleted.
    for (uint16_t fno = 1; fno <= 5; ++fno) {
      Select(d, fno);
      Press(d, FieldDlg::IDC_DELETE);
    }
    Finish(d);
    EXPECT_EQ(LastBox(), "Cannot save textbase until at least one field has been defined.");
    Press(d, IDCANCEL);
  });
  // Field 1 is live again, so Cancel All undid the deletions.
  EXPECT_EQ(admFirstLiveField(Edited(), 1), 1);
}

TEST_F(FieldDialog, CancelAllPutsTheHeaderBackAsItWas) {
  ASSERT_TRUE(Begin());
  CDBHeader& h = Edited();
  // These password and list changes belong to the same edit but come before the dialog opens.
  // Cancel All must go back to this state, not to the textbase as it was first opened.
  admRecordPasswordChange(h, 0, CHG_CHANGE, CHGC_MASTER_PASSWORD, 0, 0, "master", nullptr);
  admRecordPasswordChange(h, 0, CHG_ADD, CHGC_ACCESS_PASSWORD, 0, 0, "reader", nullptr);
  admRecordPasswordChange(h, 0, CHG_CHANGE, CHGC_SILENT_PASSWORD, kSilentPassword, 1, "", nullptr);
  admtest::AddListEntries(h, 1, XLIST_VALIDATION, {"alpha", "beta"});
  admtest::AddListEntries(h, 2, XLIST_SUBSTITUTION, {"AB:Alberta"});
  const std::string path = tb.dir().file("before.cbb");
  const std::string definition = admtest::DefinitionText(Ctx(), h, path);
  const std::vector<std::string> lists = admtest::AllListEntries(h);
  // Two validation entries on field 1 and one substitution entry on field 2. The check keeps the
  // later comparison from passing on empty lists.
  ASSERT_EQ(lists.size(), 3u);
  // Copies, not references: the dialog works on this same header, so a reference would change
  // along with it and the comparisons would prove nothing.
  const FLDPASSWD silent = h.silent;
  const std::vector<FLDPASSWD> passwords = h.accessPasswords;
  const AccCtrlGroup silentGroup = h.silentGroup;
  const AccCtrlGroupList groups = h.acGroups;
  const auto log = std::make_tuple(h.logEnabled, h.logField1, h.logField2);
  // 16708, 16714 and the leading articles a date drops, then 16729.
  boxes.answer(IDYES).answer(IDYES).answer(IDOK).answer(IDYES);

  EXPECT_EQ(RunFields([&](FieldDlg& d) {
              Name(d, "Added");
              Press(d, FieldDlg::IDC_ADD);
              Name(d, "Added Too");
              Press(d, FieldDlg::IDC_ADD);
              Press(d, FieldDlg::IDC_UP);
              Select(d, 3);
              Press(d, FieldDlg::IDC_DELETE);  // 16708
              Select(d, 4);
              ChooseType(d, FT_ACCESS_CONTROL);
              Press(d, FieldDlg::IDC_CHANGE);
              Select(d, 1);
              ChooseType(d, FT_DATE);  // 16714: the list goes
              Press(d, FieldDlg::IDC_CHANGE);
              // The type change removed alpha and beta from the header's lists at once, leaving
              // only AB:Alberta of the three. Cancel All therefore has entries to put back, not
              // just a pending change to forget.
              EXPECT_EQ(admtest::AllListEntries(h).size(), 1u);
              Press(d, IDCANCEL);  // 16729
            }),
            FieldDlg::kCancelledAll);
  EXPECT_EQ(admtest::DefinitionText(Ctx(), h, path), definition);
  EXPECT_EQ(admtest::AllListEntries(h), lists);
  EXPECT_EQ(h.silent, silent);
  EXPECT_EQ(h.accessPasswords, passwords);
  EXPECT_EQ(h.silentGroup, silentGroup);
  EXPECT_EQ(h.acGroups, groups);
  EXPECT_EQ(std::make_tuple(h.logEnabled, h.logField1, h.logField2), log);
  // Field 4 had been made the Access Control field, so this number must be reset along with the
  // definitions.
  EXPECT_EQ(h.acFieldNo, 0);
  EXPECT_EQ(edit->changes, nullptr);
}

TEST_F(FieldDialog, CancelAllFromADialogOpenedWithNoField) {
  ASSERT_TRUE(Begin());
  CDBHeader& h = Edited();
  // Leaves a header without fields and marked as new, so the dialog opens with nothing to select.
  dbFreeFldDefs(h);
  h.fresh = 1;
  admRecordPasswordChange(h, 0, CHG_CHANGE, CHGC_MASTER_PASSWORD, 0, 0, "master", nullptr);
  admRecordPasswordChange(h, 0, CHG_CHANGE, CHGC_SILENT_PASSWORD, kSilentPassword, 1, "", nullptr);
  const AccCtrlGroup silentGroup = h.silentGroup;
  const FLDPASSWD silent = h.silent;
  // One Yes for Delete, one for Cancel All.
  boxes.answer(IDYES).answer(IDYES);
  RunFields([&](FieldDlg& d) {
    EXPECT_EQ(d.CurrentField(), 0);
    EXPECT_EQ(d.Work().type, FT_TEXT);
    EXPECT_EQ(d.Work().name, "");
    ChooseType(d, FT_ACCESS_CONTROL);
    Name(d, "Classes");
    Press(d, FieldDlg::IDC_ADD);
    ASSERT_EQ(h.FieldCount(), 1);
    Press(d, FieldDlg::IDC_DELETE);
    // A field added in this session disappears when deleted, so the count falls back to 0; a
    // pre-existing one keeps its number.
    EXPECT_EQ(h.FieldCount(), 0);
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(h.FieldCount(), 0);
  // An Access Control field has come and gone, and the silent password's group must still be as it
  // was before the dialog.
  EXPECT_EQ(h.silentGroup, silentGroup);
  EXPECT_EQ(h.silent, silent);
}

}  // namespace
