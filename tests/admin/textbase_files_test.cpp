// Copy, Rename and Delete Textbase on the whole file set, their dialogs'
// rules, older textbases' files, clearing record locks, and the textbase
// list window.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPrinter>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "admin/textbase_files.h"
#include "app/sql_server_dlg.h"
#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/maintenance.h"
#include "engine/records.h"
#include "platform/framework/print_dialog.h"
#include "platform/framework/print_preview_dialog.h"
#include "tests/support/pdf_tools.h"
#include "tests/admin/maintenance_fixture.h"

namespace maintest {
namespace {

namespace fs = std::filesystem;
using testing_support::TextbaseFixture;

// These numbers are what Run is given to start each command, so they have to stay equal to the
// ones the application handles.
constexpr UINT ID_RENAME = 32772;
constexpr UINT ID_DELETE = 32773;
constexpr UINT ID_COPY = 32861;
constexpr UINT ID_CLEAR_LOCKS = 33217;

// A test first queues what the user will do in the dialogs and answer in the boxes, then calls
// Run, and afterwards reads Boxes, SetOf and Records. Queuing has to come before Run, since the
// command's dialogs take their answers while it is running.
class TextbaseFileCommands : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    // A failed ASSERT in the base SetUp ends that function but not this one, so the failure is
    // looked for before its results are used.
    if (HasFatalFailure()) return;
    // Copies go to local files (CopyAcrossStores copies across stores).
    app.Context().engineOptions.sqlInstance = kEmbeddedInstance;
    // The set beside the textbase and in the user file directory.
    std::ofstream(Beside("books.ini")) << "[Display]\nFont=Arial\n";
    std::ofstream(Beside("books.log")) << "a log\n";
    std::ofstream(User("books.tbs")) << "[Settings]\nKey=1\n";
    // The contents are plain text that serves to recognise the file later; what matters to most
    // tests is that the file exists and moves with the set.
    std::ofstream(User("books.idi")) << "store";
    CDBCtx db;  // makes the user file
    ASSERT_EQ(tb.Open(db, 0, "books", {}, &app.Context()), ST_OK);
  }
  std::string Beside(const std::string& name) const { return tb.dir().file(name); }
  // The name is appended directly, so userFilePath has to end with a separator.
  std::string User(const std::string& name) { return app.Context().userFilePath + name; }
  // The files of the set that exist, by name.
  std::vector<std::string> SetOf(const std::string& name) {
    std::vector<std::string> found;
    for (const char* ext : {".cba", ".ini", ".log"})
      if (fs::exists(Beside(name + ext))) found.push_back(name + ext);
    for (const char* ext : {".cbu", ".tbs", ".idi"})
      if (fs::exists(User(name + ext))) found.push_back("user/" + name + ext);
    return found;
  }
  // The copy and rename dialog with the two names typed.
  void Names(const std::string& from, const std::string& to) {
    dialogs.then<CTBCopyRenameDlg>([from, to](CTBCopyRenameDlg& dlg) {
      platform::Type(dlg, CTBCopyRenameDlg::IDC_EXISTING, QString::fromStdString(from));
      platform::Type(dlg, CTBCopyRenameDlg::IDC_NEW, QString::fromStdString(to));
      platform::Press(dlg, IDOK);
    });
  }
  // Copy's names, then its question of where the copy goes, which starts
  // where the source is: a local file, taken.
  void CopyNames(const std::string& from, const std::string& to) {
    Names(from, to);
    dialogs.then<CSQLServerDlg>([](CSQLServerDlg& dlg) {
      EXPECT_EQ(dlg.GetWindowText(), "Where the Copy Goes");
      platform::Press(dlg, IDOK);
    });
  }
  // A textbase that will not open gives -1, which cannot be mistaken for a real count. TotRecs is
  // called first, and the number returned is then read with getRecordTotal.
  int32_t Records(const std::string& name) {
    CDBCtx db;
    if (tb.Open(db, 0, name) != ST_OK) return -1;
    CFVDatabase& data = db.engPrimaryDBh()->Database();
    data.TotRecs();
    return data.getRecordTotal(1);
  }
};

