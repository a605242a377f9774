// Express loading into a textbase on a server: records, term rows and word
// rows go in by COPY, a group of "Maximum records to buffer" records at a
// time, and the load tells its phases. What it leaves reads back, and
// answers queries, exactly as what a plain import leaves; a load cut off
// by the server keeps whole groups only.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/import.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/server.h"
#include "engine/server_files.h"
#include "engine/src/store/server/pg_index_sql.h"
#include "engine/textbase.h"
#include "tests/engine/textbase_fixture.h"
#include "tests/server/server_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::kBooksDefinition;
using testing_support::PgClusterEnvironment;
using testing_support::Session;
using testing_support::TextbaseFixture;

constexpr int kRecords = 620;

// Record i of the input: words that the queries below tell apart.
std::string Title(int i) { return "Record " + std::to_string(10000 + i) + (i % 3 ? " river garden" : " winter"); }

class ServerExpressLoad : public testing_support::ServerTest {
 protected:
  void SetUp() override {
    testing_support::ServerTest::SetUp();
    if (IsSkipped()) return;
    file_ = folder() + "books.txt";
    std::ofstream out(file_, std::ios::binary);
    for (int i = 0; i < kRecords; ++i) {
      out << "Title=" << Title(i) << "\r\nAuthor=Author " << i % 7 << "\r\n";
      if (i % 2) out << "Author=Second, Ann\r\n";
      out << "Year=" << 1700 + i % 300 << "\r\nNotes=note " << i << " \xC3\xA9t\xC3\xA9 'quoted'; \\ back\r\n$\r\n";
    }
  }
  std::string folder() const { return dir_.path().string() + "/"; }

  // Makes the books structure as textbase `name` whose database is a new
  // one on the cluster, and opens it (`flags`).
  void Make(const std::string& name, CDBCtx& db, uint16_t flags = OPENF_EXCLUSIVE) {
    CTrlSQLServer* server = Server();
    ASSERT_TRUE(server);
    int32_t id = 0;
    ASSERT_EQ(server->createTextbase(ctx, nullptr, name, folder(), id), ST_OK) << TakeError();
    const std::string cbb = folder() + name + ".cbb";
    std::ofstream(cbb, std::ios::binary) << kBooksDefinition;
    tagTFILE* def = tFileOpen(ctx, cbb, TFO_READ);
    auto header = std::make_unique<CDBHeader>();
    ASSERT_TRUE(def && dbRestore(ctx, *header, def, {}) == ST_OK) << TakeError();
    tclose(def);
    header->sqlServer = cluster().conninfo();
    header->sqlDatabaseId = id;
    header->Database().BindDBFSpec(ctx, folder(), name);
    ASSERT_EQ(header->Database().InitializeDB(0, 1), ST_OK) << TakeError();
    Open(name, db, flags);
  }
  void Open(const std::string& name, CDBCtx& db, uint16_t flags = 0) {
    db.Init(ctx);
    ASSERT_EQ(dbOpenTextbase(db, folder(), name, flags, 0, OPENMODE_FILE_OPEN, {}, {}, 0), ST_OK)
        << TextbaseFixture::ErrorText(ctx, &db);
  }

  // Imports the input file; the phases the load told while it ran are put
  // in `phases` (those it kept as seen: a watcher looking all the time
  // missed the word index's phase of a millisecond on a busy machine);
  // `meanwhile` runs in a watcher looking all the time; `between` runs in the
  // load's own thread after each of its steps (an express load's step is
  // one group).
  void Import(CDBCtx& db, uint8_t method, uint32_t perCopy, std::set<int>* phases = nullptr,
              const std::function<void(IMPDESC&)>& meanwhile = {},
              const std::function<void(IMPDESC&)>& between = {}) {
    IMPDESC d;
    d.Init(db, 0, 1);
    d.importFile = file_;
    d.method = method;
    d.maxBufferedRecords = perCopy;
    d.writeExceptions = 0;
    std::atomic<bool> done{false};
    std::thread watcher;
    if (meanwhile)
      watcher = std::thread([&] {
        while (!done) meanwhile(d);
      });
    CImportCtx import;
    if (import.Initialize(db, d, 1) == ST_OK && import.InitializeImport() == 0) {
      if (!between) {
        imxRunImport(import, d, 0);
      } else {
        while (import.ContinueImport() == 0) between(d);
        import.FinishImport();
      }
    }
    done = true;
    if (watcher.joinable()) watcher.join();
    if (phases)
      for (int phase : {FASTLOAD_RECORDS, FASTLOAD_TERMS, FASTLOAD_WORDS})
        if (d.getFastLoadPhasesSeen() & (1 << phase)) phases->insert(phase);
    added_ = d.added.load();
    rejected_ = d.rejected.load();
  }

