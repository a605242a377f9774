// The import options dialog, the express options and File > Import and
// Import Document, with the program's real windows on the offscreen
// platform and scripted answers: the page sets, the codes the controls
// store, the checks and the summary OK asks, and whole imports from the
// menu to the result message.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QElapsedTimer>
#include <QListWidget>
#include <filesystem>

#include "app/app_context.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/import.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/state.h"
#include "engine/textbase.h"
#include "exchange/ask_export_dlg.h"
#include "exchange/export_run.h"
#include "exchange/ask_import_dlg.h"
#include "exchange/fast_load_dlg.h"
#include "exchange/import_commands.h"
#include "exchange/import_params.h"
#include "exchange/import_run.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "platform/profile/private_profile.h"
#include "tests/exchange/export_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_fit_check.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/tool_services.h"

namespace importtest {
namespace {

// Keeps the event loop turning on the spot, at most 20 ms a turn, until the condition holds or 10
// seconds have passed. The condition is asked once more at the end, so the answer is its state on
// return and false means the time ran out.
bool PumpUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Returns when the status window is hidden, or after the 10 seconds of PumpUntil. The result is
// dropped, so a run that hangs shows itself in the checks that come after it.
void WaitForStatus(CImportStatus& status) { PumpUntil([&] { return !status.IsWindowVisible(); }); }

// A control that does not exist counts as disabled. EXPECT_FALSE on this therefore does not prove
// that the control is there; EXPECT_TRUE does.
bool Enabled(CWnd& page, int id) { return page.GetDlgItem(id) && page.GetDlgItem(id)->IsWindowEnabled(); }

// The texts of a list control from top to bottom. A missing control gives an empty vector and not
// a crash, which is why tests that index into the rows check the size first.
std::vector<std::string> Rows(CWnd& page, int id) {
  std::vector<std::string> rows;
  auto* list = page.GetDlgItemWidget<QListWidget>(id);
  for (int i = 0; list && i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
  return rows;
}

class ImportDialogTest : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    exporttest::MakeCatalog(tb);
    // Opening an exception file is replaced by noting its path and reporting success, so a test
    // can check which file would have been opened without starting another program.
    imxSetExceptionFileOpener([this](const std::string& path) {
      opened.push_back(path);
      return true;
    });
  }
  void TearDown() override {
    // The opener holds a pointer to this fixture, so it has to be taken out before the fixture
    // goes away.
    imxSetExceptionFileOpener({});
    DocumentTest::TearDown();
  }
  // Runs the options dialog on a new record of the kind, with `step` as
  // the user; the dialog's answer.
  INT_PTR AskOptions(CFvarTNGDoc* doc, IMPDESC& d, int docflag, std::function<void(CAskImportDlg&)> step) {
    d.Init(*doc->GetDBCtx(), docflag, 1);
    CAskImportDlg dialog(d, *doc->GetDBCtx());
    // The step is queued first because DoModal blocks. The step itself must press a button that
    // closes the dialog, or DoModal does not come back.
    dialogs.then<CAskImportDlg>(std::move(step));
    return dialog.DoModal();
  }
  // Sets the given bit in the options of the open textbase's header; the tests pass
  // TBOPT_EXCLUSIVE_OK to have Express Import offered.
  static void Allow(CFvarTNGDoc* doc, uint32_t exclusiveBit) {
    doc->GetDBCtx()->engPrimaryDBh()->options |= exclusiveBit;
  }
  int32_t RecordCount(CFvarTNGDoc* doc) {
    return doc->GetDBCtx()->engPrimaryDBh()->Database().getRecordTotal(0);
  }

  // Answers are used up as dialogs appear. Tests check that pending() is 0 afterwards: a step left
  // over means that an expected dialog never came up.
  platform::DialogResponder dialogs;
  // Paths handed to the exception file opener, in order. They pile up over a whole test, so a test
  // with several imports looks at the last one.
  std::vector<std::string> opened;
};

using ImportOptionsDialog = ImportDialogTest;

TEST_F(ImportOptionsDialog, AFileImportHasSevenPagesAndDocumentsFourWithoutProfiles) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  // Flag 0 stands for a file import and 1 for a document import. The page order is compared too,
  // not just which pages there are.
  const struct {
    int docflag;
    std::string title;
    std::vector<std::string> pages;
  } cases[] = {
      {0, "Import Options",
       {"File Format", "Add/Replace Options", "Validation", "Exception File", "Strip Leading Spaces", "Import Method",
        "Manage Profiles"}},
      {1, "Import Document Options", {"Document Fields", "Add/Replace Options", "Strip Leading Spaces", "Import Method"}},
  };
  for (const auto& c : cases) {
    IMPDESC d;
    std::vector<std::string> pages;
    std::string title;
    EXPECT_EQ(AskOptions(doc, d, c.docflag,
                         [&](CAskImportDlg& dlg) {
                           // The title and captions are copied out while the dialog is up and
                           // compared after it has closed, since the dialog object ends with
                           // AskOptions.
                           title = dlg.GetWindowText().toStdString();
                           for (int i = 0; i < dlg.Sheet().GetPageCount(); ++i)
                             pages.push_back(dlg.Sheet().GetPage(i)->GetCaption().toStdString());
                           platform::Press(dlg, IDCANCEL);
                         }),
              IDCANCEL);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(pages, c.pages);
  }
}

