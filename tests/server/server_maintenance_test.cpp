// The maintenance commands on textbases kept on a server, against the test
// cluster: a dump of a local textbase loaded into a new one on the server
// and the other way round (the same records, values, terms and words, the
// same answers to queries); renaming a server textbase with its database;
// a server copy without the source's sessions; the room a server textbase
// needs, as the server tells it; the upgrade's intermediate database and
// its renames.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <filesystem>
#include <map>
#include <set>

#include "admin/textbase_analyze.h"
#include "admin/textbase_dump.h"
#include "admin/textbase_files.h"
#include "admin/textbase_upgrade.h"
#include "engine/files.h"
#include "engine/maintenance.h"
#include "engine/objects.h"
#include "engine/header.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/server.h"
#include "engine/server_files.h"
#include "engine/textfile.h"
#include "exchange/fast_load_dlg.h"
#include "app/sql_server_dlg.h"
#include "textbase/work_status_dlg.h"
#include "tests/admin/maintenance_fixture.h"
#include "tests/server/server_test_support.h"

namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::PgClusterEnvironment;
using testing_support::Session;
using testing_support::TextbaseFixture;

constexpr UINT ID_RENAME = 32772;
constexpr UINT ID_RECOVER = 33056;
// The debug dumps' list kinds.
constexpr int kTermList = 1;
constexpr int kWordList = 2;

// Term and word indexes of several kinds, numbers and dates, rich text,
// an automatic number.
const char* const kDefinition = R"([textbase]
format=1
description=Maintenance on a server
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Count
type=3
index=0x13
[field 3]
name=When
type=4
index=0x13
[field 4]
name=Picture
type=7
[field 5]
name=Class
type=8
index=0x1
[field 6]
name=Code
type=12
index=0x1
[field 7]
name=Record ID
type=10
index=0x13
auto-next=100
auto-increment=5
[field 8]
name=Body
type=16
index=0x100
[field 9]
name=Notes
type=1
index=0x300
)";

using Record = testing_support::FieldValues;

// Values a line could lose, words and phrases for the word index, entries
// for the term index; records 2 and 5 are deleted before the dump.
const std::vector<Record> kRecords = {
    {{"Title", "The Age of Canals"}, {"Count", "12"}, {"When", "2024-03-05"},
     {"Notes", "barges on the grand union canal\rcarried coal\nand more\r\nbelow"}},
    {{"Title", "Gone later"}},
    {{"Title", "  end blanks  "}, {"Notes", "tab\there\x1F\x1F" "after two"}, {"Code", "$dollar\x1F+plus\x1F\\back"}},
    {{"Title", "Black cats and white dogs \x1B" "b\x1C" "bold\x1B" "B\x1C"}, {"Picture", "img/a.png\x1Fimg/b.png"},
     {"Class", "025.3"}, {"Count", "1925"}, {"When", "2000-02-29"}},
    {{"Title", "Gone too"}},
    {{"Title", "Rich Übersicht ünïcödé"}, {"Body", "{\\rtf1\\ansi Caf\\'e9 society \\b bold\\b0\\par\r\nsecond\\par\n}"},
     {"Notes", "\r\nleading break\n"}},
    {{"Title", "White cats"}, {"Count", "7"}, {"Notes", "cats, white and black\x1F" "o'brien; drop table"}},
    {{"Title", "Canal Boats"}, {"Count", "1999"}, {"When", "2001-12-31"}, {"Notes", "the canal boats of england"}},
};

// Queries of every kind the textbases answer.
const char* const kQueries[] = {
    "find (Title CT cats)",
    "find (Title CT cat*)",
    "find (Title CT \"black cats\")",
    "find (Title CT black w2 cats)",
    "find (Title CT cats p2 black)",
    "find (Title CT canal* / cats)",
    "find (Title CT cats ! black)",
    "find (Title =white cats)",
    "find (Title =the age of canals)",
    "find (Title CT \xC3\xBC" "bersicht)",
    "find (Notes CT canal & coal)",
    "find (Notes CT o'brien)",
    "find (Notes =canal boats)",
    "find (Body CT cafe)",
    "find (Count >=1900)",
    "find (Count CT 1 : 1950)",
    "find (When >2000-01-01)",
    "find (Class =025.3)",
    "find (Code =+plus)",
    "find (Record ID =*)",
    "find (Title CT cats) or (Count >1000)",
    "findall not (Title CT cats)",
};

class ServerMaintenance : public maintest::MaintenanceTest {
 protected:
  void SetUp() override {
    REQUIRE_PG_CLUSTER();
    MaintenanceTest::SetUp();
  }
  std::string Server() const { return PgClusterEnvironment::cluster()->conninfo(); }