  // Waits until the textbase's own connection is the database's only
  // client (a server process ends a little after its client closed it).
  void WaitAlone(const std::string& database) {
    Session admin(cluster().conninfo());
    for (int wait = 0; wait < 500 && admin.Scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = $1 AND "
                                                  "backend_type = 'client backend'",
                                                  database.c_str()) != "1";
         ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // The records a query finds, in record-number order.
  std::vector<int32_t> Find(CDBCtx& db, const std::string& text) {
    std::unique_ptr<STATEMENT> statement = quParseQuery(db, text, QP_EVALUATE);
    EXPECT_TRUE(statement) << text << ": " << TextbaseFixture::ErrorText(ctx, &db);
    if (!statement) return {};
    CQEvalCtx eval(&db, statement.get());
    quDoQuery(&eval);
    return eval.result ? eval.result->Recnos() : std::vector<int32_t>();
  }

  static int32_t Total(CDBCtx& db) {
    db.engPrimaryDBh()->Database().TotRecs();
    return db.engPrimaryDBh()->Database().getRecordTotal(0);
  }

  // Every record's values, field by field.
  std::vector<std::string> Records(CDBCtx& db) {
    std::vector<std::string> out;
    const int32_t total = Total(db);
    for (int32_t r = 1; r <= total; ++r) {
      std::string text;
      for (const char* field : {"Title", "Author", "Year", "Notes", "Record ID"})
        text += TextbaseFixture::Value(db, r, field) + "|";
      out.push_back(text);
    }
    return out;
  }

  testing_support::TempDir dir_;
  std::string file_;
  uint32_t added_ = 0;
  uint32_t rejected_ = 0;
};

const char* const kQueries[] = {
    "find (Title CT river)",
    "find (Title CT \"river garden\")",
    "find (Title CT win*)",
    "find (Title CT record & (garden / winter) ! river)",
    "find (Author =Second, Ann)",
    "find (Year CT 1750 : 1800)",
    "find (Notes CT quoted)",
    "find (Notes CT 'été')",
};

TEST_F(ServerExpressLoad, AnExpressLoadAnswersAsAPlainImportAndTellsItsPhases) {
  CDBCtx plain, express;
  Make("plain", plain);
  Make("express", express);
  Import(plain, IMPMETHOD_INTERRUPTIBLE, 0);
  ASSERT_EQ(added_, static_cast<uint32_t>(kRecords)) << TextbaseFixture::ErrorText(ctx, &plain);
  std::set<int> phases;
  Import(express, IMPMETHOD_EXPRESS, 100, &phases);
  ASSERT_EQ(added_, static_cast<uint32_t>(kRecords)) << TextbaseFixture::ErrorText(ctx, &express);
  EXPECT_EQ(Total(express), kRecords);
  EXPECT_EQ(Records(express), Records(plain));
  for (const char* query : kQueries) {
    const std::vector<int32_t> found = Find(express, query);
    EXPECT_FALSE(found.empty()) << query;
    EXPECT_EQ(found, Find(plain, query)) << query;
  }
  // Records, the term index, the word index, in turn for every group.
  EXPECT_TRUE(phases.count(FASTLOAD_RECORDS));
  EXPECT_TRUE(phases.count(FASTLOAD_TERMS));
  EXPECT_TRUE(phases.count(FASTLOAD_WORDS));

  // Read by another session, as another machine would.
  dbCloseTextbase(express);
  CDBCtx again;
  Open("express", again);
  EXPECT_EQ(Records(again), Records(plain));
  EXPECT_EQ(Find(again, kQueries[0]), Find(plain, kQueries[0]));
  // Written after the load, the textbase goes on numbering where it ended.
  EXPECT_EQ(TextbaseFixture::Write(again, {{"Title", "After the load"}}), kRecords + 1);
  EXPECT_EQ(TextbaseFixture::Value(again, kRecords + 1, "Record ID"),
            TextbaseFixture::Value(again, kRecords, "Record ID").empty() ? "?" : std::to_string(100 + 5 * kRecords));
  EXPECT_EQ(TextbaseFixture::Value(again, 1, "Record ID"), "100");
  EXPECT_EQ(Find(again, "find (Title CT after)"), std::vector<int32_t>{kRecords + 1});
}

// A first load with nobody else connected puts its term rows into a bare
// table and builds the term B-trees once at its end. Another session's
// open meanwhile builds them first; the load's own read between two groups
// (a read snapshot, which may not build them) finds the same without them.
// A load that starts with another client connected keeps them all along.
TEST_F(ServerExpressLoad, AFirstLoadBuildsTheTermBTreesAtItsEndOrBeforeAnyRead) {
  enum Meanwhile { kNothing, kOwnRead, kOtherOpens, kOtherConnected };
  const struct {
    Meanwhile what;
    const char* name;
    bool dropped;
  } kCases[] = {{kNothing, "bare", true},
                {kOwnRead, "ownread", true},
                {kOtherOpens, "otheropens", true},
                {kOtherConnected, "otherthere", false}};
  const std::string there = std::string("SELECT ") + engine::store::pgindex::kBulkIndexesThere;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CDBCtx db;
    Make(c.name, db, 0);
    const std::string database = trlMakeSQLExternalName(c.name, folder());
    // The connections that made the textbase are gone first (a server
    // process ends a little after its client closed it).
    WaitAlone(database);
    std::unique_ptr<Session> before;
    if (c.what == kOtherConnected) before = std::make_unique<Session>(cluster().conninfo(database));
    int groups = 0;
    const auto between = [&](IMPDESC&) {
      if (++groups != 2) return;
      Session look(cluster().conninfo(database));
      EXPECT_EQ(look.Scalar(there), c.dropped ? "f" : "t") << "after two groups";
      if (c.what == kOwnRead) {
        EXPECT_EQ(Find(db, "find (Author =Second, Ann)").size(), 100u);
      }
      if (c.what == kOtherOpens) {
        CDBCtx other;
        Open(c.name, other);
        EXPECT_EQ(Find(other, "find (Author =Second, Ann)").size(), 100u);
        dbCloseTextbase(other);
      }
      if (c.what == kOtherOpens) {
        EXPECT_EQ(look.Scalar(there), "t") << "built by the open";
      }
    };
    Import(db, IMPMETHOD_EXPRESS, 100, nullptr, {}, between);
    ASSERT_EQ(added_, static_cast<uint32_t>(kRecords)) << TextbaseFixture::ErrorText(ctx, &db);
    EXPECT_EQ(Session(cluster().conninfo(database)).Scalar(there), "t");
    EXPECT_EQ(Find(db, "find (Author =Second, Ann)").size(), static_cast<size_t>(kRecords / 2));
    EXPECT_EQ(Find(db, "find (Year CT 1700 : 1700)"), (std::vector<int32_t>{1, 301, 601}));
    dbCloseTextbase(db);
  }
}