// One dialog and one import record serve all three tables, so a click works on the state the
// clicks before it left behind. The order of the rows matters.
TEST_F(ImportOptionsDialog, RadiosStoreTheirCodes) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  IMPDESC d;
  // A control to press, the byte of the import record it should change, and the value expected
  // there. The pointer to member lets one table check several fields of the record.
  struct Click {
    int id;
    uint8_t IMPDESC::*member;
    uint8_t code;
  };
  // The format is chosen before the radios that belong to it: 3092 comes before the field order
  // buttons and 3150 before the style sheet modes.
  const std::vector<Click> format = {
      {3092, &IMPDESC::format, IMPFMT_DELIMITED}, {3646, &IMPDESC::fieldOrder, IMPORDER_FIRST_ROW},
      {3648, &IMPDESC::fieldOrder, IMPORDER_SPECIFY}, {3647, &IMPDESC::fieldOrder, IMPORDER_TEXTBASE},
      {3150, &IMPDESC::format, IMPFMT_XML},       {3991, &IMPDESC::xslMode, 2},
      {3990, &IMPDESC::xslMode, 1},               {3091, &IMPDESC::format, IMPFMT_TAGGED},
  };
  // Control 3630 switches matching on and off: the first press gives IMPMATCH_REJECT, the last
  // IMPMATCH_NONE. 3635 and 3631 are listed twice because one press sets both match and noMatch,
  // and each row checks one of them. Pressing 3631 after 3635 turns noMatch from REJECT back to
  // ADD.
  const std::vector<Click> match = {
      {3630, &IMPDESC::match, IMPMATCH_REJECT},          {3632, &IMPDESC::match, IMPMATCH_APPEND},
      {3633, &IMPDESC::match, IMPMATCH_REPLACE_FIELDS},  {3634, &IMPDESC::match, IMPMATCH_REPLACE_RECORD},
      {3635, &IMPDESC::match, IMPMATCH_DELETE_RECORD},   {3635, &IMPDESC::noMatch, IMPNOMATCH_REJECT},
      {3631, &IMPDESC::match, IMPMATCH_REJECT},          {3631, &IMPDESC::noMatch, IMPNOMATCH_ADD},
      {3633, &IMPDESC::match, IMPMATCH_REPLACE_FIELDS},  {3715, &IMPDESC::noMatch, IMPNOMATCH_REJECT},
      {3630, &IMPDESC::match, IMPMATCH_NONE},
  };
  const std::vector<Click> validation = {
      {3637, &IMPDESC::validation, IMPVALID_ACCEPT},
      {3639, &IMPDESC::validation, IMPVALID_ACCEPT_AND_UPDATE},
      {3636, &IMPDESC::validation, IMPVALID_REJECT},
  };
  AskOptions(doc, d, 0, [&](CAskImportDlg& dlg) {
    CAskImportSheet& sheet = dlg.Sheet();
    const auto run = [&](CPropertyPage* page, const std::vector<Click>& clicks) {
      // A page is made the active one before its controls are pressed, as a user would have to do.
      sheet.SetActivePage(page);
      for (const Click& c : clicks) {
        platform::Press(*page, c.id);
        // The record is read while the dialog is still open: the controls store their codes at the
        // click and do not wait for OK.
        EXPECT_EQ(d.*c.member, c.code) << "after control " << c.id;
      }
    };
    run(sheet.format.get(), format);
    run(sheet.match.get(), match);
    run(sheet.validation.get(), validation);
    // Deleting and replacing records only for a user who may delete.
    sheet.SetActivePage(sheet.match.get());
    // The match table ended with matching off, so it is switched on again here; the checks on 3634
    // and 3635 need it on.
    platform::Press(*sheet.match, 3630);
    EXPECT_TRUE(Enabled(*sheet.match, 3634));
    // The right is withdrawn while the dialog is up. The test then leaves the match page and comes
    // back, so that the page sets its controls by the new state.
    doc->GetDBCtx()->SetState(STATE_NO_SCRIPT_DELETE, true);
    sheet.SetActivePage(sheet.validation.get());
    sheet.SetActivePage(sheet.match.get());
    EXPECT_FALSE(Enabled(*sheet.match, 3634));
    EXPECT_FALSE(Enabled(*sheet.match, 3635));
    // Appending does not delete anything and stays available to such a user.
    platform::Press(*sheet.match, 3632);
    EXPECT_EQ(d.match, IMPMATCH_APPEND);
    // The state belongs to the open textbase and not to the dialog, so it is set back before the
    // dialog closes.
    doc->GetDBCtx()->SetState(STATE_NO_SCRIPT_DELETE, false);
    platform::Press(dlg, IDCANCEL);
  });
}

// Express Import and matching exclude each other, and the dialog asks before it gives up the
// matching. The test answers No, then Yes, and after that opens the dialog on a textbase that does
// not allow exclusive access.
TEST_F(ImportOptionsDialog, ExpressWhileMatchingAsksFirst) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  Allow(doc, TBOPT_EXCLUSIVE_OK);
  IMPDESC d;
  AskOptions(doc, d, 0, [&](CAskImportDlg& dlg) {
    CAskImportSheet& sheet = dlg.Sheet();
    sheet.SetActivePage(sheet.match.get());
    // The question comes up because matching is on, so it is switched on and set to replace fields
    // before the method page is opened.
    platform::Press(*sheet.match, 3630);
    platform::Press(*sheet.match, 3633);
    sheet.SetActivePage(sheet.method.get());
    EXPECT_TRUE(Enabled(*sheet.method, 3094));
    // The answer has to be queued before the press, since the message box opens and closes inside
    // it.
    boxes.answer(IDNO);
    platform::Press(*sheet.method, 3094);
    EXPECT_EQ(Boxes().back(),
              "Folivar will not check for matching records if you select Express Import. Are you sure you want to "
              "select Express Import?");
    // No leaves everything as it was: the record keeps its method and match code, and the radio
    // goes back to 3093, Interruptible.
    EXPECT_EQ(d.method, IMPMETHOD_INTERRUPTIBLE);
    EXPECT_EQ(d.match, IMPMATCH_REPLACE_FIELDS);
    EXPECT_EQ(sheet.method->IsDlgButtonChecked(3093), 1);
    boxes.answer(IDYES);
    platform::Press(*sheet.method, 3094);
    // Yes takes the new method and clears the match code in the same step, so the two cannot
    // contradict each other in the record.
    EXPECT_EQ(d.method, IMPMETHOD_EXPRESS);
    EXPECT_EQ(d.match, IMPMATCH_NONE);
    // Matching is impossible now.
    sheet.SetActivePage(sheet.match.get());
    EXPECT_FALSE(Enabled(*sheet.match, 3630));
    platform::Press(dlg, IDCANCEL);
  });
  // A textbase without exclusive access offers no express import.
  doc->GetDBCtx()->engPrimaryDBh()->options &= ~TBOPT_EXCLUSIVE_OK;
  d.method = IMPMETHOD_EXPRESS;
  AskOptions(doc, d, 0, [&](CAskImportDlg& dlg) {
    dlg.Sheet().SetActivePage(dlg.Sheet().method.get());
    EXPECT_FALSE(Enabled(*dlg.Sheet().method, 3094));
    EXPECT_EQ(dlg.Sheet().method->IsDlgButtonChecked(3093), 1);
    platform::Press(dlg, IDCANCEL);
  });
}

