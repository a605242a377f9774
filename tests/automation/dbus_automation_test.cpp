// Other programs over the session bus: a private bus (dbus-daemon started
// by the test in its temporary folder), the program on it (the test's own
// application, or the quillon executable), and a separate client process
// (dbus_client) driving the program's objects. Every process the test
// starts is ended by its process id.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QTextOption>
#include <QThread>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "app/application.h"
#include "app/automation_server.h"
#include "app/profile_values.h"
#include "app/window_kind_ids.h"
#include "automation/dbus_automation.h"
#include "output/display_view.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/win_app.h"
#include "platform/framework/window_placement.h"
#include "tests/mail/mail_support.h"
#include "tests/output/report_fixture.h"
#include "tests/automation/private_bus.h"
#include "tests/support/unprivileged.h"

namespace {

using bustest::Client;
using bustest::End;
using bustest::kPatienceMs;
using bustest::PrivateBus;
using bustest::Until;

// Shortens building a request or answer object in place. Client::Ask and Client::Send below take
// such objects: "op" picks the kind of request, "o" the object path, "m" the member, "a" the
// arguments and "v" a value to set. In an answer, "e" holds the error name, "m" the error text and
// "v" the result.
QJsonObject Json(std::initializer_list<QPair<QString, QJsonValue>> members) { return QJsonObject(members); }

// --- the program in the test, on the bus ------------------------------------------------------

class DBusAutomation : public outtest::OutputTest {
 protected:
  // The order matters. The private bus has to be running before OutputTest::SetUp starts the
  // application, which looks for a bus as it starts. A failed ASSERT here leaves SetUp and skips
  // the test body, but TearDown still runs, so it has to cope with a half-built fixture.
  void SetUp() override {
    bus = std::make_unique<PrivateBus>(env.file("bus"), AnyUser());
    ASSERT_FALSE(bus->address().isEmpty()) << "dbus-daemon did not start";
    OutputTest::SetUp();
    ASSERT_NE(app.AutomationServer(), nullptr);
    ASSERT_TRUE(app.AutomationServer()->Serving());
    // Serving() is the program's own view. Asking the bus who owns the name confirms it from
    // outside, and shows that this process holds it and not some other instance.
    ASSERT_EQ(bus->OwnerPid(kAutomationBusName), static_cast<uint>(QCoreApplication::applicationPid()));
  }
  // Takes things down in the reverse order of use: first the client processes, then the
  // application they talk to, and the bus last, so that neither side loses its connection while it
  // is still running.
  void TearDown() override {
    clients.clear();
    OutputTest::TearDown();
    bus.reset();
  }
  // The clients are held by pointer, so a reference returned here stays valid when a later
  // NewClient() makes the vector grow. The check is an EXPECT because a fatal ASSERT can't be used
  // in a function that returns a value.
  Client& NewClient() {
    clients.push_back(std::make_unique<Client>());
    EXPECT_TRUE(clients.back()->started());
    return *clients.back();
  }
  // Gives the tests the concrete server, for calls such as SetIdleTime and ClientCount. The cast
  // is dereferenced unchecked, so it is for use after SetUp has found a server, and relies on that
  // server being the D-Bus one.
  CDBusAutomation& Server() { return *dynamic_cast<CDBusAutomation*>(app.AutomationServer()); }
  // Handed to PrivateBus in SetUp. GoogleTest calls SetUp after construction is complete, so an
  // override in a derived fixture takes effect there.
  virtual bool AnyUser() const { return false; }

  // Declared before the clients, so if the fixture is destroyed without TearDown having cleared
  // them, the clients are still destroyed before the bus.
  std::unique_ptr<PrivateBus> bus;
  std::vector<std::unique_ptr<Client>> clients;
};

// Compares two views of the same textbase: what a client reads and writes over the bus, and what a
// CDBCtx opened directly by the test finds stored.
TEST_F(DBusAutomation, AClientWalksARecordsetAddsARecordAndReadsTheApplication) {
  Client& client = NewClient();
  // Made by name, a recordset is on no textbase.
  const QString made = client.Create("Textbase.TextbaseRecordset");
  // An empty or foreign path would make each later request fail for the wrong reason, so the test
  // stops here if the object wasn't made.
  ASSERT_TRUE(made.startsWith(kAutomationObjectsPath)) << made.toStdString();
  // Its Open fails, as an error of the bus and in its Errors.
  EXPECT_EQ(client.Ask(Json({{"op", "call"}, {"o", made}, {"m", "Open"}, {"a", QJsonArray{"find (Title =*)"}}}))["e"],
            QJsonValue(kAutomationFailed));
  EXPECT_EQ(client.Get(made, "isOpen"), QJsonValue(false));
  // An object in an answer arrives as a JSON object whose "$p" member is its bus path. Here the
  // path is taken out by hand for Errors, and by Client::PathOf for the entry that Item returns.
  const QString firstError = Client::PathOf(client.Call(client.Get(made, "Errors").toObject()["$p"].toString(), "Item", {0}));
  EXPECT_EQ(client.Get(firstError, "Number"), QJsonValue(16409));

  const QString application = client.Create("Fvar.Application");
  EXPECT_EQ(client.Get(application, "applicationVersion"), QJsonValue("16.00"));
  // The three arguments are the textbase's name, its folder and its password, which is empty here.
  const QString rs = Client::PathOf(
      client.Call(application, "newRecordset", {"books", QString::fromStdString(tb.folder()), ""}));
  ASSERT_FALSE(rs.isEmpty());
  client.Call(rs, "Open", {"find (Title =*)"});
  // Fields is fetched once and used for the whole walk and for the new record, so the object has
  // to follow the recordset's current record instead of keeping the one it was made on.
  const QString fields = Client::PathOf(client.Get(rs, "Fields"));
  EXPECT_EQ(Client::PathOf(client.Get(rs, "Fields")), fields) << "one object keeps its path";
  std::vector<std::string> walked;
  client.Call(rs, "MoveFirst");
  // The guard ends the loop after ten turns if EOF never turns true. The textbase has three
  // records, so a good walk takes three turns, and the EOF check after the loop tells a finished
  // walk from one the guard cut off.
  for (int guard = 0; guard < 10 && !client.Get(rs, "EOF").toBool(); ++guard) {
    const QString title = Client::PathOf(client.Call(fields, "Item", {"Title"}));
    walked.push_back(client.Get(title, "Value").toString().toStdString());
    client.Call(rs, "MoveNext");
  }
  EXPECT_EQ(client.Get(rs, "EOF"), QJsonValue(true));
  std::vector<std::string> stored;
  {
    // The block ends this direct session before the client adds its record. A new CDBCtx is opened
    // at the end of the test, so the final check reads what was stored and not something this
    // session had already loaded.
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    for (int32_t recno = 1; recno <= 3; ++recno)
      stored.push_back(testing_support::TextbaseFixture::Value(db, recno, "Title"));
  }
  // Checks order as well as content: the find has to deliver records 1, 2 and 3 in that sequence,
  // each once.
  EXPECT_EQ(walked, stored);

  // The new record takes three calls: AddNew begins it, the assignment fills the Title, and Update
  // writes it. The Errors count of 0 afterwards shows that none of them left an entry behind.
  client.Call(rs, "AddNew");
  const QString title = Client::PathOf(client.Call(fields, "Item", {"Title"}));
  client.Set(title, "Value", "Pears and plums");
  client.Call(rs, "Update");
  EXPECT_EQ(client.Get(Client::PathOf(client.Get(rs, "Errors")), "Count"), QJsonValue(0));
  client.Release(rs);
  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK);
  // Three records were there before, so the added one is number 4.
  EXPECT_EQ(testing_support::TextbaseFixture::Value(db, 4, "Title"), "Pears and plums");
}

