// The status dialog of a long operation and the runner of its worker, on an
// open textbase with the dialog and message-box responders: suites
// StatusDialog (the tick, Stop and the worker's questions) and WorkerRunner
// (what the runner sets on the context, when it shows the dialog, where the
// work runs).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#include <QListWidget>

#include "app/window_kind_ids.h"
#include "editing/batch/batch_records.h"
#include "editing/batch/batch_status.h"
#include "engine/ctx.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/query_eval.h"
#include "engine/recset.h"
#include "engine/dbctx.h"
#include "engine/strings.h"
#include "engine/worker.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/messages.h"
#include "tests/textbase/document_fixture.h"
#include "output/report_view.h"
#include "output/report_ws_view_helper.h"
#include "textbase/query/query_execution.h"
#include "textbase/sets/refresh_sets_dlg.h"
#include "textbase/sets/refresh_sets_status.h"
#include "textbase/work_status_dlg.h"

namespace {

template <class F>
bool PumpStatusUntil(F done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// A member of the family with nothing of its own but the Stop hook, on the
// batch delete status template (1001, 1007, 3085, 3088).
class CTestStatus : public CWorkStatusDlg {
 public:
  CTestStatus(WORKSTATUS& status, CTX& ctx, UINT interval = 10) : CWorkStatusDlg(2576, status, ctx) {
    if (interval) SetCheckInterval(interval);
  }
  int stopHooks = 0;
  std::function<void()> onStopConfirmed;  // runs while the stop question is being answered
  std::vector<qint64> ticks;              // when each tick showed its numbers
  QElapsedTimer clock;

 protected:
  bool OnInitDialog() override {
    clock.start();
    return CWorkStatusDlg::OnInitDialog();
  }
  void ShowProgress() override { ticks.push_back(clock.elapsed()); }
  void OnStopConfirmed() override {
    ++stopHooks;
    if (onStopConfirmed) onStopConfirmed();
  }
};

// What the context showed while the work ran.
struct Seen {
  bool busy = false;
  uint8_t runMode = 0;
  bool abort = false;
  uint8_t longRun = 0;
};

Seen Look(CDBCtx& db) { return {db.IsBusy(), db.runMode, db.TestAbortFlag(), db.longRun}; }

constexpr unsigned kAll = WORKER_BUSY | WORKER_BATCH | WORKER_ABORT | WORKER_LONG_RUN;

class WorkerFixture : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    document = Open();
    ASSERT_NE(document, nullptr);
    db = document->GetDBCtx();
  }
  void ExpectCleared() {
    EXPECT_FALSE(db->IsBusy());
    EXPECT_EQ(db->runMode, RUNMODE_INTERACTIVE);
    EXPECT_FALSE(db->TestAbortFlag());
    EXPECT_EQ(db->longRun, 0);
  }
  CFvarTNGDoc* document = nullptr;
  CDBCtx* db = nullptr;
};

class StatusDialog : public WorkerFixture {};
class WorkerRunner : public WorkerFixture {};

TEST_F(StatusDialog, PercentIsClampedAndTruncated) {
  const struct {
    float fraction;
    int percent;
  } cases[] = {{0.0f, 0},
               {0.999f, 99},
               {1.0f, 100},
               {0.5f, 50},
               {1.5f, 100},
               {-0.2f, 0},
               {std::numeric_limits<float>::quiet_NaN(), 0},
               {std::numeric_limits<float>::infinity(), 100}};
  for (const auto& c : cases) EXPECT_EQ(docPercentDone(c.fraction), c.percent) << c.fraction;
}