  // Makes `name` from the definition, locally or on the server, with the
  // records (2 and 5 deleted) and two annotation keys.
  void MakeSource(const std::string& name, bool onServer) {
    tb.KeepOnServer(onServer);
    ASSERT_TRUE(tb.Create(name, kDefinition));
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, name), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    for (const Record& r : kRecords) ASSERT_NE(TextbaseFixture::Write(db, r), 0);
    CFVDatabase& data = db.engPrimaryDBh()->Database();
    ASSERT_EQ(data.DeleteRecord(2, DEL_IMMEDIATE), ST_OK);
    ASSERT_EQ(data.DeleteRecord(5, DEL_IMMEDIATE), ST_OK);
    ASSERT_EQ(data.IATableAdd("C:/images/a.png|2048", "ann/a.ann"), ST_OK);
    ASSERT_EQ(data.IATableAdd("b.png|17", "b.ann"), ST_OK);
  }

  // Every stored value of every record, by record number.
  std::map<int32_t, std::map<std::string, std::string>> Contents(const std::string& name) {
    CDBCtx db;
    EXPECT_EQ(tb.Open(db, 0, name), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    std::map<int32_t, std::map<std::string, std::string>> out;
    CDBHeader* header = db.engPrimaryDBh();
    if (!header) return out;
    CFVDatabase& data = header->Database();
    for (int32_t recno = 1; recno <= data.getHighestRecordID(); ++recno) {
      if (!data.IsValidRecord(recno)) continue;
      auto& fields = out[recno];
      for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno) {
        const std::string value = TextbaseFixture::Value(db, recno, header->Field(fno)->name);
        if (!value.empty()) fields[header->Field(fno)->name] = value;
      }
    }
    return out;
  }

  // The term and word lists of every field, and the records each query
  // finds, as one text.
  std::string Answers(const std::string& name) {
    CDBCtx db;
    EXPECT_EQ(tb.Open(db, 0, name), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    CDBHeader* header = db.engPrimaryDBh();
    if (!header) return {};
    CFVDatabase& data = header->Database();
    const std::string listFile = tb.dir().file(name + ".lists");
    tagTFILE* file = tFileOpen(tb.ctx(), listFile, TFO_CREATE);
    EXPECT_TRUE(file);
    if (!file) return {};
    for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno)
      for (int kind : {kTermList, kWordList}) {
        EXPECT_EQ(data.DumpListHeader(fno, kind, 1, file), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
        EXPECT_EQ(data.DumpList(fno, kind, 1, file, "  "), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
      }
    tclose(file);
    std::string out = testing_support::readFile(listFile);
    for (const char* text : kQueries) {
      out += text;
      out += " ->";
      std::unique_ptr<STATEMENT> statement = quParseQuery(db, text, QP_EVALUATE);
      EXPECT_TRUE(statement) << text << ": " << TextbaseFixture::ErrorText(tb.ctx(), &db);
      if (!statement) continue;
      CQEvalCtx ctx(&db, statement.get());
      quDoQuery(&ctx);
      if (ctx.result)
        for (int32_t recno : ctx.result->Recnos()) out += " " + std::to_string(recno);
      else
        out += " (failed)";
      out += "\n";
    }
    return out;
  }

  // The rename dialog with the two names typed.
  void Names(const std::string& from, const std::string& to) {
    dialogs.then<CTBCopyRenameDlg>([from, to](CTBCopyRenameDlg& dlg) {
      platform::Type(dlg, CTBCopyRenameDlg::IDC_EXISTING, QString::fromStdString(from));
      platform::Type(dlg, CTBCopyRenameDlg::IDC_NEW, QString::fromStdString(to));
      platform::Press(dlg, IDOK);
    });
  }

  // The database a textbase's file names.
  std::string DatabaseOf(const std::string& name) {
    const std::string text = testing_support::readFile(tb.path(name));
    const size_t at = text.find("\ndatabase=");
    if (at == std::string::npos) return {};
    const size_t end = text.find('\n', at + 10);
    return text.substr(at + 10, end - at - 10);
  }

  int32_t Records(const std::string& name) {
    CDBCtx db;
    if (tb.Open(db, 0, name) != ST_OK) return -1;
    CFVDatabase& data = db.engPrimaryDBh()->Database();
    data.TotRecs();
    return data.getRecordTotal(1);
  }

  bool DatabaseExists(const std::string& name) {
    Session admin(Server());
    return admin.Scalar("SELECT count(*) FROM pg_database WHERE datname = $1", name.c_str()) == "1";
  }

  // The server's own id of a database ("" when there is none of the name).
  std::string DatabaseOid(const std::string& name) {
    Session admin(Server());
    return admin.Scalar("SELECT oid FROM pg_database WHERE datname = $1", name.c_str());
  }

  // The textbases of this test's folder the server lists, by their names.
  std::set<std::string> ListedHere() {
    CTrlServerCache cache;
    CTrlSQLServer* server = cache.VerifyServer(tb.ctx(), nullptr, Server(), 1);
    std::set<std::string> out;
    if (!server) return out;
    std::vector<std::string> textbases, databases;
    EXPECT_EQ(server->listTextbases(tb.ctx(), nullptr, textbases, databases), ST_OK);
    for (const std::string& listed : textbases)
      if (listed.rfind(tb.folder(), 0) == 0) out.insert(listed.substr(tb.folder().size()));
    return out;
  }
};

TEST_F(ServerMaintenance, ADumpLoadsBetweenALocalAndAServerTextbaseUnchanged) {
  struct Case {
    const char* source;
    bool sourceOnServer;
    const char* target;
    bool targetOnServer;
  };
  for (const Case& c : {Case{"local", false, "onserver", true}, Case{"served", true, "backhome", false}}) {
    SCOPED_TRACE(c.source);
    ASSERT_NO_FATAL_FAILURE(MakeSource(c.source, c.sourceOnServer));
    tb.KeepOnServer(c.targetOnServer);
    ASSERT_TRUE(tb.Create(c.target, kDefinition));
    {
      std::unique_ptr<CDBHeader> made = dbGetDBh(tb.ctx(), tb.folder(), c.target, 0, DBH_READ);
      ASSERT_TRUE(made);
      ASSERT_EQ(made->sqlServer.empty(), !c.targetOnServer);
    }

    const std::string dump = tb.dir().file(std::string(c.source) + ".dmp");
    EXPECT_EQ(Dump(c.source, dump),
              "The Dump Textbase operation successfully dumped 6 records to file '" + dump + "'.");
    const std::string said = Load(c.target, dump);
    EXPECT_EQ(said.rfind("Load of '" + dump + "' complete.\n\n6 added, 0 rejected", 0), 0u) << said;
    EXPECT_EQ(Current(), nullptr);

    const auto before = Contents(c.source), after = Contents(c.target);
    EXPECT_EQ(after, before);
    EXPECT_EQ(after.count(2), 0u);
    EXPECT_EQ(Answers(c.target), Answers(c.source));

    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, c.target), ST_OK);
    EXPECT_EQ(db.engPrimaryDBh()->Database().IATableCount(), 2);
    // Numbers go on past the highest loaded, the automatic number too.
    const int32_t next = TextbaseFixture::Write(db, {{"Title", "After the load"}});
    EXPECT_EQ(next, 9);
    EXPECT_EQ(TextbaseFixture::Value(db, next, "Record ID"),
              std::to_string(std::stoi(before.at(8).at("Record ID")) + 5));
  }
}