TEST_F(DBusAutomation, FailuresAreBusErrorsWithTheirText) {
  Client& client = NewClient();
  // Sent with Ask and not with Create, because the test needs the whole answer, error name
  // included, and not just a path.
  const QJsonObject unknown = client.Ask(Json({{"op", "create"}, {"class", "Fvar.NoSuchThing"}}));
  EXPECT_EQ(unknown["e"].toString(), kAutomationUnknownClass);

  const QString application = client.Create("Fvar.Application");
  const QString menus = Client::PathOf(client.Get(application, "menuArray"));
  ASSERT_FALSE(menus.isEmpty());
  // The index -1 can't name a menu. The expected answer is a script error with the wording a
  // script would see, not the general kAutomationFailed.
  const QJsonObject bad = client.Ask(Json({{"op", "call"}, {"o", menus}, {"m", "item"}, {"a", QJsonArray{-1}}}));
  EXPECT_EQ(bad["e"].toString(), kAutomationScriptError);
  EXPECT_EQ(bad["m"].toString(), "Invalid procedure call or argument");
  const QJsonObject member = client.Ask(Json({{"op", "get"}, {"o", application}, {"m", "noSuchMember"}}));
  EXPECT_EQ(member["e"].toString(), kAutomationScriptError);
  // The error text has to repeat the name that was asked for, so a caller can spot a misspelt
  // member from the message alone.
  EXPECT_TRUE(member["m"].toString().contains("noSuchMember"));

  // A released object is gone, for every connection of the user.
  Client& other = NewClient();
  // The second connection asks first, so the object is shown to be gone for a connection that
  // didn't release it, and not merely dropped from the releasing client's own list.
  client.Release(menus);
  EXPECT_EQ(other.Ask(Json({{"op", "get"}, {"o", menus}, {"m", "Count"}}))["e"].toString(),
            "org.freedesktop.DBus.Error.UnknownObject");
  EXPECT_EQ(client.Ask(Json({{"op", "get"}, {"o", menus}, {"m", "Count"}}))["e"].toString(),
            "org.freedesktop.DBus.Error.UnknownObject");
}

TEST_F(DBusAutomation, ACommandObjectMovesTheOpenDisplayWindow) {
  OpenCatalogue();
  Find();
  // The command object is given no window, so the display window is opened and the events pumped
  // before the client sends its first command.
  auto* view = dynamic_cast<CDisplayView*>(doc->ShowWindowOfKind(KIND_DISPLAY));
  ASSERT_NE(view, nullptr);
  Pump();
  Client& client = NewClient();
  const QString command = client.Create("Fvar.CommandObject");
  client.Call(command, "lastRecord");
  // Going to the last record first gives firstRecord something to do. Had the view still been on
  // its first record, a firstRecord that did nothing would pass the second check.
  const int32_t last = view->DisplayHelper().GetRecno();
  client.Call(command, "firstRecord");
  EXPECT_NE(view->DisplayHelper().GetRecno(), last);
  EXPECT_EQ(view->DisplayHelper().GetRecno(), Set().front());
}

TEST_F(DBusAutomation, AKilledClientsObjectsStayForTheUserAndGoAfterTheIdleTime) {
  // Baseline for the lock count. The checks below compare against it and not against fixed
  // numbers, so locks held by other parts of the program don't matter.
  const long locks = AfxOleLockCount();
  Client& client = NewClient();
  const QString rs = client.Create("Textbase.TextbaseRecordset");
  client.Create("Fvar.CommandObject");
  // Two objects made by the client, so two more locks; both belong to one client, so the client
  // count is 1.
  EXPECT_EQ(AfxOleLockCount(), locks + 2);
  EXPECT_EQ(Server().ClientCount(), 1u);
  client.Kill();
  // The user's next connection still has them.
  Client& next = NewClient();
  EXPECT_EQ(next.Get(rs, "isOpen"), QJsonValue(false));
  // The client asked for just one of the two objects. The unchanged count shows that the command
  // object, which nobody has touched since the kill, is still held too.
  EXPECT_EQ(AfxOleLockCount(), locks + 2);
  // Idle from its last call on, they go.
  Server().SetIdleTime(std::chrono::milliseconds(200));
  EXPECT_EQ(next.Get(rs, "isOpen"), QJsonValue(false));
  // The release happens in the program's own time after the 200 ms, so the test waits for the
  // count to fall back instead of reading it at once.
  EXPECT_TRUE(Until([&] { return AfxOleLockCount() == locks; }));
  EXPECT_EQ(Server().ClientCount(), 0u);
  EXPECT_EQ(next.Ask(Json({{"op", "get"}, {"o", rs}, {"m", "isOpen"}}))["e"].toString(),
            "org.freedesktop.DBus.Error.UnknownObject");
}

TEST_F(DBusAutomation, ClosingTheMainWindowUnderAClientsObjectHidesTheProgramUntilTheRelease) {
  OpenCatalogue();
  Find();
  ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr);
  Pump();
  Client& client = NewClient();
  const QString rs = client.Create("Textbase.TextbaseRecordset");
  // Kept to compare with AfxGetMainWnd() after the close: the same pointer means the window was
  // hidden and not destroyed. SendMessage handles WM_CLOSE before it returns, and Pump lets what
  // follows from it finish.
  CWnd* main = AfxGetMainWnd();
  main->SendMessage(WM_CLOSE);
  Pump();
  EXPECT_EQ(AfxGetMainWnd(), main) << "the program runs on";
  EXPECT_FALSE(main->GetWidget()->isVisible());
  EXPECT_EQ(Current(), nullptr) << "its documents closed";
  EXPECT_EQ(DocumentCount(), 0u);
  for (QWidget* window : QApplication::topLevelWidgets())
    EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
  // The client still reaches its object; its release ends the program.
  EXPECT_EQ(client.Get(rs, "isOpen"), QJsonValue(false));
  // This was the client's one object. With the main window already closed by the user, letting go
  // of it is what allows the program to end, seen here as AfxGetMainWnd() becoming null.
  client.Release(rs);
  EXPECT_TRUE(Until([] { return AfxGetMainWnd() == nullptr; }));
}

// --- what an integrator meets -----------------------------------------------------------------

class DBusIntegration : public DBusAutomation {
 protected:
  // A recordset on the test's textbase, made by the client.
  QString Recordset(Client& client) {
    // Only the recordset's path is returned. The application object is left unreleased, so a test
    // that counts locks has to take its baseline with this in mind.
    const QString application = client.Create("Fvar.Application");
    return Client::PathOf(client.Call(application, "newRecordset", {"books", QString::fromStdString(tb.folder()), ""}));
  }
  // A bus tool's output, the program answering meanwhile.
  QString Run(const QString& program, const QStringList& arguments) {
    // The tool calls into this very process, so a blocking wait for its end would leave its calls
    // unanswered until it timed out. Until is used for that wait. The error output is appended
    // after the standard output, not mixed in by time, and a failing tool still returns what it
    // printed.
    QProcess tool;
    tool.start(program, arguments);
    EXPECT_TRUE(tool.waitForStarted(10000)) << program.toStdString();
    EXPECT_TRUE(Until([&] { return tool.state() == QProcess::NotRunning; })) << program.toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
  }
};