TEST_F(WorkerRunner, SetsWhatItWasAskedAndPutsItBackOnEveryPath) {
  // The worker ends normally, fails with an exception, or the dialog could
  // not run (the runner then waits for the done flag itself).
  enum Path { kEnds, kThrows, kNoDialog };
  for (const Path path : {kEnds, kThrows, kNoDialog}) {
    SCOPED_TRACE(path);
    WORKSTATUS status;
    status.total.store(5);
    Seen seen;
    platform::DialogResponder dialogs;
    std::string finalCount;
    int result = -1;
    if (path != kNoDialog)
      dialogs.then<CTestStatus>([&](CTestStatus& dlg) {
        EXPECT_TRUE(PumpStatusUntil([&] { return !dlg.GetWidget()->isVisible(); }));
        finalCount = dlg.GetDlgItemText(3085).toStdString();
        EXPECT_EQ(dlg.GetDlgItemText(1007), path == kEnds ? "100" : "40");
      });
    auto work = [&] {
      seen = Look(*db);
      for (int unit = 0; unit < 5; ++unit) {
        if (status.WaitWhilePaused()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (path == kThrows && unit == 2) throw std::runtime_error("disk gone");
        status.Advance();
      }
    };
    auto run = [&] {
      docRunWorker(*db, status, kAll, work, [&] {
        if (path == kNoDialog) return;
        CTestStatus dlg(status, app.Context());
        result = dlg.DoModal();
      });
    };
    if (path == kThrows)
      EXPECT_THROW(run(), std::runtime_error);
    else
      run();
    EXPECT_TRUE(seen.busy);
    EXPECT_EQ(seen.runMode, RUNMODE_BATCH);
    EXPECT_TRUE(seen.abort);
    EXPECT_EQ(seen.longRun, 1);
    ExpectCleared();
    EXPECT_TRUE(status.Done());
    if (path != kNoDialog) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(finalCount, path == kEnds ? "5" : "2");
    }
    EXPECT_EQ(dialogs.pending(), 0u);
  }

  // Only what was asked is set, and a run nested in a busy context leaves it busy.
  db->SetBusy(true);
  WORKSTATUS status;
  docRunWorker(*db, status, WORKER_BUSY, [&] { EXPECT_EQ(Look(*db).runMode, RUNMODE_INTERACTIVE); }, [] {});
  EXPECT_TRUE(db->IsBusy());
  db->SetBusy(false);
}

TEST_F(WorkerRunner, DialogOnlyAfterHalfASecondWhenDelayed) {
  platform::DialogResponder dialogs;
  {
    WORKSTATUS status;
    bool dialogRun = false;
    docRunWorker(*db, status, WORKER_BUSY | WORKER_DELAYED_DIALOG,
                 [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }, [&] { dialogRun = true; });
    EXPECT_FALSE(dialogRun);
  }
  WORKSTATUS status;
  QElapsedTimer clock;
  qint64 shownAt = -1;
  clock.start();
  dialogs.then<CTestStatus>([&](CTestStatus& dlg) {
    shownAt = clock.elapsed();
    EXPECT_TRUE(PumpStatusUntil([&] { return !dlg.GetWidget()->isVisible(); }));
  });
  docRunWorker(*db, status, WORKER_BUSY | WORKER_DELAYED_DIALOG,
               [] { std::this_thread::sleep_for(std::chrono::milliseconds(900)); },
               [&] { CTestStatus(status, app.Context()).DoModal(); });
  EXPECT_GE(shownAt, 450);
  EXPECT_EQ(dialogs.pending(), 0u);
  ExpectCleared();
}

// A run without the delay shows its dialog even for work done before the
// dialog would come up (here its record is done already, as a quick
// worker's is when its thread runs first), and the dialog ends at once
// rather than after its check interval (1 s by default).
TEST_F(WorkerRunner, WithoutTheDelayTheDialogComesUpForWorkAlreadyDone) {
  platform::DialogResponder dialogs;
  WORKSTATUS status;
  status.Finish();
  QElapsedTimer clock;
  qint64 endedAt = -1;
  dialogs.then<CTestStatus>([&](CTestStatus& dlg) {
    EXPECT_TRUE(PumpStatusUntil([&] { return !dlg.GetWidget()->isVisible(); }));
    endedAt = clock.elapsed();
  });
  clock.start();
  docRunWorker(*db, status, WORKER_BUSY, [] {}, [&] { CTestStatus(status, app.Context(), 0).DoModal(); });
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_GE(endedAt, 0);
  EXPECT_LT(endedAt, 900);
  ExpectCleared();
}

TEST_F(WorkerRunner, OffTheUserInterfaceThreadTheWorkRunsInlineWithoutADialog) {
  platform::DialogResponder dialogs;
  WORKSTATUS status;
  std::thread::id caller, worker;
  Seen seen;
  bool dialogRun = false;
  std::thread outer([&] {
    caller = std::this_thread::get_id();
    docRunWorker(*db, status, kAll, [&] {
      worker = std::this_thread::get_id();
      seen = Look(*db);
    }, [&] { dialogRun = true; });
  });
  outer.join();
  EXPECT_EQ(worker, caller);
  EXPECT_FALSE(dialogRun);
  EXPECT_TRUE(seen.busy);
  EXPECT_EQ(seen.longRun, 1);
  EXPECT_TRUE(status.Done());
  EXPECT_TRUE(dialogs.shown().empty());
  ExpectCleared();
}