// Match fields go into five slots, matchFields[0] to [4]. The test fills all five, tries a sixth
// and then clears the list, watching both the lists on the page and the slots in the record.
TEST_F(ImportOptionsDialog, TheSixthMatchFieldIsRefusedAndTheListsFollowTheRules) {
  CFvarTNGDoc* doc = Open("catalog");
  ASSERT_NE(doc, nullptr);
  IMPDESC d;
  AskOptions(doc, d, 0, [&](CAskImportDlg& dlg) {
    CAskImportMatchPage& page = *dlg.Sheet().match;
    dlg.Sheet().SetActivePage(&page);
    platform::Press(page, 3630);
    const std::vector<std::string> offered = Rows(page, 3620);
    // Five fields are taken and a sixth is tried, so fewer than six on offer would make the test
    // meaningless.
    ASSERT_GE(offered.size(), 6u);
    // Only term-indexed fields: the catalog's word-only Notes is not one.
    EXPECT_EQ(std::find(offered.begin(), offered.end(), "Notes"), offered.end());
    for (int i = 0; i < 5; ++i) {
      // The button works on the current row, so a row is selected anew before each press.
      page.GetDlgItemWidget<QListWidget>(3620)->setCurrentRow(0);
      platform::Press(page, 3622);
    }
    EXPECT_EQ(Rows(page, 3621).size(), 5u);
    page.GetDlgItemWidget<QListWidget>(3620)->setCurrentRow(0);
    boxes.answer(IDOK);
    platform::Press(page, 3622);
    // The refusal is a message box, and the chosen list keeps its five rows.
    EXPECT_EQ(Boxes().back(), "You cannot choose more than 5 fields to match.");
    EXPECT_EQ(Rows(page, 3621).size(), 5u);
    // Slot 4 is the last one; a value other than 0 there means that all five places are taken, as
    // 0 marks a free slot.
    EXPECT_NE(d.matchFields[4], 0);
    // This button empties the whole chosen list: the first slot is 0 again, and 3624 is disabled
    // now that no row is left.
    platform::Press(page, 3625);
    EXPECT_EQ(d.matchFields[0], 0);
    EXPECT_FALSE(Enabled(page, 3624));
    platform::Press(dlg, IDCANCEL);
  });
}

TEST_F(ImportOptionsDialog, SavingTheDefaultStyleSheetSetsModeThree) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  const std::string path = tb.folder() + "default.xsl";
  platform::CommonDialogResponder files;
  // The file dialog is answered in code with the path to save to. One answer serves one dialog, so
  // the second half of the test gives its own.
  files.answer<CFileDialog>([&](CFileDialog& dlg) {
    dlg.SetChosenFiles({QString::fromStdString(path)});
    return IDOK;
  });
  IMPDESC d;
  AskOptions(doc, d, 0, [&](CAskImportDlg& dlg) {
    CAskImportFileFormatPage& page = *dlg.Sheet().format;
    platform::Press(page, 3150);
    // Control 3992 belongs to mode 2, the user's own style sheet: it is disabled in mode 3 and
    // mode 1 and enabled after a press on 3991.
    EXPECT_FALSE(Enabled(page, 3992));
    boxes.answer(IDOK);
    platform::Press(page, 3994);
    EXPECT_EQ(d.xslMode, 3);
    EXPECT_EQ(d.xslSavedFile, path);
    EXPECT_EQ(Boxes().back(), "Saved default formatting style sheet to file " + path + ".");
    // The message alone would not prove a saved file, so its content is read back and searched for
    // the style sheet element.
    EXPECT_NE(testing_support::readFile(path).find("xsl:stylesheet"), std::string::npos);
    // A radio click chooses the mode again.
    platform::Press(page, 3991);
    EXPECT_EQ(d.xslMode, 2);
    EXPECT_TRUE(Enabled(page, 3992));
    platform::Press(page, 3990);
    EXPECT_EQ(d.xslMode, 1);
    platform::Press(dlg, IDCANCEL);
  });
  // A file that cannot be written: mode 1, no saved name, 17979.
  const std::string bad = tb.folder() + "no-such-folder/default.xsl";
  files.answer<CFileDialog>([&](CFileDialog& dlg) {
    dlg.SetChosenFiles({QString::fromStdString(bad)});
    return IDOK;
  });
  AskOptions(doc, d, 0, [&](CAskImportDlg& dlg) {
    platform::Press(*dlg.Sheet().format, 3150);
    boxes.answer(IDOK);
    platform::Press(*dlg.Sheet().format, 3994);
    // A failed save must not leave mode 3 behind, because that mode goes with a saved file name
    // and there is none.
    EXPECT_EQ(d.xslMode, 1);
    EXPECT_TRUE(d.xslSavedFile.empty());
    EXPECT_EQ(Boxes().back(), "Error saving formatting style sheet to file " + bad + ".");
    platform::Press(dlg, IDCANCEL);
  });
}

// OK checks the document fields and keeps the dialog open when it refuses, which is why one step
// can press OK twice and go on after each refusal. Only the Cancel at the end closes the dialog.
TEST_F(ImportOptionsDialog, DocumentFieldsAreCheckedOnOk) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  IMPDESC d;
  AskOptions(doc, d, 1, [&](CAskImportDlg& dlg) {
    CAskImportAscFreeTextPage& page = *dlg.Sheet().document;
    QComboBox* text = page.GetDlgItemWidget<QComboBox>(3710);
    QComboBox* name = page.GetDlgItemWidget<QComboBox>(3711);
    ASSERT_TRUE(text && name);
    // Text fields only for the text; "<none>" first for the name.
    EXPECT_EQ(text->count(), 3);
    EXPECT_EQ(name->itemText(0), "<none>");
    // Without a choice by the user, the first text field on the list is the one that takes the
    // document's text.
    EXPECT_EQ(d.docTextField, text->itemData(0).toInt());
    EXPECT_FALSE(Enabled(page, 3712));
    platform::Choose(page, 3711, name->findData(d.docTextField));
    EXPECT_TRUE(Enabled(page, 3712));
    boxes.answer(IDOK);
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().back(), "You must select different fields to import the file name and the text.");
    // Matching on a name field without a term index is refused.
    platform::Choose(page, 3711, name->findText("Notes"));
    platform::Choose(page, 3710, text->findText("Title"));
    dlg.Sheet().SetActivePage(dlg.Sheet().match.get());
    platform::Press(*dlg.Sheet().match, 3630);
    // In a document import the file name is what records are matched on, so switching matching on
    // puts the name field into slot 0 without the user picking it.
    EXPECT_EQ(d.matchFields[0], doc->GetDBCtx()->engPrimaryDBh()->FldNameToFldNo("Notes"));
    boxes.answer(IDOK);
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().back(),
              "Cannot check for matching records because the 'Field for File Name' does not have a Term index.");
    platform::Press(dlg, IDCANCEL);
  });
}

