// A server textbase whose server goes away and comes back under the
// program (a cluster of the test's own, stopped and started again), and a
// server that is not there when a textbase is opened: told at once when
// nothing listens, after the connect timeout when the host stays silent.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/header.h"
#include "engine/recset.h"
#include "engine/server.h"
#include "tests/engine/textbase_fixture.h"
#include "tests/server/server_app_fixture.h"
#include "textbase/query/cmd_query_view.h"
#include "textbase/query/qbe_view.h"
#include "textbase/query/view_report_options_dlg.h"
#include "textbase/report_window.h"

namespace {

using ::testing::HasSubstr;
using serverapp::ServerTextbases;
using testing_support::TextbaseFixture;

// A textbase of 69 records on a cluster of the test's own, open in the
// program, its cats in the Report window.
class ServerComesBack : public ServerTextbases {
 protected:
  void SetUp() override {
    ServerTextbases::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string why;
    ASSERT_TRUE(own.start(why)) << why;
    ASSERT_GT(MakeOnServer("served", own.conninfo()), 0);
    doc = Open("served");
    ASSERT_NE(doc, nullptr) << ::testing::PrintToString(Boxes());
    for (int i = 0; i < 69; ++i)
      ASSERT_GT(TextbaseFixture::Write(*doc->GetDBCtx(), {{"Title", i % 2 ? "Sea dogs" : "Black cats"}}), 0);
    Options().AutoReport = 1;
    Options().AutoReportOpt = RESULTS_REPORT;
    ASSERT_EQ(doc->OpenSearchWindow(ID_COMMAND_QUERY), 1);
    Pump();
    Search("find (Title CT cats)");
    ASSERT_EQ(Records().size(), 35u) << ::testing::PrintToString(Boxes());
    ASSERT_TRUE(ReportOpen());
  }
  void TearDown() override {
    if (doc && Alive(doc)) doc->OnFileClose();
    ServerTextbases::TearDown();
  }
  // Execute Query from the command query window, as the user runs it.
  void Search(const std::string& query) {
    doc->ActivateWindowOfKind(KIND_COMMAND_QUERY);
    auto* view = dynamic_cast<CCmdQueryView*>(doc->FindViewOfKind(KIND_COMMAND_QUERY));
    ASSERT_NE(view, nullptr);
    view->SetText(QString::fromStdString(query));
    Main()->SendMessage(WM_COMMAND, ID_EXECUTE_QUERY);
    Pump();
  }
  std::vector<int32_t> Records() {
    const auto* set = doc->GetCurrentSet();
    return set && set->getRecSet() ? set->getRecSet()->Recnos() : std::vector<int32_t>{};
  }
  bool ReportOpen() { return doc->FindViewOfKind(KIND_REPORT) != nullptr; }
  std::vector<std::string> Since(size_t from) {
    const std::vector<std::string> all = Boxes();
    return {all.begin() + static_cast<ptrdiff_t>(std::min(from, all.size())), all.end()};
  }
  std::string Lost() const {
    return "The connection to SQL server '" + trlServerDisplayName(own.conninfo()) + "' was lost.";
  }

