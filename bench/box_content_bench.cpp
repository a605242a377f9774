// Benchmark: a record of 1 MB in 10,000 entries, 1,000 of them holding the
// word a search looked for, shown in a display box of a form that
// highlights hits, beside the plain ways of doing the same, the two taken
// turn about in one run (so that other work on the machine slows both
// alike) and compared by their medians.
//
//  - BM_Shown: plain_ms, the box's text (marks and all) in a plain
//    QTextDocument: setPlainText, laid out at 600 pixels, its first 800
//    pixels painted; box_ms, the box assembling the record (hits found and
//    marked), loading the text into its contents control, fitting its
//    height and painting the same part; "ratio" is box over plain (target
//    2 at most).
//  - BM_Assembly: read_ms, the raw value read with CFldVal, piece by piece;
//    box_ms, the box's assembly alone; "ratio" is box over read (target 3
//    at most).
//  - BM_AssemblyWithoutHits: the same with a form that does not highlight,
//    for what finding and marking the hits costs.
//
// The textbase is made in a temporary folder; the form measures with the
// screen's fonts on Qt's offscreen platform. The last figures are in
// bench/README.md; forms/README.md says where the time goes.
//
//   build/bench/box_content_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/query.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/form_definition.h"
#include "forms/form_document.h"
#include "forms/form_units.h"
#include "forms/persistent_view_helper.h"

namespace {

constexpr int kEntries = 10000;
constexpr int kHitEvery = 10;  // one entry in ten holds the word searched for
constexpr int kWidth = 600;
constexpr int kPainted = 800;
constexpr const char* kQuery = "find (Notes CT heron)";

const char* const kDefinition = R"(# box content benchmark
[textbase]
format=1
description=Box content benchmark
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Notes
type=1
index=0x300
)";