TEST_F(DBusIntegration, IntrospectionListsARecordsetsMembersAndTheyAreReachedByTheirOwnNames) {
  Client& client = NewClient();
  const QString rs = Recordset(client);
  ASSERT_FALSE(rs.isEmpty());
  // The interface under which the recordset's members appear by their own names. It is used both
  // to search the tools' listings and, in the "member" request, to call Open directly.
  const QString members = QStringLiteral("org.trellic.Quillon.Members.CTextbaseRecordset");
  // Two independent tools read the same introspection data. With --session, gdbus finds the bus
  // through the environment, while busctl is given its address.
  const struct {
    const char* tool;
    QStringList arguments;
  } tools[] = {
      {"gdbus", {"introspect", "--session", "--dest", kAutomationBusName, "--object-path", rs}},
      {"busctl", {"--address=" + bus->address(), "introspect", kAutomationBusName, rs}},
  };
  for (const auto& tool : tools) {
    const QString listed = Run(QString::fromLatin1(tool.tool), tool.arguments);
    for (const char* name : {"Open", "MoveNext", "AddNew", "RecordCount", "EOF", "Fields", "validationFlag"})
      EXPECT_TRUE(listed.contains(QString::fromLatin1(name))) << tool.tool << " lists no " << name << ":\n"
                                                              << listed.toStdString();
    EXPECT_TRUE(listed.contains(members)) << listed.toStdString();
  }
  // What introspection shows is called by its name, with typed arguments
  // and answers.
  EXPECT_EQ(client.Ask(Json({{"op", "member"}, {"o", rs}, {"i", members}, {"m", "Open"}, {"a", QJsonArray{"find (Title =*)"}}}))["v"],
            QJsonValue(QJsonValue::Null));
  // The answer has to be the number 3 and not the text "3": QJsonValue compares types as well as
  // values, so this also checks that the property keeps its type on the bus.
  EXPECT_EQ(client.Value(Json({{"op", "property"}, {"o", rs}, {"m", "RecordCount"}})), QJsonValue(3));
  EXPECT_EQ(client.Value(Json({{"op", "property"}, {"o", rs}, {"m", "EOF"}})), QJsonValue(false));
}

TEST_F(DBusIntegration, EachFailureAnswersAnErrorWithItsTextAndErrorsKeepsIt) {
  Client& client = NewClient();
  const QString application = client.Create("Fvar.Application");
  // The folder exists but has no such textbase. The test expects a bus error with some text, and
  // leaves the wording to the tests further down.
  const QJsonObject missing = client.Ask(Json({{"op", "call"}, {"o", application}, {"m", "newRecordset"},
                                               {"a", QJsonArray{"nosuchtextbase", QString::fromStdString(tb.folder()), ""}}}));
  EXPECT_EQ(missing["e"].toString(), kAutomationFailed);
  EXPECT_FALSE(missing["m"].toString().isEmpty());
  {
    // A textbase another session holds exclusively does not open either.
    CDBCtx exclusive;
    // The exclusive session lives only inside this block. It has to end there, because Recordset()
    // below opens the same textbase and would otherwise be refused as well.
    ASSERT_EQ(tb.Open(exclusive, OPENF_EXCLUSIVE), ST_OK);
    const QJsonObject held = client.Ask(Json({{"op", "call"}, {"o", application}, {"m", "newRecordset"},
                                              {"a", QJsonArray{"books", QString::fromStdString(tb.folder()), ""}}}));
    EXPECT_EQ(held["e"].toString(), kAutomationFailed);
    EXPECT_FALSE(held["m"].toString().isEmpty());
  }

  // Two recordsets in different states feed the table below: this one is never opened, and the
  // next one has already been opened. Each state makes a different call fail.
  const QString made = client.Create("Textbase.TextbaseRecordset");
  const QString rs = Recordset(client);
  client.Call(rs, "Open", {"find (Title =*)"});
  const QString fields = Client::PathOf(client.Get(rs, "Fields"));
  // Each row is a call that has to fail. Opening rs a second time gives 16412, AddNew on the
  // unopened recordset gives 16413, and an unknown field is reported by its name.
  const struct {
    QString object;
    const char* member;
    QJsonArray args;
    const char* says;  // in the error's text
    int number;        // the Errors entry kept, 0 none
  } cases[] = {
      {rs, "Open", {"find (Title =*)"}, "16412", 16412},
      {made, "AddNew", {}, "16413", 16413},
      {fields, "Item", {"NoSuchField"}, "NoSuchField", 0},
  };
  for (const auto& c : cases) {
    const QJsonObject answer = client.Ask(Json({{"op", "call"}, {"o", c.object}, {"m", c.member}, {"a", c.args}}));
    EXPECT_EQ(answer["e"].toString(), kAutomationFailed) << c.member;
    EXPECT_TRUE(answer["m"].toString().contains(c.says)) << c.member << ": " << answer["m"].toString().toStdString();
    // The Fields row has no Errors entry to look up, so the lookup below is for the recordset rows
    // alone.
    if (c.number == 0) continue;
    const QString errors = Client::PathOf(client.Get(c.object, "Errors"));
    // Exactly one entry: the failure is recorded once, and the entry is the one at index 0.
    EXPECT_EQ(client.Get(errors, "Count"), QJsonValue(1)) << c.member;
    EXPECT_EQ(client.Get(Client::PathOf(client.Call(errors, "Item", {0})), "Number"), QJsonValue(c.number)) << c.member;
  }
  // A call that succeeds is answered as before.
  EXPECT_EQ(client.Get(rs, "RecordCount"), QJsonValue(3));
}

TEST_F(DBusIntegration, ACommandThatOpensADialogAnswersItsCallerWhileTheDialogIsUp) {
  OpenCatalogue();
  Find();
  ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr);
  Pump();
  Client& client = NewClient();
  const QString command = client.Create("Fvar.CommandObject");
  // Declared before the responder whose step writes to them by reference, so both outlive it.
  QJsonObject answer;
  bool dialogUp = false;
  platform::DialogResponder dialogs;
  // Queues a step that runs once the dialog is up. The answer is received inside the step, before
  // Cancel is pressed, so an answer that came only after the dialog closed would not be there to
  // receive.
  dialogs.then([&](CWnd& dialog) {
    dialogUp = true;
    // The caller has its answer with the dialog still up.
    answer = client.Receive();
    platform::Press(dialog, IDCANCEL);
  });
  // Save Set As asks for the set's name in a modal dialog.
  client.Send(Json({{"op", "call"}, {"o", command}, {"m", "saveSetAs"}, {"a", QJsonArray{}}}));
  // Three things have to hold: the dialog appeared, its step has been used up, and the answer
  // arrived. The request went out with Send, which doesn't wait, because the step above is what
  // collects the answer.
  ASSERT_TRUE(Until([&] { return dialogUp && dialogs.pending() == 0 && !answer.isEmpty(); }));
  EXPECT_EQ(answer["e"].toString(), kAutomationDialogOpen);
  EXPECT_FALSE(answer["m"].toString().isEmpty());
  // The client goes on with the program.
  EXPECT_EQ(client.Get(client.Create("Fvar.Application"), "applicationVersion"), QJsonValue("16.00"));
}

