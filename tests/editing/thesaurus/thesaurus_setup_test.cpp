// Set Up Thesaurus: bindings connected, replaced and disconnected survive
// reopening the textbase; a thesaurus used as validation list cannot be
// changed; Cancel after a change asks; a new thesaurus textbase is made
// from the shipped template, and a missing template leaves nothing behind.
#include <gtest/gtest.h>

#include <QListWidget>
#include <filesystem>

#include "editing/thesaurus/thesaurus_setup_dlg.h"
#include "editing/thesaurus/thesaurus_textbases.h"
#include "engine/header.h"
#include "engine/textbase.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "tests/editing/thesaurus/thesaurus_fixture.h"
#include "textbase/tool_services.h"

namespace thestest {
namespace {

// Scripts the dialog that binds fields to thesauri, and directly calls the functions that make or
// select a thesaurus textbase. Answers for dialogs, file choices and message boxes are queued
// first, then the command or button that uses them up is run. Bindings are judged after closing
// and reopening the textbase, so a change held only in the open header would fail. Reopening
// replaces the document, so header pointers obtained earlier must be fetched again.
class ThesaurusSetup : public ThesaurusTest {
 protected:
  void SetUp() override {
    ThesaurusTest::SetUp();
    MakeThesaurus("names", {{{"Term", "Smith"}}});
  }
  // Runs Set Up Thesaurus through its command with the dialog's steps.
  void RunSetUp(const std::function<void(CLinkThesaurusDlg&)>& steps) {
    // The steps have to be queued before the command, which runs the dialog before it returns. A
    // pending count of zero then proves that the dialog did open and took its steps.
    dialogs.then<CLinkThesaurusDlg>(steps);
    EXPECT_TRUE(docRunToolEntry(*doc, ID_TOOL_SET_UP_THESAURUS));
    EXPECT_EQ(dialogs.pending(), 0u);
  }
  // Selects a field's row as the user does.
  static void ChooseField(CLinkThesaurusDlg& dlg, const std::string& field) {
    auto* list = qobject_cast<QListWidget*>(dlg.GetDlgItem(3202)->GetWidget());
    // A row reads as the field name, then a tab and the thesaurus if one is bound, as in
    // "Notes\tnames", so only the start is compared. The first match wins, so field names used
    // here must not begin one another.
    for (int row = 0; row < list->count(); ++row)
      if (list->item(row)->text().startsWith(QString::fromStdString(field))) return platform::Choose(dlg, 3202, row);
    ADD_FAILURE() << "no row for " << field;
  }
  static QStringList Rows(CLinkThesaurusDlg& dlg) {
    QStringList rows;
    auto* list = qobject_cast<QListWidget*>(dlg.GetDlgItem(3202)->GetWidget());
    for (int row = 0; row < list->count(); ++row) rows << list->item(row)->text();
    // Sorted so that the expected lists hold whatever order the dialog shows its fields in.
    rows.sort();
    return rows;
  }
  void AnswerFile(const std::string& path) {
    files.answer<CFileDialog>([path](CFileDialog& dlg) {
      dlg.SetChosenFiles({QString::fromStdString(path)});
      return IDOK;
    });
  }
  // Empty both when the field has no thesaurus and when the textbase did not reopen. The pump
  // between closing and opening lets queued events run before doc is replaced.
  std::optional<CFldThes> BindingAfterReopening(const std::string& field) {
    doc->OnFileClose();
    Pump();
    doc = Open();
    CDBHeader* header = doc ? doc->GetDBCtx()->engPrimaryDBh() : nullptr;
    return header ? header->getFldThesaurus(header->FldNameToFldNo(field)) : std::nullopt;
  }

  CFvarTNGDoc* doc = nullptr;
  platform::DialogResponder dialogs;
  platform::CommonDialogResponder files;
};

TEST_F(ThesaurusSetup, ConnectingAndDisconnectingSurvivesReopening) {
  Bind("Notes", "names");
  doc = Open();
  ASSERT_NE(doc, nullptr);
  RunSetUp([&](CLinkThesaurusDlg& dlg) {
    // Text fields only, the bound one with its thesaurus.
    EXPECT_EQ(Rows(dlg), (QStringList{"Author", "Notes\tnames", "Title"}));
    ChooseField(dlg, "Title");
    EXPECT_EQ(dlg.GetDlgItemText(3425).toStdString(), "<none>");
    EXPECT_FALSE(dlg.GetDlgItem(1170)->IsWindowEnabled());
    AnswerFile(Folder() + "terms.cba");
    platform::Press(dlg, 1168);
    EXPECT_EQ(dlg.GetDlgItemText(3425).toStdString(), "terms") << "beside the textbase: the name alone";
    ChooseField(dlg, "Notes");
    platform::Press(dlg, 1170);
    EXPECT_EQ(Rows(dlg), (QStringList{"Author", "Notes", "Title\tterms"}));
    platform::Press(dlg, IDOK);
  });
  const auto title = BindingAfterReopening("Title");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->name, "terms");
  CDBHeader* header = doc->GetDBCtx()->engPrimaryDBh();
  EXPECT_FALSE(header->getFldThesaurus(header->FldNameToFldNo("Notes")));

