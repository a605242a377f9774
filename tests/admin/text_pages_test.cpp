// "Text Options" and "Link Definition": the substitution list, thesaurus
// bindings, and the secondary textbase and associated field of a link.
#include <gtest/gtest.h>

#include <QListWidget>

#include "admin/structure_changes.h"
#include "engine/header.h"
#include "engine/textbase.h"
#include "engine/xlist.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "tests/admin/field_dialog_fixture.h"
#include "textbase/engine_callbacks.h"

namespace {

using admtest::FieldDlg;
using platform::Press;
using Subst = CFieldTypeSubstitutionPage;
using Link = CFieldTypeLinkPage;

// The tests open the field dialog through RunFields, and the lambda acts as the user. What the
// dialog writes at once shows in Edited(), while what it still holds for the chosen field shows in
// d.Work(), so the checks look at both sides.
class TextOptionsPage : public admtest::FieldDialogTest {};

// Both dialog runs draw on the one queue of six box answers: No and then Yes for the two clearing
// questions, and the rest in the order the boxes come up. An extra or lost question would shift
// the later answers, so a new step that asks something needs its answer put in at the right place.
TEST_F(TextOptionsPage, SubstitutionListsAndThesaurusBindings) {
  ASSERT_TRUE(Begin(0, admtest::kFieldPages));
  // The entry gives the first untick something to lose; with an empty list the box would go
  // unasked, as the later pair of clicks shows.
  admtest::AddListEntries(Edited(), 1, XLIST_SUBSTITUTION, {"TX:Texas"});
  boxes.answer(IDNO).answer(IDYES).answer(IDYES).answer(IDYES).answer(IDOK).answer(IDOK);
  RunFields([&](FieldDlg& d) {
    Subst& page = d.Sheet().substitutionPage;
    d.Sheet().SetActivePage(&page);
    // Unticking a list with entries is asked; No keeps it.
    Click(page, Subst::IDC_USE_SUBSTITUTION);
    EXPECT_EQ(LastBox(), "Please confirm clearing substitution list.");
    EXPECT_EQ(page.IsDlgButtonChecked(Subst::IDC_USE_SUBSTITUTION), 1);
    EXPECT_NE(d.Work().flags & FF_SUBSTITUTION, 0);
    Click(page, Subst::IDC_USE_SUBSTITUTION);  // Yes
    // After Yes the flag is gone from the working copy, and the entries are gone from the edited
    // textbase while the dialog is still open, before any Change.
    EXPECT_EQ(d.Work().flags & FF_SUBSTITUTION, 0);
    EXPECT_TRUE(admtest::AllListEntries(Edited()).empty());
    // The count is taken before the list is ticked and unticked again, so an unchanged count
    // proves that neither click asked.
    const size_t shown = boxes.boxes().size();
    Click(page, Subst::IDC_USE_SUBSTITUTION);
    Click(page, Subst::IDC_USE_SUBSTITUTION);  // an empty list goes unasked
    EXPECT_EQ(boxes.boxes().size(), shown);
    // Image: no thesaurus; Code: the thesaurus group.
    Select(d, 9);
    EXPECT_FALSE(page.GetDlgItem(Subst::IDC_THES_GROUP)->IsWindowVisible());
    Select(d, 10);
    EXPECT_TRUE(page.GetDlgItem(Subst::IDC_THES_GROUP)->IsWindowVisible());
    EXPECT_EQ(page.GetDlgItemText(Subst::IDC_THES_NAME).toStdString(), "<none>");
    EXPECT_TRUE(page.GetDlgItem(Subst::IDC_CONNECT)->IsWindowEnabled());
    EXPECT_FALSE(page.GetDlgItem(Subst::IDC_DISCONNECT)->IsWindowEnabled());
    Press(d, IDCANCEL);
  });

  // A thesaurus that is the validation list stays connected.
  FLDDEF& kind = *Edited().Field(10);
  // The binding and the validation flags are set between the two runs, so the second dialog opens
  // on a field that already has them.
  kind.addThesaurusBinding(tb.folder(), "terms", Edited().folder);
  // A value has to be put into valid before the next line reaches through it to set the flags.
  kind.valid = VALIDVAL();
  kind.valid->flags = VF_USEVLIST | VF_THESLIST;
  RunFields([&](FieldDlg& d) {
    Subst& page = d.Sheet().substitutionPage;
    Select(d, 10);
    EXPECT_EQ(page.GetDlgItemText(Subst::IDC_THES_NAME).toStdString(), "terms");
    Press(page, Subst::IDC_DISCONNECT);
    // The comparison covers the first 60 characters of the message, which is why the expected text
    // stops in the middle of a word.
    EXPECT_EQ(LastBox().substr(0, 60), "The field is using a thesaurus as a validation list; it cann");
    Press(page, Subst::IDC_CONNECT);
    // The total includes the boxes of the first run. Six answers were queued and six boxes have
    // been shown by now, so the queue is used up and the Cancel below has to pass without a
    // question.
    EXPECT_EQ(boxes.boxes().size(), 6u);
    // The refusals left the binding in place and queued no change for later.
    EXPECT_TRUE(d.Work().getFldThesaurus().has_value());
    EXPECT_TRUE(d.PendingEmpty());
    // In a thesaurus textbase nothing connects.
    Edited().options |= TBOPT_THESAURUS;
    // The option was changed behind the open dialog, so the buttons follow it after a refresh.
    d.Refresh();
    EXPECT_FALSE(page.GetDlgItem(Subst::IDC_CONNECT)->IsWindowEnabled());
    EXPECT_FALSE(page.GetDlgItem(Subst::IDC_DISCONNECT)->IsWindowEnabled());
    Press(d, IDCANCEL);
  });
}

TEST_F(TextOptionsPage, EditListNeedsAFieldFirst) {
  ASSERT_TRUE(Begin(0, admtest::kFieldPages));
  // The definitions are freed before the dialog opens, so it starts with no field at all to attach
  // a list to.
  dbFreeFldDefs(Edited());
  boxes.answer(IDOK).answer(IDYES);
  RunFields([&](FieldDlg& d) {
    Subst& page = d.Sheet().substitutionPage;
    d.Sheet().SetActivePage(&page);
    Click(page, Subst::IDC_USE_SUBSTITUTION);
    Press(page, Subst::IDC_EDIT_LIST);
    EXPECT_EQ(LastBox(), "Editing substitution lists is not possible until at least one field is actually added.");
    Press(d, IDCANCEL);
  });
}

// A secondary textbase with a field of every kind the associated-field
// list leaves out, and a master password.
const char* const kSecondary = R"([textbase]
format=1
description=Vendors
[field 1]
name=Vendor
type=1
index=0x1b
valid-flags=0x80
[field 2]
name=Notes
type=1
index=0x300
[field 3]
name=Body
type=16
index=0x31b
[field 4]
name=Gone
type=1
index=0x1b
flags=0x80
[field 5]
name=Silent Hidden
type=1
index=0x1b
[field 6]
name=Reader Hidden
type=1
index=0x1b
[field 7]
name=Number
type=10
index=0x13
[field 8]
name=Supplier
type=1
index=0x1b
)";

