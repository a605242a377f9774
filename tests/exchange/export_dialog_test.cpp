// The export options dialog and File > Export, with the program's real
// windows on the offscreen platform and scripted answers: the pages'
// rules, the checks and the summary OK asks, and a whole export from the
// menu to the finished file.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QElapsedTimer>
#include <QListWidget>
#include <filesystem>

#include "app/help/help_services.h"
#include "app/help_route.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/sortdesc.h"
#include "engine/strings.h"
#include "exchange/ask_export_dlg.h"
#include "exchange/export_run.h"
#include "exchange/export_status.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "platform/profile/private_profile.h"
#include "tests/exchange/export_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/tool_services.h"

namespace exporttest {
namespace {

bool PumpUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class ExportDialogTest : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    MakeCatalog(tb);
  }
  // The rows of a list of the fields page.
  static std::vector<std::string> Rows(CWnd& page, int id) {
    std::vector<std::string> rows;
    auto* list = page.GetDlgItemWidget<QListWidget>(id);
    for (int i = 0; list && i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
    return rows;
  }
  static bool Enabled(CWnd& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled(); }

  platform::DialogResponder dialogs;
};

using ExportOptionsDialog = ExportDialogTest;

TEST_F(ExportOptionsDialog, AnEmptySetOffersOnlyEveryRecord) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  EXPDESC run;
  run.Attach(doc, *doc->GetDBCtx());
  EXPECT_EQ(run.options.allRecords, 1);
  dialogs.then<CAskExportDlg>([&](CAskExportDlg& dlg) {
    CAskExportSheet& sheet = dlg.Sheet();
    sheet.SetActivePage(1);
    EXPECT_FALSE(Enabled(sheet.records, 3652));
    EXPECT_FALSE(Enabled(sheet.records, 3669));
    EXPECT_TRUE(sheet.records.IsDlgButtonChecked(3651));
    boxes.answer(IDYES);
    platform::Press(dlg, IDOK);
  });
  CAskExportDlg dialog(run);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(Boxes().back(),
            "Do you want to export the file using the following options?\n\n - Export Trellic Tagged Format file\n"
            " - Export all records in textbase\n - Export all fields");
}

TEST_F(ExportOptionsDialog, TheFieldSeparatorIsNeededBetweenFieldsOnly) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  EXPDESC run;
  run.Attach(doc, *doc->GetDBCtx());
  dialogs.then<CAskExportDlg>([&](CAskExportDlg& dlg) {
    CAskExportSheet& sheet = dlg.Sheet();
    platform::Press(sheet.format, 3092);
    EXPECT_TRUE(Enabled(sheet.format, 3641));
    EXPECT_FALSE(Enabled(sheet.format, 3645));
    platform::Type(sheet.format, 3641, "");
    // All of several fields: refused on the page.
    boxes.answer(IDOK);
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().back(), "You must fill in the 'Field Separator' box.");
    EXPECT_TRUE(dlg.GetWidget()->isVisible());
    platform::Type(sheet.format, 3641, ",");
    sheet.SetActivePage(2);
    platform::Press(sheet.fields, 3650);
    // An empty subset cannot be left.
    boxes.answer(IDOK);
    EXPECT_FALSE(sheet.SetActivePage(0));
    EXPECT_EQ(Boxes().back(), "You must add at least one field to the 'Fields to be Exported' list.");
    // One field chosen: no separator is needed.
    platform::Choose(sheet.fields, 3620, 0);
    platform::Press(sheet.fields, 3622);
    EXPECT_EQ(Rows(sheet.fields, 3621), std::vector<std::string>{"Title"});
    ASSERT_TRUE(sheet.SetActivePage(0));
    platform::Type(sheet.format, 3641, "");
    boxes.answer(IDYES);
    platform::Press(dlg, IDOK);
  });
  CAskExportDlg dialog(run);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(run.options.format, EXPFMT_DELIMITED);
  EXPECT_EQ(run.options.Token(IETOK_FIELD_SEP), "");
  EXPECT_EQ(run.options.FieldList(), (std::vector<FLDSPEC>{{1, 0}}));
  EXPECT_NE(Boxes().back().find(" - Export Delimited ASCII file"), std::string::npos);
  EXPECT_NE(Boxes().back().find(" - Export a subset of fields"), std::string::npos);
}