// The summary is built from the import record alone, one line for an option, in a fixed order. The
// three calls change the same record step by step, so values set earlier still hold unless they
// are overwritten.
TEST(ImportSummary, LinesFollowTheOptions) {
  testing_support::TextbaseFixture tb;
  IMPDESC d;
  d.format = IMPFMT_DELIMITED;
  EXPECT_EQ(imxImportSummary(tb.ctx(), d),
            "\n - Import Delimited ASCII file\n - Do not check for matching records\n - Reject validation overrides"
            "\n - Do not use an exception file\n - Interruptible Import");
  d.format = IMPFMT_XML;
  d.match = IMPMATCH_DELETE_RECORD;
  d.updateAll = 1;
  d.validation = IMPVALID_ACCEPT_AND_UPDATE;
  d.writeExceptions = 1;
  d.trim = 1;
  d.method = IMPMETHOD_EXPRESS;
  EXPECT_EQ(imxImportSummary(tb.ctx(), d),
            "\n - Import XML file\n - Check for matching records (delete record)\n - Update all matching records"
            "\n - Accept validation overrides\n - Write rejected records in exception file\n - Strip leading spaces"
            "\n - Express Import");
  // For documents the lines on validation and the exception file are left out, even though both
  // options are still set from the call before. The filter line appears in their place.
  d.kind = IMPKIND_DOCUMENT;
  d.format = IMPFMT_DOCUMENT;
  d.docUseFilter = 1;
  d.match = IMPMATCH_REJECT;
  d.updateAll = 0;
  d.trim = 0;
  d.method = IMPMETHOD_INTERRUPTIBLE;
  EXPECT_EQ(imxImportSummary(tb.ctx(), d),
            "\n - Import document file(s)\n - Use Import Filter\n - Check for matching records (reject record)"
            "\n - Interruptible Import");
}

TEST(ImportOptionsDialogPaths, TheExpressTemporaryPathTable) {
  // The columns are: whether the server is remote, the path typed, the number of the refusal with
  // 0 for accepted, and the path as it stands afterwards. A remote server needs a server and a
  // share, so "\\srv" alone is refused, and an accepted path gets its closing backslash once. A
  // local server needs no path: it is accepted and emptied.
  const struct {
    bool remote;
    std::string path;
    uint16_t refused;
    std::string kept;
  } cases[] = {
      {true, "", 16879, ""},
      {true, "C:\\tmp", 16880, "C:\\tmp"},
      {true, "\\\\srv", 16880, "\\\\srv"},
      {true, "\\\\srv\\share", 0, "\\\\srv\\share\\"},
      {true, "\\\\srv\\share\\", 0, "\\\\srv\\share\\"},
      {false, "\\\\srv\\share", 0, ""},
  };
  for (const auto& c : cases) {
    // The check rewrites its argument, so each case works on a copy and the table keeps the
    // original for the failure text.
    std::string path = c.path;
    EXPECT_EQ(imxCheckFastLoadPath(c.remote, path), c.refused) << c.path;
    EXPECT_EQ(path, c.kept) << c.path;
  }
  // Just the part before the backslash names the computer, and case does not count. In the last of
  // these four that part is empty, which does not match the host.
  EXPECT_TRUE(imxServerIsLocal("Host\\Instance", "host"));
  EXPECT_TRUE(imxServerIsLocal("host", "host"));
  EXPECT_FALSE(imxServerIsLocal("other\\Instance", "host"));
  EXPECT_FALSE(imxServerIsLocal("\\host", "host"));
  // Server instances: a socket folder, no host, loopback or this computer
  // are here; any other host is not.
  const struct {
    const char* instance;
    bool local;
  } instances[] = {
      {"host=/tmp/pg port=5432 user=ann", true},
      {"dbname=books user=ann", true},
      {"host=localhost port=5433", true},
      {"host=Host.example.org", true},
      {"postgresql://ann@localhost:5432/books", true},
      {"postgresql:///books?host=/var/run/postgresql", true},
      {"host=db1 port=5432", false},
      {"hostaddr=10.0.0.2 host=db1", false},
      {"postgresql://ann@db1:5432/books", false},
  };
  for (const auto& c : instances) EXPECT_EQ(imxServerIsLocal(c.instance, "host"), c.local) << c.instance;
}

