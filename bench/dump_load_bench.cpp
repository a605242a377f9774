// Benchmark: Dump Textbase and Load New Textbase on 100,000 generated
// records of the sample catalogue, each beside the plain way to do the same
// work with SQLite in the same run:
// - the dump's worker beside one SELECT of the records' values in order,
//   written in the tagged format through a 64 KiB buffer and synced
//   (target: at most 1.5);
// - the load's worker (the dump read back into a new textbase) beside one
//   transaction of prepared inserts that puts into a new textbase of the
//   same structure the very rows the load made: records, values, term and
//   word rows (target: at most 1.5).
// Each side is checked to have done the work: every record dumped, loaded
// or inserted; a side that did less ends the run with an error.
//
//   build/bench/dump_load_bench   (QUILLON_BENCH_RECORDS=n for fewer)
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "admin/textbase_dump.h"
#include "bench/bench_records.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/import.h"
#include "engine/textbase.h"
#include "engine/textfile.h"

namespace {

// One column of a row as SQLite gave it.
struct Cell {
  int type = SQLITE_NULL;
  int64_t integer = 0;
  double real = 0;
  std::string bytes;
};
struct Table {
  std::string name;
  size_t columns = 0;
  std::vector<std::vector<Cell>> rows;
  bool replace = false;  // the rows replace those of a new textbase
};

int64_t CountRows(sqlite3* db, const std::string& table) {
  sqlite3_stmt* stmt = nullptr;
  int64_t n = -1;
  if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM \"" + table + "\"").c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    n = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return n;
}

std::vector<std::string> TableNames(sqlite3* db) {
  std::vector<std::string> names;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", -1,
                         &stmt, nullptr) == SQLITE_OK)
    while (sqlite3_step(stmt) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  return names;
}

