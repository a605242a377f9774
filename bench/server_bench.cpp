// Benchmark: a textbase on a PostgreSQL server beside the same work done the
// best plain way on the same server in the same run. One cluster is made
// for the run (tests/support/pg_cluster.h: a temporary folder, a Unix
// socket); both sides use it, one database each.
//
// The direct side is a plain table of records (the record's values in one
// text column), one of their words (a `tsvector` a record under a GIN
// index) and one of terms (`bytea` keys under a B-tree index: ICU root sort keys for
// text, big-endian bytes for numbers and days, as the engine's keys order
// by bytes). Its load is one `COPY ... FROM STDIN` per table in one
// transaction, into the tables with their indexes in place (the engine
// loads into a textbase whose indexes exist); the rows are made from the
// generated records inside its timer (sort keys and words, as the engine
// makes them), the records themselves before either timer. The words of
// each word field are filed as "<field>.<word>" lexemes, so that one
// `tsquery` searches one field, with positions for phrases.
//
//   load        the engine's write batch and its express import (method 4
//               from a tagged file written before the timer) beside the
//               direct COPY (target: at most 2). The engine's loads end by
//               vacuuming its term table; the direct side's is vacuumed
//               after its timer (vacuum_s), so that both sorts read their
//               index alone and the baseline's load keeps its own time.
//   queries     word, phrase, truncated, three-term boolean, proximity (p1,
//               p2), exact term and range beside one SQL statement on the
//               direct tables, taken turn about and their medians compared
//               (at most 1.5).
//   sort        by Title beside ORDER BY on the term B-tree (at most 2).
//   clients     eight engine clients writing new records at once beside
//               one: the throughput ratio (at least 4); the direct side's
//               same ratio with one INSERT transaction a record, for scale.
//
//   build/bench/server_bench
//   QUILLON_BENCH_RECORDS=20000 build/bench/server_bench   (fewer records)
//   build/bench/server_bench --benchmark_filter=clients   (the clients alone;
//               each client writes QUILLON_BENCH_RECORDS / 100 records, at
//               least 100)
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_records.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/import.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/server.h"
#include "engine/sort.h"
#include "engine/tagged_text.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "tests/support/pg_cluster.h"

namespace {

using bench::secondsSince;
using Clock = std::chrono::steady_clock;
using Recnos = std::vector<int32_t>;

// The cluster of the run, made on first use.
testing_support::PgCluster* cluster() {
  static std::unique_ptr<testing_support::PgCluster> made;
  static bool tried = false;
  if (!tried) {
    tried = true;
    auto c = std::make_unique<testing_support::PgCluster>();
    std::string why;
    if (c->start(why))
      made = std::move(c);
    else
      std::fprintf(stderr, "server_bench: no cluster: %s\n", why.c_str());
  }
  return made.get();
}

// --- a plain libpq session --------------------------------------------------

class Pq {
 public:
  explicit Pq(const std::string& conninfo) : c_(PQconnectdb(conninfo.c_str())) {}
  ~Pq() { PQfinish(c_); }
  Pq(const Pq&) = delete;
  Pq& operator=(const Pq&) = delete;
  bool Ok() const { return PQstatus(c_) == CONNECTION_OK; }
  // Runs SQL (several statements allowed when there are no parameters).
  bool Exec(const std::string& sql, const std::vector<std::string>& params = {}) {
    PGresult* r = Run(sql, params);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) std::fprintf(stderr, "server_bench: %s: %s", sql.substr(0, 60).c_str(), PQerrorMessage(c_));
    PQclear(r);
    return ok;
  }
  // The integers of the first column.
  Recnos Column(const std::string& sql, const std::vector<std::string>& params = {}) {
    PGresult* r = Run(sql, params);
    Recnos out;
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
      out.reserve(static_cast<size_t>(PQntuples(r)));
      for (int i = 0; i < PQntuples(r); ++i) out.push_back(std::atoi(PQgetvalue(r, i, 0)));
    } else {
      std::fprintf(stderr, "server_bench: %s: %s", sql.substr(0, 60).c_str(), PQerrorMessage(c_));
    }
    PQclear(r);
    return out;
  }
  // COPY `table` FROM STDIN, fed by `fill` a buffer at a time (false ends).
  template <class Fill>
  bool Copy(const std::string& table, Fill fill) {
    PGresult* r = PQexec(c_, ("COPY " + table + " FROM STDIN").c_str());
    const bool started = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!started) return false;
    std::string buffer;
    bool more = true;
    while (more) {
      buffer.clear();
      more = fill(buffer);
      if (!buffer.empty() && PQputCopyData(c_, buffer.data(), static_cast<int>(buffer.size())) != 1) return false;
    }
    if (PQputCopyEnd(c_, nullptr) != 1) return false;
    r = PQgetResult(c_);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) std::fprintf(stderr, "server_bench: COPY %s: %s", table.c_str(), PQerrorMessage(c_));
    PQclear(r);
    while ((r = PQgetResult(c_))) PQclear(r);
    return ok;
  }

 private:
  PGresult* Run(const std::string& sql, const std::vector<std::string>& params) {
    if (params.empty()) return PQexec(c_, sql.c_str());
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    return PQexecParams(c_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
  }
  PGconn* c_;
};

