// The program's side of textbases on a server, against a real cluster: the
// name check (17554, 17555), the server side of a new textbase and of its
// removal (SQLRemoveTries, 17557), List Textbases and the instance dialog.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "admin/debug_dumps.h"
#include "admin/structure_edit_dlg.h"
#include "admin/textbase_creation_dlg.h"
#include "admin/textbase_files.h"
#include "admin/textbase_info.h"
#include "admin/textbase_creation.h"
#include "engine/maintenance.h"
#include "engine/server_files.h"
#include "editing/thesaurus/thesaurus_textbases.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/textbase.h"
#include "engine/textfile.h"
#include "platform/framework/command_ids.h"
#include "engine/files.h"
#include "platform/framework/file_dialog.h"
#include "app/sql_server_dlg.h"
#include "engine/server.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "tests/admin/new_textbase_fixture.h"
#include "tests/server/server_app_fixture.h"
#include "tests/server/server_test_support.h"
#include "textbase/textbase_doc.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::PgClusterEnvironment;
using testing_support::Session;
using serverapp::ServerTextbases;

TEST_F(ServerTextbases, TheNameCheckAsksTheServer) {
  EXPECT_EQ(app.CheckTextbaseNameFree(&db, "fresh", tb.folder(), Server()), 0);
  EXPECT_TRUE(Boxes().empty());
  std::string mark;
  int32_t id = 0;
  ASSERT_EQ(app.CreateSQLTextbase(&db, "taken", tb.folder(), Server(), mark, id), 0) << ::testing::PrintToString(Boxes());
  EXPECT_GT(id, 0);
  EXPECT_TRUE(std::filesystem::exists(mark));
  const std::string database = trlMakeSQLExternalName("taken", tb.folder());
  EXPECT_TRUE(DatabaseExists(database));

  boxes.answer(IDOK);
  EXPECT_EQ(app.CheckTextbaseNameFree(&db, "taken", tb.folder(), Server()), 1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes().back(), "Textbase '" + database + "' already exists on SQL Server '" + Shown() +
                                "'. Please specify a different textbase name.");

  // No server listening: 17554, then the program's words with what to
  // check, the password shown nowhere.
  boxes.answer(IDOK).answer(IDOK);
  EXPECT_EQ(app.CheckTextbaseNameFree(&db, "fresh", tb.folder(), "host=/nonexistent/dir password=Pw9secret"), 1);
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[1], "Could not verify access to SQL Server 'host=/nonexistent/dir'.");
  EXPECT_THAT(Boxes()[2], HasSubstr("does not answer. Check that the server is running"));
  for (const std::string& text : Boxes()) EXPECT_THAT(text, Not(HasSubstr("Pw9secret")));

  app.DeleteTextbase(&db, "taken", tb.folder(), Server(), mark, id, true);
  EXPECT_FALSE(DatabaseExists(database));
  EXPECT_FALSE(std::filesystem::exists(mark));
  EXPECT_EQ(Boxes().size(), 3u) << "removed without a word";
}

TEST_F(ServerTextbases, RemovalIsTriedAsOftenAsTheOptionsSay) {
  std::string mark;
  int32_t id = 0;
  ASSERT_EQ(app.CreateSQLTextbase(&db, "busy", tb.folder(), Server(), mark, id), 0);
  const std::string database = trlMakeSQLExternalName("busy", tb.folder());
  const std::string shown = tb.folder() + "busy";
  {
    // Someone is connected: every try is refused.
    Session user(PgClusterEnvironment::cluster()->conninfo(database));
    Options().SQLRemoveTries = 2;
    boxes.answer(IDOK).answer(IDOK);
    app.DeleteTextbase(&db, "busy", tb.folder(), Server(), {}, id, true);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], "Could not delete textbase '" + shown + "' on SQL Server '" + Shown() + "'.");
    EXPECT_THAT(Boxes()[1], HasSubstr("is in use by 1 other session"));
    EXPECT_TRUE(DatabaseExists(database));
  }
  Options().SQLRemoveTries = 0;
  boxes.answer(IDOK).answer(IDOK);
  app.DeleteTextbase(&db, "busy", tb.folder(), Server(), {}, id, true);
  ASSERT_GE(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[2], "Could not delete textbase '" + shown + "' on SQL Server '" + Shown() + "'.")
      << "no try at all";
  EXPECT_TRUE(DatabaseExists(database));
  Options().SQLRemoveTries = 5;
  const size_t before = Boxes().size();
  app.DeleteTextbase(&db, "busy", tb.folder(), Server(), mark, id, true);
  EXPECT_FALSE(DatabaseExists(database));
  EXPECT_EQ(Boxes().size(), before);
}

