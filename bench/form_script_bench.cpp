// Benchmark: the report window formatting 20,000 generated records (the
// sample catalogue's shape, bench/bench_records) through a report form of
// title, authors and year whose script's onRecordOpen reads the title box's
// content through Form.Boxes, beside the same report formatted with the
// same form without its script, in the same run. Counters:
//   ratio     the scripted report's time over the plain one's (target 1.5
//             at most)
//   runs      the procedures the script host ran (one per record)
//
// The textbase is made in a scratch folder; the program runs on Qt's
// offscreen platform. QUILLON_BENCH_RECORDS sets another count.
//
//   build/bench/form_script_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/window_kind_ids.h"
#include "automation/form_script_host.h"
#include "bench/bench_records.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "engine/textbase.h"
#include "forms/box_codes.h"
#include "forms/form_definition.h"
#include "forms/form_obj_ctx.h"
#include "forms/form_units.h"
#include "output/report_view.h"
#include "tests/app/app_environment.h"
#include "textbase/query/view_report_options_dlg.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t F_TITLE = 2;
constexpr uint16_t F_AUTHOR = 4;
constexpr uint16_t F_YEAR = 10;
constexpr size_t kRecords = 20000;

constexpr char kScript[] =
    "var read = 0;\n"
    "function onRecordOpen() { read += Form.Boxes('Title').content.length; }\n";

double& baseline() {
  static double time = 0;
  return time;
}

size_t Records() { return std::getenv("QUILLON_BENCH_RECORDS") ? bench::recordCount() : kRecords; }

// Title (named "Title"), authors and year, each below the one before,
// labels above; with the script or without.
std::vector<uint8_t> ReportForm(const std::string& script) {
  FORMDEF def;
  def.form.horizontalUnits = UNIT_INCH_100;
  def.form.verticalUnits = UNIT_INCH_100;
  LOGFONT font;
  font.lfHeight = -13;
  def.form.fonts = {font, font};
  def.form.recordSpacing = 10;
  def.form.script = script;
  for (const auto& [field, label] : {std::pair{F_TITLE, "Title"}, {F_AUTHOR, "Author"}, {F_YEAR, "Year"}}) {
    BOXDEF box;
    box.m_type = BOXT_FIELD;
    box.m_area = BOXA_RECORD;
    box.m_width = 500;
    box.m_flags = BOXF_SHOW_LABEL;
    box.m_labelFlags = LBL_ABOVE_LEFT;
    box.m_label = label;
    box.m_name = label;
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
    folder = bench::scratchFolder("form-script");
    {
      CTX ctx;
      if (!bench::createCatalogue(ctx, folder, "catalogue")) std::abort();
      CDBCtx db;
      db.Init(ctx);
      if (dbOpenTextbase(db, folder, "catalogue", 0, 0, OPENMODE_FILE_OPEN, {}, {}, 0) != ST_OK) std::abort();
      if (!bench::writeRecords(db, Records())) std::abort();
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
    plain.name = "Plain";
    plain.flags = OBJF_PUBLIC;
    scripted.name = "Scripted";
    scripted.flags = OBJF_PUBLIC;
    if (tbfSaveObject(header, OBJ_FORM, plain, ReportForm("")) != 0) std::abort();
    if (tbfSaveObject(header, OBJ_FORM, scripted, ReportForm(kScript)) != 0) std::abort();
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
  TBOBJINFO plain;
  TBOBJINFO scripted;
};

std::unique_ptr<Setup>& setupHolder() {
  static std::unique_ptr<Setup> s;
  return s;
}

Setup& setup() { return *setupHolder(); }

// Formats the report with the form to its end; the seconds it took, and
// the report's helper (valid until the next call).
double Format(benchmark::State& state, const TBOBJINFO& form, CReportViewHelper** helper) {
  Setup& s = setup();
  CDBHeader& header = *s.doc->GetDBCtx()->engPrimaryDBh();
  if (tbfUpdateCurrent(header, CUR_REPORT, form, CURRENT_BY_USER) != ST_OK) state.SkipWithError("no current form");
  s.doc->CloseWindowOfKind(KIND_REPORT);
  QCoreApplication::processEvents();
  const auto start = std::chrono::steady_clock::now();
  s.doc->OnDisplayDisplayReport();
  auto* view = dynamic_cast<CReportView*>(s.doc->FindViewOfKind(KIND_REPORT));
  if (!view) {
    state.SkipWithError("no report window");
    return 0;
  }
  CReportViewHelper& report = view->ReportHelper();
  while (report.OnIdle()) {
  }
  const double took = bench::secondsSince(start);
  if (report.Entries().size() != s.doc->GetCurrentSet()->getRecSet()->Recnos().size())
    state.SkipWithError("not every record was formatted");
  *helper = &report;
  return took;
}

void BM_ReportWithoutScript(benchmark::State& state) {
  double took = 0;
  for (auto _ : state) {
    CReportViewHelper* report = nullptr;
    took += Format(state, setup().plain, &report);
  }
  baseline() = took / static_cast<double>(state.iterations());
}

void BM_ReportWithScript(benchmark::State& state) {
  double took = 0;
  std::string procedure;
  for (auto _ : state) {
    CReportViewHelper* report = nullptr;
    took += Format(state, setup().scripted, &report);
    auto* host = report ? dynamic_cast<CScriptCtlCtx*>(report->Context().scriptHost.get()) : nullptr;
    if (!host || !host->IsActive()) state.SkipWithError("the form's script did not start");
    if (host) procedure = host->ProcedureName();
  }
  if (procedure != "onRecordOpen") state.SkipWithError("onRecordOpen did not run");
  took /= static_cast<double>(state.iterations());
  if (baseline() > 0) state.counters["ratio"] = took / baseline();
}

}  // namespace

BENCHMARK(BM_ReportWithoutScript)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReportWithScript)->Unit(benchmark::kMillisecond)->Iterations(1);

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