// The rows of the loaded file's tables that a new textbase of the same
// structure holds none of: what the load put in.
std::vector<Table> LoadedRows(const std::string& loaded, const std::string& fresh) {
  std::vector<Table> tables;
  sqlite3* from = nullptr;
  sqlite3* empty = nullptr;
  sqlite3_open_v2(loaded.c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_open_v2(fresh.c_str(), &empty, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_exec(from, ("ATTACH '" + fresh + "' AS fresh").c_str(), nullptr, nullptr, nullptr);
  for (const std::string& name : TableNames(from)) {
    // A table the new textbase holds rows of (the word index's data) takes
    // those the load changed or added, replacing its own.
    const bool held = CountRows(empty, name) != 0;
    Table table{name, 0, {}, held};
    const std::string quoted = "\"" + name + "\"";
    const std::string sql =
        "SELECT * FROM main." + quoted + (held ? " EXCEPT SELECT * FROM fresh." + quoted : std::string());
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(from, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) continue;
    table.columns = static_cast<size_t>(sqlite3_column_count(stmt));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<Cell> row(table.columns);
      for (size_t c = 0; c < table.columns; ++c) {
        const int i = static_cast<int>(c);
        Cell& cell = row[c];
        cell.type = sqlite3_column_type(stmt, i);
        if (cell.type == SQLITE_INTEGER) cell.integer = sqlite3_column_int64(stmt, i);
        else if (cell.type == SQLITE_FLOAT) cell.real = sqlite3_column_double(stmt, i);
        else if (cell.type != SQLITE_NULL)
          cell.bytes.assign(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                            static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
      }
      table.rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    if (!table.rows.empty()) tables.push_back(std::move(table));
  }
  sqlite3_close(empty);
  sqlite3_close(from);
  return tables;
}

struct World {
  World() : folder(bench::scratchFolder("dumpload")), count(bench::recordCount()) {
    bench::createCatalogue(ctx, folder, "source");
    CDBCtx db;
    db.Init(ctx);
    dbOpenTextbase(db, folder, "source", OPENF_EXCLUSIVE, 0, 4, {}, {}, 0);
    bench::writeRecords(db, count);
    const CDBHeader& header = *db.engPrimaryDBh();
    names.resize(header.FieldCount() + 1u);
    for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno)
      if (header.Field(fno)) names[fno] = header.Field(fno)->name;
    dbCloseTextbase(db);
  }
  ~World() { std::filesystem::remove_all(folder); }

  std::unique_ptr<CDBCtx> Open(const std::string& name, uint16_t flags, uint8_t mode) {
    auto db = std::make_unique<CDBCtx>();
    db->Init(ctx);
    dbOpenTextbase(*db, folder, name, flags, 0, mode, {}, {}, 0);
    return db;
  }

  // The dump's worker into source.dmp: the records it dumped.
  long Dump(double& seconds) {
    auto db = Open("source", OPENF_SALVAGE, 3);
    DUMPTBCTX run;
    run.dbctx = db.get();
    run.file = tFileOpen(ctx, folder + "source.dmp", 3);
    txtfInitOutput(run.file, TextFileEncodingOption::eUTF8, TXTBOM_UNICODE);
    const auto start = std::chrono::steady_clock::now();
    admDumpWorker(&run);
    tclose(run.file);
    seconds = bench::secondsSince(start);
    return static_cast<long>(run.status.processed.load());
  }

  long DumpBaseline(double& seconds) {
    const auto start = std::chrono::steady_clock::now();
    const long records = bench::plainDump(folder + "source.cba", names, folder + "plain.dmp");
    seconds = bench::secondsSince(start);
    return records;
  }

  // The load's worker from source.dmp into a new textbase: the records it
  // added. The textbase is closed afterwards for the baseline to read.
  long Load(double& seconds) {
    if (!std::filesystem::exists(folder + "source.dmp")) {
      double unused = 0;
      Dump(unused);
    }
    loadedName = "loaded" + std::to_string(++runs);
    bench::createCatalogue(ctx, folder, loadedName);
    auto db = Open(loadedName, OPENF_EXCLUSIVE, 4);
    auto desc = std::make_unique<IMPDESC>();
    desc->Init(*db, 0, 1);
    desc->importFile = folder + "source.dmp";
    desc->exceptionFile = folder + loadedName + ".x00";
    desc->writeExceptions = 1;
    tagTFILE* dump = tFileOpen(ctx, desc->importFile, 4);
    std::atomic<int32_t> complete{0};
    const auto start = std::chrono::steady_clock::now();
    admLoadWorker(db.get(), desc.get(), dump, &complete);
    for (uint16_t fno = 1; fno <= db->engPrimaryDBh()->FieldCount(); ++fno)
      db->engPrimaryDBh()->Database().ResetAutoNumb(fno);
    seconds = bench::secondsSince(start);
    tclose(dump);
    dbCloseTextbase(*db);
    return static_cast<long>(desc->added.load());
  }

  // The same rows into a new textbase of the same structure, in one
  // transaction of prepared inserts, with the engine's own settings of the
  // file (write-ahead log, synchronous NORMAL, its cache): the records it
  // inserted.
  long LoadBaseline(double& seconds) {
    const std::string name = "plainload" + std::to_string(++runs);
    bench::createCatalogue(ctx, folder, name);
    const std::string target = folder + name + ".cba";
    const std::vector<Table> tables = LoadedRows(folder + loadedName + ".cba", target);
    sqlite3* db = nullptr;
    sqlite3_open(target.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA temp_store = MEMORY; "
                 "PRAGMA cache_size = -32768; PRAGMA wal_autocheckpoint = 16384;",
                 nullptr, nullptr, nullptr);
    bool ok = true;
    const auto start = std::chrono::steady_clock::now();
    ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const Table& table : tables) {
      std::string sql = table.replace ? "INSERT OR REPLACE" : "INSERT";
      sql += " INTO \"" + table.name + "\" VALUES (";
      for (size_t c = 0; c < table.columns; ++c) sql += c ? ", ?" : "?";
      sql += ")";
      sqlite3_stmt* insert = nullptr;
      ok = ok && sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK;
      for (size_t r = 0; ok && r < table.rows.size(); ++r) {
        for (size_t c = 0; c < table.columns; ++c) {
          const Cell& cell = table.rows[r][c];
          const int i = static_cast<int>(c) + 1;
          if (cell.type == SQLITE_INTEGER) sqlite3_bind_int64(insert, i, cell.integer);
          else if (cell.type == SQLITE_FLOAT) sqlite3_bind_double(insert, i, cell.real);
          else if (cell.type == SQLITE_TEXT)
            sqlite3_bind_text(insert, i, cell.bytes.data(), static_cast<int>(cell.bytes.size()), SQLITE_STATIC);
          else if (cell.type == SQLITE_BLOB)
            sqlite3_bind_blob(insert, i, cell.bytes.data(), static_cast<int>(cell.bytes.size()), SQLITE_STATIC);
          else sqlite3_bind_null(insert, i);
        }
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
      }
      sqlite3_finalize(insert);
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    seconds = bench::secondsSince(start);
    const long records = ok ? static_cast<long>(CountRows(db, "records")) : -1;
    sqlite3_close(db);
    return records;
  }

  CTX ctx;
  std::string folder;
  size_t count;
  std::vector<std::string> names;  // by field number
  std::string loadedName;
  int runs = 0;
};

World* g_world = nullptr;

void Report(benchmark::State& state, double ours, double baseline) {
  state.counters["ours_s"] = ours;
  state.counters["baseline_s"] = baseline;
  state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
  state.counters["records"] = static_cast<double>(g_world->count);
}

// Both sides did the whole work, or the run says which did not.
bool Did(benchmark::State& state, long ours, long baseline) {
  const long expected = static_cast<long>(g_world->count);
  if (ours == expected && baseline == expected) return true;
  const std::string why =
      "records: ours " + std::to_string(ours) + ", baseline " + std::to_string(baseline) + " of " + std::to_string(expected);
  state.SkipWithError(why.c_str());
  return false;
}

void BM_Dump(benchmark::State& state) {
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    const long plain = g_world->DumpBaseline(baseline);
    const long dumped = g_world->Dump(ours);
    if (!Did(state, dumped, plain)) return;
  }
  Report(state, ours, baseline);
}

void BM_Load(benchmark::State& state) {
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    const long loaded = g_world->Load(ours);
    const long inserted = g_world->LoadBaseline(baseline);
    if (!Did(state, loaded, inserted)) return;
  }
  Report(state, ours, baseline);
}

BENCHMARK(BM_Dump)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Load)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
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
