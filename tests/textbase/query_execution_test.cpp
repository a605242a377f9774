// Query execution on a real textbase: a query run on a worker becomes the
// current set, the status dialog of a slow run and its Stop, empty results,
// the results-window choice, saved queries, and the refresh of saved sets
// with the sets their queries name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <map>
#include <set>
#include <span>
#include <thread>

#include "engine/intl.h"
#include "engine/objects.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/textbase.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/message_box.h"
#include "tests/textbase/query_fixture.h"
#include "textbase/query/exec_query_status.h"
#include "textbase/query/query_document.h"
#include "textbase/query/query_execution.h"
#include "textbase/query/set_references.h"
#include "textbase/query/view_report_options_dlg.h"
#include "textbase/status_texts.h"

namespace {

using namespace testing_support;
using Recnos = std::vector<int32_t>;

// A document with record windows that only note what is done to them.
class Document : public CQueryDocument {
 public:
  explicit Document(CDBCtx& db) : db_(db) {}
  CDBCtx* GetDBCtx() override { return &db_; }
  CTBRSet* GetCurrentSet() override { return set.get(); }
  // Takes ownership and destroys the set it replaces, so a pointer got from GetCurrentSet earlier
  // is dangling after this call.
  void SetCurrentSet(std::unique_ptr<CTBRSet> s) override { set = std::move(s); }
  void ShowSetStatus() override { status = docSetStatusText(*db_.Ctx(), set.get()); }
  bool HasWindowOfKind(UINT kind) override { return open.count(kind) != 0; }
  // A close is noted only when a window of that kind was open. The log therefore shows windows
  // that really went away, and a request for a closed kind leaves no trace.
  void CloseWindowOfKind(UINT kind) override {
    if (open.erase(kind)) Note("close " + std::to_string(kind));
  }
  bool ConfirmLeaveRecord(UINT) override { return true; }
  void ClearQueryTitleSuffix() override {}
  void StopReportOutput() override {}
  void DisplayReport() override {
    open.insert(132);
    Note("report");
  }
  int EditRecord(int move) override {
    open.insert(131);
    Note("edit " + std::to_string(move));
    return 0;
  }
  bool ShowDisplayWindow() override {
    open.insert(130);
    Note("display");
    return true;
  }
  void RelayoutDisplayWindow() override { Note("relayout"); }
  void MoveDisplayWindow(int move) override { Note("display move " + std::to_string(move)); }
  void BringWindowToFront(UINT) override {}

  // No set and an empty set both give an empty list, so a test that must tell them apart looks at
  // set itself.
  Recnos Records() const { return set && set->getRecSet() ? set->getRecSet()->Recnos() : Recnos{}; }
  void Note(const std::string& what) { log += (log.empty() ? "" : ", ") + what; }

  std::unique_ptr<CTBRSet> set;
  std::string status;
  std::set<UINT> open;
  std::string log;