TEST_F(DBusIntegration, WithADialogOfTheUsersUpACallThatWouldOpenOneOpensNothing) {
  OpenCatalogue();
  Find();
  ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr);
  Pump();
  Client& client = NewClient();
  const QString command = client.Create("Fvar.CommandObject");
  const QString application = client.Create("Fvar.Application");
  // Whatever came up over the user's dialog would find no answer here and
  // stop the test program: a file dialog, a second dialog, a message box.
  platform::CommonDialogResponder files;
  // The number of message boxes so far. The test compares against it at the end, so boxes shown
  // while the catalogue was being opened don't count.
  const size_t boxesBefore = Boxes().size();
  // One call for each way a dialog could come up: a file dialog, one of the program's own, a
  // command that is posted for later, and a message box. All of them have to be answered with the
  // same error.
  const struct {
    QString object;
    const char* member;
    QJsonArray args;
  } calls[] = {
      {command, "openTextbase", {}},                   // the Open dialog
      {command, "saveSetAs", {}},                      // a dialog of the program's
      {command, "refreshSets", {}},                    // posted: it would run inside the user's dialog
      {application, "message", {"Over the user's"}},  // a message box
  };
  std::vector<QJsonObject> answers;
  platform::DialogResponder dialogs;
  // All four calls are made from inside the step, while the user's dialog is open, and it is
  // cancelled only after the last answer. Ask can be used here because each call is expected to be
  // refused at once.
  dialogs.then([&](CWnd& dialog) {
    for (const auto& call : calls)
      answers.push_back(client.Ask(Json({{"op", "call"}, {"o", call.object}, {"m", call.member}, {"a", call.args}})));
    platform::Press(dialog, IDCANCEL);
  });
  // The user chooses Sets > Save Set As.
  Main()->SendMessage(WM_COMMAND, 32828);
  // SendMessage returns once the modal dialog has closed, so all the answers are in by now. The
  // count is asserted first because the loop below uses the same index for calls and answers.
  ASSERT_EQ(answers.size(), std::size(calls));
  for (size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i]["e"].toString(), kAutomationDialogOpen) << calls[i].member;
    EXPECT_FALSE(answers[i]["m"].toString().isEmpty()) << calls[i].member;
  }
  EXPECT_EQ(dialogs.shown().size(), 1u) << "only the user's own dialog came up";
  EXPECT_TRUE(files.shown().empty());
  EXPECT_EQ(Boxes().size(), boxesBefore);
  // A refused command might still have left a posted message behind. Pumping gives it the chance
  // to run, and the count of dialogs shown has to stay at 1.
  Pump();
  EXPECT_EQ(dialogs.shown().size(), 1u) << "nothing posted came up afterwards";
  // With the user's dialog gone, calls go on as before.
  EXPECT_EQ(client.Get(application, "applicationVersion"), QJsonValue("16.00"));
}

// A recordset reached over the bus: on its first record once open, and a
// value with no record to go to refused at the assignment.
class DBusRecordset : public DBusIntegration {};

TEST_F(DBusRecordset, OpenIsOnTheFirstRecordAndAValueWithNoRecordIsRefusedAtOnce) {
  // Read straight from the textbase before the client connects, so the value seen over the bus has
  // something independent to be compared with.
  std::string first;
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    first = testing_support::TextbaseFixture::Value(db, 1, "Title");
  }
  Client& client = NewClient();
  const QString rs = Recordset(client);
  ASSERT_FALSE(rs.isEmpty());
  client.Call(rs, "Open", {"find (Title =*)"});
  // BOF and EOF both false mean there is a current record. No Move call was made, so Open itself
  // has to have gone to the first one.
  EXPECT_EQ(client.Get(rs, "BOF"), QJsonValue(false));
  EXPECT_EQ(client.Get(rs, "EOF"), QJsonValue(false));
  const QString fields = Client::PathOf(client.Get(rs, "Fields"));
  const QString title = Client::PathOf(client.Call(fields, "Item", {"Title"}));
  EXPECT_EQ(client.Get(title, "Value"), QJsonValue(QString::fromStdString(first)));

  // After the last record there is none: the assignment itself fails,
  // saying why, and the recordset's Errors keep it.
  client.Call(rs, "MoveLast");
  // One step past the last record gives the state the test needs: the recordset is open and has
  // records, yet none is current.
  client.Call(rs, "MoveNext");
  ASSERT_EQ(client.Get(rs, "EOF"), QJsonValue(true));
  // Sent with Ask so that the refusal itself can be looked at. The title object was fetched while
  // a record was current, so the check has to be made at the moment of assignment and not when the
  // field is handed out.
  const QJsonObject refused = client.Ask(Json({{"op", "set"}, {"o", title}, {"m", "Value"}, {"v", "Pears"}}));
  EXPECT_EQ(refused["e"].toString(), kAutomationFailed);
  EXPECT_TRUE(refused["m"].toString().contains("no current record")) << refused["m"].toString().toStdString();
  EXPECT_TRUE(refused["m"].toString().contains("Title")) << refused["m"].toString().toStdString();
  const QString error = Client::PathOf(client.Call(Client::PathOf(client.Get(rs, "Errors")), "Item", {0}));
  // Source names the operation that failed, which shows that the entry comes from the assignment
  // and not from the MoveNext before it. Reading the same field with no current record is no error
  // and gives an empty text.
  EXPECT_EQ(client.Get(error, "Source"), QJsonValue("Field.SetValue"));
  EXPECT_EQ(client.Get(title, "Value"), QJsonValue(""));
  // Nothing waits to be written: the records stay as they were.
  EXPECT_EQ(client.Get(rs, "RecordCount"), QJsonValue(3));
  // Back on a record, the same title object works again and shows the stored title, not "Pears":
  // the refused value was not kept for the next record.
  client.Call(rs, "MoveFirst");
  EXPECT_EQ(client.Get(title, "Value"), QJsonValue(QString::fromStdString(first)));
}

class AutomationLimits : public DBusIntegration {};