TEST_F(ServerTextbases, ACreationTheServerRefusesIsUndone) {
  // The database name is taken by something that is no textbase: 17556,
  // the reason, and the creation mark gone; the other database stays.
  const std::string database = trlMakeSQLExternalName("clash", tb.folder());
  {
    Session admin(Server());
    ASSERT_TRUE(admin.Exec("CREATE DATABASE \"" + database + "\""));
  }
  boxes.answer(IDOK).answer(IDOK);
  std::string mark;
  int32_t id = 0;
  EXPECT_EQ(app.CreateSQLTextbase(&db, "clash", tb.folder(), Server(), mark, id), -1);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0], "Could not create textbase '" + tb.folder() + "clash' on SQL Server '" + Shown() + "'.");
  EXPECT_THAT(Boxes()[1], HasSubstr("already exists"));
  EXPECT_TRUE(mark.empty());
  EXPECT_FALSE(std::filesystem::exists(tb.folder() + "clash.cbn"));
  EXPECT_TRUE(DatabaseExists(database));
}

TEST_F(ServerTextbases, ListTextbasesShowsTheServersTextbasesInTheListWindow) {
  std::string mark;
  int32_t id = 0;
  ASSERT_EQ(app.CreateSQLTextbase(&db, "alpha", tb.folder(), Server(), mark, id), 0);
  app.DeleteTextbase(&db, "alpha", tb.folder(), Server(), mark, id, false);
  // The options name no instance: the dialog asks, and the server is typed.
  app.Context().engineOptions.sqlInstance.clear();
  dialogs.then<CSQLServerDlg>([this](CSQLServerDlg& dlg) {
    dlg.SetDlgItemText(CSQLServerDlg::IDC_INSTANCE, QString::fromStdString(Server()));
    platform::Press(dlg, IDOK);
  });
  admOnListTextbases(app);
  CDocTemplate* list = app.FindTemplate(174);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->GetDocuments().size(), 1u) << ::testing::PrintToString(Boxes());
  CTBListView* view = nullptr;
  for (CView* v : list->GetDocuments().front()->GetViews())
    if (auto* found = dynamic_cast<CTBListView*>(v)) view = found;
  ASSERT_TRUE(view);
  const std::string& text = view->GetListText();
  EXPECT_EQ(text.rfind("Textbase List\r\n\r\nCurrent date: ", 0), 0u) << text;
  EXPECT_THAT(text, HasSubstr("SQL Server: '" + Shown() + "'\r\n  Version: "));
  EXPECT_THAT(text, HasSubstr("Textbase: " + tb.folder() + "alpha\r\n  SQL Database: '" +
                              trlMakeSQLExternalName("alpha", tb.folder()) + "'\r\n"));
  EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
  list->GetDocuments().front()->OnCloseDocument();
}

TEST_F(ServerTextbases, SqlServerInfoDescribesTheServerWithoutItsPassword) {
  const std::string out = tb.folder();
  // The wired-in instance, with a password the server does not need.
  app.Context().engineOptions.sqlInstance = Server() + " password=Pw9secret";
  boxes.answer(IDOK);
  EXPECT_EQ(admDumpSqlServerFile(app.Context(), DUMP_SERVER_INFO, out), 1);
  const std::string text = ReadFile(out + "SrvInfo.dmp");
  EXPECT_EQ(text.rfind("SQL Server Info for server '" + Shown() + "'\r\nSQL Server: '" + Shown() + "'\r\n  Version: ", 0),
            0u)
      << text;
  EXPECT_THAT(text, HasSubstr("\r\nSettings:\r\n"));
  EXPECT_THAT(text, Not(HasSubstr("Pw9secret")));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Successfully created file " + out + "SrvInfo.dmp.");

  // No wired-in instance: the dialog asks; a server that cannot be reached
  // is said (17554) with the engine's reason, the password nowhere.
  app.Context().engineOptions.sqlInstance.clear();
  dialogs.then<CSQLServerDlg>([](CSQLServerDlg& dlg) {
    dlg.SetDlgItemText(CSQLServerDlg::IDC_INSTANCE, "host=/nonexistent/dir password=Pw9secret");
    platform::Press(dlg, IDOK);
  });
  boxes.answer(IDOK).answer(IDOK);
  EXPECT_EQ(admDumpSqlServerFile(app.Context(), DUMP_SERVER_INFO, out), 1);
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[1], "Could not verify access to SQL Server 'host=/nonexistent/dir'.");
  for (const std::string& box : Boxes()) EXPECT_THAT(box, Not(HasSubstr("Pw9secret")));
  EXPECT_THAT(ReadFile(out + "SrvInfo.dmp"), Not(HasSubstr("Pw9secret")));
  // Cancel writes nothing.
  std::filesystem::remove(out + "SrvInfo.dmp");
  dialogs.then<CSQLServerDlg>([](CSQLServerDlg& dlg) { platform::Press(dlg, IDCANCEL); });
  EXPECT_EQ(admDumpSqlServerFile(app.Context(), DUMP_SERVER_INFO, out), 1);
  EXPECT_FALSE(std::filesystem::exists(out + "SrvInfo.dmp"));
}