TEST_F(StatusDialog, StopAnsweredNoResumesWithTheNextUnitAndYesStops) {
  // No resumes the worker, Yes stops it after the unit in work; both leave
  // the dialog to the worker's done flag.
  WORKSTATUS status;
  status.total.store(100);
  platform::DialogResponder dialogs;
  int hooks = -1;
  dialogs.then<CTestStatus>([&](CTestStatus& dlg) {
    boxes.answer(IDNO);
    platform::Press(dlg, IDC_STATUS_STOP);
    EXPECT_TRUE(dlg.GetWidget()->isVisible());
    EXPECT_EQ(status.state.load(), WS_RUNNING);
    boxes.answer(IDYES);
    platform::Press(dlg, IDC_STATUS_STOP);
    EXPECT_TRUE(PumpStatusUntil([&] { return !dlg.GetWidget()->isVisible(); }));
    hooks = dlg.stopHooks;
  });
  std::vector<int> units;
  docRunWorker(*db, status, WORKER_BUSY, [&] {
    for (int unit = 0; unit < 100; ++unit) {
      if (status.WaitWhilePaused()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      units.push_back(unit);
      status.Advance();
    }
  }, [&] { CTestStatus(status, app.Context()).DoModal(); });
  EXPECT_EQ(hooks, 1);
  EXPECT_EQ(status.state.load(), WS_STOP);
  EXPECT_EQ(status.interrupted.load(), 1);
  ASSERT_LT(units.size(), 100u);
  for (size_t i = 0; i < units.size(); ++i) EXPECT_EQ(units[i], static_cast<int>(i));  // no gap, no repeat
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "Processing interrupted by user. Stop processing?");
}

TEST_F(StatusDialog, TheDialogAsksTheWorkersQuestionsAndWritesEachAnswer) {
  // The worker's questions are asked as message boxes whatever the output
  // mode was, which is put back after each.
  CTX& ctx = app.Context();
  wuSetMsgOut(ctx, MSGOUT_SILENT, nullptr);
  WORKSTATUS status;
  status.askInDialog.store(1);
  constexpr int kRounds = 1000;
  for (int round = 0; round < kRounds; ++round) boxes.answer(round % 3 ? IDYES : IDNO);
  platform::DialogResponder dialogs;
  dialogs.then<CTestStatus>([&](CTestStatus& dlg) {
    EXPECT_TRUE(PumpStatusUntil([&] { return !dlg.GetWidget()->isVisible(); }));
  });
  std::vector<int> answers;
  docRunWorker(*db, status, WORKER_BUSY, [&] {
    for (int round = 0; round < kRounds; ++round) answers.push_back(status.Ask(17208, round, 0));
  }, [&] { CTestStatus(status, app.Context(), 1).DoModal(); });
  ASSERT_EQ(answers.size(), static_cast<size_t>(kRounds));
  for (int round = 0; round < kRounds; ++round) EXPECT_EQ(answers[round], round % 3 ? IDYES : IDNO) << round;
  EXPECT_EQ(boxes.boxes().size(), static_cast<size_t>(kRounds));
  EXPECT_EQ(boxes.pending(), 0u);
  EXPECT_EQ(ctx.msgOutMode, MSGOUT_SILENT);
  wuSetMsgOut(ctx, MSGOUT_BOX, nullptr);
}

TEST_F(StatusDialog, StopAnsweredYesDuringTheLastUnitLetsItFinish) {
  WORKSTATUS status;
  status.total.store(100);
  std::atomic<bool> inLastUnit{false};
  platform::DialogResponder dialogs;
  dialogs.then<CTestStatus>([&](CTestStatus& dlg) {
    ASSERT_TRUE(PumpStatusUntil([&] { return inLastUnit.load(); }));
    boxes.answer(IDYES);
    platform::Press(dlg, IDC_STATUS_STOP);
    EXPECT_TRUE(PumpStatusUntil([&] { return !dlg.GetWidget()->isVisible(); }));
    EXPECT_EQ(dlg.GetDlgItemText(IDC_STATUS_PERCENT), "100");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_STATUS_COUNT), "100");
  });
  std::vector<int> units;
  docRunWorker(*db, status, WORKER_BUSY, [&] {
    for (int unit = 0; unit < 100; ++unit) {
      if (status.WaitWhilePaused()) return;
      if (unit == 99) {
        // The unit in work goes on whatever the user says meanwhile.
        inLastUnit = true;
        while (status.state.load() != WS_STOP) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      units.push_back(unit);
      status.Advance();
    }
  }, [&] { CTestStatus(status, app.Context()).DoModal(); });
  EXPECT_EQ(units.size(), 100u);
  EXPECT_EQ(status.processed.load(), 100u);
  EXPECT_EQ(status.state.load(), WS_STOP);
  EXPECT_EQ(status.interrupted.load(), 1);
}

