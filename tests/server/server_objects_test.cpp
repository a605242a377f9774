// The engine's server objects against a real PostgreSQL cluster: textbase
// databases made, listed, found taken, deleted, copied and described.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/server.h"
#include "engine/textfile.h"
#include "tests/server/server_test_support.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::PgCluster;
using testing_support::ServerTest;
using testing_support::Session;

namespace {

// Ends in a separator because the tests build expected paths by plain joining: listing the
// textbase "books" must give "/srv/textbases/books".
constexpr char kFolder[] = "/srv/textbases/";

}  // namespace

// Needs no cluster: the external name is worked out from the textbase name and folder alone. The
// other tests rely on that, calling the function again to learn which database a textbase was
// given.
TEST(ServerObjectsNames, ExternalNamesAreLegalDistinctAndStable) {
  const std::string plain = trlMakeSQLExternalName("books", kFolder);
  EXPECT_EQ(plain, trlMakeSQLExternalName("books", "/srv/textbases")) << "a trailing separator names the same folder";
  // rfind with position 0 can match only at the very start, so this is a prefix test: the readable
  // name comes first and an underscore parts it from whatever tells folders apart.
  EXPECT_EQ(plain.rfind("books_", 0), 0u) << plain;
  EXPECT_NE(plain, trlMakeSQLExternalName("books", "/srv/other/"));
  EXPECT_NE(plain, trlMakeSQLExternalName("Books", kFolder)) << "names differ by case on this file system";
  // Both names begin with the same 200 bytes, far more than the 63 a result may hold, so the
  // difference has to come from something other than the part of the name that is kept.
  const std::string longName(200, 'x');
  EXPECT_NE(trlMakeSQLExternalName(longName, kFolder), trlMakeSQLExternalName(longName + "y", kFolder))
      << "names alike in their first bytes stay apart";
  // The second name is 40 plain bytes followed by six two-byte characters, 52 bytes in all, so a
  // cut anywhere past byte 40 can land inside a character. The third holds control characters that
  // must not reach the database name.
  for (const std::string& name : {longName, std::string(40, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                                 std::string("a\tb\nc")}) {
    const std::string made = trlMakeSQLExternalName(name, kFolder);
    // PostgreSQL keeps at most 63 bytes of an identifier and drops the rest. A longer name would
    // be stored shortened, and looking it up in pg_database by its full text would find nothing.
    EXPECT_LE(made.size(), 63u) << made;
    EXPECT_EQ(made.find_first_of("\t\n"), std::string::npos) << made;
    // Cut at a whole character: the result stays UTF-8.
    int pending = 0;
    // pending counts the continuation bytes still owed to the current character. For a two-byte
    // character, 0xC3 sets it to 1, then 0xA9 passes because 0xA9 & 0xC0 is 0x80, and it drops
    // back to 0. Only two- and three-byte leads are told apart, which is enough for the names
    // above.
    for (unsigned char c : made) {
      if (pending) {
        EXPECT_EQ(c & 0xC0, 0x80) << made;
        --pending;
      } else if (c >= 0xC0) {
        pending = c >= 0xE0 ? 2 : 1;
      }
    }
    // A count left over here means the name ended after a lead byte, in the middle of a character.
    EXPECT_EQ(pending, 0) << made;
  }
}

// Adds nothing to ServerTest; TEST_F takes the fixture's name as the suite name, so this groups
// the cases that need a server under a name of their own.
class ServerObjects : public ServerTest {};

// Follows one textbase through its whole life. The order matters: the session opened to look at
// the data is also what makes the first deletion fail, and the name must be free again at the end.
TEST_F(ServerObjects, TextbasesAreCreatedListedFoundTakenAndDeleted) {
  CTrlSQLServer* server = Server();
  // A fatal check, since every step after it goes through the pointer.
  ASSERT_TRUE(server);
  // The answer is 0 for a free name and 1 for a taken one, and it depends on name and folder
  // together.
  EXPECT_EQ(server->checkConflictExists(ctx, nullptr, "books", kFolder), 0);
  int32_t id = 0;
  ASSERT_EQ(server->createTextbase(ctx, nullptr, "books", kFolder, id), ST_OK) << TakeError();
  EXPECT_GT(id, 0);
  const std::string database = trlMakeSQLExternalName("books", kFolder);
  EXPECT_TRUE(DatabaseExists(database));
  EXPECT_EQ(server->checkConflictExists(ctx, nullptr, "books", kFolder), 1) << "the name is taken now";
  EXPECT_EQ(server->checkConflictExists(ctx, nullptr, "books", "/srv/other/"), 0) << "another folder's books is free";

  // Made a second time (as two machines might at once): refused, and the
  // first one is left as it was.
  auto tb = std::make_unique<Session>(cluster().conninfo(database));
  ASSERT_TRUE(tb->Exec("CREATE TABLE kept (n integer); INSERT INTO kept VALUES (7)"));
  int32_t again = 0;
  EXPECT_EQ(server->createTextbase(ctx, nullptr, "books", kFolder, again), ST_FAIL);
  EXPECT_THAT(TakeError(), HasSubstr("A database named '" + database + "' already exists on SQL server"));
  // The value 7 shows that the refused creation neither replaced nor emptied the existing
  // database.
  EXPECT_EQ(tb->Scalar("SELECT n FROM kept"), "7");

  std::vector<std::string> textbases, databases;
  // The two lists show each textbase in two forms: the folder and name its users know, and the
  // name of the database that holds it.
  ASSERT_EQ(cache.GetAVTextbaseTBNames(ctx, nullptr, *server, textbases, databases), ST_OK) << TakeError();
  EXPECT_THAT(textbases, ::testing::Contains("/srv/textbases/books"));
  EXPECT_THAT(databases, ::testing::Contains(database));
  EXPECT_THAT(databases, Not(::testing::Contains("postgres"))) << "only textbases are listed";

  // Deleting is refused while a session is connected to the database, and
  // done once it is gone.
  EXPECT_EQ(server->deleteTextbase(ctx, nullptr, id), ST_FAIL);
  EXPECT_THAT(TakeError(), HasSubstr("is in use by 1 other session; it was not deleted"));
  EXPECT_TRUE(DatabaseExists(database));
  tb.reset();
  ASSERT_EQ(server->deleteTextbase(ctx, nullptr, id), ST_OK) << TakeError();
  EXPECT_FALSE(DatabaseExists(database));
  EXPECT_EQ(server->checkConflictExists(ctx, nullptr, "books", kFolder), 0);
  // The vectors still hold the first listing, so the check that follows also requires the call to
  // replace their contents rather than add to them.
  ASSERT_EQ(cache.GetAVTextbaseTBNames(ctx, nullptr, *server, textbases, databases), ST_OK);
  EXPECT_THAT(databases, Not(::testing::Contains(database)));
}

// Three ways of not being a usable textbase: no marks at all, the comment without the marker
// table, and a marker table with an unknown version. Each must be refused with its own reason and
// leave the database in place.
TEST_F(ServerObjects, ADatabaseThatIsNoTextbaseIsRefusedAndLeftAlone) {
  CTrlSQLServer* server = Server();
  ASSERT_TRUE(server);
  Session admin(cluster().conninfo());
  ASSERT_TRUE(admin.Exec("CREATE DATABASE plain_data"));
  // A textbase id is the oid of its database in pg_database, so an id for a database the engine
  // did not make can be read straight from the catalog.
  const int32_t id = std::stoi(admin.Scalar("SELECT oid FROM pg_database WHERE datname = 'plain_data'"));
  // Marked by its comment alone (no marker table), it is still not one.
  ASSERT_TRUE(admin.Exec("CREATE DATABASE half_marked"));
  ASSERT_TRUE(admin.Exec("COMMENT ON DATABASE half_marked IS 'quillon textbase'"));
  const int32_t half = std::stoi(admin.Scalar("SELECT oid FROM pg_database WHERE datname = 'half_marked'"));
  // Both pairs must deduce to one type for the list to compile. The literals decay to const char*,
  // so they do, although the names differ in length.
  for (const auto& [oid, name] : {std::pair{id, "plain_data"}, std::pair{half, "half_marked"}}) {
    EXPECT_EQ(server->deleteTextbase(ctx, nullptr, oid), ST_FAIL) << name;
    EXPECT_THAT(TakeError(), HasSubstr(std::string("Database '") + name + "' is not a textbase of this program"));
    int32_t copy = 0;
    EXPECT_EQ(server->copyTextbase(ctx, nullptr, oid, *server, "copy", kFolder, copy, {}), ST_FAIL) << name;
    EXPECT_THAT(TakeError(), HasSubstr("is not a textbase"));
    EXPECT_TRUE(DatabaseExists(name));
  }
  // Both refused copies aimed at this same name, so one look after the loop covers them both.
  EXPECT_FALSE(DatabaseExists(trlMakeSQLExternalName("copy", kFolder)));
  // A marker of a version this engine does not know.
  int32_t made = 0;
  ASSERT_EQ(server->createTextbase(ctx, nullptr, "future", kFolder, made), ST_OK) << TakeError();
  {
    // The inner scope closes this session before the deletion is tried. Left open, it could get
    // the deletion refused because the database is in use, and the version check would not be
    // seen.
    Session tb(cluster().conninfo(trlMakeSQLExternalName("future", kFolder)));
    ASSERT_TRUE(tb.Exec("UPDATE textbase_marker SET schema_version = 99"));
  }
  EXPECT_EQ(server->deleteTextbase(ctx, nullptr, made), ST_FAIL);
  EXPECT_THAT(TakeError(), HasSubstr("holds textbase tables of version 99"));
  EXPECT_TRUE(DatabaseExists(trlMakeSQLExternalName("future", kFolder)));
  // An id that matches no database is reported as such, apart from the refusals for databases that
  // do exist.
  EXPECT_EQ(server->deleteTextbase(ctx, nullptr, 999999), ST_FAIL);
  EXPECT_THAT(TakeError(), HasSubstr("has no database with id 999999"));
}

// Tables of many kinds in a textbase's database, as a store may keep them.
constexpr char kStoreTables[] = R"(
CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN NEW.changed := NEW.changed + 1; RETURN NEW; END $$;
CREATE SEQUENCE counter START 100;
CREATE TABLE records (recno integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, body text NOT NULL,
  words tsvector, sortkey bytea, changed integer NOT NULL DEFAULT 0, ticket bigint DEFAULT nextval('counter'),
  upper_body text GENERATED ALWAYS AS (upper(body)) STORED);
CREATE TABLE terms (recno integer REFERENCES records ON DELETE CASCADE, term bytea NOT NULL, UNIQUE (term, recno));
CREATE INDEX records_words ON records USING gin (words);
CREATE INDEX terms_term ON terms (term);
CREATE VIEW live AS SELECT recno, body FROM records WHERE changed >= 0;
CREATE TRIGGER records_touch BEFORE UPDATE ON records FOR EACH ROW EXECUTE FUNCTION touch();
INSERT INTO records (body, words, sortkey) SELECT 'record ' || g, to_tsvector('simple', 'word' || g), '\x00ff'::bytea
  FROM generate_series(1, 500) g;
INSERT INTO terms SELECT recno, convert_to('t' || recno, 'UTF8') FROM records;
SELECT nextval('counter');
)";

