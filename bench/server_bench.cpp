// Benchmark: a textbase on a PostgreSQL server beside the same work done the
// best plain way on the same server in the same run. One cluster is made
// for the run (tests/support/pg_cluster.h: a temporary folder, a Unix
// socket); both sides use it, one database each.
//
// The direct side is a table of records (the record's values in one text
// column, and a `tsvector` column for each word-indexed field, positions
// kept for phrases, each under a GIN index) and a table of terms, a B-tree
// of (field, key, record) covering the entry (`bytea` keys: ICU root sort
// keys for text, big-endian bytes for numbers and days, as the engine's
// keys order by bytes), so that exact terms, ranges and the sort are
// index-only walks. Its load is one `COPY ... FROM STDIN` per bare table
// in one transaction, then the indexes, built at the same time on a
// connection each, then `VACUUM ANALYZE`; the rows
// are made from the generated records inside its timer (sort keys and
// words, as the engine makes them), the records themselves before either
// timer. Its queries are prepared statements whose rows come in binary.
//
//   load        the engine's write batch and its express import (method 4
//               from a tagged file written before the timer) beside the
//               direct load and index (target: at most 1.5).
//   queries     word, truncated word, phrase, three-term boolean, proximity
//               (p1, p2), exact term and range beside one prepared
//               statement on the direct tables, taken turn about and their
//               medians compared (at most 1.5).
//   sort        by Title beside the direct side's index walk, turn about
//               as the queries, 51 rounds, medians (at most 1.5).
//   open        a new process opening the express load's textbase beside a
//               new process connecting and reading the highest record
//               number, each timed inside the process, turn about,
//               medians (at most 2).
//   size        the databases of the express load and of the direct load
//               (at most 1.5).
//   writers     one engine client writing new records, each its own
//               transaction, beside one direct session writing the same
//               records (row, words and terms) with one statement a
//               record (at least 0.7); then eight of each at once. Each
//               turn about in rounds (QUILLON_BENCH_WRITER_ROUNDS, 5),
//               medians compared. The cluster is durable for this row
//               alone (fsync, synchronous commit, full pages), as a server
//               that keeps its commits is.
//
// Each side must show it did the work (the records loaded or written are
// there, the hits and the sorted records are the direct side's); a row
// that does not prints no ratio and fails.
//
//   build/bench/server_bench
//   QUILLON_BENCH_RECORDS=20000 build/bench/server_bench   (fewer records)
//   build/bench/server_bench --benchmark_filter=writers   (the writers alone;
//               each writes QUILLON_BENCH_RECORDS / 100 records, at least
//               100)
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