// MakeSecondary builds the textbase to link to, Prompt decides the rights with which the dialog
// opens it, and Choose queues the path that the file dialog returns. Begin has to come first,
// because the primary and its folder are used by all that follows.
class LinkPage : public admtest::FieldDialogTest {
 protected:
  // The prompt installed by Prompt holds this fixture's address and is registered outside it, so
  // it is taken out before the fixture goes away.
  void TearDown() override {
    docSetPasswordPrompts(nullptr, nullptr);
    FieldDialogTest::TearDown();
  }
  // Returns false when the textbase cannot be created, opened or saved. The passwords and field
  // settings are made on the open header and reach the dialog's own opening of the textbase
  // through WriteDBh.
  bool MakeSecondary() {
    if (!tb.Create("vendors", kSecondary)) return false;
    auto h = dbGetDBh(tb.ctx(), tb.folder(), "vendors", 0, DBH_READ);
    if (!h) return false;
    h->SetMasterPassword("master");
    const uint16_t reader = h->AddAccessPassword("reader", PWR_READ_ONLY);
    // Field numbers start at 1 and index the settings directly, so the array needs one entry more
    // than there are fields: with 8 fields it has 9, and entry 6 is "Reader Hidden".
    h->accessPasswords[reader].fieldSettings.assign(h->FieldCount() + 1, 0);
    h->accessPasswords[reader].fieldSettings[6] = PWF_HIDDEN;
    h->silentExists = 1;
    h->silent.fieldSettings.assign(h->FieldCount() + 1, 0);
    // Silent access hides a different field from the reader password, so the two levels offer
    // lists that can be told apart.
    h->silent.fieldSettings[5] = PWF_HIDDEN;
    return h->WriteDBh() == ST_OK;
  }
  // The prompt: grants `level` (index 0 for an access password).
  void Prompt(uint8_t level) {
    // The count lets a test see whether a second opening asked again. Returning 0 lets the opening
    // go on with the level just set.
    docSetPasswordPrompts(nullptr, [this, level](CDBHeader& h, uint16_t) {
      ++prompts;
      h.accessLevel = level;
      h.passwordIndex = 0;
      return 0;
    });
  }
  // Queues the answer to one file dialog. A test makes these calls in the order in which it will
  // press the Specify button.
  void Choose(const std::string& path) {
    files.answer<CFileDialog>([path](CFileDialog& f) {
      f.SetChosenFiles({QString::fromStdString(path)});
      return IDOK;
    });
  }
  // A list control that is not there gives an empty result, which then fails the comparison in the
  // test instead of crashing it.
  static std::vector<std::string> Offered(Link& page) {
    std::vector<std::string> names;
    const auto* list = page.GetDlgItemWidget<QListWidget>(Link::IDC_FIELDS);
    for (int row = 0; list && row < list->count(); ++row) names.push_back(list->item(row)->text().toStdString());
    return names;
  }
  static void Pick(Link& page, const std::string& name) {
    const auto* list = page.GetDlgItemWidget<QListWidget>(Link::IDC_FIELDS);
    for (int row = 0; list && row < list->count(); ++row) {
      // The platform qualifier is needed, since the fixture's own Choose hides the free function
      // of that name.
      if (list->item(row)->text().toStdString() == name) return platform::Choose(page, Link::IDC_FIELDS, row);
    }
    ADD_FAILURE() << "no field " << name;
  }

