// The server back end's connection and structure: a textbase made in a
// server database from a definition, its file a stub that names the
// database, opened from a second context with only that file copied; a
// database that is not a textbase refused with nothing written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/record_lock_holder.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/server.h"
#include "engine/src/store/header_store.h"
#include "engine/src/store/object_store.h"
#include "engine/src/store/record_store.h"
#include "engine/src/store/structure_store.h"
#include "engine/src/store/schema.h"
#include "engine/src/header_props.h"
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_snapshot.h"
#include "engine/src/store/server/pg_tables.h"
#include "tests/engine/structure_change_fixture.h"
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
  std::unique_ptr<CDBHeader> Structure(const char* definition = testing_support::kBooksDefinition) {
    const std::string cbb = tb.dir().file("books.cbb");
    testing_support::writeFile(cbb, definition);
    tagTFILE* file = tFileOpen(tb.ctx(), cbb, TFO_READ);
    auto header = std::make_unique<CDBHeader>();
    EXPECT_TRUE(file && dbRestore(tb.ctx(), *header, file, {}) == ST_OK);
    tclose(file);
    return header;
  }
  // Tables of `version` are refused by a read-only open and left as they
  // were; an open that may write (into `db`) brings them up to date.
  void OpenUpgrading(CDBCtx& db, const std::string& name, Session& s, const std::string& version) {
    CDBCtx reader;
    EXPECT_EQ(tb.Open(reader, OPENF_SALVAGE, name), ST_FAIL);
    EXPECT_EQ(reader.ErrorDesc().errType, ERRT_NEEDS_UPGRADE) << TextbaseFixture::ErrorText(tb.ctx(), &reader);
    EXPECT_EQ(s.Scalar("SELECT version FROM textbase_schema"), version);
    ASSERT_EQ(tb.Open(db, 0, name), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    EXPECT_EQ(s.Scalar("SELECT version FROM textbase_schema"), std::to_string(store::kServerTablesVersion));
  }
  // Creates `name` as the engine does, on the test server.
  STATUS CreateOnServer(const std::string& name, int32_t databaseId,
                        const char* definition = testing_support::kBooksDefinition) {
    auto header = Structure(definition);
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
  // and a number taken in a transaction rolled back is not given again
  // (it came from the field's sequence).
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
  EXPECT_EQ(c, 110u) << "the rolled-back number is not given again";
  // A structure saved with a lower counter keeps the stored one.
  ASSERT_TRUE(store::saveHeader(*db, *header));
  uint32_t next = 0;
  ASSERT_TRUE(store::readAutoNext(*db, fno, next));
  EXPECT_EQ(next, 115u);

  // Two sessions saving the structure at once take turns: the second
  // waits for the first's commit and then replaces its rows.
  {
    store::Txn first(*db);
    ASSERT_TRUE(store::saveHeader(*db, *header));
    bool second = false;
    std::thread other_save([&] { second = store::saveHeader(*other, *header); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(first.Commit());
    other_save.join();
    EXPECT_TRUE(second) << uErrorText(ctx, err);
  }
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

// The structure's one-row snapshot, which an open reads in place of its
// four tables, never answers other than the tables: every change of them,
// whatever writes it, is read right by the next open, which writes the
// row again; and a structure saved through the engine writes it itself.
TEST_F(PgCore, AnOpenReadsTheStructureAsItsTablesHoldItWhateverChangedThem) {
  std::string database;
  const std::string path = MakeStore("snapshot", &database);
  Session s(cluster().conninfo(database));
  ERRORDESC err;
  // A new connection's open: the schema check, then the structure.
  const auto open = [&](CDBHeader& h) {
    auto db = store::Db::Open(path, store::Db::Mode::ReadWrite, err);
    return db && store::checkSchema(*db, store::FileKind::Textbase, nullptr) == store::SchemaState::Current &&
           store::loadHeader(*db, h);
  };
  // All a structure read gives: properties, fields, passwords, groups.
  const auto shown = [](const CDBHeader& h) {
    std::string text = engine::propsToText(engine::textbaseProperties(h, true));
    for (const FLDDEF& f : h.fields) text += "|" + engine::propsToText(engine::fieldProperties(f));
    for (const FLDPASSWD& p : h.accessPasswords)
      text += "|" + p.hash + "," + std::to_string(p.rights) + "," +
              std::string(p.fieldSettings.begin(), p.fieldSettings.end());
    text += "|" + h.masterHash + "|" + std::to_string(h.acGroups.Count());
    for (size_t i = 0; i < h.acGroups.Count(); ++i) {
      text += "|" + std::to_string(h.acGroups.Group(i)->getDefaultPermission());
      for (const auto& [entry, flag] : h.acGroups.Group(i)->Items())
        text += "," + std::to_string(entry) + "=" + std::to_string(flag);
    }
    return text;
  };
  const std::string kHostile = "\\t and \\n as text, a real\ttab and\nline, \\\\, \\N, a quote ' and \"";
  struct Change {
    const char* what;
    std::string sql;
  };
  const Change kChanges[] = {
      {"a property written past the engine, with every character the row's text escapes",
       "UPDATE tb_info SET value = 'x\ty\nz \\ \\N'' end' WHERE key = 'description'"},
      {"a field renamed", "UPDATE fields SET name = 'Heading' WHERE fno = 2"},
      {"a field's counter stored with the structure", "UPDATE fields SET auto_next = 500 WHERE auto_next IS NOT NULL"},
      {"passwords and their groups added",
       "INSERT INTO passwords VALUES (-2, 'master', 0, ''), (0, 'reader', 3, '\\x01ff09'::bytea); "
       "INSERT INTO access_groups VALUES (0, 0, 5), (0, 7, 2)"},
      {"a table emptied whole", "TRUNCATE access_groups"},
  };
  for (const Change& c : kChanges) {
    ASSERT_TRUE(s.Exec(c.sql)) << c.what;
    EXPECT_EQ(s.Scalar("SELECT count(*) FROM structure_snapshot"), "0") << c.what;
    // Read from the tables, then from the row that read wrote.
    CDBHeader tables, row;
    ASSERT_TRUE(open(tables)) << c.what << ": " << uErrorText(ctx, err);
    EXPECT_EQ(s.Scalar("SELECT count(*) FROM structure_snapshot"), "1") << c.what;
    ASSERT_TRUE(open(row)) << c.what << ": " << uErrorText(ctx, err);
    EXPECT_EQ(shown(row), shown(tables)) << c.what;
  }
  CDBHeader read;
  ASSERT_TRUE(open(read));
  EXPECT_EQ(read.description, "x\ty\nz \\ \\N' end");
  EXPECT_EQ(read.fields[1].name, "Heading");
  ASSERT_EQ(read.accessPasswords.size(), 1u);
  EXPECT_EQ(read.accessPasswords[0].fieldSettings, (std::vector<uint8_t>{0x01, 0xff, 0x09}));
  EXPECT_EQ(read.masterHash, "master");

  // Through the engine: a save writes the row in its own transaction. A
  // counter taken since is not the open's: the open holds the one saved
  // with the structure, and the sequence answers for the next number.
  auto writer = store::Db::Open(path, store::Db::Mode::ReadWrite, err);
  ASSERT_TRUE(writer && store::checkSchema(*writer, store::FileKind::Textbase, nullptr) == store::SchemaState::Current);
  const std::string original = Structure()->fields[1].name;
  read.description = kHostile;
  read.fields[1].name = original;
  ASSERT_TRUE(store::saveHeader(*writer, read)) << uErrorText(ctx, err);
  EXPECT_EQ(s.Scalar("SELECT count(*) FROM structure_snapshot"), "1");
  const uint16_t fno = read.FldNameToFldNo("Record ID");
  uint32_t taken = 0, next = 0;
  ASSERT_TRUE(store::takeAutoNumber(*writer, fno, 5, taken));
  ASSERT_TRUE(store::readAutoNext(*writer, fno, next));
  CDBHeader saved;
  ASSERT_TRUE(open(saved));
  EXPECT_EQ(saved.description, kHostile);
  EXPECT_EQ(saved.fields[1].name, original);
  const auto* counter = std::get_if<AUTONUMBINFO>(&saved.fields[fno - 1].typeInfo);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->next, std::get<AUTONUMBINFO>(read.fields[fno - 1].typeInfo).next);
  EXPECT_GT(next, counter->next);
  EXPECT_EQ(shown(saved), shown(read)) << "what was saved is what is read";
  // Saving the structure as the open holds it leaves the sequence where
  // the numbers taken left it.
  ASSERT_TRUE(store::saveHeader(*writer, saved)) << uErrorText(ctx, err);
  uint32_t after = 0;
  ASSERT_TRUE(store::readAutoNext(*writer, fno, after));
  EXPECT_EQ(after, next);
}

// The stub keeps the instance without its password, and still connects
// when libpq finds the password by its own means (a password file).
TEST_F(PgCore, AStubNeverHoldsThePasswordAndConnectsThroughThePasswordFile) {
  const std::string path = tb.path("secret");
  const std::string instance = cluster().conninfo("postgres", testing_support::PgCluster::kPasswordRole) +
                               " password='Pw;\\'s3cr\\\\et'";
  ERRORDESC err;
  ASSERT_TRUE(store::writeServerStub(path, {instance, 42, "postgres"}, err));
  const std::string text = testing_support::readFile(path);
  EXPECT_THAT(text, Not(HasSubstr("s3cr")));
  EXPECT_THAT(text, Not(HasSubstr("password")));
  store::ServerStub read;
  bool damaged = true;
  ASSERT_TRUE(store::readServerStub(path, read, damaged));
  EXPECT_FALSE(damaged);
  EXPECT_EQ(read.databaseId, 42);

  const std::string passfile = tb.dir().file("pgpass");
  testing_support::writeFile(passfile, std::string("*:*:*:") + testing_support::PgCluster::kPasswordRole +
                                           ":Pw;'s3cr\\\\et\n");
  std::filesystem::permissions(passfile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ::setenv("PGPASSFILE", passfile.c_str(), 1);
  auto db = store::Db::Open(path, store::Db::Mode::ReadOnly, err);
  ::unsetenv("PGPASSFILE");
  EXPECT_TRUE(db) << uErrorText(ctx, err);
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

// The structure's snapshot taken away, as tables made before it have none.
constexpr const char* kNoSnapshot =
    "DROP TABLE structure_snapshot; DROP FUNCTION structure_snapshot_stale() CASCADE;";
// The values as tables of versions 1 and 2 kept them: a row a field.
constexpr const char* kValuesAsRows =
    "CREATE TABLE field_values (recno integer NOT NULL, fno integer NOT NULL, data bytea NOT NULL, "
    "PRIMARY KEY (recno, fno));"
    "INSERT INTO field_values SELECT v.recno, x.fno, x.data FROM record_values v "
    "CROSS JOIN LATERAL unnest(v.vals) WITH ORDINALITY AS x(data, fno) WHERE x.data IS NOT NULL;"
    "DROP TABLE record_values;";

// A textbase whose term index is in the two tables of the first version
// of the server's tables (term_keys and term_folds, each with its B-tree)
// is brought up to date by the first open that may write, in place: the
// same rows in the one table, found as before, and written to after. A
// read-only open (salvage) refuses it and leaves it as it was.
TEST_F(PgCore, ATextbaseOfTheFirstTermTablesIsBroughtUpToDateInPlace) {
  std::string database;
  const int32_t id = NewDatabase("older", &database);
  ASSERT_EQ(CreateOnServer("older", id), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), nullptr);
  const auto found = [](CDBCtx& db, const std::string& query) {
    std::unique_ptr<STATEMENT> statement = quParseQuery(db, query, QP_EVALUATE);
    if (!statement) return std::vector<int32_t>{-1};
    CQEvalCtx eval(&db, statement.get());
    quDoQuery(&eval);
    return eval.result ? eval.result->Recnos() : std::vector<int32_t>{};
  };
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "older"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    TextbaseFixture::Write(db, {{"Title", "Emma"}, {"Author", "Austen, Jane\x1F" "Bront\xC3\xAB, Anne"}});
    TextbaseFixture::Write(db, {{"Title", "Persuasion"}, {"Author", "AUSTEN, JANE"}, {"Year", "1817"}});
    dbCloseTextbase(db);
  }
  Session s(cluster().conninfo(database));
  const char* kRows = "SELECT string_agg(fno || ',' || recno || ',' || entry || ',' || encode(sortkey, 'hex') || ',' || "
                      "encode(display, 'hex') || ',' || encode(fold, 'hex'), ';' ORDER BY fno, recno, entry) FROM ";
  const std::string filed = s.Scalar(std::string(kRows) + "term_keys");
  ASSERT_NE(filed, "");
  // The tables as the first version made them.
  ASSERT_TRUE(s.Exec(
      "ALTER TABLE term_keys RENAME TO now_kept; DROP INDEX term_keys_fold; ALTER INDEX term_keys_pkey RENAME TO now_pkey;"
      "CREATE TABLE term_keys (fno integer NOT NULL, sortkey bytea NOT NULL, recno integer NOT NULL, "
      "entry bigint NOT NULL, display bytea NOT NULL, PRIMARY KEY (fno, sortkey, recno, entry));"
      "CREATE TABLE term_folds (fno integer NOT NULL, fold bytea NOT NULL, recno integer NOT NULL, "
      "entry bigint NOT NULL, PRIMARY KEY (fno, fold, recno, entry));"
      "INSERT INTO term_keys SELECT fno, sortkey, recno, entry, display FROM now_kept;"
      "INSERT INTO term_folds SELECT fno, fold, recno, entry FROM now_kept;"
      "DROP TABLE now_kept; UPDATE textbase_schema SET version = 1;" + std::string(kNoSnapshot) +
      std::string(kValuesAsRows)));
  const std::string v1 = "SELECT string_agg(k.fno || ',' || k.recno || ',' || k.entry || ',' || encode(k.sortkey, 'hex') "
                         "|| ',' || encode(k.display, 'hex') || ',' || encode(f.fold, 'hex'), ';' ORDER BY k.fno, "
                         "k.recno, k.entry) FROM term_keys k JOIN term_folds f USING (fno, recno, entry)";
  ASSERT_EQ(s.Scalar(v1), filed);

  CDBCtx reader;
  EXPECT_EQ(tb.Open(reader, OPENF_SALVAGE, "older"), ST_FAIL);
  EXPECT_EQ(reader.ErrorDesc().errType, ERRT_NEEDS_UPGRADE) << TextbaseFixture::ErrorText(tb.ctx(), &reader);
  EXPECT_EQ(s.Scalar("SELECT version FROM textbase_schema"), "1");
  EXPECT_EQ(s.Scalar(v1), filed);

  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "older"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  EXPECT_EQ(s.Scalar("SELECT version FROM textbase_schema"), std::to_string(store::kServerTablesVersion));
  EXPECT_EQ(s.Scalar("SELECT to_regclass('term_folds') IS NULL AND to_regclass('term_keys_fold') IS NOT NULL"), "t");
  EXPECT_EQ(s.Scalar("SELECT count(*) FROM structure_snapshot"), "1");
  EXPECT_EQ(fieldNames(*db.engPrimaryDBh()), fieldNames(*Structure()));
  EXPECT_EQ(s.Scalar(std::string(kRows) + "term_keys"), filed);
  const struct {
    const char* query;
    std::vector<int32_t> recnos;
  } kSearches[] = {
      {"find (Author =austen, jane)", {1, 2}},
      {"find (Author =bront*)", {1}},
      {"find (Title =persuasion)", {2}},
      {"find (Year CT 1800 : 1820)", {2}},
  };
  for (const auto& c : kSearches) EXPECT_EQ(found(db, c.query), c.recnos) << c.query;
  const int32_t added = TextbaseFixture::Write(db, {{"Title", "Sanditon"}, {"Author", "Austen, Jane"}});
  EXPECT_EQ(found(db, "find (Author =austen, jane)"), (std::vector<int32_t>{1, 2, added}));
  dbCloseTextbase(db);
  CDBCtx again;
  ASSERT_EQ(tb.Open(again, 0, "older"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &again);
  EXPECT_EQ(found(again, "find (Title =sanditon)"), std::vector<int32_t>{added});
  dbCloseTextbase(again);
}

TEST_F(PgCore, ATextbaseOfTheSecondTablesGetsEachRecordsValuesInOneRow) {
  std::string database;
  const int32_t id = NewDatabase("rows", &database);
  ASSERT_EQ(CreateOnServer("rows", id), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), nullptr);
  // Values with entries, gaps before and between fields, any bytes, a
  // record with its Automatic Number alone and one whose value was taken
  // out.
  const std::vector<std::vector<std::pair<std::string, std::string>>> kRecords = {
      {{"Title", "Emma"}, {"Author", "Austen, Jane\x1F" "Bront\xC3\xAB, Anne"}, {"Year", "1815"}},
      {{"Year", "1817"}},
      {{"Author", "esc \x1B" "fs \x1C" "tab\t\xE2\x80\xA2"}},
      {},
      {{"Title", "Gone"}, {"Year", "1900"}},
  };
  std::vector<int32_t> recnos;
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "rows"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    for (const auto& r : kRecords) recnos.push_back(TextbaseFixture::Write(db, r));
    dbCloseTextbase(db);
  }
  Session s(cluster().conninfo(database));
  ASSERT_TRUE(s.Exec("UPDATE record_values SET vals[3] = NULL WHERE recno = " + std::to_string(recnos[4])));
  const char* kValues = "SELECT string_agg(recno || ',' || fno || ',' || encode(data, 'hex'), ';' ORDER BY recno, fno) "
                        "FROM ";
  const std::string kept = s.Scalar(std::string(kValues) +
                                    "(SELECT v.recno, x.fno, x.data FROM record_values v CROSS JOIN LATERAL "
                                    "unnest(v.vals) WITH ORDINALITY AS x(data, fno) WHERE x.data IS NOT NULL) x");
  ASSERT_NE(kept, "");
  ASSERT_TRUE(s.Exec(std::string(kNoSnapshot) + kValuesAsRows + "UPDATE textbase_schema SET version = 2"));
  ASSERT_EQ(s.Scalar(std::string(kValues) + "field_values"), kept);

  CDBCtx db;
  OpenUpgrading(db, "rows", s, "2");
  if (HasFatalFailure()) return;
  EXPECT_EQ(s.Scalar("SELECT to_regclass('field_values') IS NULL AND to_regclass('record_values_pkey') IS NOT NULL"),
            "t");
  EXPECT_EQ(s.Scalar("SELECT min(array_lower(vals, 1)) FROM record_values"), "1") << "every array from subscript 1";
  EXPECT_EQ(s.Scalar(std::string(kValues) +
                     "(SELECT v.recno, x.fno, x.data FROM record_values v CROSS JOIN LATERAL "
                     "unnest(v.vals) WITH ORDINALITY AS x(data, fno) WHERE x.data IS NOT NULL) x"),
            kept);
  for (size_t i = 0; i < kRecords.size(); ++i)
    for (const char* field : {"Title", "Author", "Year"}) {
      std::string expected;
      for (const auto& [name, value] : kRecords[i])
        if (name == field && !(i == 4 && name == "Year")) expected = value;
      EXPECT_EQ(TextbaseFixture::Value(db, recnos[i], field), expected) << "record " << recnos[i] << " " << field;
    }
  // Written after: a value into a record read from the old rows.
  CFValueList list;
  list.Initialize(db);
  list.AddValue(db.engPrimaryDBh()->FldNameToFldNo("Title"))->setData("Persuasion");
  int32_t recno = recnos[1];
  ASSERT_EQ(db.engPrimaryDBh()->Database().WriteRecord(list, recno, 1, 1), ST_OK)
      << TextbaseFixture::ErrorText(tb.ctx(), &db);
  EXPECT_EQ(TextbaseFixture::Value(db, recnos[1], "Title"), "Persuasion");
  EXPECT_EQ(TextbaseFixture::Value(db, recnos[1], "Year"), "1817");
  dbCloseTextbase(db);
}

// A textbase of the fourth tables, whose insert trigger counts every new
// record, is brought up to date by the first open that may write: its
// records and counts as they were, and new records each counted once.
TEST_F(PgCore, ATextbaseOfTheFourthTablesCountsItsNewRecordsOnceAfterItsUpgrade) {
  std::string database;
  const int32_t id = NewDatabase("fourth", &database);
  ASSERT_EQ(CreateOnServer("fourth", id), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), nullptr);
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "fourth"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    TextbaseFixture::Write(db, {{"Title", "Emma"}, {"Author", "Austen, Jane"}});
    dbCloseTextbase(db);
  }
  Session s(cluster().conninfo(database));
  const char* kTrigger = "SELECT pg_get_triggerdef(oid) LIKE '%WHEN%' FROM pg_trigger WHERE tgname = 'records_added'";
  const char* kCounts = "SELECT (SELECT sum(held) FROM record_counts) || ' ' || (SELECT sum(live) FROM record_counts) "
                        "|| ' ' || (SELECT count(*) FROM records WHERE status & 136 = 0)";
  ASSERT_TRUE(s.Exec("DROP TRIGGER records_added ON records; CREATE TRIGGER records_added AFTER INSERT ON records "
                     "REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION count_records();"
                     "UPDATE textbase_schema SET version = 4"));
  ASSERT_EQ(s.Scalar(kTrigger), "f");
  ASSERT_EQ(s.Scalar(kCounts), "1 1 1");

  CDBCtx db;
  OpenUpgrading(db, "fourth", s, "4");
  if (HasFatalFailure()) return;
  EXPECT_EQ(s.Scalar(kTrigger), "t");
  EXPECT_EQ(db.engPrimaryDBh()->Database().getRecordTotal(1), 1);
  const int32_t added = TextbaseFixture::Write(db, {{"Title", "Persuasion"}, {"Author", "Austen, Jane"}});
  EXPECT_EQ(added, 2);
  EXPECT_EQ(TextbaseFixture::Write(db, {{"Title", "Sanditon"}}), 3);
  EXPECT_EQ(s.Scalar(kCounts), "3 3 3");
  EXPECT_EQ(TextbaseFixture::Value(db, added, "Title"), "Persuasion");
  dbCloseTextbase(db);
}