TEST_F(ServerTextbases, SelectSqlInstanceWiresInTheChosenServer) {
  app.Context().engineOptions.sqlInstance.clear();
  // An empty choice names no instance: said, and the dialog stays.
  dialogs.then<CSQLServerDlg>([this](CSQLServerDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Select SQL Instance");
    dlg.SetDlgItemText(CSQLServerDlg::IDC_INSTANCE, "  ");
    boxes.answer(IDOK);
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().size(), 1u);
    dlg.SetDlgItemText(CSQLServerDlg::IDC_INSTANCE, QString::fromStdString(Server()));
    platform::Press(dlg, IDOK);
  });
  Main()->SendMessage(WM_COMMAND, 33225, 0);
  Pump();
  EXPECT_EQ(dialogs.pending(), 0u);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "No SQL Server specified.");
  EXPECT_EQ(app.Context().engineOptions.sqlInstance, Server());
  // New textbases now go there without asking.
  std::string name;
  EXPECT_EQ(CSQLServerDlg::AskInstance(app.Context(), {}, name), 0);
  EXPECT_EQ(name, Server());
  // The dialog opens on the wired-in instance; Cancel keeps it.
  dialogs.then<CSQLServerDlg>([this](CSQLServerDlg& dlg) {
    EXPECT_EQ(dlg.GetDlgItemText(CSQLServerDlg::IDC_INSTANCE).toStdString(), Server());
    platform::Press(dlg, IDCANCEL);
  });
  Main()->SendMessage(WM_COMMAND, 33225, 0);
  Pump();
  EXPECT_EQ(app.Context().engineOptions.sqlInstance, Server());
}

TEST_F(ServerTextbases, FileNewMakesTheTextbaseOnTheWiredInServer) {
  ASSERT_NO_FATAL_FAILURE(WriteDefinition("books.cbb"));
  app.Context().engineOptions.sqlInstance = Server();
  FileNew("shared", "books.cbb");
  const std::string database = trlMakeSQLExternalName("shared", tb.folder());
  EXPECT_TRUE(DatabaseExists(database)) << ::testing::PrintToString(Boxes());
  EXPECT_FALSE(std::filesystem::exists(tb.folder() + "shared.cbn")) << "the creation mark is gone";
  // The textbase file names the server's database; the structure is there.
  std::unique_ptr<CDBHeader> made = dbGetDBh(app.Context(), tb.folder(), "shared", 0, DBH_READ);
  ASSERT_TRUE(made) << testing_support::TextbaseFixture::ErrorText(app.Context(), nullptr);
  EXPECT_EQ(made->sqlServer, Server());
  EXPECT_GT(made->sqlDatabaseId, 0);
  EXPECT_EQ(made->FieldCount(), 6);
  made.reset();
  CFvarTNGDoc* doc = Current();
  ASSERT_NE(doc, nullptr) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(doc->GetDBCtx()->TextbaseName(), "shared");
  doc->OnFileClose();

  // The name is now taken on the server: asked again (17555), and the
  // second name made there too.
  ASSERT_TRUE(std::filesystem::remove(tb.folder() + "shared.cba"));
  Choose("shared.cba");
  WhereItGoes();
  boxes.answer(IDOK);
  FileNew("other", "books.cbb");
  EXPECT_THAT(Boxes(), ::testing::Contains("Textbase '" + database + "' already exists on SQL Server '" + Shown() +
                                           "'. Please specify a different textbase name."));
  EXPECT_TRUE(DatabaseExists(trlMakeSQLExternalName("other", tb.folder())));
}