// Two dialogs run one after the other on the same parameters: the first for a remote server, where
// a path is needed, the second for this computer. What the first stored is what the second starts
// from.
TEST_F(ImportOptionsDialog, TheExpressOptionsKeepWhatOkTook) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  IMPDESC d;
  d.Init(*doc->GetDBCtx(), 0, 1);
  IMPPARAM params(d, *doc->GetDBCtx());
  {
    CAskFastLoadOptDlg express;
    // The instance names another computer, so the location is 1, remote, and the path field is
    // enabled.
    express.Init(params, "elsewhere\\server");
    EXPECT_EQ(express.GetLocation(), 1);
    dialogs.then<CAskFastLoadOptDlg>([&](CAskFastLoadOptDlg& dlg) {
      EXPECT_EQ(dlg.GetWindowText(), "Express Import Options");
      EXPECT_TRUE(Enabled(dlg, 1235));
      // OK is pressed three times. 200001 records are refused, then 500 records with a drive path
      // are refused for the path, and the third try with a share goes through. A message box is
      // queued for the two refusals and none for the last.
      platform::Type(dlg, 1230, "200001");
      boxes.answer(IDOK);
      platform::Press(dlg, IDOK);
      platform::Type(dlg, 1230, "500");
      platform::Type(dlg, 1235, "C:\\temp");
      boxes.answer(IDOK);
      platform::Press(dlg, IDOK);
      EXPECT_EQ(Boxes().back(), "The temporary file path for the remote server must be in the form '\\\\server\\share\\'.");
      platform::Type(dlg, 1235, "\\\\srv\\share");
      platform::Press(dlg, IDOK);
    });
    ASSERT_EQ(express.DoModal(), IDOK);
  }
  EXPECT_EQ(d.maxBufferedRecords, 500u);
  // The path is kept in its checked form, with the closing backslash the user did not type.
  EXPECT_EQ(d.tempPath, "\\\\srv\\share\\");
  std::string file;
  app.Context().GetSettingsFilePath(1, file);
  // OK writes to the settings file as well as to the import record, so the next express import can
  // start from these values.
  EXPECT_EQ(GetPrivateProfileInt("Trellic Archivon", "FastLoadMaxRecords", 0, file), 500);
  EXPECT_EQ(GetPrivateProfileString("Trellic Archivon", "FastLoadTempFilePath", "", file), "\\\\srv\\share\\");
  // This computer: local, the path emptied and its key removed; Cancel keeps nothing.
  const std::string computer = app.Context().computerUser.substr(0, app.Context().computerUser.find(':'));
  {
    CAskFastLoadOptDlg express;
    express.Init(params, computer);
    EXPECT_EQ(express.GetLocation(), 0);
    EXPECT_EQ(express.GetMaxRecords(), 500u);
    dialogs.then<CAskFastLoadOptDlg>([&](CAskFastLoadOptDlg& dlg) {
      EXPECT_FALSE(Enabled(dlg, 1235));
      platform::Press(dlg, IDOK);
    });
    ASSERT_EQ(express.DoModal(), IDOK);
  }
  EXPECT_EQ(d.tempPath, "");
  // The default "none" comes back only when the key is missing. An emptied key would give an empty
  // text, so this tells removal from blanking.
  EXPECT_EQ(GetPrivateProfileString("Trellic Archivon", "FastLoadTempFilePath", "none", file), "none");
}

// --- File > Import and Import Document ---

using ImportCommand = ImportDialogTest;

// The whole way from the menu: file dialog, options, question with the summary, status window,
// result, exception file. The steps are queued in the order in which the program shows the
// windows.
TEST_F(ImportCommand, FileImportFromTheMenuImportsAndOpensTheExceptionFile) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  const std::string file = tb.folder() + "in.txt";
  // A line with "$" ends a record. The first record is good; the second names a field the textbase
  // does not have and is rejected, which gives one added and one rejected.
  testing_support::writeFile(file, "Title=Fourth\r\n$\r\nTitle=Fifth\r\nNowhere=1\r\n$\r\n");
  platform::CommonDialogResponder files;
  files.answer<CFileDialog>([&](CFileDialog& dlg) {
    dlg.SetChosenFiles({QString::fromStdString(file)});
    return IDOK;
  });
  dialogs.then<CAskImportDlg>([&](CAskImportDlg& dlg) {
    dlg.Sheet().SetActivePage(dlg.Sheet().exceptions.get());
    platform::Press(*dlg.Sheet().exceptions, 3095);
    EXPECT_EQ(dlg.Sheet().exceptions->GetDlgItemText(3097).toStdString().find("in.x00") != std::string::npos, true);
    // This Yes answers the question with the summary, which OK on the options dialog brings up.
    boxes.answer(IDYES);
    platform::Press(dlg, IDOK);
  });
  dialogs.then<CImportStatus>([&](CImportStatus& status) {
    boxes.answer(IDYES);  // the exception file opened
    WaitForStatus(status);
  });
  EXPECT_TRUE(EnabledByOwnRule(doc, ID_TOOL_IMPORT));
  const int32_t before = RecordCount(doc);
  // SendMessage returns when the command has finished, so all dialogs are over by the next line.
  Main()->SendMessage(WM_COMMAND, ID_TOOL_IMPORT);
  EXPECT_EQ(dialogs.pending(), 0u);
  const auto shown = Boxes();
  ASSERT_GE(shown.size(), 2u);
  // The last two boxes are the question with the summary and then the result. They are counted
  // from the end, so an earlier box would not disturb the check.
  EXPECT_EQ(shown[shown.size() - 2],
            "Do you want to import the file using the following options?\n\n - Import Trellic Tagged Format file"
            "\n - Do not check for matching records\n - Reject validation overrides"
            "\n - Write rejected records in exception file\n - Interruptible Import");
  EXPECT_NE(shown.back().find("1 added, 1 rejected"), std::string::npos) << shown.back();
  EXPECT_NE(shown.back().find("See your exception file '" + tb.folder() + "in.x00'"), std::string::npos);
  EXPECT_EQ(opened, std::vector<std::string>{tb.folder() + "in.x00"});
  EXPECT_EQ(RecordCount(doc), before + 1);
  // The options are kept for the next import.
  EXPECT_EQ(GetPrivateProfileString("Import_Desc", "WriteExceptions", "", fwTextbaseSettingsFile(*doc->GetDBCtx())),
            "1");
}

// Exception files take the import file's name with .x00 to .x99. With all hundred in use the
// program has no default name left and asks whether to go on; after No the command ends without an
// options dialog.
TEST_F(ImportCommand, NoFreeExceptionNameAsksAndNoEndsTheCommand) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  const std::string file = tb.folder() + "in.txt";
  testing_support::writeFile(file, "Title=Fourth\r\n$\r\n");
  for (int n = 0; n < 100; ++n) {
    char ext[8];
    // Two digits with a leading zero, as the program numbers them: 7 gives ".x07".
    std::snprintf(ext, sizeof ext, ".x%02d", n);
    testing_support::writeFile(tb.folder() + "in" + ext, "");
  }
  platform::CommonDialogResponder files;
  files.answer<CFileDialog>([&](CFileDialog& dlg) {
    dlg.SetChosenFiles({QString::fromStdString(file)});
    return IDOK;
  });
  boxes.answer(IDNO);
  const int32_t before = RecordCount(doc);
  EXPECT_EQ(imxdoc::RunImport(*doc, 0), 0);
  EXPECT_EQ(Boxes().back(), "All default exception file names already exist. Continue?");
  EXPECT_EQ(RecordCount(doc), before);
}

