// Benchmark: loading, indexing, searching and sorting generated records of
// the sample catalogue's structure through the engine, beside the same work
// done by the plain program a user would write on SQLite
// (bench/direct_textbase.h, whose database textbase_bench opens too): one
// table of records with a column per field, one contentless FTS5 table per
// word-indexed field, one WITHOUT ROWID table of lower-cased exact terms,
// indexes on the name, number and date columns made after the rows, all in
// one transaction of prepared statements. Searches are one MATCH of the same
// boolean expression per field, a UNION ALL joining fields (the reader keeps
// each record once), an indexed SELECT for exact terms and ranges; the sort
// is ORDER BY the name column on its index. Both sides find the same
// records; each side's sort order is checked record by record against its
// own keys, and the two compared wherever those keys agree. The
// direct side sets the cache the engine sets for itself (32 MB, temp_store
// MEMORY) beside WAL and synchronous NORMAL. Each load reports the most
// memory it held over what the process held when it started
// ("peak_over_start_MB"), and the processor time of each side beside its
// wall clock ("cpu_ratio"): on a machine shared with other work the wall
// clock's ratio swings with the load average. The records are generated
// before either side's timer starts. The loads take both sides turn about
// in rounds (QUILLON_BENCH_LOAD_ROUNDS, 3 unless set), a fresh database
// each, and the searches and the sort in one loop; each compares the
// medians ("ratio").
//
// The engine loads as tbload does: through a write batch. Loads run at
// 10,000, 100,000 and 300,000 records (the 100,000 are then searched and
// sorted), and report the size of the file and of the term index; then
// at 10,000, 66,000 and 100,000 records shaped as a software catalogue
// ("load catalogue", bench_records.h: unique names of shared prefixes, a
// list of dependencies, long descriptions), whose 66,000 are sorted by
// name too.
// A load that did not add every record, and a search that found nothing,
// give no ratio. Posting
// the index work of 10,000 and 100,000 records written under deferred
// indexing shows its time per record.
//
//   build/bench/index_bench [--benchmark_filter=...]
//   QUILLON_BENCH_RECORDS=20000 build/bench/index_bench   (fewer records to search)
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_records.h"
#include "bench/direct_textbase.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/reindex.h"
#include "engine/sort.h"
#include "engine/textbase.h"
#include "engine/values.h"

namespace {

using bench::recordCount;
using bench::secondsSince;
using Clock = std::chrono::steady_clock;
using Recnos = std::vector<int32_t>;

// Fields of the catalogue (samples/catalogue.cbb) searched and sorted.
constexpr uint16_t kTitle = bench::kTitleField, kAuthor = 4;

// --- the engine ----------------------------------------------------------

class EngineSide {
 public:
  ~EngineSide() { Close(); }
  // Makes the catalogue and loads `count` records as tbload does.
  bool Load(size_t count, bench::Shape shape = bench::Shape::Sample) {
    Close();
    folder_ = bench::scratchFolder("index-bench-engine");
    ctx_ = std::make_unique<CTX>();
    ctx_->SetLocale("en_GB");
    if (!bench::createCatalogue(*ctx_, folder_, "bench")) return false;
    db_ = std::make_unique<CDBCtx>();
    db_->Init(*ctx_);
    if (dbOpenTextbase(*db_, folder_, "bench", OPENF_EXCLUSIVE, 0, 4, {}, {}, 0) != ST_OK) return false;
    return Write(count, shape);
  }
  // Writes the first `count` records into the open textbase.
  bool Write(size_t count, bench::Shape shape = bench::Shape::Sample) {
    count_ = count;
    return bench::writeRecords(*db_, count, shape);
  }
  bool Loaded() const { return db_ != nullptr; }
  std::string Path() const { return folder_ + "bench.cba"; }
  CDBHeader& Header() { return *db_->engPrimaryDBh(); }
  Recnos Query(const std::string& text) {
    std::unique_ptr<STATEMENT> statement = quParseQuery(*db_, text, QP_EVALUATE);
    if (!statement) return {};
    CQEvalCtx eval(db_.get(), statement.get());
    quDoQuery(&eval);
    return eval.result ? eval.result->Recnos() : Recnos();
  }
  Recnos SortAllBy(uint16_t fno) {
    Recnos all;
    for (int32_t r = 1; r <= static_cast<int32_t>(count_); ++r) all.push_back(r);
    auto set = rsNewRSet(*db_, "", std::make_unique<CRecSet>(std::move(all)), nullptr, nullptr);
    SORTSETCTX sort;
    sort.dbctx = db_.get();
    sort.set = set.get();
    sort.desc.keyCount = 1;
    sort.desc.keys[0].field = fno;
    return rsSortSet(&sort) == ST_OK ? set->getSortSet()->Recnos() : Recnos();
  }

