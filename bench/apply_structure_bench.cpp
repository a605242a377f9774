// Benchmark: Edit Textbase Structure applied through the program on
// 100,000 generated records of the sample catalogue's shape: the term and
// word index of Title (a Text field with an entry in every record) turned
// on by the change recorders, summarised into the update map and applied
// by admApplyStructureChanges (one engine change, the records passed by
// the worker thread under "Re-Indexing Status" on the offscreen platform,
// the textbase reopened). Beside it, the same change made with the
// engine's calls alone (BeginDBUpdate, UpdateDB, rdxReindexRecord for
// every record, EndDBUpdate) on a copy of the same file in the same run.
// The two sides are taken turn about in rounds: each round gives each
// side a fresh copy of the same file (copied and opened before either
// timer), then times one side and the other, which goes first
// alternating. "ratio" is the median of the program's times over the
// median of the engine's (the aim is at most 1.1), "sum_ratio" the same
// by the rounds' sums; "cpu_ratio" the same by the process's processor
// time, every thread's (the program's worker included): what the wall
// clock's ratio shows beyond it is time spent waiting, most often for the
// disk. A side that did not file every record's Title in any round fails
// the run.
//
//   build/bench/apply_structure_bench
//   QUILLON_BENCH_RECORDS=20000 build/bench/apply_structure_bench
//   QUILLON_BENCH_ROUNDS=3 build/bench/apply_structure_bench  (rounds; 7 unless said)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "admin/apply_structure.h"
#include "admin/structure_changes.h"
#include "admin/structure_edit_dlg.h"
#include "app/application.h"
#include "bench/bench_records.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/structure_edit.h"
#include "engine/textbase.h"
#include "platform/framework/message_box.h"
#include "tests/app/app_environment.h"
#include "textbase/textbase_doc.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint16_t kTitle = 2;

// Changes Title's index flags with the engine's calls alone.
bool engineChange(CDBCtx& db, uint16_t indexFlags, uint32_t mapFlags) {
  CDBHeader& open = *db.engPrimaryDBh();
  CFVDatabase& data = open.Database();
  DBEDIT edit;
  edit.dbctx = &db;
  edit.header = std::make_unique<CDBHeader>();
  edit.header->Copy(open, *db.Ctx(), 1);
  edit.header->Database().Copy(data, *db.Ctx());
  edit.header->Field(kTitle)->indexFlags = indexFlags;
  edit.updMap = dbIdentityUpdMap(open);
  edit.updMap[kTitle].setFlag(mapFlags);
  if (data.BeginDBUpdate(edit) != ST_OK) return false;
  if (mapFlags & UPDF_REMOVE_WORDS) data.removeTextbaseIndex(kTitle, CFVDatabase::INDEX_WORDS);
  if (mapFlags & UPDF_REMOVE_TERMS) data.removeTextbaseIndex(kTitle, CFVDatabase::INDEX_TERMS);
  if (edit.header->Database().WriteDBSpec() != ST_OK || edit.header->Database().UpdateDB(open) != ST_OK) {
    data.EndDBUpdate(0);
    return false;
  }
  data.rdxInitialize();
  const int32_t highest = data.getHighestRecordID();
  for (int32_t recno = 1; recno <= highest; ++recno)
    if (data.rdxReindexRecord(recno, nullptr, edit.updMap, 0, 0) != ST_OK) break;
  return data.EndDBUpdate(1) == ST_OK;
}

// Whether the term index files a Title for every record: the work of the
// change, seen in the file.
bool titlesFiled(const std::string& file) {
  return bench::countIn(file, "SELECT count(*) FROM term_keys WHERE fno = " + std::to_string(kTitle)) ==
         static_cast<int64_t>(bench::recordCount());
}

bool openFile(CDBCtx& db, const std::string& folder, const std::string& name) {
  return dbOpenTextbase(db, folder, name, 0, 0, 4, {}, {}, 0) == ST_OK;
}