// A write batch is bulk work too: begun on empty indexes with nobody else
// connected, its rows go into bare tables and their indexes are built at
// its end, or by its first read inside a group (which then finds what an
// index finds); a batch begun once they hold rows keeps them.
TEST_F(ServerExpressLoad, AFirstWriteBatchBuildsTheIndexesAtItsEndOrBeforeItReads) {
  const std::string there = std::string("SELECT ") + engine::store::pgindex::kBulkIndexesThere;
  for (const bool reads : {false, true}) {
    SCOPED_TRACE(reads ? "reads inside the batch" : "writes only");
    const std::string name = reads ? "batchreads" : "batch";
    CDBCtx db;
    Make(name, db, 0);
    CFVDatabase& data = db.engPrimaryDBh()->Database();
    WaitAlone(trlMakeSQLExternalName(name, folder()));
    std::unique_ptr<Session> look;  // connected once the first batch began: no other client before
    for (int batch = 0; batch < 2; ++batch) {
      ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
      if (!look) look = std::make_unique<Session>(cluster().conninfo(trlMakeSQLExternalName(name, folder())));
      for (int i = 0; i < 10; ++i)
        TextbaseFixture::Write(db, {{"Title", Title(batch * 10 + i)}, {"Author", "Second, Ann"}});
      if (reads) {
        EXPECT_EQ(Find(db, "find (Author =Second, Ann)").size(), static_cast<size_t>(batch * 10 + 10));
      }
      // Built by the read inside the group, they are seen outside it once
      // it commits.
      EXPECT_EQ(look->Scalar(there), batch == 0 ? "f" : "t") << "batch " << batch;
      ASSERT_EQ(data.EndWriteBatch(), ST_OK);
      EXPECT_EQ(look->Scalar(there), "t");
    }
    EXPECT_EQ(Find(db, "find (Author =Second, Ann)").size(), 20u);
    EXPECT_EQ(Find(db, "find (Title CT winter)").size(), 7u);
    dbCloseTextbase(db);
  }
}