TEST_F(ServerMaintenance, RenamingATextbaseRenamesItsDatabaseAndFreesTheOldName) {
  ASSERT_NO_FATAL_FAILURE(MakeSource("shared", true));
  const std::string oldDatabase = trlMakeSQLExternalName("shared", tb.folder());
  const std::string newDatabase = trlMakeSQLExternalName("renamed", tb.folder());
  ASSERT_EQ(DatabaseOf("shared"), oldDatabase);
  Names(tb.path("shared"), tb.path("renamed"));
  boxes.answer(IDYES).answer(IDOK);
  Run(ID_RENAME);
  EXPECT_EQ(Boxes().back(), "Textbase '" + tb.path("shared") + "' renamed.") << ::testing::PrintToString(Boxes());
  EXPECT_FALSE(std::filesystem::exists(tb.path("shared")));
  EXPECT_EQ(DatabaseOf("renamed"), newDatabase);
  EXPECT_FALSE(DatabaseExists(oldDatabase));
  EXPECT_TRUE(DatabaseExists(newDatabase));
  EXPECT_EQ(Records("renamed"), 6);
  // The listing names it by its new name.
  CTrlServerCache cache;
  CTrlSQLServer* server = cache.VerifyServer(tb.ctx(), nullptr, Server(), 1);
  ASSERT_TRUE(server);
  std::vector<std::string> textbases, databases;
  ASSERT_EQ(server->listTextbases(tb.ctx(), nullptr, textbases, databases), ST_OK);
  const auto listed = std::find(databases.begin(), databases.end(), newDatabase);
  ASSERT_NE(listed, databases.end());
  EXPECT_EQ(textbases[listed - databases.begin()], tb.folder() + "renamed");
  // The old name is free: a new textbase takes it.
  EXPECT_EQ(server->checkConflictExists(tb.ctx(), nullptr, "shared", tb.folder()), 0);
  tb.KeepOnServer(true);
  ASSERT_TRUE(tb.Create("shared", kDefinition));
  EXPECT_EQ(Records("shared"), 0);
  EXPECT_EQ(Records("renamed"), 6);
}