// Copies the same source twice, once during another session's open transaction and once after its
// commit, so the counts 500 and 501 tell which state each copy took.
TEST_F(ServerObjects, ACopyTakesOneSnapshotWhileOthersWriteAndGoesToASecondServer) {
  CTrlSQLServer* server = Server();
  ASSERT_TRUE(server);
  int32_t id = 0;
  ASSERT_EQ(server->createTextbase(ctx, nullptr, "source", kFolder, id), ST_OK) << TakeError();
  const std::string sourceDb = trlMakeSQLExternalName("source", kFolder);
  // Stays connected through both copies. Unlike deletion, copying does not ask for the source to
  // be free of other sessions.
  Session writer(cluster().conninfo(sourceDb));
  // Leaves 500 records with recno 1 to 500 and tickets 100 to 599; the closing nextval then uses
  // up 600. The sequence checks on the copy count on from these numbers.
  ASSERT_TRUE(writer.Exec(kStoreTables));
  // Another user is in the middle of writing: the copy neither waits for
  // them nor takes what they have not committed.
  ASSERT_TRUE(writer.Exec("BEGIN; INSERT INTO records (body) VALUES ('uncommitted'); "
                          "UPDATE records SET body = 'changed' WHERE recno = 1"));

  int32_t copyId = 0;
  ASSERT_EQ(server->copyTextbase(ctx, nullptr, id, *server, "copy", kFolder, copyId, "/tmp"), ST_OK) << TakeError();
  EXPECT_GT(copyId, 0);
  EXPECT_NE(copyId, id);
  const std::string copyDb = trlMakeSQLExternalName("copy", kFolder);
  {
    Session copy(cluster().conninfo(copyDb));
    EXPECT_EQ(copy.Scalar("SELECT count(*) FROM records"), "500");
    EXPECT_EQ(copy.Scalar("SELECT body FROM records WHERE recno = 1"), "record 1");
    EXPECT_EQ(copy.Scalar("SELECT count(*) FROM terms"), "500");
    // The column is generated, and PostgreSQL refuses explicit values for such a column, so the
    // copy has to let the server compute it again from body.
    EXPECT_EQ(copy.Scalar("SELECT upper_body FROM records WHERE recno = 2"), "RECORD 2");
    // The value begins with a zero byte, which would be lost if the bytes were handled as a C
    // string on the way.
    EXPECT_EQ(copy.Scalar("SELECT encode(sortkey, 'hex') FROM records WHERE recno = 3"), "00ff");
    EXPECT_EQ(copy.Scalar("SELECT count(*) FROM records WHERE words @@ to_tsquery('simple', 'word42')"), "1");
    EXPECT_EQ(copy.Scalar("SELECT count(*) FROM live"), "500");
    // Only the two named indexes are counted, because the primary key and the unique constraint
    // bring indexes of their own.
    EXPECT_EQ(copy.Scalar("SELECT count(*) FROM pg_indexes WHERE indexname IN ('records_words', 'terms_term')"), "2");
    EXPECT_EQ(copy.Scalar("SELECT textbase_name FROM textbase_marker"), "copy") << "the copy is its new textbase's";
    // Sequences go on where the source's were (the writer's row took
    // 501 and ticket 601, sequences being outside transactions); the
    // trigger and the foreign key work in the copy.
    EXPECT_EQ(copy.Scalar("INSERT INTO records (body) VALUES ('new') RETURNING recno"), "502");
    // The source's counter stood at 601 after the writer's row. The insert just above took 602 as
    // its default ticket, so the next value is 603.
    EXPECT_EQ(copy.Scalar("SELECT nextval('counter')"), "603");
    // Rows start with changed at 0 and the trigger adds 1 on update. A copy that lost the trigger
    // would answer 0, and one that fired it while loading would answer more than 1.
    EXPECT_EQ(copy.Scalar("UPDATE records SET body = 'x' WHERE recno = 5 RETURNING changed"), "1");
    EXPECT_EQ(copy.Scalar("DELETE FROM records WHERE recno = 6 RETURNING recno"), "6");
    // Record 6 had one term. It is gone only if the foreign key came across with its ON DELETE
    // CASCADE.
    EXPECT_EQ(copy.Scalar("SELECT count(*) FROM terms WHERE recno = 6"), "0");
  }
  // Ends the transaction before the next copy, which must now see both of the writer's changes.
  ASSERT_TRUE(writer.Exec("COMMIT"));

  // To a second server.
  PgCluster second;
  std::string why;
  ASSERT_TRUE(second.start(why)) << why;
  CTrlSQLServer* other = cache.VerifyServer(ctx, nullptr, second.conninfo(), 1);
  ASSERT_TRUE(other) << TakeError();
  int32_t farId = 0;
  // The same name and folder as the source are free here, since names are taken per server. The
  // database therefore has the same name on both servers.
  ASSERT_EQ(server->copyTextbase(ctx, nullptr, id, *other, "source", kFolder, farId, {}), ST_OK) << TakeError();
  {
    Session far(second.conninfo(sourceDb));
    EXPECT_EQ(far.Scalar("SELECT count(*) FROM records"), "501") << "now with the committed row";
    EXPECT_EQ(far.Scalar("SELECT body FROM records WHERE recno = 1"), "changed");
  }
  std::vector<std::string> textbases, databases;
  ASSERT_EQ(cache.GetAVTextbaseTBNames(ctx, nullptr, *other, textbases, databases), ST_OK);
  // Compared as a whole list, not with Contains: the second server holds this one textbase and
  // nothing left over from the copying.
  EXPECT_EQ(databases, std::vector<std::string>{sourceDb});
  // The name is taken there now: a second copy is refused, the first kept.
  EXPECT_EQ(server->copyTextbase(ctx, nullptr, id, *other, "source", kFolder, farId, {}), ST_FAIL);
  EXPECT_THAT(TakeError(), HasSubstr("already exists"));
}