TEST_F(ServerTextbases, AThesaurusTextbaseIsMadeOnTheWiredInServer) {
  app.Context().programDir = QUILLON_BUILD_DIR;
  app.Context().engineOptions.sqlInstance = Server();
  Choose("terms.cba");
  boxes.answer(IDOK);
  std::string folder, name;
  ASSERT_EQ(edtCreateThesaurusTextbase(nullptr, app.Context(), folder, name), 0) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(folder + name, tb.folder() + "terms");
  EXPECT_TRUE(DatabaseExists(trlMakeSQLExternalName("terms", tb.folder())));
  std::unique_ptr<CDBHeader> made = dbGetDBh(app.Context(), tb.folder(), "terms", 0, DBH_READ);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->sqlServer, Server());
  EXPECT_EQ(edtCheckThesaurusHeader(app.Context(), *made, "terms"), 0);
}

TEST_F(ServerTextbases, TheInformationTextNamesTheServerAndItsDatabase) {
  // The instance carries a password the server does not need: shown nowhere.
  const std::string instance = Server() + " password=Pw9secret";
  const int32_t id = MakeOnServer("shared", instance);
  ASSERT_GT(id, 0);
  CFvarTNGDoc* doc = Open("shared");
  ASSERT_NE(doc, nullptr) << ::testing::PrintToString(Boxes());
  CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
  EXPECT_EQ(header.sqlDatabaseId, id);
  std::string text;
  admBuildTextbaseInfo(app.Context(), header, TBINFO_FULL, text);
  EXPECT_THAT(text, HasSubstr("SQL Server: '" + Shown() + "'\r\n  Version: "));
  EXPECT_THAT(text, HasSubstr("SQL Database: '" + trlMakeSQLExternalName("shared", tb.folder()) + "'\r\n  Owner: '" +
                              testing_support::PgCluster::kSuperuser + "'\r\n"));
  // The cluster's superuser administers the server.
  EXPECT_THAT(text, HasSubstr("System Administrators (sysadmin)"));
  EXPECT_THAT(text, Not(HasSubstr("Pw9secret")));
  EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
}

// An open takes an Automatic Number's counter as the structure stored it,
// which numbers taken since have passed: the number shown as the next one
// is the server's, and a save of the structure as the open holds it
// lowers nothing.
TEST_F(ServerTextbases, TheNextAutomaticNumberShownAndKeptIsTheServersCounter) {
  using testing_support::TextbaseFixture;
  ASSERT_GT(MakeOnServer("counted", Server()), 0);
  uint32_t taken = 0;
  {
    CDBCtx writer;
    ASSERT_EQ(tb.Open(writer, 0, "counted", {}, &app.Context()), ST_OK) << TextbaseFixture::ErrorText(app.Context(), nullptr);
    int32_t last = 0;
    for (const char* title : {"First", "Second", "Third"}) last = TextbaseFixture::Write(writer, {{"Title", title}});
    taken = static_cast<uint32_t>(std::stoul(TextbaseFixture::Value(writer, last, "Record ID")));
  }
  // Past the counter stored with the structure (100, by 5).
  ASSERT_GE(taken, 110u);
  const uint32_t expected = taken + 5;
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "counted", {}, &app.Context()), ST_OK) << TextbaseFixture::ErrorText(app.Context(), nullptr);
  CDBHeader& header = *db.engPrimaryDBh();
  const uint16_t fno = header.FldNameToFldNo("Record ID");
  ASSERT_GT(fno, 0);
  uint32_t next = 0;
  ASSERT_EQ(header.NextAutoNumbVal(fno, CDBHeader::AUTONUM_READ, &next), ST_OK);
  EXPECT_EQ(next, expected);
  std::string text;
  admBuildTextbaseInfo(app.Context(), header, TBINFO_STRUCTURE, text);
  EXPECT_THAT(text, HasSubstr("(next avail=" + std::to_string(expected) + ", increm=5)"));
  std::unique_ptr<DBEDIT> edit = admMakeStructureEdit(db);
  ASSERT_TRUE(edit);
  EXPECT_EQ(std::get<AUTONUMBINFO>(edit->header->Field(fno)->typeInfo).next, expected);
  edit.reset();

  ASSERT_EQ(header.WriteDBh(), ST_OK) << TextbaseFixture::ErrorText(app.Context(), &db);
  const int32_t recno = TextbaseFixture::Write(db, {{"Title", "Fourth"}});
  EXPECT_EQ(TextbaseFixture::Value(db, recno, "Record ID"), std::to_string(expected));
  EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
}