using bench::entriesOf;
using bench::secondsSince;
using bench::termText;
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
  // The first row's first value, as text; empty when there is none.
  std::string Value(const std::string& sql) {
    PGresult* r = PQexec(c_, sql.c_str());
    std::string out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return out;
  }
  // Prepares `sql` as `name` (once a session).
  bool Prepare(const std::string& name, const std::string& sql) {
    PGresult* r = PQprepare(c_, name.c_str(), sql.c_str(), 0, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) std::fprintf(stderr, "server_bench: prepare %s: %s", name.c_str(), PQerrorMessage(c_));
    PQclear(r);
    return ok;
  }
  // The first column (integer) of the prepared `name`'s rows, sent in
  // binary. An empty value goes as null.
  bool Prepared(const std::string& name, const std::vector<std::string>& params, Recnos& out) {
    std::vector<const char*> values;
    for (const std::string& v : params) values.push_back(v.empty() ? nullptr : v.c_str());
    PGresult* r = PQexecPrepared(c_, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr,
                                 nullptr, 1);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK;
    out.clear();
    if (ok && PQnfields(r) > 0) {
      out.reserve(static_cast<size_t>(PQntuples(r)));
      for (int i = 0; i < PQntuples(r); ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(PQgetvalue(r, i, 0));
        out.push_back(static_cast<int32_t>(uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]));
      }
    } else if (!ok) {
      std::fprintf(stderr, "server_bench: %s: %s", name.c_str(), PQerrorMessage(c_));
    }
    PQclear(r);
    return ok;
  }
  // COPY `table` FROM STDIN `options`, fed by `fill` a buffer at a time
  // (false ends).
  template <class Fill>
  bool Copy(const std::string& table, Fill fill, const std::string& options = {}) {
    PGresult* r = PQexec(c_, ("COPY " + table + " FROM STDIN " + options).c_str());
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
  // Written in place, as the engine writes its own.
  const size_t at = out.size();
  out.resize(at + 2 * bytes.size());
  char* p = out.data() + at;
  for (unsigned char b : bytes) {
    *p++ = digits[b >> 4];
    *p++ = digits[b & 15];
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

// A word field's value as a tsvector literal: its words (ASCII letters
// lower-cased, other bytes of words kept) with their positions, no phrase
// running from one entry into the next. Empty when it has no word.
std::string fieldWords(std::string_view value) {
  std::map<std::string, std::vector<int>> lexemes;
  int position = 0;
  for (std::string_view entry : entriesOf(value)) {
    std::string word;
    const auto flush = [&] {
      if (!word.empty()) lexemes[word].push_back(std::min(++position, 16383));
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
    position += 2;
  }
  std::string out;
  for (const auto& [lexeme, positions] : lexemes) {
    if (!out.empty()) out += ' ';
    out += '\'';
    out += lexeme;
    out += "':";
    for (size_t i = 0; i < positions.size(); ++i) {
      if (i) out += ',';
      out += std::to_string(positions[i]);
    }
  }
  return out;
}

constexpr uint16_t kWordFields[] = {2, 3, 4, 5, 6, 8, 13, 17, 21};

// A record's values as one text ("<fno>=<value>" each, ended by 0x1E).
std::string recordData(const bench::Record& record) {
  std::string data;
  for (const auto& [fno, value] : record) data += std::to_string(fno) + "=" + value + "\x1E";
  return data;
}

// The word column of each word field, null when the record has no word there.
std::vector<std::string> recordWords(const bench::Record& record, std::vector<bool>& present) {
  std::vector<std::string> out(std::size(kWordFields));
  present.assign(std::size(kWordFields), false);
  for (const auto& [fno, value] : record)
    for (size_t i = 0; i < std::size(kWordFields); ++i)
      if (kWordFields[i] == fno) {
        out[i] = fieldWords(value);
        present[i] = !out[i].empty();
      }
  return out;
}

// A record's term rows: field, key and entry.
struct TermRow {
  uint16_t fno;
  std::string key;
  uint16_t entry;
};
std::vector<TermRow> recordTerms(const bench::Record& record, SortKeys& keys) {
  std::vector<TermRow> out;
  for (const auto& [fno, value] : record) {
    if (!termText(fno) && fno != kYear && fno != kAcquired) continue;
    const std::vector<std::string_view> entries = entriesOf(value);
    for (size_t e = 0; e < entries.size(); ++e)
      out.push_back({fno,
                     fno == kYear       ? bigEndian(static_cast<uint32_t>(std::atoi(std::string(entries[e]).c_str())))
                     : fno == kAcquired ? bigEndian(static_cast<uint32_t>(dayOf(entries[e])))
                                        : keys.Key(entries[e]),
                     static_cast<uint16_t>(e)});
  }
  return out;
}

// --- the direct side ------------------------------------------------------

// The bare tables of `prefix` ("d": the load's, "c": the writers').
std::string directTables(const std::string& prefix) {
  std::string words;
  for (uint16_t f : kWordFields) words += ", w" + std::to_string(f) + " tsvector";
  return "DROP TABLE IF EXISTS " + prefix + "_records, " + prefix + "_terms;" + "CREATE TABLE " + prefix +
         "_records (recno integer NOT NULL, data text NOT NULL" + words + ");" + "CREATE TABLE " + prefix +
         "_terms (fno smallint NOT NULL, key bytea NOT NULL, recno integer NOT NULL, entry smallint NOT NULL);";
}

// Their indexes, a statement each.
std::vector<std::string> directIndexList(const std::string& prefix) {
  std::vector<std::string> sql = {"ALTER TABLE " + prefix + "_records ADD PRIMARY KEY (recno)"};
  for (uint16_t f : kWordFields) {
    const std::string w = "w" + std::to_string(f);
    sql.push_back("CREATE INDEX " + prefix + "_" + w + " ON " + prefix + "_records USING gin (" + w + ")");
  }
  sql.push_back("CREATE INDEX " + prefix + "_terms_key ON " + prefix + "_terms (fno, key, recno) INCLUDE (entry)");
  return sql;
}

// Their indexes as one script.
std::string directIndexes(const std::string& prefix) {
  std::string sql;
  for (const std::string& one : directIndexList(prefix)) sql += one + ";";
  return sql;
}

// Runs each statement on a connection of its own, all at the same time
// (index builds of committed tables need only a share lock, so they do not
// wait on each other); false unless every one succeeded.
bool runApart(const std::string& conninfo, const std::vector<std::string>& statements) {
  std::vector<PGconn*> conns;
  bool ok = true;
  for (const std::string& sql : statements) {
    PGconn* c = PQconnectdb(conninfo.c_str());
    conns.push_back(c);
    if (PQstatus(c) != CONNECTION_OK || PQsendQuery(c, sql.c_str()) != 1) {
      std::fprintf(stderr, "server_bench: %s: %s", sql.substr(0, 60).c_str(), PQerrorMessage(c));
      ok = false;
    }
  }
  for (PGconn* c : conns) {
    while (PGresult* r = PQgetResult(c)) {
      if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "server_bench: %s", PQerrorMessage(c));
        ok = false;
      }
      PQclear(r);
    }
    PQfinish(c);
  }
  return ok;
}

// One statement writing a record: its row and its term rows.
std::string directWrite(const std::string& prefix) {
  std::string columns, values;
  int n = 3;
  for (uint16_t f : kWordFields) {
    columns += ", w" + std::to_string(f);
    values += ", $" + std::to_string(n++) + "::tsvector";
  }
  return "WITH r AS (INSERT INTO " + prefix + "_records (recno, data" + columns + ") VALUES ($1, $2" + values +
         ")) INSERT INTO " + prefix + "_terms (fno, key, recno, entry) SELECT f, k, $1, e FROM unnest($" +
         std::to_string(n) + "::smallint[], $" + std::to_string(n + 1) + "::bytea[], $" + std::to_string(n + 2) +
         "::smallint[]) AS t(f, k, e)";
}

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

  // Files the first `count` records into bare tables, then indexes them
  // and vacuums and analyzes them; false unless every record is there.
  bool Load(size_t count) {
    if (!Ok() || !pq_->Exec("BEGIN") || !pq_->Exec(directTables("d"))) return false;
    made_ = true;
    const std::vector<bench::Record>& records = bench::records(count);
    SortKeys keys;
    constexpr size_t kBuffer = 1 << 20;
    size_t next = 0;
    std::vector<bool> present;
    const auto records_rows = [&](std::string& out) {
      for (; next < count && out.size() < kBuffer; ++next) {
        const bench::Record& r = records[next];
        out += std::to_string(next + 1);
        out += '\t';
        appendCopyText(out, recordData(r));
        const std::vector<std::string> words = recordWords(r, present);
        for (size_t i = 0; i < words.size(); ++i) {
          out += '\t';
          if (present[i])
            appendCopyText(out, words[i]);
          else
            out += "\\N";
        }
        out += '\n';
      }
      return next < count;
    };
    const auto term_rows = [&](std::string& out) {
      for (; next < count && out.size() < kBuffer; ++next) {
        const std::string recno = std::to_string(next + 1);
        for (const TermRow& t : recordTerms(records[next], keys)) {
          out += std::to_string(t.fno);
          out += "\t\\\\x";
          appendHex(out, t.key);
          out += '\t';
          out += recno;
          out += '\t';
          out += std::to_string(t.entry);
          out += '\n';
        }
      }
      return next < count;
    };
    next = 0;
    // The tables are new in this transaction: their rows may go in frozen,
    // their pages visible to all (index-only scans need no heap page).
    if (!pq_->Copy("d_records", records_rows, "WITH (FREEZE)")) return false;
    next = 0;
    if (!pq_->Copy("d_terms (fno, key, recno, entry)", term_rows, "WITH (FREEZE)")) return false;
    // The indexes are built at the same time, each on a connection of its
    // own, as the engine's first load builds its own.
    if (!pq_->Exec("COMMIT") || !runApart(conninfo_, directIndexList("d")) ||
        !runApart(conninfo_, {"VACUUM ANALYZE d_records", "VACUUM ANALYZE d_terms"}))
      return false;
    return Records("d") == static_cast<int64_t>(count);
  }

  // The rows of `prefix`'s records table.
  int64_t Records(const std::string& prefix) {
    const Recnos n = pq_->Column("SELECT count(*) FROM " + prefix + "_records");
    return n.size() == 1 ? n[0] : -1;
  }

  // Record numbers a prepared statement gives, sorted and each once.
  Recnos Select(const std::string& sql, const std::vector<std::string>& params = {}) {
    Recnos out;
    if (!pq_->Prepared(Named(sql), params, out)) return {};
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
  Recnos OrderBy(uint16_t fno) {
    Recnos out;
    pq_->Prepared(Named("SELECT recno FROM d_terms WHERE fno = $1 AND entry = 0 ORDER BY key, recno"),
                  {std::to_string(fno)}, out);
    return out;
  }
  std::string KeyParam(std::string_view text) {
    std::string out = "\\x";
    appendHex(out, SortKeys().Key(text));
    return out;
  }
  // The database's size in bytes.
  int64_t Size() {
    const Recnos kb = pq_->Column("SELECT pg_database_size(current_database()) / 1024");
    return kb.size() == 1 ? int64_t{kb[0]} * 1024 : -1;
  }

  // Makes the writers' tables, empty, with their indexes.
  bool MakeWriterTables() { return Ok() && pq_->Exec(directTables("c") + directIndexes("c")); }

  // `clients` sessions at once, each writing `each` new records into the
  // writers' tables, one statement a record (its row, words and terms):
  // records a second, 0 when a write failed.
  double Writers(int clients, int each, int32_t firstRecno) {
    std::vector<std::thread> threads;
    std::atomic<bool> failed{false};
    const std::vector<bench::Record>& records = bench::records(static_cast<size_t>(each));
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&, c] {
        Pq session(conninfo_);
        SortKeys keys;
        if (!session.Ok() || !session.Prepare("write", directWrite("c"))) {
          failed = true;
          return;
        }
        std::vector<bool> present;
        Recnos none;
        for (int i = 0; i < each && !failed; ++i) {
          const bench::Record& r = records[static_cast<size_t>(i)];
          const int32_t recno = firstRecno + c * each + i;
          std::vector<std::string> params{std::to_string(recno), recordData(r)};
          std::vector<std::string> words = recordWords(r, present);
          for (size_t w = 0; w < words.size(); ++w) params.push_back(present[w] ? words[w] : std::string());
          std::string fnos = "{", keyList = "{", entries = "{";
          for (const TermRow& t : recordTerms(r, keys)) {
            if (fnos.size() > 1) fnos += ',', keyList += ',', entries += ',';
            fnos += std::to_string(t.fno);
            keyList += "\"\\\\x";
            appendHex(keyList, t.key);
            keyList += '"';
            entries += std::to_string(t.entry);
          }
          params.push_back(fnos + "}");
          params.push_back(keyList + "}");
          params.push_back(entries + "}");
          if (!session.Prepared("write", params, none)) failed = true;
        }
      });
    for (std::thread& t : threads) t.join();
    const double took = secondsSince(start);
    return failed ? 0 : clients * each / took;
  }

 private:
  // The name `sql` is prepared under on this side's session.
  std::string Named(const std::string& sql) {
    if (auto found = prepared_.find(sql); found != prepared_.end()) return found->second;
    std::string name = "q" + std::to_string(prepared_.size());
    if (!pq_->Prepare(name, sql)) return {};
    prepared_.emplace(sql, name);
    return name;
  }
  std::string conninfo_;
  std::unique_ptr<Pq> pq_;
  std::map<std::string, std::string> prepared_;
  bool made_ = false;
};

