// The term and word indexes on a PostgreSQL server answer exactly what the
// SQLite store answers: the same rows are filed in both, then generated
// term lookups, walks, term lists and word sub-trees (phrases, stems,
// proximities, AND, OR, NOT) are asked of both and compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/header.h"
#include "engine/src/index/words.h"
#include "engine/src/store/admin_store.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/schema.h"
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_index_sql.h"
#include "engine/src/store/server/pg_tables.h"
#include "engine/src/store/sqlite.h"
#include "tests/server/server_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace engine;
using testing_support::PgClusterEnvironment;
using testing_support::Session;

// Lists the tokens the cutter files for every word row written.
class ListeningWatcher final : public store::Db::WordRowWatcher {
 public:
  explicit ListeningWatcher(std::shared_ptr<const IndexWords> words) : words_(std::move(words)) {}
  void RowBegins() override {
    filed_.clear();
    words_->Listen(&filed_);
  }
  bool RowWritten(store::Db&, int64_t rowid, bool remove) override {
    words_->Listen(nullptr);
    std::string line = std::to_string(rowid) + (remove ? " -" : " +");
    for (const std::string& t : filed_) line += " " + t;
    rows.push_back(line);
    return true;
  }
  void Committed() override {}
  void RolledBack() override {}
  std::vector<std::string> rows;

 private:
  std::shared_ptr<const IndexWords> words_;
  std::vector<std::string> filed_;
};

class PgIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PG_CLUSTER();
    static std::atomic<int> serial{0};
    const std::string name = "pgindex_" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
    Session admin(PgClusterEnvironment::cluster()->conninfo());
    ASSERT_TRUE(admin.Exec("CREATE DATABASE " + name));
    store::ServerStub stub{PgClusterEnvironment::cluster()->conninfo(), 1, name};
    pg_ = store::PgDb::OpenServer(dir_.file("server.cba"), stub, store::Db::Mode::ReadWrite, pgErr_);
    ASSERT_TRUE(pg_) << Why();
    pg_->SetErrorSink(&pgErr_);
    // The record tables (the term lists read entries' texts from them) and
    // the index tables, as a new server textbase has them.
    ASSERT_TRUE(pg_->Exec(std::string(store::kPgRecordTables) + "CREATE TABLE sessions (session_id bigint PRIMARY KEY);" +
                          store::kPgIndexTables))
        << Why();
    sqlite_ = store::Db::Open(dir_.file("local.cba"), store::Db::Mode::Create, sqliteErr_);
    ASSERT_TRUE(sqlite_);
    sqlite_->SetErrorSink(&sqliteErr_);
    ASSERT_TRUE(store::createSchema(*sqlite_, store::FileKind::Textbase));

    header_.fields.resize(3);
    for (FLDDEF& f : header_.fields) f.indexFlags = IF_TERM | IF_WORD;
    header_.fields[1].indexFlags |= IF_STOP_WORDS;
    header_.stopWords = {"the"};
    for (store::Db* db : dbs()) {
      auto words = useWordCutter(*db, header_);
      ASSERT_TRUE(words);
      ASSERT_TRUE(store::wordTablesEnsure(*db));
      watchers_.push_back(std::make_unique<ListeningWatcher>(words));
      db->SetWordRowWatcher(watchers_.back().get());
      visible_.push_back([](int32_t recno, bool& v) {
        v = recno % 3 != 0;
        return true;
      });
      db->UseRecordVisible(visible_.back());
    }
  }

  // The writes of records in savepoints of one outer transaction: a write
  // batch's group, else a Txn (below).
  void WriteInSavepoints(bool group);

  // The server's error, for a failing test's message.
  std::string Why() const { return pgErr_.text + " " + pgErr_.arg1.text() + " " + pgErr_.arg2.text(); }
  std::vector<store::Db*> dbs() { return {sqlite_.get(), pg_.get()}; }
  // Runs `fn` on both back ends and expects the same answer.
  template <typename Fn>
  void Same(const std::string& what, Fn fn) {
    auto a = fn(*sqlite_), b = fn(*pg_);
    EXPECT_EQ(a, b) << what << "\n" << Why();
  }
  void PutValue(int32_t recno, uint16_t fno, const std::string& data, bool pending) {
    EXPECT_TRUE(store::Query(store::SqliteDb::Of(*sqlite_),
                             pending ? "INSERT OR REPLACE INTO pending_values VALUES (?, ?, ?)"
                                     : "INSERT OR REPLACE INTO field_values VALUES (?, ?, ?)")
                    .Bind(1, recno)
                    .Bind(2, fno)
                    .Bind(3, data)
                    .Run());
    EXPECT_TRUE(pg_->Run(pending ? "INSERT INTO pending_values VALUES ($1, $2, $3::bytea) "
                                   "ON CONFLICT (recno, fno) DO UPDATE SET data = $3::bytea"
                                 : "INSERT INTO record_values VALUES ($1, array_fill(NULL::bytea, ARRAY[$2::integer - 1]) "
                                   "|| $3::bytea) ON CONFLICT (recno) DO UPDATE SET vals[$2] = $3::bytea",
                         {std::to_string(recno), std::to_string(fno), store::PgDb::Bytea(data)}));
  }

  testing_support::TempDir dir_;
  ERRORDESC pgErr_, sqliteErr_;
  std::unique_ptr<store::PgDb> pg_;
  std::unique_ptr<store::Db> sqlite_;
  CDBHeader header_;
  std::vector<std::unique_ptr<ListeningWatcher>> watchers_;
  std::vector<store::RecordVisible> visible_;
};