 private:
  CDBCtx& db_;
};

// Runs the event loop until `done` or a few seconds went by.
template <class F>
bool PumpUntil(F done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asked once more after the loop, so a condition that came true in the last pass counts even if
  // the time is up.
  return done();
}

class QueryExecutionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // AutoReport 1 uses the stored results window without asking. Choice 3 opens none: in the
    // first test below, a run under it adds nothing to the log.
    options().AutoReport = 1;
    options().AutoReportOpt = 3;
    options().StatusCheckInterval = 20;
  }
  // The evaluator hook is not part of the fixture, so a slow one left in place would also hold up
  // the queries of later tests.
  void TearDown() override { docSetQueryEvaluator(nullptr); }
  CTrlAppOptions& options() { return *f.app().appOptions; }
  int16_t Run(const std::string& text) { return CQueryExecution(doc).RunQuery(text, nullptr, false); }
  // Saves a set of the query's records under `name` with the date given.
  void SaveSet(const std::string& name, const std::string& query, const std::string& date,
               uint16_t owner = OBJF_PRIVATE) {
    // The set is made by really running the query, which replaces the document's current set. An
    // ASSERT that fails in here leaves this helper only, and the calling test goes on.
    ASSERT_EQ(CQueryExecution(doc).RunQuery(query, nullptr, true), 0) << query;
    TBOBJINFO info;
    info.name = name;
    info.flags = owner;
    // The date is given by the caller because it decides whether a refresh takes the set for
    // stale: 1/1/2000 is stale, Today() is not.
    info.createdDate = date;
    info.createdTime = "12:00";
    std::vector<uint8_t> data;
    ASSERT_EQ(doc.set->EncodeSet(f.header().Database().GetObjFile(owner), data), ST_OK);
    info.recordCount = static_cast<uint32_t>(doc.set->getRecSet()->getSetCount());
    ASSERT_EQ(tbfSaveObject(f.header(), OBJ_SET, info, data), 0);
  }
  TBOBJINFO Stored(const std::string& name) {
    TBOBJINFO info;
    info.name = name;
    info.flags = OBJF_PRIVATE;
    const std::vector<uint8_t> object = tbfGetObject(f.header(), OBJ_SET, info);
    EXPECT_GE(object.size(), kObjectHeaderSize) << name;
    if (object.size() >= kObjectHeaderSize) info.Unpack(std::span<const uint8_t>(object).first(TBOBJINFO::kPackedSize));
    int32_t dropped = 0;
    // The count from the stored header is replaced by the number of records in the set as read
    // back, so tests compare contents.
    if (auto set = rsReadSet(f.db(), info, dropped)) info.recordCount = set->getRecSet()->getSetCount();
    return info;
  }
  // Whether another session of the same user finds the set locked.
  bool LockedForOthers(const std::string& name) {
    CDBCtx other;
    EXPECT_EQ(f.tb().Open(other, 0, "cat", {}, &f.app()), ST_OK);
    TBOBJINFO info;
    info.name = name;
    info.flags = OBJF_PRIVATE;
    const bool locked = acfIsLockedObject(*other.engPrimaryDBh(), info);
    // The answer is taken before the close, because the header it is asked of belongs to this
    // second session, which must not stay open into the next steps.
    dbCloseTextbase(other);
    return locked;
  }
  std::string Today() {
    std::string today;
    intlFormatCurrentDate(f.app(), today, DATEFMT_SHORT);
    return today;
  }

  // The order of these two matters: doc is built on the context in f and is destroyed first, so
  // its set is gone before the textbase is closed.
  QueryFixture f;
  Document doc{f.db()};
};