TEST_F(ServerMaintenance, ARenameTheServerRefusesChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(MakeSource("shared", true));
  const std::string database = trlMakeSQLExternalName("shared", tb.folder());
  const std::string before = testing_support::readFile(tb.path("shared"));
  const auto unchanged = [&](const std::string& why) {
    SCOPED_TRACE(why);
    EXPECT_EQ(testing_support::readFile(tb.path("shared")), before);
    EXPECT_TRUE(DatabaseExists(database));
    EXPECT_EQ(Records("shared"), 6);
  };
  const auto rename = [&](const std::string& newName, const std::string& newFolder) {
    TBCOPYRENAME request;
    request.folder = tb.folder();
    request.name = "shared";
    request.newFolder = newFolder;
    request.newName = newName;
    CDBCtx db;
    db.Init(tb.ctx());
    const int done = db.doTextbaseRename(request);
    return std::make_pair(done, TextbaseFixture::ErrorText(tb.ctx(), &db));
  };
  {
    // Another session connected to the database.
    Session other(PgClusterEnvironment::cluster()->conninfo(database));
    ASSERT_TRUE(other.Ok());
    const auto [done, said] = rename("busy", "");
    EXPECT_EQ(done, 0);
    EXPECT_EQ(said, "Textbase database '" + database + "' is in use by 1 other session; it was not renamed.");
    EXPECT_FALSE(std::filesystem::exists(tb.path("busy")));
    EXPECT_FALSE(DatabaseExists(trlMakeSQLExternalName("busy", tb.folder())));
  }
  unchanged("in use");
  {
    // The new name's database is there already (something else's).
    const std::string taken = trlMakeSQLExternalName("taken", tb.folder());
    Session admin(Server());
    ASSERT_TRUE(admin.Exec("CREATE DATABASE \"" + taken + "\""));
    const auto [done, said] = rename("taken", "");
    EXPECT_EQ(done, 0);
    EXPECT_THAT(said, HasSubstr("A database named '" + taken + "' already exists"));
    EXPECT_FALSE(std::filesystem::exists(tb.path("taken")));
  }
  unchanged("name taken");
  {
    // The files cannot go where they should (no such folder) after the
    // server renamed: the database takes its name back.
    const std::string nowhere = tb.dir().file("nowhere") + "/";
    const auto [done, said] = rename("moved", nowhere);
    EXPECT_EQ(done, 0);
    EXPECT_THAT(said, HasSubstr("nowhere"));
    EXPECT_FALSE(DatabaseExists(trlMakeSQLExternalName("moved", nowhere)));
  }
  unchanged("files not moved");
}