template <typename T>
std::vector<T> sorted(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v;
}

struct Entry {
  uint16_t fno;
  int32_t recno;
  uint32_t entry;
  std::string sortkey, fold, display;
};

std::string rowsText(const std::vector<store::TermRow>& rows) {
  std::string s;
  for (const auto& r : rows) s += store::PgDb::Bytea(r.sortkey) + "|" + r.text + "|" + std::to_string(r.records) + "\n";
  return s;
}

// Lookups, walks, lists and counts of the term index, on both back ends.
void compareTerms(const std::vector<std::string>& keys, const std::vector<std::string>& folds,
                  auto same) {
  using R = std::vector<int32_t>;
  for (uint16_t fno : {1, 2, 3}) {
    const std::string f = std::to_string(fno);
    same("all " + f, [&](store::Db& db) {
      R out;
      EXPECT_TRUE(store::termAll(db, fno, [&](int32_t r) { out.push_back(r); }));
      return sorted(out);
    });
    for (const std::string& fold : folds) {
      for (bool prefix : {false, true})
        same("match " + fold + f, [&](store::Db& db) {
          std::vector<std::pair<int32_t, uint32_t>> out;
          EXPECT_TRUE(store::termMatchEntries(db, fno, fold, prefix, [&](int32_t r, uint32_t e) { out.push_back({r, e}); }));
          R recnos;
          EXPECT_TRUE(store::termMatch(db, fno, fold, prefix, [&](int32_t r) { recnos.push_back(r); }));
          return std::make_pair(sorted(out), sorted(recnos));
        });
      same("other " + fold + f, [&](store::Db& db) {
        R out;
        EXPECT_TRUE(store::termOther(db, fno, fold, [&](int32_t r) { out.push_back(r); }));
        return sorted(out);
      });
    }
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string& key = keys[i];
      const std::string& to = keys[(i * 7 + 3) % keys.size()];
      same("range " + f, [&](store::Db& db) {
        R open, closed;
        EXPECT_TRUE(store::termRange(db, fno, key, "", [&](int32_t r) { open.push_back(r); }));
        EXPECT_TRUE(store::termRange(db, fno, key, to, [&](int32_t r) { closed.push_back(r); }));
        return std::make_pair(sorted(open), sorted(closed));
      });
      for (bool visibleOnly : {false, true}) {
        same("keys before " + f, [&](store::Db& db) {
          int64_t n = -1;
          EXPECT_TRUE(store::termKeysBefore(db, fno, key, n, visibleOnly));
          return n;
        });
        for (bool inclusive : {false, true})
          for (bool backward : {false, true})
            for (int32_t limit : {0, 1, 3, -1})
              same("rows " + f + " " + std::to_string(inclusive) + std::to_string(backward) + std::to_string(limit) +
                       std::to_string(visibleOnly),
                   [&](store::Db& db) {
                     std::vector<store::TermRow> out;
                     EXPECT_TRUE(store::termRows(db, fno, key, inclusive, backward, limit, out, visibleOnly));
                     return rowsText(out);
                   });
      }
    }
    for (bool visibleOnly : {false, true})
      same("key count " + f, [&](store::Db& db) {
        int64_t n = -1;
        EXPECT_TRUE(store::termKeyCount(db, fno, n, visibleOnly));
        return n;
      });
    same("keys at " + f, [&](store::Db& db) {
      std::vector<std::string> out;
      for (int64_t p = -1; p < 40; ++p) {
        std::string key = "x";
        EXPECT_TRUE(store::termKeyAt(db, fno, p, key));
        out.push_back(key);
      }
      return out;
    });
    for (bool withoutKeys : {false, true})
      same("walk " + f, [&](store::Db& db) {
        std::vector<std::tuple<int32_t, uint32_t, bool>> out;
        store::TermWalk walk(db, fno, withoutKeys);
        int32_t r;
        uint32_t e;
        bool k;
        while (walk.Next(r, e, k)) out.emplace_back(r, e, k);
        EXPECT_FALSE(walk.Failed());
        return out;
      });
    same("by record " + f, [&](store::Db& db) {
      std::vector<std::string> out;
      EXPECT_TRUE(store::termKeysByRecord(db, fno, [&](int32_t r, uint32_t e, std::string_view k) {
        out.push_back(std::to_string(r) + "/" + std::to_string(e) + "/" + std::string(k));
      }));
      EXPECT_TRUE(store::termEntries(db, fno, [&](int32_t r, uint32_t e, std::string_view k, std::string_view fd) {
        out.push_back(std::to_string(r) + "/" + std::to_string(e) + "/" + std::string(k) + "/" + std::string(fd));
      }));
      return out;
    });
  }
}

