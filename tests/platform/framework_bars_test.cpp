// Toolbars and the status bar: show and hide toggles with their check
// marks, idle updates, fly-by prompts and tooltips, and the bar state kept
// across a restart.
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_ids.h"
#include "tests/platform/docview_fixture.h"

namespace dvtest {
namespace {

// A child frame with a toolbar of its own.
class ToolChildFrame : public CMDIChildWnd {
 public:
  CToolBar m_wndToolBar;

 protected:
  int OnCreate() {
    if (CMDIChildWnd::OnCreate() == -1) return -1;
    static const UINT buttons[] = {kRecordNext};
    // SetButtons runs only if the toolbar was created. Either failure gives -1, which makes the
    // creation of the frame fail.
    return m_wndToolBar.Create(this) && m_wndToolBar.SetButtons(buttons, 1) ? 0 : -1;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ToolChildFrame, CMDIChildWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

QAction* Button(CToolBar& bar, UINT id) { return bar.GetToolBarCtrl()->actions().at(bar.CommandToIndex(id)); }

// sendEvent delivers before it returns, so the prompt can be checked on the next line, wherever
// the real pointer is.
void Hover(QWidget* widget, bool enter) {
  QEvent event(enter ? QEvent::Enter : QEvent::Leave);
  QCoreApplication::sendEvent(widget, &event);
}

class BarsTest : public DocViewTest {
 protected:
  // Pane 0 is the one MainFrame::OnCreate sets up with ID_SEPARATOR.
  QString MessagePane() const { return main->m_wndStatusBar.GetPaneText(0); }
  // The View popup with the two bar toggles, updated as when it opens.
  QMenu* UpdatedViewMenu() {
    // The menu is built on the first call only. Later calls update the same popup, so a QMenu
    // pointer taken earlier in a test stays good.
    if (!view) {
      main->m_hMenuDefault =
          MakeMenu(main->GetMenuBar(), {{"&View", {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}}, {"&Record", {kRecordNext}}});
      main->ShowDefaultMenu();
      // The View popup is first and Record last in the list above; the prompt test relies on that
      // order when it takes back().
      view = main->m_hMenuDefault->actions().front()->menu();
    }
    main->UpdateMenuCmdUI(view);
    return view;
  }
  QMenu* view = nullptr;
};

TEST_F(BarsTest, ToggleCommandsShowAndHideTheBarsWithCheckMarks) {
  QMenu* menu = UpdatedViewMenu();
  EXPECT_TRUE(menu->actions()[0]->isChecked());
  EXPECT_TRUE(menu->actions()[1]->isChecked());

  // SendMessage carries the command out before it returns, so the visibility can be checked
  // without pumping events.
  main->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
  EXPECT_FALSE(main->m_wndStatusBar.IsVisible());
  EXPECT_TRUE(main->m_wndToolBar.IsVisible());
  // Check marks are refreshed by an update, not by the toggle itself, so the menu must be updated
  // before they are read again.
  UpdatedViewMenu();
  EXPECT_TRUE(menu->actions()[0]->isChecked());
  EXPECT_FALSE(menu->actions()[1]->isChecked());

  // With a child frame active that has a toolbar of its own, View > Toolbar
  // is the child's; View > Status Bar still reaches the main frame's.
  app->AddDocTemplate(new CMultiDocTemplate(131, RUNTIME_CLASS(TextDoc), RUNTIME_CLASS(ToolChildFrame),
                                            RUNTIME_CLASS(DisplayView)));
  CDocument* document = app->OpenDocumentFile("/tb/boats.cba");
  // The document already has a window from OpenDocumentFile; this adds a second one on it. The
  // cast gives null both for a failed creation and for a frame of another class.
  auto* child = dynamic_cast<ToolChildFrame*>(OpenWindow(131, document));
  ASSERT_NE(child, nullptr);
  main->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  EXPECT_FALSE(child->m_wndToolBar.IsVisible());
  EXPECT_TRUE(main->m_wndToolBar.IsVisible());
  // The second toggle of the status bar in this test: hidden above, it becomes visible again.
  main->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
  EXPECT_TRUE(main->m_wndStatusBar.IsVisible());
  UpdatedViewMenu();
  EXPECT_FALSE(menu->actions()[0]->isChecked()) << "the child's toolbar";
  EXPECT_TRUE(menu->actions()[1]->isChecked()) << "the main frame's status bar";
}

TEST_F(BarsTest, IdleUpdatesTheButtonsAndPanes) {
  CStatusBar& status = main->m_wndStatusBar;
  ASSERT_EQ(status.GetCount(), 3);
  EXPECT_EQ(status.GetItemID(1), UINT(kOverIndicator));
  EXPECT_EQ(status.CommandToIndex(ID_INDICATOR_CAPS), 2);
  EXPECT_EQ(status.GetPaneText(1), "0 Updates Pending") << "an indicator pane starts with its string";
  UINT id = 0;
  UINT style = 0;
  int width = 0;
  status.GetPaneInfo(1, id, style, width);
  // The expected width is measured in the status bar's own font, since a fixed number would depend
  // on the machine. The pane's rectangle may be wider than its text, hence the looser check below.
  EXPECT_EQ(width, QFontMetrics(status.GetStatusBarCtrl()->font()).horizontalAdvance("0 Updates Pending"));
  EXPECT_GE(status.GetItemRect(1).width(), width);

  // No document is open yet, so there is no view to handle kRecordNext and the idle update
  // disables its button.
  app->OnIdle(0);
  EXPECT_FALSE(Button(main->m_wndToolBar, kRecordNext)->isEnabled()) << "no window handles it";
  // Relies on the labels being found in pane order: index 2 is the ID_INDICATOR_CAPS pane.
  EXPECT_FALSE(status.GetStatusBarCtrl()->findChildren<QLabel*>()[2]->isEnabled()) << "lock keys are blank";

  app->OpenDocumentFile("/tb/boats.cba");  // a query window: handles both commands
  PumpEvents();
  app->OnIdle(0);
  EXPECT_TRUE(Button(main->m_wndToolBar, kRecordNext)->isEnabled());
  EXPECT_TRUE(Button(main->m_wndToolBar, kQueryRun)->isEnabled());
  EXPECT_EQ(main->m_wndToolBar.GetItemID(1), UINT(ID_SEPARATOR));
}

TEST_F(BarsTest, FlyByPromptsReachTheStatusBar) {
  EXPECT_EQ(MessagePane(), "Ready") << "the idle text once the frame is made";

  // Called for its side effect: it builds the default menu whose Record popup is used next.
  UpdatedViewMenu();
  QMenu* record = main->m_hMenuDefault->actions().back()->menu();
  // The signals are emitted by hand in place of a pointer moving over an open menu; hovered sets
  // the prompt and aboutToHide brings back the idle text.
  emit record->hovered(record->actions().front());
  EXPECT_EQ(MessagePane(), "Go to the next record in the set");
  emit record->aboutToHide();
  EXPECT_EQ(MessagePane(), "Ready");

  QAction* next = Button(main->m_wndToolBar, kRecordNext);
  // The string of kRecordNext is split at its newline: "Go to the next record in the set" is the
  // prompt, "Next Record" the tooltip.
  EXPECT_EQ(next->toolTip(), "Next Record");
  // Enter and leave events go to widgets, so the button that the toolbar made for the action is
  // needed here.
  QWidget* button = main->m_wndToolBar.GetToolBarCtrl()->widgetForAction(next);
  Hover(button, true);
  EXPECT_EQ(MessagePane(), "Go to the next record in the set");
  Hover(button, false);
  EXPECT_EQ(MessagePane(), "Ready");

  // A child frame's toolbar shows its prompts in the main frame's status bar.
  app->AddDocTemplate(new CMultiDocTemplate(131, RUNTIME_CLASS(TextDoc), RUNTIME_CLASS(ToolChildFrame),
                                            RUNTIME_CLASS(DisplayView)));
  auto* child = dynamic_cast<ToolChildFrame*>(OpenWindow(131, app->OpenDocumentFile("/tb/boats.cba")));
  ASSERT_NE(child, nullptr);
  Hover(child->m_wndToolBar.GetToolBarCtrl()->widgetForAction(Button(child->m_wndToolBar, kRecordNext)), true);
  EXPECT_EQ(MessagePane(), "Go to the next record in the set");

  main->SetMessageText(QStringLiteral("Sorting..."));
  EXPECT_EQ(MessagePane(), "Sorting...");
  // Given an id instead of a text, the call looks the string up and shows the part before the
  // newline: "Run the query\nExecute Query" becomes "Run the query".
  main->SetMessageText(kQueryRun);
  EXPECT_EQ(MessagePane(), "Run the query");
}

// Two App objects with the same profile name stand for two runs of the program, so the second
// finds the settings of the first. The fixture is not used because it holds just one App; the
// string table is therefore installed here, ahead of both.
TEST(BarStateRestart, BarsComeBackAsTheyWereLeft) {
  StringTable strings;
  {
    App app("BarStateRestart");
    MainFrame* main = app.MakeMainFrame();
    PumpEvents();
    main->GetMainWindow()->addToolBar(Qt::LeftToolBarArea, main->m_wndToolBar.GetToolBarCtrl());
    main->ShowControlBar(&main->m_wndStatusBar, false);
    // This key holds the toolbar at the left and visible, with the status bar hidden. The second
    // key, saved after the next change, has both bars hidden.
    main->SaveBarState("BarState\\BarIDMain");
    main->ShowControlBar(&main->m_wndToolBar, false);
    main->SaveBarState("BarState\\BarID130");
    main->DestroyWindow();
    PumpEvents();
  }
  App app("BarStateRestart");
  MainFrame* main = app.MakeMainFrame();
  PumpEvents();
  QMainWindow* window = main->GetMainWindow();
  // A new frame starts with its toolbar at the top, so finding it at the left after loading proves
  // that the saved state was applied.
  EXPECT_EQ(window->toolBarArea(main->m_wndToolBar.GetToolBarCtrl()), Qt::TopToolBarArea);
  main->LoadBarState("BarState\\BarIDMain");
  EXPECT_EQ(window->toolBarArea(main->m_wndToolBar.GetToolBarCtrl()), Qt::LeftToolBarArea);
  EXPECT_TRUE(main->m_wndToolBar.IsVisible());
  EXPECT_FALSE(main->m_wndStatusBar.IsVisible());
  main->LoadBarState("BarState\\BarID130");
  EXPECT_FALSE(main->m_wndToolBar.IsVisible()) << "each key keeps its own state";
  // Both saved states hide the status bar. Showing it first makes it noticeable if loading the
  // unknown key applied one of them.
  main->ShowControlBar(&main->m_wndStatusBar, true);
  main->LoadBarState("BarState\\NeverSaved");
  EXPECT_TRUE(main->m_wndStatusBar.IsVisible()) << "a missing state changes nothing";
  main->DestroyWindow();
  PumpEvents();
}

}  // namespace
}  // namespace dvtest