TEST_F(ServerMaintenance, ACopyOnTheServerStartsWithNoOneInIt) {
  ASSERT_NO_FATAL_FAILURE(MakeSource("shared", true));
  // A user works in the source, a record locked, while it is copied.
  CDBCtx user;
  ASSERT_EQ(tb.Open(user, 0, "shared"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &user);
  ASSERT_EQ(user.engPrimaryDBh()->Database().LockRecord(3), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &user);
  const std::string source = trlMakeSQLExternalName("shared", tb.folder());
  const char* const kHeld[] = {"sessions", "semaphores", "record_locks", "object_locks"};
  const auto rows = [](const std::string& database, const std::string& table) {
    Session s(PgClusterEnvironment::cluster()->conninfo(database));
    return s.Scalar("SELECT count(*) FROM " + table);
  };
  ASSERT_NE(rows(source, "sessions"), "0");
  ASSERT_EQ(rows(source, "record_locks"), "1");

  CTrlServerCache cache;
  CTrlSQLServer* server = cache.VerifyServer(tb.ctx(), nullptr, Server(), 1);
  ASSERT_TRUE(server);
  int32_t copyId = 0;
  ASSERT_EQ(server->copyTextbase(tb.ctx(), nullptr, user.engPrimaryDBh()->sqlDatabaseId, *server, "copied",
                                 tb.folder(), copyId, {}),
            ST_OK)
      << TextbaseFixture::ErrorText(tb.ctx(), nullptr);
  const std::string copy = trlMakeSQLExternalName("copied", tb.folder());
  for (const char* table : kHeld) EXPECT_EQ(rows(copy, table), "0") << table;
  EXPECT_EQ(rows(source, "record_locks"), "1") << "the source keeps its own";
  // The copy opens with every record free and its records there.
  ASSERT_EQ(dbWriteServerTextbaseFile(tb.ctx(), nullptr, *server, copyId, tb.folder(), "copied"), ST_OK);
  CDBCtx reader;
  ASSERT_EQ(tb.Open(reader, 0, "copied"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &reader);
  EXPECT_EQ(reader.engPrimaryDBh()->Database().LockRecord(3), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &reader);
  EXPECT_EQ(TextbaseFixture::Value(reader, 8, "Title"), "Canal Boats");
  EXPECT_EQ(rows(copy, "sessions"), "1") << "the reader's alone";
}

TEST_F(ServerMaintenance, TheRoomOfAServerTextbaseIsAskedOfTheServer) {
  ASSERT_NO_FATAL_FAILURE(MakeSource("shared", true));
  const std::string database = trlMakeSQLExternalName("shared", tb.folder());
  Session admin(Server());
  const int64_t bytes = std::stoll(admin.Scalar("SELECT pg_database_size($1)", database.c_str()));
  const std::string dataDir = admin.Scalar("SELECT setting FROM pg_settings WHERE name = 'data_directory'");
  struct statvfs fs {};
  ASSERT_EQ(::statvfs(dataDir.c_str(), &fs), 0) << dataDir;
  const int64_t free = static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize) / 1024;
  {
    // The cluster runs here and its superuser sees its data folder: the
    // database's size and that folder's room.
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "shared"), ST_OK);
    int64_t needed = 0, available = 0;
    ASSERT_EQ(db.engPrimaryDBh()->Database().GetSQLSize(needed, available), ST_OK);
    EXPECT_GE(needed, bytes / 1024);
    EXPECT_LE(needed, bytes / 1024 + 256);
    EXPECT_NEAR(static_cast<double>(available), static_cast<double>(free), free / 50.0 + 10240);
  }
  // A login that may not see where the server keeps its data: the room is
  // not known (0), whatever the local disk has.
  ASSERT_TRUE(admin.Exec("CREATE ROLE plain LOGIN"));
  {
    Session owner(PgClusterEnvironment::cluster()->conninfo(database));
    ASSERT_TRUE(owner.Exec("GRANT ALL ON ALL TABLES IN SCHEMA public TO plain; "
                           "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO plain"));
  }
  const int32_t id = std::stoi(admin.Scalar("SELECT oid FROM pg_database WHERE datname = $1", database.c_str()));
  {
    CTrlSQLServer plain(PgClusterEnvironment::cluster()->conninfo("postgres", "plain"), 10, 60000);
    ASSERT_EQ(dbWriteServerTextbaseFile(tb.ctx(), nullptr, plain, id, tb.folder(), "plainview"), ST_OK)
        << TextbaseFixture::ErrorText(tb.ctx(), nullptr);
  }
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "plainview"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  int64_t needed = 0, available = -1;
  ASSERT_EQ(db.engPrimaryDBh()->Database().GetSQLSize(needed, available), ST_OK)
      << TextbaseFixture::ErrorText(tb.ctx(), &db);
  EXPECT_GE(needed, bytes / 1024);
  EXPECT_EQ(available, 0);
}

TEST_F(ServerMaintenance, RecoverOnAServerMakesTheNewTextbaseUnderTheOldName) {
  // The textbase aside takes its database's name with it, so the new one
  // of the old name gets a database of its own.
  ASSERT_NO_FATAL_FAILURE(MakeSource("shared", true));
  const auto before = Contents("shared");
  ChooseFile(tb.path("shared"));
  boxes.answer(IDYES);  // the space question
  dialogs.then<CAskFastLoadOptDlg>([](CAskFastLoadOptDlg& dlg) { platform::Press(dlg, IDOK); });
  WaitFor<CDumpTBStatus>();
  WaitFor<CReloadTBStatus>();
  boxes.answer(IDOK).answer(IDOK);  // the load's report, the recovery's
  Run(ID_RECOVER);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back().rfind("Recover textbase operation complete.", 0), 0u) << ::testing::PrintToString(Boxes());
  EXPECT_TRUE(std::filesystem::exists(tb.path("shared1")));
  EXPECT_EQ(DatabaseOf("shared"), trlMakeSQLExternalName("shared", tb.folder()));
  EXPECT_EQ(DatabaseOf("shared1"), trlMakeSQLExternalName("shared1", tb.folder()));
  EXPECT_EQ(Contents("shared"), before);
  EXPECT_EQ(Contents("shared1"), before);
}

