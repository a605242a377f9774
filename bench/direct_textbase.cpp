// Benchmarks: the direct design's database made and loaded (see
// direct_textbase.h).
#include "bench/direct_textbase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

namespace {

// "d/m/yyyy" as yyyymmdd.
int64_t dayOf(const std::string& text) {
  int d = 0, m = 0, y = 0;
  return std::sscanf(text.c_str(), "%d/%d/%d", &d, &m, &y) == 3 ? y * 10000 + m * 100 + d : 0;
}

// One prepared statement, run with its numbers and text bound in order.
class Statement {
 public:
  Statement(const std::string& sql, sqlite3* db) { sqlite3_prepare_v2(db, sql.c_str(), -1, &s_, nullptr); }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  void Run(std::initializer_list<int64_t> numbers, std::string_view text = {}) {
    int i = 0;
    for (int64_t n : numbers) sqlite3_bind_int64(s_, ++i, n);
    if (!text.empty()) sqlite3_bind_text(s_, ++i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    sqlite3_step(s_);
    sqlite3_reset(s_);
  }

 private:
  sqlite3_stmt* s_ = nullptr;
};

}  // namespace

bool loadDirect(sqlite3* db, size_t count, Shape shape) {
  std::string schema =
      "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA temp_store = MEMORY;"
      "PRAGMA cache_size = -32768; PRAGMA wal_autocheckpoint = 16384;"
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
  for (const char* table : kDirectWordTables)
    schema += "CREATE VIRTUAL TABLE w_" + std::string(table) +
              " USING fts5 (text, content = '', tokenize = 'unicode61 remove_diacritics 2');";
  if (sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  Statement record("INSERT INTO records (recno, status) VALUES (?, 1)", db);
  Statement value("INSERT INTO vals (recno, fno, data) VALUES (?, ?, ?)", db);
  Statement term("INSERT INTO terms (fno, recno, entry, term) VALUES (?, ?, ?, ?)", db);
  Statement number("INSERT INTO numbers (fno, recno, value) VALUES (?, ?, ?)", db);
  Statement day("INSERT INTO days (fno, recno, day) VALUES (?, ?, ?)", db);
  std::vector<std::unique_ptr<Statement>> words;
  for (const char* table : kDirectWordTables)
    words.push_back(
        std::make_unique<Statement>("INSERT INTO w_" + std::string(table) + " (rowid, text) VALUES (?, ?)", db));
  std::string text;
  const std::vector<Record>& all = records(count, shape);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (size_t i = 0; i < count; ++i) {
    const int64_t recno = static_cast<int64_t>(i) + 1;
    record.Run({recno});
    for (const auto& [fno, data] : all[i]) {
      value.Run({recno, fno}, data);
      const std::vector<std::string_view> entries = entriesOf(data);
      for (size_t e = 0; e < entries.size(); ++e)
        if (termText(fno)) term.Run({fno, recno, static_cast<int64_t>(e)}, entries[e]);
      for (size_t c = 0; c < std::size(kDirectWordFields); ++c)
        if (kDirectWordFields[c] == fno) {
          text = data;
          std::replace(text.begin(), text.end(), '\x1F', '\n');
          words[c]->Run({recno}, text);
        }
      if (fno == kYearField) number.Run({fno, recno, std::atoll(data.c_str())});
      if (fno == kAcquiredField) day.Run({fno, recno, dayOf(data)});
    }
  }
  return sqlite3_exec(db, "COMMIT; PRAGMA cache_size = -32768; PRAGMA wal_autocheckpoint = 1000;", nullptr, nullptr,
                      nullptr) == SQLITE_OK;
}

}  // namespace bench