TEST_F(QueryExecutionTest, ATypedQueryBecomesTheCurrentSet) {
  platform::DialogResponder dialogs;  // a quick run shows no status dialog
  // Both flags are switched on beforehand, so the zero checked after the run shows that the run
  // cleared them.
  f.db().SetState(STATE_SET_EMPTY | STATE_SET_ENGINE, true);
  EXPECT_EQ(Run("find (Title CT cats)"), 0);
  EXPECT_EQ(doc.Records(), Recnos({1, 2}));
  EXPECT_EQ(doc.set->getQueryStg(), "find (Title CT cats)");
  ASSERT_NE(doc.set->getStatement(), nullptr);
  EXPECT_EQ(doc.status, "Current Set: unnamed set contains 2 records");
  EXPECT_EQ(f.db().TestState(STATE_SET_EMPTY | STATE_SET_ENGINE), 0u);
  EXPECT_EQ(dialogs.shown().size(), 0u);

  // Asked where to show them: the count in the dialog, the choice kept.
  options().AutoReport = 0;
  options().AutoReportOpt = 0;
  dialogs.then<CViewReportOptionsDlg>([](CViewReportOptionsDlg& dlg) {
    EXPECT_EQ(dlg.GetDlgItemText(3290), "Query found 1 record.");
    // 1043 picks the display window and 1036 makes the choice permanent, which is why
    // AutoReportOpt goes from 0 to 2 and AutoReport from 0 to 1.
    platform::Press(dlg, 1043);
    platform::Press(dlg, 1036);
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(Run("find (Author =Jones)"), 0);
  EXPECT_EQ(doc.Records(), Recnos({2}));
  EXPECT_EQ(doc.log, "display, relayout");
  EXPECT_EQ(options().AutoReportOpt, 2);
  EXPECT_EQ(options().AutoReport, 1);
}

// A query window whose script may refuse the run.
class Window : public CQueryWindow {
 public:
  std::optional<std::string> BuildQueryText() override { return text; }
  bool FireQueryExecute() override {
    events += "execute ";
    return allow;
  }
  void FireQueryExecuted() override { events += "executed "; }
  std::optional<std::string> text;
  bool allow = true;
  std::string events;
};

TEST_F(QueryExecutionTest, ExecuteQueryOfAWindow) {
  ASSERT_EQ(Run("find (Author =Smith)"), 0);
  doc.set->info.name = "Smiths";
  Window window;
  window.text = "find (Title CT dogs)";
  window.allow = false;
  // A refusal ends the run after the first event: there is no executed event, and records 1 and 3
  // stay current.
  CQueryExecution(doc).ExecuteQueryOfView(&window);
  EXPECT_EQ(window.events, "execute ");
  EXPECT_EQ(doc.Records(), Recnos({1, 3}));

  window.allow = true;
  window.text = "";
  CQueryExecution(doc).ExecuteQueryOfView(&window);
  EXPECT_EQ(doc.Records(), Recnos({1, 3}));

  // The new set keeps the name of the set it replaces.
  window.events.clear();
  window.text = "find (Title CT dogs)";
  CQueryExecution(doc).ExecuteQueryOfView(&window);
  EXPECT_EQ(window.events, "execute executed ");
  EXPECT_EQ(doc.Records(), Recnos({3}));
  // Only the name is carried over. The set called 'Smiths' now holds record 3, the result of the
  // dogs query.
  EXPECT_EQ(doc.status, "Current Set: 'Smiths' contains 1 record");
}

TEST_F(QueryExecutionTest, NoSetFromATextThatDoesNotParseOrARunThatFails) {
  ASSERT_EQ(Run("find (Title CT cats)"), 0);
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK).answer(IDOK);
  EXPECT_EQ(Run("find (Tytle CT cats)"), -1);
  EXPECT_EQ(Run("find ( {No Such Set} )"), -1);
  ASSERT_EQ(boxes.boxes().size(), 2u);  // each says why
  // The message boxes have shown the errors by now, so none may stay pending in the context.
  EXPECT_FALSE(f.db().ErrorDesc().Pending());
  EXPECT_EQ(doc.Records(), Recnos({1, 2}));
}

TEST_F(QueryExecutionTest, AnEmptyResultIsReportedAndTheRecordWindowsClose) {
  // Seven kinds are open and 133 alone survives, so an empty result closes the other six, not just
  // 130 to 132.
  doc.open = {130, 131, 132, 133, 142, 156, 159};
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  EXPECT_EQ(Run("find (Title CT zebras)"), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text.toStdString(), "No records found by latest query - the current set has no records.");
  EXPECT_NE(f.db().TestState(STATE_SET_EMPTY), 0u);
  EXPECT_EQ(doc.open, std::set<UINT>({133}));
  // An empty result still becomes the current set: it is a set with no records, not a null
  // pointer.
  ASSERT_NE(doc.set, nullptr);
  EXPECT_EQ(doc.set->getRecSet()->getSetCount(), 0);

  // Run for a refresh (no window): nothing said, nothing closed.
  doc.open = {130};
  // The run above left the flag on. Without this line the next check would pass even if the quiet
  // run set nothing.
  f.db().SetState(STATE_SET_EMPTY, false);
  EXPECT_EQ(CQueryExecution(doc).RunQuery("find (Title CT zebras)", nullptr, true), 0);
  EXPECT_NE(f.db().TestState(STATE_SET_EMPTY), 0u);
  EXPECT_EQ(doc.open, std::set<UINT>({130}));

  // A textbase without records says so.
  CDBCtx empty;
  ASSERT_TRUE(f.tb().Create("empty", "[textbase]\nformat=1\n[field 1]\nname=Title\ntype=1\nindex=0x31b\n"));
  ASSERT_EQ(f.tb().Open(empty, 0, "empty", {}, &f.app()), ST_OK);
  Document emptyDoc(empty);
  boxes.answer(IDOK);
  EXPECT_EQ(CQueryExecution(emptyDoc).RunQuery("find (Title CT x)", nullptr, false), 0);
  EXPECT_EQ(boxes.boxes().back().text.toStdString(), "The textbase is empty.");
  dbCloseTextbase(empty);
}

// An evaluation that a hook holds until it is told to stop (or for at most
// a few seconds), showing some progress meanwhile.
void SlowEvaluation(CQEvalCtx* ctx) {
  // The dialog is expected to show 42 for 0.426, so the percentage 42.6 is cut off, not rounded to
  // 43.
  ctx->status.fraction.store(0.426f);
  // At most 1000 waits of 10 ms, about ten seconds, so a Stop that does not arrive cannot hang the
  // test.
  for (int i = 0; i < 1000 && ctx->status.state.load() != WS_STOP; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The real evaluator is still called after a stop. WS_STOP is in the context by then, and the
  // run is expected to return -1.
  quDoQuery(ctx);
}

TEST_F(QueryExecutionTest, ASlowRunShowsTheStatusDialogAndStopKeepsThePreviousSet) {
  ASSERT_EQ(Run("find (Title CT cats)"), 0);
  docSetQueryEvaluator(SlowEvaluation);
  platform::DialogResponder dialogs;
  bool closedAfterDone = false;
  // The step has to be queued before Run, which returns only when the query has ended. It works on
  // the dialog while SlowEvaluation holds the worker.
  dialogs.then<CExecQueryStatus>([&](CExecQueryStatus& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Executing Query...");
    EXPECT_TRUE(PumpUntil([&] { return dlg.GetDlgItemText(1007) == "42"; }));
    auto* bar = qobject_cast<QProgressBar*>(framework::FindControl(dlg.GetWidget(), 1001));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 42);
    platform::Press(dlg, 3088);
    platform::Press(dlg, 3088);  // a second Stop only asks again
    // The dialog has to close by itself once the worker is done. The outcome is checked after Run,
    // where a step that broke off early also shows up as false.
    closedAfterDone = PumpUntil([&] { return !dlg.GetWidget()->isVisible(); });
  });
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(Run("find (Title CT dogs)"), -1);
  EXPECT_GE(clock.elapsed(), 500);
  EXPECT_TRUE(closedAfterDone);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(doc.Records(), Recnos({1, 2}));
  EXPECT_FALSE(f.db().ErrorDesc().Pending());

  // A slow run left alone ends by itself, and its set is used.
  docSetQueryEvaluator([](CQEvalCtx* ctx) {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    quDoQuery(ctx);
  });
  dialogs.then<CExecQueryStatus>([&](CExecQueryStatus& dlg) {
    EXPECT_TRUE(PumpUntil([&] { return !dlg.GetWidget()->isVisible(); }));
  });
  EXPECT_EQ(Run("find (Title CT dogs)"), 0);
  EXPECT_EQ(doc.Records(), Recnos({3}));
  // So it does with no step scripted for it: any search can be slow on a
  // busy machine.
  ASSERT_EQ(dialogs.pending(), 0u);
  // The 700 ms evaluator is still in place, so this run is slow too. A dialog with no step queued
  // for it must still close when the query ends.
  EXPECT_EQ(Run("find (Title CT cats)"), 0);
  EXPECT_EQ(doc.Records(), Recnos({1, 2}));
}

TEST_F(QueryExecutionTest, AWorkerThreadRunsItsQueryWithoutADialog) {
  docSetQueryEvaluator([](CQEvalCtx* ctx) {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    quDoQuery(ctx);
  });
  platform::DialogResponder dialogs;
  // The tests expect 0 or -1 from a run, so -2 would show that the thread stored no result.
  int16_t status = -2;
  std::thread refresh([&] { status = CQueryExecution(doc).RunQuery("find (Title CT dogs)", nullptr, true); });
  // The main thread handles no events while it waits here, so a run that depended on the main loop
  // would hang. After the join, doc and status can be read without a lock.
  refresh.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(doc.Records(), Recnos({3}));
  EXPECT_EQ(dialogs.shown().size(), 0u);
}

TEST_F(QueryExecutionTest, ResultsWindowChoice) {
  ASSERT_EQ(CQueryExecution(doc).RunQuery("find (Author =Smith)", nullptr, true), 0);
  enum Answer { NoDialog, Ok, ChooseDisplayAlways, Cancel };
  const struct {
    // The first three values go in, choice is the value returned, and the stored pair is what the
    // options hold afterwards. With readOnly, a preset of RESULTS_EDIT gives RESULTS_DISPLAY:
    // without the dialog the stored preset stays RESULTS_EDIT, while OK in the dialog overwrites
    // it. Cancel gives RESULTS_NONE and leaves both options alone.
    int autoReport, preset;
    bool readOnly;
    Answer answer;
    int choice, storedAuto, storedPreset;
  } cases[] = {
      {1, RESULTS_REPORT, false, NoDialog, RESULTS_REPORT, 1, RESULTS_REPORT},
      {1, RESULTS_EDIT, false, NoDialog, RESULTS_EDIT, 1, RESULTS_EDIT},
      {1, RESULTS_EDIT, true, NoDialog, RESULTS_DISPLAY, 1, RESULTS_EDIT},
      {1, RESULTS_NONE, false, NoDialog, RESULTS_NONE, 1, RESULTS_NONE},
      {0, RESULTS_EDIT, false, Ok, RESULTS_EDIT, 0, RESULTS_EDIT},
      {0, RESULTS_EDIT, true, Ok, RESULTS_DISPLAY, 0, RESULTS_DISPLAY},
      {0, RESULTS_REPORT, false, ChooseDisplayAlways, RESULTS_DISPLAY, 1, RESULTS_DISPLAY},
      {0, RESULTS_DISPLAY, false, Cancel, RESULTS_NONE, 0, RESULTS_DISPLAY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.autoReport << "/" << c.preset << "/" << c.readOnly);
    options().AutoReport = static_cast<uint8_t>(c.autoReport);
    options().AutoReportOpt = static_cast<uint8_t>(c.preset);
    platform::DialogResponder dialogs;
    if (c.answer != NoDialog) {
      dialogs.then<CViewReportOptionsDlg>([&](CViewReportOptionsDlg& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(3290), "Query found 2 records.");
        // 1042 is the edit choice, disabled for read-only use, which is why OK gives
        // RESULTS_DISPLAY in that case.
        EXPECT_EQ(dlg.GetDlgItem(1042)->IsWindowEnabled(), !c.readOnly);
        if (c.answer == ChooseDisplayAlways) {
          platform::Press(dlg, 1043);
          platform::Press(dlg, 1036);
        }
        platform::Press(dlg, c.answer == Cancel ? IDCANCEL : IDOK);
      });
    }
    EXPECT_EQ(docChooseResultsWindow(f.app(), options(), c.readOnly, *doc.set), c.choice);
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(options().AutoReport, c.storedAuto);
    EXPECT_EQ(options().AutoReportOpt, c.storedPreset);
  }

  // A named set is named in the question.
  doc.set->info.name = "Smiths";
  options().AutoReport = 0;
  platform::DialogResponder dialogs;
  dialogs.then<CViewReportOptionsDlg>([](CViewReportOptionsDlg& dlg) {
    EXPECT_EQ(dlg.GetDlgItemText(3290), "Using set 'Smiths' containing 2 records.");
    platform::Press(dlg, IDCANCEL);
  });
  EXPECT_EQ(docChooseResultsWindow(f.app(), options(), false, *doc.set), RESULTS_NONE);
}