TEST_F(PgIndex, TermLookupsWalksAndListsAnswerAsTheSqliteStore) {
  std::mt19937 rng(7);
  // Keys of bytes a text collation would order otherwise (high bytes,
  // bytes of one value with other lengths), folds with characters of
  // several bytes.
  const std::vector<std::string> keys = {std::string("\x01", 1), "A", "Ab", "a", "b\x80", "b\xFF", "\xC3\xA9",
                                         std::string("\x01\x00\x02", 3), "zz", "Z"};
  const std::vector<std::string> folds = {"apple", "app", "\xC3\xA9t\xC3\xA9", "\xC3\xA9", "zebra", "a'b\\c", ""};
  std::vector<Entry> entries;
  for (int32_t recno = 1; recno <= 40; ++recno)
    for (uint16_t fno : {1, 2})
      for (uint32_t e = 0; e < rng() % 4; ++e) {
        const size_t k = rng() % keys.size();
        entries.push_back({fno, recno, e, keys[k], folds[k % folds.size()],
                             rng() % 3 ? "" : "shown \xC3(" + std::to_string(k)});
      }
  // Texts of the entries shown without a display: a pending value first.
  // Texts need not be UTF-8 (an import may bring any byte).
  for (int32_t recno = 1; recno <= 40; ++recno) {
    PutValue(recno, 1, "one\x1Ftw\xFFo\x1F" "three", false);
    if (recno % 5 == 0) PutValue(recno, 1, "kept\x1F" "before", true);
  }
  // Enough rows in field 3 that the walk reads several statements' worth.
  for (int32_t recno = 1; recno <= 2500; ++recno)
    for (uint32_t e = 0; e < 2; ++e)
      entries.push_back({3, recno, e, keys[(recno * 3 + e) % keys.size()], folds[recno % folds.size()], ""});
  for (store::Db* db : dbs()) {
    store::Txn txn(*db);
    for (const Entry& e : entries)
      ASSERT_TRUE(store::termAdd(*db, e.fno, e.recno, e.entry, e.sortkey, e.fold, e.display)) << Why();
    ASSERT_TRUE(txn.Commit());
  }
  const auto same = [&](const std::string& what, auto fn) { Same(what, fn); };
  compareTerms(keys, folds, same);

  // Removed by their keys, by their place (keys they no longer make), and
  // a whole field.
  for (store::Db* db : dbs()) {
    for (size_t i = 0; i < entries.size(); i += 3) {
      const Entry& e = entries[i];
      const bool stale = i % 2;
      ASSERT_TRUE(store::termRemoveEntry(*db, e.fno, e.recno, e.entry, stale ? "old" : e.sortkey,
                                         stale ? "old" : e.fold));
    }
    ASSERT_TRUE(store::termRemoveField(*db, 2));
  }
  compareTerms(keys, folds, same);
  EXPECT_FALSE(pgErr_.Pending()) << Why();
}

// Generated record texts and word sub-trees.
class WordMaker {
 public:
  explicit WordMaker(uint32_t seed) : rng_(seed) {}
  std::string Word() {
    static const char* const words[] = {"river", "winter", "garden", "house", "north", "boost.python", "python",
                                        "the", "canal", "o'neil", "back\\slash", "caf\xC3\xA9", "river"};
    return words[rng_() % std::size(words)];
  }
  std::string Text(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + Word();
    return s;
  }
  // A record's text: entries of fields 1 to 3, some fields with two.
  std::string Record() {
    std::string s;
    for (uint16_t fno = 1; fno <= 3; ++fno)
      for (unsigned e = rng_() % 3; e > 0; --e) s += store::wordIndexText(fno, Text(1 + static_cast<int>(rng_() % 6)));
    return s;
  }
  store::WordQueryPtr Phrase(uint16_t fno) {
    std::string text = Text(1 + static_cast<int>(rng_() % 3));
    const bool truncated = rng_() % 4 == 0;
    for (unsigned cut = truncated ? rng_() % 4 : 0; cut > 0 && text.size() > 1 && text.back() > 0; --cut) text.pop_back();
    return store::wordPhrase(fno, text, truncated);
  }
  store::WordQueryPtr Tree(int depth) {
    const uint16_t fno = static_cast<uint16_t>(1 + rng_() % 3);
    if (depth == 0 || rng_() % 3 == 0) {
      if (rng_() % 3) return Phrase(fno);
      return store::wordNear(fno, Phrase(fno), Phrase(fno), static_cast<uint16_t>(rng_() % 4));
    }
    const auto op = static_cast<store::WordQuery::Op>(2 + rng_() % 3);
    return store::wordJoin(op, Tree(depth - 1), Tree(depth - 1));
  }

 private:
  std::mt19937 rng_;
};

// A sub-tree as text, for a failing test's message.
std::string describe(const store::WordQuery& q) {
  switch (q.op) {
    case store::WordQuery::Op::Phrase:
      return std::to_string(q.fno) + ":\"" + q.text + (q.truncated ? "\"*" : "\"");
    case store::WordQuery::Op::Near:
      return "NEAR(" + describe(*q.a) + " " + describe(*q.b) + ", " + std::to_string(q.distance) + ")";
    default:
      return "(" + describe(*q.a) +
             (q.op == store::WordQuery::Op::And ? " AND " : q.op == store::WordQuery::Op::Or ? " OR " : " NOT ") +
             describe(*q.b) + ")";
  }
}

void compareWords(WordMaker& maker, auto same) {
  for (int i = 0; i < 400; ++i) {
    const store::WordQueryPtr q = maker.Tree(3);
    same("query " + describe(*q), [&](store::Db& db) {
      std::vector<int64_t> out;
      EXPECT_TRUE(store::wordMatch(db, *q, [&](int64_t r) { out.push_back(r); }));
      bool any = false;
      EXPECT_TRUE(store::wordMatchAny(db, *q, any));
      EXPECT_EQ(any, !out.empty());
      return out;
    });
  }
  for (const char* token : {"1:river", "2:the", "1:the", "3:boost", "3:boost.python", "2:o'neil", "1:back\\slash",
                            "3:caf\xC3\xA9", "1:nothing"})
    same(std::string("docs ") + token, [&](store::Db& db) {
      int32_t docs = -1;
      EXPECT_TRUE(store::wordDocs(db, token, docs));
      return docs;
    });
}

