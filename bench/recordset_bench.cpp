// Benchmark: a page script walking a recordset over 100,000 generated
// records (bench/bench_records) from first to EOF, reading the Title and
// Author fields' Value at each, beside, in the same run, the engine reading
// the same two fields of the same records (CFldVal). Counters:
//   ratio     the script's time over the engine's (target 10 at most)
//   records   the records the script walked
//
// The textbase is made in a scratch folder; the program runs on Qt's
// offscreen platform. QUILLON_BENCH_RECORDS sets another count.
//
//   build/bench/recordset_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/application.h"
#include "automation/application_object.h"
#include "automation/external_object.h"
#include "automation/page_script_host.h"
#include "bench/bench_records.h"
#include "engine/dbctx.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "platform/framework/wnd.h"
#include "tests/app/app_environment.h"

namespace {

constexpr uint16_t F_TITLE = 2;
constexpr uint16_t F_AUTHOR = 4;

double& baseline() {
  static double time = 0;
  return time;
}

struct Setup {
  Setup() {
    folder = bench::scratchFolder("recordset");
    {
      CTX ctx;
      if (!bench::createCatalogue(ctx, folder, "catalogue")) std::abort();
      CDBCtx db;
      db.Init(ctx);
      if (dbOpenTextbase(db, folder, "catalogue", 0, 0, OPENMODE_FILE_OPEN, {}, {}, 0) != ST_OK) std::abort();
      if (!bench::writeRecords(db, bench::recordCount())) std::abort();
      dbCloseTextbase(db);
    }
    std::filesystem::create_directories(folder + "user");
    app.SetArguments({});
    if (!app.InitInstance()) std::abort();
    app.Context().userFilePath = folder + "user/";
  }
  ~Setup() {
    if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
    QCoreApplication::processEvents();
    app.ExitInstance();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  testing_support::AppEnvironment environment;
  CFvarTNGApp app;
  std::string folder;
};

std::unique_ptr<Setup>& setupHolder() {
  static std::unique_ptr<Setup> s;
  return s;
}

void BM_EngineReadsTwoFields(benchmark::State& state) {
  Setup& s = *setupHolder();
  CDBCtx db;
  db.Init(*g_engineCtx);
  if (dbOpenTextbase(db, s.folder, "catalogue", 0, 0, OPENMODE_FILE_OPEN, {}, {}, 0) != ST_OK) {
    state.SkipWithError("the textbase did not open");
    return;
  }
  const int32_t count = static_cast<int32_t>(bench::recordCount());
  double took = 0;
  size_t length = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CFldVal reader;
    reader.Initialize(db);
    for (int32_t recno = 1; recno <= count; ++recno)
      for (uint16_t field : {F_TITLE, F_AUTHOR})
        if (reader.InitField(recno, field) == ST_OK) length += reader.LoadField().size();
    took += bench::secondsSince(start);
  }
  dbCloseTextbase(db);
  benchmark::DoNotOptimize(length);
  baseline() = took / static_cast<double>(state.iterations());
}

void BM_ScriptWalksARecordset(benchmark::State& state) {
  Setup& s = *setupHolder();
  CExternalObject external;
  external.SetObjects(new CApplicationObject([] { return CConsentAsker::Program(); }), nullptr, nullptr, nullptr);
  double took = 0;
  int walked = 0;
  for (auto _ : state) {
    CPageScriptHost host(&external);
    host.Evaluate(QStringLiteral("var rs = window.external.Application.newRecordset('catalogue', '%1', '');"
                                 "rs.Open('find (Year >= 1)');")
                      .arg(QString::fromStdString(s.folder)));
    const auto start = std::chrono::steady_clock::now();
    const QJSValue result = host.Evaluate(QStringLiteral(
        "var n = 0, length = 0; rs.MoveFirst();"
        "while (!rs.EOF) { length += rs.Fields('Title').Value.length + rs.Fields('Author').Value.length;"
        " n++; rs.MoveNext(); } n;"));
    took += bench::secondsSince(start);
    walked = result.toInt();
  }
  if (walked != static_cast<int>(bench::recordCount())) state.SkipWithError("the script did not walk every record");
  state.counters["records"] = walked;
  took /= static_cast<double>(state.iterations());
  if (baseline() > 0) state.counters["ratio"] = took / baseline();
}

}  // namespace

BENCHMARK(BM_EngineReadsTwoFields)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScriptWalksARecordset)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QUILLON_STRINGS", QUILLON_BINARY_DIR "/strings");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setupHolder() = std::make_unique<Setup>();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  setupHolder().reset();
  return 0;
}