// A first load's end builds the indexes it dropped at the same time, each
// on a connection of its own. Here the words' GIN index cannot be built: a
// session holds its table against it, and every connection that waits for
// that table is ended (the build beside the others, then the one that
// builds what they left). The term B-trees are built all the same, the
// key B-tree as the primary key; the next open builds the GIN index.
TEST_F(ServerExpressLoad, AnIndexBuildCutOffAtTheLoadsEndIsMendedByTheNextOpen) {
  CDBCtx db;
  Make("cutbuild", db, 0);
  const std::string database = trlMakeSQLExternalName("cutbuild", folder());
  WaitAlone(database);
  std::unique_ptr<Session> holder;
  std::atomic<int> holderPid{0};
  std::unique_ptr<Session> ender;
  int ended = 0;
  const auto endWaiters = [&](IMPDESC&) {
    if (holderPid == 0) return;
    if (!ender) ender = std::make_unique<Session>(cluster().conninfo(database));
    const std::string pid = std::to_string(holderPid.load());
    ended += std::stoi(ender->Scalar("SELECT count(*) FILTER (WHERE pg_terminate_backend(pid, 30000)) FROM pg_locks "
                                     "WHERE NOT granted AND relation = 'words'::regclass AND pid <> " + pid));
  };
  int groups = 0;
  const auto hold = [&](IMPDESC&) {
    if (++groups != 2) return;
    holder = std::make_unique<Session>(cluster().conninfo(database));
    ASSERT_TRUE(holder->Exec("BEGIN; LOCK TABLE words IN ROW EXCLUSIVE MODE"));
    holderPid = std::stoi(holder->Scalar("SELECT pg_backend_pid()"));
  };
  Import(db, IMPMETHOD_EXPRESS, 100, nullptr, endWaiters, hold);
  ASSERT_EQ(added_, static_cast<uint32_t>(kRecords)) << TextbaseFixture::ErrorText(ctx, &db);
  EXPECT_GE(ended, 2) << "the GIN index's build and the one after it";
  ASSERT_TRUE(holder);
  const std::string state =
      "SELECT (SELECT count(*) FROM pg_constraint WHERE conname = 'term_keys_pkey' AND contype = 'p') || ' ' || "
      "(to_regclass('term_keys_fold') IS NOT NULL) || ' ' || (to_regclass('words_vec') IS NOT NULL)";
  EXPECT_EQ(holder->Scalar(state), "1 true false");
  ASSERT_TRUE(holder->Exec("ROLLBACK"));
  dbCloseTextbase(db);
  ctx.errorDesc.Clear();

  CDBCtx after;
  Open("cutbuild", after);
  EXPECT_EQ(Session(cluster().conninfo(database)).Scalar(state), "1 true true");
  EXPECT_EQ(Total(after), kRecords);
  EXPECT_EQ(Find(after, "find (Author =Second, Ann)").size(), static_cast<size_t>(kRecords / 2));
  EXPECT_EQ(Find(after, "find (Year CT 1700 : 1700)"), (std::vector<int32_t>{1, 301, 601}));
  EXPECT_EQ(Find(after, "find (Title CT winter)").size(), static_cast<size_t>((kRecords + 2) / 3));
  dbCloseTextbase(after);
}