// A textbase of the fifth tables, whose record locks keep no time, is read
// as it is by a reader, and brought up to date by the first open that may
// write: a lock taken then says since when it is held.
TEST_F(PgCore, ATextbaseOfTheFifthTablesIsReadAsItIsAndItsLocksKeepTheirTimeOnceUpgraded) {
  std::string database;
  const int32_t id = NewDatabase("fifth", &database);
  ASSERT_EQ(CreateOnServer("fifth", id), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), nullptr);
  int32_t recno = 0;
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "fifth"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    recno = TextbaseFixture::Write(db, {{"Title", "Emma"}});
    dbCloseTextbase(db);
  }
  Session s(cluster().conninfo(database));
  ASSERT_TRUE(s.Exec("ALTER TABLE record_locks DROP COLUMN taken; UPDATE textbase_schema SET version = 5"));
  {
    CDBCtx reader;
    ASSERT_EQ(tb.Open(reader, OPENF_SALVAGE, "fifth"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &reader);
    EXPECT_EQ(TextbaseFixture::Value(reader, recno, "Title"), "Emma");
    dbCloseTextbase(reader);
  }
  EXPECT_EQ(s.Scalar("SELECT version FROM textbase_schema"), "5");

  CDBCtx db, other;
  ASSERT_EQ(tb.Open(db, 0, "fifth"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  EXPECT_EQ(s.Scalar("SELECT version FROM textbase_schema"), std::to_string(store::kServerTablesVersion));
  ASSERT_EQ(tb.Open(other, 0, "fifth"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &other);
  ASSERT_EQ(other.engPrimaryDBh()->Database().LockRecord(recno), ST_OK);
  std::string user, machine, since;
  ASSERT_TRUE(dbRecordLockHolder(db.engPrimaryDBh()->Database(), recno, user, machine, since));
  EXPECT_NE(since, "");
  EXPECT_EQ(s.Scalar("SELECT count(*) FROM record_locks WHERE taken > 0"), "1");
  dbCloseTextbase(other);
  dbCloseTextbase(db);
}

// The engine's path: InitializeDB with a header naming the server writes
// the stub and makes the textbase there; a second user on another machine,
// with only the stub copied, opens it and reads the structure.
TEST_F(PgCore, ATextbaseMadeFromADefinitionOpensFromItsStubElsewhere) {
  std::string database;
  const int32_t id = NewDatabase("books", &database);
  ASSERT_GT(id, 0);
  ASSERT_EQ(CreateOnServer("books", id), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), nullptr);
  EXPECT_THAT(testing_support::readFile(tb.path("books")), HasSubstr("database=" + database));

  testing_support::TempDir elsewhere;
  std::filesystem::copy_file(tb.path("books"), elsewhere.file("books.cba"));
  std::unique_ptr<CTX> second = tb.NewUser("user-b");
  CDBCtx dbctx;
  dbctx.Init(*second);
  const STATUS opened = dbOpenTextbase(dbctx, elsewhere.path().string() + "/", "books", 0, 0, OPENMODE_FILE_OPEN, {}, {}, 0);
  ASSERT_EQ(opened, ST_OK) << TextbaseFixture::ErrorText(*second, &dbctx);
  CDBHeader& h = *dbctx.engPrimaryDBh();
  EXPECT_EQ(fieldNames(h), std::vector<std::string>({"Title", "Author", "Year", "Notes", "Record ID", "Date Added"}));
  EXPECT_EQ(h.description, "Books for tests");
  EXPECT_EQ(h.sqlDatabaseId, id);
  EXPECT_THAT(h.sqlServer, HasSubstr("host="));
  CTrlSQLServer* server = dbctx.engPrimarySQLServer();
  ASSERT_TRUE(server);
  EXPECT_EQ(server->DisplayName(), trlServerDisplayName(cluster().conninfo()));
  const std::string info = h.Database().getInfoStr();
  EXPECT_THAT(info, HasSubstr("Database: " + database));
  EXPECT_THAT(info, HasSubstr("Owner: tbadmin"));
  EXPECT_THAT(info, HasSubstr("Store: PostgreSQL"));
  // The creator writes, the other machine reads it.
  CDBCtx mine;
  ASSERT_EQ(tb.Open(mine), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &mine);
  const int32_t recno = TextbaseFixture::Write(mine, {{"Title", "Dune"}, {"Author", "Herbert"}});
  ASSERT_GT(recno, 0);
  EXPECT_EQ(TextbaseFixture::Value(dbctx, recno, "Title"), "Dune");
  EXPECT_EQ(TextbaseFixture::Value(dbctx, recno, "Record ID"), "100");
  dbCloseTextbase(mine);
  dbCloseTextbase(dbctx);
  EXPECT_FALSE(dbctx.engPrimarySQLServer()) << "no textbase open";
}

// The lines a session held for the log when it went (killed between its
// commit and its append) reach the log at the next open, which reads them
// with the counts and the forms, and leave the server.
TEST_F(PgCore, AnOpenAppendsTheLinesOfASessionThatWentAndTakesTheirRows) {
  std::string definition = testing_support::kBooksDefinition;
  definition.insert(definition.find("log-field1"), "log=1\n");
  std::string database;
  const int32_t id = NewDatabase("held", &database);
  ASSERT_GT(id, 0);
  ASSERT_EQ(CreateOnServer("held", id, definition.c_str()), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), nullptr);
  Session s(cluster().conninfo(database));
  ASSERT_TRUE(s.Exec("INSERT INTO held_log (session_id, log_offset, lines) VALUES "
                     "(987654, 0, convert_to('A line of a session that went' || chr(13) || chr(10), 'UTF8'))"));
  CDBCtx dbctx;
  ASSERT_EQ(tb.Open(dbctx, 0, "held"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &dbctx);
  EXPECT_TRUE(dbctx.engPrimaryDBh()->fresh) << "no records, no forms";
  dbCloseTextbase(dbctx);
  EXPECT_EQ(s.Scalar("SELECT count(*) FROM held_log"), "0");
  EXPECT_THAT(testing_support::readFile(tb.folder() + "held.log"), HasSubstr("A line of a session that went"));
}

// The open reads the login's privileges over the textbase's own
// connection: the same as the server object asked for the same login
// answers, for the creator and for a login granted the tables alone.
TEST_F(PgCore, AnOpenReadsTheLoginsPrivilegesAsTheServerAnswersThem) {
  std::string database;
  const int32_t id = NewDatabase("rights", &database);
  ASSERT_GT(id, 0);
  ASSERT_EQ(CreateOnServer("rights", id), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), nullptr);
  {
    Session admin(cluster().conninfo());
    ASSERT_TRUE(admin.Exec("CREATE ROLE keeper LOGIN"));
    Session owner(cluster().conninfo(database));
    ASSERT_TRUE(owner.Exec("GRANT ALL ON ALL TABLES IN SCHEMA public TO keeper; "
                           "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO keeper"));
  }
  struct Case {
    const char* role;
    uint32_t roles;  // the role bits it must have
  };
  for (const Case c : {Case{testing_support::PgCluster::kSuperuser, SQLPRIV_SYSADMIN | SQLPRIV_DB_OWNER | SQLPRIV_TB_ADMIN},
                       Case{"keeper", 0}}) {
    const std::string instance = cluster().conninfo("postgres", c.role);
    CTrlSQLServer server(instance, 10, 60000);
    uint32_t asked = 0;
    ASSERT_EQ(server.readPermissions(ctx, nullptr, id, asked), ST_OK) << TakeError();
    EXPECT_EQ(asked & (SQLPRIV_SYSADMIN | SQLPRIV_DB_OWNER | SQLPRIV_TB_ADMIN), c.roles) << c.role;
    EXPECT_EQ(asked & (SQLPRIV_UPDATE | SQLPRIV_INSERT | SQLPRIV_DELETE),
              SQLPRIV_UPDATE | SQLPRIV_INSERT | SQLPRIV_DELETE)
        << c.role;
    const std::string name = std::string("rights-") + c.role;
    ERRORDESC err;
    ASSERT_TRUE(store::writeServerStub(tb.path(name), {instance, id, database}, err));
    CDBCtx dbctx;
    ASSERT_EQ(tb.Open(dbctx, 0, name), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &dbctx);
    EXPECT_EQ(dbctx.engPrimaryDBh()->SqlPrivileges(), asked) << c.role;
    dbCloseTextbase(dbctx);
  }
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
    // Not carried on in a new connection, whoever asks (a family's COPY
    // goes to the connection itself).
    std::string why;
    EXPECT_FALSE(store::PgDb::Of(*db).Conn().Exec("SELECT 1", why));
    EXPECT_FALSE(store::PgDb::Of(*db).Conn().Exec("SELECT 1", why)) << "no new connection inside the transaction";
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
  EXPECT_THAT(uErrorText(ctx, err), HasSubstr("was not saved"));
  err.Clear();
  EXPECT_FALSE(db->InTransaction());
  ASSERT_TRUE(store::readProperty(*db, "description", value, found)) << uErrorText(ctx, err);
  EXPECT_EQ(value, "first group");
}

// A group holds its new records and a savepoint goes out with the first
// statement inside it: a record only held costs the server nothing, any
// other statement sees what is held, and a savepoint undone after its
// record sent what was held takes back its own record only. A statement
// that failed in the group outside any savepoint fails the commit, which
// the server would otherwise answer with a silent rollback.
TEST_F(PgCore, AGroupHoldsItsNewRecordsAndSavepointsCostNoRoundTripOfTheirOwn) {
  const std::string path = MakeStore("held");
  ERRORDESC err;
  auto db = store::Db::Open(path, store::Db::Mode::ReadWrite, err);
  ASSERT_TRUE(db) << uErrorText(ctx, err);
  auto& pg = store::PgDb::Of(*db);
  auto other = store::Db::Open(path, store::Db::Mode::ReadWrite, err);
  ASSERT_TRUE(other);
  ASSERT_TRUE(db->BeginGroup());
  int32_t kept = 0, undone = 0;
  {
    store::Txn record(*db);
    ASSERT_TRUE(store::newRecord(*db, RS_ACTIVE, 1, kept));
    ASSERT_TRUE(store::addValues(*db, kept, {{1, "kept"}}));
    store::RecordChange change;
    bool found = false;
    ASSERT_TRUE(store::recordChange(*db, kept, change, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(change.version, 1);
    ASSERT_TRUE(record.Commit());
  }
  // The first record asked the server for the highest number; the second
  // sends nothing.
  std::string why;
  ASSERT_TRUE(pg.Conn().SendQueued(why)) << why;
  int32_t second = 0;
  {
    store::Txn record(*db);
    ASSERT_TRUE(store::newRecord(*db, RS_ACTIVE, 1, second));
    ASSERT_TRUE(record.Commit());
  }
  EXPECT_EQ(second, kept + 1);
  EXPECT_FALSE(pg.Conn().HasQueued()) << "a savepoint that sent nothing is never sent";
  {
    store::Txn record(*db);
    ASSERT_TRUE(store::newRecord(*db, RS_ACTIVE, 1, undone));
    ASSERT_TRUE(store::addValues(*db, undone, {{1, "undone"}}));
    // A statement of another family sends what is held, inside the savepoint.
    ASSERT_TRUE(store::writeProperty(*db, "description", "undone"));
  }
  EXPECT_NE(kept, undone);
  int32_t held = 0, live = 0;
  ASSERT_TRUE(store::countRecords(*db, held, live)) << uErrorText(ctx, err);
  EXPECT_EQ(held, 2) << "the records before the undone one are held again and sent";
  ASSERT_TRUE(db->CommitGroup()) << uErrorText(ctx, err);
  std::string value;
  ASSERT_TRUE(store::readValue(*other, kept, 1, value));
  EXPECT_EQ(value, "kept");
  uint8_t status = 0;
  bool found = true;
  ASSERT_TRUE(store::recordStatus(*other, undone, status, found));
  EXPECT_FALSE(found);
  ASSERT_TRUE(store::readProperty(*other, "description", value, found));
  EXPECT_NE(value, "undone");

  ASSERT_TRUE(db->BeginGroup());
  ASSERT_TRUE(store::writeProperty(*db, "description", "lost"));
  ASSERT_FALSE(pg.Try("SELECT 1 / 0", {}, nullptr, why));
  EXPECT_FALSE(db->CommitGroup());
  EXPECT_FALSE(db->InTransaction());
  err.Clear();
  ASSERT_TRUE(store::readProperty(*other, "description", value, found));
  EXPECT_NE(value, "lost");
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
  const int64_t after = mine->DataVersion();
  EXPECT_NE(after, before);
  // This connection's own commits leave it as it is (what it cached, it
  // wrote itself), read inside a write or outside; another's commit
  // changes it, also when this connection committed meanwhile.
  const auto write = [](store::Db& db, const char* value) {
    store::Txn txn(db);
    return txn.Ok() && store::writeProperty(db, "note", value) && txn.Commit();
  };
  for (const char* value : {"mine", "mine again"}) {
    ASSERT_TRUE(write(*mine, value)) << uErrorText(ctx, err);
    store::Txn txn(*mine);
    ASSERT_TRUE(store::writeProperty(*mine, "note", "inside"));
    EXPECT_EQ(mine->DataVersion(), after) << value;
    ASSERT_TRUE(txn.Commit());
  }
  EXPECT_EQ(mine->DataVersion(), after);
  {
    store::Txn open(*theirs);
    ASSERT_TRUE(store::writeProperty(*theirs, "description", "theirs, open"));
    ASSERT_TRUE(write(*mine, "mine meanwhile"));
    ASSERT_TRUE(open.Commit());
  }
  ASSERT_TRUE(write(*mine, "mine after"));
  EXPECT_NE(mine->DataVersion(), after);
}

// A record the server refuses in the middle of its write (a value a check
// of the database's own turns away, queued and sent in a pipeline with
// the statements after it): the write fails with the server's reason and
// leaves nothing of itself, neither row nor values nor index rows; the
// next write goes on as ever.
TEST_F(PgCore, ARecordRefusedInTheMiddleOfItsPipelineLeavesNothingOfItself) {
  tb.KeepOnServer();
  ASSERT_TRUE(tb.Create("refused"));
  CDBCtx dbctx;
  ASSERT_EQ(tb.Open(dbctx, 0, "refused"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &dbctx);
  const int32_t kept = TextbaseFixture::Write(dbctx, {{"Title", "kept apart"}, {"Author", "Ann"}});
  ASSERT_GT(kept, 0);
  Session s(cluster().conninfo(trlMakeSQLExternalName("refused", tb.folder())));
  ASSERT_TRUE(s.Exec("ALTER TABLE record_values ADD CONSTRAINT no_poison "
                     "CHECK (position('706f69736f6e' IN array_to_string(vals, ',')) = 0)"));
  const auto rows = [&] {
    return s.Scalar("SELECT (SELECT count(*) FROM records) || ' ' || (SELECT count(*) FROM record_values) || ' ' || "
                    "(SELECT count(*) FROM term_keys) || ' ' || (SELECT count(*) FROM words) || ' ' || "
                    "(SELECT sum(live) FROM record_counts) || ' ' || (SELECT count(*) FROM record_writers)");
  };
  const std::string before = rows();
  CDBHeader& header = *dbctx.engPrimaryDBh();
  CFValueList list;
  list.Initialize(dbctx);
  list.AddValue(header.FldNameToFldNo("Title"))->setData("new words here");
  list.AddValue(header.FldNameToFldNo("Author"))->setData("poison");
  int32_t recno = 0;
  EXPECT_EQ(header.Database().WriteRecord(list, recno, 0, 1), ST_FAIL);
  EXPECT_THAT(TextbaseFixture::ErrorText(tb.ctx(), &dbctx), HasSubstr("no_poison"));
  dbctx.ErrorDesc().Clear();
  EXPECT_EQ(rows(), before) << "nothing of the refused record is left";
  const int32_t after = TextbaseFixture::Write(dbctx, {{"Title", "new words here"}, {"Author", "Bea"}});
  EXPECT_GT(after, kept);
  EXPECT_EQ(TextbaseFixture::Value(dbctx, after, "Author"), "Bea");
  EXPECT_EQ(header.Database().getRecordTotal(1), 2);
}

// A new textbase made from another copies its elements and default forms:
// from a file into a server textbase and from a server textbase into a
// file, bytes as they were.
TEST_F(PgCore, ElementsAreCopiedBetweenAFileAndAServerTextbase) {
  ASSERT_TRUE(tb.Create("local"));
  ERRORDESC err;
  const std::vector<uint8_t> info{1, 2, 0, 3}, data{0, 255, '\'', ';', '\\', 7}, form{9, 0, 8};
  {
    auto local = store::Db::Open(tb.path("local"), store::Db::Mode::ReadWrite, err);
    ASSERT_TRUE(local);
    int64_t id = 0;
    ASSERT_TRUE(store::saveObject(*local, 1, "Form 'A';", "form 'a';", info, data, id)) << uErrorText(ctx, err);
    ASSERT_TRUE(store::writeCurrentForm(*local, 2, form));
  }
  const std::string remotePath = MakeStore("remote");
  auto expectCopied = [&](store::Db& db) {
    store::ObjectRow row;
    bool found = false;
    ASSERT_TRUE(store::findObject(db, 1, "form 'a';", true, row, found)) << uErrorText(ctx, err);
    ASSERT_TRUE(found);
    EXPECT_EQ(row.info, info);
    EXPECT_EQ(row.data, data);
    std::vector<uint8_t> current;
    ASSERT_TRUE(store::readCurrentForm(db, 2, current, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(current, form);
  };
  {
    auto remote = store::Db::Open(remotePath, store::Db::Mode::ReadWrite, err);
    ASSERT_TRUE(remote);
    ASSERT_TRUE(store::copyObjectTables(*remote, tb.path("local"))) << uErrorText(ctx, err);
    expectCopied(*remote);
  }
  ASSERT_TRUE(tb.Create("back"));
  auto back = store::Db::Open(tb.path("back"), store::Db::Mode::ReadWrite, err);
  ASSERT_TRUE(back);
  ASSERT_TRUE(store::copyObjectTables(*back, remotePath)) << uErrorText(ctx, err);
  expectCopied(*back);
}

// A structure change on a server textbase: fields swapped and one deleted
// with its data, in the change's one transaction; the values and terms
// follow their fields.
TEST_F(PgCore, AStructureChangeMovesAndRemovesFieldRowsOnTheServer) {
  const int32_t id = NewDatabase("change");
  ASSERT_EQ(CreateOnServer("change", id, testing_support::kChangeDefinition), ST_OK)
      << TextbaseFixture::ErrorText(tb.ctx(), nullptr);
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "change"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  testing_support::writeChangeRecords(db, 6);
  // Single writes before and after the change, on the one connection: the
  // statements they prepared run on against the changed structure.
  for (const char* title : {"Before the change 7", "Before the change 8"})
    ASSERT_GT(TextbaseFixture::Write(db, {{"Title", title}, {"Author", "Brown"}}), 0);
  const std::string author = TextbaseFixture::Value(db, 4, "Author");
  auto edit = testing_support::beginEdit(db);
  std::swap(edit->header->fields[0], edit->header->fields[1]);
  edit->updMap[1].after = 2;
  edit->updMap[2].after = 1;
  edit->updMap[1].setFlag(UPDF_MOVED);
  edit->updMap[2].setFlag(UPDF_MOVED);
  ASSERT_EQ(edit->header->KillField(4, 0), ST_OK);
  edit->updMap[4].markDeleted();
  edit->fieldDataDeletion = 1;
  ASSERT_EQ(testing_support::applyEdit(db, *edit), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  edit.reset();
  int32_t after = 0;
  for (const char* title : {"After the change 9", "After the change 10"})
    ASSERT_GT(after = TextbaseFixture::Write(db, {{"Title", title}, {"Author", "Green"}}), 0)
        << TextbaseFixture::ErrorText(tb.ctx(), &db);
  EXPECT_EQ(TextbaseFixture::Value(db, after, "Title"), "After the change 10");
  dbCloseTextbase(db);

  CDBCtx again;
  ASSERT_EQ(tb.Open(again, 0, "change"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &again);
  CDBHeader& h = *again.engPrimaryDBh();
  EXPECT_EQ(h.FldNameToFldNo("Author"), 1);
  EXPECT_EQ(h.FldNameToFldNo("Title"), 2);
  EXPECT_EQ(h.FldNameToFldNo("Notes"), 0);
  EXPECT_EQ(TextbaseFixture::Value(again, 4, "Author"), author);
  EXPECT_EQ(TextbaseFixture::Value(again, 5, "Title"), "The river book 5");
  const std::unique_ptr<CRecSet> found = h.Database().tiQuery(2, "The river book 5");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Recnos(), std::vector<int32_t>{5});
  EXPECT_EQ(TextbaseFixture::Value(again, after, "Title"), "After the change 10");
  EXPECT_EQ(TextbaseFixture::Value(again, after, "Author"), "Green");
  const std::unique_ptr<CRecSet> written = h.Database().tiQuery(2, "After the change 10");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->Recnos(), std::vector<int32_t>{after});
  Session s(cluster().conninfo(trlMakeSQLExternalName("change", tb.folder())));
  EXPECT_EQ(s.Scalar("SELECT count(*) FROM record_values WHERE vals[4] IS NOT NULL"), "0");
  dbCloseTextbase(again);
}

// Automatic numbers on a server come from a sequence of the field's own:
// writers on other connections take numbers while one holds a number in
// an open transaction, never the same one, each in rising order; the
// structure raises the counter (never lowers it), changes its increment
// from the next number on, and moves and drops it with its field.
TEST_F(PgCore, AutomaticNumbersComeFromTheFieldsSequence) {
  std::string database;
  const std::string path = MakeStore("numbers", &database);
  ERRORDESC err;
  auto a = store::Db::Open(path, store::Db::Mode::ReadWrite, err);
  auto b = store::Db::Open(path, store::Db::Mode::ReadWrite, err);
  ASSERT_TRUE(a && b) << uErrorText(ctx, err);
  auto header = Structure();
  const uint16_t fno = header->FldNameToFldNo("Record ID");
  ASSERT_EQ(fno, 5);
  const auto take = [&](store::Db& db, uint32_t& value) {
    store::Txn txn(db);
    return store::takeAutoNumber(db, fno, 5, value) && txn.Commit();
  };

  // Taken while another client holds one it has not committed: with a
  // locked counter this would wait for that commit, which never comes.
  uint32_t held = 0, beside = 0;
  {
    store::Txn open(*a);
    ASSERT_TRUE(store::takeAutoNumber(*a, fno, 5, held));
    ASSERT_TRUE(take(*b, beside)) << uErrorText(ctx, err);
    ASSERT_TRUE(open.Commit());
  }
  EXPECT_EQ(held, 100u);
  EXPECT_EQ(beside, 105u);

  // Two clients at once.
  std::vector<uint32_t> numbers[2];
  std::atomic<bool> failed{false};
  {
    std::vector<std::thread> writers;
    for (int c = 0; c < 2; ++c)
      writers.emplace_back([&, c] {
        store::Db& db = c ? *b : *a;
        for (int i = 0; i < 200 && !failed; ++i) {
          uint32_t v = 0;
          if (!take(db, v)) failed = true;
          numbers[c].push_back(v);
        }
      });
    for (std::thread& w : writers) w.join();
  }
  ASSERT_FALSE(failed) << uErrorText(ctx, err);
  std::vector<uint32_t> all;
  for (const auto& mine : numbers) {
    EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()) &&
                std::adjacent_find(mine.begin(), mine.end()) == mine.end());
    all.insert(all.end(), mine.begin(), mine.end());
  }
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), 400u);
  EXPECT_EQ(all.front(), 110u);
  EXPECT_EQ(all.back(), 110u + 399 * 5) << "every number given once, none skipped";
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  const uint32_t after = all.back() + 5;
  uint32_t next = 0;
  ASSERT_TRUE(store::readAutoNext(*b, fno, next));
  EXPECT_EQ(next, after);

  // The structure: a lower counter is kept where it is, a higher one
  // raises it, and a new increment counts from the next number on.
  auto* info = std::get_if<AUTONUMBINFO>(&header->fields[fno - 1].typeInfo);
  ASSERT_TRUE(info);
  ASSERT_TRUE(store::saveHeader(*a, *header));
  ASSERT_TRUE(store::readAutoNext(*a, fno, next));
  EXPECT_EQ(next, after);
  info->next = 5000;
  info->increment = 7;
  ASSERT_TRUE(store::saveHeader(*a, *header));
  uint32_t first = 0, second = 0;
  ASSERT_TRUE(take(*b, first));
  ASSERT_TRUE(take(*b, second));
  EXPECT_EQ(first, 5000u);
  EXPECT_EQ(second, 5007u);
  info->next = 1;
  info->increment = 1;
  ASSERT_TRUE(store::saveHeader(*a, *header));
  ASSERT_TRUE(take(*b, first));
  EXPECT_EQ(first, 5014u);
  // Raised past a number (a load's highest): outside any transaction and
  // never backwards.
  ASSERT_TRUE(store::raiseAutoNext(*b, fno, 9000));
  ASSERT_TRUE(store::raiseAutoNext(*b, fno, 6000));
  ASSERT_TRUE(store::readAutoNext(*a, fno, next));
  EXPECT_EQ(next, 9000u);

  // Moved with its field, dropped with it.
  Session s(cluster().conninfo(database));
  const std::string sequences =
      "SELECT string_agg(sequencename, ',' ORDER BY sequencename) FROM pg_sequences WHERE sequencename LIKE 'auto%'";
  EXPECT_EQ(s.Scalar(sequences), "auto_number_5");
  {
    store::Txn txn(*a);
    ASSERT_TRUE(store::renumberFields(*a, {{5, 2}, {2, 5}}));
    std::swap(header->fields[1], header->fields[4]);
    ASSERT_TRUE(store::saveHeader(*a, *header));
    ASSERT_TRUE(txn.Commit());
  }
  EXPECT_EQ(s.Scalar(sequences), "auto_number_2");
  ASSERT_TRUE(store::readAutoNext(*b, 2, next));
  EXPECT_EQ(next, 9000u);
  {
    store::Txn txn(*a);
    ASSERT_TRUE(store::removeFieldRows(*a, 2));
    header->fields[1].typeInfo = std::monostate();
    header->fields[1].type = FT_TEXT;
    ASSERT_TRUE(store::saveHeader(*a, *header));
    ASSERT_TRUE(txn.Commit());
  }
  EXPECT_EQ(s.Scalar(sequences), "");
}

// Statements run again on a connection are prepared there and run by
// name: they answer as the same text sent anew would, after the connection
// is made again (the server forgot the names), after a prepare that the
// server refused in a failed transaction, with the same text twice in one
// pipeline, after a table of the same name made earlier in the search path,
// and after another session changed the columns a statement answers with.
// A connection keeps a bounded number of them.
TEST_F(PgCore, StatementsPreparedOnAConnectionAnswerAsTheirTextWould) {
  std::string database;
  NewDatabase("prepared", &database);
  {
    Session s(cluster().conninfo(database));
    ASSERT_TRUE(s.Exec("CREATE TABLE t (a int); CREATE TABLE u (b int); INSERT INTO u VALUES (1)"));
  }
  engine::pg::Connection conn(cluster().conninfo(database), "", {});
  std::string why;
  const std::string insert = "INSERT INTO t VALUES ($1)";
  const auto run = [&](const std::string& sql, engine::pg::Params params = {}) {
    engine::pg::Result r;
    if (!conn.Exec(sql, params, &r, why)) return std::string("failed: ") + why;
    return r.Rows() == 1 ? r.Text(0, 0) : std::string();
  };
  const auto preparedAs = [&](const std::string& sql) {
    return run("SELECT count(*) FROM pg_prepared_statements WHERE statement = $1", {sql});
  };
  EXPECT_EQ(run(insert, {"1"}), "");
  EXPECT_EQ(preparedAs(insert), "0") << "a statement seen once is not prepared";
  EXPECT_EQ(run(insert, {"2"}), "");
  EXPECT_EQ(run(insert, {"3"}), "");
  EXPECT_EQ(preparedAs(insert), "1");

  std::string lost;
  ASSERT_TRUE(cluster().stopServer());
  ASSERT_TRUE(cluster().start(lost)) << lost;
  // The connection the server ended is found so before the statement goes
  // out: it goes on a new connection, unprepared there.
  EXPECT_EQ(run(insert, {"4"}), "");
  EXPECT_EQ(preparedAs(insert), "0");
  EXPECT_EQ(run(insert, {"5"}), "");
  EXPECT_EQ(run(insert, {"6"}), "");
  EXPECT_EQ(preparedAs(insert), "1");

  // Prepared in a transaction that had failed: refused, so prepared again.
  const std::string plus = "SELECT $1::int + 1";
  EXPECT_EQ(run("BEGIN"), "");
  EXPECT_EQ(run(plus, {"1"}), "2");
  EXPECT_FALSE(conn.Exec("SELECT 1 / 0", why));
  EXPECT_THAT(run(plus, {"2"}), HasSubstr("failed"));
  EXPECT_EQ(run("ROLLBACK"), "");
  EXPECT_EQ(run(plus, {"3"}), "4");
  EXPECT_EQ(run(plus, {"4"}), "5");

  // Queued: the same text twice in one pipeline, prepared once.
  conn.Queue("BEGIN");
  conn.Queue("INSERT INTO t SELECT $1::int * 10", {"7"});
  conn.Queue("INSERT INTO t SELECT $1::int * 10", {"8"});
  EXPECT_EQ(run("INSERT INTO t SELECT $1::int * 10", {"9"}), "");
  EXPECT_EQ(run("COMMIT"), "");
  EXPECT_EQ(run("SELECT string_agg(a::text, ',' ORDER BY a) FROM t"), "1,2,3,4,5,6,70,80,90");

  // A temporary table of the same name comes first in the search path.
  EXPECT_EQ(run("CREATE TEMP TABLE t (a int)"), "");
  EXPECT_EQ(run(insert, {"11"}), "");
  EXPECT_EQ(run(insert, {"12"}), "");
  EXPECT_EQ(run("SELECT string_agg(a::text, ',' ORDER BY a) FROM pg_temp.t"), "11,12");
  EXPECT_EQ(run("SELECT count(*) FROM public.t"), "9");

  // Another session changes the type of the column a statement answers.
  const std::string read = "SELECT b FROM u";
  EXPECT_EQ(run(read), "1");
  EXPECT_EQ(run(read), "1");
  {
    Session s(cluster().conninfo(database));
    ASSERT_TRUE(s.Exec("ALTER TABLE u ALTER b TYPE text USING b || 'x'"));
  }
  EXPECT_EQ(run(read), "1x");
  EXPECT_EQ(run(read), "1x");
  EXPECT_EQ(run(read), "1x");
  // Inside a transaction the statement fails it, as any failure does; the
  // transaction is not carried on with another answer.
  EXPECT_EQ(run("BEGIN"), "");
  {
    Session s(cluster().conninfo(database));
    ASSERT_TRUE(s.Exec("ALTER TABLE u ALTER b TYPE varchar(10)"));
  }
  EXPECT_THAT(run(read), HasSubstr("failed"));
  EXPECT_EQ(run("ROLLBACK"), "");
  EXPECT_EQ(run(read), "1x");

  // Many texts: each answers its own, and the prepared ones stay bounded.
  const size_t texts = engine::pg::Connection::kStatementTexts + 20;
  for (size_t i = 0; i < texts; ++i) {
    const std::string sql = "SELECT " + std::to_string(i) + " + $1::int";
    for (int n = 0; n < 2; ++n) ASSERT_EQ(run(sql, {"1"}), std::to_string(i + 1)) << sql;
  }
  const std::string count = run("SELECT count(*) FROM pg_prepared_statements");
  EXPECT_GT(std::stoi(count), 0);
  EXPECT_LE(std::stoul(count), engine::pg::Connection::kStatementTexts);
  EXPECT_EQ(run(plus, {"5"}), "6");
}


// Integers read in binary form come out as their text says, at each width
// and sign; a null reads as 0.
TEST_F(PgCore, BinaryIntegersReadAsTheirTextSays) {
  engine::pg::Connection conn(cluster().conninfo(), "", {});
  const std::string sql =
      "SELECT a::int2, b::int4, c::int8, NULL::int4 FROM (VALUES (-32768, -2147483648, -9223372036854775808), "
      "(-1, -1, -1), (0, 0, 0), (1, 1, 1), (258, 16909060, 72623859790382856), "
      "(32767, 2147483647, 9223372036854775807)) t(a, b, c)";
  std::string why;
  engine::pg::Result binary, text;
  ASSERT_TRUE(conn.Exec(sql, {}, &binary, why, engine::pg::Format::kBinary)) << why;
  ASSERT_TRUE(conn.Exec(sql, {}, &text, why)) << why;
  ASSERT_EQ(binary.Rows(), 6);
  for (int row = 0; row < binary.Rows(); ++row) {
    for (int col = 0; col < 3; ++col) EXPECT_EQ(binary.BinaryInt(row, col), text.Int(row, col)) << row << "," << col;
    EXPECT_EQ(binary.BinaryInt(row, 3), 0);
  }
}
