// Benchmark: 200 forms of 100 boxes each exported as definition text to one
// file (the object manager's Export: each form loaded into a helper and
// written), and that file imported into an empty textbase (each definition
// read, built into a helper, given its tab order, made unique and stored).
// Beside them, in the same run, the stored format of the same definitions:
// each stored form read and parsed, written again in the stored format and
// its bytes put in one file (beside the export); the same bytes parsed and
// stored with tbfSaveObject into an empty textbase (beside the import).
// Each side's fastest run is compared ("export_ratio", "import_ratio").
//
//   build/bench/definition_text_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/window_kind_ids.h"
#include "bench/bench_program.h"
#include "bench/bench_records.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/objects.h"
#include "engine/textbase.h"
#include "engine/textfile.h"
#include "forms/definition_text.h"
#include "forms/form_units.h"
#include "forms/persistent_view_helper.h"

namespace {

constexpr int kForms = 200;
constexpr int kBoxes = 100;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "definition_text_bench: %s\n", what);
  std::exit(1);
}

FORMDEF HundredBoxes(int form) {
  FORMDEF def;
  def.form.horizontalUnits = UNIT_INCH_100;
  def.form.verticalUnits = UNIT_INCH_100;
  LOGFONT font;
  font.lfHeight = -16;
  font.lfFaceName = "DejaVu Sans";
  def.form.fonts = {font, font};
  def.form.script = "function onFormOpen() { return " + std::to_string(form) + "; }";
  for (int i = 0; i < kBoxes; ++i) {
    BOXDEF box;
    box.m_kind = BOXK_FIELD;
    box.m_type = BOXT_FIELD;
    box.m_area = BOXA_RECORD;
    box.m_left = static_cast<int16_t>(10 + 220 * (i % 4));
    box.m_top = 5;
    box.m_width = 200;
    box.m_minLines = 1;
    box.m_maxLines = 3;
    box.m_flags = BOXF_SHOW_LABEL | BOXF_BORDER;
    box.m_label = "Box " + std::to_string(i);
    if (i >= 4) box.anchors = {static_cast<uint16_t>(i - 4)};
    FBOXITEM& field = box.m_items.emplace_back();
    field.type = ITEM_FIELD;
    field.field = static_cast<uint16_t>(1 + i % 5);
    field.beginText = "[";
    field.separator = "; ";
    FBOXITEM& text = box.m_items.emplace_back();
    text.type = ITEM_TEXT;
    text.text = "after box " + std::to_string(i);
    def.recordBoxes.push_back(box);
  }
  return def;
}

