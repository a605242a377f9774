// The status dialog's base and the worker runner, on an open textbase with
// the dialog and message-box responders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/strings.h"
#include "engine/worker.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/messages.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/work_status_dlg.h"

namespace {

// Runs the event loop until done() holds or ten seconds have passed. The last check is returned,
// so a condition that never comes true gives false and a failed expectation instead of a test that
// hangs.
template <class F>
bool PumpUntil(F done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// A member of the family with nothing of its own but the Stop hook, on the
// batch delete status template (1001, 1007, 3085, 3088).
class CTestStatus : public CWorkStatusDlg {
 public:
  CTestStatus(WORKSTATUS& status, CTX& ctx) : CWorkStatusDlg(2576, status, ctx) { SetCheckInterval(10); }
  int stopHooks = 0;

 protected:
  void OnStopConfirmed() override { ++stopHooks; }
};

// What the context showed while the work ran.
struct Seen {
  bool busy = false;
  uint8_t runMode = 0;
  bool abort = false;
  uint8_t longRun = 0;
};

// The braces fill Seen by position, so the order here must follow the order of its fields. The
// tests call this inside the work, since the runner has put the values back by the time it
// returns.
Seen Look(CDBCtx& db) { return {db.IsBusy(), db.runMode, db.TestAbortFlag(), db.longRun}; }

// The delayed dialog flag is left out, so a run with these flags does not depend on how long its
// work takes.
constexpr unsigned kAll = WORKER_BUSY | WORKER_BATCH | WORKER_ABORT | WORKER_LONG_RUN;

class WorkStatus : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    document = Open();
    ASSERT_NE(document, nullptr);
    db = document->GetDBCtx();
  }
  // The same four values that Look reads, expected at rest; call it only after docRunWorker has
  // returned or thrown.
  void ExpectCleared() {
    EXPECT_FALSE(db->IsBusy());
    EXPECT_EQ(db->runMode, RUNMODE_INTERACTIVE);
    EXPECT_FALSE(db->TestAbortFlag());
    EXPECT_EQ(db->longRun, 0);
  }
  CFvarTNGDoc* document = nullptr;
  CDBCtx* db = nullptr;
};

