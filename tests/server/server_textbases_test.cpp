// The program's side of textbases on a server, against a real cluster: the
// name check (17554, 17555), the server side of a new textbase and of its
// removal (SQLRemoveTries, 17557), List Textbases and the instance dialog.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "admin/debug_dumps.h"
#include "admin/textbase_files.h"
#include "app/sql_server_dlg.h"
#include "engine/server.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "tests/admin/new_textbase_fixture.h"
#include "tests/server/server_test_support.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::PgClusterEnvironment;
using testing_support::Session;

class ServerTextbases : public creationtest::CreationTest {
 protected:
  void SetUp() override {
    REQUIRE_PG_CLUSTER();
    creationtest::CreationTest::SetUp();
  }
  std::string Server() const { return PgClusterEnvironment::cluster()->conninfo(); }
  std::string Shown() const { return trlServerDisplayName(Server()); }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool DatabaseExists(const std::string& name) {
    Session admin(Server());
    return admin.Scalar("SELECT count(*) FROM pg_database WHERE datname = $1", name.c_str()) == "1";
  }
};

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

  // A server that cannot be reached: 17554 and the engine's reason, the
  // password shown nowhere.
  boxes.answer(IDOK).answer(IDOK);
  EXPECT_EQ(app.CheckTextbaseNameFree(&db, "fresh", tb.folder(), "host=/nonexistent/dir password=Pw9secret"), 1);
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[1], "Could not verify access to SQL Server 'host=/nonexistent/dir'.");
  EXPECT_THAT(Boxes()[2], HasSubstr("cannot be reached"));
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
    EXPECT_THAT(Boxes()[1], HasSubstr("is in use by 1 other sessions"));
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

}  // namespace