TEST_F(PgIndex, WordSubTreesFindWhatFts5FindsAsRowsChange) {
  WordMaker maker(11);
  std::vector<std::string> texts(80);
  for (size_t r = 1; r < texts.size(); ++r) texts[r] = maker.Record();
  for (store::Db* db : dbs())
    for (size_t r = 1; r < texts.size(); ++r)
      if (!texts[r].empty()) { ASSERT_TRUE(store::wordAdd(*db, static_cast<int64_t>(r), texts[r])) << Why(); }
  const auto same = [&](const std::string& what, auto fn) { Same(what, fn); };
  compareWords(maker, same);

  // Rows rewritten and removed, as the indexer does: the old text out,
  // the new one in.
  std::vector<std::string> now = texts;
  for (size_t r = 1; r < now.size(); r += 2) now[r] = r % 3 ? maker.Record() : "";
  for (store::Db* db : dbs())
    for (size_t r = 1; r < now.size(); r += 2) {
      if (!texts[r].empty()) { ASSERT_TRUE(store::wordRemove(*db, static_cast<int64_t>(r), texts[r])) << Why(); }
      if (!now[r].empty()) { ASSERT_TRUE(store::wordAdd(*db, static_cast<int64_t>(r), now[r])) << Why(); }
    }
  compareWords(maker, same);
  EXPECT_EQ(watchers_[0]->rows, watchers_[1]->rows);
  ASSERT_FALSE(watchers_[1]->rows.empty());
  EXPECT_NE(watchers_[1]->rows.front().find("1:"), std::string::npos);

  for (store::Db* db : dbs()) ASSERT_TRUE(store::wordRemoveAll(*db));
  compareWords(maker, same);
  EXPECT_FALSE(pgErr_.Pending()) << Why();
}

TEST_F(PgIndex, ProximityCountsPlacesAsFts5Does) {
  // Phrases that overlap, stand at one place (a joined word and its
  // parts), or lie a given number of words apart, either way round.
  const std::string text = store::wordIndexText(1, "north river garden boost.python house winter canal river") +
                           store::wordIndexText(1, "garden north");
  for (store::Db* db : dbs()) ASSERT_TRUE(store::wordAdd(*db, 5, text));
  const char* const phrases[] = {"river", "north river", "river garden", "boost", "python", "boost.python",
                                 "garden boost", "house", "canal river", "garden north", "winter", "north",
                                 "river garden boost"};
  for (const char* a : phrases)
    for (const char* b : phrases)
      for (uint16_t d : {0, 1, 2, 5})
        for (bool truncated : {false, true}) {
          const auto q = store::wordNear(1, store::wordPhrase(1, a, truncated), store::wordPhrase(1, b, false), d);
          Same(std::string(a) + " / " + b + " " + std::to_string(d), [&](store::Db& db) {
            std::vector<int64_t> out;
            EXPECT_TRUE(store::wordMatch(db, *q, [&](int64_t r) { out.push_back(r); }));
            return out;
          });
        }
  EXPECT_FALSE(pgErr_.Pending()) << Why();
}

TEST_F(PgIndex, WordListsAnswerAsTheSqliteStore) {
  const std::vector<std::pair<std::string, std::string>> words = {
      {"apple", "a"}, {"b\xC3\xA9\xFE", std::string("b\x00", 2)}, {"zed", "\xFF"}, {"it's", "i"}, {"x", "\x80"}};
  for (store::Db* db : dbs()) {
    for (uint16_t fno : {1, 2})
      for (const auto& [w, k] : words) ASSERT_TRUE(store::wordListAdd(*db, fno, w, k));
    ASSERT_TRUE(store::wordListAdd(*db, 1, "apple", "a"));  // twice: kept once
    ASSERT_TRUE(store::wordListRemove(*db, 1, "zed"));
    ASSERT_TRUE(store::wordListRemoveField(*db, 2));
  }
  for (uint16_t fno : {1, 2})
    Same("word list " + std::to_string(fno), [&](store::Db& db) {
      std::vector<std::string> out;
      int64_t n = -1;
      EXPECT_TRUE(store::wordCount(db, fno, n));
      out.push_back(std::to_string(n));
      for (const auto& [w, k] : words) {
        EXPECT_TRUE(store::wordsBefore(db, fno, k, n));
        out.push_back(std::to_string(n));
        for (bool inclusive : {false, true})
          for (bool backward : {false, true}) {
            std::vector<store::WordRow> rows;
            EXPECT_TRUE(store::wordRows(db, fno, k, inclusive, backward, 2, rows));
            for (const auto& r : rows) out.push_back(store::PgDb::Bytea(r.sortkey) + r.word);
          }
      }
      for (int64_t p = 0; p < 6; ++p) {
        std::string key;
        EXPECT_TRUE(store::wordKeyAt(db, fno, p, key));
        out.push_back(key);
      }
      return out;
    });
  EXPECT_FALSE(pgErr_.Pending()) << Why();
}

}  // namespace