TEST_F(ServerTextbases, ACopyGoesToTheServerTheUserChooses) {
  const int32_t id = MakeOnServer("shared", Server());
  ASSERT_GT(id, 0);
  {
    CDBCtx writer;
    ASSERT_EQ(tb.Open(writer, 0, "shared", {}, &app.Context()), ST_OK) << testing_support::TextbaseFixture::ErrorText(app.Context(), nullptr);
    testing_support::TextbaseFixture::Write(writer, {{"Title", "Copied along"}});
  }
  testing_support::PgCluster second;
  std::string why;
  ASSERT_TRUE(second.start(why)) << why;
  struct Case {
    std::string name, instance;
  };
  for (const Case& c : {Case{"samecopy", Server()}, Case{"farcopy", second.conninfo()}}) {
    CFvarTNGDoc* doc = OpenMode("shared", 13);
    ASSERT_NE(doc, nullptr) << ::testing::PrintToString(Boxes());
    TBCOPYRENAME request;
    request.folder = tb.folder();
    request.name = "shared";
    request.newFolder = tb.folder();
    request.newName = c.name;
    request.newServer = c.instance;
    boxes.answer(IDYES);
    EXPECT_EQ(admCopyTextbase(*doc, request), 1) << c.name << ::testing::PrintToString(Boxes());
    doc->OnFileClose();
    // The copy's file names its own database, on the chosen server.
    std::unique_ptr<CDBHeader> copy = dbGetDBh(app.Context(), tb.folder(), c.name, 0, DBH_READ);
    ASSERT_TRUE(copy) << c.name << testing_support::TextbaseFixture::ErrorText(app.Context(), nullptr);
    EXPECT_EQ(copy->sqlServer, c.instance);
    EXPECT_NE(copy->sqlDatabaseId, 0);
    EXPECT_EQ(copy->FieldCount(), 6);
    copy.reset();
    CDBCtx reader;
    ASSERT_EQ(tb.Open(reader, 0, c.name, {}, &app.Context()), ST_OK) << testing_support::TextbaseFixture::ErrorText(app.Context(), nullptr);
    EXPECT_EQ(testing_support::TextbaseFixture::Value(reader, 1, "Title"), "Copied along") << c.name;
  }
  Session far(second.conninfo());
  EXPECT_EQ(far.Scalar("SELECT count(*) FROM pg_database WHERE datname = $1",
                       trlMakeSQLExternalName("farcopy", tb.folder()).c_str()),
            "1");
}

TEST_F(ServerTextbases, OnlyAnAdministratorDeletesATextbaseOnAServer) {
  const int32_t id = MakeOnServer("shared", Server());
  ASSERT_GT(id, 0);
  const std::string database = trlMakeSQLExternalName("shared", tb.folder());
  // Another user, on another machine: a login of its own, with the right to
  // read and write the textbase, but no administrator.
  {
    Session admin(Server());
    ASSERT_TRUE(admin.Exec("CREATE ROLE plain LOGIN"));
    Session owner(PgClusterEnvironment::cluster()->conninfo(database));
    ASSERT_TRUE(owner.Exec("GRANT ALL ON ALL TABLES IN SCHEMA public TO plain; "
                           "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO plain"));
  }
  const std::string elsewhere = tb.dir().file("elsewhere") + "/";
  std::filesystem::create_directories(elsewhere);
  {
    CTrlSQLServer plainServer(PgClusterEnvironment::cluster()->conninfo("postgres", "plain"), 10, 60000);
    ASSERT_EQ(dbWriteServerTextbaseFile(app.Context(), nullptr, plainServer, id, elsewhere, "shared"), ST_OK)
        << testing_support::TextbaseFixture::ErrorText(app.Context(), nullptr);
  }
  std::string path;
  tcatfname("shared", elsewhere, FK_TEXTBASE, path);
  auto* doc = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseMode(QString::fromStdString(path), 15));
  ASSERT_NE(doc, nullptr) << ::testing::PrintToString(Boxes());
  TBCOPYRENAME request;
  request.folder = elsewhere;
  request.name = "shared";
  boxes.answer(IDOK);
  EXPECT_EQ(admRemoveTextbase(*doc, request), 0);
  doc->OnFileClose();
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(),
            "You must be a System Administrator or a Folivar for SQL administrator to delete textbases.");
  EXPECT_TRUE(DatabaseExists(database));
  EXPECT_TRUE(std::filesystem::exists(path));

  // The server's administrator: asked, then the database and the files go.
  doc = OpenMode("shared", 15);
  ASSERT_NE(doc, nullptr) << ::testing::PrintToString(Boxes());
  request.folder = tb.folder();
  boxes.answer(IDYES);
  EXPECT_EQ(admRemoveTextbase(*doc, request), 1) << ::testing::PrintToString(Boxes());
  doc->OnFileClose();
  EXPECT_EQ(Boxes().back(), "Do you really want to permanently delete textbase '" + tb.path("shared") + "'?");
  EXPECT_FALSE(DatabaseExists(database));
  EXPECT_FALSE(std::filesystem::exists(tb.path("shared")));
}

