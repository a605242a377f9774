// Benchmark: one entry of 1 MB without a blank, beside 1 MB of ordinary
// words in the same box in the same run, through the display window, the
// report window and the three Write Report jobs.
//
//  - display/*: the display window's helper shows the record: the box loads
//    it into its contents control, fits its height to the text, counts its
//    lines and paints its first 800 pixels.
//  - report/*: the report window's helper formats a set of that record, as
//    at idle time until it is done (the record's layout and its snapshot).
//  - write_text/*, write_rtf/*, write_html/*: Write Report to a plain-text,
//    RTF or HTML file of a set of that record, through the report form.
//
// Each */unbroken has "ratio": its time over the same job's */words (target
// 2 at most; breaking an unbroken run's lines at word boundaries made it
// about ten times as long). The form is one display box of Notes, 600
// pixels wide, the current report form as well; the sample catalogue's
// structure, in a scratch folder; the windows measure with the screen's
// fonts on Qt's offscreen platform.
//
//   build/bench/long_entry_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_program.h"
#include "bench/bench_records.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/textfile.h"
#include "engine/values.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/form_device.h"
#include "forms/persistent_view_helper.h"
#include "output/report_view_helper.h"
#include "output/write_desc.h"
#include "output/write_to_file_helper.h"
#include "output/write_to_html_helper.h"

namespace {

constexpr size_t kBytes = 1 << 20;
constexpr uint16_t kNotes = 21;  // the catalogue's Notes field
constexpr int kWidth = 600;
constexpr int kPainted = 800;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "long_entry_bench: %s\n", what);
  std::exit(1);
}

// The catalogue with a record of 1 MB of words and one of 1 MB without a
// blank, and a form of one display box of Notes, 600 pixels wide, which is
// the current report form too.
struct Setup {
  Setup() : program("long-entry-bench-user") {
    CAppContext& app = program.context();
    app.boxLogFont.lfHeight = -16;
    folder = bench::scratchFolder("long-entry-bench");
    if (!bench::createCatalogue(app, folder, "long")) fail("cannot create the textbase");
    db.Init(app);
    if (dbOpenTextbase(db, folder, "long", 0, 0, OPENMODE_FILE_OPEN, {}, {}, 0) != ST_OK) fail("cannot open it");
    std::string words;
    while (words.size() < kBytes) words += "lorem ipsum dolor sit amet, consectetur adipiscing elit ";
    words.resize(kBytes);
    for (const std::string& text : {words, std::string(kBytes, 'x')}) {
      CFValueList list;
      list.Initialize(db);
      list.setUsage(VLU_BATCH);
      list.AddValue(kNotes)->setData(text);
      int32_t recno = 0;
      if (db.engPrimaryDBh()->Database().WriteRecord(list, recno, 0, 1) != ST_OK) fail("cannot write a record");
      records.push_back(recno);
    }
    document.db = &db;
    document.SetRecords(records);
    form = bench::saveDisplayBoxForm(db, "Long", kNotes, kWidth);
    if (form.name.empty() || tbfUpdateCurrent(*db.engPrimaryDBh(), CUR_REPORT, form, CURRENT_BY_USER) != ST_OK)
      fail("cannot save the form");
    helper = std::make_unique<CPersistentViewHelper>(KIND_DISPLAY);
    helper->SetDocument(&document);
    if (helper->OpenForm(&form, 0) != 0) fail("cannot open the form");
  }
  ~Setup() {
    helper.reset();
    document.set.reset();
    dbCloseTextbase(db);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  bench::ProgramContext program;
  std::string folder;
  CDBCtx db;
  bench::FormDocument document;
  TBOBJINFO form;
  std::vector<int32_t> records;  // the words' record, the unbroken one's
  std::unique_ptr<CPersistentViewHelper> helper;
};

Setup& setup() {
  static Setup s;
  return s;
}

// The words' time of each job, for the unbroken entry's ratio.
std::map<std::string, double>& wordsSeconds() {
  static std::map<std::string, double> times;
  return times;
}

// Runs `job` on the words' record (which = 0) or the unbroken one's (1),
// and gives the unbroken one its ratio.
template <class Job>
void Measure(benchmark::State& state, const std::string& name, int which, Job job) {
  Setup& s = setup();
  const int32_t recno = s.records[static_cast<size_t>(which)];
  s.document.SetRecords({recno});
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) job(s, recno);
  const double seconds = bench::secondsSince(start) / static_cast<double>(state.iterations());
  if (which == 0) {
    wordsSeconds()[name] = seconds;
  } else if (const double words = wordsSeconds()[name]; words > 0) {
    state.counters["ratio"] = seconds / words;
  }
}