namespace {

// Records written in savepoints of one transaction, some rolled back, some
// written twice, some reading the indexes midway (which writes the rows
// held so far inside the savepoint); what the transaction commits is what
// the SQLite store's commits.
void PgIndex::WriteInSavepoints(bool group) {
  WordMaker maker(5);
  struct Write {
    int32_t recno;
    std::string text;                   // the record's word text
    std::vector<std::string> keys;      // its entries' keys (field 1), folds alike
    bool read, rollback;
  };
  std::vector<Write> writes;
  std::mt19937 rng(3);
  for (int i = 0; i < 120; ++i) {
    Write w{static_cast<int32_t>(1 + rng() % 50), maker.Record(), {}, rng() % 6 == 0, rng() % 5 == 0};
    for (unsigned n = rng() % 3; n > 0; --n) w.keys.push_back(maker.Word());
    writes.push_back(std::move(w));
  }
  for (store::Db* db : dbs()) {
    // What each record holds as committed in the group.
    std::map<int32_t, const Write*> now;
    std::optional<store::Txn> outer;
    if (group) ASSERT_TRUE(db->BeginGroup());
    else ASSERT_TRUE(outer.emplace(*db).Ok());
    for (const Write& w : writes) {
      ASSERT_TRUE(store::termWriteHeldOf(*db, w.recno)) << Why();
      store::Txn txn(*db);
      ASSERT_TRUE(txn.Ok());
      const Write* was = now.count(w.recno) ? now[w.recno] : nullptr;
      if (was) {
        for (uint32_t e = 0; e < was->keys.size(); ++e)
          ASSERT_TRUE(store::termRemoveEntry(*db, 1, w.recno, e, was->keys[e], was->keys[e])) << Why();
        ASSERT_TRUE(store::wordRemove(*db, w.recno, was->text)) << Why();
      }
      for (uint32_t e = 0; e < w.keys.size(); ++e) {
        ASSERT_TRUE(store::termAdd(*db, 1, w.recno, e, w.keys[e], w.keys[e], "")) << Why();
        ASSERT_TRUE(store::wordListAdd(*db, 1 + e % 2, w.keys[e], w.keys[e])) << Why();
      }
      if (w.recno % 9 == 0 && !w.keys.empty()) {
        ASSERT_TRUE(store::wordListRemove(*db, 1, w.keys[0])) << Why();
      }
      ASSERT_TRUE(store::wordAdd(*db, w.recno, w.text)) << Why();
      if (w.read) {
        // The rows held so far, this record's among them, are read.
        std::vector<int32_t> found;
        ASSERT_TRUE(store::termAll(*db, 1, [&](int32_t r) { found.push_back(r); })) << Why();
        EXPECT_EQ(w.keys.empty(), std::find(found.begin(), found.end(), w.recno) == found.end());
        bool any = false;
        ASSERT_TRUE(store::wordMatchAny(*db, *store::wordPhrase(1, "river", false), any)) << Why();
      }
      if (!w.rollback) {
        ASSERT_TRUE(txn.Commit()) << Why();
        now[w.recno] = &w;
      }
    }
    ASSERT_TRUE(group ? db->CommitGroup() : outer->Commit()) << Why();
  }
  const auto same = [&](const std::string& what, auto fn) { Same(what, fn); };
  std::vector<std::string> keys, folds;
  for (const char* w : {"river", "winter", "garden", "house", "north", "boost.python", "python", "the", "canal"}) {
    keys.push_back(w);
    folds.push_back(w);
  }
  compareTerms(keys, folds, same);
  compareWords(maker, same);
  for (uint16_t fno : {1, 2})
    same("word list " + std::to_string(fno), [&](store::Db& db) {
      std::vector<std::string> out;
      std::vector<store::WordRow> rows;
      EXPECT_TRUE(store::wordRows(db, fno, "", true, false, -1, rows));
      for (const auto& r : rows) out.push_back(r.word);
      return out;
    });
  EXPECT_FALSE(pgErr_.Pending()) << Why();
}

TEST_F(PgIndex, AGroupHoldsItsRowsAndSavepointsTakeThemBack) { WriteInSavepoints(true); }

// A Txn holds its term rows and list words until its next statement: every
// read inside it sees them, the server's own tables' readers too, and its
// rollback leaves nothing of them.
TEST_F(PgIndex, ATxnHoldsItsRowsAndSavepointsTakeThemBack) {
  WriteInSavepoints(false);
  int64_t keysBefore = 0, folds = 0;
  ASSERT_TRUE(store::termTableCounts(*pg_, 1, keysBefore, folds)) << Why();
  for (store::Db* db : dbs()) {
    store::Txn txn(*db);
    ASSERT_TRUE(txn.Ok());
    ASSERT_TRUE(store::termAdd(*db, 1, 77, 0, "zz gone", "zz gone", "")) << Why();
    ASSERT_TRUE(store::wordListAdd(*db, 1, "zzgone", "zzgone")) << Why();
    std::string text;
    store::appendWordIndexText(1, "zzgone", text);
    ASSERT_TRUE(store::wordAdd(*db, 77, text)) << Why();
    bool any = false;
    ASSERT_TRUE(store::wordMatchAny(*db, *store::wordPhrase(1, "zzgone", false), any)) << Why();
    EXPECT_TRUE(any);
    std::vector<int32_t> found;
    ASSERT_TRUE(store::termMatch(*db, 1, "zz gone", false, [&](int32_t r) { found.push_back(r); })) << Why();
    EXPECT_EQ(found, std::vector<int32_t>{77});
    std::vector<store::WordRow> rows;
    ASSERT_TRUE(store::wordRows(*db, 1, "zzgone", true, false, 1, rows)) << Why();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].word, "zzgone");
    if (db == pg_.get()) {
      // A row held since the last statement, read by a statement of no
      // index family.
      ASSERT_TRUE(store::termAdd(*db, 1, 78, 0, "zz gone too", "zz gone too", "")) << Why();
      int64_t keys = 0;
      ASSERT_TRUE(store::termTableCounts(*db, 1, keys, folds)) << Why();
      EXPECT_EQ(keys, keysBefore + 2);
    }
  }  // rolled back
  for (store::Db* db : dbs()) {
    std::vector<int32_t> found;
    ASSERT_TRUE(store::termMatch(*db, 1, "zz gone", true, [&](int32_t r) { found.push_back(r); })) << Why();
    EXPECT_TRUE(found.empty());
    std::vector<store::WordRow> rows;
    ASSERT_TRUE(store::wordRows(*db, 1, "zzgone", true, false, 1, rows)) << Why();
    EXPECT_TRUE(rows.empty() || rows[0].word != "zzgone");
    bool any = true;
    ASSERT_TRUE(store::wordMatchAny(*db, *store::wordPhrase(1, "zzgone", false), any)) << Why();
    EXPECT_FALSE(any);
  }
  int64_t keys = 0;
  ASSERT_TRUE(store::termTableCounts(*pg_, 1, keys, folds)) << Why();
  EXPECT_EQ(keys, keysBefore);
  for (int slot = 0; slot < store::PgDb::kHeldSlots; ++slot)
    EXPECT_TRUE(pg_->Held(static_cast<store::PgDb::HeldSlot>(slot)).empty());
  EXPECT_FALSE(pgErr_.Pending()) << Why();
}