  testing_support::PgCluster own;
  CFvarTNGDoc* doc = nullptr;
};

TEST_F(ServerComesBack, WhileDownEachActionTellsOnceAndTheReportKeepsItsSet) {
  const std::vector<int32_t> cats = Records();
  ASSERT_TRUE(own.stopServer());

  // A search: one message, in the program's words; the Report window and
  // its set as they were.
  size_t from = Boxes().size();
  boxes.answer(IDOK);
  Search("find (Title CT dogs)");
  ASSERT_EQ(Since(from).size(), 1u) << ::testing::PrintToString(Since(from));
  EXPECT_EQ(Since(from)[0].rfind(Lost(), 0), 0u) << Since(from)[0];
  EXPECT_TRUE(ReportOpen());
  EXPECT_EQ(Records(), cats);
  // The connection check of the main frame's timer does not tell again
  // what the search told.
  doc->CheckNetworkConnection();
  EXPECT_EQ(Since(from).size(), 1u) << ::testing::PrintToString(Since(from));

  // The report formatted again meanwhile (a form or an option changed):
  // its records cannot be read, which makes none of them gone. One
  // message; the set keeps every record and the window stays.
  from = Boxes().size();
  boxes.answer(IDOK);
  ASSERT_NE(doc->ReportWindow(), nullptr);
  doc->ReportWindow()->RestartFormatting(false);
  Pump();
  ASSERT_EQ(Since(from).size(), 1u) << ::testing::PrintToString(Since(from));
  EXPECT_EQ(Since(from)[0].rfind(Lost(), 0), 0u) << Since(from)[0];
  EXPECT_TRUE(ReportOpen());
  EXPECT_EQ(Records(), cats);

  // A batch change: its question, then one message that says nothing was
  // changed; the window and the set stay.
  from = Boxes().size();
  boxes.answer(IDYES).answer(IDOK);
  BatchModify(*doc, "Grey cats");
  const std::vector<std::string> batch = Since(from);
  ASSERT_EQ(batch.size(), 2u) << ::testing::PrintToString(batch);
  EXPECT_EQ(batch[1], "Batch Modify was stopped: the connection to SQL server '" +
                          trlServerDisplayName(own.conninfo()) + "' was lost. Nothing was changed.");
  EXPECT_TRUE(ReportOpen());
  EXPECT_EQ(Records(), cats);

  // Back: the first search works, with no message, and shows its records
  // in the Report window.
  std::string why;
  ASSERT_TRUE(own.start(why)) << why;
  from = Boxes().size();
  Search("find (Title CT dogs)");
  EXPECT_EQ(Since(from), std::vector<std::string>{});
  EXPECT_EQ(Records().size(), 34u);
  EXPECT_TRUE(ReportOpen());
  doc->CheckNetworkConnection();
  EXPECT_EQ(Since(from), std::vector<std::string>{});
}

// Gone and back while nothing was done: the first thing done works, a
// write of one statement as much as a search or a batch change, and the
// session is still this program's (another program cannot take a record
// it holds).
TEST_F(ServerComesBack, TheFirstActionAfterTheServerCameBackWorks) {
  CDBCtx& db = *doc->GetDBCtx();
  CFVDatabase& database = db.engPrimaryDBh()->Database();
  const int32_t held = Records().front();
  ASSERT_EQ(database.LockRecord(held), ST_OK);  // the user edits it
  std::unique_ptr<CTX> ann = tb.NewUser("ann");
  CDBCtx other;
  ASSERT_EQ(tb.Open(other, 0, "served", {}, ann.get()), ST_OK) << TextbaseFixture::ErrorText(*ann, &other);
  const auto againAfterARestart = [this] {
    std::string why;
    ASSERT_TRUE(own.stopServer());
    ASSERT_TRUE(own.start(why)) << why;
  };

  // Down a while: the main frame's connection check finds the server gone
  // and says so once, which leaves the program with no connection at all
  // (a statement sent on the old one, which a search would send again on
  // a new one, is no longer there to fail). The first search after the
  // restart must make one.
  {
    std::string why;
    ASSERT_TRUE(own.stopServer());
    boxes.answer(IDOK);
    const size_t before = Boxes().size();
    doc->CheckNetworkConnection();
    ASSERT_EQ(Boxes().size(), before + 1) << ::testing::PrintToString(Boxes());
    ASSERT_TRUE(own.start(why)) << why;
  }
  const size_t from = Boxes().size();
  Search("find (Title CT dogs)");
  EXPECT_EQ(Since(from), std::vector<std::string>{});
  EXPECT_EQ(Records().size(), 34u);
  // The session took its lock back with its new connection, before
  // anything else went on it: Ann's program counts it among the users
  // (and finds the record held).
  EXPECT_EQ(acfGetUserCount(other.engPrimaryDBh()->Database()), 2);
  EXPECT_EQ(other.engPrimaryDBh()->Database().LockRecord(held), ST_LOCKED);

  // Leaving the record lets its lock go: one statement that writes.
  ASSERT_NO_FATAL_FAILURE(againAfterARestart());
  EXPECT_EQ(database.UnlockRecord(held), ST_OK) << TextbaseFixture::ErrorText(app.Context(), &db);
  EXPECT_EQ(other.engPrimaryDBh()->Database().LockRecord(held), ST_OK);
  EXPECT_EQ(other.engPrimaryDBh()->Database().UnlockRecord(held), ST_OK);
  dbCloseTextbase(other);

  ASSERT_NO_FATAL_FAILURE(againAfterARestart());
  Search("find (Title CT cats)");
  boxes.answer(IDYES).answer(IDOK);
  BatchModify(*doc, "Grey cats");
  EXPECT_EQ(TextbaseFixture::Value(db, held, "Title"), "Grey cats");
  // The batch change's question and its count, nothing else.
  const std::vector<std::string> shown = Since(from);
  ASSERT_EQ(shown.size(), 2u) << ::testing::PrintToString(shown);
  EXPECT_THAT(shown[1], HasSubstr("35 records changed."));
}

// Opening a server textbase whose server is not there.
class ServerDownFast : public ServerTextbases {
 protected:
  // Points the stub of textbase `name` at `instance`.
  void PointAt(const std::string& name, const std::string& instance) {
    std::string stub = ReadFile(tb.path(name));
    const size_t at = stub.find("instance=");
    ASSERT_NE(at, std::string::npos);
    stub.replace(at, stub.find('\n', at) - at, "instance=" + instance);
    std::ofstream(tb.path(name), std::ios::binary | std::ios::trunc) << stub;
  }
  // A loopback port: listening (and never accepting, never answering)
  // while `listening` is kept open, else nothing listens there.
  static int LoopbackPort(int& listening, bool listen) {
    listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    if (::bind(listening, reinterpret_cast<sockaddr*>(&addr), size) != 0 ||
        ::getsockname(listening, reinterpret_cast<sockaddr*>(&addr), &size) != 0 ||
        (listen && ::listen(listening, 0) != 0))
      return 0;
    if (!listen) {
      ::close(listening);
      listening = -1;
    }
    return ntohs(addr.sin_port);
  }
  // Opens `name` (it fails), the milliseconds it took and the first
  // message it showed.
  int64_t OpenFails(const std::string& name, std::string& told) {
    const size_t from = Boxes().size();
    boxes.answer(IDOK).answer(IDOK);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Open(name), nullptr);
    const int64_t ms = clock.elapsed();
    const std::vector<std::string> shown = Boxes();
    told = shown.size() > from ? shown[from] : std::string();
    return ms;
  }
  static std::string NoAnswer(const std::string& instance) {
    return "SQL server '" + trlServerDisplayName(instance) + "' does not answer. Check that the server is running";
  }
};

