// Check Textbase as the user runs it: the textbase chosen, the options, the
// report file, the status dialog, the closing message and the report window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "admin/textbase_check.h"
#include "engine/maintenance.h"
#include "platform/framework/doc_template.h"
#include "tests/admin/maintenance_fixture.h"

namespace maintest {
namespace {

// Runs the textbase check from its menu command to its closing message and compares that message
// with the report file and the report window. File choices, dialog scripts and box answers are
// queued first, in the order the command asks for them, and Run() then uses them up. Damage is
// done directly in the SQLite file, through SQL or in its bytes, before the check opens it. For a
// stop, the test and the check share the check's state and record counter, which the status
// dialog's script reads while the check runs.
constexpr UINT ID_CHECK_TEXTBASE = 32980;
constexpr UINT ID_VIEW_CHECK_REPORT = 32846;
constexpr UINT kReportKind = 145;

// Overwrites the middle of an SQLite index's first page.
void OverwritePage(const std::string& path, int64_t page, int64_t pageSize) {
  // Opening for both reading and writing keeps the contents; writing alone would empty the file.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  // Pages count from 1, so page * pageSize is the page's end. For page 5 of 4096 bytes the 300
  // bytes start at 20080 and stop at 20380, 100 short of the end at 20480.
  file.seekp(page * pageSize - 400);
  const std::string garbage(300, '\x07');
  file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

class CheckTextbaseRun : public MaintenanceTest {
 protected:
  // Runs the command on `name` with the options; the report goes to
  // `report`. Answers the closing message.
  std::string Check(const std::string& name, bool repair, const std::string& report) {
    ChooseFile(tb.path(name));
    dialogs.then<CAskProdSupt>([repair](CAskProdSupt& dlg) {
      if (repair) platform::Press(dlg, CAskProdSupt::IDC_REPAIR);
      platform::Press(dlg, IDOK);
    });
    ChooseFile(report);
    WaitFor<CCheckTBStatus>();
    // More answers are queued than needed: one box is expected, and a second would show up in the
    // count below.
    boxes.answer(IDOK).answer(IDOK).answer(IDOK);
    // boxes() grows over the test and Check() may run several times, so only the difference tells
    // what this run showed.
    const size_t before = boxes.boxes().size();
    Run(ID_CHECK_TEXTBASE);
    EXPECT_EQ(files.pending(), 0u);
    EXPECT_EQ(boxes.boxes().size(), before + 1) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Current(), nullptr) << "the checked textbase is closed again";
    // A failed EXPECT does not end the function, and back() on an empty list is undefined.
    return Boxes().empty() ? std::string() : Boxes().back();
  }
  void CloseReports() {
    if (CDocTemplate* docTemplate = app.FindTemplate(kReportKind)) docTemplate->CloseAllDocuments(false);
    Pump();
  }
};

TEST_F(CheckTextbaseRun, AWholeTextbaseGivesZerosAndNoWindow) {
  const std::string report = tb.dir().file("whole.chk");
  const std::string said = Check("books", false, report);
  EXPECT_EQ(said, "Textbase check complete: found 0 problems, and made 0 repairs.\r\n See summary in " + report + ".");
  EXPECT_EQ(WindowsOfKind(kReportKind), 0u);
  EXPECT_NE(testing_support::readFile(report).find("Records checked: 15. Problems found: 0."), std::string::npos);
}

TEST_F(CheckTextbaseRun, EachDamageIsReportedShownAndRepaired) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> damage;
    std::string where;  // what the report's line names
    bool repairable;
    int records = 8;
  };
  const std::vector<Case> cases = {
      {"a value altered under its index",
       [](const std::string& p) { Sql(p, "UPDATE field_values SET data = 'Altered behind the index' WHERE recno = 3 AND fno = 1"); },
       "Record 3, field Title", true},
      {"an index row missing",
       [](const std::string& p) {
         Sql(p, "DELETE FROM term_keys WHERE fno = 1 AND recno = 5; DELETE FROM term_folds WHERE fno = 1 AND recno = 5;");
       },
       "Record 5, field Title, entry 0: missing from the term index.", true},
      {"an index row extra",
       [](const std::string& p) { Sql(p, "INSERT INTO word_list (fno, word, sortkey) VALUES (4, 'zzorphan', x'7a7a')"); },
       "Field Notes: the word list holds 'zzorphan'", true},
      {"a page overwritten",
       [](const std::string& p) {
         // The root page number is read from the file, since it depends on how the textbase was
         // built.
         OverwritePage(p, SqlInt(p, "SELECT rootpage FROM sqlite_schema WHERE name = 'word_order'"),
                       SqlInt(p, "PRAGMA page_size"));
       },
       "Textbase file, table word_list", true},
      {"the file cut short",
       [](const std::string& p) {
         // The last pages gone, and the header saying so, as a copy cut
         // short and then "fixed" would be: the open finds a whole file.
         const int64_t pageSize = SqlInt(p, "PRAGMA page_size");
         // Four fifths of the pages stay, rounded down: 101 pages give 80. The file then still
         // ends on a page boundary.
         const int64_t pages = static_cast<int64_t>(std::filesystem::file_size(p)) / pageSize * 4 / 5;
         std::filesystem::resize_file(p, static_cast<uintmax_t>(pages * pageSize));
         std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
         // SQLite keeps the size of the database in pages at offset 28, as four bytes with the
         // highest first; 300 pages are 00 00 01 2C.
         file.seekp(28);
         const char count[4] = {static_cast<char>(pages >> 24), static_cast<char>(pages >> 16),
                                static_cast<char>(pages >> 8), static_cast<char>(pages)};
         file.write(count, 4);
       },
       "Textbase file", false, 400},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string name = "damaged" + std::to_string(i);
    ASSERT_TRUE(tb.Create(name));
    Fill(name, c.records);
    c.damage(tb.path(name));
    const std::string report = tb.dir().file(name + ".chk");
    const std::string said = Check(name, false, report);
    const std::string text = testing_support::readFile(report);
    EXPECT_NE(text.find(c.where), std::string::npos) << text;
    EXPECT_EQ(said.rfind("Textbase check complete: found ", 0), 0u) << said;
    EXPECT_EQ(said.find("found 0 problems"), std::string::npos) << said;
    // The report shows in its window.
    ASSERT_EQ(WindowsOfKind(kReportKind), 1u);
    EXPECT_NE(TextOfKind(kReportKind).find(c.where), std::string::npos);
    // The window counts below and in the next case start from none.
    CloseReports();
    if (!c.repairable) continue;
    // A repairing check, then a plain one that finds nothing.
    const std::string repaired = Check(name, true, tb.dir().file(name + "-repair.chk"));
    // At least one repair must be claimed; the plain check after it shows that the repair held.
    EXPECT_EQ(repaired.find("made 0 repairs"), std::string::npos) << repaired;
    CloseReports();
    const std::string again = Check(name, false, tb.dir().file(name + "-again.chk"));
    EXPECT_NE(again.find("found 0 problems, and made 0 repairs"), std::string::npos) << again;
    EXPECT_EQ(WindowsOfKind(kReportKind), 0u);
  }
}