// Shows the record and lays its box out as the display window does.
void ShowRecord(Setup& s, int32_t recno) {
  QImage image(kWidth, kPainted, QImage::Format_RGB32);
  if (s.helper->ShowRecord(recno, 0, false) != 0) fail("cannot show the record");
  auto* box = dynamic_cast<CDisplayBox*>(s.helper->Context().recordBoxes.At(0));
  if (!box || box->GetTextLength() < 1000000) fail("the box does not hold the value");
  box->FitHeightToText();
  benchmark::DoNotOptimize(box->GetLineCount());
  image.fill(Qt::white);
  QPainter painter(&image);
  box->Contents()->Paint(painter, QRect(0, 0, kWidth, kPainted), false);
}

// The report window's helper formats the current set to its end.
void FormatReport(Setup& s, int32_t) {
  CReportViewHelper report;
  report.SetDocument(&s.document);
  if (report.OpenForm(&s.form, 0) != 0 || report.RestartFormatting(false) != 0) fail("cannot start the report");
  while (report.OnIdle()) {
  }
  if (report.Entries().size() != 1 || !report.Entries()[0]->formatted) fail("the record was not formatted");
}

// Write Report to a file of `kind` (the report form, the current set), as
// the write job does it.
void WriteReport(Setup& s, uint8_t kind) {
  const bool html = kind == OUTKIND_HTML;
  std::unique_ptr<CWriteToFileViewHelper> writer;
  if (html) writer = std::make_unique<CWriteToHTMLViewHelper>();
  else writer = std::make_unique<CWriteToFileViewHelper>();
  writer->SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
  writer->SetDocument(&s.document);
  WRITEDESC job;
  job.writerOwnsJob = 0;
  job.SetJob(JOBCMD_WRITE_TO_FILE, html ? 159 : 156, kind);
  const std::string path = s.folder + (kind == OUTKIND_RTF ? "report.rtf" : html ? "report.htm" : "report.txt");
  job.outputFile = tFileOpen(*g_engineCtx, path, TFO_CREATE);
  if (!job.outputFile) fail("cannot make the report file");
  // As Write Report to File prepares its files: HTML in UTF-8 with a mark.
  txtfInitOutput(job.outputFile, kind == OUTKIND_RTF ? 2 : html ? 3 : 1, kind == OUTKIND_RTF ? 0 : 1);
  if (writer->BindJob(3, 16, &job) != 0) fail("cannot bind the write job");
  writer->SetOutputFile(job.outputFile);
  if (writer->BeginOutput(1) != 0) fail("cannot begin the output");
  while (!job.done) writer->WriteReport();
  job.CloseOutput();
  writer->EndJob();
  if (std::filesystem::file_size(path) < kBytes) fail("the report file lacks the value");
}

void Register(const std::string& job, auto run) {
  for (int which : {0, 1}) {
    const std::string name = job + (which == 0 ? "/words" : "/unbroken");
    benchmark::RegisterBenchmark(name.c_str(), [job, which, run](benchmark::State& state) {
      Measure(state, job, which, run);
    })->Unit(benchmark::kMillisecond)->Iterations(3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench::prepareProgramEnvironment();
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  setup();
  Register("display", ShowRecord);
  Register("report", FormatReport);
  Register("write_text", [](Setup& s, int32_t) { WriteReport(s, OUTKIND_TEXT); });
  Register("write_rtf", [](Setup& s, int32_t) { WriteReport(s, OUTKIND_RTF); });
  Register("write_html", [](Setup& s, int32_t) { WriteReport(s, OUTKIND_HTML); });
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
