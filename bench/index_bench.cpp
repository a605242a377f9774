// Benchmark: loading and indexing 100,000 generated records of the sample
// catalogue's structure, and searching and sorting them, through the engine
// beside the same work done directly on SQLite: plain tables of values,
// entries (with their text as the key), numbers and days, and one FTS5
// table (unicode61, accents removed) per word-indexed field. Both sides
// commit once per record in WAL mode with synchronous = NORMAL. Each direct
// benchmark runs before its engine twin, which reports the ratio of the
// two times ("ratio").
//
//   build/bench/index_bench [--benchmark_filter=...]
//   QUILLON_BENCH_RECORDS=10000 build/bench/index_bench   (fewer records)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_records.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/sort.h"
#include "engine/textbase.h"
#include "engine/values.h"

namespace {

using bench::Record;
using Recnos = std::vector<int32_t>;

size_t recordCount() {
  const char* n = std::getenv("QUILLON_BENCH_RECORDS");
  const size_t wanted = n ? std::strtoul(n, nullptr, 10) : bench::records().size();
  return std::min(wanted ? wanted : bench::records().size(), bench::records().size());
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string scratchFolder(const char* what) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("quillon-index-bench-" + std::string(what) + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

// The direct twin's time of each piece of work, for the engine's ratio.
std::map<std::string, double>& directTimes() {
  static std::map<std::string, double> times;
  return times;
}

void reportRatio(benchmark::State& state, const std::string& work, double engineSeconds) {
  const auto it = directTimes().find(work);
  if (it != directTimes().end() && it->second > 0) state.counters["ratio"] = engineSeconds / it->second;
}

// Fields of the catalogue (samples/catalogue.cbb) by how they are indexed.
constexpr uint16_t kTitle = 2, kAuthor = 4, kSubject = 17, kYear = 10, kAcquired = 20;
bool termText(uint16_t f) { return f == 2 || f == 4 || f == 5 || f == 6 || f == 8 || f == 9 || f == 12 || f == 13 || f == 15 || f == 16 || f == 17 || f == 18; }
bool words(uint16_t f) { return f == 2 || f == 3 || f == 4 || f == 5 || f == 6 || f == 8 || f == 13 || f == 17 || f == 21; }

std::vector<std::string> entriesOf(const std::string& value) {
  std::vector<std::string> out;
  for (size_t start = 0;;) {
    const size_t end = value.find('\x1F', start);
    out.push_back(value.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// "d/m/yyyy" as yyyymmdd.
int64_t dayOf(const std::string& text) {
  int d = 0, m = 0, y = 0;
  return std::sscanf(text.c_str(), "%d/%d/%d", &d, &m, &y) == 3 ? y * 10000 + m * 100 + d : 0;
}

// --- the engine ----------------------------------------------------------

class EngineSide {
 public:
  ~EngineSide() { Close(); }
  bool Load(size_t count) {
    Close();
    folder_ = scratchFolder("engine");
    ctx_ = std::make_unique<CTX>();
    ctx_->SetLocale("en_GB");
    {
      auto header = std::make_unique<CDBHeader>();
      tagTFILE* def = tFileOpen(*ctx_, std::string(QUILLON_SOURCE_DIR) + "/samples/catalogue.cbb", TFO_READ);
      if (!def || dbRestore(*ctx_, *header, def, {}) != ST_OK) return false;
      tclose(def);
      header->Database().BindDBFSpec(*ctx_, folder_, "bench");
      if (header->Database().InitializeDB(0, 1) != ST_OK) return false;
    }
    db_ = std::make_unique<CDBCtx>();
    db_->Init(*ctx_);
    if (dbOpenTextbase(*db_, folder_, "bench", OPENF_EXCLUSIVE, 0, 4, {}, {}, 0) != ST_OK) return false;
    CFVDatabase& data = db_->engPrimaryDBh()->Database();
    for (size_t i = 0; i < count; ++i) {
      CFValueList values;
      values.Initialize(*db_);
      for (const auto& [fno, value] : bench::records()[i]) values.AddValue(fno)->setData(value);
      int32_t recno = 0;
      if (data.WriteRecord(values, recno, 0, 1) != ST_OK) return false;
    }
    return true;
  }
  bool Loaded() const { return db_ != nullptr; }
  Recnos Query(const std::string& text) {
    std::unique_ptr<STATEMENT> statement = quParseQuery(*db_, text, QP_EVALUATE);
    if (!statement) return {};
    CQEvalCtx eval(db_.get(), statement.get());
    quDoQuery(&eval);
    return eval.result ? eval.result->Recnos() : Recnos();
  }
  Recnos SortAllBy(uint16_t fno) {
    Recnos all;
    for (int32_t r = 1; r <= static_cast<int32_t>(recordCount()); ++r) all.push_back(r);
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
  std::unique_ptr<CTX> ctx_;
  std::unique_ptr<CDBCtx> db_;
};

// --- SQLite directly -----------------------------------------------------

class DirectSide {
 public:
  ~DirectSide() { Close(); }
  bool Load(size_t count) {
    Close();
    folder_ = scratchFolder("direct");
    if (sqlite3_open((folder_ + "direct.db").c_str(), &db_) != SQLITE_OK) return false;
    std::string schema =
        "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
        "CREATE TABLE records (recno INTEGER PRIMARY KEY, status INTEGER NOT NULL);"
        "CREATE TABLE vals (recno INTEGER NOT NULL, fno INTEGER NOT NULL, data TEXT NOT NULL,"
        " PRIMARY KEY (recno, fno)) WITHOUT ROWID;"
        "CREATE TABLE terms (fno INTEGER, recno INTEGER, entry INTEGER, term TEXT,"
        " PRIMARY KEY (fno, recno, entry)) WITHOUT ROWID;"
        "CREATE INDEX terms_term ON terms (fno, term);"
        "CREATE TABLE numbers (fno INTEGER, recno INTEGER, value REAL, PRIMARY KEY (fno, recno)) WITHOUT ROWID;"
        "CREATE INDEX numbers_value ON numbers (fno, value);"
        "CREATE TABLE days (fno INTEGER, recno INTEGER, day INTEGER, PRIMARY KEY (fno, recno)) WITHOUT ROWID;"
        "CREATE INDEX days_day ON days (fno, day);";
    for (uint16_t f = 1; f <= 22; ++f)
      if (words(f))
        schema += "CREATE VIRTUAL TABLE w" + std::to_string(f) +
                  " USING fts5 (entry, content = '', tokenize = 'unicode61 remove_diacritics 2');";
    if (sqlite3_exec(db_, schema.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    Statement record("INSERT INTO records (recno, status) VALUES (?, 1)", db_);
    Statement value("INSERT INTO vals (recno, fno, data) VALUES (?, ?, ?)", db_);
    Statement term("INSERT INTO terms (fno, recno, entry, term) VALUES (?, ?, ?, ?)", db_);
    Statement number("INSERT INTO numbers (fno, recno, value) VALUES (?, ?, ?)", db_);
    Statement day("INSERT INTO days (fno, recno, day) VALUES (?, ?, ?)", db_);
    std::map<uint16_t, std::unique_ptr<Statement>> fts;
    for (uint16_t f = 1; f <= 22; ++f)
      if (words(f))
        fts[f] = std::make_unique<Statement>("INSERT INTO w" + std::to_string(f) + " (rowid, entry) VALUES (?, ?)", db_);
    for (size_t i = 0; i < count; ++i) {
      const int64_t recno = static_cast<int64_t>(i) + 1;
      sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      record.Run({recno});
      for (const auto& [fno, data] : bench::records()[i]) {
        value.Run({recno, fno}, data);
        const std::vector<std::string> entries = entriesOf(data);
        for (size_t e = 0; e < entries.size(); ++e) {
          if (termText(fno)) term.Run({fno, recno, static_cast<int64_t>(e)}, entries[e]);
          if (words(fno)) fts[fno]->Run({(recno << 16) | static_cast<int64_t>(e)}, entries[e]);
        }
        if (fno == kYear) number.Run({fno, recno, std::atoll(data.c_str())});
        if (fno == kAcquired) day.Run({fno, recno, dayOf(data)});
      }
      if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    }
    return true;
  }
  bool Loaded() const { return db_ != nullptr; }
  // Record numbers a statement gives in its first column (rowids shifted
  // when `rowids`), sorted and each once.
  Recnos Select(const std::string& sql, bool rowids = false) {
    Recnos out;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      const int64_t v = sqlite3_column_int64(s, 0);
      out.push_back(static_cast<int32_t>(rowids ? v >> 16 : v));
    }
    sqlite3_finalize(s);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
  Recnos OrderBy(uint16_t fno) {
    Recnos out;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, ("SELECT recno FROM vals WHERE fno = " + std::to_string(fno) + " ORDER BY data").c_str(), -1,
                       &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) out.push_back(sqlite3_column_int(s, 0));
    sqlite3_finalize(s);
    return out;
  }

 private:
  class Statement {
   public:
    Statement(const std::string& sql, sqlite3* db) { sqlite3_prepare_v2(db, sql.c_str(), -1, &s_, nullptr); }
    ~Statement() { sqlite3_finalize(s_); }
    void Run(std::initializer_list<int64_t> numbers, const std::string& text = {}) {
      int i = 0;
      for (int64_t n : numbers) sqlite3_bind_int64(s_, ++i, n);
      if (!text.empty()) sqlite3_bind_text(s_, ++i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      sqlite3_step(s_);
      sqlite3_reset(s_);
    }

   private:
    sqlite3_stmt* s_ = nullptr;
  };
  void Close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  std::string folder_;
  sqlite3* db_ = nullptr;
};

EngineSide& engine() {
  static EngineSide side;
  return side;
}
DirectSide& direct() {
  static DirectSide side;
  return side;
}

Recnos unite(const Recnos& a, const Recnos& b) {
  Recnos out;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}
Recnos intersect(const Recnos& a, const Recnos& b) {
  Recnos out;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// --- the pieces of work ---------------------------------------------------

struct Work {
  const char* name;
  const char* query;                  // the engine's
  Recnos (*directly)(DirectSide& d);  // the same directly
};

const Work kWork[] = {
    {"word", "find (Title CT river)",
     [](DirectSide& d) { return d.Select("SELECT rowid FROM w2 WHERE w2 MATCH 'river'", true); }},
    {"truncated word", "find (Title CT riv*)",
     [](DirectSide& d) { return d.Select("SELECT rowid FROM w2 WHERE w2 MATCH 'riv*'", true); }},
    {"exact term", "find (Author =Austen, Jane)",
     [](DirectSide& d) { return d.Select("SELECT recno FROM terms WHERE fno = 4 AND term = 'Austen, Jane'"); }},
    {"three-term boolean", "find (Title CT river & winter) or (Subject CT garden)",
     [](DirectSide& d) {
       return unite(intersect(d.Select("SELECT rowid FROM w2 WHERE w2 MATCH 'river'", true),
                              d.Select("SELECT rowid FROM w2 WHERE w2 MATCH 'winter'", true)),
                    d.Select("SELECT rowid FROM w17 WHERE w17 MATCH 'garden'", true));
     }},
    {"date range", "find (Acquired CT 1/1/1960 : 31/12/1969)",
     [](DirectSide& d) {
       return d.Select("SELECT recno FROM days WHERE fno = 20 AND day BETWEEN 19600101 AND 19691231");
     }},
};

void BM_LoadDirect(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!direct().Load(recordCount())) state.SkipWithError("direct load failed");
    directTimes()["load"] = seconds(start);
    state.counters["records"] = static_cast<double>(recordCount());
  }
}

void BM_LoadEngine(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!engine().Load(recordCount())) state.SkipWithError("engine load failed");
    const double took = seconds(start);
    reportRatio(state, "load", took);
  }
}

void BM_QueryDirect(benchmark::State& state, const Work& work) {
  if (!direct().Loaded()) direct().Load(recordCount());
  size_t found = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) found = work.directly(direct()).size();
  directTimes()[work.name] = seconds(start) / static_cast<double>(state.iterations());
  state.counters["found"] = static_cast<double>(found);
}

void BM_QueryEngine(benchmark::State& state, const Work& work) {
  if (!engine().Loaded()) engine().Load(recordCount());
  size_t found = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) found = engine().Query(work.query).size();
  reportRatio(state, work.name, seconds(start) / static_cast<double>(state.iterations()));
  state.counters["found"] = static_cast<double>(found);
}

void BM_SortDirect(benchmark::State& state) {
  if (!direct().Loaded()) direct().Load(recordCount());
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(direct().OrderBy(kTitle));
  directTimes()["sort"] = seconds(start) / static_cast<double>(state.iterations());
}

void BM_SortEngine(benchmark::State& state) {
  if (!engine().Loaded()) engine().Load(recordCount());
  size_t sorted = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) sorted = engine().SortAllBy(kTitle).size();
  reportRatio(state, "sort", seconds(start) / static_cast<double>(state.iterations()));
  state.counters["sorted"] = static_cast<double>(sorted);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("load/direct", BM_LoadDirect)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("load/engine", BM_LoadEngine)->Iterations(1)->Unit(benchmark::kMillisecond);
  for (const Work& work : kWork) {
    benchmark::RegisterBenchmark((std::string(work.name) + "/direct").c_str(), BM_QueryDirect, work)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string(work.name) + "/engine").c_str(), BM_QueryEngine, work)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("sort by title/direct", BM_SortDirect)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("sort by title/engine", BM_SortEngine)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  (void)kAuthor;
  (void)kSubject;
  return 0;
}