 private:
  void Close() {
    if (db_) dbCloseTextbase(*db_);
    db_.reset();
    ctx_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  std::string folder_;
  size_t count_ = 0;
  std::unique_ptr<CTX> ctx_;
  std::unique_ptr<CDBCtx> db_;
};

// --- SQLite directly -----------------------------------------------------

class DirectSide {
 public:
  ~DirectSide() { Close(); }
  bool Load(size_t count, bench::Shape shape = bench::Shape::Sample) {
    Close();
    folder_ = bench::scratchFolder("index-bench-direct");
    if (sqlite3_open((folder_ + "direct.db").c_str(), &db_) != SQLITE_OK) return false;
    return bench::loadDirect(db_, count, shape);
  }
  bool Loaded() const { return db_ != nullptr; }
  std::string Path() const { return folder_ + "direct.db"; }
  // Record numbers a statement gives in its first column, sorted and each
  // once.
  Recnos Select(const std::string& sql) {
    Recnos out;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) out.push_back(sqlite3_column_int(s, 0));
    sqlite3_finalize(s);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
  // Records in the order of the name column, by its index: the plain way
  // a SQLite program sorts (SQLite's own byte order, not the locale's).
  Recnos OrderByTitle() {
    Recnos out;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "SELECT recno FROM records ORDER BY f2", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) out.push_back(sqlite3_column_int(s, 0));
    sqlite3_finalize(s);
    return out;
  }
  // Each record's name (its first Title entry), by record number.
  std::vector<std::string> Titles() {
    std::vector<std::string> out;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "SELECT recno, f2 FROM records", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      const auto recno = static_cast<size_t>(sqlite3_column_int(s, 0));
      if (out.size() <= recno) out.resize(recno + 1);
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      out[recno] = text ? text : "";
    }
    sqlite3_finalize(s);
    return out;
  }

 private:
  void Close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  std::string folder_;
  sqlite3* db_ = nullptr;
};

// The sides searched and sorted, loaded once for each shape of records.
EngineSide& engine(bench::Shape shape = bench::Shape::Sample) {
  static EngineSide sides[2];
  EngineSide& side = sides[static_cast<size_t>(shape)];
  if (!side.Loaded()) side.Load(recordCount(shape), shape);
  return side;
}
DirectSide& direct(bench::Shape shape = bench::Shape::Sample) {
  static DirectSide sides[2];
  DirectSide& side = sides[static_cast<size_t>(shape)];
  if (!side.Loaded()) side.Load(recordCount(shape), shape);
  return side;
}

// The megabytes a database's pages take, all of them or those of the tables
// and indexes whose names start with `prefix` (SQLite's page statistics).
double megabytes(const std::string& path, const std::string& prefix = {}) {
  sqlite3* db = nullptr;
  double bytes = 0;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT sum(pgsize) FROM dbstat WHERE name LIKE ?", -1, &s, nullptr);
    const std::string like = prefix + "%";
    sqlite3_bind_text(s, 1, like.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_ROW) bytes = sqlite3_column_double(s, 0);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return bytes / (1 << 20);
}

// --- the pieces of work ---------------------------------------------------

// The records whose field (its FTS5 table) matches an expression.
std::string matching(const std::string& table, const std::string& expression) {
  return "SELECT rowid FROM w_" + table + " WHERE w_" + table + " MATCH '" + expression + "'";
}

struct Work {
  const char* name;
  const char* query;   // the engine's
  std::string direct;  // the same directly
};

const Work kWork[] = {
    {"word", "find (Title CT river)", matching("title", "river")},
    {"truncated word", "find (Title CT riv*)", matching("title", "riv*")},
    {"phrase", "find (Title CT \"winter garden\")", matching("title", "\"winter garden\"")},
    {"exact term", "find (Author =Austen, Jane)", "SELECT recno FROM terms WHERE fno = 4 AND term = 'austen, jane'"},
    {"number range", "find (Year CT 1700 : 1750)", "SELECT recno FROM records WHERE f10 BETWEEN 1700 AND 1750"},
    {"date range", "find (Acquired CT 1/1/1960 : 31/12/1969)",
     "SELECT recno FROM records WHERE f20 BETWEEN 19600101 AND 19691231"},
    {"three-term boolean", "find (Title CT river & (garden / winter) ! house)",
     matching("title", "river AND (garden OR winter) NOT house")},
    {"two clauses", "find (Title CT river & winter) or (Subject CT garden)",
     matching("title", "river AND winter") + " UNION ALL " + matching("subject", "garden")},
    // Either way round in a field of one entry a record: there FTS5's NEAR
    // with one word fewer between is the same rule (the engine's own holds
    // for fields of several entries too).
    {"proximity", "find (Title CT river p2 garden)", matching("title", "NEAR(river garden, 1)")},
    {"proximity p1", "find (Title CT river p1 garden)", matching("title", "NEAR(river garden, 0)")},
    {"proximity under OR", "find (Title CT river p2 garden / winter p1 house)",
     matching("title", "NEAR(river garden, 1) OR NEAR(winter house, 0)")},
};