TEST_F(ServerTextbases, AnotherMachineWithOnlyTheFileSharesTheTextbase) {
  ASSERT_GT(MakeOnServer("shared", Server()), 0);
  // The other machine: its own folder with the .cba alone, its own
  // program context.
  testing_support::TextbaseFixture other;
  std::filesystem::copy_file(tb.path("shared"), other.path("shared"));
  CDBCtx mine, theirs;
  ASSERT_EQ(tb.Open(mine, 0, "shared", {}, &app.Context()), ST_OK) << testing_support::TextbaseFixture::ErrorText(app.Context(), nullptr);
  ASSERT_EQ(other.Open(theirs, 0, "shared"), ST_OK) << testing_support::TextbaseFixture::ErrorText(other.ctx(), &theirs);
  testing_support::TextbaseFixture::Write(mine, {{"Title", "Written here"}});
  EXPECT_EQ(testing_support::TextbaseFixture::Value(theirs, 1, "Title"), "Written here");
  testing_support::TextbaseFixture::Write(theirs, {{"Title", "Written there"}});
  EXPECT_EQ(testing_support::TextbaseFixture::Value(mine, 2, "Title"), "Written there");
}

// The server reached from the program's own commands, and a server that
// goes away under an open textbase and comes back: a cluster of the test's
// own, which it stops and starts again.
class ServerFromProgram : public ServerTextbases {
 protected:
  int32_t Count(CFvarTNGDoc& doc) {
    const auto* set = doc.GetCurrentSet();
    return set && set->getRecSet() ? set->getRecSet()->getSetCount() : -1;
  }
  testing_support::PgCluster own;
};