// A copy is all or nothing. An object it does not know how to carry over stops it with a message
// naming the object, and no partly filled database remains.
TEST_F(ServerObjects, ACopyThatCannotTakeEverythingMakesNothing) {
  CTrlSQLServer* server = Server();
  ASSERT_TRUE(server);
  int32_t id = 0;
  ASSERT_EQ(server->createTextbase(ctx, nullptr, "typed", kFolder, id), ST_OK) << TakeError();
  {
    Session tb(cluster().conninfo(trlMakeSQLExternalName("typed", kFolder)));
    // The table uses the enum type, so leaving the type out would not give a working copy either.
    ASSERT_TRUE(tb.Exec("CREATE TYPE mood AS ENUM ('ok'); CREATE TABLE t (m mood)"));
  }
  int32_t copyId = 0;
  EXPECT_EQ(server->copyTextbase(ctx, nullptr, id, *server, "typed copy", kFolder, copyId, {}), ST_FAIL);
  EXPECT_THAT(TakeError(), HasSubstr("holds objects a copy cannot take (type mood)"));
  // The id keeps its starting value on failure, so a caller cannot take it for a new textbase.
  EXPECT_EQ(copyId, 0);
  EXPECT_FALSE(DatabaseExists(trlMakeSQLExternalName("typed copy", kFolder)));
}