struct World {
  World() : program("definition-text-bench-user") {
    CAppContext& app = program.context();
    app.boxLogFont.lfHeight = -16;
    app.titleLogFont.lfHeight = -16;
    folder = bench::scratchFolder("definition-text-bench");
    if (!bench::createCatalogue(app, folder, "source")) fail("cannot create the textbase");
    Open(source, "source");
    document.db = &source;
    // The forms, stored as the designers store them.
    for (int i = 0; i < kForms; ++i) {
      TBOBJINFO info;
      info.name = "Form " + std::to_string(i);
      info.flags = OBJF_PUBLIC | OBJF_REPORT;
      if (tbfSaveObject(*source.engPrimaryDBh(), OBJ_FORM, info, frmWriteDefinition(HundredBoxes(i), 96)) != 0)
        fail("cannot save a form");
      forms.push_back(info);
    }
  }
  ~World() {
    dbCloseTextbase(source);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  void Open(CDBCtx& db, const std::string& name) {
    db.Init(program.context());
    if (dbOpenTextbase(db, folder, name, 0, 0, OPENMODE_FILE_OPEN, {}, {}, 0) != ST_OK) fail("cannot open a textbase");
  }
  // A new empty textbase to import into, open in `db`.
  void EmptyTarget(CDBCtx& db) {
    const std::string name = "target" + std::to_string(++targets);
    if (!bench::createCatalogue(program.context(), folder, name)) fail("cannot create a target");
    Open(db, name);
  }

  bench::ProgramContext program;
  std::string folder;
  CDBCtx source;
  bench::FormDocument document;
  std::vector<TBOBJINFO> forms;
  int targets = 0;
};

World& world() {
  static World w;
  return w;
}

std::string TextFile() { return world().folder + "forms.xpf"; }
std::string StoredFile() { return world().folder + "forms.bin"; }

double g_storedWrite = 0, g_storedRead = 0;

void BM_StoredFormat(benchmark::State& state) {
  World& w = world();
  double fastestWrite = 1e9, fastestRead = 1e9;
  for (auto _ : state) {
    // Written: each form read and parsed, written again, its bytes filed.
    auto start = std::chrono::steady_clock::now();
    std::vector<std::vector<uint8_t>> bytes;
    {
      std::FILE* out = std::fopen(StoredFile().c_str(), "wb");
      for (const TBOBJINFO& info : w.forms) {
        const std::vector<uint8_t> block = tbfGetObject(*w.source.engPrimaryDBh(), OBJ_FORM, info);
        FORMREADOPTS opts;
        const FORMDEF def = frmParseDefinition(std::span(block).subspan(kObjectHeaderSize), opts);
        bytes.push_back(frmWriteDefinition(def, 96));
        std::fwrite(bytes.back().data(), 1, bytes.back().size(), out);
      }
      std::fclose(out);
    }
    fastestWrite = std::min(fastestWrite, bench::secondsSince(start));
    state.PauseTiming();
    CDBCtx target;
    w.EmptyTarget(target);
    state.ResumeTiming();
    // Read: the bytes parsed and stored.
    start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < bytes.size(); ++i) {
      FORMREADOPTS opts;
      const FORMDEF def = frmParseDefinition(bytes[i], opts);
      benchmark::DoNotOptimize(def.recordBoxes.size());
      TBOBJINFO info = w.forms[i];
      if (tbfSaveObject(*target.engPrimaryDBh(), OBJ_FORM, info, bytes[i]) != 0) fail("cannot store");
    }
    fastestRead = std::min(fastestRead, bench::secondsSince(start));
    state.PauseTiming();
    dbCloseTextbase(target);
    state.ResumeTiming();
  }
  g_storedWrite = fastestWrite;
  g_storedRead = fastestRead;
  state.counters["write_s"] = fastestWrite;
  state.counters["read_s"] = fastestRead;
}

void BM_DefinitionText(benchmark::State& state) {
  World& w = world();
  double fastestExport = 1e9, fastestImport = 1e9;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    tagTFILE* file = tFileOpen(w.program.context(), TextFile(), TFO_CREATE);
    if (!file) fail("cannot create the text file");
    txtfInitOutput(file, TextFileEncodingOption::eDefault, TXTBOM_UNICODE);
    for (const TBOBJINFO& info : w.forms) {
      CPersistentViewHelper helper(KIND_REPORT);
      helper.SetDocument(&w.document);
      if (helper.LoadFormObject(info) != 0) fail("cannot load a form");
      helper.ExportDefinitionText(file);
      txtfPutS("\r\n", file);
    }
    tclose(file);
    fastestExport = std::min(fastestExport, bench::secondsSince(start));
    state.PauseTiming();
    CDBCtx target;
    w.EmptyTarget(target);
    bench::FormDocument targetDocument;
    targetDocument.db = &target;
    state.ResumeTiming();
    start = std::chrono::steady_clock::now();
    CPersistentViewHelper helper(KIND_REPORT);
    helper.SetDocument(&targetDocument);
    uint16_t found = 0;
    if (helper.ImportDefinitionText(TextFile(), OBJF_PUBLIC, found) != kForms) fail("not every form was stored");
    fastestImport = std::min(fastestImport, bench::secondsSince(start));
    state.PauseTiming();
    dbCloseTextbase(target);
    state.ResumeTiming();
  }
  state.counters["export_s"] = fastestExport;
  state.counters["import_s"] = fastestImport;
  if (g_storedWrite > 0) state.counters["export_ratio"] = fastestExport / g_storedWrite;
  if (g_storedRead > 0) state.counters["import_ratio"] = fastestImport / g_storedRead;
}

BENCHMARK(BM_StoredFormat)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefinitionText)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::prepareProgramEnvironment();
  QApplication application(argc, argv);
  world();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
