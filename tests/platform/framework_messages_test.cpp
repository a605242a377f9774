// Posted and sent messages, per-window timers, the application's message
// filter and idle time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>

#include "tests/platform/framework_fixture.h"

namespace fwtest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Received = MainFrame::Received;
using MessagesTest = WindowTree;

TEST_F(MessagesTest, PostedPrivateMessagesArriveOnceInOrderWithBothArguments) {
  // The arguments include a negative lParam and a wParam with all 32 low bits set, so a lost sign
  // or a narrowed value would show.
  main->PostMessage(WM_FV_CLOSEWINDOWKIND, 1, 147);
  main->PostMessage(WM_FV_CLOSEDOCUMENT, 2, -5);
  main->PostMessage(WM_FV_CLOSEWINDOWKIND, 0xFFFFFFFFu, 148);
  // Posting only queues the messages, so nothing has arrived before the pump.
  EXPECT_THAT(main->received, IsEmpty());
  PumpEvents();
  EXPECT_THAT(main->received, ElementsAre(Received{WM_FV_CLOSEWINDOWKIND, 1, 147},
                                          Received{WM_FV_CLOSEDOCUMENT, 2, -5},
                                          Received{WM_FV_CLOSEWINDOWKIND, 0xFFFFFFFFu, 148}));
  // A second pump shows that messages already delivered do not come again.
  PumpEvents();
  EXPECT_EQ(main->received.size(), 3u);
}

TEST_F(MessagesTest, SentMessageIsHandledAtOnceAndAnswers) {
  // There is no pump here, so the handler must have run inside the call. It answers twice the
  // lParam, hence 42.
  EXPECT_EQ(main->SendMessage(WM_FV_CLOSEWINDOWKIND, 0, 21), 42);
  EXPECT_THAT(main->received, ElementsAre(Received{WM_FV_CLOSEWINDOWKIND, 0, 21}));
  EXPECT_EQ(main->SendMessage(WM_FV_SIZECHANGED), 0) << "a message nobody maps";
}

TEST_F(MessagesTest, MessagesPostedToADestroyedWindowAreDropped) {
  // This message is queued while the window still exists, the next is refused after its
  // destruction. Neither may reach the log.
  child->PostMessage(WM_COMMAND, kChildCmd);
  child->DestroyWindow();
  EXPECT_FALSE(child->PostMessage(WM_COMMAND, kChildCmd));
  PumpEvents();
  EXPECT_THAT(Log(), IsEmpty());
}

TEST_F(MessagesTest, TimerKilledInItsOwnHandlerFiresOnce) {
  ASSERT_EQ(main->SetTimer(7, 0), 7u);
  ASSERT_EQ(main->SetTimer(8, 0), 8u);
  // The loop gives timer 7 several chances to fire again, as it ends only when timer 8 has fired
  // three times. The limit of 50 rounds keeps a broken timer from hanging the test.
  for (int i = 0; i < 50 && std::count(main->timers.begin(), main->timers.end(), 8) < 3; ++i) {
    PumpEvents(1);
  }
  EXPECT_GE(std::count(main->timers.begin(), main->timers.end(), 8), 3) << "timer 8 repeats";
  EXPECT_EQ(std::count(main->timers.begin(), main->timers.end(), 7), 1);
  EXPECT_TRUE(main->KillTimer(8));
  EXPECT_FALSE(main->KillTimer(7)) << "already killed";
  // The count is taken after both timers are dead, so any growth during the pump would be a late
  // firing.
  const size_t fired = main->timers.size();
  PumpEvents();
  EXPECT_EQ(main->timers.size(), fired);
}

TEST_F(MessagesTest, FilterSeesPostedTimerAndKeyMessagesFirstAndCanSwallowThem) {
  app.swallow = [](const MSG& msg) {
    return (msg.message == WM_KEYDOWN && msg.wParam == Qt::Key_X) ||
           (msg.message == WM_FV_CLOSEDOCUMENT);
  };
  view->GetWidget()->setFocus();
  // Messages from setup and from the focus change are dropped here, so the counts below cover only
  // this test's input.
  app.seen.clear();

  main->PostMessage(WM_FV_CLOSEWINDOWKIND, 1, 2);
  main->PostMessage(WM_FV_CLOSEDOCUMENT, 3, 4);
  main->SetTimer(9, 0);
  // A single round lets the zero-interval timer fire once. It is killed before more rounds could
  // repeat it.
  PumpEvents(1);
  main->KillTimer(9);
  QTest::keyClick(view->GetWidget(), Qt::Key_X);
  QTest::keyClick(view->GetWidget(), Qt::Key_Y);
  PumpEvents();

  EXPECT_THAT(main->received, ElementsAre(Received{WM_FV_CLOSEWINDOWKIND, 1, 2}));
  EXPECT_EQ(std::count(main->timers.begin(), main->timers.end(), 9), 1);
  EXPECT_THAT(view->keys, ElementsAre(Qt::Key_Y)) << "X was swallowed";
  EXPECT_THAT(app.seen, Contains(WM_TIMER));
  // X and Y make two, since the filter records a message before deciding to swallow it.
  EXPECT_EQ(std::count(app.seen.begin(), app.seen.end(), UINT(WM_KEYDOWN)), 2)
      << "each key press is seen once";
  EXPECT_EQ(std::count(app.seen.begin(), app.seen.end(), UINT(WM_FV_CLOSEDOCUMENT)), 1);
}

TEST_F(MessagesTest, KeyIgnoredByAChildIsSeenOnce) {
  // The key goes to a plain widget inside the view, which ignores it; Qt
  // then hands the same event to the view.
  auto* inner = new QWidget(view->GetWidget());
  inner->setFocusPolicy(Qt::StrongFocus);
  inner->show();
  inner->setFocus();
  app.seen.clear();
  QTest::keyClick(inner, Qt::Key_Z);
  EXPECT_THAT(view->keys, ElementsAre(Qt::Key_Z));
  // Two widgets receive the key, but it is one event, so the filter may count it once only.
  EXPECT_EQ(std::count(app.seen.begin(), app.seen.end(), UINT(WM_KEYDOWN)), 1);
}

TEST_F(MessagesTest, IdleRunsAgainWhileItAsksAndAgainAfterNewInput) {
  app.idleWanted = 3;
  main->PostMessage(WM_FV_SHOWIDLETEXT);
  PumpEvents();
  // The first message and pump use up idle work left from setup, so the next counts start from a
  // settled state.
  app.idleCounts.clear();

  main->PostMessage(WM_FV_SHOWIDLETEXT);
  // Twenty rounds leave room for all four idle calls: 0, 1 and 2 are below idleWanted and ask for
  // more, 3 does not.
  PumpEvents(20);
  EXPECT_THAT(app.idleCounts, ElementsAre(0, 1, 2, 3)) << "stops once it answers false";

  app.idleCounts.clear();
  PumpEvents(20);
  EXPECT_THAT(app.idleCounts, IsEmpty()) << "no new input, no idle";

  QTest::keyClick(view->GetWidget(), Qt::Key_A);
  PumpEvents(20);
  // The key press starts a new idle series, so the count begins again at 0.
  EXPECT_THAT(app.idleCounts, ElementsAre(0, 1, 2, 3));
}

}  // namespace
}  // namespace fwtest
