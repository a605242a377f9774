// Fields defined only through Edit Fields, in Edit Textbase Structure on a
// textbase with records, applied, and then at work in the reopened
// textbase: a range, a mask, a validation list made with Edit List, a
// substitution list, a computed field, an automatic number, a link to
// another textbase and a thesaurus connected to a field.
#include <gtest/gtest.h>

#include <QListWidget>

#include "admin/confirm_update_dlg.h"
#include "admin/structure_edit_dlg.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/valid.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "tests/support/temp_dir.h"
#include "tests/admin/field_dialog_fixture.h"
#include "textbase/lists/edit_xlist_dlg.h"
#include "textbase/tool_services.h"

namespace {

using admtest::FieldDlg;
using platform::Press;
using platform::Type;
using Link = CFieldTypeLinkPage;

// The secondary textbase of the link, and a record it has.
const char* const kVendors = R"([textbase]
format=1
description=Vendors
[field 1]
name=Vendor
type=1
index=0x1b
valid-flags=0x80
)";

// Answers the file dialogs, the list editor and Edit Fields with queued steps, then checks values
// through the header of the reopened textbase.
class FieldDefinitionRoundTrip : public admtest::FieldDialogTest {
 protected:
  void Answer(const std::string& path) {
    // Queues the answer for one file dialog. The path is captured by value because the step runs
    // long after this call has returned.
    files.answer<CFileDialog>([path](CFileDialog& f) {
      f.SetChosenFiles({QString::fromStdString(path)});
      return IDOK;
    });
  }
  platform::CommonDialogResponder files;
  // Adds a field named `name` of `type`, modelled on Notes (a plain Text
  // field), with what `define` sets on the pages before Add.
  static void AddField(FieldDlg& d, const std::string& name, uint8_t type, const std::function<void()>& define) {
    // Going back to Notes discards the settings of the field added before, so a range or list does
    // not carry over to the next one.
    Select(d, 4);
    Name(d, name);
    if (type != FT_TEXT) ChooseType(d, type);
    if (define) define();
    Press(d, FieldDlg::IDC_ADD);
    // Add leaves the new field as the current one. The test relies on this when it presses Edit
    // List or Connect straight after a call.
    EXPECT_EQ(d.Work().name, name);
  }
  // The list editor's step: the entries, then OK.
  void ListStep(const std::vector<std::string>& entries) {
    // The entries are copied into the step, since the caller's temporary list is gone by the time
    // the editor opens.
    dialogs.then<CEditXListDlg>([entries](CEditXListDlg& e) {
      for (const std::string& entry : entries) {
        Type(e, CEditXListDlg::IDC_ENTRY, QString::fromStdString(entry));
        Press(e, CEditXListDlg::IDC_ADD);
      }
      Press(e, IDOK);
    });
  }
  uint16_t Fno(const char* name) { return OpenHeader().FldNameToFldNo(name); }
  STATUS Check(const char* field, const char* text) {
    std::string result;
    const STATUS st = vStrToVal(OpenHeader(), nullptr, Fno(field), text, result);
    // Some checks are meant to fail; clearing the description keeps their error from staying
    // behind for later calls.
    Db().ErrorDesc().Clear();
    return st;
  }
};