TEST_F(ExportOptionsDialog, AllFieldsAddsLinkedFieldsAfterTheOwnOnes) {
  CFvarTNGDoc* doc = Open("catalog");
  ASSERT_NE(doc, nullptr);
  EXPDESC run;
  run.Attach(doc, *doc->GetDBCtx());
  dialogs.then<CAskExportDlg>([&](CAskExportDlg& dlg) {
    CAskExportSheet& sheet = dlg.Sheet();
    sheet.SetActivePage(2);
    platform::Press(sheet.fields, 3650);
    EXPECT_TRUE(Enabled(sheet.fields, 1337));
    platform::Press(sheet.fields, 1337);
    platform::Press(sheet.fields, 3623);
    const std::vector<std::string> chosen = Rows(sheet.fields, 3621);
    ASSERT_EQ(chosen.size(), 15u + 3u);
    EXPECT_EQ(chosen[14], "Notes");
    EXPECT_EQ(chosen[15], "Code@Publisher");
    EXPECT_EQ(chosen[17], "City@Publisher");
    EXPECT_TRUE(Rows(sheet.fields, 3620).empty());
    // Down moves the selected last-but-one row to the end.
    platform::Choose(sheet.fields, 3621, 16);
    platform::Press(sheet.fields, 3179);
    EXPECT_EQ(Rows(sheet.fields, 3621)[17], "Name@Publisher");
    // A typed profile name not saved is asked about first.
    sheet.SetActivePage(3);
    platform::Type(sheet.manage, 1005, "Everything");
    boxes.answer(IDNO);
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().back(), "Warning: If you continue, the 'Everything' profile will NOT be saved. Do you want to continue?");
    EXPECT_TRUE(dlg.GetWidget()->isVisible());
    platform::Press(dlg, IDCANCEL);
  });
  CAskExportDlg dialog(run);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(run.options.FieldList().size(), 18u);
  EXPECT_EQ(run.options.showLinked, 1);
}

TEST_F(ExportOptionsDialog, AProfileKeepsTheDelimitersAndBringsThemBack) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  EXPDESC run;
  run.Attach(doc, *doc->GetDBCtx());
  dialogs.then<CAskExportDlg>([&](CAskExportDlg& dlg) {
    CAskExportSheet& sheet = dlg.Sheet();
    platform::Press(sheet.format, 3092);
    platform::Type(sheet.format, 3641, "{tab}");
    sheet.SetActivePage(3);
    platform::Type(sheet.manage, 1005, "Tabs");
    platform::Press(sheet.manage, 1003);
    sheet.SetActivePage(0);
    EXPECT_EQ(sheet.format.GetDlgItemText(3641), "{TAB}");
    platform::Type(sheet.format, 3641, ";");
    platform::Press(sheet.format, 3091);
    EXPECT_FALSE(Enabled(sheet.format, 3641));
    EXPECT_EQ(sheet.format.GetDlgItemText(3641), ";") << "typed text outlives the format choice";
    sheet.SetActivePage(3);
    platform::Choose(sheet.manage, 1001, 0);
    sheet.SetActivePage(0);
    EXPECT_TRUE(sheet.format.IsDlgButtonChecked(3092));
    EXPECT_EQ(sheet.format.GetDlgItemText(3641), "{TAB}");
    boxes.answer(IDYES);
    platform::Press(dlg, IDOK);
  });
  CAskExportDlg dialog(run);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(run.options.Token(IETOK_FIELD_SEP), "\t");
  EXPECT_EQ(run.options.lastProfileName, "Tabs");
}

// A file whose name asks for another format first: choosing Delimited
// again brings back the names row as it was kept, not an empty box.
TEST_F(ExportOptionsDialog, TheNamesRowIsKeptThroughAnotherFormat) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  EXPDESC run;
  run.Attach(doc, *doc->GetDBCtx());
  run.options.format = EXPFMT_TAGGED;
  run.options.storeFieldNames = 1;
  dialogs.then<CAskExportDlg>([&](CAskExportDlg& dlg) {
    CAskExportSheet& sheet = dlg.Sheet();
    platform::Press(sheet.format, 3092);
    EXPECT_TRUE(sheet.format.IsDlgButtonChecked(3649));
    boxes.answer(IDYES);
    platform::Press(dlg, IDOK);
  });
  CAskExportDlg dialog(run);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(run.options.storeFieldNames, 1);
}

TEST_F(ExportOptionsDialog, AvailableFieldsAreSortedWhenTheOptionSaysSo) {
  Options().SortFieldLists = 1;
  CFvarTNGDoc* doc = Open("catalog");
  ASSERT_NE(doc, nullptr);
  EXPDESC run;
  run.Attach(doc, *doc->GetDBCtx());
  dialogs.then<CAskExportDlg>([&](CAskExportDlg& dlg) {
    CAskExportSheet& sheet = dlg.Sheet();
    sheet.SetActivePage(2);
    platform::Press(sheet.fields, 3650);
    const std::vector<std::string> rows = Rows(sheet.fields, 3620);
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows.front(), "Abstract");
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    platform::Press(dlg, IDCANCEL);
  });
  CAskExportDlg dialog(run);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The File Format page and the dialog's own rules: the record separator
