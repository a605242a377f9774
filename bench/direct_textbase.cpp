// Benchmarks: the plain program's database made and loaded (see
// direct_textbase.h).
#include "bench/direct_textbase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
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

// One prepared statement; every step is checked.
class Statement {
 public:
  Statement(const std::string& sql, sqlite3* db) { ok_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &s_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* operator*() const { return s_; }
  bool Step() {
    ok_ = ok_ && sqlite3_step(s_) == SQLITE_DONE;
    sqlite3_reset(s_);
    return ok_;
  }
  bool ok() const { return ok_; }

 private:
  sqlite3_stmt* s_ = nullptr;
  bool ok_ = false;
};

}  // namespace

bool loadDirect(sqlite3* db, size_t count, Shape shape) {
  std::string schema =
      "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA temp_store = MEMORY;"
      "PRAGMA cache_size = -32768;"
      "CREATE TABLE records (recno INTEGER PRIMARY KEY";
  for (uint16_t f = 1; f <= kLastField; ++f) schema += ", f" + std::to_string(f);
  schema +=
      ");"
      "CREATE TABLE terms (fno INTEGER, term TEXT, recno INTEGER, PRIMARY KEY (fno, term, recno)) WITHOUT ROWID;";
  for (const char* table : kDirectWordTables)
    schema += "CREATE VIRTUAL TABLE w_" + std::string(table) +
              " USING fts5 (text, content = '', tokenize = 'unicode61 remove_diacritics 2');";
  if (sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  std::string insert = "INSERT INTO records VALUES (?";
  for (uint16_t f = 1; f <= kLastField; ++f) insert += ", ?";
  Statement record(insert + ")", db);
  Statement term("INSERT OR IGNORE INTO terms (fno, term, recno) VALUES (?, ?, ?)", db);
  std::vector<std::unique_ptr<Statement>> words;
  for (const char* table : kDirectWordTables)
    words.push_back(
        std::make_unique<Statement>("INSERT INTO w_" + std::string(table) + " (rowid, text) VALUES (?, ?)", db));
  std::string lowered, text;
  const std::vector<Record>& all = records(count, shape);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (size_t i = 0; i < count; ++i) {
    const int64_t recno = static_cast<int64_t>(i) + 1;
    sqlite3_clear_bindings(*record);
    sqlite3_bind_int64(*record, 1, recno);
    for (const auto& [fno, data] : all[i]) {
      if (fno < 1 || fno > kLastField) continue;
      const int column = fno + 1;
      if (fno == kYearField)
        sqlite3_bind_int64(*record, column, std::atoll(data.c_str()));
      else if (fno == kAcquiredField)
        sqlite3_bind_int64(*record, column, dayOf(data));
      else
        sqlite3_bind_text(*record, column, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
      if (termText(fno))
        for (std::string_view entry : entriesOf(data)) {
          lowered.assign(entry);
          for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          sqlite3_bind_int(*term, 1, fno);
          sqlite3_bind_text(*term, 2, lowered.data(), static_cast<int>(lowered.size()), SQLITE_STATIC);
          sqlite3_bind_int64(*term, 3, recno);
          term.Step();
        }
      for (size_t c = 0; c < std::size(kDirectWordFields); ++c)
        if (kDirectWordFields[c] == fno) {
          text = data;
          std::replace(text.begin(), text.end(), '\x1F', '\n');
          sqlite3_bind_int64(**words[c], 1, recno);
          sqlite3_bind_text(**words[c], 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
          words[c]->Step();
        }
    }
    record.Step();
  }
  bool ok = record.ok() && term.ok();
  for (const auto& w : words) ok = ok && w->ok();
  if (!ok) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  const std::string indexes = "CREATE INDEX records_title ON records (f" + std::to_string(kTitleField) +
                              "); CREATE INDEX records_year ON records (f" + std::to_string(kYearField) +
                              "); CREATE INDEX records_acquired ON records (f" + std::to_string(kAcquiredField) +
                              "); COMMIT;";
  return sqlite3_exec(db, indexes.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace bench
