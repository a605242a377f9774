// The server back end's connection and structure: a textbase made in a
// server database from a definition, its file a stub that names the
// database, opened from a second context with only that file copied; a
// database that is not a textbase refused with nothing written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/server.h"
#include "engine/src/store/header_store.h"
#include "engine/src/store/schema.h"
#include "engine/src/store/server/pg_db.h"
#include "tests/engine/textbase_fixture.h"
#include "tests/server/server_test_support.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::ServerTest;
using testing_support::Session;
using testing_support::TextbaseFixture;
namespace store = engine::store;

namespace {

// What a test reads back of a structure.
std::vector<std::string> fieldNames(const CDBHeader& h) {
  std::vector<std::string> names;
  for (const FLDDEF& f : h.fields) names.push_back(f.name);
  return names;
}

}  // namespace

class PgCore : public ServerTest {
 protected:
  // A marked, empty textbase database for `name` in the fixture's folder.
  int32_t NewDatabase(const std::string& name, std::string* database = nullptr) {
    CTrlSQLServer* server = Server();
    int32_t id = 0;
    if (!server || server->createTextbase(ctx, nullptr, name, tb.folder(), id) != ST_OK)
      ADD_FAILURE() << "cannot make the database: " << TakeError();
    if (database) *database = trlMakeSQLExternalName(name, tb.folder());
    return id;
  }
  // The books structure, read from its definition text.
  std::unique_ptr<CDBHeader> Structure() {
    const std::string cbb = tb.dir().file("books.cbb");
    testing_support::writeFile(cbb, testing_support::kBooksDefinition);
    tagTFILE* file = tFileOpen(tb.ctx(), cbb, TFO_READ);
    auto header = std::make_unique<CDBHeader>();
    EXPECT_TRUE(file && dbRestore(tb.ctx(), *header, file, {}) == ST_OK);
    tclose(file);
    return header;
  }
  // Creates `name` as the engine does, on the test server.
  STATUS CreateOnServer(const std::string& name, int32_t databaseId) {
    auto header = Structure();
    header->sqlServer = cluster().conninfo();
    header->sqlDatabaseId = databaseId;
    header->Database().BindDBFSpec(tb.ctx(), tb.folder(), name);
    return header->Database().InitializeDB(0, 1);
  }
  // A textbase made at the store's level (its tables and structure) in a
  // new database; the path of its stub.
  std::string MakeStore(const std::string& name, std::string* database = nullptr) {
    std::string db;
    const int32_t id = NewDatabase(name, &db);
    if (database) *database = db;
    const std::string path = tb.path(name);
    ERRORDESC err;
    auto made = store::writeServerStub(path, {cluster().conninfo(), id, db}, err)
                    ? store::Db::Open(path, store::Db::Mode::Create, err)
                    : nullptr;
    if (!made || !store::createSchema(*made, store::FileKind::Textbase) || !store::saveHeader(*made, *Structure()))
      ADD_FAILURE() << "cannot make " << name << ": " << uErrorText(ctx, err);
    return path;
  }
  std::string TableCount(const std::string& database) {
    Session s(cluster().conninfo(database));
    return s.Scalar("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'");
  }

  TextbaseFixture tb;
};