// --- the engine ------------------------------------------------------------

// Makes the sample catalogue's structure as an empty textbase `name` in
// `folder` whose database is a new one on the server `instance` (its oid
// in `id`).
bool createServerCatalogue(CTX& ctx, CTrlServerCache& cache, const std::string& instance, const std::string& folder,
                           const std::string& name, int32_t& id) {
  CTrlSQLServer* server = cache.VerifyServer(ctx, nullptr, instance, 1);
  id = 0;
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
    if (!createServerCatalogue(ctx_, cache_, c->conninfo(), folder_, name, databaseId_)) return Fail("create");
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
  const std::string& Name() const { return name_; }
  // The live records, counted again.
  int64_t Live() {
    if (!db_) return -1;
    db_->engPrimaryDBh()->Database().TotRecs();
    return db_->engPrimaryDBh()->Database().getRecordTotal(1);
  }
  // The size of the textbase's database in bytes.
  int64_t Size() {
    Pq admin(cluster()->conninfo());
    const Recnos kb = admin.Column("SELECT pg_database_size($1::oid) / 1024",
                                   {std::to_string(static_cast<uint32_t>(databaseId_))});
    return kb.size() == 1 ? int64_t{kb[0]} * 1024 : -1;
  }
  void Close() {
    if (db_) dbCloseTextbase(*db_);
    db_.reset();
  }

 private:
  bool Fail(const char* what) {
    std::string text = db_ ? uErrorText(ctx_, db_->ErrorDesc()) : uErrorText(ctx_, ctx_.errorDesc);
    std::fprintf(stderr, "server_bench: the engine's %s failed: %s\n", what, text.c_str());
    return false;
  }
  std::string folder_;
  std::string name_;
  size_t count_ = 0;
  int32_t databaseId_ = 0;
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
    if (!direct().Load(count)) {
      state.SkipWithError("the direct load did not load every record");
      return;
    }
    const double took = secondsSince(start);
    directTimes()["load"] = took;
    state.counters["seconds"] = took;
    state.counters["records_per_s"] = static_cast<double>(count) / took;
  }
}