TEST_F(QueryExecutionTest, ResultsGoToTheChosenWindowAndTheOthersFollow) {
  // The move a window gets depends on whether it was open before. From {130, 132}, RESULTS_EDIT
  // opens the edit window with move 1 while the open display window follows with move 5. From
  // {131} the edit window is already there, so it gets move 5 as well.
  const struct {
    int choice;
    std::set<UINT> before;
    std::string log;
    std::set<UINT> after;
  } cases[] = {
      {RESULTS_REPORT, {130, 131}, "report, display move 5, edit 5", {130, 131, 132}},
      {RESULTS_EDIT, {130, 132}, "close 132, edit 1, display move 5", {130, 131}},
      {RESULTS_EDIT, {131}, "edit 5", {131}},
      // The display window, opened now or before, is shown on the first
      // record: no move of the active window, which may be the edit window.
      {RESULTS_DISPLAY, {131, 132, 156, 159}, "close 156, close 159, close 132, display, relayout, edit 5", {130, 131}},
      {RESULTS_DISPLAY, {130, 131}, "display, relayout, edit 5", {130, 131}},
      {RESULTS_NONE, {130, 131, 132, 133}, "close 130, close 131, close 132", {133}},
  };
  for (const auto& c : cases) {
    options().AutoReportOpt = static_cast<uint8_t>(c.choice);
    // One document serves all the cases, so what the previous one left behind is replaced first.
    doc.open = c.before;
    doc.log.clear();
    EXPECT_EQ(Run("find (Title CT cats)"), 0);
    EXPECT_EQ(doc.log, c.log) << c.choice;
    EXPECT_EQ(doc.open, c.after) << c.choice;
    EXPECT_EQ(f.db().TestState(COND_SYNCHRONISING), 0u);
  }
}