// is needed, a box holds 100 characters, rich text goes out as HTML when
// ticked, and Help shows the dialog's topic.
TEST_F(ExportOptionsDialog, TheFormatPageKeepsItsRulesAndHelpShowsItsTopic) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  EXPDESC run;
  run.Attach(doc, *doc->GetDBCtx());
  std::vector<HelpCall> helped;
  fwSetHelpServices({}, [&](const HelpCall& call) { helped.push_back(call); });
  dialogs.then<CAskExportDlg>([&](CAskExportDlg& dlg) {
    CAskExportSheet& sheet = dlg.Sheet();
    platform::Press(dlg, 3001);
    EXPECT_EQ(helped.size(), 1u);
    EXPECT_EQ(helped.empty() ? 0u : helped[0].id, 2013u);
    platform::Press(sheet.format, 3092);
    for (const int id : {3640, 3641, 3642, 3643}) {
      platform::Type(sheet.format, id, QString(150, QChar('x')));
      EXPECT_EQ(sheet.format.GetDlgItemText(id).size(), 100) << id;
    }
    platform::Type(sheet.format, 3641, ",");
    platform::Type(sheet.format, 3642, "|");
    platform::Type(sheet.format, 3643, "\"");
    platform::Type(sheet.format, 3640, "");
    // Escape: OK to the message; No, keeping the dialog, to the summary's
    // question should the message not come.
    boxes.escape();
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().back(), "You must fill in the 'Record Separator' box.");
    EXPECT_TRUE(dlg.GetWidget()->isVisible());
    platform::Type(sheet.format, 3640, "{CR}{LF}");
    EXPECT_FALSE(sheet.format.IsDlgButtonChecked(1338));
    platform::Press(sheet.format, 1338);
    boxes.answer(IDYES);
    platform::Press(dlg, IDOK);
  });
  CAskExportDlg dialog(run);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  fwInstallContextHelp();
  EXPECT_EQ(run.options.Token(IETOK_RECORD_SEP), "\r\n");
  EXPECT_EQ(run.options.richTextHtml, 1);
}

// The Fields to Export page's order buttons and "<", and OK's questions:
// a profile name typed but not saved, fields the password hides.
TEST_F(ExportOptionsDialog, TheFieldListOrderAndOksQuestions) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  EXPDESC run;
  run.Attach(doc, *doc->GetDBCtx());
  dialogs.then<CAskExportDlg>([&](CAskExportDlg& dlg) {
    CAskExportSheet& sheet = dlg.Sheet();
    sheet.SetActivePage(2);
    platform::Press(sheet.fields, 3650);
    platform::Press(sheet.fields, 3623);
    const std::vector<std::string> all = Rows(sheet.fields, 3621);
    if (all.size() < 3) {
      ADD_FAILURE() << "three fields at least are needed to move one";
      platform::Press(dlg, IDCANCEL);
      return;
    }
    auto* chosen = sheet.fields.GetDlgItemWidget<QListWidget>(3621);
    const struct {
      int row, button, after;  // the row chosen, Up or Down, where it goes
    } moves[] = {{1, 3178, 0}, {0, 3179, 1}, {static_cast<int>(all.size()) - 2, 3179, static_cast<int>(all.size()) - 1}};
    for (const auto& m : moves) {
      SCOPED_TRACE(m.row);
      std::vector<std::string> expected = Rows(sheet.fields, 3621);
      std::swap(expected[static_cast<size_t>(m.row)], expected[static_cast<size_t>(m.after)]);
      platform::Choose(sheet.fields, 3621, m.row);
      platform::Press(sheet.fields, m.button);
      EXPECT_EQ(Rows(sheet.fields, 3621), expected);
      EXPECT_EQ(chosen->currentRow(), m.after) << "the moved field stays selected";
      const bool atEnd = m.after == 0 || m.after + 1 == static_cast<int>(expected.size());
      EXPECT_EQ(Enabled(sheet.fields, m.button), !atEnd);
    }
    // "<" puts the field back and selects it there.
    const std::string second = Rows(sheet.fields, 3621)[1];
    platform::Choose(sheet.fields, 3621, 1);
    platform::Press(sheet.fields, 3624);
    const QListWidgetItem* back = sheet.fields.GetDlgItemWidget<QListWidget>(3620)->currentItem();
    EXPECT_EQ(back ? back->text().toStdString() : std::string(), second);
    platform::Press(sheet.fields, 3656);
    // A typed profile name is asked about; Yes goes on.
    sheet.SetActivePage(3);
    platform::Type(sheet.manage, 1005, "Unsaved");
    boxes.answer(IDNO);
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().back(), "Warning: If you continue, the 'Unsaved' profile will NOT be saved. Do you want to continue?");
    EXPECT_TRUE(dlg.GetWidget()->isVisible());
    // All fields with one hidden by the password: asked after the summary.
    doc->GetDBCtx()->engPrimaryDBh()->Field(2)->flags |= 0x0001;
    boxes.answer(IDYES).answer(IDYES).answer(IDNO);
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().back(), "Fields hidden by current password will not be exported. Continue?");
    EXPECT_TRUE(dlg.GetWidget()->isVisible());
    boxes.answer(IDYES).answer(IDYES).answer(IDYES);
    platform::Press(dlg, IDOK);
  });
  CAskExportDlg dialog(run);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  doc->GetDBCtx()->engPrimaryDBh()->Field(2)->flags &= static_cast<uint16_t>(~0x0001);
  EXPECT_EQ(run.options.fieldSubset, 0);
}