// The tsvector a record's text is stored as, for texts that stress its
// literal: quotes and backslashes in words, a word at many places (past a
// lexeme's 256 and tsvector's last place, where places fall together),
// long words, non-ASCII, entry boundaries far in. The oracle
// files each lexeme with its set of places, cut by the same cutter, and
// the server compares the two as tsvectors.
TEST_F(PgIndex, AStoredWordVectorHoldsEachLexemeWithItsPlaces) {
  struct Oracle {
    std::map<std::string, std::set<int>> places;
    int at = -1;
  };
  const auto token = [](void* context, std::string_view t, size_t, size_t, bool colocated) {
    auto* o = static_cast<Oracle*>(context);
    if (!colocated || o->at < 0) ++o->at;
    const int place = std::min(o->at + 1, 16383);
    // An entry boundary's lexeme names its place's run of 256.
    o->places[std::string(t) + (t == "\x1D" ? std::to_string(place / 256) : "")].insert(place);
    return 0;
  };
  std::string many;
  for (int i = 0; i < 17000; ++i) many += i % 3 ? "again " : "w" + std::to_string(i % 50) + " ";
  // Each text's entries, each filed as the indexer files an entry (the
  // boundary between two of them takes a place).
  const std::vector<std::vector<std::string>> texts = {
      {"it's o'clock 'quoted' \"double\" back\\slash a\\\\b end\\ \\'both'\\", "'tw'o'"},
      {"word word word word word"},
      {"one two", many, "after many", "last"},
      {std::string(200, 'q') + " " + std::string(120, 'z') + "y tail"},
      {"Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E na\xC3\xAFve caf\xC3\xA9 CAF\xC3\x89 boost.python",
       "\xD0\xBC\xD0\xB8\xD1\x80 caf\xC3\xA9"},
  };
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string text;
    for (const std::string& entry : texts[i]) store::appendWordIndexText(static_cast<uint16_t>(i % 3), entry, text);
    const int64_t rowid = static_cast<int64_t>(i) + 1;
    ASSERT_TRUE(store::wordAdd(*pg_, rowid, text)) << Why();
    Oracle oracle;
    ASSERT_EQ(pg_->Cutter()->Cut(text, true, token, &oracle), 0);
    std::string expected;
    for (const auto& [lexeme, places] : oracle.places) {
      if (!expected.empty()) expected += ' ';
      expected += '\'';
      for (char c : lexeme) {
        if (c == '\'' || c == '\\') expected += c;
        expected += c;
      }
      expected += '\'';
      char sep = ':';
      for (int p : places) expected += sep + std::to_string(p), sep = ',';
    }
    pg::Result r;
    ASSERT_TRUE(pg_->Run("SELECT vec = $2::tsvector, vec::text, $2::tsvector::text FROM words WHERE rowid = $1",
                         {std::to_string(rowid), expected}, &r))
        << Why();
    ASSERT_EQ(r.Rows(), 1) << i;
    EXPECT_TRUE(r.Bool(0, 0)) << "text " << i << "\nstored   " << r.Text(0, 1).substr(0, 400) << "\nexpected "
                              << r.Text(0, 2).substr(0, 400);
  }
  EXPECT_FALSE(pgErr_.Pending()) << Why();
}

