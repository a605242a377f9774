// Benchmark: one entry of 1 MB without a blank in a display box, beside
// 1 MB of ordinary words in the same box in the same run.
//
//  - display/words: the display window's helper shows a record whose Notes
//    hold one entry of 1 MB of words: the box loads it into its contents
//    control, fits its height to the text, counts its lines and paints its
//    first 800 pixels.
//  - display/unbroken: the same with an entry of 1 MB without a blank;
//    "ratio" is its time over the words' (target 2 at most; breaking its
//    lines at word boundaries made it about ten times as long).
//
// The report window and the write jobs lay their boxes out through the
// same contents control. The sample catalogue's structure, in a scratch
// folder; the form measures with the screen's fonts on Qt's offscreen
// platform.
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
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_program.h"
#include "bench/bench_records.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/form_definition.h"
#include "forms/form_document.h"
#include "forms/form_units.h"
#include "forms/persistent_view_helper.h"

namespace {

constexpr size_t kBytes = 1 << 20;
constexpr uint16_t kNotes = 21;  // the catalogue's Notes field
constexpr int kWidth = 600;
constexpr int kPainted = 800;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "long_entry_bench: %s\n", what);
  std::exit(1);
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

// The catalogue with a record of 1 MB of words and one of 1 MB without a
// blank, and a form of one display box of Notes, 600 pixels wide.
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
    document.set = rsNewRSet(db, "", std::make_unique<CRecSet>(records), nullptr, nullptr);
    FORMDEF def;
    def.form.horizontalUnits = UNIT_INCH_100;
    def.form.verticalUnits = UNIT_INCH_100;
    BOXDEF box;
    box.m_type = BOXT_FIELD;
    box.m_area = BOXA_RECORD;
    box.m_width = static_cast<int16_t>(kWidth * 100 / 96);
    box.m_items.emplace_back().field = kNotes;
    def.recordBoxes = {box};
    TBOBJINFO info;
    info.name = "Long";
    info.flags = OBJF_PUBLIC;
    if (tbfSaveObject(*db.engPrimaryDBh(), OBJ_FORM, info, frmWriteDefinition(def, 96)) != 0) fail("cannot save the form");
    helper = std::make_unique<CPersistentViewHelper>(KIND_DISPLAY);
    helper->SetDocument(&document);
    if (helper->OpenForm(&info, 0) != 0) fail("cannot open the form");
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
  Document document;
  std::vector<int32_t> records;  // the words' record, the unbroken one's
  std::unique_ptr<CPersistentViewHelper> helper;
};

Setup& setup() {
  static Setup s;
  return s;
}

double wordsSeconds = 0;

// Shows the record and lays its box out as the display window does.
double showRecord(benchmark::State& state, int32_t recno) {
  Setup& s = setup();
  QImage image(kWidth, kPainted, QImage::Format_RGB32);
  int lines = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (s.helper->ShowRecord(recno, 0, false) != 0) fail("cannot show the record");
    auto* box = dynamic_cast<CDisplayBox*>(s.helper->Context().recordBoxes.At(0));
    if (!box || box->GetTextLength() < 1000000) fail("the box does not hold the value");
    box->FitHeightToText();
    lines = box->GetLineCount();
    image.fill(Qt::white);
    QPainter painter(&image);
    box->Contents()->Paint(painter, QRect(0, 0, kWidth, kPainted), false);
  }
  state.counters["lines"] = lines;
  return bench::secondsSince(start) / static_cast<double>(state.iterations());
}

void BM_Words(benchmark::State& state) { wordsSeconds = showRecord(state, setup().records[0]); }

void BM_Unbroken(benchmark::State& state) {
  const double seconds = showRecord(state, setup().records[1]);
  if (wordsSeconds > 0) state.counters["ratio"] = seconds / wordsSeconds;
}

}  // namespace

int main(int argc, char** argv) {
  bench::prepareProgramEnvironment();
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  setup();
  benchmark::RegisterBenchmark("display/words", BM_Words)->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("display/unbroken", BM_Unbroken)->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