TEST_F(CheckTextbaseRun, TheReportViewShowsAChosenReportAndReadsItAgain) {
  const std::string report = tb.dir().file("old.chk");
  {
    // Binary mode writes the line ends just as given, and the block closes the file before the
    // view reads it.
    std::ofstream out(report, std::ios::binary);
    out << "first line\r\nsecond line\r\n";
  }
  ChooseFile(report);
  Run(ID_VIEW_CHECK_REPORT);
  ASSERT_EQ(WindowsOfKind(kReportKind), 1u);
  EXPECT_EQ(TextOfKind(kReportKind), "first line\nsecond line\n");
  {
    std::ofstream out(report, std::ios::binary | std::ios::app);
    out << "third line\r\n";
  }
  // The view holds the text it read before, so the third line appears only after this command.
  Main()->SendMessage(WM_COMMAND, CCheckTBFileView::ID_WINDOW_REFRESH, 0);
  Pump();
  EXPECT_EQ(TextOfKind(kReportKind), "first line\nsecond line\nthird line\n");
}

// What a new user met: Stop on a long check told "check complete: found 0
// problems" with no record checked.
class NewUserWalk4 : public CheckTextbaseRun {
 protected:
  void TearDown() override {
    // The test clears the hook itself, but a failed ASSERT would skip that and leave it set for
    // later tests.
    ckSetCheckLookHookForTesting({});
    CheckTextbaseRun::TearDown();
  }
};