TEST_F(QueryExecutionTest, SavedQueriesRunTheUsersSetFirst) {
  SaveSet("Cats", "find (Title CT cats)", "1/1/2000", OBJF_PUBLIC);
  SaveSet("Dogs", "find (Title CT dogs)", "1/1/2000", OBJF_PUBLIC);
  SaveSet("Cats", "find (Author =Jones)", "1/1/2000", OBJF_PRIVATE);
  CQueryExecution run(doc);
  // The name is matched without regard to case, and the private set wins: record 2 is the hit for
  // Jones, where the public Cats would give 1 and 2.
  EXPECT_EQ(run.RunSavedQuery("cats"), 0);
  EXPECT_EQ(doc.Records(), Recnos({2}));
  EXPECT_EQ(run.RunSavedQuery("Dogs"), 0);
  EXPECT_EQ(doc.Records(), Recnos({3}));
  // A saved query lends its text but not its name, so the resulting set is unnamed.
  EXPECT_EQ(doc.status, "Current Set: unnamed set contains 1 record");
  EXPECT_EQ(run.RunSavedQuery("Birds"), -1);
  EXPECT_EQ(doc.Records(), Recnos({3}));
}

TEST_F(QueryExecutionTest, RefreshingASetRefreshesTheStaleSetsItNamesOnce) {
  SaveSet("Stale", "find (Author =Smith)", "1/1/2000");
  SaveSet("Fresh", "find (Author =Smith)", Today());
  SaveSet("Behind Not", "find (Author =Smith)", "1/1/2000");
  SaveSet("Outer", "find ( {Stale} / {Fresh} / {stale} )\r\n not ( {Behind Not} )", "1/1/2000");
  // New records that a refresh finds.
  f.Write({{"Title", "Fish"}, {"Author", "Smith"}});
  // Smith now has four records instead of two. For the three sets that search for Smith, a count
  // of 4 means run again and 2 means left alone.
  f.Write({{"Title", "Birds"}, {"Author", "Smith"}});

  TBOBJINFO outer = Stored("Outer");
  // Stale has to be refreshed before Outer runs. With its old two records, Outer would lose both
  // to Behind Not and end up empty instead of with two.
  EXPECT_EQ(CQueryExecution(doc).RefreshSavedSet(outer, REFRESH_REFERENCED_SETS), 0);
  EXPECT_EQ(Stored("Stale").recordCount, 4u);
  EXPECT_EQ(Stored("Stale").createdDate, Today());
  EXPECT_EQ(Stored("Fresh").recordCount, 2u);
  EXPECT_EQ(Stored("Behind Not").recordCount, 2u);  // the right side of "not" is not walked
  EXPECT_EQ(Stored("Behind Not").createdDate, "1/1/2000");
  EXPECT_EQ(Stored("Outer").recordCount, 2u);      // Stale's four, less Behind Not's two
  EXPECT_EQ(Stored("Outer").createdDate, Today());
  EXPECT_EQ(doc.set->info.name, "Outer");
  for (const char* name : {"Outer", "Stale", "Fresh"}) EXPECT_FALSE(LockedForOthers(name)) << name;

  // Without the flag only the set itself is run again.
  SaveSet("Stale", "find (Title CT cats)", "1/1/2000");
  TBOBJINFO again = Stored("Outer");
  EXPECT_EQ(CQueryExecution(doc).RefreshSavedSet(again, 0), 0);
  EXPECT_EQ(Stored("Stale").createdDate, "1/1/2000");
}