// A new record's first word row goes in as it is; a second row of it in
// the same write (after a statement that sent the first) and one written
// later merge with it, as on SQLite.
TEST_F(PgIndex, ANewRecordsFirstWordRowGoesInAndLaterRowsMergeWithIt) {
  const auto text = [](uint16_t fno, const char* word) {
    std::string out;
    store::appendWordIndexText(fno, word, out);
    return out;
  };
  for (store::Db* db : dbs()) {
    int32_t recno = 0;
    {
      store::Txn txn(*db);
      ASSERT_TRUE(txn.Ok());
      ASSERT_TRUE(store::newRecord(*db, RS_ACTIVE, 1000, recno)) << Why();
      ASSERT_TRUE(store::wordAdd(*db, recno, text(1, "alpha"))) << Why();
      bool any = false;
      ASSERT_TRUE(store::wordMatchAny(*db, *store::wordPhrase(1, "alpha", false), any)) << Why();
      EXPECT_TRUE(any);
      ASSERT_TRUE(store::wordAdd(*db, recno, text(2, "beta"))) << Why();
      ASSERT_TRUE(txn.Commit()) << Why();
    }
    {
      store::Txn txn(*db);
      ASSERT_TRUE(txn.Ok());
      ASSERT_TRUE(store::wordAdd(*db, recno, text(1, "gamma"))) << Why();
      ASSERT_TRUE(txn.Commit()) << Why();
    }
    for (const auto& [fno, word] : {std::pair<uint16_t, const char*>{1, "alpha"}, {2, "beta"}, {1, "gamma"}}) {
      std::vector<int32_t> found;
      ASSERT_TRUE(store::wordMatch(*db, *store::wordPhrase(fno, word, false),
                                   [&](int64_t r) { found.push_back(static_cast<int32_t>(r)); }))
          << Why();
      EXPECT_EQ(found, std::vector<int32_t>{recno}) << word;
    }
  }
  EXPECT_FALSE(pgErr_.Pending()) << Why();
}

// A walk of a field longer than one of its statements reads: what meets
// it midway (a write on its connection, the connection lost, the walk left
// before its end) leaves its answer as each statement's own read gives it
// and the connection free for what comes after.
TEST_F(PgIndex, AWalkMidwayMeetsWritesLossesAndItsEnd) {
  const auto key = [](uint32_t n) {
    return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                       static_cast<char>(n)};
  };
  // Even keys 0, 2, ... in recno order reversed, so that key order is not
  // the table's; more rows than the walk's first statement reads.
  constexpr uint32_t kRows = store::pgindex::kWalkFirstRows + 10000;
  constexpr uint32_t kLate = kRows - 1000;  // a write midway adds a key just after this row's
  constexpr int32_t kBefore = kRows + 1, kAfter = kRows + 2;  // the records a write adds midway
  std::string copy;
  for (uint32_t i = 0; i < kRows; ++i)
    copy += "1\t" + store::PgDb::Bytea(key(2 * i)).replace(0, 1, "\\\\") + "\t" + std::to_string(kRows - i) +
            "\t0\t\\\\x\t\\\\x\n";
  {
    std::string why;
    auto& conn = pg_->Conn();
    ASSERT_TRUE(conn.CopyInBegin("COPY term_keys FROM STDIN", why)) << why;
    ASSERT_TRUE(conn.CopyInPut(copy.data(), static_cast<int>(copy.size()), why)) << why;
    ASSERT_TRUE(conn.CopyInEnd(why)) << why;
  }
  // Two statements apart in time start apart only outside a transaction.
  const auto outsideTransaction = [&] {
    pg::Result a, b;
    EXPECT_TRUE(pg_->Run("SELECT transaction_timestamp()::text", {}, &a)) << Why();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(pg_->Run("SELECT transaction_timestamp()::text", {}, &b)) << Why();
    return a.Rows() == 1 && b.Rows() == 1 && a.Text(0, 0) != b.Text(0, 0);
  };
  enum Midway { kNothing, kWrite, kTxnWrite, kLost, kLeft, kInSnapshot };
  for (Midway midway : {kNothing, kWrite, kTxnWrite, kLost, kLeft, kInSnapshot})
  for (bool withoutKeys : {false, true}) {
    SCOPED_TRACE(std::to_string(midway) + (withoutKeys ? " without keys" : ""));
    std::optional<store::ReadScope> snapshot;
    if (midway == kInSnapshot) snapshot.emplace(*pg_);
    std::vector<uint32_t> keys;  // the keys read, as numbers (every one new)
    {
      store::TermWalk walk(*pg_, 1, withoutKeys);
      int32_t recno;
      uint32_t entry;
      bool newKey;
      while (walk.Next(recno, entry, newKey)) {
        EXPECT_TRUE(newKey);
        keys.push_back(recno == kBefore ? 1
                       : recno == kAfter ? 2 * kLate + 1
                                         : 2 * (kRows - static_cast<uint32_t>(recno)));
        if (keys.size() != 2000) continue;  // inside the walk's first statement's rows
        if (midway == kWrite || midway == kTxnWrite) {
          // One key before the walk's place, one after it: only the later
          // one is read, as the next statement of the walk finds it.
          std::optional<store::Txn> txn;
          if (midway == kTxnWrite) txn.emplace(*pg_);
          ASSERT_TRUE(store::termAdd(*pg_, 1, kBefore, 0, key(1), "a", "")) << Why();
          ASSERT_TRUE(store::termAdd(*pg_, 1, kAfter, 0, key(2 * kLate + 1), "b", "")) << Why();
          if (txn) { ASSERT_TRUE(txn->Commit()) << Why(); }
        } else if (midway == kLost) {
          Session admin(PgClusterEnvironment::cluster()->conninfo());
          const std::string others = "FROM pg_stat_activity WHERE datname = '" + pg_->Stub().database +
                                     "' AND pid <> pg_backend_pid()";
          admin.Exec("SELECT pg_terminate_backend(pid) " + others);
          // Gone before the walk's first FETCH, which then finds no connection.
          for (int wait = 0; wait < 500 && admin.Scalar("SELECT count(*) " + others) != "0"; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else if (midway == kLeft) {
          break;
        }
      }
      // A walk without keys cannot know where it stood once its snapshot
      // went with its connection: it fails after the rows it had.
      const bool fails = midway == kLost && withoutKeys;
      EXPECT_EQ(walk.Failed(), fails) << Why();
      EXPECT_EQ(pgErr_.Pending(), fails) << Why();
      pgErr_.Clear();
    }
    snapshot.reset();
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < kRows; ++i) expected.push_back(2 * i);
    const bool wrote = midway == kWrite || midway == kTxnWrite;
    if (wrote) expected.insert(expected.begin() + kLate + 1, 2 * kLate + 1);
    if (midway == kLeft) expected.resize(2000);
    if (midway == kLost && withoutKeys) expected.resize(store::pgindex::kWalkFirstRows);  // the first statement's rows
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(outsideTransaction());
    if (wrote) {
      ASSERT_TRUE(store::termRemoveEntry(*pg_, 1, kBefore, 0, key(1), "a")) << Why();
      ASSERT_TRUE(store::termRemoveEntry(*pg_, 1, kAfter, 0, key(2 * kLate + 1), "b")) << Why();
    }
  }
  EXPECT_FALSE(pgErr_.Pending()) << Why();
}