// The same import is tried twice. With No to exclusive access nothing may be imported; with Yes
// the records go in and the access is released afterwards.
TEST_F(ImportCommand, ExpressAsksForExclusiveAccessAndNoImportsNothing) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  Allow(doc, TBOPT_EXCLUSIVE_OK);
  const std::string file = tb.folder() + "in.txt";
  testing_support::writeFile(file, "Title=Fourth\r\n$\r\nTitle=Fifth\r\n$\r\n");
  CFVDatabase& db = doc->GetDBCtx()->engPrimaryDBh()->Database();
  // The test means something only if the textbase is not open exclusively to begin with, otherwise
  // the question would not come up.
  ASSERT_FALSE(db.testUpdateSetting(UPD_EXCLUSIVE));
  const int32_t before = RecordCount(doc);
  for (int answer : {IDNO, IDYES}) {
    platform::CommonDialogResponder files;
    files.answer<CFileDialog>([&](CFileDialog& dlg) {
      dlg.SetChosenFiles({QString::fromStdString(file)});
      return IDOK;
    });
    dialogs.then<CAskImportDlg>([&](CAskImportDlg& dlg) {
      dlg.Sheet().SetActivePage(dlg.Sheet().method.get());
      // Matching is off here, so choosing Express asks nothing, and the Yes queued next goes to
      // the summary question.
      platform::Press(*dlg.Sheet().method, 3094);
      boxes.answer(IDYES);
      platform::Press(dlg, IDOK);
    });
    dialogs.then<CAskFastLoadOptDlg>([&](CAskFastLoadOptDlg& dlg) {
      // OK on the express options is what brings up the question about exclusive access, so this
      // is the answer that differs between the two rounds.
      boxes.answer(answer);
      platform::Press(dlg, IDOK);
    });
    // After No there is no status window. A step queued for it would stay pending and fail the
    // check below.
    if (answer == IDYES) {
      dialogs.then<CImportStatus>([&](CImportStatus& status) {
        // Looked at while the import is running: the exclusive mode is really on, not merely
        // agreed to.
        EXPECT_TRUE(db.testUpdateSetting(UPD_EXCLUSIVE));
        boxes.answer(IDOK);
        WaitForStatus(status);
      });
    }
    imxdoc::RunImport(*doc, 0);
    EXPECT_EQ(dialogs.pending(), 0u);
    if (answer == IDNO) {
      EXPECT_EQ(Boxes().back(),
                "Exclusive access is required for Express Import. Do you want to set Exclusive textbase access?");
      EXPECT_EQ(RecordCount(doc), before);
    }
  }
  EXPECT_NE(Boxes().back().find("2 added, 0 rejected"), std::string::npos) << Boxes().back();
  EXPECT_EQ(RecordCount(doc), before + 2);
  // The access the command took is given back.
  EXPECT_FALSE(db.testUpdateSetting(UPD_EXCLUSIVE));
}

// Several documents chosen at once become one record each, and the result names their folder with
// "..." in place of a single file.
TEST_F(ImportCommand, ThreeDocumentsNameTheirFolder) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  std::filesystem::create_directories(tb.folder() + "docs");
  QStringList chosen;
  for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
    const std::string path = tb.folder() + "docs/" + name;
    testing_support::writeFile(path, std::string("Text of ") + name + "\r\nsecond line");
    chosen << QString::fromStdString(path);
  }
  platform::CommonDialogResponder files;
  files.answer<CFileDialog>([&](CFileDialog& dlg) {
    dlg.SetChosenFiles(chosen);
    return IDOK;
  });
  dialogs.then<CAskImportDlg>([&](CAskImportDlg& dlg) {
    CAskImportAscFreeTextPage& page = *dlg.Sheet().document;
    // The text of a document goes to Notes and its file name to Title; the two must differ or OK
    // refuses.
    platform::Choose(page, 3710, page.GetDlgItemWidget<QComboBox>(3710)->findText("Notes"));
    platform::Choose(page, 3711, page.GetDlgItemWidget<QComboBox>(3711)->findText("Title"));
    boxes.answer(IDYES);
    platform::Press(dlg, IDOK);
  });
  dialogs.then<CImportStatus>([&](CImportStatus& status) {
    boxes.answer(IDOK);
    WaitForStatus(status);
  });
  const int32_t before = RecordCount(doc);
  Main()->SendMessage(WM_COMMAND, ID_TOOL_IMPORT_DOCUMENT);
  EXPECT_EQ(dialogs.pending(), 0u);
  const std::string done = "Import of '" + tb.folder() + "docs/...' complete.\n\n3 added, 0 rejected";
  // Only the start of the message is compared, because what follows the counts is not fixed here.
  EXPECT_EQ(Boxes().back().substr(0, done.size()), done) << Boxes().back();
  EXPECT_EQ(RecordCount(doc), before + 3);
  CDBHeader* header = doc->GetDBCtx()->engPrimaryDBh();
  // The title is looked up by "two.txt" and found once: the name is stored without its folder.
  std::unique_ptr<CRecSet> found = header->Database().tiQuery(header->FldNameToFldNo("Title"), "two.txt");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->getSetCount(), 1);
}