// The server ends the load's connection once two groups have committed:
// while the load runs (mostly inside the third group, which is lost), and
// exactly between two groups, where the next group cannot begin. Either
// way the load stops there, no record is taken for a bad one, and what is
// left is whole groups numbered as their input. The load is paused while
// the connection ends (it stops at its next group's start, if it gets
// there), so that it cannot outrun the cut on a busy machine.
TEST_F(ServerExpressLoad, ALoadCutOffByTheServerKeepsWholeGroupsOnly) {
  for (const bool betweenGroups : {false, true}) {
    SCOPED_TRACE(betweenGroups ? "cut between groups" : "cut while the load runs");
    const std::string name = betweenGroups ? "cutbetween" : "cut";
    CDBCtx db;
    Make(name, db);
    const std::string database = trlMakeSQLExternalName(name, folder());
    Session admin(cluster().conninfo());
    bool cut = false;
    const auto cutOff = [&](IMPDESC& d) {
      if (cut || d.added.load() < 200) return;
      cut = true;
      d.status.state.store(WS_PAUSED);
      // Waits until the connection is gone.
      EXPECT_NE(admin.Scalar("SELECT count(*) FILTER (WHERE pg_terminate_backend(pid, 30000)) "
                             "FROM pg_stat_activity WHERE datname = $1",
                             database.c_str()),
                "0");
      d.status.state.store(WS_RUNNING);
    };
    if (betweenGroups)
      Import(db, IMPMETHOD_EXPRESS, 100, nullptr, {}, cutOff);
    else
      Import(db, IMPMETHOD_EXPRESS, 100, nullptr, cutOff);
    ASSERT_TRUE(cut);
    EXPECT_LT(added_, static_cast<uint32_t>(kRecords));
    EXPECT_EQ(rejected_, 0u);
    if (betweenGroups) {
      EXPECT_EQ(added_, 200u);
    }
    EXPECT_TRUE(db.ErrorDesc().Pending()) << "the load ends with the server's error";
    dbCloseTextbase(db);
    ctx.errorDesc.Clear();

    // The load's own end could not build the term B-trees it dropped: the
    // next open does.
    CDBCtx after;
    Open(name, after);
    EXPECT_EQ(Session(cluster().conninfo(database)).Scalar(std::string("SELECT ") +
                                                           engine::store::pgindex::kBulkIndexesThere),
              "t");
    const int32_t total = Total(after);
    EXPECT_EQ(total % 100, 0) << "whole groups only";
    EXPECT_GE(total, 200);
    EXPECT_LT(total, kRecords);
    if (betweenGroups) {
      EXPECT_EQ(total, 200);
    }
    // Every record there is whole, in the records and in both indexes;
    // nothing of the lost group is found.
    std::vector<int32_t> all(static_cast<size_t>(total));
    for (int32_t r = 1; r <= total; ++r) {
      all[static_cast<size_t>(r - 1)] = r;
      EXPECT_EQ(TextbaseFixture::Value(after, r, "Title"), Title(r - 1));
    }
    EXPECT_EQ(Find(after, "find (Title CT record)"), all);
    EXPECT_EQ(Find(after, "find (Title =" + Title(total - 1) + ")"), std::vector<int32_t>{total});
    EXPECT_TRUE(Find(after, "find (Title =" + Title(total) + ")").empty());
    dbCloseTextbase(after);
  }
}