// --- what both sides file ---------------------------------------------------

// The catalogue's fields (samples/catalogue.cbb) by how they are indexed.
constexpr uint16_t kTitle = 2, kAuthor = 4, kYear = 10, kAcquired = 20;
bool termText(uint16_t f) {
  return f == 2 || f == 4 || f == 5 || f == 6 || f == 8 || f == 9 || f == 12 || f == 13 || f == 15 || f == 16 ||
         f == 17 || f == 18;
}
bool wordField(uint16_t f) {
  return f == 2 || f == 3 || f == 4 || f == 5 || f == 6 || f == 8 || f == 13 || f == 17 || f == 21;
}

std::vector<std::string_view> entriesOf(std::string_view value) {
  std::vector<std::string_view> out;
  for (size_t start = 0;;) {
    const size_t end = value.find('\x1F', start);
    out.push_back(value.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// "d/m/yyyy" as yyyymmdd.
int32_t dayOf(std::string_view text) {
  int d = 0, m = 0, y = 0;
  return std::sscanf(std::string(text).c_str(), "%d/%d/%d", &d, &m, &y) == 3 ? y * 10000 + m * 100 + d : 0;
}

// The ICU root collator's tertiary sort key (the engine's text key order).
class SortKeys {
 public:
  SortKeys() {
    UErrorCode err = U_ZERO_ERROR;
    coll_ = ucol_open("", &err);
    ucol_setStrength(coll_, UCOL_TERTIARY);
  }
  ~SortKeys() { ucol_close(coll_); }
  std::string Key(std::string_view text) {
    UErrorCode err = U_ZERO_ERROR;
    int32_t length = 0;
    u16_.resize(text.size() + 1);
    u_strFromUTF8(u16_.data(), static_cast<int32_t>(u16_.size()), &length, text.data(),
                  static_cast<int32_t>(text.size()), &err);
    key_.resize(text.size() * 4 + 16);
    int32_t n = ucol_getSortKey(coll_, u16_.data(), length, key_.data(), static_cast<int32_t>(key_.size()));
    if (n > static_cast<int32_t>(key_.size())) {
      key_.resize(static_cast<size_t>(n));
      n = ucol_getSortKey(coll_, u16_.data(), length, key_.data(), n);
    }
    return std::string(reinterpret_cast<const char*>(key_.data()), static_cast<size_t>(n > 0 ? n - 1 : 0));
  }

 private:
  UCollator* coll_ = nullptr;
  std::vector<UChar> u16_;
  std::vector<uint8_t> key_;
};

std::string bigEndian(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

void appendHex(std::string& out, std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
}

// A value as a field of COPY's text format.
void appendCopyText(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

// The record's words as a tsvector literal: "<fno>.<word>" lexemes (ASCII
// letters lower-cased, other bytes of words kept) with their positions.
void appendWords(std::string& out, const bench::Record& record) {
  std::map<std::string, std::vector<int>> lexemes;
  int position = 0;
  for (const auto& [fno, value] : record) {
    if (!wordField(fno)) continue;
    const std::string prefix = std::to_string(fno) + ".";
    for (std::string_view entry : entriesOf(value)) {
      std::string word;
      const auto flush = [&] {
        if (!word.empty()) lexemes[prefix + word].push_back(std::min(++position, 16383));
        word.clear();
      };
      for (char c : entry) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || u >= 0x80)
          word += static_cast<char>(std::tolower(u));
        else
          flush();
      }
      flush();
      position += 2;  // no phrase runs from one entry into the next
    }
  }
  bool first = true;
  for (const auto& [lexeme, positions] : lexemes) {
    if (!first) out += ' ';
    first = false;
    out += '\'';
    out += lexeme;
    out += "':";
    for (size_t i = 0; i < positions.size(); ++i) {
      if (i) out += ',';
      out += std::to_string(positions[i]);
    }
  }
}

// --- the direct side ------------------------------------------------------

constexpr char kDirectSchema[] =
    "DROP TABLE IF EXISTS d_records, d_words, d_terms;"
    "CREATE TABLE d_records (recno integer PRIMARY KEY, data text NOT NULL);"
    "CREATE TABLE d_words (recno integer PRIMARY KEY, words tsvector NOT NULL);"
    "CREATE INDEX d_words_words ON d_words USING gin (words);"
    "CREATE TABLE d_terms (fno smallint NOT NULL, key bytea NOT NULL, recno integer NOT NULL,"
    " entry smallint NOT NULL);"
    "CREATE INDEX d_terms_key ON d_terms (fno, key, recno, entry);";

class DirectSide {
 public:
  DirectSide() {
    testing_support::PgCluster* c = cluster();
    if (!c) return;
    Pq admin(c->conninfo());
    admin.Exec("DROP DATABASE IF EXISTS direct_bench");
    admin.Exec("CREATE DATABASE direct_bench TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
    conninfo_ = c->conninfo("direct_bench");
    pq_ = std::make_unique<Pq>(conninfo_);
    if (!pq_->Ok()) pq_.reset();
  }
  bool Ok() const { return pq_ != nullptr; }
  // The tables are there (Load made them).
  bool Made() const { return made_; }
  const std::string& Conninfo() const { return conninfo_; }

  // Files the first `count` records into empty tables with their indexes.
  bool Load(size_t count) {
    if (!Ok() || !pq_->Exec(kDirectSchema)) return false;
    made_ = true;
    const std::vector<bench::Record>& records = bench::records(count);
    SortKeys keys;
    constexpr size_t kBuffer = 1 << 20;
    size_t next = 0;
    const auto records_rows = [&](std::string& out) {
      for (; next < count && out.size() < kBuffer; ++next) {
        const bench::Record& r = records[next];
        out += std::to_string(next + 1);
        out += '\t';
        for (const auto& [fno, value] : r) {
          out += std::to_string(fno);
          out += '=';
          appendCopyText(out, value);
          out += '\x1E';
        }
        out += '\n';
      }
      return next < count;
    };
    const auto word_rows = [&](std::string& out) {
      for (; next < count && out.size() < kBuffer; ++next) {
        out += std::to_string(next + 1);
        out += '\t';
        appendWords(out, records[next]);
        out += '\n';
      }
      return next < count;
    };
    const auto term_rows = [&](std::string& out) {
      for (; next < count && out.size() < kBuffer; ++next) {
        const std::string recno = std::to_string(next + 1);
        for (const auto& [fno, value] : records[next]) {
          if (!termText(fno) && fno != kYear && fno != kAcquired) continue;
          const std::vector<std::string_view> entries = entriesOf(value);
          for (size_t e = 0; e < entries.size(); ++e) {
            const std::string key = fno == kYear       ? bigEndian(static_cast<uint32_t>(std::atoi(std::string(entries[e]).c_str())))
                                    : fno == kAcquired ? bigEndian(static_cast<uint32_t>(dayOf(entries[e])))
                                                       : keys.Key(entries[e]);
            out += std::to_string(fno);
            out += "\t\\\\x";
            appendHex(out, key);
            out += '\t';
            out += recno;
            out += '\t';
            out += std::to_string(e);
            out += '\n';
          }
        }
      }
      return next < count;
    };
    if (!pq_->Exec("BEGIN")) return false;
    next = 0;
    if (!pq_->Copy("d_records (recno, data)", records_rows)) return false;
    next = 0;
    if (!pq_->Copy("d_words (recno, words)", word_rows)) return false;
    next = 0;
    if (!pq_->Copy("d_terms (fno, key, recno, entry)", term_rows)) return false;
    return pq_->Exec("COMMIT") && pq_->Exec("ANALYZE d_records; ANALYZE d_words; ANALYZE d_terms");
  }

  // The visibility map of the terms' table (an index-only scan's).
  bool VacuumTerms() { return Ok() && pq_->Exec("VACUUM d_terms"); }

  // Record numbers a statement gives, sorted and each once.
  Recnos Select(const std::string& sql, const std::vector<std::string>& params = {}) {
    Recnos out = pq_->Column(sql, params);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
  Recnos OrderBy(uint16_t fno) {
    return pq_->Column("SELECT recno FROM d_terms WHERE fno = $1 AND entry = 0 ORDER BY key, recno",
                       {std::to_string(fno)});
  }
  std::string KeyParam(std::string_view text) {
    std::string out = "\\x";
    appendHex(out, SortKeys().Key(text));
    return out;
  }

  // `clients` sessions at once, each writing `each` new records, one
  // INSERT transaction a record (its row and its terms): records a second.
  double Writers(int clients, int each, int32_t firstRecno) {
    std::vector<std::thread> threads;
    std::atomic<bool> failed{false};
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&, c] {
        Pq session(conninfo_);
        SortKeys keys;
        const std::vector<bench::Record>& records = bench::records(static_cast<size_t>(each));
        for (int i = 0; i < each; ++i) {
          const bench::Record& r = records[static_cast<size_t>(i)];
          const int32_t recno = firstRecno + c * each + i;
          std::string data, words, title;
          for (const auto& [fno, value] : r) {
            data += std::to_string(fno) + "=" + value + "\x1E";
            if (fno == kTitle) title = value;
          }
          appendWords(words, r);
          std::string key = "\\x";
          appendHex(key, keys.Key(title));
          if (!session.Exec("BEGIN") ||
              !session.Exec("INSERT INTO d_records (recno, data) VALUES ($1, $2)", {std::to_string(recno), data}) ||
              !session.Exec("INSERT INTO d_words (recno, words) VALUES ($1, $2)", {std::to_string(recno), words}) ||
              !session.Exec("INSERT INTO d_terms (fno, key, recno, entry) VALUES (2, $1, $2, 0)",
                            {key, std::to_string(recno)}) ||
              !session.Exec("COMMIT"))
            failed = true;
        }
      });
    for (std::thread& t : threads) t.join();
    const double took = secondsSince(start);
    return failed ? 0 : clients * each / took;
  }

 private:
  std::string conninfo_;
  std::unique_ptr<Pq> pq_;
  bool made_ = false;
};

// --- the engine ------------------------------------------------------------

// Makes the sample catalogue's structure as an empty textbase `name` in
// `folder` whose database is a new one on the server `instance`.
bool createServerCatalogue(CTX& ctx, CTrlServerCache& cache, const std::string& instance, const std::string& folder,
                           const std::string& name) {
  CTrlSQLServer* server = cache.VerifyServer(ctx, nullptr, instance, 1);
  int32_t id = 0;
  if (!server || server->createTextbase(ctx, nullptr, name, folder, id) != ST_OK) return false;
  auto header = std::make_unique<CDBHeader>();
  tagTFILE* def = tFileOpen(ctx, std::string(QUILLON_SOURCE_DIR) + "/samples/catalogue.cbb", TFO_READ);
  const bool read = def && dbRestore(ctx, *header, def, {}) == ST_OK;
  tclose(def);
  if (!read) return false;
  header->sqlServer = instance;
  header->sqlDatabaseId = id;
  header->Database().BindDBFSpec(ctx, folder, name);
  return header->Database().InitializeDB(0, 1) == ST_OK;
}

// A catalogue textbase whose database is on the cluster.
class EngineSide {
 public:
  EngineSide() : folder_(bench::scratchFolder("server-bench")) { ctx_.SetLocale("en_GB"); }
  ~EngineSide() {
    Close();
    std::filesystem::remove_all(folder_);
  }
  // Makes a new empty catalogue `name` on the server and opens it.
  bool Create(const std::string& name, bool exclusive) {
    Close();
    testing_support::PgCluster* c = cluster();
    if (!c) return false;
    name_ = name;
    if (!createServerCatalogue(ctx_, cache_, c->conninfo(), folder_, name)) return Fail("create");
    return Open(exclusive);
  }
  bool Open(bool exclusive) {
    db_ = std::make_unique<CDBCtx>();
    db_->Init(ctx_);
    if (dbOpenTextbase(*db_, folder_, name_, exclusive ? OPENF_EXCLUSIVE : 0, 0, 4, {}, {}, 0) != ST_OK)
      return Fail("open");
    return true;
  }
  bool Write(size_t count) {
    count_ = count;
    return bench::writeRecords(*db_, count) || Fail("write batch");
  }
  // The express import of a tagged file (method 4).
  bool Express(const std::string& file, uint32_t& added) {
    IMPDESC d;
    d.Init(*db_, 0, 1);
    d.format = IMPFMT_TAGGED;
    d.method = IMPMETHOD_EXPRESS;
    d.validation = IMPVALID_ACCEPT;  // the generated dates are day first
    d.importFile = file;
    CImportCtx import;
    if (import.Initialize(*db_, d, 1) != ST_OK || import.InitializeImport() != 0) return Fail("express");
    imxRunImport(import, d, 0);
    added = d.added.load();
    count_ = added;
    return !db_->ErrorDesc().Pending() || Fail("express");
  }
  // Writes a tagged file of the first `count` records.
  bool WriteTagged(const std::string& file, size_t count) {
    CDBHeader& header = *db_->engPrimaryDBh();
    std::ofstream out(file, std::ios::binary);
    for (const bench::Record& r : bench::records(count)) {
      std::string t;
      for (const auto& [fno, value] : r) t += tagFormatField(header.Field(fno)->name, value);
      out << t << "$\r\n";
    }
    return static_cast<bool>(out);
  }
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
  // `clients` sessions of their own (a context and a connection each, as
  // many machines would have) writing `each` new records at once, each
  // record its own transaction: records a second.
  double Writers(int clients, int each) {
    std::vector<std::thread> threads;
    std::atomic<bool> failed{false};
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&] {
        CTX ctx;
        ctx.SetLocale("en_GB");
        CDBCtx db;
        db.Init(ctx);
        if (dbOpenTextbase(db, folder_, name_, 0, 0, 4, {}, {}, 0) != ST_OK) {
          failed = true;
          return;
        }
        CFVDatabase& data = db.engPrimaryDBh()->Database();
        const std::vector<bench::Record>& records = bench::records(static_cast<size_t>(each));
        for (int i = 0; i < each && !failed; ++i) {
          CFValueList values;
          values.Initialize(db);
          for (const auto& [fno, value] : records[static_cast<size_t>(i)]) values.AddValue(fno)->setData(value);
          int32_t recno = 0;
          if (data.WriteRecord(values, recno, 0, 1) != ST_OK) failed = true;
        }
        dbCloseTextbase(db);
      });
    for (std::thread& t : threads) t.join();
    const double took = secondsSince(start);
    return failed ? 0 : clients * each / took;
  }
  const std::string& Folder() const { return folder_; }

 private:
  bool Fail(const char* what) {
    std::string text = db_ ? uErrorText(ctx_, db_->ErrorDesc()) : uErrorText(ctx_, ctx_.errorDesc);
    std::fprintf(stderr, "server_bench: the engine's %s failed: %s\n", what, text.c_str());
    return false;
  }
  void Close() {
    if (db_) dbCloseTextbase(*db_);
    db_.reset();
  }
  std::string folder_;
  std::string name_;
  size_t count_ = 0;
  CTX ctx_;
  CTrlServerCache cache_;
  std::unique_ptr<CDBCtx> db_;
};

// --- the pieces of work -----------------------------------------------------

std::map<std::string, double>& directTimes() {
  static std::map<std::string, double> times;
  return times;
}

DirectSide& direct() {
  static DirectSide side;
  return side;
}

// The engine's textbase that the searches and the sort read: the express
// load's.
EngineSide* searched = nullptr;

void BM_LoadDirect(benchmark::State& state) {
  const size_t count = bench::recordCount();
  for (auto _ : state) {
    bench::records(count);  // made before the timer
    const auto start = Clock::now();
    if (!direct().Load(count)) state.SkipWithError("direct load failed");
    const double took = secondsSince(start);
    directTimes()["load"] = took;
    state.counters["seconds"] = took;
    state.counters["records_per_s"] = static_cast<double>(count) / took;
    // Its terms' table vacuumed as the engine's is at the end of its load,
    // but outside the timer (shown apart): the sort reads the index alone
    // on both sides from the start, and the load's baseline keeps its time.
    const auto vacuum = Clock::now();
    if (!direct().VacuumTerms()) state.SkipWithError("direct vacuum failed");
    state.counters["vacuum_s"] = secondsSince(vacuum);
  }
}

void BM_LoadWriteBatch(benchmark::State& state) {
  const size_t count = bench::recordCount();
  for (auto _ : state) {
    bench::records(count);
    EngineSide side;
    if (!side.Create("batchload", true)) {
      state.SkipWithError("no server textbase");
      return;
    }
    const auto start = Clock::now();
    if (!side.Write(count)) state.SkipWithError("write batch failed");
    const double took = secondsSince(start);
    state.counters["seconds"] = took;
    state.counters["records_per_s"] = static_cast<double>(count) / took;
    if (directTimes().count("load")) state.counters["ratio"] = took / directTimes()["load"];
  }
}

void BM_LoadExpress(benchmark::State& state) {
  const size_t count = bench::recordCount();
  for (auto _ : state) {
    static EngineSide side;
    if (!side.Create("expressload", true)) {
      state.SkipWithError("no server textbase");
      return;
    }
    const std::string file = side.Folder() + "records.txt";
    if (!side.WriteTagged(file, count)) state.SkipWithError("cannot write the tagged file");
    uint32_t added = 0;
    const auto start = Clock::now();
    if (!side.Express(file, added)) state.SkipWithError("express import failed");
    const double took = secondsSince(start);
    state.counters["seconds"] = took;
    state.counters["added"] = added;
    searched = &side;
    if (directTimes().count("load")) state.counters["ratio"] = took / directTimes()["load"];
  }
}

// Both sides taken turn about (which goes first alternating), their medians
// compared; each answers what it found.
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
  const double d = median(directTook), e = median(engineTook);
  state.counters["direct_ms"] = d * 1000;
  state.counters["engine_ms"] = e * 1000;
  state.counters["ratio"] = e / d;
  state.counters["found_direct"] = static_cast<double>(directFound);
  state.counters["found"] = static_cast<double>(engineFound);
}