using bench::PeakOverStart;

// The rounds of a load turn about: QUILLON_BENCH_LOAD_ROUNDS, else 3. A
// load's time swings by a fifth from run to run on either side alone, so
// one timing of each would put that swing whole into the ratio.
int loadRounds() {
  const char* set = std::getenv("QUILLON_BENCH_LOAD_ROUNDS");
  const int rounds = set ? std::atoi(set) : 3;
  return rounds > 0 ? rounds : 3;
}

// One load of each side a round, a fresh database each, which goes first
// alternating; the medians compared. Every load must have added every
// record, or no ratio.
void BM_Load(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  const auto shape = static_cast<bench::Shape>(state.range(1));
  bench::records(count, shape);  // generated outside the timed work
  std::vector<double> directTook, engineTook, directCpu, engineCpu;
  double directPeak = 0, enginePeak = 0, fileMb = 0, directFileMb = 0, termMb = 0;
  const auto loadDirect = [&] {
    DirectSide side;
    const PeakOverStart memory;
    const auto start = Clock::now();
    const double cpu = bench::cpuSeconds();
    const bool loaded = side.Load(count, shape);
    directTook.push_back(secondsSince(start));
    directCpu.push_back(bench::cpuSeconds() - cpu);
    directPeak = std::max(directPeak, memory.Megabytes());
    directFileMb = megabytes(side.Path());
    return loaded && bench::countIn(side.Path(), "SELECT count(*) FROM records") == static_cast<int64_t>(count);
  };
  const auto loadEngine = [&] {
    EngineSide side;
    const PeakOverStart memory;
    const auto start = Clock::now();
    const double cpu = bench::cpuSeconds();
    const bool loaded = side.Load(count, shape);
    engineTook.push_back(secondsSince(start));
    engineCpu.push_back(bench::cpuSeconds() - cpu);
    enginePeak = std::max(enginePeak, memory.Megabytes());
    if (!loaded) return false;
    side.Header().Database().TotRecs();
    fileMb = megabytes(side.Path());
    termMb = megabytes(side.Path(), "term_");
    return side.Header().Database().getRecordTotal(0) == static_cast<int32_t>(count);
  };
  for (auto _ : state) {
    for (int round = 0; round < loadRounds(); ++round) {
      const bool done = round % 2 ? loadEngine() && loadDirect() : loadDirect() && loadEngine();
      if (!done) {
        state.SkipWithError("a load did not add every record");
        return;
      }
    }
  }
  const auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double d = median(directTook), e = median(engineTook);
  state.counters["direct_ms"] = d * 1000;
  state.counters["engine_ms"] = e * 1000;
  state.counters["ratio"] = e / d;
  state.counters["direct_cpu_ms"] = median(directCpu) * 1000;
  state.counters["engine_cpu_ms"] = median(engineCpu) * 1000;
  state.counters["cpu_ratio"] = median(engineCpu) / median(directCpu);
  state.counters["rounds"] = static_cast<double>(engineTook.size());
  state.counters["records_per_s"] = static_cast<double>(count) / e;
  state.counters["peak_over_start_MB"] = enginePeak;
  state.counters["direct_peak_over_start_MB"] = directPeak;
  state.counters["file_mb"] = fileMb;
  state.counters["direct_file_mb"] = directFileMb;
  state.counters["term_index_mb"] = termMb;
}

// Posting the index work of records written under deferred indexing: its
// time per record should not grow with their number.
void BM_PostDeferred(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    EngineSide side;
    if (!side.Load(0) || side.Header().Database().setUpdateSetting(UPD_DEFERRED) != ST_OK ||
        !side.Write(count))
      state.SkipWithError("cannot queue the records");
    state.ResumeTiming();
    const auto start = Clock::now();
    if (rdxPostDeferredUpdates(side.Header(), nullptr) != ST_OK) state.SkipWithError("posting failed");
    const double took = secondsSince(start);
    state.counters["us_per_record"] = took * 1e6 / static_cast<double>(count);
  }
}

