// Benchmark: writing and reading back generated records of the sample
// catalogue's shape through the engine, beside the same work done with
// plain SQLite statements on one table of values, and opening a textbase in
// a new process beside opening the plain database of the same records.
//
//   write and read: 100,000 records; the engine writes through a write
//     batch, plain SQLite in one transaction with a prepared statement,
//     with the pragmas the engine sets for bulk work (WAL, synchronous
//     NORMAL, temp_store MEMORY, a 32 MB cache, a 16,384-page log), then
//     its usual log size; both read each record back by its number.
//     The records are generated before either timer starts.
//   open: a textbase of 3,000 and one of 300,000 records, and one of a
//     software catalogue's 66,000 ("open catalogue") (made once, not timed), each opened in a fresh process (this program run again with
//     --open), turn about with a fresh process opening the plain database
//     of the same records and reading its first row with the pragmas the
//     engine sets at open (a 32 MB cache, synchronous NORMAL, temp_store
//     MEMORY). The plain database is index_bench's direct one
//     (bench/direct_textbase.h): the plain program's table of records, its
//     exact terms, its indexes and an FTS5 table per word-indexed field, a
//     database that can answer the same searches as the textbase ("ratio",
//     "close_ratio": the targets). A database of one table of values,
//     which could answer none of them, is opened too, turn about with the
//     other two, and its ratios shown beside ("open_values_only_ratio",
//     "close_values_only_ratio").
//     Opening the larger should cost about what opening the smaller does
//     ("growth": open at 300,000 / open at 3,000). The same processes time
//     the close that follows (the textbase's dbCloseTextbase beside
//     sqlite3_close): "close_ms" and "close_ratio".
//
//   build/bench/textbase_bench [--benchmark_filter=...]
//   QUILLON_BENCH_OPEN_FOLDER=/tmp/opened build/bench/textbase_bench   (keeps the
//     textbases opened for the next run)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_records.h"
#include "bench/direct_textbase.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/values.h"

