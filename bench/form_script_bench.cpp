// Benchmark: the report window formatting 20,000 generated records (the
// sample catalogue's shape, bench/bench_records) through a report form of
// title, authors and year whose script's onRecordOpen reads the title box's
// content through Form.Boxes, beside the same report formatted with the
// same form without its script, in the same run. The two sides are taken
// turn about (which goes first alternating), after one untimed report of
// each, and their medians compared: the plain report's own time swings by
// half from run to run on a shared machine, and one report of each, one
// after the other, carried that swing into the ratio. Counters:
//   ratio        the scripted report's median time over the plain one's
//                (target 1.5 at most)
//   plain_ms, scripted_ms          the medians
//   plain_cpu_s, scripted_cpu_s    the medians of each report's processor
//                time (every thread's)
//   cpu_ratio    the scripted report's median processor time over the
//                plain one's
//
// The textbase is made in a scratch folder; the program runs on Qt's
// offscreen platform. QUILLON_BENCH_RECORDS sets another count.
//
//   build/bench/form_script_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
constexpr int kRounds = 7;  // timed reports a side

constexpr char kScript[] =
    "var read = 0;\n"
    "function onRecordOpen() { read += Form.Boxes('Title').content.length; }\n";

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

// One report formatted with the form to its end.
struct Took {
  double seconds = 0;
  double cpuSeconds = 0;
  bool done = false;  // every record formatted, and with the scripted form its script ran
};

// Formats the report with the form to its end. With `scripted`, also
// checks that the form's script started and ran onRecordOpen.
Took Format(const TBOBJINFO& form, bool scripted) {
  Setup& s = setup();
  CDBHeader& header = *s.doc->GetDBCtx()->engPrimaryDBh();
  Took took;
  if (tbfUpdateCurrent(header, CUR_REPORT, form, CURRENT_BY_USER) != ST_OK) return took;
  s.doc->CloseWindowOfKind(KIND_REPORT);
  QCoreApplication::processEvents();
  const double cpuStart = bench::cpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  s.doc->OnDisplayDisplayReport();
  auto* view = dynamic_cast<CReportView*>(s.doc->FindViewOfKind(KIND_REPORT));
  if (!view) return took;
  CReportViewHelper& report = view->ReportHelper();
  while (report.OnIdle()) {
  }
  took.seconds = bench::secondsSince(start);
  took.cpuSeconds = bench::cpuSeconds() - cpuStart;
  took.done = report.Entries().size() == s.doc->GetCurrentSet()->getRecSet()->Recnos().size();
  if (scripted) {
    auto* host = dynamic_cast<CScriptCtlCtx*>(report.Context().scriptHost.get());
    took.done = took.done && host && host->IsActive() && host->ProcedureName() == "onRecordOpen";
  }
  return took;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_TurnAbout(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) {
    // One report of each first: neither side's timed reports pay what the
    // first report in the process makes once.
    if (!Format(s.plain, false).done || !Format(s.scripted, true).done) {
      state.SkipWithError("a report was not formatted, or its script did not run");
      return;
    }
    std::vector<double> plain, scripted, plainCpu, scriptedCpu;
    for (int round = 0; round < kRounds; ++round) {
      const bool plainFirst = round % 2 == 0;
      for (int side = 0; side < 2; ++side) {
        const bool isScripted = (side == 0) != plainFirst;
        const Took took = Format(isScripted ? s.scripted : s.plain, isScripted);
        if (!took.done) {
          state.SkipWithError(isScripted ? "the scripted report was not formatted, or its script did not run"
                                         : "the plain report was not formatted");
          return;
        }
        (isScripted ? scripted : plain).push_back(took.seconds);
        (isScripted ? scriptedCpu : plainCpu).push_back(took.cpuSeconds);
      }
    }
    state.counters["plain_ms"] = Median(plain) * 1000;
    state.counters["scripted_ms"] = Median(scripted) * 1000;
    state.counters["ratio"] = Median(scripted) / Median(plain);
    state.counters["plain_cpu_s"] = Median(plainCpu);
    state.counters["scripted_cpu_s"] = Median(scriptedCpu);
    state.counters["cpu_ratio"] = Median(scriptedCpu) / Median(plainCpu);
  }
}

}  // namespace

BENCHMARK(BM_TurnAbout)->Name("form_script/turn about")->Unit(benchmark::kMillisecond)->Iterations(1);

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