// Both sides of a search or a sort taken turn about (which goes first
// alternating) and their medians compared: each takes milliseconds or
// less, and on a shared machine two separate timing loops meet different
// loads. Each side answers what it found; a side that found nothing did
// no work worth timing, and no ratio is given.
template <class Direct, class Engine>
void turnAbout(benchmark::State& state, int rounds, Direct&& directSide, Engine&& engineSide) {
  std::vector<double> directTook, engineTook;
  size_t directFound = 0, engineFound = 0;
  const auto timeDirect = [&] {
    const auto start = Clock::now();
    directFound = directSide();
    directTook.push_back(secondsSince(start));
  };
  const auto timeEngine = [&] {
    const auto start = Clock::now();
    engineFound = engineSide();
    engineTook.push_back(secondsSince(start));
  };
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      if (round % 2) {
        timeEngine();
        timeDirect();
      } else {
        timeDirect();
        timeEngine();
      }
    }
  }
  const auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  if (!directFound || !engineFound) {
    state.SkipWithError("a side found nothing");
    return;
  }
  const double d = median(directTook), e = median(engineTook);
  state.counters["direct_ms"] = d * 1000;
  state.counters["engine_ms"] = e * 1000;
  state.counters["ratio"] = e / d;
  state.counters["found_direct"] = static_cast<double>(directFound);
  state.counters["found"] = static_cast<double>(engineFound);
}

void BM_Query(benchmark::State& state, const Work& work) {
  DirectSide& directSide = direct();
  EngineSide& engineSide = engine();
  // Both sides must find the same records, not only as many: a side that
  // found others did other work.
  Recnos engineFound = engineSide.Query(work.query);
  std::sort(engineFound.begin(), engineFound.end());
  if (engineFound != directSide.Select(work.direct)) {
    state.SkipWithError("the sides found different records");
    return;
  }
  turnAbout(
      state, 101, [&] { return directSide.Select(work.direct).size(); },
      [&] { return engineSide.Query(work.query).size(); });
}