constexpr char kWords[] = "SELECT recno FROM d_words WHERE words @@ $1::tsquery";

struct Work {
  const char* name;
  const char* query;  // the engine's
  std::string direct;
  std::vector<std::string> params;
};

std::vector<Work> work() {
  DirectSide& d = direct();
  return {
      {"word", "find (Title CT river)", kWords, {"'2.river'"}},
      {"truncated word", "find (Title CT riv*)", kWords, {"'2.riv':*"}},
      {"phrase", "find (Title CT \"winter garden\")", kWords, {"'2.winter' <-> '2.garden'"}},
      {"three-term boolean", "find (Title CT river & (garden / winter) ! house)",
       kWords, {"'2.river' & ('2.garden' | '2.winter') & !'2.house'"}},
      // Proximities (either order; p1 side by side, p2 a word between at
      // most) beside the direct side's own exact tsquery of them: its
      // titles are one entry each, so <k> needs no boundary.
      {"proximity p1", "find (Title CT river p1 garden)", kWords, {"'2.river' <-> '2.garden' | '2.garden' <-> '2.river'"}},
      {"proximity p2", "find (Title CT river p2 garden)", kWords,
       {"'2.river' <-> '2.garden' | '2.garden' <-> '2.river' | '2.river' <2> '2.garden' | '2.garden' <2> '2.river'"}},
      {"exact term", "find (Author =Austen, Jane)", "SELECT recno FROM d_terms WHERE fno = 4 AND key = $1",
       {d.KeyParam("Austen, Jane")}},
      {"number range", "find (Year CT 1700 : 1750)",
       "SELECT recno FROM d_terms WHERE fno = 10 AND key BETWEEN $1 AND $2",
       {"\\x" + [] { std::string h; appendHex(h, bigEndian(1700)); return h; }(),
        "\\x" + [] { std::string h; appendHex(h, bigEndian(1750)); return h; }()}},
  };
}

