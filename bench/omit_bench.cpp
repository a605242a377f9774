// Benchmark: Omit Record, 1,000 times one record after another, from a
// current set of 100,000 records while the display and edit windows are
// open (the display window asks the document, as its Omit Record command
// does: the checks, the form event, the record taken out of the set, every
// window told and placed again, the set status), beside the engine's
// CTBRSet::deleteSetRecno alone on the same set and the same records in the
// same run. "ratio" is the omits' time over deleteSetRecno's (target 3 at
// most).
//
// The textbase is made in a temporary folder (100,000 records in one write
// batch); the program runs on Qt's offscreen platform with its own edit
// window.
//
//   build/bench/omit_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/window_kinds.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/state.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "tests/app/app_environment.h"
#include "tests/support/temp_dir.h"
#include "textbase/query/view_report_options_dlg.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr int32_t kRecords = 100000;
constexpr int32_t kOmitted = 1000;

const char* const kDefinition = R"(# omit benchmark
[textbase]
format=1
description=Omit benchmark
[field 1]
name=Title
type=1
index=0x31b
)";

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double& baseline() {
  static double time = 0;
  return time;
}

std::unique_ptr<CTBRSet> WholeSet(CDBCtx& db) {
  std::vector<int32_t> all(kRecords);
  for (int32_t i = 0; i < kRecords; ++i) all[static_cast<size_t>(i)] = i + 1;
  return rsNewRSet(db, "findall", std::make_unique<CRecSet>(std::move(all)), nullptr, nullptr);
}

// Records spread through the set, none of them the one the windows show.
std::vector<int32_t> Omitted() {
  std::vector<int32_t> recnos;
  for (int32_t i = 0; i < kOmitted; ++i) recnos.push_back(50 + 97 * i);
  return recnos;
}

// The textbase written, the program started and the textbase opened in it,
// every record found, shown in the display window and edited in the edit
// window.
struct Setup {
  Setup() {
    const std::string folder = dir.path().string() + "/";
    {
      CTX ctx;
      const std::string cbb = dir.file("bench.cbb");
      std::ofstream(cbb) << kDefinition;
      tagTFILE* file = tFileOpen(ctx, cbb, TFO_READ);
      CDBHeader header;
      if (!file || dbRestore(ctx, header, file, {}) != ST_OK) std::abort();
      tclose(file);
      header.Database().BindDBFSpec(ctx, folder, "bench");
      if (header.Database().InitializeDB(0, 1) != ST_OK) std::abort();
      CDBCtx db;
      db.Init(ctx);
      if (dbOpenTextbase(db, folder, "bench", 0, 0, OPENMODE_FILE_OPEN, {}, {}, 0) != ST_OK) std::abort();
      CFVDatabase& data = db.engPrimaryDBh()->Database();
      data.BeginWriteBatch();
      for (int32_t i = 1; i <= kRecords; ++i) {
        CFValueList values;
        values.Initialize(db);
        values.AddValue(1)->setData("Record " + std::to_string(i));
        int32_t recno = 0;
        if (data.WriteRecord(values, recno, 0, 1) != ST_OK) std::abort();
      }
      if (data.EndWriteBatch() != ST_OK) std::abort();
      dbCloseTextbase(db);
    }
    std::filesystem::create_directories(dir.file("user"));
    app.SetArguments({});
    if (!app.InitInstance()) std::abort();
    app.Context().userFilePath = dir.file("user") + "/";
    CTrlAppOptions& options = *app.Context().appOptions;
    options.InitialWindow = 0;
    options.AutoReport = 1;
    options.AutoReportOpt = RESULTS_DISPLAY;
    doc = dynamic_cast<CFvarTNGDoc*>(app.OpenDocumentFile(QString::fromStdString(folder + "bench.cba")));
    if (!doc) std::abort();
    doc->OnFindAllRecords();
    doc->ActivateView(KIND_DISPLAY);
    if (doc->EditRecord(MOVE_AT, true, true) != 0) std::abort();
    display = doc->FormHelperOfKind(KIND_DISPLAY);
    if (!display || doc->GetCurrentSet()->getRecSet()->getSetCount() != kRecords) std::abort();
  }
  ~Setup() {
    doc->OnFileClose();
    if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
    QCoreApplication::processEvents();
    app.ExitInstance();
  }

  testing_support::AppEnvironment environment;
  testing_support::TempDir dir;
  CFvarTNGApp app;
  CFvarTNGDoc* doc = nullptr;
  CFormWindowViewHelper* display = nullptr;
};

std::unique_ptr<Setup>& setupHolder() {
  static std::unique_ptr<Setup> s;
  return s;
}

Setup& setup() { return *setupHolder(); }

void BM_DeleteSetRecno(benchmark::State& state) {
  CDBCtx& db = *setup().doc->GetDBCtx();
  const std::vector<int32_t> omitted = Omitted();
  double took = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<CTBRSet> set = WholeSet(db);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int32_t recno : omitted) set->deleteSetRecno(db, recno);
    took += seconds(start);
    benchmark::DoNotOptimize(set->getRecSet()->getSetCount());
  }
  baseline() = took / static_cast<double>(state.iterations());
}

void BM_OmitRecord(benchmark::State& state) {
  CFvarTNGDoc& doc = *setup().doc;
  const std::vector<int32_t> omitted = Omitted();
  double took = 0;
  for (auto _ : state) {
    state.PauseTiming();
    doc.SetCurrentSet(WholeSet(*doc.GetDBCtx()));
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int32_t recno : omitted)
      if (doc.DeleteRecord(setup().display, recno, false) != 1) state.SkipWithError("an omit was refused");
    took += seconds(start);
  }
  took /= static_cast<double>(state.iterations());
  if (baseline() > 0) state.counters["ratio"] = took / baseline();
}

}  // namespace

BENCHMARK(BM_DeleteSetRecno)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OmitRecord)->Unit(benchmark::kMillisecond)->Iterations(5);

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