// The ratio of an engine load that took `took` and left `live` records.
void loadRatio(benchmark::State& state, double took, int64_t live) {
  state.counters["seconds"] = took;
  state.counters["records_per_s"] = static_cast<double>(live) / took;
  if (live != static_cast<int64_t>(bench::recordCount()))
    state.SkipWithError("the engine's load did not add every record");
  else if (!directTimes().count("load"))
    state.SkipWithError("no direct load to compare with");
  else
    state.counters["ratio"] = took / directTimes()["load"];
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
    const bool wrote = side.Write(count);
    const double took = secondsSince(start);
    loadRatio(state, took, wrote ? side.Live() : -1);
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
    if (!side.WriteTagged(file, count)) {
      state.SkipWithError("cannot write the tagged file");
      return;
    }
    uint32_t added = 0;
    const auto start = Clock::now();
    const bool loaded = side.Express(file, added);
    const double took = secondsSince(start);
    state.counters["added"] = added;
    const int64_t live = loaded ? side.Live() : -1;
    loadRatio(state, took, live == added ? live : -1);
    if (live == static_cast<int64_t>(count)) searched = &side;
  }
}

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// `rounds` of both sides, which goes first alternating.
template <class Direct, class Engine>
void alternate(int rounds, Direct& direct, Engine& engine) {
  for (int round = 0; round < rounds; ++round) {
    if (round % 2) {
      engine();
      direct();
    } else {
      direct();
      engine();
    }
  }
}