TEST_F(QueryExecutionTest, AFailedRefreshLeavesTheSetUnlocked) {
  // Its query names a set that is gone.
  SaveSet("Gone", "find (Title CT dogs)", "1/1/2000");
  // Saving runs the query, so this has to happen while Gone still exists. The deletion comes
  // afterwards.
  SaveSet("Uses Gone", "find ( {Gone} )", "1/1/2000");
  TBOBJINFO gone = Stored("Gone");
  ASSERT_EQ(tbfDeleteObject(f.header(), OBJ_SET, gone), ST_OK);
  TBOBJINFO uses = Stored("Uses Gone");
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  // Here the set is found but its query fails, which gives -14. The set that does not exist gives
  // -1 below.
  EXPECT_EQ(CQueryExecution(doc).RefreshSavedSet(uses, REFRESH_REFERENCED_SETS), -14);
  EXPECT_FALSE(LockedForOthers("Uses Gone"));
  EXPECT_EQ(boxes.boxes().size(), 1u);

  TBOBJINFO missing;
  missing.name = "Missing";
  missing.flags = OBJF_PRIVATE;
  EXPECT_EQ(CQueryExecution(doc).RefreshSavedSet(missing, 0), -1);
  EXPECT_FALSE(LockedForOthers("Missing"));
}

