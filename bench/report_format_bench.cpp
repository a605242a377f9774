// Benchmark: the report window formatting 100,000 generated records (the
// sample catalogue's shape, bench/bench_records) through a report form of
// title, authors and year, slice by slice at idle time until it is done,
// beside the same records loaded one by one through the same form with
// LoadRecord in a helper of its own, in the same run. Counters:
//   ratio           the report's time over LoadRecord's (target 1.5 at most)
//   longest_slice   the longest idle slice, ms (target: the interval, 200 ms,
//                   plus one record)
//   peak_panes      the most record panes the report kept at a time
//   bytes_per_record  the entries and layout snapshots kept per record
//                   (target under 1 KB)
//
// The textbase is made in a scratch folder; the program runs on Qt's
// offscreen platform. QUILLON_BENCH_RECORDS sets a smaller run.
//
//   build/bench/report_format_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/window_kind_ids.h"
#include "bench/bench_records.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "engine/textbase.h"
#include "forms/box_codes.h"
#include "forms/form_definition.h"
#include "forms/form_units.h"
#include "output/report_record_pane.h"
#include "output/report_view.h"
#include "tests/app/app_environment.h"
#include "textbase/query/view_report_options_dlg.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t F_TITLE = 2;
constexpr uint16_t F_AUTHOR = 4;
constexpr uint16_t F_YEAR = 10;

double& baseline() {
  static double time = 0;
  return time;
}

// Title, authors and year, each below the one before, labels above.
std::vector<uint8_t> ReportForm() {
  FORMDEF def;
  def.form.horizontalUnits = UNIT_INCH_100;
  def.form.verticalUnits = UNIT_INCH_100;
  LOGFONT font;
  font.lfHeight = -13;
  def.form.fonts = {font, font};
  def.form.recordSpacing = 10;
  for (const auto& [field, label] : {std::pair{F_TITLE, "Title"}, {F_AUTHOR, "Author"}, {F_YEAR, "Year"}}) {
    BOXDEF box;
    box.m_type = BOXT_FIELD;
    box.m_area = BOXA_RECORD;
    box.m_width = 500;
    box.m_flags = BOXF_SHOW_LABEL;
    box.m_labelFlags = LBL_ABOVE_LEFT;
    box.m_label = label;
    box.m_anchorMode = def.recordBoxes.empty() ? ANCHOR_FORM : ANCHOR_FLOAT;
    if (!def.recordBoxes.empty()) box.anchors = {static_cast<uint16_t>(def.recordBoxes.size() - 1)};
    FBOXITEM& item = box.m_items.emplace_back();
    item.field = field;
    item.separator = "\x1F";
    def.recordBoxes.push_back(box);
  }
  return frmWriteDefinition(def, 96);
}

struct Setup {
  Setup() {
    folder = bench::scratchFolder("report");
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
    CTrlAppOptions& options = *app.Context().appOptions;
    options.InitialWindow = 0;
    options.AutoReport = 1;
    options.AutoReportOpt = RESULTS_NONE;
    doc = dynamic_cast<CFvarTNGDoc*>(app.OpenDocumentFile(QString::fromStdString(folder + "catalogue.cba")));
    if (!doc) std::abort();
    CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
    form.name = "Bench";
    form.flags = OBJF_PUBLIC;
    if (tbfSaveObject(header, OBJ_FORM, form, ReportForm()) != 0) std::abort();
    if (tbfUpdateCurrent(header, CUR_REPORT, form, CURRENT_BY_USER) != ST_OK) std::abort();
    doc->OnFindAllRecords();
    if (!doc->GetCurrentSet() || doc->GetCurrentSet()->getRecSet()->getSetCount() == 0) std::abort();
  }
  ~Setup() {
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
  TBOBJINFO form;
};

std::unique_ptr<Setup>& setupHolder() {
  static std::unique_ptr<Setup> s;
  return s;
}

Setup& setup() { return *setupHolder(); }

// Each record of the set loaded through the report form, one by one.
void BM_LoadRecord(benchmark::State& state) {
  Setup& s = setup();
  CReportWSViewHelper helper(KIND_REPORT);
  helper.SetDocument(s.doc);
  if (helper.OpenForm(&s.form, 0) != 0) state.SkipWithError("the form did not open");
  const std::vector<int32_t> recnos = s.doc->GetCurrentSet()->getRecSet()->Recnos();
  double took = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < recnos.size(); ++i) {
      helper.SetSetPosition(static_cast<int32_t>(i));
      helper.SetRecno(recnos[i]);
      if (helper.LoadRecord(0) != 0) state.SkipWithError("a record did not load");
    }
    took += bench::secondsSince(start);
  }
  baseline() = took / static_cast<double>(state.iterations());
}

// The report window formatting the set at idle time until it is done.
void BM_ReportFormatting(benchmark::State& state) {
  Setup& s = setup();
  double took = 0;
  size_t peakPanes = 0;
  uint32_t longest = 0;
  double bytesPerRecord = 0;
  for (auto _ : state) {
    s.doc->CloseWindowOfKind(KIND_REPORT);
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    s.doc->OnDisplayDisplayReport();
    auto* view = dynamic_cast<CReportView*>(s.doc->FindViewOfKind(KIND_REPORT));
    if (!view) {
      state.SkipWithError("no report window");
      break;
    }
    CReportViewHelper& report = view->ReportHelper();
    while (report.OnIdle()) peakPanes = std::max(peakPanes, report.Panes().size());
    took += bench::secondsSince(start);
    longest = std::max(longest, report.LongestSlice());
    peakPanes = std::max(peakPanes, report.Panes().size());
    size_t bytes = 0;
    for (const auto& entry : report.Entries()) bytes += sizeof(WSRECORD) + sizeof(entry) + entry->snapshotLength;
    bytesPerRecord = report.Entries().empty() ? 0 : static_cast<double>(bytes) / report.Entries().size();
    if (report.Entries().size() != s.doc->GetCurrentSet()->getRecSet()->Recnos().size())
      state.SkipWithError("not every record was formatted");
  }
  took /= static_cast<double>(state.iterations());
  if (baseline() > 0) state.counters["ratio"] = took / baseline();
  state.counters["longest_slice_ms"] = longest;
  state.counters["peak_panes"] = static_cast<double>(peakPanes);
  state.counters["bytes_per_record"] = bytesPerRecord;
}

}  // namespace

BENCHMARK(BM_LoadRecord)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReportFormatting)->Unit(benchmark::kMillisecond)->Iterations(1);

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
