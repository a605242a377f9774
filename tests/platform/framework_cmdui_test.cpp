// Update handlers: menu items are updated when their menu is about to show,
// toolbar buttons and status-bar panes at idle; choosing an item posts its
// command once; a command its update handler disables is not carried out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_items.h"
#include "tests/platform/framework_fixture.h"

namespace fwtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using framework::AddCommand;

class CmdUITest : public WindowTree {
 protected:
  // Opens the menu as the user would (its update runs before it shows), then
  // closes it again.
  static void OpenAndClose(QMenu* menu) {
    // popup returns at once, where exec would wait for the user. The update has run by then, so
    // the menu can be closed straight away.
    menu->popup(QPoint(10, 10));
    menu->close();
  }
};

TEST_F(CmdUITest, MenuItemsAreUpdatedWhenTheMenuIsAboutToShow) {
  QMenu* edit = main->GetMenuBar()->addMenu("&Edit");
  QAction* disabled = AddCommand(edit, kDisabledCmd, "&Disabled");
  QAction* renamed = AddCommand(edit, kRenamedCmd, "Show &Margin Area");
  QAction* nobody = AddCommand(edit, kNobodyCmd, "&Nobody");
  QAction* app = AddCommand(edit, kAppCmd, "&Application");
  edit->addSeparator();
  QAction* plain = edit->addAction("No command");
  // Every item starts enabled, so one found disabled later was disabled by the update.
  for (QAction* a : {disabled, renamed, nobody, app, plain}) ASSERT_TRUE(a->isEnabled());

  OpenAndClose(edit);

  EXPECT_FALSE(disabled->isEnabled());
  EXPECT_TRUE(disabled->isChecked());
  // The handler replaces the whole text, so "Show" turns into "Hide" while the mnemonic stays on
  // the M.
  EXPECT_EQ(renamed->text(), "Hide &Margin Area");
  EXPECT_TRUE(renamed->isChecked());
  EXPECT_TRUE(renamed->isEnabled()) << "handled by the document";
  EXPECT_FALSE(nobody->isEnabled()) << "nobody handles it";
  EXPECT_TRUE(app->isEnabled()) << "handled by the application, without an update handler";
  EXPECT_TRUE(plain->isEnabled()) << "an item without a command is left alone";

  // The state follows the route: with no active view the view's handlers
  // no longer apply.
  child->SetActiveView(nullptr);
  // Items keep their state until their menu opens again, so a second opening is needed for the
  // missing view to show.
  OpenAndClose(edit);
  EXPECT_FALSE(disabled->isEnabled()) << "nobody handles it now";
  // This item tells the two openings apart: it was enabled after the first one, while the item
  // above was disabled both times.
  EXPECT_FALSE(renamed->isEnabled());
}

TEST_F(CmdUITest, SubmenuItemsAreUpdatedWhenTheSubmenuShows) {
  QMenu* edit = main->GetMenuBar()->addMenu("&Edit");
  QMenu* add = edit->addMenu("&Add");
  QAction* nested = AddCommand(add, kDisabledCmd, "&Disabled");
  // The parent menu opens first and must leave the nested item alone; the item changes only when
  // its own popup opens.
  OpenAndClose(edit);
  EXPECT_TRUE(nested->isEnabled()) << "only the popup that shows is updated";
  OpenAndClose(add);
  EXPECT_FALSE(nested->isEnabled());
}

TEST_F(CmdUITest, ContextMenuIsUpdatedThroughItsOwnerBeforeItShows) {
  QMenu menu;
  QAction* disabled = AddCommand(&menu, kDisabledCmd, "&Disabled");
  QAction* nobody = AddCommand(&menu, kNobodyCmd, "&Nobody");
  QAction* childItem = AddCommand(&menu, kChildCmd, "&Child");
  bool updatedWhenShown = false;
  // Queued beforehand because TrackPopupMenu does not return until the menu is closed. The timer
  // fires while the menu is up, notes the item states in the flag and closes it; without the close
  // the test would hang.
  QTimer::singleShot(0, &menu, [&] {
    // The enabled child item shows that the update went through the frame that owns the menu, as
    // nobody else is asked to show it.
    updatedWhenShown = !disabled->isEnabled() && disabled->isChecked() && !nobody->isEnabled() &&
                       childItem->isEnabled();
    menu.close();
  });
  EXPECT_FALSE(child->TrackPopupMenu(&menu, QPoint(20, 20))) << "dismissed without a choice";
  EXPECT_TRUE(updatedWhenShown);
}

TEST_F(CmdUITest, ChoosingAnItemPostsItsCommandOnce) {
  QMenu* edit = main->GetMenuBar()->addMenu("&Edit");
  QAction* top = AddCommand(edit, kViewCmd, "&View");
  QMenu* add = edit->addMenu("&Add");
  QAction* nested = AddCommand(add, kMainCmd, "&Main");
  OpenAndClose(edit);  // connects the submenu

  // The menus are closed by now; trigger makes the choice without showing them.
  top->trigger();
  nested->trigger();
  EXPECT_THAT(Log(), IsEmpty()) << "the choice is posted, not carried out at once";
  PumpEvents();
  // ElementsAre fixes both order and number, so an item connected twice would show up as a
  // repeated entry.
  EXPECT_THAT(Log(), ElementsAre("view", "main frame"));
}