// Both sides taken turn about (which goes first alternating), their medians
// compared; each answers what it found, which must be the same every time.
template <class Direct, class Engine>
void turnAbout(benchmark::State& state, int rounds, Direct&& directSide, Engine&& engineSide) {
  std::vector<double> directTook, engineTook;
  Recnos directFound, engineFound;
  bool same = true;
  const auto timeDirect = [&] {
    const auto start = Clock::now();
    Recnos found = directSide();
    directTook.push_back(secondsSince(start));
    same = same && (directTook.size() == 1 || found == directFound);
    directFound = std::move(found);
  };
  const auto timeEngine = [&] {
    const auto start = Clock::now();
    Recnos found = engineSide();
    engineTook.push_back(secondsSince(start));
    same = same && (engineTook.size() == 1 || found == engineFound);
    engineFound = std::move(found);
  };
  for (auto _ : state) alternate(rounds, timeDirect, timeEngine);
  const double d = median(directTook), e = median(engineTook);
  state.counters["direct_ms"] = d * 1000;
  state.counters["engine_ms"] = e * 1000;
  state.counters["found_direct"] = static_cast<double>(directFound.size());
  state.counters["found"] = static_cast<double>(engineFound.size());
  if (!same || engineFound != directFound || directFound.empty())
    state.SkipWithError("the engine's records are not the direct side's");
  else
    state.counters["ratio"] = e / d;
}