TEST_F(ServerObjects, HostileNamesAreStoredAndFoundWithNothingExecuted) {
  CTrlSQLServer* server = Server();
  ASSERT_TRUE(server);
  // Each name strains a different kind of quoting: double quotes for identifiers, single quotes
  // for literals, then backslashes, then control characters. The last literal is split because \x
  // takes every hex digit that follows: joined up, "\x01c" would be read as the single byte 0x1C.
  const std::string names[] = {
      "x\"; DROP DATABASE postgres; --",
      "o'brien'); DELETE FROM textbase_marker; --",
      "back\\slash\\\\ \"quoted\" ;;",
      "tab\tand\x01" "control",
  };
  // The folder carries both kinds of quote too and is stored with every name. The role it mentions
  // is checked for in the loop.
  const std::string folder = "/srv/it's \"here\"; DROP ROLE tbadmin;/";
  for (const std::string& name : names) {
    int32_t id = 0;
    ASSERT_EQ(server->createTextbase(ctx, nullptr, name, folder, id), ST_OK) << name << ": " << TakeError();
    const std::string database = trlMakeSQLExternalName(name, folder);
    EXPECT_TRUE(DatabaseExists(database)) << database;
    EXPECT_EQ(server->checkConflictExists(ctx, nullptr, name, folder), 1) << name;
    // Connects to the cluster rather than to the new textbase, because the databases and roles
    // being counted belong to the whole server.
    Session tb(cluster().conninfo());
    EXPECT_EQ(tb.Scalar("SELECT count(*) FROM pg_database WHERE datname = 'postgres'"), "1");
    EXPECT_EQ(tb.Scalar("SELECT count(*) FROM pg_roles WHERE rolname = 'tbadmin'"), "1");
    std::string stored;
    // Goes the other way, from the id back to the database name, and must give exactly what the
    // naming function gives.
    ASSERT_EQ(server->verifyTextbase(ctx, nullptr, id, stored), ST_OK) << TakeError();
    EXPECT_EQ(stored, database);
  }
  std::vector<std::string> textbases, databases;
  ASSERT_EQ(cache.GetAVTextbaseTBNames(ctx, nullptr, *server, textbases, databases), ST_OK) << TakeError();
  // Checked after the loop, with all four textbases present at once: each name must come back byte
  // for byte, so quoting on the way in must leave no trace in what is stored.
  for (const std::string& name : names)
    EXPECT_THAT(textbases, ::testing::Contains("/srv/it's \"here\"; DROP ROLE tbadmin;/" + name)) << name;
}

