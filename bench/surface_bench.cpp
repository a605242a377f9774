// Benchmark: the layout surface on a form of 500 boxes in a window on the
// offscreen platform (100 rows of 5 columns, each box floating below the
// one above it): selecting every box, moving the selection one grid step
// down (making room, committing, taking the undo snapshot), undoing and
// redoing that step, and copying and pasting every box. Beside them, as the
// baseline, the plain way to put the same form into the window once:
// writing its definition, parsing it, making its boxes, filling them with
// their contents at their heights and laying them out.
// Each surface benchmark reports its ratio to the baseline ("ratio"), and
// fails the run if its work left the form other than it should.
//
// A form closed by a reload leaves its box windows to Qt's deferred
// deletion, which the program's event loop runs when it is idle again; the
// benchmark has no event loop, so it runs them itself after each step,
// outside the timing.
//
//   build/bench/surface_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/app_context.h"
#include "app/window_kind_ids.h"
#include "bench/bench_program.h"
#include "forms/box_list.h"
#include "forms/form_units.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/scroll_view.h"

namespace {

constexpr int kRows = 100;
constexpr int kColumns = 5;

class BenchSurface : public CDesignUtilViewHelper {
 public:
  BenchSurface() : CDesignUtilViewHelper(KIND_FORM_DESIGNER) {}
  std::unique_ptr<CBox> CreateClipboardBox(int32_t source, uint16_t kind, uint16_t) override {
    return CreateDesignerClipboardBox(source, kind);
  }
};

std::vector<uint8_t> FiveHundredBoxes() {
  FORMDEF def;
  def.form.horizontalUnits = UNIT_INCH_100;
  def.form.verticalUnits = UNIT_INCH_100;
  def.form.horizontalGrid = 5;
  def.form.verticalGrid = 5;
  LOGFONT font;
  font.lfHeight = -16;
  def.form.fonts = {font, font};
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      BOXDEF box;
      box.m_kind = BOXK_FIELD;
      box.m_type = BOXT_FIELD;
      box.m_area = BOXA_RECORD;
      box.m_left = static_cast<int16_t>(10 + 220 * column);
      box.m_top = 5;
      box.m_width = 200;
      box.m_name = "Box" + std::to_string(row * kColumns + column);
      box.m_items.emplace_back().field = static_cast<uint16_t>(1 + column);
      if (row > 0) box.anchors = {static_cast<uint16_t>((row - 1) * kColumns + column)};
      def.recordBoxes.push_back(box);
    }
  return frmWriteDefinition(def, 96);
}

struct World {
  World() {
    view = new CScrollView;
    view->Create(nullptr);
    view->GetWidget()->resize(800, 600);
    view->GetWidget()->show();
    surface.SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
    surface.AttachView(view, nullptr);
    surface.m_displayOptions |= DISP_NO_FORM_EVENTS;
  }
  ~World() { view->DestroyWindow(); }

  // The plain way into the window: parse, make the boxes, let each show
  // its contents at its height, lay them out.
  void Load(const std::vector<uint8_t>& definition) {
    surface.CloseForm();
    surface.ParseDefinition(definition, nullptr);
    surface.MeasureForm();
    surface.PrepareRunTimeValues();
    surface.ResetFontUses();
    surface.PrepareForm();
    for (const auto& box : surface.GetBoxList(BOXLIST_RECORD)->Boxes()) {
      box->LoadBlankContent();
      box->Refresh();
      box->FitHeightToText();
    }
    surface.Relayout(0);
  }
  // A fresh surface state on the form, as a designer starts on it.
  void Start(const std::vector<uint8_t>& definition) {
    surface.ClearUndoList();
    surface.ClearRedoList();
    Load(definition);
    surface.ActivateSurface();
    surface.Checkpoint();
  }

  CScrollView* view = nullptr;
  BenchSurface surface;
};

// Made on first use and destroyed by main while the application still
// stands: a window torn down after it, among the exit handlers, crashes.
std::unique_ptr<World>& worldHolder() {
  static std::unique_ptr<World> w;
  return w;
}

World& world() {
  if (!worldHolder()) worldHolder() = std::make_unique<World>();
  return *worldHolder();
}