// A walk that reads no keys learns where a FETCH ended only when it must
// carry on by keyset, in the cursor's snapshot. After its connection was
// lost that snapshot is gone, and the row it stopped at may be filed anew
// or gone (here: deleted): it fails rather than carry on from somewhere
// else. A walk with keys has the key already and carries on after it.
TEST_F(PgIndex, AWalkWithoutKeysFailsWhereItsConnectionWentAndOneWithKeysCarriesOn) {
  // Keys in record order: the walk's first statement ends on the record of
  // its number of rows.
  constexpr int32_t kRows = static_cast<int32_t>(store::pgindex::kWalkFirstRows) + 1000;
  for (bool withoutKeys : {false, true}) {
    SCOPED_TRACE(withoutKeys ? "without keys" : "with keys");
    const int32_t kEnd =
        static_cast<int32_t>(withoutKeys ? store::pgindex::kWalkFirstRows : store::pgindex::kWalkFirstRowsWithKeys);
    ASSERT_TRUE(pg_->Exec("DELETE FROM term_keys; INSERT INTO term_keys SELECT 1, int4send(g), g, 0, ''::bytea, ''::bytea "
                          "FROM generate_series(1, " + std::to_string(kRows) + ") g"))
        << Why();
    std::vector<int32_t> read;
    bool failed = false;
    {
      store::TermWalk walk(*pg_, 1, withoutKeys);
      int32_t recno;
      uint32_t entry;
      bool newKey;
      while (walk.Next(recno, entry, newKey)) {
        read.push_back(recno);
        if (read.size() != 100) continue;
        Session admin(PgClusterEnvironment::cluster()->conninfo(pg_->Stub().database));
        const std::string others =
            "FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()";
        admin.Exec("SELECT pg_terminate_backend(pid) " + others);
        // Gone before the walk's next FETCH, which then finds no connection.
        for (int wait = 0; wait < 500 && admin.Scalar("SELECT count(*) " + others) != "0"; ++wait)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        admin.Exec("DELETE FROM term_keys WHERE recno = " + std::to_string(kEnd));
      }
      failed = walk.Failed();
    }
    std::vector<int32_t> expected;
    for (int32_t r = 1; r <= (withoutKeys ? kEnd : kRows); ++r) expected.push_back(r);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(failed, withoutKeys);
    EXPECT_EQ(pgErr_.Pending(), withoutKeys) << Why();
    pgErr_.Clear();
  }
}

// The cursor sends a row's record and entry as one value: the highest
// record numbers and entries come back as they were filed.
TEST_F(PgIndex, AWalkGivesRecordsAndEntriesAtTheirLimits) {
  ASSERT_TRUE(pg_->Exec("INSERT INTO term_keys VALUES (1, '\\x01', 1, 4294967295, '', ''), (1, '\\x02', 2147483647, 0, '', ''), "
                        "(1, '\\x02', 2147483647, 2147483648, '', ''), (1, '\\x03', 1, 0, '', '')"))
      << Why();
  const std::vector<std::pair<int32_t, uint32_t>> expected = {
      {1, 4294967295u}, {2147483647, 0}, {2147483647, 2147483648u}, {1, 0}};
  for (bool withoutKeys : {false, true}) {
    store::TermWalk walk(*pg_, 1, withoutKeys);
    std::vector<std::pair<int32_t, uint32_t>> read;
    int32_t recno;
    uint32_t entry;
    bool newKey;
    while (walk.Next(recno, entry, newKey)) read.emplace_back(recno, entry);
    EXPECT_FALSE(walk.Failed()) << Why();
    EXPECT_EQ(read, expected) << (withoutKeys ? "without keys" : "with keys");
  }
}

}  // namespace