TEST_F(ServerDownFast, NothingListeningIsToldAtOnce) {
  // The default connect timeout stands: a refusal does not wait for it.
  ASSERT_GE(app.Context().engineOptions.serverConnectTimeout, 10);
  testing_support::PgCluster own;
  std::string why;
  ASSERT_TRUE(own.start(why)) << why;
  ASSERT_GT(MakeOnServer("served", own.conninfo()), 0);
  int closed = -1;
  const int port = LoopbackPort(closed, false);
  ASSERT_GT(port, 0);
  ASSERT_TRUE(own.stopServer());
  const std::string stopped = own.conninfo();
  const std::string refused = "host=127.0.0.1 port=" + std::to_string(port) + " user=ann dbname=books";
  for (const std::string& instance : {stopped, refused}) {
    SCOPED_TRACE(instance);
    ASSERT_NO_FATAL_FAILURE(PointAt("served", instance));
    std::string told;
    EXPECT_LT(OpenFails("served", told), 2000);
    EXPECT_THAT(told, HasSubstr(NoAnswer(instance))) << ::testing::PrintToString(Boxes());
  }
}

TEST_F(ServerDownFast, ASilentHostIsWaitedForOnceForTheConnectTimeout) {
  ASSERT_GT(MakeOnServer("served", Server()), 0);
  int listening = -1;
  const int port = LoopbackPort(listening, true);
  ASSERT_GT(port, 0);
  const std::string silent = "host=127.0.0.1 port=" + std::to_string(port) + " user=ann dbname=books";
  ASSERT_NO_FATAL_FAILURE(PointAt("served", silent));
  app.Context().engineOptions.serverConnectTimeout = 3;
  std::string told;
  const int64_t ms = OpenFails("served", told);
  ::close(listening);
  EXPECT_GE(ms, 2900);
  EXPECT_LT(ms, 5900) << "waited for more than one connection";
  EXPECT_THAT(told, HasSubstr(NoAnswer(silent))) << ::testing::PrintToString(Boxes());
}

}  // namespace