// The upgrade rebuilds a textbase beside itself and then exchanges names.
// A textbase on a server is never of an older format (the open never asks
// for it), but the run has a server side all the same: the intermediate
// textbase gets a database of its own on the old one's server, and both
// renames rename databases.
class ServerUpgrade : public ServerMaintenance {
 protected:
  void SetUp() override {
    ServerMaintenance::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    admSetUpgradeFinalWait(0);
    admSetReportOpener([](const std::string&) {});
    ASSERT_NO_FATAL_FAILURE(MakeSource("served", true));
    original = DatabaseOf("served");
    ASSERT_EQ(original, trlMakeSQLExternalName("served", tb.folder()));
    originalOid = DatabaseOid(original);
    before = Contents("served");
  }
  void TearDown() override {
    admSetReportOpener({});
    admSetUpgradeFinalWait(10000);
    ServerMaintenance::TearDown();
  }

  std::string original, originalOid;
  std::map<int32_t, std::map<std::string, std::string>> before;
};

TEST_F(ServerUpgrade, TheRebuiltTextbaseTakesTheNameAndTheOldOneMovesAsideWithItsDatabase) {
  Upgrade("served");
  const std::string log = tb.dir().file("served_1.txt");
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "The Upgrade Textbase operation is complete; results are logged in file '" + log + "'.");
  const std::vector<std::string> lines = LogTexts(log);
  for (const std::string& line : std::vector<std::string>{
           "Creating V16.0 textbase 'served_1' as copy of 'served'", " Upgraded 6 records",
        "Renamed previous textbase '" + tb.path("served") + "' as '" + tb.path("served_old_1") + "'",
        "Renamed intermediate V16.0 textbase '" + tb.path("served_1") + "' as '" + tb.path("served") + "'"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << testing::PrintToString(lines);

  // The old database moved aside under the aside's name; the one made for
  // the intermediate textbase now has the original name; none is left of
  // the intermediate name.
  const std::string aside = trlMakeSQLExternalName("served_old_1", tb.folder());
  EXPECT_EQ(DatabaseOf("served_old_1"), aside);
  EXPECT_EQ(DatabaseOid(aside), originalOid);
  EXPECT_EQ(DatabaseOf("served"), original);
  EXPECT_NE(DatabaseOid(original), originalOid);
  EXPECT_FALSE(std::filesystem::exists(tb.path("served_1")));
  EXPECT_FALSE(DatabaseExists(trlMakeSQLExternalName("served_1", tb.folder())));
  EXPECT_EQ(ListedHere(), (std::set<std::string>{"served", "served_old_1"}));

  EXPECT_EQ(Contents("served"), before);
  EXPECT_EQ(Contents("served_old_1"), before);
  EXPECT_EQ(Answers("served"), Answers("served_old_1"));
}

TEST_F(ServerUpgrade, AStoppedRunRenamesNothing) {
  {
    // Records enough that the run is still among them when it is held.
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "served"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    CFVDatabase& data = db.engPrimaryDBh()->Database();
    ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
    for (int i = 0; i < 400; ++i) TextbaseFixture::Write(db, {{"Title", "Filler " + std::to_string(i)}});
    ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  }
  before = Contents("served");
  boxes.answer(IDYES);  // "Stop processing?"
  Upgrade("served", StopAtFirstRecord);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back().rfind("The Upgrade Textbase operation was cancelled.", 0), 0u) << Boxes().back();
  // The original under its name with its own database and every record;
  // the intermediate textbase is left to be deleted, as the log says.
  EXPECT_FALSE(std::filesystem::exists(tb.path("served_old_1")));
  EXPECT_FALSE(DatabaseExists(trlMakeSQLExternalName("served_old_1", tb.folder())));
  EXPECT_EQ(DatabaseOf("served"), original);
  EXPECT_EQ(DatabaseOid(original), originalOid);
  EXPECT_EQ(DatabaseOf("served_1"), trlMakeSQLExternalName("served_1", tb.folder()));
  EXPECT_EQ(Contents("served"), before);
}