void BM_Query(benchmark::State& state, const Work& w) {
  if (!searched) {
    state.SkipWithError("no engine textbase loaded");
    return;
  }
  DirectSide& d = direct();
  turnAbout(
      state, 51, [&] { return d.Select(w.direct, w.params).size(); },
      [&] { return searched->Query(w.query).size(); });
}

void BM_Sort(benchmark::State& state) {
  if (!searched) {
    state.SkipWithError("no engine textbase loaded");
    return;
  }
  DirectSide& d = direct();
  turnAbout(
      state, 11, [&] { return d.OrderBy(kTitle).size(); }, [&] { return searched->SortAllBy(kTitle).size(); });
}

constexpr int kClients = 8;
int writesEach() { return static_cast<int>(std::max<size_t>(bench::recordCount() / 100, 100)); }

void BM_ClientsDirect(benchmark::State& state) {
  // Run alone (--benchmark_filter=clients), the tables are made empty.
  if (!direct().Made() && !direct().Load(0)) {
    state.SkipWithError("no direct tables");
    return;
  }
  for (auto _ : state) {
    const int each = writesEach();
    const int32_t base = static_cast<int32_t>(bench::recordCount()) + 1;
    const double one = direct().Writers(1, each, base);
    const double eight = direct().Writers(kClients, each, base + each);
    state.counters["one_per_s"] = one;
    state.counters["eight_per_s"] = eight;
    state.counters["ratio"] = one > 0 ? eight / one : 0;
  }
}