TEST_F(StatusDialog, EscEnterAndTheCloseBoxAskAndNeverCloseTheDialog) {
  WORKSTATUS status;
  platform::DialogResponder dialogs;
  std::atomic<bool> release{false};
  dialogs.then<CTestStatus>([&](CTestStatus& dlg) {
    QWidget* widget = dlg.GetWidget();
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Esc", [&] { QTest::keyClick(widget, Qt::Key_Escape); }},
        {"Enter", [&] { QTest::keyClick(widget, Qt::Key_Return); }},
        {"close box", [&] { widget->close(); }},
    };
    for (const auto& [name, press] : ways) {
      const size_t asked = boxes.boxes().size();
      boxes.answer(IDNO);
      press();
      QApplication::processEvents();
      ASSERT_EQ(boxes.boxes().size(), asked + 1) << name;
      EXPECT_EQ(boxes.boxes().back().text, "Processing interrupted by user. Stop processing?") << name;
      EXPECT_TRUE(widget->isVisible()) << name;
      EXPECT_EQ(status.state.load(), WS_RUNNING) << name;
    }
    release = true;
    EXPECT_TRUE(PumpStatusUntil([&] { return !widget->isVisible(); }));
  });
  docRunWorker(*db, status, WORKER_BUSY, [&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }, [&] { CTestStatus(status, app.Context()).DoModal(); });
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(status.interrupted.load(), 0);
}

TEST_F(StatusDialog, AnEmptyRunClosesAtItsFirstTickShowingNothingDone) {
  // No units at all (a total of 0): the worker is done before the dialog's
  // first tick, which shows 0 and ends the dialog.
  WORKSTATUS status;
  status.Finish();
  CTestStatus dlg(status, app.Context());
  platform::DialogResponder dialogs;
  QString percent, count;
  dialogs.then<CTestStatus>([&](CTestStatus& shown) {
    EXPECT_TRUE(PumpStatusUntil([&] { return !shown.GetWidget()->isVisible(); }));
    percent = shown.GetDlgItemText(IDC_STATUS_PERCENT);
    count = shown.GetDlgItemText(IDC_STATUS_COUNT);
  });
  EXPECT_EQ(dlg.DoModal(), 1);
  EXPECT_EQ(dlg.ticks.size(), 1u);
  EXPECT_EQ(percent, "0");
  EXPECT_EQ(count, "0");
}

TEST_F(StatusDialog, TheWorkerEndingWhileTheStopQuestionIsOpenEndsTheDialogWhenItCloses) {
  WORKSTATUS status;
  status.total.store(10);
  platform::DialogResponder dialogs;
  bool visibleAfterQuestion = true;
  dialogs.then<CTestStatus>([&](CTestStatus& dlg) {
    // While the question is up the worker runs out of units and ends.
    dlg.onStopConfirmed = [&] {
      while (!status.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    boxes.answer(IDYES);
    platform::Press(dlg, IDC_STATUS_STOP);
    visibleAfterQuestion = dlg.GetWidget()->isVisible();
  });
  docRunWorker(*db, status, WORKER_BUSY, [&] {
    while (status.state.load() != WS_PAUSED) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int unit = 0; unit < 10; ++unit) status.Advance();  // the last units, before the pause is seen
  }, [&] { CTestStatus(status, app.Context()).DoModal(); });
  EXPECT_FALSE(visibleAfterQuestion) << "the dialog waited for a tick";
  EXPECT_EQ(status.state.load(), WS_STOP);
  EXPECT_EQ(status.processed.load(), 10u);
}

TEST_F(StatusDialog, ADialogOfItsOwnIntervalTicksEvery250Milliseconds) {
  WORKSTATUS status;
  platform::DialogResponder dialogs;
  std::vector<qint64> ticks;
  dialogs.then<CTestStatus>([&](CTestStatus& dlg) {
    EXPECT_TRUE(PumpStatusUntil([&] { return !dlg.GetWidget()->isVisible(); }));
    ticks = dlg.ticks;
  });
  Options().StatusCheckInterval = 1000;
  docRunWorker(*db, status, WORKER_BUSY, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); },
               [&] { CTestStatus(status, app.Context(), 250).DoModal(); });
  // Four or five ticks in 1.1 s (never the one a second of the option).
  ASSERT_GE(ticks.size(), 4u);
  EXPECT_LE(ticks.size(), 6u);
  EXPECT_GE(ticks.front(), 200);
  for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i] - ticks[i - 1], 200) << i;
}