// Writes a copy's bytes to the disk before the timers: left to the
// kernel, they would be written while a side runs.
bool synced(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

int rounds() {
  const int asked = qEnvironmentVariableIntValue("QUILLON_BENCH_ROUNDS");
  return asked > 0 ? asked : 7;
}

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

double sum(const std::vector<double>& v) {
  double total = 0;
  for (const double x : v) total += x;
  return total;
}

// What one side took in one round: wall clock and processor time.
struct Took {
  double seconds = 0;
  double cpu = 0;
};

// The catalogue with its records and Title without indexes, copied for
// each side of each round; the program started.
struct Setup {
  Setup() {
    folder = bench::scratchFolder("apply-structure-bench");
    {
      CTX ctx;
      ctx.SetLocale("en_GB");
      CDBCtx db;
      db.Init(ctx);
      if (!bench::createCatalogue(ctx, folder, "base") || !openFile(db, folder, "base") ||
          !bench::writeRecords(db, bench::recordCount()) ||
          !engineChange(db, 0, UPDF_REMOVE_TERMS | UPDF_REMOVE_WORDS))
        std::abort();
      dbCloseTextbase(db);
    }
    std::filesystem::create_directories(folder + "user");
    app.SetArguments({});
    if (!app.InitInstance()) std::abort();
    app.Context().userFilePath = folder + "user/";
    app.Context().appOptions->InitialWindow = 0;
  }
  ~Setup() {
    if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
    QCoreApplication::processEvents();
    app.ExitInstance();
    std::filesystem::remove_all(folder);
  }

  testing_support::AppEnvironment environment;
  std::string folder;
  CFvarTNGApp app;
};

std::unique_ptr<Setup>& setup() {
  static std::unique_ptr<Setup> holder;
  return holder;
}

// One round's fresh copies, each side's opened: the program's as its
// document, the engine's by the engine alone in the document's update mode.
class Round {
 public:
  Round(Setup& s, int n) : s_(s), folder_(s.folder + "round-" + std::to_string(n) + "/") {
    ctx_.SetLocale("en_GB");
    db_.Init(ctx_);
    std::filesystem::create_directories(folder_);
    // Names of their own each round: the user file the program keeps for
    // a textbase is as new as the copy.
    engineName_ = "engine-" + std::to_string(n);
    programName_ = "program-" + std::to_string(n);
    for (const std::string& name : {engineName_, programName_})
      if (!bench::copyClosedTextbase(s.folder + "base.cba", folder_ + name + ".cba") ||
          !synced(folder_ + name + ".cba"))
        return;
    doc_ = dynamic_cast<CFvarTNGDoc*>(s.app.OpenDocumentFile(QString::fromStdString(folder_ + programName_ + ".cba")));
    if (!doc_) return;
    QCoreApplication::processEvents();
    engineOpen_ = openFile(db_, folder_, engineName_) &&
                  db_.engPrimaryDBh()->Database().setUpdateSetting(doc_->GetDBCtx()->engPrimaryDBh()->defaultMode) ==
                      ST_OK;
  }
  ~Round() {
    if (engineOpen_) dbCloseTextbase(db_);
    if (doc_) doc_->OnFileClose();
    QCoreApplication::processEvents();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  Round(const Round&) = delete;
  Round& operator=(const Round&) = delete;

  bool Ready() const { return doc_ && engineOpen_; }

  // The change made with the engine's calls alone; empty when it failed or
  // did not file every record's Title.
  std::optional<Took> Engine() {
    const auto start = Clock::now();
    const double cpuStart = bench::cpuSeconds();
    if (!engineChange(db_, 0x31B, UPDF_ADD_TERMS | UPDF_ADD_WORDS)) return std::nullopt;
    const Took took{bench::secondsSince(start), bench::cpuSeconds() - cpuStart};
    if (!titlesFiled(folder_ + engineName_ + ".cba")) return std::nullopt;
    return took;
  }

  // The change made through the program: recorded, summarised and applied
  // as the structure dialog's OK does.
  std::optional<Took> Program(uint32_t& processed) {
    CDBCtx& db = *doc_->GetDBCtx();
    // The 16743 box at the end answers itself.
    platform::MessageBoxResponder boxes;
    boxes.answer(IDOK);
    const auto start = Clock::now();
    const double cpuStart = bench::cpuSeconds();
    std::unique_ptr<DBEDIT> edit = admMakeStructureEdit(db);
    if (!edit || edit->header->Database().OpenDBEdit() != ST_OK) return std::nullopt;
    CEditTextbaseStructureDlg dlg;
    dlg.AttachSession(&db, edit.get(), false);
    CTX& ctx = s_.app.Context();
    admRecordFieldChange(ctx, *edit->header, kTitle, CHG_CHANGE, CHGC_TERM, 1, 0, nullptr, nullptr, nullptr,
                         &edit->changes);
    admRecordFieldChange(ctx, *edit->header, kTitle, CHG_CHANGE, CHGC_WORD, 1, 0, nullptr, nullptr, nullptr,
                         &edit->changes);
    edit->confirmed = edit->changes;
    admBuildStructureSummary(ctx, *edit, *db.engPrimaryDBh(), false);
    if (admApplyStructureChanges(*doc_, *edit, nullptr) != 0) return std::nullopt;
    const Took took{bench::secondsSince(start), bench::cpuSeconds() - cpuStart};
    processed = edit->processed.load();
    if (!titlesFiled(folder_ + programName_ + ".cba")) return std::nullopt;
    return took;
  }

 private:
  Setup& s_;
  std::string folder_, engineName_, programName_;
  CTX ctx_;
  CDBCtx db_;
  bool engineOpen_ = false;
  CFvarTNGDoc* doc_ = nullptr;
};

void BM_TurnAbout(benchmark::State& state) {
  Setup& s = *setup();
  std::vector<double> engineSeconds, engineCpu, programSeconds, programCpu;
  uint32_t processed = 0;
  for (auto _ : state) {
    for (int n = 0; n < rounds(); ++n) {
      Round round(s, n);
      if (!round.Ready()) {
        state.SkipWithError("cannot open a round's copies");
        return;
      }
      const auto engine = [&] {
        const std::optional<Took> took = round.Engine();
        if (took) {
          engineSeconds.push_back(took->seconds);
          engineCpu.push_back(took->cpu);
        }
        return took.has_value();
      };
      const auto program = [&] {
        const std::optional<Took> took = round.Program(processed);
        if (took) {
          programSeconds.push_back(took->seconds);
          programCpu.push_back(took->cpu);
        }
        return took.has_value();
      };
      const bool done = n % 2 ? engine() && program() : program() && engine();
      if (!done) {
        state.SkipWithError("a side's change failed or did not file every record's Title");
        return;
      }
    }
  }
  state.counters["rounds"] = static_cast<double>(engineSeconds.size());
  state.counters["processed"] = static_cast<double>(processed);
  state.counters["engine_s"] = median(engineSeconds);
  state.counters["program_s"] = median(programSeconds);
  state.counters["ratio"] = median(programSeconds) / median(engineSeconds);
  state.counters["sum_ratio"] = sum(programSeconds) / sum(engineSeconds);
  state.counters["engine_cpu_s"] = median(engineCpu);
  state.counters["cpu_ratio"] = median(programCpu) / median(engineCpu);
  state.counters["engine_min_s"] = *std::min_element(engineSeconds.begin(), engineSeconds.end());
  state.counters["engine_max_s"] = *std::max_element(engineSeconds.begin(), engineSeconds.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QUILLON_STRINGS", QUILLON_BINARY_DIR "/strings");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setup() = std::make_unique<Setup>();
  benchmark::RegisterBenchmark("title indexes on/turn about", BM_TurnAbout)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  setup().reset();
  return 0;
}
