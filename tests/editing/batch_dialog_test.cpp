// The Batch Modify dialog: what its buttons enable and show, what it
// refuses on OK and in which words, and how it ends.
#include <gtest/gtest.h>

#include <QListWidget>

#include "editing/batch/batch_modify_dlg.h"
#include "editing/batch/batch_records.h"
#include "editing/batch/field_browse_dlg.h"
#include "platform/framework/message_box.h"
#include "textbase/browse/edit_browser_dlg.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/messages.h"
#include "tests/editing/batch_fixture.h"
#include "textbase/textbase_doc.h"

namespace batchtest {
namespace {

using Dlg = CBatchModifyDlg;

// Gives the tests the Qt list itself, to read its rows and to select several of them, for which a
// notification is then sent by hand.
QListWidget* Fields(CBatchModifyDlg& dlg) { return qobject_cast<QListWidget*>(dlg.GetDlgItem(Dlg::IDC_FIELDS)->GetWidget()); }

bool Enabled(CBatchModifyDlg& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled(); }

class BatchModifyDialog : public BatchTest {
 protected:
  // Runs the dialog on a new record with `step`; the record afterwards.
  void Run(const std::function<void(CBatchModifyDlg&)>& step) {
    // The record is reset first and the saved profile loaded over it, so a test decides what the
    // dialog opens with by saving a profile beforehand. The step is queued before DoModal, which
    // returns only once the step has ended the dialog with Cancel or a confirmed OK.
    desc.Reset(*doc->GetDBCtx());
    desc.LoadProfile(*doc->GetDBCtx());
    desc.NewValueList(*doc->GetDBCtx());
    dialogs.then<CBatchModifyDlg>(step);
    CBatchModifyDlg dialog(*doc, desc);
    dialog.DoModal();
  }
  // The dialog works on this record directly. Steps can therefore read a change right after a
  // button press, and the test can read the outcome after the dialog is gone.
  BATCHMODDESC desc;
};

TEST_F(BatchModifyDialog, RefusesWhatItCannotRunInItsOwnWords) {
  // All cases run in one dialog, so what one leaves behind is still there for the next; that is
  // why each sets the field, operation, range and both entries anew. Note the two cases with
  // "[{*}]": the Unique field Code gets as far as the question, while Genre is refused for its
  // validation.
  const struct {
    const char* field;
    int operation, affects;
    const char* oldEntry;
    const char* newEntry;
    std::string message;
  } cases[] = {
      {"Format", Dlg::IDC_INSERT, Dlg::IDC_FIRST, "", "a{SF}b", "Cannot insert multiple entries in field 'Format'."},
      {"<all fields>", Dlg::IDC_DELETE, Dlg::IDC_ALL, "", "", "You cannot delete all entries in all fields."},
      {"Title", Dlg::IDC_DELETE, Dlg::IDC_ALL, "", "",
       "Cannot delete all entries from field 'Title' because it has Required validation."},
      {"Author", Dlg::IDC_DELETE, Dlg::IDC_MATCHING, "", "", "You must fill in the 'Old Entry' box."},
      {"Author", Dlg::IDC_SUBSTITUTE_TEXT, Dlg::IDC_MATCHING, "", "x", "You must fill in the 'Find What' box."},
      {"Author", Dlg::IDC_INSERT, Dlg::IDC_FIRST, "", "", "You must fill in the 'New Entry' box."},
      {"Code", Dlg::IDC_APPEND, Dlg::IDC_LAST, "", "X",
       "Cannot insert/append/substitute entries in field 'Code' because it has Unique validation."},
      {"Code", Dlg::IDC_SUBSTITUTE, Dlg::IDC_FIRST, "", "[{*}]",
       "In 'Code' field, copy entry '[{*}]' over the first entry.  Are you sure?"},
      {"Genre", Dlg::IDC_SUBSTITUTE, Dlg::IDC_FIRST, "", "[{*}]",
       "You cannot perform the requested batch modification on fields with a validation list, a mask, or a range."},
      {"<all fields>", Dlg::IDC_INSERT, Dlg::IDC_FIRST, "", "X",
       "Cannot insert/append/substitute entries in field 'Code' because it has Unique validation."},
      {"Author", Dlg::IDC_COPY_BEFORE, Dlg::IDC_FIRST, "", "Nowhere", "Unknown field name: 'Nowhere'."},
  };
  Run([&](CBatchModifyDlg& dlg) {
    for (const auto& c : cases) {
      ChooseField(dlg, c.field);
      platform::Press(dlg, c.operation);
      // Pressed after the operation, because the operation decides which ranges are enabled.
      // Substitute Text, for one, allows Matching only and selects it by itself.
      if (Enabled(dlg, c.affects)) platform::Press(dlg, c.affects);
      platform::Type(dlg, Dlg::IDC_OLD_ENTRY, c.oldEntry);
      platform::Type(dlg, Dlg::IDC_NEW_ENTRY, c.newEntry);
      // A message ending in "Are you sure?" is the final question and not a refusal. It is
      // answered No, which keeps the dialog open for the next case just as a refusal does.
      boxes.answer(c.message.ends_with("Are you sure?") ? IDNO : IDOK);
      const size_t before = boxes.boxes().size();
      platform::Press(dlg, IDOK);
      // Exactly one more box: OK stops at the first objection, and a case that passed silently
      // would fail here.
      ASSERT_EQ(boxes.boxes().size(), before + 1) << c.message;
      EXPECT_EQ(boxes.boxes().back().text.toStdString(), c.message);
      EXPECT_TRUE(dlg.IsWindowVisible()) << c.message;
    }
    platform::Press(dlg, IDCANCEL);
  });
  EXPECT_EQ(desc.result, BMRESULT_CANCELLED);
}

TEST_F(BatchModifyDialog, ButtonsEnableWhatTheOperationUsesAndOkAsksBeforeAnything) {
  Run([&](CBatchModifyDlg& dlg) {
    // The profile is empty: Insert Entry Before the First Entry, the first
    // field selected; the automatic Number field is not offered.
    QListWidget* list = Fields(dlg);
    EXPECT_EQ(list->item(0)->text(), "<all fields>");
    // Row 0 is "<all fields>", so row 1 is the first real field.
    EXPECT_EQ(list->currentRow(), 1);
    for (int row = 0; row < list->count(); ++row) EXPECT_NE(list->item(row)->text(), "Number");
    EXPECT_TRUE(dlg.IsDlgButtonChecked(Dlg::IDC_INSERT));
    EXPECT_TRUE(dlg.IsDlgButtonChecked(Dlg::IDC_FIRST));
    // Inserting has no use for All, for an old entry or for clearing a source, so these start
    // disabled.
    EXPECT_FALSE(Enabled(dlg, Dlg::IDC_ALL));
    EXPECT_FALSE(Enabled(dlg, Dlg::IDC_OLD_ENTRY));
    EXPECT_FALSE(Enabled(dlg, Dlg::IDC_CLEAR_SOURCE));
    // Substitute Text: Matching only, with its options and labels.
    platform::Press(dlg, Dlg::IDC_SUBSTITUTE_TEXT);
    EXPECT_TRUE(dlg.IsDlgButtonChecked(Dlg::IDC_MATCHING));
    EXPECT_FALSE(Enabled(dlg, Dlg::IDC_FIRST));
    EXPECT_TRUE(Enabled(dlg, Dlg::IDC_WHOLE_WORD));
    EXPECT_TRUE(Enabled(dlg, Dlg::IDC_OLD_ENTRY));
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_OLD_LABEL), "Fi&nd What:");
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_NEW_LABEL), "Re&place With:");
    platform::Press(dlg, Dlg::IDC_WHOLE_WORD);
    // The option reaches the record at the press, without waiting for OK.
    EXPECT_EQ(desc.txtFlags, BMTXT_WHOLE_WORD);
    // Copy Field: First again, Matching off, the source field's label;
    // Clear Source Field makes it a move.
    platform::Press(dlg, Dlg::IDC_COPY_AFTER);
    EXPECT_EQ(desc.opCode, BMOP_COPY_AFTER);
    // Matching was selected for Substitute Text but is not available to a copy, so the selection
    // falls back to First.
    EXPECT_TRUE(dlg.IsDlgButtonChecked(Dlg::IDC_FIRST));
    EXPECT_FALSE(Enabled(dlg, Dlg::IDC_MATCHING));
    EXPECT_FALSE(Enabled(dlg, Dlg::IDC_WHOLE_WORD));
    EXPECT_TRUE(Enabled(dlg, Dlg::IDC_CHOICES));
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_NEW_LABEL), "So&urce Field:");
    platform::Press(dlg, Dlg::IDC_CLEAR_SOURCE);
    // The record has no separate mark for clearing the source: the check box turns the copy
    // operation into the matching move, here BMOP_COPY_AFTER into BMOP_MOVE_AFTER.
    EXPECT_EQ(desc.opCode, BMOP_MOVE_AFTER);
    // Choices of a copy: the fields but the target, the choice into the box.
    ChooseField(dlg, "Author");
    // Queued before Choices is pressed, because that press opens the field list modally and
    // returns only when it has closed.
    dialogs.then<CFieldBrowseDlg>([](CFieldBrowseDlg& browse) {
      auto* fields = qobject_cast<QListWidget*>(browse.GetDlgItem(CFieldBrowseDlg::IDC_FIELDS)->GetWidget());
      for (int row = 0; row < fields->count(); ++row) {
        EXPECT_NE(fields->item(row)->text(), "Author");
        if (fields->item(row)->text() == "Notes") fields->setCurrentRow(row);
      }
      platform::Press(browse, IDOK);
    });
    platform::Press(dlg, Dlg::IDC_CHOICES);
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_NEW_ENTRY), "Notes");
    // Several fields: a list, no single field.
    for (int row = 0; row < list->count(); ++row)
      list->item(row)->setSelected(list->item(row)->text() == "Title" || list->item(row)->text() == "Notes");
    // Tells the dialog about the rows selected directly in the widget, in the form a list box
    // would use, so that it reads the selection again.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_FIELDS, LBN_SELCHANGE), 0);
    // A field number of 0 means that the fields are in the list instead; choosing a single one
    // fills fieldNo again.
    EXPECT_EQ(desc.fieldNo, 0);
    EXPECT_EQ(desc.ListedFields(), (std::vector<uint16_t>{F_TITLE, F_NOTES}));
    ChooseField(dlg, "Author");
    // The engine's form of a new entry is taken; No to the question keeps
    // the dialog, Yes ends it.
    ChooseField(dlg, "Year");
    platform::Press(dlg, Dlg::IDC_INSERT);
    platform::Type(dlg, Dlg::IDC_NEW_ENTRY, " 1999 ");
    boxes.answer(IDNO);
    platform::Press(dlg, IDOK);
    // The entry is brought into its stored form before the question, so " 1999 " loses its blanks
    // in the box even though the answer is No.
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_NEW_ENTRY), "1999");
    // No result is set while the dialog is still open; only Yes or Cancel decides it.
    EXPECT_EQ(desc.result, 0);
    boxes.answer(IDYES);
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(desc.result, BMRESULT_CONFIRMED);
  EXPECT_EQ(desc.fieldNo, F_YEAR);
  EXPECT_EQ(desc.replaceWith, "1999");
  EXPECT_EQ(Boxes().back(), "In 'Year' field, insert entry '1999' before the first entry.  Are you sure?");
}

