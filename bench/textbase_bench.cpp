// Benchmark: writing and reading back 100,000 records of the sample
// catalogue's shape through the engine, beside the same work done with
// plain SQLite statements on one table of values. Both sides commit once
// per record, in WAL mode with synchronous = NORMAL, and read each record
// back by its number.
//
//   build/bench/textbase_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "bench/bench_records.h"

namespace {

using bench::kRecords;
using bench::Record;
using bench::records;

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string scratchFolder(const char* what) {
  const auto dir = std::filesystem::temp_directory_path() / ("quillon-bench-" + std::string(what) + "-" +
                                                            std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

void BM_EngineWriteAndRead(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = scratchFolder("engine");
    CTX ctx;
    {
      auto header = std::make_unique<CDBHeader>();
      tagTFILE* def = tFileOpen(ctx, std::string(QUILLON_SOURCE_DIR) + "/samples/catalogue.cbb", TFO_READ);
      if (!def || dbRestore(ctx, *header, def, {}) != ST_OK) state.SkipWithError("no structure definition");
      tclose(def);
      header->Database().BindDBFSpec(ctx, folder, "bench");
      if (header->Database().InitializeDB(0, 1) != ST_OK) state.SkipWithError("cannot create the textbase");
    }
    CDBCtx db;
    db.Init(ctx);
    if (dbOpenTextbase(db, folder, "bench", OPENF_EXCLUSIVE, 0, 4, {}, {}, 0) != ST_OK)
      state.SkipWithError("cannot open the textbase");
    CFVDatabase& data = db.engPrimaryDBh()->Database();
    state.ResumeTiming();

    auto start = std::chrono::steady_clock::now();
    for (const Record& r : records()) {
      CFValueList values;
      values.Initialize(db);
      for (const auto& [fno, value] : r) values.AddValue(fno)->setData(value);
      int32_t recno = 0;
      if (data.WriteRecord(values, recno, 0, 1) != ST_OK) state.SkipWithError("write failed");
    }
    state.counters["write_s"] = seconds(start);
    start = std::chrono::steady_clock::now();
    size_t bytes = 0;
    for (int32_t recno = 1; recno <= kRecords; ++recno) {
      CFValueList values;
      values.Initialize(db);
      if (data.GetRecord(recno, GETREC_ALL, values) != ST_OK) state.SkipWithError("read failed");
      for (size_t i = 0; i < values.Count(); ++i) bytes += values.At(i)->getData().size();
    }
    state.counters["read_s"] = seconds(start);
    benchmark::DoNotOptimize(bytes);

    state.PauseTiming();
    dbCloseTextbase(db);
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
}

void BM_PlainSqliteWriteAndRead(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = scratchFolder("plain");
    sqlite3* db = nullptr;
    sqlite3_open((folder + "plain.db").c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                 "CREATE TABLE vals (recno INTEGER NOT NULL, fno INTEGER NOT NULL, data TEXT NOT NULL,"
                 " PRIMARY KEY (recno, fno)) STRICT, WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO vals (recno, fno, data) VALUES (?, ?, ?)", -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "SELECT fno, data FROM vals WHERE recno = ?", -1, &select, nullptr);
    state.ResumeTiming();

    auto start = std::chrono::steady_clock::now();
    int recno = 0;
    for (const Record& r : records()) {
      ++recno;
      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      for (const auto& [fno, value] : r) {
        sqlite3_bind_int(insert, 1, recno);
        sqlite3_bind_int(insert, 2, fno);
        sqlite3_bind_text(insert, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert failed");
        sqlite3_reset(insert);
      }
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.counters["write_s"] = seconds(start);
    start = std::chrono::steady_clock::now();
    size_t bytes = 0;
    for (int r = 1; r <= kRecords; ++r) {
      sqlite3_bind_int(select, 1, r);
      while (sqlite3_step(select) == SQLITE_ROW) bytes += std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 1))).size();
      sqlite3_reset(select);
    }
    state.counters["read_s"] = seconds(start);
    benchmark::DoNotOptimize(bytes);

    state.PauseTiming();
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    sqlite3_close(db);
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_EngineWriteAndRead)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqliteWriteAndRead)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