  platform::CommonDialogResponder files;
  int prompts = 0;
};

TEST_F(LinkPage, TheAssociatedFieldsAreThoseALinkCanFind) {
  ASSERT_TRUE(Begin(3));
  ASSERT_TRUE(MakeSecondary());
  struct Case {
    uint8_t level;
    std::vector<std::string> offered;
  };
  // "Notes", "Body" and "Gone" are left out at both levels. The remaining difference is the hidden
  // field: number 5 drops out for silent access and number 6 for the access password.
  const Case cases[] = {
      {PWL_SILENT, {"Vendor", "Reader Hidden", "Number", "Supplier"}},
      {PWL_ACCESS, {"Vendor", "Silent Hidden", "Number", "Supplier"}},
  };
  for (const Case& c : cases) {
    Prompt(c.level);
    Choose(tb.path("vendors"));
    Choose(tb.path("vendors"));
    boxes.answer(IDYES);
    // One fixture serves both cases, so the count starts again for the second; otherwise the check
    // for a single prompt would see 2.
    prompts = 0;
    RunFields([&](FieldDlg& d) {
      Select(d, 4);
      ChooseType(d, FT_LINK);
      Link& page = d.Sheet().linkPage;
      EXPECT_EQ(d.Sheet().GetActivePage(), &page);
      Press(page, Link::IDC_SPECIFY);
      EXPECT_EQ(Offered(page), c.offered);
      // In the primary's folder: kept without a folder, shown with one.
      EXPECT_EQ(page.Link().textbase, "vendors");
      EXPECT_EQ(page.Link().folder, "");
      EXPECT_NE(page.SecondaryTip().find(tb.folder()), std::string::npos);
      EXPECT_EQ(page.GetDlgItem(Link::IDC_SECONDARY)->GetWidget()->toolTip().toStdString(), page.SecondaryTip());
      // The same secondary again: its password is not asked again.
      Press(page, Link::IDC_SPECIFY);
      EXPECT_EQ(prompts, 1);
      Press(d, IDCANCEL);
    });
  }
}