TEST_F(ServerObjects, DescriptionsNameTheServerAndNeverItsPassword) {
  // The password is escaped twice. C++ halves the backslashes first; then, inside the quoted
  // value, libpq reads a backslash and quote as a quote and two backslashes as one. With a quote
  // and a semicolon in the middle, code that hid the password only up to the first of these would
  // leave the rest showing.
  const std::string instance =
      cluster().conninfo("postgres", PgCluster::kPasswordRole) + " password='" + "Pw;\\'s3cr\\\\et'";
  CTrlSQLServer* server = cache.VerifyServer(ctx, nullptr, instance, 1);
  ASSERT_TRUE(server) << TakeError();
  int32_t id = 0;
  ASSERT_EQ(server->createTextbase(ctx, nullptr, "described", kFolder, id), ST_OK) << TakeError();

  std::string info;
  ASSERT_EQ(server->getInfoStr(ctx, nullptr, 0, info), ST_OK) << TakeError();
  ASSERT_EQ(server->getDatabaseInfoStr(ctx, nullptr, id, info), ST_OK) << TakeError();
  EXPECT_THAT(info, HasSubstr("SQL Server: '" + server->DisplayName() + "'"));
  EXPECT_THAT(server->DisplayName(), HasSubstr("user=tbsecret"));
  EXPECT_THAT(info, HasSubstr("Edition: PostgreSQL"));
  EXPECT_THAT(info, HasSubstr("Lock timeout: "));
  // The owner is the login that created the textbase, here the one with the password, and lines
  // end in \r\n.
  EXPECT_THAT(info, HasSubstr("SQL Database: '" + trlMakeSQLExternalName("described", kFolder) +
                              "'\r\n  Owner: 'tbsecret'\r\n  Collation: C\r\n"));

  testing_support::TempDir dir;
  const std::string dump = dir.file("SrvInfo.dmp");
  tagTFILE* file = tFileOpen(ctx, dump, TFO_CREATE);
  ASSERT_TRUE(file);
  EXPECT_EQ(server->dumpDebugInfo(ctx, nullptr, file), ST_OK) << TakeError();
  // Closed before the file is read back, so that nothing written is still waiting in a buffer.
  tclose(file);
  const std::string dumped = testing_support::readFile(dump);
  EXPECT_THAT(dumped, HasSubstr("Login: tbsecret createdb"));
  EXPECT_THAT(dumped, HasSubstr("statement_timeout = 60000ms"));
  EXPECT_THAT(dumped, HasSubstr(trlMakeSQLExternalName("described", kFolder) + ": /srv/textbases/described"));

  // A wrong password: refused, the error names the server, not the text.
  CTrlSQLServer* wrong =
      cache.VerifyServer(ctx, nullptr, cluster().conninfo("postgres", PgCluster::kPasswordRole) + " password=Wr0ngPw", 1);
  // A failed connection gives a null pointer, with the reason left for TakeError().
  EXPECT_FALSE(wrong);
  const std::string refused = TakeError();
  EXPECT_THAT(refused, HasSubstr("cannot be reached"));
  EXPECT_THAT(refused, HasSubstr("user=tbsecret"));
  // Searches for a fragment from the middle of each password instead of the whole, so a password
  // that is only partly hidden or escaped differently is still found.
  for (const std::string& text : {info, dumped, refused, server->DisplayName()}) {
    EXPECT_THAT(text, Not(HasSubstr("s3cr"))) << text;
    EXPECT_THAT(text, Not(HasSubstr("Wr0ngPw"))) << text;
  }
}

