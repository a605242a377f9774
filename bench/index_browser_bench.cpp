// Benchmark: the index browser over a field of 100,000 distinct terms, in
// its window on the offscreen platform. One run re-targets the browser
// (the target's fields into the Field combo, the term list read from its
// start and shown, the text in Find looked for in it) and then finds a
// typed text (the list read around it, the entry found and shown). Beside
// it, as the baseline, the same reads of the engine's CXListScroll made
// directly: point the list at the field, load from the start, load around
// the text and find it, and once more around the typed text. The browser's
// benchmark reports its ratio to the baseline ("ratio"); the goal is at
// most 1.5.
//
//   build/bench/index_browser_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_context.h"
#include "bench/bench_program.h"
#include "bench/bench_records.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "engine/xlist.h"
#include "forms/browser_target.h"
#include "forms/form_document.h"
#include "textbase/browse/query_browser_dlg.h"

namespace {

constexpr int kTerms = 100000;
constexpr uint16_t kTermField = 1;

const char* const kDefinition = R"([textbase]
format=1
[field 1]
name=Term
type=1
index=0x1
)";

std::string Term(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "term %06d", i);
  return text;
}

// The document the browser belongs to: only its Close is asked.
class Document : public CFormDocument {
 public:
  explicit Document(CDBCtx& db) : db_(db) {}
  CDBCtx* GetDBCtx() override { return &db_; }
  CTBRSet* GetCurrentSet() override { return nullptr; }
  void RemoveRecordFromSet(int32_t) override {}
  void CloseWindowOfKind(unsigned) override {}
  void SynchronizeWindows(CFormWindowViewHelper*, int32_t, int32_t) override {}

 private:
  CDBCtx& db_;
};

// A query box searching the term field.
class Target : public CBrowserTarget {
 public:
  std::optional<std::string> GetTargetName() const override { return std::string("Term"); }
  uint8_t GetTargetKind() const override { return TARGET_QUERY_BOX; }
  int FillFieldList(QComboBox& combo) const override {
    combo.clear();
    combo.addItem(QStringLiteral("Term"), static_cast<int>(kTermField));
    combo.setCurrentIndex(0);
    return 1;
  }
  uint16_t GetFieldNumber() const override { return kTermField; }
  std::string GetCurrentEntryText() const override { return {}; }
  int PasteTerm(const std::string&, unsigned) override { return 0; }
  int PasteQueryTerm(const std::string&, bool, bool&, uint16_t, uint16_t) override { return 1; }
  void SetRichText(const std::string&, int) override {}
  std::string GetRichText() const override { return {}; }
  bool CanReceiveTerm() override { return true; }
  int GetTargetTextLength() const override { return 0; }
};

struct World {
  World() {
    folder = bench::scratchFolder("index-browser");
    const std::string cbb = folder + "terms.cbb";
    std::ofstream(cbb) << kDefinition;
    auto header = std::make_unique<CDBHeader>();
    tagTFILE* definition = tFileOpen(*g_engineCtx, cbb, TFO_READ);
    if (!definition || dbRestore(*g_engineCtx, *header, definition, {}) != ST_OK) std::abort();
    tclose(definition);
    header->Database().BindDBFSpec(*g_engineCtx, folder, "terms");
    if (header->Database().InitializeDB(0, 1) != ST_OK) std::abort();
    header.reset();
    db.Init(*g_engineCtx);
    if (dbOpenTextbase(db, folder, "terms", 0, 0, OPENMODE_FILE_OPEN, {}, {}, 0) != ST_OK) std::abort();
    Load();
    browser = std::make_unique<CQueryBrowserDlg>(document, db);
    if (!browser->Create()) std::abort();
    browser->GetWidget()->resize(420, 480);
    browser->ShowWindow(SW_SHOW);
    find = qobject_cast<QLineEdit*>(browser->GetDlgItem(3206)->GetWidget());
  }
  ~World() {
    browser.reset();
    dbCloseTextbase(db);
    std::filesystem::remove_all(folder);
  }

  void Load() {
    const auto start = std::chrono::steady_clock::now();
    CFVDatabase& file = db.engPrimaryDBh()->Database();
    file.BeginWriteBatch();
    for (int i = 0; i < kTerms; ++i) {
      CFValueList values;
      values.Initialize(db);
      values.setUsage(VLU_BATCH);
      values.AddValue(kTermField)->setData(Term((i * 7919) % kTerms));
      int32_t recno = 0;
      if (file.WriteRecord(values, recno, 0, 1) != ST_OK) std::abort();
    }
    file.EndWriteBatch();
    std::fprintf(stderr, "%d terms loaded in %.1f s\n", kTerms, bench::secondsSince(start));
  }

  std::string folder;
  CDBCtx db;
  Document document{db};
  Target first, second;
  std::unique_ptr<CQueryBrowserDlg> browser;
  QLineEdit* find = nullptr;
};

World* g_world = nullptr;  // made in main, within the application's life

World& world() { return *g_world; }

double& baselineSeconds() {
  static double seconds = 0;
  return seconds;
}

// Times one run, keeping the fastest: the machine's other load weighs on
// neither side.
class Fastest {
 public:
  void Start() { start_ = std::chrono::steady_clock::now(); }
  void Stop() { best_ = std::min(best_, bench::secondsSince(start_)); }
  double Best() const { return best_; }

 private:
  std::chrono::steady_clock::time_point start_;
  double best_ = 1e9;
};

const std::string kKept = Term(50000);    // in Find when the target changes
const std::string kTyped = Term(73000);   // typed afterwards

void BM_DirectListReads(benchmark::State& state) {
  World& w = world();
  CXListScroll list;
  Fastest time;
  for (auto _ : state) {
    time.Start();
    list.RedirectList(w.db.engPrimaryDBh(), XLIST_TERMS, kTermField);
    list.LoadFromStart();
    list.LoadAround(kKept);
    benchmark::DoNotOptimize(list.FindEntryByStgEx(kKept, false));
    list.LoadAround(kTyped);
    benchmark::DoNotOptimize(list.FindEntryByStgEx(kTyped, false));
    time.Stop();
  }
  baselineSeconds() = time.Best();
}

void BM_BrowserRetargetAndTypedFind(benchmark::State& state) {
  World& w = world();
  bool odd = false;
  Fastest time;
  for (auto _ : state) {
    state.PauseTiming();
    w.find->setText(QString::fromStdString(kKept));
    state.ResumeTiming();
    time.Start();
    w.browser->SetTarget((odd = !odd) ? &w.first : &w.second);
    w.find->setText(QString::fromStdString(kTyped));
    w.browser->FindNow();
    time.Stop();
  }
  std::string current;
  w.browser->List().GetSelectedTerm(BROWSE_TERMS, current);
  if (current != kTyped) state.SkipWithError("the typed text was not found");
  if (baselineSeconds() > 0) state.counters["ratio"] = time.Best() / baselineSeconds();
}

BENCHMARK(BM_DirectListReads)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserRetargetAndTypedFind)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::prepareProgramEnvironment();
  QApplication application(argc, argv);
  bench::ProgramContext program("index-browser-user");
  benchmark::Initialize(&argc, argv);
  {
    World world;
    g_world = &world;
    benchmark::RunSpecifiedBenchmarks();
    g_world = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