TEST_F(ServerFromProgram, FileNewOnTheChosenInstanceAndTheServerGoneAndBack) {
  std::string why;
  ASSERT_TRUE(own.start(why)) << why;
  const std::string instance = own.conninfo();
  ASSERT_NO_FATAL_FAILURE(WriteDefinition("books.cbb"));

  // Manage Textbases > Select SQL Instance, as the menu offers it.
  app.Context().engineOptions.sqlInstance.clear();
  dialogs.then<CSQLServerDlg>([&](CSQLServerDlg& dlg) {
    dlg.SetDlgItemText(CSQLServerDlg::IDC_INSTANCE, QString::fromStdString(instance));
    platform::Press(dlg, IDOK);
  });
  Main()->SendMessage(WM_COMMAND, 33225, 0);
  Pump();
  ASSERT_EQ(app.Context().engineOptions.sqlInstance, instance);
  // File > New shows that instance and makes the textbase there.
  FileNew("served", "books.cbb");
  CFvarTNGDoc* doc = Current();
  ASSERT_NE(doc, nullptr) << ::testing::PrintToString(Boxes());
  ASSERT_EQ(doc->GetDBCtx()->engPrimaryDBh()->sqlServer, instance);
  CDBCtx& db = *doc->GetDBCtx();
  for (const char* title : {"Black cats", "White cats", "Sea dogs"})
    ASSERT_GT(testing_support::TextbaseFixture::Write(db, {{"Title", title}}), 0);
  ASSERT_EQ(doc->RunQuery("find (Title CT cats)", nullptr, true), 0);
  ASSERT_EQ(Count(*doc), 2);
  const size_t before = Boxes().size();

  // The server goes. The program's check says so once, in its own words:
  // which server, and that nothing it had saved is lost.
  ASSERT_TRUE(own.stopServer());
  boxes.answer(IDOK).answer(IDOK);
  doc->CheckNetworkConnection();
  ASSERT_EQ(Boxes().size(), before + 1) << ::testing::PrintToString(Boxes());
  const std::string lost = Boxes().back();
  EXPECT_EQ(lost.rfind("The connection to SQL server '" + trlServerDisplayName(instance) + "' was lost.", 0), 0u)
      << lost;
  EXPECT_THAT(lost, HasSubstr("Nothing the textbase had saved there is lost"));
  EXPECT_THAT(lost, Not(HasSubstr("network connection was dropped")));
  doc->CheckNetworkConnection();
  EXPECT_EQ(Boxes().size(), before + 1) << "once for the outage";
  // A search meanwhile says the same, no client library's text; the set
  // stays.
  EXPECT_NE(doc->RunQuery("find (Title CT dogs)", nullptr, true), 0);
  ASSERT_EQ(Boxes().size(), before + 2) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(Boxes().back(), lost);
  EXPECT_EQ(Current(), doc);
  EXPECT_EQ(Count(*doc), 2);

  // Back: the set the window had is there, its records read at once, the
  // first thing done connecting again; the next search succeeds.
  ASSERT_TRUE(own.start(why)) << why;
  ASSERT_EQ(Count(*doc), 2);
  const std::vector<int32_t> cats = doc->GetCurrentSet()->getRecSet()->Recnos();
  for (const int32_t recno : cats)
    EXPECT_THAT(testing_support::TextbaseFixture::Value(db, recno, "Title"), HasSubstr("cats"));
  EXPECT_EQ(doc->RunQuery("find (Title CT dogs)", nullptr, true), 0);
  EXPECT_EQ(Count(*doc), 1);
  doc->CheckNetworkConnection();
  EXPECT_EQ(Boxes().size(), before + 2) << ::testing::PrintToString(Boxes());

  // Gone and back while nothing was done: the first thing done after it
  // finds the connection broken, makes it again and succeeds, with no
  // message. A write whose transaction had not begun goes again too.
  const std::pair<const char*, std::function<void()>> firsts[] = {
      {"search",
       [&] {
         EXPECT_EQ(doc->RunQuery("find (Title CT cats)", nullptr, true), 0);
         EXPECT_EQ(Count(*doc), 2);
       }},
      {"read",
       [&] { EXPECT_THAT(testing_support::TextbaseFixture::Value(db, cats.front(), "Title"), HasSubstr("cats")); }},
      {"write", [&] { EXPECT_GT(testing_support::TextbaseFixture::Write(db, {{"Title", "Grey cats"}}), 0); }},
  };
  for (const auto& [what, first] : firsts) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(own.stopServer());
    ASSERT_TRUE(own.start(why)) << why;
    first();
    EXPECT_EQ(Boxes().size(), before + 2) << ::testing::PrintToString(Boxes());
  }
  EXPECT_EQ(doc->RunQuery("find (Title CT cats)", nullptr, true), 0);
  EXPECT_EQ(Count(*doc), 3);
  doc->OnFileClose();
}