// A second session on the same textbase holds the lock on the record that the import wants to
// change. The import must finish, count the record as rejected and tell about the lock in a box of
// its own after the result.
TEST_F(ImportCommand, AMatchLockedByASecondSessionIsToldAfterTheResult) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  CDBCtx other;
  ASSERT_EQ(tb.Open(other), ST_OK);
  CDBHeader* header = doc->GetDBCtx()->engPrimaryDBh();
  std::unique_ptr<CRecSet> cats = header->Database().tiQuery(header->FldNameToFldNo("Title"), "Black cats");
  ASSERT_TRUE(cats && cats->getSetCount() == 1);
  // The lock has to belong to the other session; it is what keeps the import's session from
  // updating the record.
  ASSERT_EQ(other.engPrimaryDBh()->Database().LockRecord(cats->getRecno(0)), ST_OK);
  const std::string file = tb.folder() + "in.txt";
  testing_support::writeFile(file, "Title=Black cats\r\nNotes=amended\r\n$\r\n");
  // The import record is filled by hand, so no file or options dialog comes up and only the status
  // window needs a step.
  IMPDESC d;
  d.Init(*doc->GetDBCtx(), 0, 1);
  d.importFile = file;
  d.match = IMPMATCH_REPLACE_FIELDS;
  d.matchFields[0] = header->FldNameToFldNo("Title");
  dialogs.then<CImportStatus>([&](CImportStatus& status) {
    // Two boxes are expected: No to the offer to open the exception file, then OK to the message
    // about the lock.
    boxes.answer(IDNO).answer(IDOK);  // the exception file not opened
    WaitForStatus(status);
  });
  // The import counts as done and returns 1, although its single record was rejected.
  ASSERT_EQ(imxImportWithStatus(doc, *doc->GetDBCtx(), d), 1);
  const auto shown = Boxes();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_NE(shown[shown.size() - 2].find("0 added, 1 rejected, 0 amended in "), std::string::npos)
      << shown[shown.size() - 2];
  EXPECT_EQ(shown.back(), "Some matching records could not be updated. See log file.");
  // The lock is given back before the session that holds it is closed.
  other.engPrimaryDBh()->Database().UnlockRecord(cats->getRecno(0));
  dbCloseTextbase(other);
}

TEST_F(ImportCommand, ImportDocumentNeedsAWritableTextField) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  CDBHeader* header = doc->GetDBCtx()->engPrimaryDBh();
  std::vector<uint16_t> changed;
  // Takes away write access to the text fields by marking them read-only, and notes which ones
  // were changed. Field numbers start at 1 and run up to and including FieldCount(). The cast is
  // needed because Field() gives out a pointer to const.
  for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno)
    if (header->Field(fno)->type == FT_TEXT && !(header->Field(fno)->flags & FF_READ_ONLY)) {
      const_cast<FLDDEF*>(header->Field(fno))->flags |= FF_READ_ONLY;
      changed.push_back(fno);
    }
  boxes.answer(IDOK);
  // The command stops with 0 before any file dialog, so no answer for one is queued.
  EXPECT_EQ(imxdoc::RunImport(*doc, 1), 0);
  EXPECT_EQ(Boxes().back(),
            "Import Document is not available because you do not have full access to at least one Text or Rich Text "
            "field.");
  // Only the noted fields get the flag removed; a field that was read-only from the start stays
  // so.
  for (uint16_t fno : changed) const_cast<FLDDEF*>(header->Field(fno))->flags &= ~FF_READ_ONLY;
}

// Every text a window shows: its title, labels and buttons.
std::string TextsOf(CWnd& window) {
  std::string texts = window.GetWindowText().toStdString();
  // The search goes through the whole tree of child widgets and does not ask whether they are
  // visible, so the text of hidden controls is included.
  for (const QLabel* label : window.GetWidget()->findChildren<QLabel*>()) texts += "\n" + label->text().toStdString();
  for (const QAbstractButton* button : window.GetWidget()->findChildren<QAbstractButton*>())
    texts += "\n" + button->text().toStdString();
  return texts;
}

// A textbase file is told in its own words, and its express import is
// offered wherever it works: on a file opened exclusively too.
using StoreWording = ImportDialogTest;

TEST_F(StoreWording, ImportOnATextbaseFileNamesNoServerAndOffersExpressWhenOpenedExclusively) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
  ASSERT_TRUE(header.sqlServer.empty());
  // The bit is set so that the exclusive mode can be taken, and it is cleared again once the mode
  // is on. What then makes Express available is the open mode alone and not the bit.
  Allow(doc, TBOPT_EXCLUSIVE_OK);
  doc->ChangeAccessMode(UPD_EXCLUSIVE);
  ASSERT_TRUE(header.Database().testUpdateSetting(UPD_EXCLUSIVE));
  header.options = static_cast<uint8_t>(header.options & ~TBOPT_EXCLUSIVE_OK);
  // Returns the words it found and not just a yes or no, so a failing check says which ones they
  // were.
  const auto serverWords = [](const std::string& texts) {
    std::string found;
    for (const char* word : {"SQL Server", "SQL server", "BULK INSERT", "Bulk Insert", "sysadmin", "bulkadmin"})
      if (texts.find(word) != std::string::npos) found += std::string(word) + " ";
    return found;
  };
  IMPDESC d;
  std::string method;
  EXPECT_EQ(AskOptions(doc, d, 0,
                       [&](CAskImportDlg& dlg) {
                         dlg.Sheet().SetActivePage(dlg.Sheet().method.get());
                         EXPECT_TRUE(Enabled(*dlg.Sheet().method, 3094)) << "Express Import offered";
                         // The page's texts are collected now, as the page no longer exists once
                         // AskOptions is back.
                         method = TextsOf(*dlg.Sheet().method);
                         platform::Press(dlg, IDCANCEL);
                       }),
            IDCANCEL);
  EXPECT_EQ(serverWords(method), "") << method;
  EXPECT_NE(method.find("Express Import writes the records to the textbase file"), std::string::npos) << method;
  // The express options say nothing of a server product either.
  IMPPARAM params(d, *doc->GetDBCtx());
  CAskFastLoadOptDlg express;
  // An empty instance goes with the textbase file, whose header names no server.
  express.Init(params, "");
  std::string options;
  dialogs.then<CAskFastLoadOptDlg>([&](CAskFastLoadOptDlg& dlg) {
    options = TextsOf(dlg);
    platform::Press(dlg, IDCANCEL);
  });
  express.DoModal();
  EXPECT_EQ(serverWords(options), "") << options;
}

// The options sheets of import and export, whose pages and tabs make them
// the widest dialogs, fit a 1,024 x 768 screen and open on it.
using DialogFit = ImportDialogTest;