// Copy Textbase between a local file and the server: through a dump and a
// load, under their status dialogs.
class CopyAcrossStores : public ServerMaintenance {
 protected:
  constexpr static UINT ID_COPY = 32861;
  static TBOBJINFO Named(const std::string& name, uint16_t flags) {
    TBOBJINFO info;
    info.name = name;
    info.flags = flags;
    return info;
  }
  // A form and a set, public elements of the textbase, and a set of the
  // user's own (in the program's user file), beside the records.
  void AddElements(const std::string& name) {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, name, {}, &app.Context()), ST_OK);
    CDBHeader& header = *db.engPrimaryDBh();
    TBOBJINFO form = Named("Display Form", OBJF_PUBLIC | OBJF_DISPLAY);
    ASSERT_EQ(tbfSaveObject(header, OBJ_FORM, form, kFormBody), 0);
    for (const auto& [set, flags, query, recnos] : kSets) {
      auto made = rsNewRSet(db, query, std::make_unique<CRecSet>(recnos), nullptr, nullptr);
      std::vector<uint8_t> data;
      ASSERT_EQ(made->EncodeSet(header.Database().GetObjFile(flags), data), ST_OK);
      TBOBJINFO info = Named(set, flags);
      ASSERT_EQ(tbfSaveObject(header, OBJ_SET, info, data), 0) << set;
    }
  }
  // The form's body and the sets' queries and records, as one text.
  std::string Elements(const std::string& name) {
    CDBCtx db;
    EXPECT_EQ(tb.Open(db, 0, name, {}, &app.Context()), ST_OK) << TextbaseFixture::ErrorText(app.Context(), &db);
    if (!db.engPrimaryDBh()) return {};
    const std::vector<uint8_t> form =
        tbfGetObject(*db.engPrimaryDBh(), OBJ_FORM, Named("Display Form", OBJF_PUBLIC | OBJF_DISPLAY));
    std::string out = "form " + std::to_string(form.size() > kObjectHeaderSize &&
                                               std::equal(kFormBody.begin(), kFormBody.end(),
                                                          form.begin() + kObjectHeaderSize));
    for (const auto& [set, flags, query, recnos] : kSets) {
      int32_t dropped = -1;
      std::unique_ptr<CTBRSet> read = rsReadSet(db, Named(set, flags), dropped);
      out += std::string("\nset ") + set + ":";
      if (!read || !read->getRecSet()) continue;
      out += " " + read->getQueryStg() + " ->";
      for (int32_t recno : read->getRecSet()->Recnos()) out += " " + std::to_string(recno);
    }
    return out;
  }
  // Copy Textbase of `from` to `to`, the instance for the copy chosen in
  // its dialog (`instance` typed there); `load` acts in the load's status
  // dialog (else it runs to the end).
  void Copy(const std::string& from, const std::string& to, const QString& instance,
            std::function<void(CReloadTBStatus&)> load = {}) {
    app.Context().engineOptions.sqlInstance.clear();
    Names(tb.path(from), tb.path(to));
    // Asked at the dialog's OK, the instance the copy goes on.
    dialogs.then<CSQLServerDlg>([instance](CSQLServerDlg& ask) {
      ask.SetDlgItemText(CSQLServerDlg::IDC_INSTANCE, instance);
      platform::Press(ask, IDOK);
    });
    // A dump or load of a few records may be done before its status dialog
    // is needed, and then the dialog does not come up.
    WaitFor<CDumpTBStatus>();
    During<CReloadTBStatus>(load);
    Run(ID_COPY);
  }
  bool OnServer(const std::string& name) {
    std::unique_ptr<CDBHeader> header = dbGetDBh(tb.ctx(), tb.folder(), name, 0, DBH_READ);
    return header && !header->sqlServer.empty();
  }
  // Every file of the test folder and the user folder that starts with
  // `name`.
  std::vector<std::string> FilesNamed(const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& folder : {tb.folder(), app.Context().userFilePath})
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(name, 0) == 0) out.push_back(entry.path().string());
    return out;
  }

  const std::vector<uint8_t> kFormBody{7, 0, 0, 1, 2, 3};
  struct SavedSet {
    const char* name;
    uint16_t flags;
    const char* query;
    std::vector<int32_t> recnos;
  };
  const std::vector<SavedSet> kSets{{"Cats", OBJF_PUBLIC, "find (Title CT cats)", {7, 4}},
                                    {"Mine", OBJF_PRIVATE, "find (Title CT canal*)", {8, 1}}};
};

