// The program starts on the framework with its main frame and menu bar, and
// File > Exit ends it in order.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "app/application.h"
#include "app/frames/main_frame.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_items.h"

namespace {

QAction* FindCommand(QMenuBar* bar, UINT id) {
  for (QAction* top : bar->actions()) {
    if (!top->menu()) continue;
    for (QAction* item : top->menu()->actions()) {
      if (framework::GetCommandId(item) == id) return item;
    }
  }
  return nullptr;
}

TEST(Startup, MainFrameShowsAMenuBarAndFileExitEndsTheProgram) {
  CFvarTNGApp app;
  ASSERT_TRUE(app.InitInstance());
  auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->GetWidget()->isVisible());
  QAction* exit = FindCommand(frame->GetMenuBar(), ID_APP_EXIT);
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->text(), "E&xit\tAlt+F4");

  // Chosen from the menu once the loop runs: routed to the application,
  // which closes the main frame, which ends the loop.
  QTimer::singleShot(0, exit, &QAction::trigger);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

}  // namespace