// Both helpers return a description of what is wrong, empty when all is well. Their texts are
// joined, so one comparison with "" covers position and fit, and a failure prints the reason.
TEST_F(DialogFit, TheImportAndExportOptionsFitTheScreenAndShowTheirTextsWhole) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  for (const int docflag : {0, 1}) {
    IMPDESC d;
    std::string why;
    AskOptions(doc, d, docflag, [&](CAskImportDlg& dlg) {
      // The measuring is done while the dialog is shown, when its widgets have their real sizes.
      why = testing_support::WhereOffTheScreen(dlg.GetWidget()) + testing_support::WhatDoesNotFit(dlg.GetWidget());
      platform::Press(dlg, IDCANCEL);
    });
    EXPECT_EQ(why, "") << "import options, docflag " << docflag;
  }
  EXPDESC run;
  run.Attach(doc, *doc->GetDBCtx());
  std::string why;
  dialogs.then<CAskExportDlg>([&](CAskExportDlg& dlg) {
    why = testing_support::WhereOffTheScreen(dlg.GetWidget()) + testing_support::WhatDoesNotFit(dlg.GetWidget());
    platform::Press(dlg, IDCANCEL);
  });
  CAskExportDlg dialog(run);
  dialog.DoModal();
  EXPECT_EQ(why, "") << "export options";
}

// What a new user met: imports that rejected records without a word of
// why, a file dialog that showed only the tagged files, and formats that
// did not follow the file's name.
class NewUserWalk4 : public ImportDialogTest {};

TEST_F(NewUserWalk4, AnImportSaysWhyItRejectedAndWritesTheExceptionFileBesideTheImportFile) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  // In rows.csv the second line has 199 commas and so 200 values, more than the textbase has
  // fields, while the lines around it are good. The length of the noise text is given explicitly
  // because it holds a zero byte, where a plain C string would end.
  const struct {
    const char* name;
    std::string content;
    int format;          // the format the options dialog comes up with
    const char* reason;  // what the result says of the first rejection
    const char* kept;    // what the exception file holds of it
  } cases[] = {
      {"rows.csv", "Fourth\r\n" + std::string(199, ',') + "x\r\nFifth\r\n", 3092, "line 2: more values than fields",
       ",,,x"},
      {"noise.dmp", std::string("\x01\xfe\x00\x9c\xff\x80 noise \x02\x03\xc3", 15), 3091, "line 1: a line that cannot be read",
       "line 1: a line that cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = tb.folder() + c.name;
    // The name expected for the exception file: the import file's name without its extension plus
    // .x00, in the same folder, so rows.csv gives rows.x00.
    const std::string exceptions = tb.folder() + std::filesystem::path(c.name).stem().string() + ".x00";
    testing_support::writeFile(file, c.content);
    platform::CommonDialogResponder files;
    std::vector<framework::FileFilter> filters;
    files.answer<CFileDialog>([&](CFileDialog& dlg) {
      // The filters are copied while the file dialog exists and checked after the command has
      // ended.
      filters = dlg.GetFilters();
      dlg.SetChosenFiles({QString::fromStdString(file)});
      return IDOK;
    });
    dialogs.then<CAskImportDlg>([&](CAskImportDlg& dlg) {
      CAskImportSheet& sheet = dlg.Sheet();
      // Nothing has been pressed yet: the format was chosen by the program from the file name,
      // delimited for .csv and tagged for .dmp.
      EXPECT_TRUE(sheet.format->IsDlgButtonChecked(c.format));
      // The exception file is always written: the page chooses where.
      sheet.SetActivePage(sheet.exceptions.get());
      EXPECT_TRUE(sheet.exceptions->IsDlgButtonChecked(3095));
      EXPECT_FALSE(Enabled(*sheet.exceptions, 3095));
      boxes.answer(IDYES);
      platform::Press(dlg, IDOK);
    });
    dialogs.then<CImportStatus>([&](CImportStatus& status) {
      boxes.answer(IDYES);  // open the exception file
      WaitForStatus(status);
    });
    Main()->SendMessage(WM_COMMAND, ID_TOOL_IMPORT);
    EXPECT_EQ(dialogs.pending(), 0u);
    // Every format's files are offered, the first filter shows them all.
    ASSERT_FALSE(filters.empty());
    for (const char* pattern : {"*.dmp", "*.tag", "*.csv", "*.txt", "*.xml"})
      EXPECT_TRUE(filters.front().patterns.contains(pattern)) << pattern;
    EXPECT_EQ(filters.back().patterns, QStringList{"*.*"});
    // The counts, the reasons, the file name and the offer to open it all stand in one message
    // box, the last one shown.
    const std::string said = Boxes().back();
    EXPECT_NE(said.find("1 rejected"), std::string::npos) << said;
    EXPECT_NE(said.find("The first rejected records, and why:\n  " + std::string(c.reason)), std::string::npos) << said;
    EXPECT_NE(said.find("See your exception file '" + exceptions + "'"), std::string::npos) << said;
    EXPECT_NE(said.find("Open the exception file now?"), std::string::npos) << said;
    ASSERT_FALSE(opened.empty());
    // The list also holds the file of the round before, hence the last entry.
    EXPECT_EQ(opened.back(), exceptions);
    EXPECT_NE(testing_support::readFile(exceptions).find(c.kept), std::string::npos);
  }
}

// The name given in the file dialog decides which format radio is checked when the export options
// come up. OUT.XML is there to show that the case of the extension does not count.
TEST_F(NewUserWalk4, TheExportFormatFollowsTheFileName) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  // All records are found first, and the events this causes are worked off, so that the export has
  // a set of records to start from.
  doc->OnFindAllRecords();
  Pump();
  const struct {
    const char* name;
    int format;
  } cases[] = {{"out.xml", 3150}, {"out.csv", 3092}, {"out.dmp", 3091}, {"OUT.XML", 3150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::CommonDialogResponder files;
    files.answer<CFileDialog>([&](CFileDialog& dlg) {
      dlg.SetChosenFiles({QString::fromStdString(tb.folder() + c.name)});
      return IDOK;
    });
    // The check on the radio sits inside the step. If the dialog never came up it would be skipped
    // in silence, so this flag proves that it ran.
    bool shown = false;
    dialogs.then<CAskExportDlg>([&](CAskExportDlg& dlg) {
      shown = true;
      EXPECT_TRUE(dlg.Sheet().format.IsDlgButtonChecked(c.format));
      platform::Press(dlg, IDCANCEL);
    });
    Main()->SendMessage(WM_COMMAND, ID_TOOL_EXPORT);
    EXPECT_TRUE(shown);
  }
}

}  // namespace
}  // namespace importtest