// Four boxes are expected, in the order of the queued answers: linking to itself, the textbase
// that will not open, the incomplete link (Yes), and the field that is not unique (No).
TEST_F(LinkPage, ApplyingALinkAsksAboutWhatIsMissingOrNotUnique) {
  ASSERT_TRUE(Begin(3));
  ASSERT_TRUE(MakeSecondary());
  Prompt(PWL_MASTER);
  Choose(tb.path("struct"));   // the primary itself
  Choose(tb.path("vendors"));
  Choose(tb.path("missing"));  // no such textbase
  boxes.answer(IDOK).answer(IDOK).answer(IDYES).answer(IDNO);
  RunFields([&](FieldDlg& d) {
    Select(d, 4);
    ChooseType(d, FT_LINK);
    Link& page = d.Sheet().linkPage;
    Press(page, Link::IDC_SPECIFY);
    EXPECT_EQ(LastBox(), "You cannot link the primary textbase to itself.");
    Press(page, Link::IDC_SPECIFY);
    ASSERT_NE(page.Secondary(), nullptr);
    // The address is kept so that the failed opening can be shown to leave the very same header in
    // place, not one opened anew.
    const CDBHeader* vendors = page.Secondary();
    // A textbase that cannot be opened leaves the one open before.
    Press(page, Link::IDC_SPECIFY);
    EXPECT_EQ(LastBox().substr(0, 34), "Cannot access secondary textbase '");
    EXPECT_EQ(page.Secondary(), vendors);
    EXPECT_EQ(page.Link().textbase, "vendors");
    // No associated field: 16750, Yes records the incomplete link.
    Press(d, FieldDlg::IDC_CHANGE);
    EXPECT_EQ(LastBox(), "The link definition is incomplete. Do you want to update it anyway?");
    const auto& stored = std::get<LinkInfoEx>(Edited().Field(4)->typeInfo);
    EXPECT_EQ(stored.textbase, "vendors");
    EXPECT_EQ(stored.field, 0);
    // A Text field that is not unique: 16739, No keeps the page.
    Pick(page, "Supplier");
    Press(d, FieldDlg::IDC_CHANGE);
    EXPECT_EQ(LastBox().substr(0, 34), "Field 'Supplier' is not marked uni");
    // No left the stored link as the earlier Yes had recorded it, with field 0, although the page
    // now has "Supplier" picked.
    EXPECT_EQ(std::get<LinkInfoEx>(Edited().Field(4)->typeInfo).field, 0);
    // An Automatic Number needs no question; the link takes its indexes.
    const size_t shown = boxes.boxes().size();
    Pick(page, "Number");
    Press(d, FieldDlg::IDC_CHANGE);
    EXPECT_EQ(boxes.boxes().size(), shown);
    // "Number" is field 7 of the secondary, so its field number is stored, not its row in the
    // list, which is shorter because of the fields left out.
    EXPECT_EQ(std::get<LinkInfoEx>(Edited().Field(4)->typeInfo).field, 7);
    EXPECT_EQ(Edited().Field(4)->indexFlags, page.Secondary()->Field(7)->indexFlags);
    Finish(d);
  });
  // An answer left over would mean that one of the four expected questions was not asked.
  EXPECT_EQ(boxes.pending(), 0u);
}

}  // namespace