constexpr char kWords[] = "SELECT recno FROM d_records WHERE w2 @@ $1::tsquery";

struct Work {
  const char* name;
  const char* query;  // the engine's
  std::string direct;
  std::vector<std::string> params;
};

std::string hexKey(uint32_t n) {
  std::string h = "\\x";
  appendHex(h, bigEndian(n));
  return h;
}

std::vector<Work> work() {
  DirectSide& d = direct();
  return {
      {"word", "find (Title CT river)", kWords, {"'river'"}},
      {"truncated word", "find (Title CT riv*)", kWords, {"'riv':*"}},
      {"phrase", "find (Title CT \"winter garden\")", kWords, {"'winter' <-> 'garden'"}},
      {"three-term boolean", "find (Title CT river & (garden / winter) ! house)", kWords,
       {"'river' & ('garden' | 'winter') & !'house'"}},
      // Proximities (either order; p1 side by side, p2 a word between at
      // most) beside the direct side's own exact tsquery of them: its
      // titles are one entry each, so <k> needs no boundary.
      {"proximity p1", "find (Title CT river p1 garden)", kWords, {"'river' <-> 'garden' | 'garden' <-> 'river'"}},
      {"proximity p2", "find (Title CT river p2 garden)", kWords,
       {"'river' <-> 'garden' | 'garden' <-> 'river' | 'river' <2> 'garden' | 'garden' <2> 'river'"}},
      {"exact term", "find (Author =Austen, Jane)", "SELECT recno FROM d_terms WHERE fno = 4 AND key = $1",
       {d.KeyParam("Austen, Jane")}},
      {"number range", "find (Year CT 1700 : 1750)", "SELECT recno FROM d_terms WHERE fno = 10 AND key BETWEEN $1 AND $2",
       {hexKey(1700), hexKey(1750)}},
  };
}

void BM_Query(benchmark::State& state, const Work& w) {
  if (!searched) {
    state.SkipWithError("no engine textbase loaded");
    return;
  }
  DirectSide& d = direct();
  turnAbout(
      state, 51, [&] { return d.Select(w.direct, w.params); }, [&] { return searched->Query(w.query); });
}

void BM_Sort(benchmark::State& state) {
  if (!searched) {
    state.SkipWithError("no engine textbase loaded");
    return;
  }
  DirectSide& d = direct();
  turnAbout(
      state, 51, [&] { return d.OrderBy(kTitle); }, [&] { return searched->SortAllBy(kTitle); });
}

// --- a new process's open -----------------------------------------------

// In the child: opens the textbase `name` in `folder`, or connects to the
// direct database (`conninfo`) and reads its highest record number; prints
// the microseconds that took and the records it found.
int openChild(const std::string& side, int argc, char** argv) {
  int64_t found = -1;
  const auto start = Clock::now();
  double took = 0;
  if (side == "engine" && argc == 2) {
    CTX ctx;
    ctx.SetLocale("en_GB");
    CDBCtx db;
    db.Init(ctx);
    if (dbOpenTextbase(db, argv[0], argv[1], 0, 0, 4, {}, {}, 0) == ST_OK) {
      took = secondsSince(start);
      found = db.engPrimaryDBh()->Database().getRecordTotal(1);
      dbCloseTextbase(db);
    }
  } else if (side == "direct" && argc == 1) {
    Pq pq(argv[0]);
    Recnos highest;
    if (pq.Ok() && pq.Prepare("highest", "SELECT max(recno) FROM d_records") && pq.Prepared("highest", {}, highest) &&
        highest.size() == 1) {
      took = secondsSince(start);
      found = highest[0];
    }
  }
  std::printf("%.1f %lld\n", took * 1e6, static_cast<long long>(found));
  return found < 0 ? 1 : 0;
}