TEST_F(FieldDefinitionRoundTrip, FieldsDefinedInTheDialogWorkInTheTextbase) {
  ASSERT_TRUE(tb.Create("vendors", kVendors));
  {
    CDBCtx vendors;
    ASSERT_EQ(tb.Open(vendors, 0, "vendors"), ST_OK);
    testing_support::TextbaseFixture::Write(vendors, {{"Vendor", "Acme"}});
    dbCloseTextbase(vendors);
  }
  ASSERT_TRUE(tb.Create("terms", testing_support::readFile(QUILLON_SOURCE_DIR "/resources/thes/ThesBase.cbb")));
  // Queued in the order of use: Specify on the link page takes vendors, then Connect on the
  // substitution page takes terms.
  Answer(tb.path("vendors"));
  Answer(tb.path("terms"));
  ASSERT_TRUE(OpenStructure(20));
  using Valid = CDefineFieldValidationPage;
  // The steps are queued in the order in which the dialogs open: the structure dialog, Edit Fields
  // inside it, the two list editors inside that, and at last the confirmation. A new step has to
  // be placed by the same order.
  dialogs.then<CEditTextbaseStructureDlg>([&](CEditTextbaseStructureDlg& s) {
    Press(s, CEditTextbaseStructureDlg::IDC_EDIT_FIELDS);
    // Edit Fields has run and closed by now: 5 fields at the start and 8 added make 13.
    EXPECT_EQ(s.Edit().header->FieldCount(), 13);
    Press(s, IDOK);
  });
  dialogs.then<FieldDlg>([&](FieldDlg& d) {
    Valid& valid = d.Sheet().validationPage;
    AddField(d, "Score", FT_NUMBER, [&] {
      Click(valid, Valid::IDC_RANGE);
      Type(valid, Valid::IDC_MINIMUM, "5");
      Type(valid, Valid::IDC_MAXIMUM, "10");
    });
    AddField(d, "Code", FT_TEXT, [&] {
      Click(valid, Valid::IDC_RANGE);
      Type(valid, Valid::IDC_MASK, "@@-##");
    });
    AddField(d, "Status", FT_TEXT, [&] { Click(valid, Valid::IDC_LIST); });
    // Opens the list editor for Status, answered by the first ListStep below; the button for State
    // gets the second.
    Press(valid, Valid::IDC_EDIT_LIST);
    AddField(d, "State", FT_TEXT, [&] {
      Click(d.Sheet().substitutionPage, CFieldTypeSubstitutionPage::IDC_USE_SUBSTITUTION);
    });
    Press(d.Sheet().substitutionPage, CFieldTypeSubstitutionPage::IDC_EDIT_LIST);
    AddField(d, "Doubled", FT_COMP_NUMBER, [&] {
      Type(d.Sheet().compNumbPage, CFieldTypeCompNumbPage::IDC_FORMULA, "[Score] * 2");
    });
    AddField(d, "Serial", FT_AUTO_NUMBER, [&] {
      Type(d.Sheet().autoNumbPage, CFieldTypeAutoNumbPage::IDC_NEXT, "100");
      Type(d.Sheet().autoNumbPage, CFieldTypeAutoNumbPage::IDC_INCREMENT, "5");
    });
    AddField(d, "Supplier", FT_LINK, [&] {
      Link& link = d.Sheet().linkPage;
      Press(link, Link::IDC_SPECIFY);
      const auto* list = link.GetDlgItemWidget<QListWidget>(Link::IDC_FIELDS);
      // Vendors has one field, so a single line shows that the chosen textbase was read.
      ASSERT_TRUE(list && list->count() == 1);
      platform::Choose(link, Link::IDC_FIELDS, 0);
    });
    AddField(d, "Topic", FT_TEXT, nullptr);
    Press(d.Sheet().substitutionPage, CFieldTypeSubstitutionPage::IDC_CONNECT);
    // The thesaurus is connected after Topic was added, so it is a pending change and needs Change
    // before Finish; otherwise Finish would ask about it.
    Press(d, FieldDlg::IDC_CHANGE);
    EXPECT_TRUE(d.PendingEmpty());
    Finish(d);
  });
  ListStep({"open", "closed"});
  ListStep({"TX:Texas"});
  std::string summary;
  dialogs.then<CDBDesConfirmUpdateDlg>([&](CDBDesConfirmUpdateDlg& c) {
    // Taken out as a string because the dialog is closed when the summary is checked.
    summary = c.GetDlgItemText(CDBDesConfirmUpdateDlg::IDC_SUMMARY).toStdString();
    Press(c, IDOK);
  });
  boxes.answer(IDYES);  // 16712: the mask goes when Status takes a list
  // Runs the whole chain of dialogs, so the steps and answers must be queued before this line.
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_EDIT_STRUCTURE));
  Pump();
  EXPECT_NE(summary.find("Add new field 'Serial'."), std::string::npos) << summary;
  ASSERT_TRUE(Alive(doc));
  ASSERT_EQ(OpenHeader().FieldCount(), 13);
  EXPECT_EQ(files.pending(), 0u);

  // The range is 5 to 10, so 7 passes and 11 does not. In the mask "@@-##", AB-12 fits, while
  // A1-23 has a digit in the second place, where a letter is wanted.
  EXPECT_EQ(Check("Score", "7"), ST_OK);
  EXPECT_NE(Check("Score", "11"), ST_OK);
  EXPECT_EQ(Check("Code", "AB-12"), ST_OK);
  EXPECT_NE(Check("Code", "A1-23"), ST_OK);
  EXPECT_EQ(Check("Status", "open"), ST_OK);
  EXPECT_EQ(Check("Status", "pending"), ST_NOT_IN_LIST);
  std::string expanded;
  ASSERT_EQ(vExpandEntry(OpenHeader(), nullptr, Fno("State"), "TX", expanded), ST_OK);
  EXPECT_EQ(expanded, "Texas");
  // 4 is below the minimum of 5, yet Write stores it here; the range is tested through Check
  // above. These two records are for the computed and automatic fields: 4 and 6 double to 8 and
  // 12, and Serial starts at 100 and goes up by 5.
  const int32_t first = testing_support::TextbaseFixture::Write(Db(), {{"Score", "4"}});
  const int32_t second = testing_support::TextbaseFixture::Write(Db(), {{"Score", "6"}});
  EXPECT_EQ(Value(first, "Doubled"), "8");
  EXPECT_EQ(Value(second, "Doubled"), "12");
  EXPECT_EQ(Value(first, "Serial"), "100");
  EXPECT_EQ(Value(second, "Serial"), "105");
  // Acme is the one record written to vendors at the start, so the link finds it and not Nobody.
  EXPECT_EQ(Check("Supplier", "Acme"), ST_OK);
  EXPECT_EQ(Check("Supplier", "Nobody"), ST_LINK_NOT_FOUND);
  const auto binding = OpenHeader().getFldThesaurus(Fno("Topic"));
  ASSERT_TRUE(binding.has_value());
  EXPECT_EQ(binding->name, "terms");
  // No step is left over, so each expected dialog did open.
  EXPECT_EQ(dialogs.pending(), 0u);
}

}  // namespace