TEST_F(CmdUITest, CommandDisabledByItsUpdateHandlerIsNotCarriedOut) {
  // Posted directly, with no menu item or button involved, so the refusal has to come from the
  // handling of the command itself.
  main->PostMessage(WM_COMMAND, kDisabledCmd);
  PumpEvents();
  EXPECT_THAT(Log(), IsEmpty());
  // The main frame did receive the command: there is one record of it, with the flag false.
  EXPECT_THAT(main->commands, ElementsAre(std::make_pair(UINT(kDisabledCmd), false)));
}

TEST_F(CmdUITest, TheProgramsCommandRuleDisablesEverywhereAndRefuses) {
  QMenu* edit = main->GetMenuBar()->addMenu("&Edit");
  QAction* view = AddCommand(edit, kViewCmd, "&View");
  // The trailing underscore keeps this action from hiding the fixture's main, which is used just
  // below.
  QAction* main_ = AddCommand(edit, kMainCmd, "&Main");
  QAction* updateOnly = AddCommand(edit, kUpdateOnlyCmd, "&Update only");
  QToolBar* bar = main->GetMainWindow()->addToolBar("Main");
  QAction* button = bar->addAction("View");
  // Qt made this action without a command; the id ties it to kViewCmd so that the idle update
  // includes it.
  framework::SetCommandId(button, kViewCmd);

  // The rule refuses kViewCmd alone. The other ids pass it and are still judged by their handlers,
  // which is why the update-only item ends up disabled too.
  framework::SetCommandRule([](UINT id) { return id != kViewCmd; });
  OpenAndClose(edit);
  // The menu was updated by opening it, but the toolbar button changes only at idle, so both steps
  // are needed before the checks.
  main->PostMessage(WM_FV_SHOWIDLETEXT);  // idle follows
  PumpEvents();
  EXPECT_FALSE(view->isEnabled()) << "refused by the rule though the view handles it";
  EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(main_->isEnabled());
  EXPECT_FALSE(updateOnly->isEnabled()) << "enabled by its update handler, but nobody would carry it out";
  main->PostMessage(WM_COMMAND, kViewCmd);
  PumpEvents();
  EXPECT_THAT(Log(), IsEmpty()) << "a refused command is not carried out";

  // An empty function lifts the rule. It is set through a free function and not on a window of
  // this fixture, so it should not be left in place for later tests.
  framework::SetCommandRule({});
  OpenAndClose(edit);
  EXPECT_TRUE(view->isEnabled());
  main->PostMessage(WM_COMMAND, kViewCmd);
  PumpEvents();
  // Just one entry: the command refused earlier was dropped, not held back until the rule was
  // lifted.
  EXPECT_THAT(Log(), ElementsAre("view"));
}

TEST_F(CmdUITest, ToolbarButtonsAndStatusPanesAreUpdatedAtIdle) {
  QToolBar* mainBar = main->GetMainWindow()->addToolBar("Main");
  QAction* viewButton = mainBar->addAction("Disabled");
  framework::SetCommandId(viewButton, kDisabledCmd);
  QAction* appButton = mainBar->addAction("Application");
  framework::SetCommandId(appButton, kAppCmd);
  // A child frame's toolbar routes through that child frame, also when
  // another child frame is the active one.
  QToolBar* childBar = child->GetMainWindow()->addToolBar("Child");
  QAction* childButton = childBar->addAction("Child");
  framework::SetCommandId(childButton, kChildCmd);
  QAction* nobody = childBar->addAction("Nobody");
  framework::SetCommandId(nobody, kNobodyCmd);

  // Plain labels serve as panes; the command id is what makes the idle update treat them as such.
  auto* ovr = new QLabel("OVR");
  framework::SetCommandId(ovr, kPaneCmd);
  auto* cap = new QLabel("CAP");
  framework::SetCommandId(cap, kNobodyCmd);
  main->GetMainWindow()->statusBar()->addPermanentWidget(ovr);
  main->GetMainWindow()->statusBar()->addPermanentWidget(cap);

  auto* other = new ChildFrame;
  ASSERT_TRUE(other->LoadFrame(153, main));
  // With this frame active, the view in the other child frame is off the main frame's route, while
  // that child's own toolbar still goes through its frame.
  other->MDIActivate();
  main->PostMessage(WM_FV_SHOWIDLETEXT);  // any message: idle follows
  PumpEvents();

  EXPECT_FALSE(viewButton->isEnabled()) << "the view is not on the route";
  EXPECT_TRUE(appButton->isEnabled());
  EXPECT_TRUE(childButton->isEnabled());
  EXPECT_FALSE(nobody->isEnabled());
  EXPECT_FALSE(ovr->isEnabled());
  EXPECT_EQ(ovr->text(), "OVR");
  // The toolbar button with the same kNobodyCmd is disabled above, but a pane that nobody updates
  // keeps its state.
  EXPECT_TRUE(cap->isEnabled()) << "panes without an update handler stay as they are";

  child->MDIActivate();
  main->PostMessage(WM_FV_SHOWIDLETEXT);
  PumpEvents();
  // Disabled in both rounds, first for want of a handler and now by the handler itself. Only the
  // check mark on the next line tells the two cases apart.
  EXPECT_FALSE(viewButton->isEnabled());
  EXPECT_TRUE(viewButton->isChecked()) << "the view's update handler ran";
}

}  // namespace
}  // namespace fwtest