// Runs this program as a child opening one side: the microseconds of its
// open, the records it found (-1 when it failed), the whole process's time.
struct ChildOpen {
  double openUs = 0;
  int64_t found = -1;
  double processS = 0;
};
ChildOpen runOpenChild(const std::vector<std::string>& args) {
  std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' --open-child";
  for (const std::string& a : args) command += " '" + a + "'";
  ChildOpen out;
  const auto start = Clock::now();
  FILE* child = popen(command.c_str(), "r");
  if (!child) return out;
  long long found = -1;
  if (std::fscanf(child, "%lf %lld", &out.openUs, &found) == 2) out.found = found;
  if (pclose(child) != 0) out.found = -1;
  out.processS = secondsSince(start);
  return out;
}

void BM_Open(benchmark::State& state) {
  if (!searched) {
    state.SkipWithError("no engine textbase loaded");
    return;
  }
  // The parent's own session would keep the child's open out.
  searched->Close();
  std::vector<double> directUs, engineUs, directS, engineS;
  bool found = true;
  const int64_t count = static_cast<int64_t>(bench::recordCount());
  const auto timeDirect = [&] {
    const ChildOpen c = runOpenChild({"direct", direct().Conninfo()});
    directUs.push_back(c.openUs);
    directS.push_back(c.processS);
    found = found && c.found == count;
  };
  const auto timeEngine = [&] {
    const ChildOpen c = runOpenChild({"engine", searched->Folder(), searched->Name()});
    engineUs.push_back(c.openUs);
    engineS.push_back(c.processS);
    found = found && c.found == count;
  };
  for (auto _ : state) alternate(11, timeDirect, timeEngine);
  searched->Open(true);
  const double d = median(directUs), e = median(engineUs);
  state.counters["direct_ms"] = d / 1000;
  state.counters["engine_ms"] = e / 1000;
  state.counters["direct_process_ms"] = median(directS) * 1000;
  state.counters["engine_process_ms"] = median(engineS) * 1000;
  if (!found)
    state.SkipWithError("a child did not open, or found other than every record");
  else
    state.counters["ratio"] = e / d;
}

void BM_Size(benchmark::State& state) {
  if (!searched || !direct().Made()) {
    state.SkipWithError("no loads to compare");
    return;
  }
  for (auto _ : state) {
    const int64_t d = direct().Size(), e = searched->Size();
    state.counters["direct_mb"] = static_cast<double>(d) / (1 << 20);
    state.counters["engine_mb"] = static_cast<double>(e) / (1 << 20);
    if (d <= 0 || e <= 0 || direct().Records("d") != searched->Live())
      state.SkipWithError("the databases do not hold the same records");
    else
      state.counters["ratio"] = static_cast<double>(e) / static_cast<double>(d);
  }
}

// --- writers ------------------------------------------------------------

constexpr int kClients = 8;
int writesEach() { return static_cast<int>(std::max<size_t>(bench::recordCount() / 100, 100)); }

int writerRounds() {
  const char* v = std::getenv("QUILLON_BENCH_WRITER_ROUNDS");
  return std::max(v ? std::atoi(v) : 5, 1);
}

// The cluster made durable while it lives, as a server that keeps what it
// was given is: every commit waits for its log to reach the disk, and a
// page's first change after a checkpoint logs the page whole. The run's
// cluster is made without them (every other row measures reads, or loads
// made durable by their own end); a writer of one record a transaction
// measured without them would be timed on a server that loses committed
// records in a crash.
class DurableCluster {
 public:
  DurableCluster() : ok_(Set("SET", "= on", "on")) {}
  ~DurableCluster() { Set("RESET", "", "off"); }
  DurableCluster(const DurableCluster&) = delete;
  DurableCluster& operator=(const DurableCluster&) = delete;
  bool Ok() const { return ok_; }