TEST_F(CopyAcrossStores, ToTheServerAndBackWithItsRecordsIndexesFormsAndSets) {
  ASSERT_NO_FATAL_FAILURE(MakeSource("local", false));
  ASSERT_NO_FATAL_FAILURE(AddElements("local"));
  const auto records = Contents("local");
  const std::string answers = Answers("local");
  const std::string elements = Elements("local");
  ASSERT_EQ(elements, "form 1\nset Cats: find (Title CT cats) -> 7 4\nset Mine: find (Title CT canal*) -> 8 1");

  struct Leg {
    const char* from;
    const char* to;
    QString instance;
    bool onServer;
  };
  for (const Leg& leg : {Leg{"local", "onserver", QString::fromStdString(Server()), true},
                         Leg{"onserver", "backhome", "A local file on this computer", false}}) {
    SCOPED_TRACE(leg.to);
    boxes.answer(IDYES).answer(IDOK).answer(IDOK);  // the room, the load's report, "copied"
    Copy(leg.from, leg.to, leg.instance);
    const auto said = Boxes();
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said.back(), "Textbase '" + tb.path(leg.from) + "' copied.") << ::testing::PrintToString(said);
    EXPECT_EQ(OnServer(leg.to), leg.onServer);
    EXPECT_EQ(Contents(leg.to), records);
    EXPECT_EQ(Answers(leg.to), answers);
    EXPECT_EQ(Elements(leg.to), elements);
    EXPECT_EQ(Current(), nullptr);
  }
  EXPECT_TRUE(DatabaseExists(trlMakeSQLExternalName("onserver", tb.folder())));
  // The source is as it was.
  EXPECT_EQ(Contents("local"), records);
}

TEST_F(CopyAcrossStores, WithAServerChosenACopyAsksWhereAndMakesALocalFileNamingNoDump) {
  ASSERT_NO_FATAL_FAILURE(MakeSource("served", true));
  const auto records = Contents("served");
  // New textbases go on the server; where a copy goes is asked all the
  // same, starting where its source is.
  app.Context().engineOptions.sqlInstance = Server();
  Names(tb.path("served"), tb.path("athome"));
  std::string offered;
  dialogs.then<CSQLServerDlg>([&](CSQLServerDlg& ask) {
    offered = ask.GetDlgItemText(CSQLServerDlg::IDC_INSTANCE).toStdString();
    ask.SetDlgItemText(CSQLServerDlg::IDC_INSTANCE, "A local file on this computer");
    platform::Press(ask, IDOK);
  });
  WaitFor<CDumpTBStatus>();
  During<CReloadTBStatus>({});
  boxes.answer(IDYES).answer(IDOK).answer(IDOK);  // the room, the load's report, "copied"
  Run(ID_COPY);
  std::unique_ptr<CDBHeader> source = dbGetDBh(tb.ctx(), tb.folder(), "served", 0, DBH_READ);
  ASSERT_TRUE(source);
  EXPECT_EQ(offered, source->sqlServer);
  const auto said = Boxes();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), "Textbase '" + tb.path("served") + "' copied.") << ::testing::PrintToString(said);
  EXPECT_FALSE(OnServer("athome"));
  EXPECT_TRUE(std::filesystem::exists(tb.path("athome")));
  EXPECT_EQ(Contents("athome"), records);
  // The summary names the source and the copy, never the dump between.
  for (const std::string& text : said) {
    EXPECT_THAT(text, Not(HasSubstr(".dmp"))) << text;
    EXPECT_THAT(text, Not(ContainsRegex("quillon-[A-Za-z0-9]{6}([^A-Za-z0-9-]|$)"))) << text;
  }
}

// A load stopped in its status dialog: the new textbase's file and its
// database on the server go together.
TEST_F(CopyAcrossStores, AStoppedCopyLeavesNoTarget) {
  ASSERT_NO_FATAL_FAILURE(MakeSource("local", false));
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "local"), ST_OK);
    CFVDatabase& data = db.engPrimaryDBh()->Database();
    ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
    for (int i = 0; i < 6000; ++i) TextbaseFixture::Write(db, {{"Title", "Filler " + std::to_string(i)}});
    ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  }
  const std::string database = trlMakeSQLExternalName("onserver", tb.folder());
  // The room; "Stop processing?" of the load; the load's report.
  boxes.answer(IDYES).answer(IDYES).answer(IDOK);
  Copy("local", "onserver", QString::fromStdString(Server()), [](CReloadTBStatus& status) {
    platform::Press(status, IDC_STATUS_STOP);
    PumpUntil([&] { return !status.IsWindowVisible(); });
  });
  EXPECT_THAT(Boxes(), ::testing::Not(::testing::Contains("Textbase '" + tb.path("local") + "' copied.")));
  EXPECT_EQ(FilesNamed("onserver"), std::vector<std::string>{});
  EXPECT_FALSE(DatabaseExists(database));
  EXPECT_EQ(Current(), nullptr);
}

}  // namespace