TEST_F(QueryExecutionTest, QueriesNamingASet) {
  // None of the sets named here is saved in this test. Parsed with QP_SET_REFS, the text still
  // gives a statement, with the references in it as names.
  std::unique_ptr<STATEMENT> statement = quParseQuery(
      f.db(), "find (Title CT cats)\r\n or ( {Alpha} & ({beta} / {Gamma} / {Delta}) )\r\n and (Author =x)",
      QP_SET_REFS);
  ASSERT_NE(statement, nullptr);
  for (const char* name : {"alpha", "BETA", "Gamma", "delta"}) EXPECT_TRUE(docQueryReferencesSet(statement.get(), name));
  EXPECT_FALSE(docQueryReferencesSet(statement.get(), "Epsilon"));
  // The word cats is in the query as a search term, which does not make it a set reference.
  EXPECT_FALSE(docQueryReferencesSet(statement.get(), "cats"));
  EXPECT_FALSE(docQueryReferencesSet(nullptr, "Alpha"));

  // The walk offers each reference once, in order, and stops at the first refreshed.
  std::vector<std::string> offered;
  // Returning true counts as refreshed and ends that walk. The loop below therefore makes five
  // calls: four that offer one name each, and a fifth that finds nothing left and returns false.
  auto refreshAll = [&](QTERM& ref) {
    offered.push_back(ref.value);
    return true;
  };
  while (docRefreshSetReferences(*statement, refreshAll)) {
  }
  EXPECT_EQ(offered, std::vector<std::string>({"Alpha", "beta", "Gamma", "Delta"}));
}

TEST(QueryWindowChoice, ActiveThenOpenThenAny) {
  // The active window wins if it is among the query windows, even with its second flag set, as in
  // row one. In row two 130 is not among them and 133 has the second flag set, so 135 is taken,
  // ahead of 143 in the same state. When both windows have the flag set, as in row three, 133 is
  // taken anyway. No windows at all give 0.
  const struct {
    UINT active;
    std::map<UINT, QUERYWINDOWSTATE> windows;
    UINT chosen;
  } cases[] = {
      {135, {{133, {true, false}}, {135, {true, true}}}, 135},
      {130, {{133, {true, true}}, {135, {true, false}}, {143, {true, false}}}, 135},
      {0, {{133, {true, true}}, {143, {true, true}}}, 133},
      {0, {{143, {true, true}}}, 143},
      {130, {}, 0},
  };
  for (const auto& c : cases) {
    const UINT chosen = docChooseQueryWindow(c.active, [&](UINT kind) {
      const auto it = c.windows.find(kind);
      return it == c.windows.end() ? QUERYWINDOWSTATE{} : it->second;
    });
    EXPECT_EQ(chosen, c.chosen);
  }
}

}  // namespace