TEST_F(BatchModifyDialog, ChoicesPutTheBrowsedTermIntoTheNewEntry) {
  Run([&](CBatchModifyDlg& dlg) {
    ChooseField(dlg, "Notes");
    EXPECT_FALSE(Enabled(dlg, Dlg::IDC_CHOICES)) << "no list to choose from";
    ChooseField(dlg, "Genre");
    ASSERT_TRUE(Enabled(dlg, Dlg::IDC_CHOICES));
    // The beginning of a term is enough: the browser opens with the matching line, row 1, as its
    // current one.
    platform::Type(dlg, Dlg::IDC_NEW_ENTRY, "Hist");
    dialogs.then<CEditBrowserDlg>([](CEditBrowserDlg& browser) {
      EXPECT_EQ(browser.GetWindowText(), "Validation Choices Browser: Genre");
      EXPECT_EQ(browser.List().GetCurrent(), 1) << "found from the New Entry";
      platform::Press(browser, 3077);  // Replace
      platform::Press(browser, 3070);  // Close
    });
    platform::Press(dlg, Dlg::IDC_CHOICES);
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_NEW_ENTRY), "History");
    // Replace writes both the box and the record, so the choice is in place before OK.
    EXPECT_EQ(desc.replaceWith, "History");
    platform::Press(dlg, IDCANCEL);
  });
  // Shows that the browser really opened. Had it not, its queued step would never have run and the
  // expectations inside it would have gone unchecked.
  EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(BatchModifyDialog, ACopyLoadedWithMatchingOpensOnTheFirstEntry) {
  CDBCtx& db = *doc->GetDBCtx();
  BATCHMODDESC saved;
  // Saves a combination the dialog itself doesn't offer, a move limited to matching entries, for
  // Run to load as the profile.
  saved.Reset(db);
  saved.opCode = BMOP_MOVE_REPLACE;
  saved.selCode = BMSEL_MATCHING;
  saved.fieldNo = F_NOTES;
  saved.findWhat = "old";
  saved.replaceWith = "Author";
  saved.SaveProfile(db);
  Run([&](CBatchModifyDlg& dlg) {
    // The single operation code is split over two controls: BMOP_MOVE_REPLACE checks the
    // copy-and-replace button and Clear Source Field.
    EXPECT_TRUE(dlg.IsDlgButtonChecked(Dlg::IDC_COPY_REPLACE));
    EXPECT_TRUE(dlg.IsDlgButtonChecked(Dlg::IDC_CLEAR_SOURCE));
    EXPECT_TRUE(dlg.IsDlgButtonChecked(Dlg::IDC_FIRST));
    EXPECT_FALSE(dlg.IsDlgButtonChecked(Dlg::IDC_MATCHING));
    EXPECT_EQ(Fields(dlg)->currentItem()->text(), "Notes");
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_NEW_ENTRY), "Author");
    platform::Press(dlg, IDCANCEL);
  });
  // The range is corrected in the record on opening and not just on screen, so it reads First even
  // though the dialog was cancelled.
  EXPECT_EQ(desc.selCode, BMSEL_FIRST);
}

TEST_F(BatchModifyDialog, NoFieldToChangeOpensNoDialog) {
  // Field numbers start at 1, so the loop runs up to and including the count. The flag is added to
  // those already there.
  for (uint16_t fno = 1; fno <= Header().FieldCount(); ++fno) Header().Field(fno)->flags |= FF_READ_ONLY;
  desc.Reset(*doc->GetDBCtx());
  desc.NewValueList(*doc->GetDBCtx());
  boxes.answer(IDOK);
  // Run is not used here: no dialog is to appear, and the step it queues would stay waiting.
  CBatchModifyDlg dialog(*doc, desc);
  dialog.DoModal();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Batch Modify is not available because all the fields are read-only, computed or automatic."}));
  // The record is marked as cancelled even though no button was pressed, so a caller can treat
  // this like any other cancelled dialog.
  EXPECT_EQ(desc.result, BMRESULT_CANCELLED);
}

}  // namespace
}  // namespace batchtest