TEST_F(AutomationLimits, AnOversizedStringArgumentIsRefusedWithAClearError) {
  Client& client = NewClient();
  const QString application = client.Create("Fvar.Application");
  platform::DialogResponder dialogs;  // no step: a dialog would stop the test
  // One character over the limit is the shortest length that has to be refused.
  const QString oversized(kLongestArgument + 1, u'x');
  // The length is checked in two places, as an argument and as a member name. Both have to give
  // the same error, and its text has to state the limit so the caller knows how much to send.
  for (const QJsonObject& request :
       {Json({{"op", "call"}, {"o", application}, {"m", "showDebugString"}, {"a", QJsonArray{oversized}}}),
        Json({{"op", "get"}, {"o", application}, {"m", oversized}})}) {
    const QJsonObject answer = client.Ask(request);
    EXPECT_EQ(answer["e"].toString(), kAutomationTooLong);
    EXPECT_TRUE(answer["m"].toString().contains(QString::number(kLongestArgument))) << answer["m"].toString().toStdString();
  }
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(AutomationLimits, TheDebugStringWindowLaysOutAMegabyteWithoutABlankBreakingAnywhere) {
  Client& client = NewClient();
  const QString application = client.Create("Fvar.Application");
  // 1024 * 1024 is 1,048,576 characters without a space, so wrapping at words would find nowhere
  // to break and would leave one enormous line.
  const QString unbroken(1024 * 1024, u'x');
  // The starting values can't pass: if the dialog has no text editor, the length stays 0 and the
  // mode stays NoWrap, and both checks at the end fail.
  qsizetype shownLength = 0;
  QTextOption::WrapMode mode = QTextOption::NoWrap;
  QJsonObject answer;
  platform::DialogResponder dialogs;
  dialogs.then([&](CWnd& dialog) {
    // The caller is answered while the window is still up, as with the other modal dialogs, so the
    // answer is received here before OK closes the window.
    answer = client.Receive();
    auto* edit = dialog.GetWidget()->findChild<QPlainTextEdit*>();
    if (edit) {
      shownLength = edit->toPlainText().size();
      mode = edit->wordWrapMode();
    }
    platform::Press(dialog, IDOK);
  });
  client.Send(Json({{"op", "call"}, {"o", application}, {"m", "showDebugString"}, {"a", QJsonArray{unbroken}}}));
  ASSERT_TRUE(Until([&] { return dialogs.pending() == 0 && !answer.isEmpty(); }));
  EXPECT_EQ(answer["e"].toString(), kAutomationDialogOpen);
  // The whole text has to be in the window; one cut short for speed would fail here.
  EXPECT_EQ(shownLength, unbroken.size());
  EXPECT_EQ(mode, QTextOption::WrapAnywhere);
}

// --- from a shell: each call a connection of its own ---------------------------------------

class DBusShell : public DBusIntegration {
 protected:
  // A shell script's output (standard output, then error), the program
  // answering meanwhile; `status` is its exit status.
  // It runs in `folder` (the test's own working folder when none is given).
  QString Shell(const QString& script, const QStringList& environment, int* status = nullptr,
                const QString& folder = QString()) {
    QProcess shell;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // The README script takes its folder from this variable. A value inherited from the
    // environment the tests run in would change the outcome, so it is removed and set again only
    // if a test passes one.
    variables.remove(QStringLiteral("folder"));
    // Splits at the first equals sign only, so a value may contain others: "folder=/a=b" sets
    // folder to "/a=b".
    for (const QString& variable : environment) variables.insert(variable.section('=', 0, 0), variable.section('=', 1));
    shell.setProcessEnvironment(variables);
    if (!folder.isEmpty()) shell.setWorkingDirectory(folder);
    shell.start(QStringLiteral("bash"), {"-c", script});
    EXPECT_TRUE(shell.waitForStarted(10000));
    // A script may start many gdbus processes one after another, so it is given 60 seconds instead
    // of the usual patience.
    EXPECT_TRUE(Until([&] { return shell.state() == QProcess::NotRunning; }, 60000));
    if (status) *status = shell.exitCode();
    return QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError());
  }
  // The first "```sh" block after the heading in the top-level README.
  static QString ReadmeExample(const std::string& heading) {
    // The example is read from the README itself, so the test runs what a reader would copy, and
    // editing the README changes what is tested.
    const std::string text = testing_support::readFile(std::string(QUILLON_SOURCE_DIR) + "/README.md");
    const size_t at = text.find(heading);
    // A search that finds nothing passes npos on to the next one, so a single check at the end
    // covers a lost heading, opening fence or closing fence. The 6 is the length of the opening
    // fence: three backticks, "sh" and the line break. The text returned lies strictly between the
    // fences.
    const size_t start = at == std::string::npos ? at : text.find("```sh\n", at);
    const size_t end = start == std::string::npos ? start : text.find("```\n", start + 6);
    if (end == std::string::npos) return QString();
    return QString::fromStdString(text.substr(start + 6, end - start - 6));
  }
  // Makes one call through a gdbus process of its own, so each use is a new connection to the bus.
  // The result is what gdbus prints, whether an answer or an error.
  QString Gdbus(const QStringList& arguments) {
    return Run(QStringLiteral("gdbus"), QStringList{"call", "--session", "--dest", kAutomationBusName} + arguments);
  }
};

TEST_F(DBusShell, TheReadmesGdbusExamplePrintsTheTitleOfEachRecordFound) {
  const QString example = ReadmeExample("## Driving it from a shell");
  ASSERT_FALSE(example.isEmpty()) << "the README has no example";
  // A clone of the test's own with the sample textbase where the build
  // puts it; the script runs at its root, the program elsewhere.
  const std::string clone = env.file("clone");
  // The script looks for the sample below the folder it runs in, so the same layout is made under
  // the temporary folder and nothing in the real build tree is touched.
  std::filesystem::create_directories(clone + "/build/samples");
  std::filesystem::copy_file(QUILLON_SAMPLE, clone + "/build/samples/catalogue.cba");
  // If both folders were the same, a relative path passed on unchanged would still be found by the
  // program, and the test would pass without showing that the script deals with the difference.
  ASSERT_NE(std::filesystem::canonical(std::filesystem::current_path()), std::filesystem::canonical(clone));
  // Baseline for the check that each run of the script gives back the objects it made, including
  // the runs that fail.
  const long locks = AfxOleLockCount();
  // One line per record, not per distinct title: two of the three records are called "Treasure
  // Island", and both have to be printed.
  const std::string titles = "Strange Case of Dr Jekyll and Mr Hyde\nTreasure Island\nTreasure Island\n";
  int status = -1;
  QString printed = Shell(example, {}, &status, QString::fromStdString(clone));
  EXPECT_EQ(status, 0) << printed.toStdString();
  EXPECT_EQ(printed.toStdString(), titles);
  // It released its recordset: the textbase is closed again.
  EXPECT_EQ(AfxOleLockCount(), locks);
  // A folder given relative to where the script runs.
  printed = Shell(example, {"folder=samples"}, &status, QString::fromStdString(clone + "/build"));
  EXPECT_EQ(status, 0) << printed.toStdString();
  EXPECT_EQ(printed.toStdString(), titles);

  // A call that fails stops the script with the program's words and
  // status 1, rather than ending its loop as if nothing was found.
  const std::string empty = env.file("no-textbase");
  // The folder exists but is empty, so the failure comes from the program, which finds no textbase
  // in it, and not from the script's own check of the folder.
  std::filesystem::create_directories(empty);
  printed = Shell(example, {"folder=" + QString::fromStdString(empty)}, &status);
  EXPECT_EQ(status, 1) << printed.toStdString();
  EXPECT_TRUE(printed.contains("names no textbase")) << printed.toStdString();
  // No sample where it runs: the folder is said to be missing.
  printed = Shell(example, {}, &status, QString::fromStdString(empty));
  // Any status but 0 will do here, since the message is what matters: it has to name the folder
  // that the script looked for.
  EXPECT_NE(status, 0) << printed.toStdString();
  EXPECT_TRUE(printed.contains("build/samples")) << printed.toStdString();
  EXPECT_EQ(AfxOleLockCount(), locks);
}