TEST(ExportSummary, TextsAreExact) {
  testing_support::TextbaseFixture tb;
  EXPPARAM options;
  options.SetDefaults();
  SORTDESC exploded;
  exploded.keyCount = 1;
  exploded.keys[0].flags = SORTF_EXPLODED;
  SORTDESC omit;
  omit.kind = SORTK_FIELDS_OMIT;
  SORTDESC plain;
  plain.keyCount = 1;
  struct Case {
    uint8_t format, all, sort, subset;
    const SORTDESC* sortDesc;
    const char* text;
  };
  const Case cases[] = {
      {EXPFMT_XML, 1, 0, 0, nullptr, "\n - Export XML file\n - Export all records in textbase\n - Export all fields"},
      {EXPFMT_DELIMITED, 0, 0, 1, &exploded,
       "\n - Export Delimited ASCII file\n - Export the 7 records in the current set\n - Export a subset of fields"},
      {EXPFMT_TAGGED, 0, 1, 0, &plain,
       "\n - Export Trellic Tagged Format file\n - Export the 7 records in the current set, sorted\n - Export all fields"},
      {EXPFMT_TAGGED, 0, 1, 0, &exploded,
       "\n - Export Trellic Tagged Format file\n - Export the 7 records in the current set, sorted"
       "\n   *** Current sort may omit or duplicate records ***\n - Export all fields"},
      {EXPFMT_TAGGED, 0, 1, 0, &omit,
       "\n - Export Trellic Tagged Format file\n - Export the 7 records in the current set, sorted"
       "\n   *** Current sort may omit or duplicate records ***\n - Export all fields"},
  };
  for (const Case& c : cases) {
    options.format = c.format;
    options.allRecords = c.all;
    options.sort = c.sort;
    options.fieldSubset = c.subset;
    EXPECT_EQ(imxExportSummary(tb.ctx(), options, 7, c.sortDesc), c.text);
  }
  SORTDESC interfile;
  interfile.interfileCount = 1;
  EXPECT_TRUE(imxSortMayOmitOrDuplicate(interfile));
  EXPECT_FALSE(imxSortMayOmitOrDuplicate(plain));
}

using ExportCommand = ExportDialogTest;