// The store's own path: the tables made in the database, the structure
// written, and a second machine that has only the stub reading it back.
TEST_F(PgCore, TheStructureIsKeptOnTheServerAndReadThroughACopiedStub) {
  std::string database;
  const int32_t id = NewDatabase("books", &database);
  ASSERT_GT(id, 0);
  auto header = Structure();
  const std::string path = tb.path("books");
  store::ServerStub stub{cluster().conninfo(), id, database};
  ERRORDESC err;
  ASSERT_TRUE(store::writeServerStub(path, stub, err));
  {
    auto db = store::Db::Open(path, store::Db::Mode::Create, err);
    ASSERT_TRUE(db) << uErrorText(ctx, err);
    ASSERT_NE(db->Server(), nullptr);
    EXPECT_EQ(db->Server()->databaseId, id);
    ASSERT_TRUE(store::createSchema(*db, store::FileKind::Textbase)) << uErrorText(ctx, err);
    ASSERT_TRUE(store::saveHeader(*db, *header)) << uErrorText(ctx, err);
    // Made once: a second creation in the same database is refused and
    // leaves the tables alone.
    const std::string tables = TableCount(database);
    EXPECT_FALSE(store::createSchema(*db, store::FileKind::Textbase));
    EXPECT_THAT(uErrorText(ctx, err), HasSubstr("is not a textbase of this program"));
    err.Clear();
    EXPECT_EQ(TableCount(database), tables);
  }

  // Another machine: the stub copied alone into a folder of its own.
  testing_support::TempDir elsewhere;
  const std::string copy = elsewhere.file("books.cba");
  std::filesystem::copy_file(path, copy);
  auto db = store::Db::Open(copy, store::Db::Mode::ReadWrite, err);
  ASSERT_TRUE(db) << uErrorText(ctx, err);
  int version = 0;
  EXPECT_EQ(store::checkSchema(*db, store::FileKind::Textbase, &version), store::SchemaState::Current);
  EXPECT_EQ(version, store::kSchemaVersion);
  CDBHeader read;
  ASSERT_TRUE(store::loadHeader(*db, read)) << uErrorText(ctx, err);
  EXPECT_EQ(fieldNames(read), fieldNames(*header));
  EXPECT_EQ(read.description, header->description);

  // Automatic numbers: two connections taking numbers never share one,
  // and a number taken in a transaction rolled back is given back.
  auto other = store::Db::Open(path, store::Db::Mode::ReadWrite, err);
  ASSERT_TRUE(other);
  const uint16_t fno = read.FldNameToFldNo("Record ID");
  uint32_t a = 0, b = 0, c = 0;
  {
    store::Txn txn(*db);
    ASSERT_TRUE(store::takeAutoNumber(*db, fno, 5, a));
    ASSERT_TRUE(txn.Commit());
  }
  {
    store::Txn txn(*other);
    ASSERT_TRUE(store::takeAutoNumber(*other, fno, 5, b));
  }
  {
    store::Txn txn(*other);
    ASSERT_TRUE(store::takeAutoNumber(*other, fno, 5, c));
    ASSERT_TRUE(txn.Commit());
  }
  EXPECT_EQ(a, 100u);
  EXPECT_EQ(b, 105u);
  EXPECT_EQ(c, 105u) << "the rolled-back number is taken again";
  // A structure saved with a lower counter keeps the stored one.
  ASSERT_TRUE(store::saveHeader(*db, *header));
  uint32_t next = 0;
  ASSERT_TRUE(store::readAutoNext(*db, fno, next));
  EXPECT_EQ(next, 110u);

  // Properties: the first session's value stays.
  {
    Session s(cluster().conninfo(database));
    ASSERT_TRUE(s.Exec("DELETE FROM tb_info WHERE key = 'date-order'"));
  }
  std::vector<std::pair<std::string, std::string>> mine{{"date-order", "ymd"}}, theirs{{"date-order", "dmy"}};
  ASSERT_TRUE(store::keepProperties(*db, mine));
  ASSERT_TRUE(store::keepProperties(*other, theirs));
  EXPECT_EQ(theirs[0].second, "ymd");
  // Bindings; values with quotes, semicolons and backslashes kept as they
  // are.
  const std::string hostile = "x'); DROP TABLE fields; --\\\"";
  ASSERT_TRUE(store::updateBindings(*db, {{1, "/thes/", "subjects"}}));
  ASSERT_TRUE(store::writeProperty(*db, "description", hostile));
  CDBHeader again;
  ASSERT_TRUE(store::loadHeader(*other, again)) << uErrorText(ctx, err);
  ASSERT_EQ(again.fields.size(), header->fields.size());
  EXPECT_EQ(again.fields[0].thesName, "subjects");
  EXPECT_EQ(again.fields[0].thesFolder, "/thes/");
  EXPECT_EQ(again.description, hostile);
  EXPECT_EQ(again.valueRules.dateOrder, "ymd");
}

TEST_F(PgCore, AStubNeverHoldsThePassword) {
  const std::string path = tb.path("secret");
  const std::string instance = cluster().conninfo("postgres", testing_support::PgCluster::kPasswordRole) +
                               " password='Pw;\\'s3cr\\\\et'";
  ERRORDESC err;
  ASSERT_TRUE(store::writeServerStub(path, {instance, 42, "db"}, err));
  const std::string text = testing_support::readFile(path);
  EXPECT_THAT(text, Not(HasSubstr("s3cr")));
  store::ServerStub read;
  bool damaged = true;
  ASSERT_TRUE(store::readServerStub(path, read, damaged));
  EXPECT_FALSE(damaged);
  EXPECT_EQ(read.databaseId, 42);
}

