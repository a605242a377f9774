/*
 * Drives the textbase manager's commands from start to finish for the tests. A test first queues
 * its answers for file dialogs, modal dialogs and message boxes, and Run then sends the command,
 * whose dialogs use those answers up. The queue therefore has to be filled before Run, in the
 * order the command asks. Dump, Load and Upgrade bundle that queueing for one command each, while
 * the remaining helpers fill textbases, reach into their files with SQL and read back logs and
 * text windows.
 */
#include "tests/admin/maintenance_fixture.h"

#include <sqlite3.h>

#include <chrono>
#include <sstream>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QThread>

#include "admin/textbase_dump.h"
#include "admin/textbase_upgrade.h"
#include "engine/worker.h"
#include "exchange/fast_load_dlg.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/edit_view.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/view.h"
#include "textbase/read_only_text_view.h"
#include "textbase/work_status_dlg.h"

namespace maintest {

namespace {
constexpr UINT ID_DUMP = 32843;
constexpr UINT ID_LOAD = 32844;
constexpr UINT ID_UPGRADE = 32774;
}  // namespace

void MaintenanceTest::SetUp() {
  DocumentTest::SetUp();
  if (HasFatalFailure()) return;
  Fill("books", 12);
}

void MaintenanceTest::Run(UINT command) {
  ASSERT_TRUE(Main());
  Main()->SendMessage(WM_COMMAND, command, 0);
  Pump();
  // Steps may be left over only up to the number WaitFor queued: with one During callback and one
  // WaitFor, a single leftover passes and two fail. The queue and the count are then reset
  // together, so the next command starts from nothing.
  EXPECT_LE(dialogs.pending(), optionalSteps);
  dialogs.clear();
  optionalSteps = 0;
}

// The path is captured by value because the answer runs later, inside Run, when the caller's
// string may be gone.
void MaintenanceTest::ChooseFile(const std::string& path) {
  files.answer<CFileDialog>([path](CFileDialog& dlg) {
    dlg.SetChosenFiles({QString::fromStdString(path)});
    return IDOK;
  });
}

bool MaintenanceTest::PumpUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    // The limit is in milliseconds and is checked between rounds of events. On timeout the caller
    // gets false; WaitFor ignores it, so a hung worker shows up only in later expectations.
    if (timer.elapsed() > 20000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// The textbase is chosen before the dump file, and the two answers must stay in that order. With
// no message box shown the result is an empty string; otherwise it is the last box, which the
// queued IDOK closes.
std::string MaintenanceTest::Dump(const std::string& name, const std::string& dump,
                                  std::function<void(CDumpTBStatus&)> during) {
  ChooseFile(tb.path(name));
  ChooseFile(dump);
  During<CDumpTBStatus>(during);
  boxes.answer(IDOK);
  Run(ID_DUMP);
  EXPECT_EQ(Current(), nullptr);
  return Boxes().empty() ? std::string() : Boxes().back();
}

std::string MaintenanceTest::Load(const std::string& name, const std::string& dump) {
  ChooseFile(tb.path(name));
  ChooseFile(dump);
  dialogs.then<CAskFastLoadOptDlg>([](CAskFastLoadOptDlg& dlg) { platform::Press(dlg, IDOK); });
  WaitFor<CReloadTBStatus>();
  boxes.answer(IDOK);
  Run(ID_LOAD);
  EXPECT_EQ(files.pending(), 0u);
  return Boxes().empty() ? std::string() : Boxes().back();
}

// No file dialog is queued here: the command takes its textbase from m_strUpgradePath, which must
// be set before Run.
void MaintenanceTest::Upgrade(const std::string& name, std::function<void(CV150UpgradeStatusDlg&)> status) {
  app.m_strUpgradePath = Path(name);
  During<CV150UpgradeStatusDlg>(status);
  boxes.answer(IDOK);
  Run(ID_UPGRADE);
}

void MaintenanceTest::StopAtFirstRecord(CWorkStatusDlg& status) {
  // Held the moment the first record is in, without waiting for a
  // pump's turn: the rest of the records take a few milliseconds, and a
  // run that finished before the press would have nothing to stop.
  WORKSTATUS& work = status.Status();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Yielding instead of pumping events lets this thread notice the first record at once. The wait
  // also ends when the run is done or after sixty seconds.
  while (work.processed.load() == 0 && !work.Done() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  // Pausing comes before the check and the press, so that the worker is held while Stop is
  // delivered.
  work.state.store(WS_PAUSED);
  ASSERT_FALSE(work.Done()) << "the run ended before its first record";
  platform::Press(status, IDC_STATUS_STOP);
  PumpUntil([&] { return !status.IsWindowVisible(); });
}

std::vector<std::string> MaintenanceTest::LogTexts(const std::string& path) {
  std::vector<std::string> out;
  std::istringstream in(testing_support::readFile(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The text starts after the first colon followed by three spaces: "10:15:   Started" gives
    // "Started", as the colon inside the time has no spaces after it. A line that begins with
    // three spaces, or has no such mark, is kept whole.
    const size_t mark = line.find(":   ");
    out.push_back(line.rfind("   ", 0) == 0 ? line : line.substr(mark == std::string::npos ? 0 : mark + 4));
  }
  return out;
}

void MaintenanceTest::Fill(const std::string& name, int count) {
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, name), ST_OK) << testing_support::TextbaseFixture::ErrorText(tb.ctx(), &db);
  // Numbering from 1 makes values predictable: twelve records get the years 1991 to 2002, and
  // "Writer 0" to "Writer 3" come up three times each.
  for (int i = 1; i <= count; ++i)
    testing_support::TextbaseFixture::Write(db, {{"Title", "Title number " + std::to_string(i)},
                                                 {"Author", "Writer " + std::to_string(i % 4) + "\x1FSecond Hand"},
                                                 {"Year", std::to_string(1990 + i)},
                                                 {"Notes", "notes about volume " + std::to_string(i)}});
}

void MaintenanceTest::Sql(const std::string& path, const std::string& sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  sqlite3_close(raw);
}

// Answers -1 when the query fails or yields no row, so a stored -1 looks the same; a NULL column
// reads as 0. Opening read-only keeps a wrong path from creating an empty file, which Sql's plain
// open would do.
int64_t MaintenanceTest::SqlInt(const std::string& path, const std::string& sql) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr);
  const int64_t v = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
  return v;
}

std::vector<CReadOnlyTextView*> MaintenanceTest::TextWindows(UINT kind) {
  std::vector<CReadOnlyTextView*> found;
  for (const auto& docTemplate : app.GetDocTemplates())
    for (CDocument* document : docTemplate->GetDocuments())
      for (CView* view : document->GetViews())
        if (auto* text = dynamic_cast<CReadOnlyTextView*>(view); text && text->GetWindowKind() == kind)
          found.push_back(text);
  return found;
}

size_t MaintenanceTest::WindowsOfKind(UINT kind) { return TextWindows(kind).size(); }

// Windows without an edit control are passed over. An empty result can mean either no such window
// or one with no text.
std::string MaintenanceTest::TextOfKind(UINT kind) {
  for (CReadOnlyTextView* view : TextWindows(kind))
    if (view->GetEditCtrl()) return view->GetEditCtrl()->toPlainText().toStdString();
  return {};
}

}  // namespace maintest