TEST_F(DBusShell, AMethodGivenArgumentsItDoesNotTakeIsRefusedNamingWhatItTakes) {
  Client& client = NewClient();
  const QString application = client.Create("Fvar.Application");
  const QString members = QStringLiteral("org.trellic.Quillon.Members.CApplicationObject");
  const QString folder = QString::fromStdString(tb.folder());
  // Each refusal has to contain the method's full signature. It is kept in one place because all
  // the expected texts below are built from it.
  const QString takes = QStringLiteral("it takes (s name, s path, s password)");
  // Taken after the application object was made, so that object is part of the baseline, and a
  // recordset created by any of the refused calls would show up as a difference.
  const long locks = AfxOleLockCount();
  // The same method is called wrongly through its own interface, through the general Call, and as
  // a property. A wrong count is reported as a number, and a wrong type as a D-Bus signature:
  // "books", 5 and "" give (sis), meaning string, 32-bit integer, string.
  const struct {
    const char* name;
    QJsonObject request;
    QString says;
  } wrong[] = {
      {"one argument", Json({{"op", "member"}, {"o", application}, {"i", members}, {"m", "newRecordset"},
                             {"a", QJsonArray{"books"}}}),
       "Wrong number of arguments for newRecordset: " + takes + ", given 1."},
      {"two arguments through Call", Json({{"op", "call"}, {"o", application}, {"m", "newRecordset"},
                                           {"a", QJsonArray{"books", folder}}}),
       "Wrong number of arguments for newRecordset: " + takes + ", given 2."},
      {"read as a property", Json({{"op", "get"}, {"o", application}, {"m", "newRecordset"}}),
       "Wrong number of arguments for newRecordset: " + takes + ", given 0."},
      {"a number for a text", Json({{"op", "member"}, {"o", application}, {"i", members}, {"m", "newRecordset"},
                                    {"a", QJsonArray{"books", 5, ""}}}),
       "Wrong argument types for newRecordset: " + takes + ", given (sis)."},
      {"four arguments", Json({{"op", "call"}, {"o", application}, {"m", "newRecordset"},
                               {"a", QJsonArray{"books", folder, "", "more"}}}),
       "Wrong number of arguments for newRecordset: " + takes + ", given 4."},
  };
  for (const auto& c : wrong) {
    const QJsonObject answer = client.Ask(c.request);
    EXPECT_EQ(answer["e"].toString(), "org.freedesktop.DBus.Error.InvalidArgs") << c.name;
    // Compared in full and not just searched, because the count or signature at the end is the
    // part that differs between the rows.
    EXPECT_EQ(answer["m"].toString().toStdString(), c.says.toStdString()) << c.name;
  }
  // So too from a shell.
  const QString shell = Gdbus({"--object-path", application, "--method", members + ".newRecordset", "'books'"});
  EXPECT_TRUE(shell.contains("org.freedesktop.DBus.Error.InvalidArgs")) << shell.toStdString();
  EXPECT_TRUE(shell.contains(takes)) << shell.toStdString();
  EXPECT_EQ(AfxOleLockCount(), locks) << "no recordset was made, nothing was opened";
  // The three it takes open the textbase.
  const QString rs = Client::PathOf(client.Call(application, "newRecordset", {"books", folder, ""}));
  ASSERT_FALSE(rs.isEmpty());
  client.Release(rs);

  // A name of megabytes comes back as its beginning and its length.
  const QString huge(3 * 1024 * 1024, u'n');
  const QJsonObject answer = client.Ask(Json({{"op", "call"}, {"o", application}, {"m", "newRecordset"},
                                              {"a", QJsonArray{huge, folder, ""}}}));
  EXPECT_FALSE(answer["e"].toString().isEmpty());
  const QString said = answer["m"].toString();
  EXPECT_LT(said.size(), 1000) << said.left(300).toStdString();
  EXPECT_TRUE(said.contains("names no textbase")) << said.left(300).toStdString();
  EXPECT_TRUE(said.contains("characters)")) << said.left(300).toStdString();
  // The same long text is tried in the other places where a message quotes what it was given: as a
  // member name, as a class name and inside a query.
  const QJsonObject member = client.Ask(Json({{"op", "get"}, {"o", application}, {"m", huge}}));
  EXPECT_LT(member["m"].toString().size(), 1000);
  const QJsonObject created = client.Ask(Json({{"op", "create"}, {"class", huge}}));
  EXPECT_EQ(created["e"].toString(), kAutomationUnknownClass);
  EXPECT_LT(created["m"].toString().size(), 1000);
  const QString rsAgain = Client::PathOf(client.Call(application, "newRecordset", {"books", folder, ""}));
  const QJsonObject query = client.Ask(Json({{"op", "call"}, {"o", rsAgain}, {"m", "Open"},
                                             {"a", QJsonArray{"find (" + huge}}}));
  EXPECT_FALSE(query["e"].toString().isEmpty());
  EXPECT_LT(query["m"].toString().size(), 1000);
  client.Release(rsAgain);
}

TEST_F(DBusShell, AnObjectOneConnectionMadeIsUsedAndIntrospectedByTheNext) {
  QString rs;
  {
    // Destroyed at the end of this block, so only the path, kept as plain text outside it, is
    // carried over to the second connection.
    Client first;
    ASSERT_TRUE(first.started());
    rs = Recordset(first);
    ASSERT_FALSE(rs.isEmpty());
  }  // that connection has left the bus
  Client second;
  ASSERT_TRUE(second.started());
  second.Call(rs, "Open", {"find (Title =*)"});
  // The second connection opens the recordset and reads its count, so it works with the object's
  // state and doesn't merely find that the path exists.
  EXPECT_EQ(second.Get(rs, "RecordCount"), QJsonValue(3));
  const QString listed = Run(QStringLiteral("gdbus"),
                             {"introspect", "--session", "--dest", kAutomationBusName, "--object-path", rs});
  for (const char* name : {"org.trellic.Quillon.Members.CTextbaseRecordset", "MoveNext", "RecordCount"})
    EXPECT_TRUE(listed.contains(QString::fromLatin1(name))) << name << ":\n" << listed.toStdString();
}