TEST_F(NewUserWalk4, AStoppedCheckSaysItStoppedAndHowFarItCameNeverThatTheTextbaseIsClean) {
  ASSERT_TRUE(tb.Create("many"));
  Fill("many", 3000);
  // Stopped as the dialog comes up, once the records pass is under way
  // (its count on the dialog moving first), and held by the check itself
  // as its last phase begins.
  enum class StopAt { Once, Records, LastPhase };
  for (const StopAt at : {StopAt::Once, StopAt::Records, StopAt::LastPhase}) {
    const bool atOnce = at == StopAt::Once;
    SCOPED_TRACE(atOnce ? "stopped at once" : at == StopAt::Records ? "stopped in the records" : "in the last phase");
    const std::string report =
        tb.dir().file(atOnce ? "at-once.chk" : at == StopAt::Records ? "in-records.chk" : "last-phase.chk");
    if (at == StopAt::LastPhase)
      ckSetCheckLookHookForTesting([](CHKTBCTX& check, int phase) {
        // The check pauses itself here, with the records done and one phase to go, so the stop
        // does not depend on timing.
        if (phase == CKPHASE_COUNTS) check.status.state.store(WS_PAUSED);
      });
    ChooseFile(tb.path("many"));
    dialogs.then<CAskProdSupt>([](CAskProdSupt& dlg) { platform::Press(dlg, IDOK); });
    ChooseFile(report);
    std::string counted;
    dialogs.then<CCheckTBStatus>([&](CCheckTBStatus& status) {
      CHKTBCTX& check = status.Check();
      // Held without waiting for a pump's turn, as the records take
      // milliseconds.
      if (at == StopAt::LastPhase)
        while (check.status.state.load() != WS_PAUSED && !check.status.Done()) std::this_thread::yield();
      // Done() ends the wait if the check is over before a record count is seen; without it the
      // loop could spin forever.
      while (at == StopAt::Records && check.recordsChecked.load() == 0 && !check.status.Done())
        std::this_thread::yield();
      check.status.state.store(WS_PAUSED);
      // A check that has ended cannot be stopped any more, so the pause counts only if it came in
      // time.
      ASSERT_FALSE(check.status.Done()) << "the check ended before it could be stopped";
      if (!atOnce) {
        PumpUntil([&] { return status.GetDlgItemText(CCheckTBStatus::IDC_CHECKED) != "0"; });
        counted = status.GetDlgItemText(CCheckTBStatus::IDC_CHECKED).toStdString();
      }
      platform::Press(status, IDC_STATUS_STOP);
      PumpUntil([&] { return !status.IsWindowVisible(); });
    });
    boxes.answer(IDYES).answer(IDOK);
    const size_t before = Boxes().size();
    Run(ID_CHECK_TEXTBASE);
    // Two boxes: the question about stopping, answered Yes, and the closing message.
    ASSERT_EQ(Boxes().size(), before + 2) << ::testing::PrintToString(Boxes());
    const std::string said = Boxes().back();
    EXPECT_EQ(said.find("check complete"), std::string::npos) << said;
    EXPECT_NE(said.find("stopped before it was complete: the textbase was not checked in full"), std::string::npos)
        << said;
    const std::string text = testing_support::readFile(report);
    EXPECT_NE(text.find("Check stopped by the user."), std::string::npos) << text;
    // When stopped at once, the check may not have reached a record, so a count is required only
    // for the later stops.
    if (!atOnce) {
      EXPECT_NE(counted, "0");
      EXPECT_NE(said.find("Records checked: "), std::string::npos) << said;
      EXPECT_EQ(said.find("Records checked: 0."), std::string::npos) << said;
    }
    if (at == StopAt::LastPhase) {
      ckSetCheckLookHookForTesting({});
      // Here all 3000 records were gone through, and the message must still say that the check was
      // not complete.
      EXPECT_NE(said.find("Records checked: 3000."), std::string::npos) << said;
    }
    // The report of a check cut short is shown.
    EXPECT_EQ(WindowsOfKind(kReportKind), 1u);
    CloseReports();
  }
}

}  // namespace
}  // namespace maintest
