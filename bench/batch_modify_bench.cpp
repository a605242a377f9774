// Benchmark: batch modify's worker (edtBatchModifyThread) over 100,000
// generated records of the sample catalogue's shape, Insert Entry Before
// on All Entries of the Subject field (a term- and word-indexed field),
// beside the engine's own read-modify-write loop of batch_update_bench on a
// copy of the same records in the same run: each record read, a Subject
// entry added and the record written back through a write batch. The
// worker's pass reports its ratio to the engine loop ("ratio"; the aim is
// at most 1.2) and the same by the process's processor time ("cpu_ratio":
// what the wall clock's ratio shows beyond it is time spent waiting, most
// often for the disk).
//
//   build/bench/batch_modify_bench
//   QUILLON_BENCH_RECORDS=10000 build/bench/batch_modify_bench   (fewer records)
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_records.h"
#include "editing/batch/batch_modify_run.h"
#include "editing/batch/batch_records.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/textbase.h"
#include "engine/values.h"

namespace {

using bench::recordCount;
using bench::secondsSince;
using Clock = std::chrono::steady_clock;

constexpr uint16_t kSubject = 17;

double& loopSeconds() {
  static double seconds = 0;
  return seconds;
}

double& loopCpuSeconds() {
  static double seconds = 0;
  return seconds;
}

// The records loaded once; each side opens its own copy of the file.
class Records {
 public:
  static Records& Get() {
    static Records records;
    return records;
  }
  bool Loaded() const { return loaded_; }
  const std::string& Folder() const { return folder_; }
  ~Records() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

 private:
  Records() {
    folder_ = bench::scratchFolder("batch-modify");
    CTX ctx;
    ctx.SetLocale("en_GB");
    if (!bench::createCatalogue(ctx, folder_, "loop")) return;
    CDBCtx db;
    db.Init(ctx);
    if (dbOpenTextbase(db, folder_, "loop", OPENF_EXCLUSIVE, 0, 4, {}, {}, 0) != ST_OK) return;
    loaded_ = bench::writeRecords(db, recordCount());
    dbCloseTextbase(db);
    loaded_ = loaded_ && bench::copyClosedTextbase(folder_ + "loop.cba", folder_ + "worker.cba");
  }
  std::string folder_;
  bool loaded_ = false;
};

// One side's open copy.
class Side {
 public:
  explicit Side(const std::string& name) {
    ctx_.SetLocale("en_GB");
    db_.Init(ctx_);
    open_ = Records::Get().Loaded() &&
            dbOpenTextbase(db_, Records::Get().Folder(), name, OPENF_EXCLUSIVE, 0, 4, {}, {}, 0) == ST_OK;
  }
  ~Side() {
    if (open_) dbCloseTextbase(db_);
  }
  bool Open() const { return open_; }
  CDBCtx& Db() { return db_; }
  CFVDatabase& Data() { return db_.engPrimaryDBh()->Database(); }

 private:
  CTX ctx_;
  CDBCtx db_;
  bool open_ = false;
};

// The engine's loop of batch_update_bench.
bool EngineLoop(Side& side, size_t count) {
  CFVDatabase& data = side.Data();
  data.BeginWriteBatch();
  for (size_t i = 0; i < count; ++i) {
    int32_t recno = static_cast<int32_t>(i) + 1;
    CFValueList values;
    values.Initialize(side.Db());
    if (data.GetRecord(recno, GETREC_ALL, values) != ST_OK) return false;
    CFormattedValue* subject = values.FindField(side.Db().engPrimaryDBh(), kSubject);
    if (!subject) subject = values.AddValue(kSubject);
    const std::string before = subject->getData();
    subject->setData(before.empty() ? "Updated subject" : "Updated subject\x1F" + before);
    if (data.WriteRecord(values, recno, 0, 1) != ST_OK) return false;
  }
  return data.EndWriteBatch() == ST_OK;
}

void BM_EngineLoop(benchmark::State& state) {
  Side side("loop");
  if (!side.Open()) state.SkipWithError("engine side not loaded");
  for (auto _ : state) {
    const auto start = Clock::now();
    const double cpuStart = bench::cpuSeconds();
    if (!EngineLoop(side, recordCount())) state.SkipWithError("engine loop failed");
    loopSeconds() = secondsSince(start);
    loopCpuSeconds() = bench::cpuSeconds() - cpuStart;
    state.counters["seconds"] = loopSeconds();
    state.counters["cpu_seconds"] = loopCpuSeconds();
  }
  state.counters["records"] = static_cast<double>(recordCount());
}

void BM_Worker(benchmark::State& state) {
  Side side("worker");
  if (!side.Open()) state.SkipWithError("worker side not loaded");
  std::vector<int32_t> recnos;
  for (size_t i = 0; i < recordCount(); ++i) recnos.push_back(static_cast<int32_t>(i) + 1);
  auto set = rsNewRSet(side.Db(), "findall", std::make_unique<CRecSet>(std::move(recnos)), nullptr, nullptr);
  for (auto _ : state) {
    BATCHMODDESC desc;
    desc.Reset(side.Db());
    desc.fieldNo = kSubject;
    desc.opCode = BMOP_INSERT;
    desc.selCode = BMSEL_ALL;
    desc.replaceWith = "Updated subject";
    desc.set = set.get();
    const auto start = Clock::now();
    const double cpuStart = bench::cpuSeconds();
    edtBatchModifyThread(&desc);
    const double took = secondsSince(start);
    const double cpu = bench::cpuSeconds() - cpuStart;
    if (desc.changed.load() != static_cast<int32_t>(recordCount())) state.SkipWithError("records left unchanged");
    state.counters["seconds"] = took;
    state.counters["cpu_seconds"] = cpu;
    if (loopSeconds() > 0) state.counters["ratio"] = took / loopSeconds();
    if (loopCpuSeconds() > 0) state.counters["cpu_ratio"] = cpu / loopCpuSeconds();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  using Run = void (*)(benchmark::State&);
  const std::pair<const char*, Run> runs[] = {{"modify/engine loop", BM_EngineLoop},
                                              {"modify/batch modify worker", BM_Worker}};
  for (const auto& [name, run] : runs)
    benchmark::RegisterBenchmark(name, run)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