// A header naming a database that is no textbase's: refused before any
// file is written, and the database left as it was; a stub naming one is
// refused by the open with the database named.
TEST_F(PgCore, ADatabaseThatIsNoTextbaseIsRefusedAndNothingIsWritten) {
  Session admin(cluster().conninfo());
  ASSERT_TRUE(admin.Exec("CREATE DATABASE plain_core"));
  {
    Session plain(cluster().conninfo("plain_core"));
    ASSERT_TRUE(plain.Exec("CREATE TABLE kept (n integer); INSERT INTO kept VALUES (7)"));
  }
  const int32_t id = std::stoi(admin.Scalar("SELECT oid FROM pg_database WHERE datname = 'plain_core'"));
  EXPECT_EQ(CreateOnServer("plain", id), ST_FAIL);
  EXPECT_THAT(TextbaseFixture::ErrorText(tb.ctx(), nullptr),
              HasSubstr("Database 'plain_core' is not a textbase of this program"));
  tb.ctx().errorDesc.Clear();
  EXPECT_FALSE(std::filesystem::exists(tb.path("plain")));
  EXPECT_EQ(TableCount("plain_core"), "1");

  // A stub naming it (written by hand): the open refuses it.
  ERRORDESC err;
  ASSERT_TRUE(store::writeServerStub(tb.path("plain"), {cluster().conninfo(), id, "plain_core"}, err));
  CDBCtx dbctx;
  EXPECT_EQ(tb.Open(dbctx, 0, "plain"), ST_FAIL);
  EXPECT_THAT(TextbaseFixture::ErrorText(tb.ctx(), &dbctx), HasSubstr("Database 'plain_core' is not a textbase"));
  EXPECT_EQ(TableCount("plain_core"), "1");

  // A textbase database whose tables are of a version this engine does
  // not know.
  std::string database;
  const int32_t made = NewDatabase("future", &database);
  ASSERT_EQ(store::writeServerStub(tb.path("future"), {cluster().conninfo(), made, database}, err), true);
  {
    auto db = store::Db::Open(tb.path("future"), store::Db::Mode::Create, err);
    ASSERT_TRUE(db && store::createSchema(*db, store::FileKind::Textbase)) << uErrorText(ctx, err);
  }
  {
    Session s(cluster().conninfo(database));
    ASSERT_TRUE(s.Exec("UPDATE textbase_schema SET version = 99"));
  }
  CDBCtx future;
  EXPECT_EQ(tb.Open(future, 0, "future"), ST_FAIL);
  EXPECT_THAT(TextbaseFixture::ErrorText(tb.ctx(), &future), HasSubstr("holds textbase tables of version 99"));
}

// The engine's path: InitializeDB with a header naming the server writes
// the stub and makes the textbase there; a second user on another machine,
// with only the stub copied, opens it and reads the structure.
TEST_F(PgCore, ATextbaseMadeFromADefinitionOpensFromItsStubElsewhere) {
  std::string database;
  const int32_t id = NewDatabase("books", &database);
  ASSERT_GT(id, 0);
  if (CreateOnServer("books", id) != ST_OK) {
    const std::string why = TextbaseFixture::ErrorText(tb.ctx(), nullptr);
    // Unserved: the index and session families on the server.
    if (why.find("is not built on a server yet") != std::string::npos) GTEST_SKIP() << why;
    FAIL() << why;
  }
  EXPECT_THAT(testing_support::readFile(tb.path("books")), HasSubstr("database=" + database));

  testing_support::TempDir elsewhere;
  std::filesystem::copy_file(tb.path("books"), elsewhere.file("books.cba"));
  std::unique_ptr<CTX> second = tb.NewUser("user-b");
  CDBCtx dbctx;
  dbctx.Init(*second);
  const STATUS opened = dbOpenTextbase(dbctx, elsewhere.path().string() + "/", "books", 0, 0, OPENMODE_FILE_OPEN, {}, {}, 0);
  if (opened != ST_OK) {
    const std::string why = TextbaseFixture::ErrorText(*second, &dbctx);
    if (why.find("is not built on a server yet") != std::string::npos) GTEST_SKIP() << why;
    FAIL() << why;
  }
  CDBHeader& h = *dbctx.engPrimaryDBh();
  EXPECT_EQ(fieldNames(h), std::vector<std::string>({"Title", "Author", "Year", "Notes", "Record ID", "Date Added"}));
  EXPECT_EQ(h.description, "Books for tests");
  EXPECT_EQ(h.sqlDatabaseId, id);
  EXPECT_THAT(h.sqlServer, HasSubstr("host="));
  dbCloseTextbase(dbctx);
}