// Each record's key in the engine's order: the least collation key of its
// Title entries in the term index (the engine walks the index), by record
// number.
std::vector<std::string> engineKeys(const std::string& file, size_t records) {
  std::vector<std::string> out(records + 1);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT recno, min(sortkey) FROM term_keys WHERE fno = ? GROUP BY recno", -1, &s, nullptr);
    sqlite3_bind_int(s, 1, kTitle);
    while (sqlite3_step(s) == SQLITE_ROW) {
      const auto recno = static_cast<size_t>(sqlite3_column_int(s, 0));
      const auto* key = static_cast<const char*>(sqlite3_column_blob(s, 1));
      if (recno < out.size() && key) out[recno].assign(key, static_cast<size_t>(sqlite3_column_bytes(s, 1)));
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

// How the two sorts were compared: every record's place in each order
// against its neighbour's, by that side's own key (the plain side's name
// bytes, SQLite's order; the engine's collation key), and each two
// neighbours of the plain order whose two keys agree (both order them the
// same way) placed alike by the engine. Empty `fault` when all held.
struct OrderCheck {
  size_t records = 0;  // records whose place was compared, on each side
  size_t agreeing = 0;  // neighbours whose keys agree, compared across the sides
  std::string fault;
};
OrderCheck compareOrders(const Recnos& plain, const Recnos& engine, const std::vector<std::string>& names,
                         const std::vector<std::string>& keys) {
  OrderCheck out;
  auto describe = [&](const char* what, size_t at, int32_t a, int32_t b) {
    out.fault = std::string(what) + " at " + std::to_string(at) + " of " + std::to_string(plain.size()) + ": '" +
                names[static_cast<size_t>(a)] + "' (record " + std::to_string(a) + ") before '" +
                names[static_cast<size_t>(b)] + "' (record " + std::to_string(b) + ")";
  };
  std::vector<size_t> engineAt(names.size());
  for (size_t i = 0; i < engine.size(); ++i) engineAt[static_cast<size_t>(engine[i])] = i;
  for (size_t i = 0; i + 1 < plain.size(); ++i) {
    const auto a = static_cast<size_t>(plain[i]), b = static_cast<size_t>(plain[i + 1]);
    if (names[b] < names[a]) {
      describe("the plain order is not by the names' bytes", i, plain[i], plain[i + 1]);
      return out;
    }
    if (names[a] < names[b] && keys[a] < keys[b]) {
      ++out.agreeing;
      if (engineAt[a] > engineAt[b]) {
        describe("the engine ordered otherwise two names whose keys agree", i, plain[i], plain[i + 1]);
        return out;
      }
    }
  }
  for (size_t i = 0; i + 1 < engine.size(); ++i)
    if (keys[static_cast<size_t>(engine[i + 1])] < keys[static_cast<size_t>(engine[i])]) {
      describe("the engine order is not by its collation keys", i, engine[i], engine[i + 1]);
      return out;
    }
  out.records = plain.size();
  return out;
}

void BM_Sort(benchmark::State& state, bench::Shape shape) {
  DirectSide& directSide = direct(shape);
  EngineSide& engineSide = engine(shape);
  Recnos directOrder, engineOrder;
  // QUILLON_BENCH_SORT_ROUNDS: more rounds, for a profile of the sorts.
  const char* roundsSet = std::getenv("QUILLON_BENCH_SORT_ROUNDS");
  turnAbout(
      state, roundsSet ? std::max(1, std::atoi(roundsSet)) : 41, [&] { return (directOrder = directSide.OrderByTitle()).size(); },
      [&] { return (engineOrder = engineSide.SortAllBy(kTitle)).size(); });
  // Every record has a Title: a sort that left one out did less work.
  Recnos directSet = directOrder, engineSet = engineOrder;
  std::sort(directSet.begin(), directSet.end());
  std::sort(engineSet.begin(), engineSet.end());
  if (directOrder.size() != recordCount(shape) || directSet != engineSet) {
    state.SkipWithError("the sides did not sort the same records, every one");
    return;
  }
  const std::vector<std::string> titles = directSide.Titles();
  const OrderCheck order = compareOrders(directOrder, engineOrder, titles, engineKeys(engineSide.Path(), titles.size() - 1));
  if (!order.fault.empty()) {
    std::fprintf(stderr, "\n*** SORT ORDERS DIFFER: %s\n\n", order.fault.c_str());
    state.SkipWithError(("the sort orders differ: " + order.fault).c_str());
    return;
  }
  std::fprintf(stderr, "sort order compared: %zu records on each side, %zu neighbours whose keys agree across the sides\n",
               order.records, order.agreeing);
  state.counters["order_compared"] = static_cast<double>(order.records);
  state.counters["order_agreeing"] = static_cast<double>(order.agreeing);
  // What each side's walk reads a record: the engine's rows of Title in its
  // term index (field, collation key, record, entry, the text shown), the
  // plain index's (the name and the row's number).
  state.counters["engine_row_bytes"] = static_cast<double>(bench::countIn(
      engineSide.Path(), "SELECT CAST(avg(length(sortkey) + length(display) + 6) AS INTEGER) FROM term_keys WHERE fno = 2"));
  state.counters["direct_row_bytes"] = static_cast<double>(
      bench::countIn(directSide.Path(), "SELECT CAST(avg(length(f2) + 4) AS INTEGER) FROM records"));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Loads of the sample's shape (0), then of a software catalogue's (1):
  // a catalogue's size, and 10,000 and 100,000 records, whose peak
  // memories should match.
  // A real package index is loaded at its own size alone.
  const bool real = std::getenv("QUILLON_BENCH_PACKAGES") != nullptr;
  const auto catalogueSize = static_cast<int64_t>(recordCount(bench::Shape::Catalogue));
  for (const auto& [count, shape] : {std::pair<int64_t, int64_t>{10000, 0}, {100000, 0}, {300000, 0},
                                      {10000, 1}, {catalogueSize, 1}, {100000, 1}}) {
    if (real && shape == 1 && count != catalogueSize) continue;
    const char* kind = shape ? "load catalogue" : "load";
    benchmark::RegisterBenchmark((kind + std::string("/turn about")).c_str(), BM_Load)->Args({count, shape})->Iterations(1)->Unit(benchmark::kMillisecond);
  }
  for (int64_t count : {10000, 100000})
    benchmark::RegisterBenchmark("post deferred/engine", BM_PostDeferred)
        ->Arg(count)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  for (const Work& work : kWork) {
    benchmark::RegisterBenchmark((std::string(work.name) + "/turn about").c_str(), BM_Query, work)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("sort by title/turn about", BM_Sort, bench::Shape::Sample)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("sort catalogue by name/turn about", BM_Sort, bench::Shape::Catalogue)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  (void)kAuthor;
  return 0;
}