// A load's end vacuums term_keys, without analysing it, so that a walk of
// the term index right after it reads the index alone: with the server's
// own vacuum off for the table, every page of it is marked visible to all
// once the load ends, and it has no statistics. A role that does not own
// the table is refused the vacuum (a warning): its load ends as well, with
// nothing to report, and so does a load whose table another vacuum holds.
TEST_F(ServerExpressLoad, ALoadEndsWithItsTermKeysVacuumedAndNotAnalysed) {
  // Enough term rows for the vacuum: title, two authors, year, record ID
  // and date added a record.
  constexpr int kMany = 2200;
  const std::string few = file_, many = folder() + "many.txt";
  {
    std::ofstream out(many, std::ios::binary);
    for (int i = 0; i < kMany; ++i)
      out << "Title=" << Title(i) << "\r\nAuthor=Author " << i % 97 << "\r\nAuthor=Second, Ann\r\nYear="
          << 1700 + i % 300 << "\r\n$\r\n";
  }
  Session admin(cluster().conninfo());
  if (admin.Scalar("SELECT count(*) FROM pg_roles WHERE rolname = 'loader'") == "0") {
    ASSERT_TRUE(admin.Exec("CREATE ROLE loader LOGIN"));
  }
  enum class Who { kOwner, kNotOwner, kVacuumRunning };
  const struct {
    const char* name;
    uint8_t method;  // 0: a write batch of the records
    Who who;
  } cases[] = {
      {"vacexpress", IMPMETHOD_EXPRESS, Who::kOwner},
      {"vacbatch", 0, Who::kOwner},
      {"vacnotowner", IMPMETHOD_EXPRESS, Who::kNotOwner},
      {"vaclocked", 0, Who::kVacuumRunning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDBCtx made;
    Make(c.name, made);
    dbCloseTextbase(made);
    const std::string database = trlMakeSQLExternalName(c.name, folder());
    Session owner(cluster().conninfo(database));
    ASSERT_TRUE(owner.Exec("ALTER TABLE term_keys SET (autovacuum_enabled = false)"));
    // The other role's textbase file names the same database.
    std::string opened = c.name;
    if (c.who == Who::kNotOwner) {
      // It owns the Automatic Number's sequence, which only an owner may
      // raise, but no table.
      ASSERT_TRUE(owner.Exec("GRANT ALL ON ALL TABLES IN SCHEMA public TO loader; "
                             "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO loader; "
                             "ALTER SEQUENCE auto_number_5 OWNER TO loader"));
      opened += "asloader";
      const int32_t id = std::stoi(admin.Scalar("SELECT oid FROM pg_database WHERE datname = $1", database.c_str()));
      CTrlSQLServer loader(cluster().conninfo("postgres", "loader"), 10, 60000);
      ASSERT_EQ(dbWriteServerTextbaseFile(ctx, nullptr, loader, id, folder(), opened), ST_OK) << TakeError();
    }
    // Another session's hold of the table's vacuum lock, as a vacuum
    // running on it has, lasts until the load has ended.
    Session other(cluster().conninfo(database));
    if (c.who == Who::kVacuumRunning) {
      ASSERT_TRUE(other.Exec("BEGIN; LOCK TABLE term_keys IN SHARE UPDATE EXCLUSIVE MODE"));
    }

    CDBCtx db;
    Open(opened, db, OPENF_EXCLUSIVE);
    if (c.method) {
      // Groups of 1,000 records, each a write batch of the load: the
      // vacuum counts the rows of several.
      file_ = many;
      Import(db, c.method, 1000);
      file_ = few;
      EXPECT_EQ(added_, static_cast<uint32_t>(kMany));
    } else {
      CFVDatabase& data = db.engPrimaryDBh()->Database();
      ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
      for (int i = 0; i < kMany; ++i)
        TextbaseFixture::Write(db, {{"Title", Title(i)}, {"Author", "Author " + std::to_string(i % 97) + "\x1FSecond, Ann"},
                                    {"Year", std::to_string(1700 + i % 300)}});
      EXPECT_EQ(data.EndWriteBatch(), ST_OK) << TextbaseFixture::ErrorText(ctx, &db);
    }
    EXPECT_FALSE(db.ErrorDesc().Pending()) << TextbaseFixture::ErrorText(ctx, &db);
    EXPECT_EQ(Total(db), kMany);
    if (c.who == Who::kVacuumRunning) {
      ASSERT_TRUE(other.Exec("COMMIT"));
    }

    ASSERT_GE(std::stoi(owner.Scalar("SELECT count(*) FROM term_keys")), 10000) << "enough rows for the vacuum";
    const bool vacuumed = c.who == Who::kOwner;
    EXPECT_EQ(owner.Scalar("SELECT vacuum_count > 0 AND analyze_count = 0 AND last_analyze IS NULL "
                           "FROM pg_stat_user_tables WHERE relname = 'term_keys'"),
              vacuumed ? "t" : "f");
    EXPECT_EQ(owner.Scalar("SELECT relallvisible > 0 AND relallvisible = relpages FROM pg_class "
                           "WHERE relname = 'term_keys'"),
              vacuumed ? "t" : "f");
    EXPECT_EQ(owner.Scalar("SELECT count(*) FROM pg_stats WHERE tablename = 'term_keys'"), "0");
    // The connection goes on as before: its messages, its next writes.
    EXPECT_EQ(TextbaseFixture::Write(db, {{"Title", "After the load"}}), kMany + 1);
    EXPECT_EQ(Find(db, "find (Title CT after)"), std::vector<int32_t>{kMany + 1});
    dbCloseTextbase(db);
  }
}

}  // namespace