TEST_F(ServerFromProgram, ANewTextbaseIsSharedAndAServerDownIsToldInTheProgramsWords) {
  std::string why;
  ASSERT_TRUE(own.start(why)) << why;
  const std::string instance = own.conninfo();
  const std::string server = trlServerDisplayName(instance);
  app.Context().engineOptions.sqlInstance = instance;
  ASSERT_NO_FATAL_FAILURE(WriteDefinition("books.cbb"));
  FileNew("served", "books.cbb");
  CFvarTNGDoc* doc = Current();
  ASSERT_NE(doc, nullptr) << ::testing::PrintToString(Boxes());
  // Made to be shared, it opens shared.
  EXPECT_FALSE(doc->GetDBCtx()->engPrimaryDBh()->Database().testUpdateSetting(UPD_EXCLUSIVE));
  for (const char* title : {"Black cats", "White cats", "Sea dogs"})
    ASSERT_GT(testing_support::TextbaseFixture::Write(*doc->GetDBCtx(), {{"Title", title}}), 0);
  ASSERT_EQ(doc->RunQuery("find (Title CT cats)", nullptr, true), 0);
  ASSERT_EQ(Count(*doc), 2);

  // A batch modify whose server goes as it starts: it stops, and says
  // that nothing changed rather than counting each record as a problem.
  boxes.answer(IDYES).answer(IDOK).answer(IDOK);
  BatchModify(*doc, "Grey cats", [&] { ASSERT_TRUE(own.stopServer()); });
  EXPECT_THAT(Boxes(), Contains("Batch Modify was stopped: the connection to SQL server '" + server +
                                "' was lost. Nothing was changed."));
  doc->OnFileClose();

  // Opened while its server is down: which server, that it does not
  // answer, what to check; none of the client library's lines.
  const size_t before = Boxes().size();
  boxes.answer(IDOK).answer(IDOK);
  EXPECT_EQ(OpenMode("served", 15), nullptr);
  ASSERT_GT(Boxes().size(), before);
  const std::string said = Boxes()[before];
  EXPECT_EQ(said, "SQL server '" + server + "' does not answer. Check that the server is running, and that this "
                  "machine reaches it: the host and port of the SQL instance, and the network between them.");

  // File > Open says the same.
  const size_t opened = Boxes().size();
  boxes.answer(IDOK).answer(IDOK);
  EXPECT_EQ(Open("served"), nullptr);
  const std::vector<std::string> shown = Boxes();
  ASSERT_GT(shown.size(), opened);
  EXPECT_EQ(shown[opened], said);
  for (size_t i = before; i < shown.size(); ++i) EXPECT_THAT(shown[i], Not(HasSubstr("\t"))) << shown[i];

  // Back, it opens and nothing was changed.
  ASSERT_TRUE(own.start(why)) << why;
  doc = OpenMode("served", 15);
  ASSERT_NE(doc, nullptr) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(testing_support::TextbaseFixture::Value(*doc->GetDBCtx(), 1, "Title"), "Black cats");
  doc->OnFileClose();
}

// A record another session holds is refused naming who holds it, on
// which machine and since when, on a local textbase and on a server alike.
TEST_F(ServerFromProgram, ARecordHeldElsewhereNamesItsHolderOnEitherStore) {
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  const std::pair<std::string, std::function<bool()>> stores[] = {
      {"local", [&] { return tb.Create("local"); }},
      {"served", [&] { return MakeOnServer("served", Server()) > 0; }},
  };
  for (const auto& [name, make] : stores) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(make());
    CFvarTNGDoc* doc = Open(name);
    ASSERT_NE(doc, nullptr) << ::testing::PrintToString(Boxes());
    const int32_t recno = testing_support::TextbaseFixture::Write(*doc->GetDBCtx(), {{"Title", "Held"}});
    ASSERT_GT(recno, 0);
    // Ann's program, on this machine, edits the record.
    std::unique_ptr<CTX> ann = tb.NewUser("ann");
    ann->computerUser = "desk7:ann";
    CDBCtx other;
    ASSERT_EQ(tb.Open(other, 0, name, {}, ann.get()), ST_OK)
        << testing_support::TextbaseFixture::ErrorText(*ann, &other);
    const time_t before = std::time(nullptr);
    ASSERT_EQ(other.engPrimaryDBh()->Database().LockRecord(recno), ST_OK);
    const time_t after = std::time(nullptr);

    const size_t shown = Boxes().size();
    boxes.answer(IDOK);
    EXPECT_EQ(doc->CheckRecordEditable(recno, true), EDITABLE_LOCKED);
    ASSERT_EQ(Boxes().size(), shown + 1) << ::testing::PrintToString(Boxes());
    // Since when, by the clock of the holder (this machine's), as the
    // program shows a moment.
    std::vector<std::string> told;
    for (time_t t = before; t <= after; ++t) {
      std::tm local{};
      localtime_r(&t, &local);
      std::string date, clock;
      intlFormatDate(app.Context(), VDATE{static_cast<uint16_t>(local.tm_year + 1900),
                                          static_cast<uint8_t>(local.tm_mon + 1), static_cast<uint8_t>(local.tm_mday)},
                     DATEFMT_SHORT, date);
      intlFormatTime(app.Context(), VTIME{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                                          static_cast<uint8_t>(local.tm_sec)},
                     0, clock);
      told.push_back("The record cannot be edited or deleted at this time because ann is editing it on " +
                     std::string(host) + " (since " + date + " " + clock + ").");
    }
    EXPECT_THAT(told, Contains(Boxes().back()));
    dbCloseTextbase(other);
    // Let go, the record is the user's to edit.
    EXPECT_EQ(doc->CheckRecordEditable(recno, true), EDITABLE);
    EXPECT_EQ(Boxes().size(), shown + 1);
    doc->OnFileClose();
  }
}

}  // namespace