// What batch modify's worker saw of the context (a worker is a plain
// function there).
Seen g_batchSeen;
std::atomic<bool>* g_dialogShown = nullptr;
int WatchingBatchWorker(BATCHMODDESC* desc) {
  while (!g_dialogShown->load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  g_batchSeen = Look(*desc->context);
  return 0;
}

TEST_F(WorkerRunner, TheProgramsRunsMarkTheContextOnlyWhileTheyRun) {
  platform::DialogResponder dialogs;
  std::atomic<bool> shown{false};
  auto closes = [&](CWorkStatusDlg& dlg) {
    shown = true;
    EXPECT_TRUE(PumpStatusUntil([&] { return !dlg.GetWidget()->isVisible(); }));
  };

  // Batch modify: busy, run mode 'B' and the abort flag.
  BATCHMODDESC desc;
  desc.context = db;
  g_dialogShown = &shown;
  dialogs.then<CBatchModStatus>(closes);
  edtRunBatchModifyWorker(desc, UPDATE_RECORDS, WatchingBatchWorker);
  EXPECT_TRUE(g_batchSeen.busy);
  EXPECT_EQ(g_batchSeen.runMode, RUNMODE_BATCH);
  EXPECT_TRUE(g_batchSeen.abort);
  EXPECT_EQ(g_batchSeen.longRun, 0);
  ExpectCleared();

  // Batch delete's runner, the same marks.
  shown = false;
  Seen seen;
  WORKSTATUS record;
  CTestStatus status(record, app.Context());
  dialogs.then<CTestStatus>(closes);
  edtRunBatchWorker(*db, record, status, [&] {
    while (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    seen = Look(*db);
  });
  EXPECT_TRUE(seen.busy && seen.abort && seen.runMode == RUNMODE_BATCH);
  ExpectCleared();

  // A query: busy while it is evaluated, no dialog for a quick one.
  seen = {};
  docSetQueryEvaluator([&](CQEvalCtx* run) {
    seen = Look(*db);
    quDoQuery(run);
  });
  EXPECT_EQ(document->RunQuery("find (Title CT cats)", nullptr, true), 0);
  EXPECT_TRUE(seen.busy);
  EXPECT_EQ(seen.runMode, RUNMODE_INTERACTIVE);
  ExpectCleared();

  // Refresh Sets: its worker holds the context busy while the set's query runs.
  seen = {};
  auto set = rsNewRSet(*db, "find (Title CT dogs)", nullptr, nullptr, nullptr);
  TBOBJINFO info;
  info.name = "Dogs";
  info.flags = OBJF_PRIVATE;
  std::vector<uint8_t> data;
  ASSERT_EQ(set->EncodeSet(db->engPrimaryDBh()->Database().GetObjFile(info.flags), data), ST_OK);
  ASSERT_EQ(tbfSaveObject(*db->engPrimaryDBh(), OBJ_SET, info, data), 0);
  dialogs.then<CRefreshSetsDlg>([](CRefreshSetsDlg& dlg) {
    qobject_cast<QListWidget*>(dlg.GetDlgItem(3079)->GetWidget())->selectAll();
    platform::Press(dlg, IDOK);
  });
  dialogs.then<CRefreshSetsStatus>([](CRefreshSetsStatus& dlg) {
    EXPECT_TRUE(PumpStatusUntil([&] { return !dlg.IsWindowVisible(); }));
  });
  boxes.answer(IDOK);
  document->OnRefreshSets();
  docSetQueryEvaluator(nullptr);
  EXPECT_EQ(boxes.boxes().back().text.toStdString(), "Successfully refreshed 1 set out of a total of 1 request.");
  EXPECT_TRUE(seen.busy);
  ExpectCleared();

  // The report's sort: busy while it sorts.
  seen = {};
  document->OnFindAllRecords();
  document->OnDisplayDisplayReport();
  auto* report = dynamic_cast<CReportView*>(document->FindViewOfKind(KIND_REPORT));
  ASSERT_NE(report, nullptr);
  rptSetSortRunner([&](SORTSETCTX*) {
    seen = Look(*db);
    return int16_t{ST_OK};
  });
  SORTDESC byTitle;
  byTitle.kind = SORTK_FIELDS;
  byTitle.keyCount = 1;
  byTitle.keys[0] = SORTFLDID{2, 0, 0};
  report->ReportHelper().SortSetForReport(0, &byTitle);
  rptSetSortRunner({});
  EXPECT_TRUE(seen.busy);
  ExpectCleared();
  EXPECT_EQ(dialogs.pending(), 0u);
}

}  // namespace