// The order has to match the one in which SetOf collects the names, or equal sets would compare as
// different.
const std::vector<std::string> kBooksSet = {"books.cba", "books.ini", "books.log",
                                            "user/books.cbu", "user/books.tbs", "user/books.idi"};

// A second session keeps adding records while the copy is made. The exact number in the copy
// depends on timing, so the test sets a lower and an upper limit for it instead.
TEST_F(TextbaseFileCommands, CopyTakesTheWholeSetWhileAnotherSessionWrites) {
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  std::thread writer([&] {
    CTX* ctx = &tb.ctx();
    CDBCtx other;
    ASSERT_EQ(tb.Open(other, 0, "books", {}, ctx), ST_OK);
    while (!stop.load()) {
      TextbaseFixture::Write(other, {{"Title", "Written meanwhile"}});
      // The counter goes up after the write has returned, so a counted record is already in the
      // textbase.
      ++written;
    }
  });
  while (written.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  CopyNames(tb.path("books"), tb.path("copied"));
  boxes.answer(IDYES).answer(IDOK);  // the space question, "copied"
  Run(ID_COPY);
  // The flag has to be set before the join, as the writer's loop ends on nothing else.
  stop = true;
  writer.join();
  const auto said = Boxes();
  ASSERT_EQ(said.size(), 2u) << ::testing::PrintToString(said);
  // Finding the text at position 0 makes this a test of how the message begins; the space figures
  // after it vary and are left unchecked.
  EXPECT_EQ(said[0].rfind("Please confirm copying this textbase from '" + tb.path("books") + "' to '" +
                              tb.path("copied") + "'.\nSpace required by the textbase's files: ",
                          0),
            0u)
      << said[0];
  EXPECT_EQ(said[1], "Textbase '" + tb.path("books") + "' copied.");
  EXPECT_EQ(SetOf("copied"), (std::vector<std::string>{"copied.cba", "copied.ini", "copied.log", "user/copied.cbu",
                                                       "user/copied.tbs", "user/copied.idi"}));
  EXPECT_EQ(SetOf("books"), kBooksSet);
  // The copy is one moment of the textbase: whole, with the records then.
  const int32_t copied = Records("copied");
  // The textbase starts with 15 records and at least 3 were added before the copy began. The
  // writer has been joined, so its count is final: had it written 40, the copy could hold from 18
  // to 55 records.
  EXPECT_GE(copied, 15 + 3);
  EXPECT_LE(copied, 15 + written.load());
  EXPECT_EQ(testing_support::readFile(Beside("copied.ini")), "[Display]\nFont=Arial\n");
}

// The delete works on what the rename produced, so the two halves depend on their order.
TEST_F(TextbaseFileCommands, RenameAndDeleteMoveTheWholeSet) {
  Names(tb.path("books"), tb.path("renamed"));
  boxes.answer(IDYES).answer(IDOK);
  Run(ID_RENAME);
  EXPECT_EQ(Boxes().back(), "Textbase '" + tb.path("books") + "' renamed.");
  EXPECT_TRUE(SetOf("books").empty()) << ::testing::PrintToString(SetOf("books"));
  EXPECT_EQ(SetOf("renamed"), (std::vector<std::string>{"renamed.cba", "renamed.ini", "renamed.log",
                                                        "user/renamed.cbu", "user/renamed.tbs", "user/renamed.idi"}));
  EXPECT_EQ(Records("renamed"), 15);

  dialogs.then<CTBDeleteDlg>([this](CTBDeleteDlg& dlg) {
    platform::Type(dlg, CTBDeleteDlg::IDC_TEXTBASE, QString::fromStdString(tb.path("renamed")));
    // This box extends the delete to the user file, and both the question and the closing message
    // have to say so.
    platform::Press(dlg, CTBDeleteDlg::IDC_ALSO_USER_FILE);
    platform::Press(dlg, IDOK);
  });
  boxes.answer(IDYES).answer(IDOK);
  Run(ID_DELETE);
  const auto said = Boxes();
  // Boxes goes on collecting over both commands, so the delete's question and result are counted
  // from the end of the list.
  EXPECT_EQ(said[said.size() - 2], "Do you really want to permanently delete textbase '" + tb.path("renamed") +
                                       "' and its user file?");
  EXPECT_EQ(said.back(), "Textbase '" + tb.path("renamed") + "' and its user file deleted.");
  EXPECT_TRUE(SetOf("renamed").empty()) << ::testing::PrintToString(SetOf("renamed"));
}

// The obstacle stops one file of the set, the log, so a command that dealt with the files one by
// one without undoing its work would leave a part of the set under the new name. Both commands are
// run against it, and "books" has to be complete after each.
TEST_F(TextbaseFileCommands, AFileInTheWayLeavesBothSidesAsTheyWere) {
  // A folder where the copy's and the rename's log would go.
  fs::create_directories(Beside("blocked.log"));
  CopyNames(tb.path("books"), tb.path("blocked"));
  boxes.answer(IDYES).answer(IDOK);
  Run(ID_COPY);
  std::vector<std::string> said = Boxes();
  ASSERT_EQ(said.size(), 2u) << ::testing::PrintToString(said);
  EXPECT_NE(said[1].find("blocked.log"), std::string::npos) << ::testing::PrintToString(said);
  // The folder standing in the way is itself reported by SetOf as "blocked.log", so it is accepted
  // here; no other member of the set may be there.
  EXPECT_TRUE(SetOf("blocked").empty() || SetOf("blocked") == std::vector<std::string>{"blocked.log"})
      << ::testing::PrintToString(SetOf("blocked"));
  EXPECT_FALSE(fs::exists(Beside("blocked.cba")));
  EXPECT_EQ(SetOf("books"), kBooksSet);

  // The copy's two boxes are already in the list, so the rename's question is at index before and
  // its error message at before + 1.
  const size_t before = Boxes().size();
  Names(tb.path("books"), tb.path("blocked"));
  boxes.answer(IDYES).answer(IDOK);
  Run(ID_RENAME);
  said = Boxes();
  ASSERT_EQ(said.size(), before + 2) << ::testing::PrintToString(said);
  EXPECT_NE(said[before + 1].find("blocked"), std::string::npos) << said[before + 1];
  EXPECT_EQ(SetOf("books"), kBooksSet);
  EXPECT_FALSE(fs::exists(Beside("blocked.cba")));
  // The files being there is not enough: the textbase must still open and hold all its records
  // after the failed rename.
  EXPECT_EQ(Records("books"), 15);
}

// What a copy killed midway left: its files aside, under the copy's names
// with ".copying" added, and nothing under the names themselves. The next
// copy to that name replaces them.
class CopyKill : public TextbaseFileCommands {};

TEST_F(CopyKill, WhatAKilledCopyLeftAsideGivesWayToTheRetry) {
  // The leftovers hold contents that differ from those of "books", so a copy that kept one of them
  // would show in the record count or the file texts checked below.
  std::ofstream(tCopyAsidePath(Beside("copied.cba"))) << std::string(4096, 'x');
  std::ofstream(tCopyAsidePath(Beside("copied.ini"))) << "[Half";
  std::ofstream(tCopyAsidePath(User("copied.tbs"))) << "[Sett";
  CopyNames(tb.path("books"), tb.path("copied"));
  boxes.answer(IDYES).answer(IDOK);  // the space question, "copied"
  Run(ID_COPY);
  EXPECT_EQ(Boxes().back(), "Textbase '" + tb.path("books") + "' copied.") << ::testing::PrintToString(Boxes());
  EXPECT_EQ(SetOf("copied"), (std::vector<std::string>{"copied.cba", "copied.ini", "copied.log", "user/copied.cbu",
                                                       "user/copied.tbs", "user/copied.idi"}));
  EXPECT_EQ(Records("copied"), 15);
  EXPECT_EQ(testing_support::readFile(Beside("copied.ini")), "[Display]\nFont=Arial\n");
  EXPECT_EQ(testing_support::readFile(User("copied.tbs")), "[Settings]\nKey=1\n");
  // Both folders are searched, since the set is spread over them. The extension is what follows
  // the last dot, so a name such as "copied.cba.copying" is caught here.
  for (const std::string& folder : {tb.folder(), app.Context().userFilePath})
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_NE(entry.path().extension(), ".copying") << entry.path();
}

// Each case runs the dialog directly, without the command behind it, so the accepted ones change
// no textbase; what they would do is read from the request.
TEST_F(TextbaseFileCommands, TheCopyAndRenameDialogRefusesWhatCannotBe) {
  struct Case {
    int copy;
    std::string from, to;
    std::string said;  // "" when OK ends the dialog
  };
  // The slash at the end marks the name as a folder, for the case where the new name is left out
  // and the old one is kept.
  const std::string other = tb.dir().file("elsewhere/");
  fs::create_directories(other);
  // The rename to "./books.cba" spells the same textbase in another way, with the extension added,
  // so comparing the typed texts alone would not catch it. A "*" stands for a refusal whose
  // wording is left open.
  const std::vector<Case> cases = {
      {1, "", tb.path("x"), "You must specify both an existing textbase and a new textbase."},
      {1, tb.path("books"), "", "You must specify both an existing textbase and a new textbase."},
      {1, tb.path("books"), tb.path("books"), "Cannot copy or rename a textbase to itself."},
      {0, tb.path("books"), tb.folder() + "./books.cba", "Cannot copy or rename a textbase to itself."},
      {1, tb.path("books"), other, ""},  // the name kept, another folder
      {0, tb.path("books"), "renamed", ""},  // the folder kept
      {1, tb.path("missing"), tb.path("x"), "*"},  // the engine's error
      {1, tb.path("books"), tb.path("taken"), "*"},  // the name is not free
  };
  // The loop depends on this textbase being there, because the last case expects its name to be
  // refused.
  ASSERT_TRUE(tb.Create("taken"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    // The request is declared before the dialog that fills it, so it outlives the dialog and can
    // be read after DoModal.
    TBCOPYRENAME request;
    CTBCopyRenameDlg dlg;
    dlg.SetRequest(request, c.copy);
    const size_t before = boxes.boxes().size();
    bool ended = false;
    dialogs.then<CTBCopyRenameDlg>([&](CTBCopyRenameDlg& d) {
      platform::Type(d, CTBCopyRenameDlg::IDC_EXISTING, QString::fromStdString(c.from));
      platform::Type(d, CTBCopyRenameDlg::IDC_NEW, QString::fromStdString(c.to));
      // An answer is queued just for the cases that expect a message, so that none is left over
      // for a later case.
      if (!c.said.empty()) boxes.answer(IDOK);
      platform::Press(d, IDOK);
      // After a refusal the dialog stays open for another try, so the handler has to cancel it or
      // DoModal would not return.
      ended = !d.IsWindowVisible();
      if (!ended) platform::Press(d, IDCANCEL);
    });
    // A copy of a textbase that is there asks where the copy goes.
    if (c.copy && c.from == tb.path("books") && !c.to.empty() && c.to != tb.path("books"))
      dialogs.then<CSQLServerDlg>([](CSQLServerDlg& where) { platform::Press(where, IDOK); });
    // DoModal returns when the dialog has closed, so all handlers are queued before it. The
    // question of where the copy goes is prepared for two cases, the one to another folder and the
    // one to "taken"; the others are renames or fail on their names earlier.
    const INT_PTR result = dlg.DoModal();
    if (c.said.empty()) {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(boxes.boxes().size(), before);
      EXPECT_EQ(request.name, "books");
      EXPECT_FALSE(request.newName.empty());
    } else {
      // The IDCANCEL comes from the handler's own Cancel after the refusal, and exactly one
      // message must have been shown.
      EXPECT_EQ(result, IDCANCEL);
      ASSERT_EQ(boxes.boxes().size(), before + 1);
      if (c.said != "*") {
        EXPECT_EQ(Boxes().back(), c.said);
      }
    }
  }
}

// The table gives the kind, whether a current textbase of that name exists, whether the user file
// is to go too, and the expected result. The older textbase and definition go even beside a
// current one, while files that both would share, such as the ini, stay. Settings need the user
// file's consent as well: they go for (false, true) but not for (false, false) or (true, true).
TEST_F(TextbaseFileCommands, OlderTextbaseFilesGoByTheirKind) {
  struct Case {
    int kind;
    bool newExists, alsoUser, goes;
  };
  const std::vector<Case> cases = {
      {FK_OLD_TEXTBASE, true, false, true}, {FK_OLD_DEFINITION, true, false, true},
      {FK_INI, false, false, true},         {FK_INI, true, true, false},
      {FK_TEXTBASE_LOG, true, false, false}, {FK_TEXTBASE_SHM, true, false, false},
      {42, false, false, true},             {FK_SETTINGS, false, true, true},
      {FK_SETTINGS, false, false, false},   {FK_SETTINGS, true, true, false},
      {FK_STORE, true, true, false},        {FK_OLD_USER_FILE, true, true, true},
      {FK_OLD_USER_FILE, false, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(admOldTextbaseFileGoes(c.kind, c.newExists, c.alsoUser), c.goes)
        << c.kind << " " << c.newExists << " " << c.alsoUser;
  // Through the command: an older "books.tba" beside the current "books".
  std::ofstream(Beside("books.tba")) << "older";
  std::ofstream(User("books.tbu")) << "older user";
  dialogs.then<CTBDeleteDlg>([this](CTBDeleteDlg& dlg) {
    // The extension is typed in full, because "books" alone would also fit the current textbase in
    // the same folder.
    platform::Type(dlg, CTBDeleteDlg::IDC_TEXTBASE, QString::fromStdString(Beside("books.tba")));
    platform::Press(dlg, CTBDeleteDlg::IDC_ALSO_USER_FILE);
    platform::Press(dlg, IDOK);
  });
  boxes.answer(IDYES).answer(IDOK);
  Run(ID_DELETE);
  EXPECT_EQ(Boxes().back(), "Textbase '" + Beside("books.tba") + "' and its user file deleted.");
  EXPECT_FALSE(fs::exists(Beside("books.tba")));
  EXPECT_FALSE(fs::exists(User("books.tbu")));
  // The ini, log, settings and store carry the same names for both textbases, so deleting them
  // with the older one would damage the current one.
  EXPECT_EQ(SetOf("books"), kBooksSet) << "the current textbase keeps what it shares";
}

TEST_F(TextbaseFileCommands, ClearingLocksCountsAsksAndClears) {
  // The command: none left (the open clears what dead sessions left).
  ChooseFile(tb.path("books"));
  boxes.answer(IDOK);
  Run(ID_CLEAR_LOCKS);
  EXPECT_EQ(Boxes().back(), "No locks on records found.");
  // The command closes the textbase it opened for the count, so no document is left behind.
  EXPECT_EQ(Current(), nullptr);
  // Two locks held on the textbase the command has open.
  CTextbaseDocBase* opened = app.OpenTextbaseMode(Path(), 20);
  auto* doc = dynamic_cast<CFvarTNGDoc*>(opened);
  ASSERT_NE(doc, nullptr);
  CFVDatabase& data = doc->GetDBCtx()->engPrimaryDBh()->Database();
  ASSERT_EQ(data.LockRecord(2), ST_OK);
  ASSERT_EQ(data.LockRecord(5), ST_OK);
  boxes.answer(IDNO);
  // Refusing gives -1, not 0, and the locks must still be held afterwards.
  EXPECT_EQ(admClearRecordLocks(*doc), -1);
  EXPECT_EQ(Boxes().back(), "Please confirm clearing the locks on a total of 2 records.");
  EXPECT_TRUE(data.IsLockedRecord(2));
  boxes.answer(IDYES).answer(IDOK);
  // The result is the number of locks cleared; two boxes are answered here, the question and the
  // report.
  EXPECT_EQ(admClearRecordLocks(*doc), 2);
  EXPECT_EQ(Boxes().back(), "Successfully cleared the locks on a total of 2 records.");
  EXPECT_FALSE(data.IsLockedRecord(2));
  EXPECT_FALSE(data.IsLockedRecord(5));
  // A count the engine cannot make is an error, and nothing is asked.
  ASSERT_EQ(data.LockRecord(3), ST_OK);
  // With the database files closed under the document, the locks can no longer be counted, which
  // brings about the engine error.
  data.CloseAllDBFiles();
  const size_t before = boxes.boxes().size();
  boxes.answer(IDOK);
  // A failure returns -1 just as a refusal does, so the boxes have to tell them apart: a single
  // one, and not the confirmation.
  EXPECT_EQ(admClearRecordLocks(*doc), -1);
  ASSERT_EQ(boxes.boxes().size(), before + 1);
  EXPECT_EQ(Boxes().back().find("Please confirm"), std::string::npos) << Boxes().back();
  // This document was opened by the test itself and not by a command, so the test also has to
  // close it.
  doc->OnFileClose();
}

TEST_F(TextbaseFileCommands, TheListWindowShowsFindsAndPrintsItsText) {
  fs::remove(User("books.idi"));  // no script store to read
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  auto* view = dynamic_cast<CTBListView*>(doc->ShowWindowOfKind(174));
  ASSERT_NE(view, nullptr);
  const std::string text = "Textbase List\r\n\r\nTextbase: books\r\n  SQL Database: 'books'\r\n";
  view->SetListText(text);
  // The text went in with CR LF line ends and is read back from the window with plain LF.
  EXPECT_EQ(TextOfKind(174), "Textbase List\n\nTextbase: books\n  SQL Database: 'books'\n");
  view->DoFindReplace(true, 0, "SQL Database", {});
  // A successful find leaves the match selected, so the selection is what shows that it was found.
  EXPECT_EQ(view->GetEditCtrl()->textCursor().selectedText(), "SQL Database");
  const std::string file = tb.dir().file("list.txt");
  files.answer<CPrintDialog>([file](CPrintDialog& dlg) {
    dlg.GetPrinter()->setOutputFileName(QString::fromStdString(file));  // a file not named as a PDF
    // The flag sends the output to a file, so the path is queued with ChooseFile before the
    // command is sent.
    dlg.m_pd.Flags |= PD_PRINTTOFILE;
    return IDOK;
  });
  ChooseFile(file);
  boxes.answer(IDOK);
  Main()->SendMessage(WM_COMMAND, CEditView::ID_FILE_PRINT, 0);
  Pump();
  const std::string printed = testing_support::readFile(file);
  // The output is searched for the text as it was set, with its CR LF line ends, and not in the
  // form the window shows.
  EXPECT_NE(printed.find(text), std::string::npos) << printed;

  // Print Preview, as in the log window: the pages show the list.
  EXPECT_TRUE(EnabledByOwnRule(view, CEditView::ID_FILE_PRINT_PREVIEW));
  const QString pdf = QString::fromStdString(tb.dir().file("preview.pdf"));
  files.answer<CPrintPreviewDialog>([&](CPrintPreviewDialog& dlg) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // The preview's pages are drawn to a PDF printer instead of the screen, so that their text can
    // be read back. The handler uses the local path by reference, which holds because the command
    // and the Pump finish within this test.
    dlg.Render(&printer);
    return IDOK;
  });
  view->SendMessage(WM_COMMAND, CEditView::ID_FILE_PRINT_PREVIEW);
  Pump();
  EXPECT_TRUE(testing_support::PdfText(pdf).contains("SQL Database: 'books'")) << testing_support::PdfText(pdf).toStdString();
}

}  // namespace
}  // namespace maintest