namespace {

using bench::kRecords;
using bench::Record;
using bench::secondsSince;
using Clock = std::chrono::steady_clock;

constexpr int kOpens = 21;  // fresh processes per side and size measured (the median counts)

// --- the engine -----------------------------------------------------------

// Makes the catalogue `name` in `folder` holding the first `count` records,
// written through a write batch. False when it cannot.
bool writeCatalogue(const std::string& folder, const std::string& name, size_t count, CTX& ctx,
                    std::unique_ptr<CDBCtx>& db, bench::Shape shape = bench::Shape::Sample) {
  if (!bench::createCatalogue(ctx, folder, name)) return false;
  db = std::make_unique<CDBCtx>();
  db->Init(ctx);
  if (dbOpenTextbase(*db, folder, name, OPENF_EXCLUSIVE, 0, 4, {}, {}, 0) != ST_OK) return false;
  return bench::writeRecords(*db, count, shape);
}

std::map<std::string, double>& plainTimes() {
  static std::map<std::string, double> times;
  return times;
}

void BM_EngineWriteAndRead(benchmark::State& state) {
  for (auto _ : state) {
    const std::string folder = bench::scratchFolder("textbase-bench-engine");
    CTX ctx;
    std::unique_ptr<CDBCtx> db;
    bench::records(kRecords);  // generated outside the timed work
    auto start = Clock::now();
    const bool written = writeCatalogue(folder, "bench", kRecords, ctx, db);
    const double wrote = secondsSince(start);
    CFVDatabase* data = written ? &db->engPrimaryDBh()->Database() : nullptr;
    if (data) data->TotRecs();
    if (!data || data->getRecordTotal(0) != static_cast<int32_t>(kRecords)) {
      state.SkipWithError("the write batch did not add every record");
      break;
    }
    start = Clock::now();
    size_t bytes = 0;
    for (int32_t recno = 1; recno <= static_cast<int32_t>(kRecords); ++recno) {
      CFValueList values;
      values.Initialize(*db);
      if (data->GetRecord(recno, GETREC_ALL, values) != ST_OK) state.SkipWithError("read failed");
      for (size_t i = 0; i < values.Count(); ++i) bytes += values.At(i)->getData().size();
    }
    const double read = secondsSince(start);
    benchmark::DoNotOptimize(bytes);
    state.counters["write_s"] = wrote;
    state.counters["read_s"] = read;
    if (plainTimes().count("write")) state.counters["write_ratio"] = wrote / plainTimes()["write"];
    if (plainTimes().count("read")) state.counters["read_ratio"] = read / plainTimes()["read"];
    dbCloseTextbase(*db);
    std::filesystem::remove_all(folder);
  }
}

void BM_PlainSqliteWriteAndRead(benchmark::State& state) {
  for (auto _ : state) {
    const std::string folder = bench::scratchFolder("textbase-bench-plain");
    sqlite3* db = nullptr;
    sqlite3_open((folder + "plain.db").c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA temp_store = MEMORY;"
                 "PRAGMA cache_size = -32768; PRAGMA wal_autocheckpoint = 16384;"
                 "CREATE TABLE vals (recno INTEGER NOT NULL, fno INTEGER NOT NULL, data TEXT NOT NULL,"
                 " PRIMARY KEY (recno, fno)) STRICT, WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO vals (recno, fno, data) VALUES (?, ?, ?)", -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "SELECT fno, data FROM vals WHERE recno = ?", -1, &select, nullptr);
    const std::vector<Record>& records = bench::records(kRecords);
    auto start = Clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    int recno = 0;
    for (size_t i = 0; i < kRecords; ++i) {
      ++recno;
      for (const auto& [fno, value] : records[i]) {
        sqlite3_bind_int(insert, 1, recno);
        sqlite3_bind_int(insert, 2, fno);
        sqlite3_bind_text(insert, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert failed");
        sqlite3_reset(insert);
      }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    plainTimes()["write"] = secondsSince(start);
    // The engine's cache and log size outside bulk work, for the reads.
    sqlite3_exec(db, "PRAGMA cache_size = -32768; PRAGMA wal_autocheckpoint = 1000;", nullptr, nullptr, nullptr);
    start = Clock::now();
    size_t bytes = 0, values = 0;
    for (int r = 1; r <= recno; ++r) {
      sqlite3_bind_int(select, 1, r);
      for (; sqlite3_step(select) == SQLITE_ROW; ++values) bytes += static_cast<size_t>(sqlite3_column_bytes(select, 1));
      sqlite3_reset(select);
    }
    plainTimes()["read"] = secondsSince(start);
    benchmark::DoNotOptimize(bytes);
    size_t written = 0;
    for (size_t i = 0; i < kRecords; ++i) written += records[i].size();
    if (values != written) {
      plainTimes().clear();
      state.SkipWithError("the plain side did not read back every value it wrote");
    }
    state.counters["write_s"] = plainTimes()["write"];
    state.counters["read_s"] = plainTimes()["read"];
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    sqlite3_close(db);
    std::filesystem::remove_all(folder);
  }
}

// --- opening in a fresh process ----------------------------------------------

// The textbases opened, made on first use: 3,000 and 300,000 records, and
// beside each the direct database of the same records ("direct<n>.db") and
// one of their values alone ("values<n>.db"). With
// QUILLON_BENCH_OPEN_FOLDER they are kept in that folder, and made only
// when they are not there yet.
struct Opened {
  std::string folder;
  bool kept = false;
  ~Opened() {
    if (!folder.empty() && !kept) std::filesystem::remove_all(folder);
  }
};

// The values alone, one table keyed by record and field.
void writeValuesOnly(const std::string& path, size_t count, bench::Shape shape) {
  sqlite3* plain = nullptr;
  sqlite3_open(path.c_str(), &plain);
  sqlite3_exec(plain,
               "PRAGMA journal_mode = WAL; CREATE TABLE vals (recno INTEGER, fno INTEGER, data TEXT,"
               " PRIMARY KEY (recno, fno)) WITHOUT ROWID; BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(plain, "INSERT INTO vals VALUES (?, ?, ?)", -1, &insert, nullptr);
  const std::vector<Record>& records = bench::records(count, shape);
  for (size_t i = 0; i < count; ++i)
    for (const auto& [fno, value] : records[i]) {
      sqlite3_bind_int64(insert, 1, static_cast<int64_t>(i) + 1);
      sqlite3_bind_int(insert, 2, fno);
      sqlite3_bind_text(insert, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
  sqlite3_finalize(insert);
  sqlite3_exec(plain, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(plain);
}

// The sizes opened: the sample's shape at 3,000 and 300,000 records, and a
// software catalogue's at its real size; each file's name ends in the tag.
struct OpenSize {
  size_t count;
  bench::Shape shape;
  std::string tag;
};
const std::vector<OpenSize>& openSizes() {
  static const std::vector<OpenSize> sizes = {{3000, bench::Shape::Sample, "3000"},
                                              {300000, bench::Shape::Sample, "300000"},
                                              {bench::recordCount(bench::Shape::Catalogue), bench::Shape::Catalogue, "catalogue"}};
  return sizes;
}

Opened& opened() {
  static Opened o;
  if (!o.folder.empty()) return o;
  const char* keep = std::getenv("QUILLON_BENCH_OPEN_FOLDER");
  o.kept = keep != nullptr;
  o.folder = keep ? std::string(keep) + "/" : bench::scratchFolder("textbase-bench-open");
  std::filesystem::create_directories(o.folder + "user/");  // the opening processes' user files
  for (const OpenSize& size : openSizes()) {
    const std::string& n = size.tag;
    if (!std::filesystem::exists(o.folder + "tb" + n + ".cba")) {
      CTX ctx;
      std::unique_ptr<CDBCtx> db;
      if (!writeCatalogue(o.folder, "tb" + n, size.count, ctx, db, size.shape)) std::abort();
      dbCloseTextbase(*db);
    }
    if (!std::filesystem::exists(o.folder + "values" + n + ".db"))
      writeValuesOnly(o.folder + "values" + n + ".db", size.count, size.shape);
    if (!std::filesystem::exists(o.folder + "direct" + n + ".db")) {
      sqlite3* direct = nullptr;
      const bool loaded = sqlite3_open((o.folder + "direct" + n + ".db").c_str(), &direct) == SQLITE_OK &&
                          bench::loadDirect(direct, size.count, size.shape);
      sqlite3_close(direct);
      if (!loaded) std::abort();
    }
  }
  return o;
}

// The child's part (this program run as "--open=engine|plain <folder>
// <name>", plain for either plain database): opens and closes once, and
// prints the microseconds the open took and those the close took.
int openOnce(const std::string& what, const std::string& folder, const std::string& name) {
  const auto start = Clock::now();
  if (what == "engine") {
    CTX ctx;
    ctx.userFilePath = folder + "user/";  // made with the textbases (opened())
    CDBCtx db;
    db.Init(ctx);
    if (dbOpenTextbase(db, folder, name, 0, 0, 1, {}, {}, 0) != ST_OK) return 1;
    const double opening = secondsSince(start);
    if (db.engPrimaryDBh()->Database().getRecordTotal(0) <= 0) return 1;  // opened, but not the records
    const auto closing = Clock::now();
    dbCloseTextbase(db);
    std::printf("%.1f %.1f\n", opening * 1e6, secondsSince(closing) * 1e6);
    return 0;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open((folder + name).c_str(), &db) != SQLITE_OK) return 1;
  // What the engine sets on every database it opens.
  sqlite3_exec(db, "PRAGMA cache_size = -32768; PRAGMA synchronous = NORMAL; PRAGMA temp_store = MEMORY;", nullptr,
               nullptr, nullptr);
  sqlite3_stmt* first = nullptr;
  // The plain program's first record, or the values-only database's first value.
  const bool valuesOnly = name.rfind("values", 0) == 0;
  sqlite3_prepare_v2(db, valuesOnly ? "SELECT data FROM vals LIMIT 1" : "SELECT * FROM records LIMIT 1", -1, &first,
                     nullptr);
  const bool read = sqlite3_step(first) == SQLITE_ROW;
  sqlite3_finalize(first);
  const double opening = secondsSince(start);
  if (!read) return 1;
  const auto closing = Clock::now();
  sqlite3_close(db);
  std::printf("%.1f %.1f\n", opening * 1e6, secondsSince(closing) * 1e6);
  return 0;
}

double median(std::vector<double> times) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// One fresh process opening and closing `name` as `what`: the seconds the
// open and the close took; none when it did not open the file and read
// from it.
bool openInNewProcess(const std::string& what, const std::string& name, double& openS, double& closeS) {
  const std::string command =
      std::filesystem::read_symlink("/proc/self/exe").string() + " --open=" + what + " " + opened().folder + " " + name;
  FILE* out = popen(command.c_str(), "r");
  if (!out) return false;
  double openUs = -1, closeUs = -1;
  const bool read = std::fscanf(out, "%lf %lf", &openUs, &closeUs) == 2;
  if (pclose(out) != 0 || !read) return false;
  openS = openUs / 1e6;
  closeS = closeUs / 1e6;
  return true;
}

std::map<std::string, double>& engineOpenTimes() {
  static std::map<std::string, double> times;
  return times;
}

// The engine's and both plain sides' opens and closes of `count` records, a
// fresh process each, turn about (direct, values only, engine, direct,
// ...), so that a change of the machine's load weighs on every side alike;
// the medians.
void BM_Open(benchmark::State& state, const OpenSize& size) {
  const std::string& n = size.tag;
  const std::string names[3] = {"direct" + n + ".db", "values" + n + ".db", "tb" + n};
  enum { kDirect, kValues, kEngine };
  opened();
  for (auto _ : state) {
    std::vector<double> opens[3], closes[3];
    for (int i = 0; i < kOpens; ++i)
      for (int side = kDirect; side <= kEngine; ++side) {
        double openS = 0, closeS = 0;
        if (!openInNewProcess(side == kEngine ? "engine" : "plain", names[side], openS, closeS)) {
          state.SkipWithError("a new process did not open the file and read from it");
          return;
        }
        opens[side].push_back(openS);
        closes[side].push_back(closeS);
      }
    double open[3], close[3];
    for (int side = kDirect; side <= kEngine; ++side) {
      open[side] = median(opens[side]);
      close[side] = median(closes[side]);
    }
    state.SetIterationTime(open[kEngine]);
    engineOpenTimes()[n] = open[kEngine];
    state.counters["open_ms"] = open[kEngine] * 1e3;
    state.counters["plain_open_ms"] = open[kDirect] * 1e3;
    state.counters["values_only_open_ms"] = open[kValues] * 1e3;
    state.counters["ratio"] = open[kEngine] / open[kDirect];
    state.counters["open_values_only_ratio"] = open[kEngine] / open[kValues];
    state.counters["close_ms"] = close[kEngine] * 1e3;
    state.counters["plain_close_ms"] = close[kDirect] * 1e3;
    state.counters["values_only_close_ms"] = close[kValues] * 1e3;
    if (close[kDirect] > 0) state.counters["close_ratio"] = close[kEngine] / close[kDirect];
    if (close[kValues] > 0) state.counters["close_values_only_ratio"] = close[kEngine] / close[kValues];
    const auto small = engineOpenTimes().find("3000");
    if (n == "300000" && small != engineOpenTimes().end()) state.counters["growth"] = open[kEngine] / small->second;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]).rfind("--open=", 0) == 0) return openOnce(argv[1] + 7, argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("write and read/plain", BM_PlainSqliteWriteAndRead)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("write and read/engine", BM_EngineWriteAndRead)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  for (const OpenSize& size : openSizes())
    benchmark::RegisterBenchmark(("open " + size.tag).c_str(), BM_Open, size)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