// Compares the cluster's own login, which holds every right tested, with a plain role whose rights
// are granted step by step.
TEST_F(ServerObjects, AdministratorsAndPermissions) {
  CTrlSQLServer* server = Server();
  ASSERT_TRUE(server);
  int32_t id = 0;
  ASSERT_EQ(server->createTextbase(ctx, nullptr, "guarded", kFolder, id), ST_OK) << TakeError();
  EXPECT_TRUE(server->getIsSysAdmin(ctx, nullptr));
  EXPECT_TRUE(server->getIsAVAdmin(ctx, nullptr));
  Session admin(cluster().conninfo());
  // The role name is passed as a parameter here, but the GRANT further down has to be built as
  // text, since PostgreSQL takes no parameters in such statements.
  EXPECT_EQ(admin.Scalar("SELECT count(*) FROM pg_roles WHERE rolname = $1", kTextbaseAdminRole), "1")
      << "made with the first textbase";
  uint32_t bits = 0;
  ASSERT_EQ(server->readPermissions(ctx, nullptr, id, bits), ST_OK) << TakeError();
  // Masked, so further bits may be set as well; only these four are required.
  EXPECT_EQ(bits & (SQLPRIV_SYSADMIN | SQLPRIV_DB_OWNER | SQLPRIV_TB_ADMIN | SQLPRIV_BACKUP),
            SQLPRIV_SYSADMIN | SQLPRIV_DB_OWNER | SQLPRIV_TB_ADMIN | SQLPRIV_BACKUP);

  // A plain login: neither, until it is made a textbase administrator.
  ASSERT_TRUE(admin.Exec("CREATE ROLE clerk LOGIN"));
  {
    Session tb(cluster().conninfo(trlMakeSQLExternalName("guarded", kFolder)));
    // The rights are given on a table inside the textbase, so the grant has to run in that
    // database and not in the one the admin session uses.
    ASSERT_TRUE(tb.Exec("CREATE TABLE records (n integer); GRANT SELECT, INSERT ON records TO clerk"));
  }
  // A second server object for the same cluster under another login; its answers must follow its
  // own login and not the first object's.
  CTrlSQLServer* clerk = cache.VerifyServer(ctx, nullptr, cluster().conninfo("postgres", "clerk"), 1);
  ASSERT_TRUE(clerk) << TakeError();
  EXPECT_FALSE(clerk->getIsSysAdmin(ctx, nullptr));
  EXPECT_FALSE(clerk->getIsAVAdmin(ctx, nullptr));
  ASSERT_EQ(clerk->readPermissions(ctx, nullptr, id, bits), ST_OK) << TakeError();
  // Compared without a mask: the SELECT grant adds no bit of its own. As bits still holds the
  // administrator's result, this also requires the call to replace the old value, not add to it.
  EXPECT_EQ(bits, SQLPRIV_INSERT | SQLPRIV_EXPRESS_LOAD);
  // Refused by PostgreSQL itself, which lets only the owner or a superuser drop a database.
  EXPECT_EQ(clerk->deleteTextbase(ctx, nullptr, id), ST_FAIL) << "the server's own rights hold";
  EXPECT_THAT(TakeError(), HasSubstr("must be owner of database"));
  ASSERT_TRUE(admin.Exec(std::string("GRANT ") + kTextbaseAdminRole + " TO clerk"));
  // Asked of the same object that answered false before the grant, so the earlier answer must not
  // be kept.
  EXPECT_TRUE(clerk->getIsAVAdmin(ctx, nullptr));
  EXPECT_TRUE(DatabaseExists(trlMakeSQLExternalName("guarded", kFolder)));
}