void BM_ClientsEngine(benchmark::State& state) {
  for (auto _ : state) {
    EngineSide side;
    if (!side.Create("clients", false)) {
      state.SkipWithError("no server textbase");
      return;
    }
    const int each = writesEach();
    const double one = side.Writers(1, each);
    const double eight = side.Writers(kClients, each);
    state.counters["one_per_s"] = one;
    state.counters["eight_per_s"] = eight;
    state.counters["ratio"] = one > 0 ? eight / one : 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!cluster()) return 1;
  const auto one = [](benchmark::internal::Benchmark* b) { b->Iterations(1)->Unit(benchmark::kMillisecond); };
  one(benchmark::RegisterBenchmark("load/direct COPY", BM_LoadDirect));
  one(benchmark::RegisterBenchmark("load/engine write batch", BM_LoadWriteBatch));
  one(benchmark::RegisterBenchmark("load/engine express", BM_LoadExpress));
  static const std::vector<Work> kWork = work();
  for (const Work& w : kWork) one(benchmark::RegisterBenchmark((std::string(w.name) + "/turn about").c_str(), BM_Query, w));
  one(benchmark::RegisterBenchmark("sort by title/turn about", BM_Sort));
  one(benchmark::RegisterBenchmark("clients 8 to 1/direct", BM_ClientsDirect));
  one(benchmark::RegisterBenchmark("clients 8 to 1/engine", BM_ClientsEngine));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  (void)kAuthor;
  return 0;
}