  // Cancel leaves the textbase as it was: after a change it asks first, and
  // No keeps the dialog.
  RunSetUp([&](CLinkThesaurusDlg& dlg) {
    ChooseField(dlg, "Title");
    platform::Press(dlg, 1170);
    // Title was disconnected just before, which is the change that makes Cancel ask. No must leave
    // the dialog open, or the second Cancel below would have no dialog to act on.
    boxes.answer(IDNO);
    platform::Press(dlg, IDCANCEL);
    EXPECT_EQ(Boxes().back(), "Please confirm that you want to discard the unsaved work in this dialog box.");
    boxes.answer(IDYES);
    platform::Press(dlg, IDCANCEL);
  });
  EXPECT_TRUE(BindingAfterReopening("Title"));
  const size_t asked = Boxes().size();
  RunSetUp([&](CLinkThesaurusDlg& dlg) { platform::Press(dlg, IDCANCEL); });
  EXPECT_EQ(Boxes().size(), asked) << "nothing changed: no question";
}

TEST_F(ThesaurusSetup, AThesaurusUsedAsValidationListStaysConnected) {
  Bind("Title", "terms");
  {
    // The block ends this second context before Open(), so the document reads a header that
    // already has the flags.
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    CDBHeader& header = *db.engPrimaryDBh();
    VALIDVAL valid;
    valid.flags = VF_USEVLIST | VF_THESLIST;
    header.Field(header.FldNameToFldNo("Title"))->valid = valid;
    ASSERT_EQ(header.WriteDBh(), ST_OK);
  }
  doc = Open();
  ASSERT_NE(doc, nullptr);
  RunSetUp([&](CLinkThesaurusDlg& dlg) {
    ChooseField(dlg, "Title");
    // Choosing, creating and disconnecting a thesaurus are each refused with the same message, and
    // every press uses up one queued OK.
    for (int button : {1168, 1169, 1170}) {
      boxes.answer(IDOK);
      platform::Press(dlg, button);
      EXPECT_EQ(Boxes().back(),
                "The field is using a thesaurus as a validation list; it cannot be disconnected from this thesaurus "
                "unless the validation usage is removed.")
          << button;
    }
    EXPECT_EQ(files.shown().size(), 0u) << "no file was asked for";
    EXPECT_FALSE(dlg.Changed());
    platform::Press(dlg, IDCANCEL);
  });
}

TEST_F(ThesaurusSetup, ANewThesaurusIsMadeFromTheTemplate) {
  doc = Open();
  ASSERT_NE(doc, nullptr);
  RunSetUp([&](CLinkThesaurusDlg& dlg) {
    ChooseField(dlg, "Author");
    // A name taken is said, and asked again.
    AnswerFile(Folder() + "terms.cba");
    // The choices are used in order: terms exists and gives the first message, then authors is
    // accepted and gives the second. Hence the two OKs, and the check of the last box but one
    // below.
    AnswerFile(Folder() + "authors.cba");
    boxes.answer(IDOK).answer(IDOK);
    platform::Press(dlg, 1169);
    // Guards the subtraction below: with fewer than two boxes the unsigned index would wrap round.
    // A failure here leaves the lambda, not the whole test.
    ASSERT_GE(Boxes().size(), 2u);
    EXPECT_NE(Boxes()[Boxes().size() - 2].find("already exist"), std::string::npos);
    EXPECT_EQ(Boxes().back(), "Successfully created new thesaurus textbase '" + Folder() +
                                  "authors'. Use the 'Maintain Thesaurus' function to create thesaurus entries.");
    platform::Press(dlg, IDOK);
  });
  ASSERT_TRUE(BindingAfterReopening("Author"));
  std::unique_ptr<CDBHeader> made = dbGetDBh(app.Context(), Folder(), "authors", 0, DBH_READ);
  ASSERT_TRUE(made);
  EXPECT_EQ(edtCheckThesaurusHeader(app.Context(), *made, "authors"), 0);
}

TEST_F(ThesaurusSetup, AMissingTemplateOrAnotherTextbaseIsRefused) {
  // Without the template nothing is made.
  const std::string program = tb.dir().file("bare-program");
  std::filesystem::create_directories(program);
  // The new directory has no thes/ThesBase in it. It stays set for the rest of the test, where
  // selecting an existing thesaurus still succeeds without a template.
  app.Context().programDir = program;
  AnswerFile(Folder() + "fresh.cba");
  boxes.answer(IDOK);
  std::string folder, name;
  EXPECT_EQ(edtCreateThesaurusTextbase(nullptr, app.Context(), folder, name), -1);
  EXPECT_EQ(Boxes().back(), "The installation is missing the thesaurus textbase template '" + program +
                                "/thes/ThesBase', which is required to create a new thesaurus textbase.");
  for (const char* leftover : {"fresh.cba", "fresh.cba-wal", "fresh.cba-shm"})
    EXPECT_FALSE(std::filesystem::exists(Folder() + leftover)) << leftover;

  // A textbase that is no thesaurus is not taken.
  AnswerFile(Folder() + "books.cba");
  boxes.answer(IDOK);
  EXPECT_EQ(edtSelectThesaurusTextbase(nullptr, app.Context(), folder, name), -1);
  EXPECT_EQ(Boxes().back(), "Textbase 'books' is not a thesaurus textbase because it is missing field  'ID'.");
  AnswerFile(Folder() + "names.cba");
  EXPECT_EQ(edtSelectThesaurusTextbase(nullptr, app.Context(), folder, name), 0);
  // The folder comes back with its trailing separator and the name without .cba, so the two join
  // into a textbase path.
  EXPECT_EQ(folder + name, Folder() + "names");
}

}  // namespace
}  // namespace thestest