TEST_F(DBusShell, EachAnswerSaysWhatHappened) {
  Client& client = NewClient();
  const QString application = client.Create("Fvar.Application");
  const QString rs = Recordset(client);
  ASSERT_FALSE(rs.isEmpty());
  const QString members = QStringLiteral("org.trellic.Quillon.Members.CTextbaseRecordset.");
  // A method without a result answers nothing.
  EXPECT_EQ(Gdbus({"--object-path", rs, "--method", members + "Open", "'find (Title =*)'"}), "()\n");
  EXPECT_EQ(Gdbus({"--object-path", rs, "--method", members + "MoveNext"}), "()\n");
  // A read-only property refuses a value, by either interface.
  const QJsonObject readOnly = client.Ask(Json({{"op", "set"}, {"o", rs}, {"m", "RecordCount"}, {"v", 5}}));
  EXPECT_EQ(readOnly["e"].toString(), "org.freedesktop.DBus.Error.PropertyReadOnly");
  EXPECT_TRUE(readOnly["m"].toString().contains("RecordCount")) << readOnly["m"].toString().toStdString();
  // Here the value is written through the standard D-Bus properties interface, the request above
  // having used the program's own. The interface name is the members prefix without its closing
  // dot, which chopped(1) takes off.
  const QString busctl = Run(QStringLiteral("busctl"), {"--address=" + bus->address(), "set-property",
                                                        kAutomationBusName, rs, members.chopped(1), "RecordCount",
                                                        "i", "5"});
  EXPECT_TRUE(busctl.contains("RecordCount is read-only")) << busctl.toStdString();
  // Both attempts tried to write 5. Still reading 3 shows that they were refused and not just
  // complained about.
  EXPECT_EQ(client.Get(rs, "RecordCount"), QJsonValue(3));

  // Wrong arguments say which and why.
  const QString folder = QString::fromStdString(tb.folder());
  // Left unopened for the last row of the table, and then for its Errors entry, which has to carry
  // the same text as the bus error.
  const QString made = client.Create("Textbase.TextbaseRecordset");
  const struct {
    QString object;
    const char* member;
    QJsonArray args;
    QString says;
  } wrong[] = {
      {application, "newRecordset", {"books", "/no/such/folder/", ""}, "Argument 2 of newRecordset names no folder: /no/such/folder/"},
      {application, "newRecordset", {"nosuch", folder, ""}, "Argument 1 of newRecordset names no textbase: there is no file " + folder + "nosuch.cba"},
      {application, "newRecordset", {"", folder, ""}, "Argument 1 of newRecordset, the textbase's name, is empty."},
      {rs, "Sort", {"Title"}, "Argument 1 of Sort: expected an object, given \"Title\""},
      {rs, "Open", {"find (Title =*)", "more", 3}, "Wrong number of arguments for Open: it takes"},
      // Made by name and never opened, a recordset still has its texts.
      {made, "AddNew", {}, "Recordset is not open."},
  };
  for (const auto& c : wrong) {
    const QJsonObject answer = client.Ask(Json({{"op", "call"}, {"o", c.object}, {"m", c.member}, {"a", c.args}}));
    EXPECT_FALSE(answer["e"].toString().isEmpty()) << c.member;
    // Searched and not compared in full, because some rows give only the beginning of the message,
    // such as the one for Open, which stops before the list of what it takes.
    EXPECT_TRUE(answer["m"].toString().contains(c.says)) << c.member << ": " << answer["m"].toString().toStdString();
  }
  const QString error = Client::PathOf(client.Call(Client::PathOf(client.Get(made, "Errors")), "Item", {0}));
  EXPECT_EQ(client.Get(error, "Number"), QJsonValue(16413));
  EXPECT_EQ(client.Get(error, "Description"), QJsonValue("Recordset is not open."));
}

TEST_F(DBusShell, SendMailWithARefusedRecipientAnswersAnErrorNamingIt) {
  OpenCatalogue();
  Find();
  // The test's own mail server, told to refuse one address. The program's options are pointed at
  // it on the local machine, with the port it reports, so no mail leaves the computer.
  mail_test::SmtpFixture smtp({"--refuse", "nobody@example.org"});
  Options().SMTPServerName = "127.0.0.1";
  Options().SMTPPort = static_cast<int32_t>(smtp.port());
  Client& client = NewClient();
  const QString command = client.Create("Fvar.CommandObject");
  // The message is described by an object on the bus that the client fills in property by
  // property. It is handed to sendMailEx as an argument in the same {"$p": path} form in which
  // objects are returned.
  const QString mail = Client::PathOf(client.Call(command, "newSendMailDescriptor"));
  client.Set(mail, "emailFrom", "me@example.org");
  client.Set(mail, "emailTo", "nobody@example.org");
  const QJsonObject refused =
      client.Ask(Json({{"op", "call"}, {"o", command}, {"m", "sendMailEx"}, {"a", QJsonArray{QJsonObject{{"$p", mail}}}}}));
  EXPECT_EQ(refused["e"].toString(), kAutomationFailed);
  EXPECT_TRUE(refused["m"].toString().contains("nobody@example.org")) << refused["m"].toString().toStdString();
  // One the server takes is answered as done.
  client.Set(mail, "emailTo", "someone@example.org");
  // Success is an answer without an "e" member. The descriptor is the same one with only its
  // recipient changed, so the earlier refusal must not have left it unusable.
  EXPECT_FALSE(client.Ask(Json({{"op", "call"}, {"o", command}, {"m", "sendMailEx"},
                                {"a", QJsonArray{QJsonObject{{"$p", mail}}}}})).contains("e"));
  // The program's word that the mail was sent isn't enough: the server has to have received a
  // message.
  EXPECT_FALSE(smtp.messages().empty());
}

class DBusShellOtherUser : public DBusShell {
 protected:
  // Lets other users onto the private bus itself. Otherwise the bus could turn the caller away
  // first, and the test wouldn't reach the program's own refusal.
  bool AnyUser() const override { return true; }
};

TEST_F(DBusShellOtherUser, AnotherUsersCallIsRefused) {
  // Changing to another user id needs root, so for an ordinary user the test is reported as
  // skipped and not as passed.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can call as another user";
  Client& client = NewClient();
  const QString application = client.Create("Fvar.Application");
  const QString address = bus->address();
  // gdbus as nobody, while this process goes on serving the bus: a call
  // that blocked this thread would leave the program mute, and the caller
  // would time out rather than be refused.
  QString said;
  // Returns the exit status of gdbus, or -1 if it could not be started or did not end in 60
  // seconds. Its two output channels are merged, so the error text ends up in `said`.
  const auto call = [&](const QStringList& arguments) {
    QProcess gdbus;
    gdbus.setProcessChannelMode(QProcess::MergedChannels);
    gdbus.start(QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "gdbus",
                                                       "call", "--address", address, "--dest",
                                                       QString::fromLatin1(kAutomationBusName)} +
                                               arguments);
    if (!gdbus.waitForStarted(10000)) return -1;
    if (!Until([&] { return gdbus.state() == QProcess::NotRunning; }, 60000)) return -1;
    said = QString::fromUtf8(gdbus.readAll());
    return gdbus.exitCode();
  };
  EXPECT_NE(call({"--object-path", "/org/trellic/Quillon", "--method",
                  "org.trellic.Quillon.Automation.CreateObject", "Fvar.Application"}),
            0);
  EXPECT_TRUE(said.contains("AccessDenied")) << said.toStdString();
  // The first call tried to create an object; this one reads from an object the permitted user
  // already made. Knowing a valid path must not be enough to get an answer.
  EXPECT_NE(call({"--object-path", application, "--method", "org.trellic.Quillon.Object.Get", "applicationVersion"}), 0);
  EXPECT_TRUE(said.contains("AccessDenied")) << said.toStdString();
  // The user's own calls go on.
  EXPECT_EQ(client.Get(application, "applicationVersion"), QJsonValue("16.00"));
}

// --- the program as its own process -----------------------------------------------------------

