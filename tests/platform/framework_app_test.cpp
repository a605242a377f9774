// The application's run: start, message loop, and an orderly end when the
// main window goes, on request, or on SIGTERM.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <csignal>

#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/win_app.h"
#include "tests/platform/framework_fixture.h"

namespace fwtest {
namespace {

class LifecycleApp : public CWinApp {
 public:
  // What happens once the loop runs.
  std::function<void()> whenRunning;
  bool startUp = true;
  int exits = 0;

  bool InitInstance() override {
    auto* frame = new CMDIFrameWnd;
    if (!frame->LoadFrame(128)) return false;
    m_pMainWnd = frame;
    if (whenRunning) QTimer::singleShot(0, whenRunning);
    return startUp;
  }
  int ExitInstance() override {
    ++exits;
    return CWinApp::ExitInstance() + 40;
  }
};

TEST(AppRun, EndsWhenTheMainWindowCloses) {
  LifecycleApp app;
  app.whenRunning = [&app] { app.m_pMainWnd->PostMessage(WM_CLOSE); };
  EXPECT_EQ(AfxWinMain(app), 40);
  EXPECT_EQ(app.exits, 1);
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST(AppRun, EndsWithTheCodeGivenToQuit) {
  LifecycleApp app;
  app.whenRunning = [] { AfxPostQuitMessage(2); };
  EXPECT_EQ(AfxWinMain(app), 42);
  ASSERT_NE(app.m_pMainWnd, nullptr);
  app.m_pMainWnd->DestroyWindow();
  PumpEvents();
}

TEST(AppRun, QuitBeforeTheLoopLeavesOtherLoopsAloneAndEndsTheLoopAtOnce) {
  LifecycleApp app;
  ASSERT_TRUE(app.InitInstance());
  AfxPostQuitMessage(3);
  PumpEvents();
  // A modal loop (a dialog, a menu) meanwhile runs as usual.
  QEventLoop modal;
  QTimer::singleShot(0, &modal, [&modal] { modal.exit(5); });
  EXPECT_EQ(modal.exec(), 5);
  // Should the early quit be lost, this one ends the loop instead of a hang.
  QTimer::singleShot(0, [] { AfxPostQuitMessage(9); });
  EXPECT_EQ(app.Run(), 43);
  app.m_pMainWnd->DestroyWindow();
  PumpEvents();
}

TEST(AppRun, SigtermClosesTheMainWindowInOrder) {
  LifecycleApp app;
  app.whenRunning = [] { std::raise(SIGTERM); };
  EXPECT_EQ(AfxWinMain(app), 40);
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
  struct sigaction now = {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "the handler lives only as long as the loop";
}

TEST(AppRun, FailedStartEndsWithoutRunningTheLoop) {
  LifecycleApp app;
  app.startUp = false;
  EXPECT_EQ(AfxWinMain(app), 40);  // returns at once: no loop runs
  EXPECT_EQ(app.exits, 1);
  EXPECT_EQ(AfxGetMainWnd(), nullptr) << "the main window is destroyed";
  PumpEvents();
}

}  // namespace
}  // namespace fwtest