TEST_F(ExportCommand, FileExportFromTheMenuWritesTheFile) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  doc->OnFindAllRecords();
  Pump();
  const std::string path = tb.folder() + "books.csv";
  platform::CommonDialogResponder files;
  files.answer<CFileDialog>([&](CFileDialog& dlg) {
    dlg.SetChosenFiles({QString::fromStdString(path)});
    return IDOK;
  });
  dialogs.then<CAskExportDlg>([&](CAskExportDlg& dlg) {
    platform::Press(dlg.Sheet().format, 3092);
    boxes.answer(IDYES);
    platform::Press(dlg, IDOK);
  });
  dialogs.then<CExportStatus>([&](CExportStatus& status) {
    boxes.answer(IDOK);
    PumpUntil([&] { return !status.IsWindowVisible(); });
  });
  EXPECT_TRUE(EnabledByOwnRule(doc, ID_TOOL_EXPORT));
  Main()->SendMessage(WM_COMMAND, ID_TOOL_EXPORT);
  EXPECT_EQ(Boxes().back(), "Export complete.\n\n3 records exported.");
  const std::string text = WithoutBom(testing_support::readFile(path));
  EXPECT_NE(text.find("\"Black cats\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"Dogs\""), std::string::npos) << text;
  // The choice is kept for the next export.
  EXPECT_EQ(GetPrivateProfileString("Export_Desc", "Format", "", fwTextbaseSettingsFile(*doc->GetDBCtx())), "2");
  EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(ExportCommand, AFailedWriteIsReportedAsSuch) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  EXPDESC run;
  run.Attach(doc, *doc->GetDBCtx());
  run.options.allRecords = 1;
  run.options.fileName = "/dev/full";
  dialogs.then<CExportStatus>([](CExportStatus& status) { PumpUntil([&] { return !status.IsWindowVisible(); }); });
  ASSERT_EQ(run.RunWithStatus(), 1);
  boxes.answer(IDOK).answer(IDOK);
  const size_t before = Boxes().size();
  run.ReportResult();
  ASSERT_EQ(Boxes().size(), before + 2);
  EXPECT_EQ(Boxes().back(), "Export stopped after an error.\n\n3 records exported.");
  EXPECT_NE(Boxes()[before].find("/dev/full"), std::string::npos) << Boxes()[before];

  // An unknown format is refused before any file is made.
  EXPDESC unknown;
  unknown.Attach(doc, *doc->GetDBCtx());
  unknown.options.format = 3;
  unknown.options.fileName = tb.folder() + "never.txt";
  boxes.answer(IDOK);
  EXPECT_EQ(unknown.RunWithStatus(), 0);
  EXPECT_EQ(Boxes().back(), "The export format 3 is not known. Nothing was exported.");
  EXPECT_FALSE(std::filesystem::exists(tb.folder() + "never.txt"));
}


TEST_F(ExportCommand, DeferredDeletionsAreToldApart) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  CFVDatabase& database = doc->GetDBCtx()->engPrimaryDBh()->Database();
  ASSERT_EQ(database.setUpdateSetting(UPD_DEFERRED), ST_OK);
  ASSERT_EQ(database.DeleteRecord(2, DEL_DEFERRED), ST_OK);
  database.clearUpdateSetting(UPD_DEFERRED);
  EXPDESC run;
  run.Attach(doc, *doc->GetDBCtx());
  run.options.allRecords = 1;
  run.options.fileName = tb.folder() + "books.txt";
  dialogs.then<CExportStatus>([](CExportStatus& status) { PumpUntil([&] { return !status.IsWindowVisible(); }); });
  ASSERT_EQ(run.RunWithStatus(), 1);
  boxes.answer(IDOK);
  run.ReportResult();
  EXPECT_EQ(Boxes().back(),
            "Export complete.\n\n2 records exported.\n1 not exported because it was deleted using Deferred indexing.");
}

TEST_F(ExportCommand, StopAnsweredNoGoesOnWithTheNextRecord) {
  constexpr int kCount = 20000;
  ASSERT_TRUE(tb.Create("many", "[textbase]\nformat=1\n[field 1]\nname=N\ntype=1\nindex=0x1b\n"));
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "many"), ST_OK);
    CFVDatabase& database = db.engPrimaryDBh()->Database();
    ASSERT_EQ(database.BeginWriteBatch(), ST_OK);
    for (int i = 1; i <= kCount; ++i) testing_support::TextbaseFixture::Write(db, {{"N", std::to_string(i)}});
    ASSERT_EQ(database.EndWriteBatch(), ST_OK);
  }
  CFvarTNGDoc* doc = Open("many");
  ASSERT_NE(doc, nullptr);
  EXPDESC run;
  run.Attach(doc, *doc->GetDBCtx());
  run.options.allRecords = 1;
  run.options.format = EXPFMT_DELIMITED;
  run.options.fileName = tb.folder() + "many.txt";
  dialogs.then<CExportStatus>([&](CExportStatus& status) {
    boxes.answer(IDNO);
    platform::Press(status, 3088);
    PumpUntil([&] { return !status.IsWindowVisible(); });
  });
  ASSERT_EQ(run.RunWithStatus(), 1);
  EXPECT_EQ(Boxes().back(), "Processing interrupted by user. Stop processing?");
  EXPECT_EQ(run.Exported(), static_cast<uint32_t>(kCount));
  EXPECT_EQ(run.status.interrupted.load(), 0);
  const std::string text = WithoutBom(testing_support::readFile(tb.folder() + "many.txt"));
  std::string expected;
  for (int i = 1; i <= kCount; ++i) expected += "\"" + std::to_string(i) + "\"\r\n";
  EXPECT_TRUE(text == expected) << "every record once, in order";
}

}  // namespace
}  // namespace exporttest