TEST_F(ServerObjects, TheAuxiliaryFieldParameterTable) {
  CTrlSQLServer* server = Server();
  ASSERT_TRUE(server);
  int32_t id = 0;
  ASSERT_EQ(server->createTextbase(ctx, nullptr, "fielded", kFolder, id), ST_OK) << TakeError();
  // The second row holds quotes, a semicolon and an empty last text, to show that values are
  // stored as given.
  const std::vector<CTrlSQLServer::FieldParameterRow> rows{{1, "Title", 1, 0, 0x101, "name=Title"},
                                                          {2, "it's; \"odd\"", 3, 0x10, 0, ""}};
  ASSERT_EQ(server->writeFieldParameters(ctx, nullptr, id, rows), ST_OK) << TakeError();
  // The same rows written twice must leave two in the table, not four, and must not fail because
  // the table is already there.
  ASSERT_EQ(server->writeFieldParameters(ctx, nullptr, id, rows), ST_OK) << "made again";
  Session tb(cluster().conninfo(trlMakeSQLExternalName("fielded", kFolder)));
  EXPECT_EQ(tb.Scalar("SELECT count(*) FROM field_parameters"), "2");
  EXPECT_EQ(tb.Scalar("SELECT name FROM field_parameters WHERE fno = 2"), "it's; \"odd\"");
  // 0x101 is 256 + 1, so the flags come back from the database as 257.
  EXPECT_EQ(tb.Scalar("SELECT index_flags FROM field_parameters WHERE fno = 1"), "257");
}