// A server that goes away inside a transaction: the transaction's
// statements and commit fail (what it did is gone, as the server rolled it
// back) and name the server without its password; what committed before
// stays, and the next statement outside a transaction connects again.
TEST_F(PgCore, AServerLostInATransactionFailsItAndTheNextStatementReconnects) {
  const std::string path = MakeStore("steady");
  ERRORDESC err;
  auto db = store::Db::Open(path, store::Db::Mode::ReadWrite, err);
  ASSERT_TRUE(db) << uErrorText(ctx, err);
  ASSERT_TRUE(store::writeProperty(*db, "description", "committed"));
  auto lose = [&] {
    std::string why;
    ASSERT_TRUE(cluster().stopServer());
    ASSERT_TRUE(cluster().start(why)) << why;
  };
  {
    store::Txn txn(*db);
    ASSERT_TRUE(txn.Ok());
    ASSERT_TRUE(store::writeProperty(*db, "description", "lost"));
    lose();
    EXPECT_FALSE(store::writeProperty(*db, "description", "after"));
    EXPECT_FALSE(txn.Commit());
  }
  const std::string why = uErrorText(ctx, err);
  EXPECT_THAT(why, HasSubstr("SQL server '" + trlServerDisplayName(cluster().conninfo()) + "'")) << why;
  err.Clear();
  std::string value;
  bool found = false;
  ASSERT_TRUE(store::readProperty(*db, "description", value, found)) << uErrorText(ctx, err);
  EXPECT_EQ(value, "committed");

  // A write batch's group: the first group stays, the lost one is reported.
  ASSERT_TRUE(db->BeginGroup());
  ASSERT_TRUE(store::writeProperty(*db, "description", "first group"));
  ASSERT_TRUE(db->CommitGroup()) << uErrorText(ctx, err);
  ASSERT_TRUE(db->BeginGroup());
  {
    store::Txn record(*db);
    ASSERT_TRUE(store::writeProperty(*db, "description", "second group"));
    ASSERT_TRUE(record.Commit());
  }
  lose();
  EXPECT_FALSE(db->CommitGroup());
  EXPECT_THAT(uErrorText(ctx, err), HasSubstr("failed"));
  err.Clear();
  EXPECT_FALSE(db->InTransaction());
  ASSERT_TRUE(store::readProperty(*db, "description", value, found)) << uErrorText(ctx, err);
  EXPECT_EQ(value, "first group");
}

// A statement runs no longer than the watch lets it, nor than the
// statement timeout of the options.
TEST_F(PgCore, TheWatchAndTheStatementTimeoutStopAStatement) {
  const std::string path = MakeStore("slow");
  ERRORDESC err;
  struct StopAfter final : store::QueryWatch {
    int looks = 0;
    bool Stop(int64_t) override { return ++looks >= 3; }
  } watch;
  {
    auto db = store::Db::Open(path, store::Db::Mode::ReadWrite, err);
    ASSERT_TRUE(db);
    auto& pg = store::PgDb::Of(*db);
    const auto began = std::chrono::steady_clock::now();
    {
      store::WatchScope watching(*db, &watch);
      EXPECT_FALSE(pg.Run("SELECT pg_sleep(20)"));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    EXPECT_GE(watch.looks, 3);
    EXPECT_THAT(uErrorText(ctx, err), HasSubstr("the query was stopped"));
    err.Clear();
    EXPECT_TRUE(pg.Run("SELECT 1")) << "the connection is kept";
  }
  store::setServerTimeouts(10, 300);
  auto db = store::Db::Open(path, store::Db::Mode::ReadWrite, err);
  store::setServerTimeouts(10, 60000);
  ASSERT_TRUE(db);
  EXPECT_FALSE(store::PgDb::Of(*db).Run("SELECT pg_sleep(20)"));
  EXPECT_THAT(uErrorText(ctx, err), HasSubstr("statement timeout"));
}

// DataVersion changes once another connection has committed (callers drop
// what they cached from the tables).
TEST_F(PgCore, DataVersionChangesWhenAnotherConnectionCommits) {
  const std::string path = MakeStore("versions");
  ERRORDESC err;
  auto mine = store::Db::Open(path, store::Db::Mode::ReadWrite, err);
  auto theirs = store::Db::Open(path, store::Db::Mode::ReadWrite, err);
  ASSERT_TRUE(mine && theirs);
  const int64_t before = mine->DataVersion();
  ASSERT_GE(before, 0);
  ASSERT_TRUE(store::writeProperty(*theirs, "description", "changed"));
  EXPECT_NE(mine->DataVersion(), before);
}
