// Benchmark: Check Textbase (ckDoCheckTextbase, as the program runs it) on
// the sample catalogue's generated records, at 20,000 and 200,000 records,
// beside a plain baseline in the same run: every row of every table of the
// same file read once through SQLite (each column's bytes touched), the
// engine's pragmas. The check reads those rows once too, and what it adds
// must grow with them: target at most 3 at both sizes.
//
// The check's side must have done its work: every record checked and no
// problem found on a sound textbase (else the run says so and fails).
//
//   build/bench/check_bench   (QUILLON_BENCH_RECORDS=n for one size of n)
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_records.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/maintenance.h"
#include "engine/textbase.h"
#include "engine/textfile.h"

namespace {

struct World {
  explicit World(size_t count) : folder(bench::scratchFolder("check")), records(count) {
    bench::createCatalogue(ctx, folder, "source");
    CDBCtx db;
    db.Init(ctx);
    dbOpenTextbase(db, folder, "source", OPENF_EXCLUSIVE, 0, 4, {}, {}, 0);
    bench::writeRecords(db, count);
    dbCloseTextbase(db);
  }
  ~World() { std::filesystem::remove_all(folder); }

  // The check as the program's worker runs it, its report written to a file.
  double Check(int32_t& checked, int32_t& problems) {
    CDBCtx db;
    db.Init(ctx);
    dbOpenTextbase(db, folder, "source", 0, 0, OPENMODE_CHECK, {}, {}, 0);
    CHKTBCTX run;
    run.Initialize(db, 0, 0, 1, 0);
    run.report = tFileOpen(ctx, folder + "check.txt", TFO_CREATE);
    txtfInitOutput(run.report, TextFileEncodingOption::eUTF8, TXTBOM_NONE);
    const auto start = std::chrono::steady_clock::now();
    const bool ran = ckDoCheckTextbase(run) == ST_OK;
    const double seconds = bench::secondsSince(start);
    tclose(run.report);
    dbCloseTextbase(db);
    checked = ran ? run.recordsChecked.load() : -1;
    problems = run.problems.load();
    return seconds;
  }

  // Every row of every table of the file, read once.
  double Plain(int64_t& rows) {
    sqlite3* db = nullptr;
    rows = 0;
    if (sqlite3_open_v2((folder + "source.cba").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 0;
    sqlite3_exec(db, "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -32768;", nullptr, nullptr, nullptr);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> tables;
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND sql NOT LIKE 'CREATE VIRTUAL%'",
                       -1, &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW)
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    uint64_t bytes = 0;
    for (const std::string& table : tables) {
      sqlite3_stmt* q = nullptr;
      if (sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &q, nullptr) != SQLITE_OK) continue;
      const int columns = sqlite3_column_count(q);
      while (sqlite3_step(q) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
          const void* blob = sqlite3_column_blob(q, c);
          const int n = sqlite3_column_bytes(q, c);
          if (blob && n > 0) bytes += static_cast<const unsigned char*>(blob)[n - 1] + static_cast<uint64_t>(n);
        }
      }
      sqlite3_finalize(q);
    }
    benchmark::DoNotOptimize(bytes);
    const double seconds = bench::secondsSince(start);
    sqlite3_close(db);
    return seconds;
  }

  CTX ctx;
  std::string folder;
  size_t records;
};

void BM_Check(benchmark::State& state) {
  World world(static_cast<size_t>(state.range(0)));
  double ours = 0, plain = 0;
  int32_t checked = 0, problems = 0;
  int64_t rows = 0;
  for (auto _ : state) {
    plain = world.Plain(rows);
    ours = world.Check(checked, problems);
  }
  state.counters["records"] = static_cast<double>(world.records);
  state.counters["checked"] = checked;
  state.counters["problems"] = problems;
  state.counters["plain_rows"] = static_cast<double>(rows);
  state.counters["ours_s"] = ours;
  state.counters["baseline_s"] = plain;
  state.counters["ratio"] = plain > 0 ? ours / plain : 0;
  if (checked != static_cast<int32_t>(world.records) || problems != 0 || rows == 0)
    state.SkipWithError("the check did not check every record of a sound textbase, or the plain read read nothing");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  auto* bm = benchmark::RegisterBenchmark("BM_Check", BM_Check)->Iterations(1)->Unit(benchmark::kSecond);
  if (std::getenv("QUILLON_BENCH_RECORDS")) bm->Arg(static_cast<int64_t>(bench::recordCount()));
  else bm->Arg(20000)->Arg(200000);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
