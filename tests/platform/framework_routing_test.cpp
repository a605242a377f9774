// Command routing: a command posted to the main frame goes to the active
// view, its document, its child frame, the main frame, the application and
// last the current document; the first that handles it ends the route.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QMdiArea>

#include "tests/platform/framework_fixture.h"

namespace fwtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using RoutingTest = WindowTree;

TEST_F(RoutingTest, PostedCommandReachesTheFirstHandlerOnTheRoute) {
  const struct {
    UINT id;
    const char* handledBy;  // "" for nobody
  } cases[] = {
      {kViewCmd, "view"},
      {kDocCmd, "document"},
      {kChildCmd, "child frame"},
      {kMainCmd, "main frame"},
      {kAppCmd, "application"},
      {kCurrentCmd, "current document"},
      {kViewAndDocCmd, "view"},
      {kAppAndCurrentCmd, "application"},
      {kNobodyCmd, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Log().clear();
    main->commands.clear();
    main->PostMessage(WM_COMMAND, c.id);
    EXPECT_THAT(Log(), IsEmpty()) << "a posted command waits for the event loop";
    PumpEvents();
    const std::string expected = c.handledBy;
    if (expected.empty()) {
      EXPECT_THAT(Log(), IsEmpty());
    } else {
      EXPECT_THAT(Log(), ElementsAre(expected));
    }
    // The frame's own OnCommand sees every command after routing, and
    // whether someone handled it.
    EXPECT_THAT(main->commands, ElementsAre(std::make_pair(c.id, !expected.empty())));
  }
}

TEST_F(RoutingTest, CommandRangeHandlerGetsTheId) {
  main->PostMessage(WM_COMMAND, kScriptFirst + 6);
  main->PostMessage(WM_COMMAND, kScriptLast);
  main->PostMessage(WM_COMMAND, kScriptLast + 1);
  PumpEvents();
  EXPECT_THAT(Log(), ElementsAre("script 33145", "script 33158"));
}

TEST_F(RoutingTest, CommandsFollowTheActiveChildFrame) {
  // A second child frame without a view: commands of the first one's view
  // no longer reach it, the frames beyond still answer.
  auto* other = new ChildFrame;
  ASSERT_TRUE(other->LoadFrame(153, main));
  other->MDIActivate();
  for (UINT id : {kViewCmd, kChildCmd, kAppCmd}) main->PostMessage(WM_COMMAND, id);
  PumpEvents();
  EXPECT_THAT(Log(), ElementsAre("child frame", "application"));

  Log().clear();
  child->MDIActivate();
  main->PostMessage(WM_COMMAND, kViewCmd);
  PumpEvents();
  EXPECT_THAT(Log(), ElementsAre("view"));
}

TEST_F(RoutingTest, DestroyedChildFrameLeavesTheRoute) {
  main->PostMessage(WM_COMMAND, kViewCmd);  // queued before the frame goes
  child->DestroyWindow();
  main->PostMessage(WM_COMMAND, kDocCmd);
  main->PostMessage(WM_COMMAND, kMainCmd);
  PumpEvents();
  EXPECT_THAT(Log(), ElementsAre("main frame"));
  EXPECT_THAT(doc.GetViews(), IsEmpty()) << "the view left its document when it was destroyed";
}

TEST_F(RoutingTest, ViewTakingTheFocusBecomesActive) {
  auto* second = new TestView;
  ASSERT_TRUE(second->Create(child));
  TestDoc otherDoc;
  otherDoc.AddView(second);
  second->ShowWindow(SW_SHOW);
  second->GetWidget()->setFocus();  // the focus change goes through the application
  PumpEvents();
  EXPECT_EQ(child->GetActiveView(), second);
  EXPECT_EQ(main->GetActiveDocument(), &otherDoc);
  second->DestroyWindow();
  PumpEvents();
  EXPECT_NE(child->GetActiveView(), second);
}

TEST_F(RoutingTest, DeletedCurrentDocumentLeavesTheRoute) {
  {
    CurrentDoc shortLived;
    app.SetCommandDocument(&shortLived);
  }
  EXPECT_EQ(app.GetCommandDocument(), nullptr);
  main->PostMessage(WM_COMMAND, kCurrentCmd);
  PumpEvents();
  EXPECT_THAT(Log(), IsEmpty());
}

TEST_F(RoutingTest, ClosingAChildWindowDestroysItsFrame) {
  QWidget* subWindow = child->GetWidget()->parentWidget();
  subWindow->close();  // as the close button of the child window does
  PumpEvents();
  EXPECT_EQ(main->MDIGetActive(), nullptr);
  EXPECT_TRUE(main->GetMdiArea()->subWindowList().isEmpty());
  main->PostMessage(WM_COMMAND, kChildCmd);
  PumpEvents();
  EXPECT_THAT(Log(), IsEmpty());
}

}  // namespace
}  // namespace fwtest