class DBusAutomationInstances : public ::testing::Test {
 protected:
  void SetUp() override {
    bus = std::make_unique<PrivateBus>(env.file("bus"));
    ASSERT_FALSE(bus->address().isEmpty()) << "dbus-daemon did not start";
  }
  void TearDown() override {
    // The programs are ended before the bus they are connected to, and each by its own process, so
    // other running copies on the machine are left alone.
    for (auto& process : programs) End(*process);
    bus.reset();
  }
  // The process is held by pointer, so the reference stays valid when another program is started.
  // Forwarded channels put the program's output into the test's own, where it helps to explain a
  // failure.
  QProcess& StartProgram(const QStringList& arguments) {
    programs.push_back(std::make_unique<QProcess>());
    programs.back()->setProcessChannelMode(QProcess::ForwardedChannels);
    programs.back()->start(QStringLiteral(QUILLON_PROGRAM), arguments);
    EXPECT_TRUE(programs.back()->waitForStarted(10000));
    return *programs.back();
  }

  // Declared first and so destroyed last: the temporary folder holds the bus's files and the
  // settings that the programs use.
  testing_support::AppEnvironment env;
  std::unique_ptr<PrivateBus> bus;
  std::vector<std::unique_ptr<QProcess>> programs;
};

TEST_F(DBusAutomationInstances, ASecondInstanceLeavesTheNameToTheFirst) {
  QProcess& first = StartProgram({});
  // The second instance may start only once the first owns the name. Without this wait the two
  // would race for it, and the second could win.
  ASSERT_TRUE(Until([&] { return bus->OwnerPid(kAutomationBusName) == static_cast<uint>(first.processId()); }));
  {
    // The second instance runs inside the test process, so its server can be asked directly. It
    // has to start normally, have a server because it reached the bus, and yet not be serving.
    CFvarTNGApp second;
    second.SetArguments({});
    ASSERT_TRUE(second.InitInstance());
    ASSERT_NE(second.AutomationServer(), nullptr) << "it reached the bus";
    EXPECT_FALSE(second.AutomationServer()->Serving());
    EXPECT_EQ(bus->OwnerPid(kAutomationBusName), static_cast<uint>(first.processId()));
    // The window is destroyed before ExitInstance, and both happen inside this block, so the
    // second instance is gone before the client calls the first.
    if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
    second.ExitInstance();
  }
  // The first one serves, as its own process.
  Client client;
  ASSERT_TRUE(client.started());
  // The client asks for the name and not for a process, so an answer shows that the first instance
  // still serves it after the second has come and gone.
  const QString application = client.Create("Fvar.Application");
  EXPECT_EQ(client.Get(application, "applicationVersion"), QJsonValue("16.00"));
  client.Release(application);
}

TEST_F(DBusAutomationInstances, ASecondInstancePutsItsWindowBesideTheFirstsNotOnIt) {
  // Every instance reads its place from the same settings (where each
  // one that closes leaves its own).
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The place both instances are told to use: 600 by 400, set in from the corner of the usable
  // screen area by 40 and 50, so there is room to move a window down and to the right.
  WINDOWPLACEMENT kept;
  kept.showCmd = SW_SHOWNORMAL;
  kept.rcNormalPosition = QRect(screen.x() + 40, screen.y() + 50, 600, 400);
  const auto keep = [&] {
    return fwprofile::WriteText(env.settingsFile(), kWindowPlacementSection, "ViewID128",
                                framework::PlacementToText(kept).toStdString());
  };
  // Starts an instance in the test process, notes where its main window appears, and closes it
  // again. The settings are written anew each time, because the instance before may have stored
  // its own shifted place on closing. With no main window the result is an empty rectangle, which
  // fails the checks below.
  const auto placeOfAnotherInstance = [&] {
    EXPECT_TRUE(keep());
    CFvarTNGApp app;
    app.SetArguments({});
    EXPECT_TRUE(app.InitInstance());
    auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    const QRect shown = main ? main->GetMainWindow()->geometry() : QRect();
    if (main) main->DestroyWindow();
    app.ExitInstance();
    return shown;
  };

  ASSERT_TRUE(keep());
  QProcess& first = StartProgram({});
  ASSERT_TRUE(Until([&] { return bus->OwnerPid(kAutomationBusName) == static_cast<uint>(first.processId()); }));
  const QRect second = placeOfAnotherInstance();
  // Only the position gives way. The second window keeps the stored size and lies lower and
  // further right than the stored place.
  EXPECT_EQ(second.size(), kept.rcNormalPosition.size());
  EXPECT_GT(second.top(), kept.rcNormalPosition.top()) << "the first's title bar shows above it";
  EXPECT_GT(second.left(), kept.rcNormalPosition.left());

  // The first gone, however it ended, the next instance takes its place.
  ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
  // Waits until the process has really ended. Otherwise the next instance could still find it
  // running and move aside.
  ASSERT_TRUE(first.waitForFinished(10000));
  // The exact stored rectangle this time, position included: the shift depends on another instance
  // being there and isn't applied as a matter of course.
  EXPECT_EQ(placeOfAnotherInstance(), kept.rcNormalPosition);
}

TEST_F(DBusAutomationInstances, WithoutABusTheProgramStartsWithoutAutomation) {
  // The address names a socket that doesn't exist. It is set after SetUp has started the private
  // bus, so it replaces that address for the program started below.
  qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString("unix:path=" + env.file("no-bus-here")));
  CFvarTNGApp app;
  app.SetArguments({});
  ASSERT_TRUE(app.InitInstance());
  // Null here, whereas an instance that reaches the bus but finds the name taken has a server that
  // isn't serving. Code that uses AutomationServer() has to allow for both.
  EXPECT_EQ(app.AutomationServer(), nullptr);
  AfxGetMainWnd()->DestroyWindow();
  app.ExitInstance();
}

TEST_F(DBusAutomationInstances, TheRegisteredServiceFileIsReadByTheBusAndNoInstanceGivesItsError) {
  Client client;
  ASSERT_TRUE(client.started());
  // The same request is sent before and after registering, so the change in its error comes from
  // the service file alone.
  const QJsonObject create = Json({{"op", "create"}, {"class", "Fvar.Application"}});
  EXPECT_EQ(client.Ask(create)["e"].toString(), "org.freedesktop.DBus.Error.ServiceUnknown");

  QProcess& registering = StartProgram({"/Register"});
  // A registering run ends by itself, so the test waits for that before it reads the file.
  ASSERT_TRUE(registering.waitForFinished(30000));
  const std::string service = env.dataFile("dbus-1/services/org.trellic.Quillon.service");
  const std::string text = testing_support::readFile(service);
  EXPECT_NE(text.find("Name=org.trellic.Quillon\n"), std::string::npos) << text;
  // The path of the executable has to be in quotes, so that one containing spaces stays a single
  // word, and /Automation has to follow it as a separate argument.
  EXPECT_NE(text.find(std::string("Exec=\"") + QUILLON_PROGRAM + "\" /Automation\n"), std::string::npos) << text;
  // OwnerPid gives 0 when nobody owns the name. This also makes sure that the next request has to
  // start the program and isn't answered by one already running.
  EXPECT_EQ(bus->OwnerPid(kAutomationBusName), 0u) << "a registering run serves nothing";

  // The bus now starts the program for the name; started for automation it
  // ends at once, with a status that tells the bus (which would otherwise
  // wait for the name), and the bus says so.
  const QJsonObject answer = client.Ask(create);
  EXPECT_EQ(answer["e"].toString(), "org.freedesktop.DBus.Error.Spawn.ChildExited")
      << QJsonDocument(answer).toJson().toStdString();
  EXPECT_TRUE(answer["m"].toString().contains("status 1")) << answer["m"].toString().toStdString();
}

}  // namespace