const std::vector<uint8_t>& form() {
  static const std::vector<uint8_t> bytes = FiveHundredBoxes();
  return bytes;
}

double& baselineSeconds() {
  static double seconds = 0;
  return seconds;
}

// What the event loop does when it is idle again: windows of closed forms
// are deleted.
void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "surface_bench: %s\n", what);
  std::exit(1);
}

size_t BoxCount(World& w) { return w.surface.GetBoxList(BOXLIST_RECORD)->Boxes().size(); }
int32_t FirstTop(World& w) { return w.surface.GetBoxList(BOXLIST_RECORD)->Boxes().front()->m_boxRect.top; }

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The ratio of the fastest run of a piece of work to the baseline's
// fastest run: the machine's other load weighs on neither.
void Ratio(benchmark::State& state, double fastest) {
  if (baselineSeconds() > 0) state.counters["ratio"] = fastest / baselineSeconds();
}

// Times one run, keeping the fastest.
class Fastest {
 public:
  void Start() { start_ = std::chrono::steady_clock::now(); }
  void Stop() { best_ = std::min(best_, Seconds(start_)); }
  double Best() const { return best_; }

 private:
  std::chrono::steady_clock::time_point start_;
  double best_ = 1e9;
};

void BM_WriteParseAndLayOut(benchmark::State& state) {
  World& w = world();
  w.Start(form());
  Fastest time;
  for (auto _ : state) {
    time.Start();
    w.Load(w.surface.WriteDefinition());
    time.Stop();
    Settle();
  }
  if (BoxCount(w) != kRows * kColumns) fail("the baseline did not load every box");
  baselineSeconds() = time.Best();
}

void BM_SelectAll(benchmark::State& state) {
  World& w = world();
  w.Start(form());
  Fastest time;
  for (auto _ : state) {
    time.Start();
    w.surface.SelectAllOfKind(0);
    time.Stop();
  }
  if (w.surface.SelectionCount() != kRows * kColumns) fail("select all missed boxes");
  Ratio(state, time.Best());
}

void BM_MoveOneGridStep(benchmark::State& state) {
  World& w = world();
  w.Start(form());
  w.surface.SelectAllOfKind(0);
  Fastest time;
  for (auto _ : state) {
    const int32_t top = FirstTop(w);
    time.Start();
    w.surface.MoveSelectionBy(0, 5);
    time.Stop();
    if (FirstTop(w) == top) fail("the selection did not move");
    Settle();
  }
  Ratio(state, time.Best());
}

void BM_UndoAndRedo(benchmark::State& state) {
  World& w = world();
  w.Start(form());
  w.surface.SelectAllOfKind(0);
  w.surface.MoveSelectionBy(0, 5);
  const int32_t moved = FirstTop(w);
  Fastest time;
  for (auto _ : state) {
    time.Start();
    w.surface.Undo();
    w.surface.Redo();
    time.Stop();
    if (FirstTop(w) != moved || BoxCount(w) != kRows * kColumns) fail("undo and redo did not restore the move");
    Settle();
  }
  // An undo and a redo each load the whole form once.
  Ratio(state, time.Best() / 2);
}

void BM_CopyAndPasteAll(benchmark::State& state) {
  World& w = world();
  Fastest time;
  for (auto _ : state) {
    state.PauseTiming();
    w.Start(form());
    Settle();
    state.ResumeTiming();
    time.Start();
    w.surface.SelectAllOfKind(0);
    w.surface.CopySelection();
    w.surface.ClearSelection();
    w.surface.PasteSelection(nullptr);
    time.Stop();
    if (BoxCount(w) != 2 * kRows * kColumns) fail("the paste did not add every box");
  }
  Ratio(state, time.Best());
}

BENCHMARK(BM_WriteParseAndLayOut)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAll)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveOneGridStep)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoAndRedo)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAndPasteAll)->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::prepareProgramEnvironment();
  QApplication application(argc, argv);
  bench::ProgramContext program("surface-bench");
  CAppContext& context = program.context();
  context.boxLogFont.lfHeight = -16;
  context.titleLogFont.lfHeight = -16;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  worldHolder().reset();
  return 0;
}