TEST_F(WorkStatus, PercentIsClampedAndTruncated) {
  // Truncation shows at 0.999, which gives 99 and not 100, so 100 is kept for finished work. NaN
  // compares false with every bound and needs a result of its own, here 0.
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

TEST_F(WorkStatus, RunnerSetsWhatItWasAskedAndPutsItBackOnEveryPath) {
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
    // Nothing is queued for the path without a dialog, as an unused handler would fail the
    // pending() check at the end of the round.
    if (path != kNoDialog)
      dialogs.then<CTestStatus>([&](CTestStatus& dlg) {
        // No button is pressed: the dialog has to close by itself once the work has ended, also
        // when it ended by an exception.
        EXPECT_TRUE(PumpUntil([&] { return !dlg.GetWidget()->isVisible(); }));
        finalCount = dlg.GetDlgItemText(3085).toStdString();
        // The throw comes in unit 2 before its Advance, so two of five units are counted: 2 / 5
        // gives 40 percent and a final count of 2.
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
    // The exception leaves the work on another thread and must reach the caller of docRunWorker
    // with its type kept.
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
      // The dialog returns 1 even when the work threw; only the exception tells the caller of the
      // failure.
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

TEST_F(WorkStatus, DialogOnlyAfterHalfASecondWhenDelayed) {
  platform::DialogResponder dialogs;
  {
    WORKSTATUS status;
    bool dialogRun = false;
    // The work takes 50 ms, well under the delay, so the dialog callback must not be called at
    // all.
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
    EXPECT_TRUE(PumpUntil([&] { return !dlg.GetWidget()->isVisible(); }));
  });
  docRunWorker(*db, status, WORKER_BUSY | WORKER_DELAYED_DIALOG,
               [] { std::this_thread::sleep_for(std::chrono::milliseconds(900)); },
               [&] { CTestStatus(status, app.Context()).DoModal(); });
  // The bound lies a little under the half second to allow for timer inaccuracy; the 900 ms of
  // work leave the dialog time to appear.
  EXPECT_GE(shownAt, 450);
  EXPECT_EQ(dialogs.pending(), 0u);
  ExpectCleared();
}

TEST_F(WorkStatus, OffTheUserInterfaceThreadTheWorkRunsInline) {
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
  // The main thread is blocked here and handles no events, so a run that needed a dialog could not
  // finish. The join also makes the plain variables written by the other thread readable below.
  outer.join();
  EXPECT_EQ(worker, caller);
  EXPECT_FALSE(dialogRun);
  EXPECT_TRUE(seen.busy);
  EXPECT_EQ(seen.longRun, 1);
  EXPECT_TRUE(status.Done());
  EXPECT_TRUE(dialogs.shown().empty());
  ExpectCleared();
}

TEST_F(WorkStatus, StopAsksAndTheHookRunsOnYes) {
  // No resumes the worker, Yes stops it after the unit in work; both leave
  // the dialog to the worker's done flag.
  WORKSTATUS status;
  status.total.store(100);
  platform::DialogResponder dialogs;
  int hooks = -1;
  dialogs.then<CTestStatus>([&](CTestStatus& dlg) {
    // Each answer is queued before the press, because the question is asked and answered within
    // it.
    boxes.answer(IDNO);
    platform::Press(dlg, IDC_STATUS_STOP);
    EXPECT_TRUE(dlg.GetWidget()->isVisible());
    EXPECT_EQ(status.state.load(), WS_RUNNING);
    boxes.answer(IDYES);
    platform::Press(dlg, IDC_STATUS_STOP);
    EXPECT_TRUE(PumpUntil([&] { return !dlg.GetWidget()->isVisible(); }));
    // Copied out because the dialog is a temporary that is gone once DoModal's statement ends.
    hooks = dlg.stopHooks;
  });
  std::vector<int> units;
  docRunWorker(*db, status, WORKER_BUSY, [&] {
    for (int unit = 0; unit < 100; ++unit) {
      // Asked before a unit starts, so a pause or stop never cuts a unit in half; true means stop.
      if (status.WaitWhilePaused()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      units.push_back(unit);
      status.Advance();
    }
  }, [&] { CTestStatus(status, app.Context()).DoModal(); });
  EXPECT_EQ(hooks, 1);
  EXPECT_EQ(status.state.load(), WS_STOP);
  EXPECT_EQ(status.interrupted.load(), 1);
  // A hundred units of 10 ms take at least a second, which leaves the stop ample time to come
  // before the last one.
  ASSERT_LT(units.size(), 100u);
  for (size_t i = 0; i < units.size(); ++i) EXPECT_EQ(units[i], static_cast<int>(i));  // no gap, no repeat
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "Processing interrupted by user. Stop processing?");
}

TEST_F(WorkStatus, TheDialogAsksTheWorkersQuestionsAndWritesEachAnswer) {
  // The worker's questions are asked as message boxes whatever the output
  // mode was, which is put back after each.
  CTX& ctx = app.Context();
  // Under this mode a question would show no box unless the dialog switched the mode itself, so
  // the box count below proves the switch.
  wuSetMsgOut(ctx, MSGOUT_SILENT, nullptr);
  WORKSTATUS status;
  status.askInDialog.store(1);
  constexpr int kRounds = 40;
  // Rounds 0, 3, 6 and so on get No, the others Yes. The uneven pattern reveals an answer that is
  // lost, repeated or handed to the next round.
  for (int round = 0; round < kRounds; ++round) boxes.answer(round % 3 ? IDYES : IDNO);
  platform::DialogResponder dialogs;
  dialogs.then<CTestStatus>([&](CTestStatus& dlg) {
    EXPECT_TRUE(PumpUntil([&] { return !dlg.GetWidget()->isVisible(); }));
  });
  std::vector<int> answers;
  docRunWorker(*db, status, WORKER_BUSY, [&] {
    // Ask returns only with the answer to its own question, so the rounds are strictly one after
    // another.
    for (int round = 0; round < kRounds; ++round) answers.push_back(status.Ask(17208, round, 0));
  }, [&] { CTestStatus(status, app.Context()).DoModal(); });
  ASSERT_EQ(answers.size(), static_cast<size_t>(kRounds));
  for (int round = 0; round < kRounds; ++round) EXPECT_EQ(answers[round], round % 3 ? IDYES : IDNO) << round;
  EXPECT_EQ(boxes.boxes().size(), static_cast<size_t>(kRounds));
  EXPECT_EQ(boxes.pending(), 0u);
  EXPECT_EQ(ctx.msgOutMode, MSGOUT_SILENT);
  wuSetMsgOut(ctx, MSGOUT_BOX, nullptr);
}

}  // namespace
