// Benchmark: Refresh of the log window (kind 138) on a 15 MB textbase log,
// beside the plainest way to show the same file: reading it with QFile,
// taking its CR LF line ends out and setPlainText on a bare QPlainTextEdit
// of the same size, the caret put at the end. Both are taken turn about;
// the medians are compared. Counters:
//   ratio      the log window's time over the bare edit's (aim: 1.2 at most)
//   window_ms  the log window's median
//   plain_ms   the bare edit's median
//
// The textbase is made in a scratch folder; the program runs on Qt's
// offscreen platform. QUILLON_LOG_MB sets another size of log.
//
//   build/bench/log_view_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/window_kind_ids.h"
#include "bench/bench_records.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/textbase.h"
#include "tests/app/app_environment.h"
#include "textbase/log_file_view.h"
#include "textbase/textbase_doc.h"

namespace {

size_t LogBytes() {
  const QByteArray mb = qgetenv("QUILLON_LOG_MB");
  const int size = mb.isEmpty() ? 15 : mb.toInt();
  return static_cast<size_t>(std::max(size, 1)) << 20;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

struct Setup {
  Setup() {
    folder = bench::scratchFolder("log-view");
    {
      CTX ctx;
      if (!bench::createCatalogue(ctx, folder, "catalogue")) std::abort();
      CDBCtx db;
      db.Init(ctx);
      if (dbOpenTextbase(db, folder, "catalogue", 0, 0, OPENMODE_FILE_OPEN, {}, {}, 0) != ST_OK) std::abort();
      db.engPrimaryDBh()->logEnabled = 1;
      if (db.engPrimaryDBh()->WriteDBh() != ST_OK) std::abort();
      dbCloseTextbase(db);
    }
    std::filesystem::create_directories(folder + "user");
    app.SetArguments({});
    if (!app.InitInstance()) std::abort();
    app.Context().userFilePath = folder + "user/";
    app.Context().appOptions->InitialWindow = 0;
    app.Context().appOptions->EmptyTBNotify = 0;  // no message box for the empty textbase
    doc = dynamic_cast<CFvarTNGDoc*>(app.OpenDocumentFile(QString::fromStdString(folder + "catalogue.cba")));
    if (!doc || !doc->OpenLogFile()) std::abort();
    path = doc->OpenLogFile()->path;
    // Lines as the engine writes them, made before any timer.
    {
      std::ofstream out(path, std::ios::binary | std::ios::app);
      std::string lines;
      for (int i = 0; lines.size() < LogBytes(); ++i)
        lines += "12/13/2026 6:30:00 AM: Record modified " + std::to_string(i) + " (Black cats; 1998)\r\n";
      out << lines;
    }
    if (doc->ViewLogFile() != 1) std::abort();
    view = dynamic_cast<CLogFileView*>(doc->FindViewOfKind(KIND_LOG_FILE));
    if (!view) std::abort();
    QCoreApplication::processEvents();
    plain = std::make_unique<QPlainTextEdit>();
    plain->resize(view->GetEditCtrl()->size());
    plain->setReadOnly(true);
    plain->show();
  }
  ~Setup() {
    plain.reset();
    doc->OnFileClose();
    if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
    QCoreApplication::processEvents();
    app.ExitInstance();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  testing_support::AppEnvironment environment;
  CFvarTNGApp app;
  std::string folder;
  CFvarTNGDoc* doc = nullptr;
  CLogFileView* view = nullptr;
  std::string path;
  std::unique_ptr<QPlainTextEdit> plain;
};

std::unique_ptr<Setup>& setupHolder() {
  static std::unique_ptr<Setup> s;
  return s;
}

// The plainest showing of the file.
void ShowPlain(QPlainTextEdit& edit, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) std::abort();
  QByteArray bytes = file.readAll();
  bytes.replace("\r\n", "\n");
  edit.setPlainText(QString::fromUtf8(bytes));
  QTextCursor cursor = edit.textCursor();
  cursor.movePosition(QTextCursor::End);
  edit.setTextCursor(cursor);
  edit.ensureCursorVisible();
}

void BM_LogWindowRefresh(benchmark::State& state) {
  Setup& s = *setupHolder();
  const QString path = QString::fromStdString(s.path);
  std::vector<double> window, plain;
  for (auto _ : state) {
    for (int turn = 0; turn < 5; ++turn) {
      auto start = std::chrono::steady_clock::now();
      s.view->Refresh();
      window.push_back(bench::secondsSince(start));
      QCoreApplication::processEvents();
      start = std::chrono::steady_clock::now();
      ShowPlain(*s.plain, path);
      plain.push_back(bench::secondsSince(start));
      QCoreApplication::processEvents();
    }
  }
  if (s.view->GetTextLength() != s.plain->document()->characterCount() - 1)
    state.SkipWithError("the two sides show different texts");
  const double w = Median(window), p = Median(plain);
  state.counters["window_ms"] = w * 1000;
  state.counters["plain_ms"] = p * 1000;
  state.counters["ratio"] = p > 0 ? w / p : 0;
}

}  // namespace

BENCHMARK(BM_LogWindowRefresh)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QUILLON_STRINGS", QUILLON_BINARY_DIR "/strings");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setupHolder() = std::make_unique<Setup>();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  setupHolder().reset();  // the windows go while the application is there
  return 0;
}
