#include "tests/admin/maintenance_fixture.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QThread>

#include "platform/framework/doc_template.h"
#include "platform/framework/edit_view.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/view.h"
#include "textbase/read_only_text_view.h"

namespace maintest {

void MaintenanceTest::SetUp() {
  DocumentTest::SetUp();
  if (HasFatalFailure()) return;
  Fill("books", 12);
}

void MaintenanceTest::Run(UINT command) {
  ASSERT_TRUE(Main());
  Main()->SendMessage(WM_COMMAND, command, 0);
  Pump();
  EXPECT_LE(dialogs.pending(), optionalSteps);
  dialogs.clear();
  optionalSteps = 0;
}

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
    if (timer.elapsed() > 20000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

void MaintenanceTest::Fill(const std::string& name, int count) {
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, name), ST_OK) << testing_support::TextbaseFixture::ErrorText(tb.ctx(), &db);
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

std::string MaintenanceTest::TextOfKind(UINT kind) {
  for (CReadOnlyTextView* view : TextWindows(kind))
    if (view->GetEditCtrl()) return view->GetEditCtrl()->toPlainText().toStdString();
  return {};
}

}  // namespace maintest