// Times of the box's way and of the plain way, taken turn about in one
// run, so that a machine busy with other work slows both alike; the ratio
// is of their medians, which a turn slowed by another process does not
// move.
class Interleaved {
 public:
  template <class F>
  void Time(std::vector<double>& into, F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    into.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  void Report(benchmark::State& state, const char* plainName, const char* boxName) {
    const double plainTime = Median(plain), boxTime = Median(box);
    state.counters[plainName] = plainTime * 1e3;
    state.counters[boxName] = boxTime * 1e3;
    if (plainTime > 0) state.counters["ratio"] = boxTime / plainTime;
  }
  std::vector<double> plain, box;

 private:
  static double Median(std::vector<double> times) {
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }
};

// Ten thousand entries of about a hundred bytes: 1 MB.
std::string Value() {
  std::string out;
  for (int i = 0; i < kEntries; ++i) {
    if (i) out += '\x1F';
    out += "Entry " + std::to_string(i + 1) + (i % kHitEvery == 0 ? ": a grey heron" : ": a grey gull") +
           " stood by the water in a catalogue text that wraps once in six hundred pixels.";
  }
  return out;
}

class Document : public CFormDocument {
 public:
  CDBCtx* GetDBCtx() override { return db; }
  CTBRSet* GetCurrentSet() override { return set.get(); }
  void RemoveRecordFromSet(int32_t) override {}
  void CloseWindowOfKind(unsigned) override {}
  void SynchronizeWindows(CFormWindowViewHelper*, int32_t, int32_t) override {}
  CDBCtx* db = nullptr;
  std::unique_ptr<CTBRSet> set;
};

// The record written, the search made the current set, and a form of one
// display box of the value, laid out at 600 pixels, with the record shown.
struct Setup {
  Setup() {
    folder = std::filesystem::temp_directory_path() / ("quillon-content-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "user");
    app.programDir = QUILLON_BINARY_DIR;
    app.userFilePath = (folder / "user").string() + "/";
    app.computerUser = "bench:user";
    if (app.LoadLangDLL() != ST_OK) std::abort();
    app.appOptions = std::make_unique<CTrlAppOptions>(&app);
    app.appOptions->Display = 1;
    app.boxLogFont.lfHeight = -16;
    app.titleLogFont.lfHeight = -16;
    g_engineCtx = &app;

    const std::string cbb = (folder / "bench.cbb").string();
    std::ofstream(cbb) << kDefinition;
    tagTFILE* file = tFileOpen(app, cbb, TFO_READ);
    CDBHeader header;
    if (!file || dbRestore(app, header, file, {}) != ST_OK) std::abort();
    tclose(file);
    header.Database().BindDBFSpec(app, folder.string() + "/", "bench");
    if (header.Database().InitializeDB(0, 1) != ST_OK) std::abort();
    db.Init(app);
    if (dbOpenTextbase(db, folder.string() + "/", "bench", 0, 0, OPENMODE_FILE_OPEN, {}, {}, 0) != ST_OK) std::abort();
    CFValueList list;
    list.Initialize(db);
    list.setUsage(VLU_BATCH);
    list.AddValue(1)->setData("Herons");
    list.AddValue(2)->setData(Value());
    if (db.engPrimaryDBh()->Database().WriteRecord(list, recno, 0, 1) != ST_OK) std::abort();

    document.db = &db;
    document.set = rsNewRSet(db, kQuery, std::make_unique<CRecSet>(std::vector<int32_t>{recno}),
                             quParseQuery(db, kQuery, QP_EVALUATE), nullptr);
    FORMDEF def;
    def.form.horizontalUnits = UNIT_INCH_100;
    def.form.verticalUnits = UNIT_INCH_100;
    def.form.options = FORMO_HIGHLIGHT;
    BOXDEF box;
    box.m_type = BOXT_FIELD;
    box.m_area = BOXA_RECORD;
    box.m_width = static_cast<int16_t>(kWidth * 100 / 96);
    FBOXITEM& item = box.m_items.emplace_back();
    item.field = 2;
    item.separator = "\x1F";
    def.recordBoxes = {box};
    TBOBJINFO info;
    info.name = "Bench";
    info.flags = OBJF_PUBLIC;
    if (tbfSaveObject(*db.engPrimaryDBh(), OBJ_FORM, info, frmWriteDefinition(def, 96)) != 0) std::abort();
    helper = std::make_unique<CPersistentViewHelper>(KIND_DISPLAY);
    helper->SetDocument(&document);
    if (helper->OpenForm(&info, 0) != 0 || helper->ShowRecord(recno, 0, false) != 0) std::abort();
    displayBox = dynamic_cast<CDisplayBox*>(helper->Context().recordBoxes.At(0));
    if (!displayBox || displayBox->GetTextLength() < 1000000) std::abort();
    if (displayBox->GetHitCount() != kEntries / kHitEvery) std::abort();
  }
  ~Setup() {
    helper.reset();
    document.set.reset();
    dbCloseTextbase(db);
    std::filesystem::remove_all(folder);
  }

  std::filesystem::path folder;
  CAppContext app;
  CDBCtx db;
  int32_t recno = 0;
  Document document;
  std::unique_ptr<CPersistentViewHelper> helper;
  CDisplayBox* displayBox = nullptr;
};

Setup& setup() {
  static Setup s;
  return s;
}

// The box's text in a plain document, laid out and painted.
void ShowPlain(const QString& text, const QFont& font, QImage& image) {
  QTextDocument doc;
  doc.setDocumentMargin(0);
  doc.setDefaultFont(font);
  doc.setPlainText(text);
  doc.setTextWidth(kWidth);
  benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
  image.fill(Qt::white);
  QPainter painter(&image);
  doc.drawContents(&painter, QRectF(0, 0, kWidth, kPainted));
}

// The box assembling, loading, fitting and painting the record.
int ShowBox(CDisplayBox* box, QImage& image) {
  box->LoadContent(false);
  box->Refresh();
  box->FitHeightToText();
  const int lines = box->GetLineCount();
  image.fill(Qt::white);
  QPainter painter(&image);
  box->Contents()->Paint(painter, QRect(0, 0, kWidth, kPainted), false);
  return lines;
}

// The raw value read piece by piece.
size_t ReadRaw(Setup& s) {
  CFldVal value;
  value.Initialize(s.db);
  if (value.InitField(s.recno, 2) != ST_OK) return 0;
  size_t bytes = value.len;
  while (value.MoreField() == 0) bytes += value.len;
  return bytes;
}

void BM_Shown(benchmark::State& state) {
  CDisplayBox* box = setup().displayBox;
  const QString text = box->Contents()->Text();
  const QFont font = box->Contents()->Document().defaultFont();
  QImage image(kWidth, kPainted, QImage::Format_RGB32);
  Interleaved times;
  int lines = 0;
  for (auto _ : state) {
    times.Time(times.plain, [&] { ShowPlain(text, font, image); });
    // A box without a window keeps the document of a load of the same
    // text; a box shown on screen never does, so each show starts from a
    // document the last one changed, as the next record's would.
    box->Contents()->SetSelection(0, 0);
    box->Contents()->ReplaceSelection(QStringLiteral(" "), false);
    times.Time(times.box, [&] { lines = ShowBox(box, image); });
  }
  times.Report(state, "plain_ms", "box_ms");
  state.counters["lines"] = lines;
  state.counters["hits"] = box->GetHitCount();
}

// Assembly alone beside the raw read, with the form's highlighting or
// without it.
void Assembly(benchmark::State& state, bool hits) {
  Setup& s = setup();
  CDisplayBox* box = s.displayBox;
  if (!hits) s.helper->m_formOptions &= static_cast<uint16_t>(~FORMO_HIGHLIGHT);
  Interleaved times;
  size_t bytes = 0;
  for (auto _ : state) {
    times.Time(times.plain, [&] { bytes = ReadRaw(s); });
    benchmark::DoNotOptimize(bytes);
    times.Time(times.box, [&] { box->LoadContent(false); });
    benchmark::DoNotOptimize(box->GetValueData());
  }
  s.helper->m_formOptions |= FORMO_HIGHLIGHT;
  if (bytes == 0) state.SkipWithError("read failed");
  times.Report(state, "read_ms", "box_ms");
  state.counters["bytes"] = static_cast<double>(box->GetValueData()->size());
}

void BM_Assembly(benchmark::State& state) { Assembly(state, true); }
void BM_AssemblyWithoutHits(benchmark::State& state) { Assembly(state, false); }

}  // namespace

BENCHMARK(BM_Shown)->Unit(benchmark::kMillisecond)->MinTime(4);
BENCHMARK(BM_Assembly)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_AssemblyWithoutHits)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setup();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