 private:
  // ALTER SYSTEM `verb` of each setting (`value` after it), has the
  // server read its configuration again, and waits until a new session
  // has them `want` (the reload reaches the server processes a moment
  // after it returns).
  static bool Set(const std::string& verb, const std::string& value, const std::string& want) {
    Pq admin(cluster()->conninfo());
    if (!admin.Ok()) return false;
    for (const char* setting : {"fsync", "synchronous_commit", "full_page_writes"})
      if (!admin.Exec("ALTER SYSTEM " + verb + " " + setting + " " + value)) return false;
    if (!admin.Exec("SELECT pg_reload_conf()")) return false;
    for (int i = 0; i < 500; ++i) {
      Pq fresh(cluster()->conninfo());
      if (fresh.Value("SELECT current_setting('fsync') || ' ' || current_setting('synchronous_commit')") ==
          want + " " + want)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::fprintf(stderr, "server_bench: the cluster's durability did not become %s\n", want.c_str());
    return false;
  }
  bool ok_;
};

// One writer of each side, then eight of each at once, into empty tables
// and an empty textbase: the engine's records a second over the direct
// side's. Each is taken in rounds, turn about (which side goes first
// alternating), and the rounds' medians compared: a single timing of each
// side took the machine's swings whole (the direct side alone ran at a
// third of its rate from one run to the next).
void BM_Writers(benchmark::State& state) {
  for (auto _ : state) {
    EngineSide side;
    DurableCluster durable;
    if (!durable.Ok() || !direct().Ok() || !direct().MakeWriterTables() || !side.Create("writers", false)) {
      state.SkipWithError("no writers' tables or textbase");
      return;
    }
    const int each = writesEach(), rounds = writerRounds();
    int32_t next = 1;  // the direct side's next record number
    std::vector<double> directOne, engineOne, directEight, engineEight;
    const auto turn = [&](int clients, std::vector<double>& d, std::vector<double>& e, bool directFirst) {
      if (directFirst) d.push_back(direct().Writers(clients, each, next));
      e.push_back(side.Writers(clients, each));
      if (!directFirst) d.push_back(direct().Writers(clients, each, next));
      next += clients * each;
    };
    for (int r = 0; r < rounds; ++r) turn(1, directOne, engineOne, r % 2 == 0);
    for (int r = 0; r < rounds; ++r) turn(kClients, directEight, engineEight, r % 2 == 0);
    const auto failed = [](const std::vector<double>& rates) {
      return std::any_of(rates.begin(), rates.end(), [](double rate) { return rate <= 0; });
    };
    const double dOne = median(directOne), eOne = median(engineOne);
    const double dEight = median(directEight), eEight = median(engineEight);
    state.counters["direct_one_per_s"] = dOne;
    state.counters["engine_one_per_s"] = eOne;
    state.counters["direct_eight_per_s"] = dEight;
    state.counters["engine_eight_per_s"] = eEight;
    state.counters["direct_8_to_1"] = dOne > 0 ? dEight / dOne : 0;
    state.counters["engine_8_to_1"] = eOne > 0 ? eEight / eOne : 0;
    const int64_t written = static_cast<int64_t>(each) * (1 + kClients) * rounds;
    if (direct().Records("c") != written || side.Live() != written || failed(directOne) || failed(engineOne) ||
        failed(directEight) || failed(engineEight)) {
      state.SkipWithError("a side did not write every record");
      return;
    }
    state.counters["ratio"] = eOne / dOne;
    state.counters["ratio_eight"] = eEight / dEight;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--open-child") == 0) return openChild(argv[2], argc - 3, argv + 3);
  benchmark::Initialize(&argc, argv);
  if (!cluster()) return 1;
  const auto one = [](benchmark::internal::Benchmark* b) { b->Iterations(1)->Unit(benchmark::kMillisecond); };
  one(benchmark::RegisterBenchmark("load/direct COPY and index", BM_LoadDirect));
  one(benchmark::RegisterBenchmark("load/engine write batch", BM_LoadWriteBatch));
  one(benchmark::RegisterBenchmark("load/engine express", BM_LoadExpress));
  static const std::vector<Work> kWork = work();
  for (const Work& w : kWork) one(benchmark::RegisterBenchmark((std::string(w.name) + "/turn about").c_str(), BM_Query, w));
  one(benchmark::RegisterBenchmark("sort by title/turn about", BM_Sort));
  one(benchmark::RegisterBenchmark("open in a new process/turn about", BM_Open));
  one(benchmark::RegisterBenchmark("database size", BM_Size));
  one(benchmark::RegisterBenchmark("writers/one and eight", BM_Writers));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  (void)kAuthor;
  return 0;
}
