// MDI frames: arranging the child frames, the Window menu's list, the menu
// bar following the active child, maximising, and window placements.
#include <gmock/gmock.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

#include "platform/framework/command_ids.h"
#include "platform/framework/command_items.h"
#include "platform/framework/window_placement.h"
#include "tests/platform/docview_fixture.h"

namespace dvtest {
namespace {

using ::testing::ElementsAre;

// A child frame's widget lives inside the subwindow that carries its geometry in the MDI area. The
// cast gives null when the parent is of another kind.
QMdiSubWindow* Sub(CFrameWnd* frame) { return qobject_cast<QMdiSubWindow*>(frame->GetWidget()->parentWidget()); }

// Titles are returned in bar order with their ampersands, so expected values must contain them
// too.
std::vector<QString> BarTitles(QMenuBar* bar) {
  std::vector<QString> titles;
  for (QAction* action : bar->actions()) titles.push_back(action->text());
  return titles;
}

class MdiTest : public DocViewTest {
 protected:
  void SetUp() override {
    // The base setup must come first, since it provides the application and main frame used here.
    DocViewTest::SetUp();
    boats = app->OpenDocumentFile("/tb/boats.cba");
    cars = app->OpenDocumentFile("/tb/cars.cba");
    PumpEvents();
    // The list is indexed below, so a wrong count has to stop the setup. Cars is opened last,
    // which makes second the active child when each test starts.
    ASSERT_EQ(main->GetChildFrames().size(), 2u);
    first = main->GetChildFrames()[0];
    second = main->GetChildFrames()[1];
  }
  void Command(UINT id) {
    // The command runs at once, but the layout may settle through posted events, so geometry is
    // read only after the pump.
    main->SendMessage(WM_COMMAND, id);
    PumpEvents();
  }
  // Subwindow geometry is measured in the viewport's coordinates, so this rectangle starts at 0, 0
  // and can be compared with it directly.
  QRect Room() const { return main->GetMdiArea()->viewport()->rect(); }

  CDocument* boats = nullptr;
  CDocument* cars = nullptr;
  CMDIChildWnd* first = nullptr;
  CMDIChildWnd* second = nullptr;
};

TEST_F(MdiTest, CascadeAndTilePlaceTheWindows) {
  Command(ID_WINDOW_TILE_HORZ);  // stacked: each the full width
  // In a room of 800 by 600 the first window covers rows 0 to 299 and the second 300 to 599.
  // QRect's bottom is the last row inside, hence the height less 1.
  EXPECT_EQ(Sub(first)->geometry(), QRect(0, 0, Room().width(), Room().height() / 2));
  EXPECT_EQ(Sub(second)->geometry().top(), Room().height() / 2);
  EXPECT_EQ(Sub(second)->geometry().bottom(), Room().height() - 1);

  Command(ID_WINDOW_TILE_VERT);  // side by side: each the full height
  // The same split applied to columns: a width of 800 gives 0 to 399 and 400 to 799.
  EXPECT_EQ(Sub(first)->geometry(), QRect(0, 0, Room().width() / 2, Room().height()));
  EXPECT_EQ(Sub(second)->geometry().left(), Room().width() / 2);
  EXPECT_EQ(Sub(second)->geometry().right(), Room().width() - 1);

  Command(ID_WINDOW_CASCADE);
  const QRect a = Sub(first)->geometry();
  const QRect b = Sub(second)->geometry();
  // Only the direction of the cascade is checked, each later window lying further right and down,
  // so the step may change freely.
  EXPECT_GT(b.left(), a.left());
  EXPECT_GT(b.top(), a.top());

  // Minimised windows line up along the bottom; tiling leaves them there.
  first->ShowWindow(SW_SHOWMINIMIZED);
  second->ShowWindow(SW_SHOWMINIMIZED);
  Command(ID_WINDOW_ARRANGE);
  EXPECT_EQ(Sub(first)->geometry().bottom(), Room().bottom());
  EXPECT_EQ(Sub(first)->geometry().left(), 0);
  // QRect's right is the last column inside, so adding 1 means that the two windows touch without
  // overlapping.
  EXPECT_EQ(Sub(second)->geometry().left(), Sub(first)->geometry().right() + 1);
  // Only the second window is restored, so tiling has a single window to place while the first
  // stays minimised at the bottom.
  second->ShowWindow(SW_RESTORE);
  Command(ID_WINDOW_TILE_HORZ);
  EXPECT_LE(Sub(second)->geometry().bottom(), Sub(first)->geometry().top())
      << "the tiled window keeps clear of the minimised one";
}

TEST_F(MdiTest, WindowCommandsAreDisabledWithoutWindows) {
  QMenu* menu = MakeMenu(main->GetMenuBar(), {{"&Window", {ID_WINDOW_CASCADE, ID_WINDOW_ARRANGE}}});
  QMenu* window = menu->actions().front()->menu();
  // The update is run once with windows open to show that the item starts enabled. Otherwise the
  // disabled state checked later would prove nothing.
  main->UpdateMenuCmdUI(window);
  EXPECT_TRUE(window->actions().front()->isEnabled());
  first->DestroyWindow();
  second->DestroyWindow();
  PumpEvents();
  main->UpdateMenuCmdUI(window);
  EXPECT_FALSE(window->actions().front()->isEnabled());
}

TEST_F(MdiTest, TheMenuBarFollowsTheActiveChildAndTheWindowMenuListsThem) {
  QMenuBar* bar = main->GetMenuBar();
  // Each of the three menus has its Window menu last, which is where the checks below look for it.
  main->m_hMenuDefault = MakeMenu(bar, {{"&File", {ID_FILE_OPEN}}, {"&Window", {ID_WINDOW_CASCADE}}});
  first->m_hMenuShared = MakeMenu(bar, {{"&Record", {kRecordNext}}, {"&Window", {ID_WINDOW_CASCADE}}});
  second->m_hMenuShared = MakeMenu(bar, {{"&Query", {kQueryRun}}, {"&Edit", {57634}}, {"&Window", {ID_WINDOW_TILE_HORZ}}});

  first->MDIActivate();
  PumpEvents();
  EXPECT_THAT(BarTitles(bar), ElementsAre("&Record", "&Window"));
  // The pointer is kept across the switch to the other child, so the same menu can be checked
  // again once the list has left it.
  QMenu* windowMenu = first->m_hMenuShared->actions().back()->menu();
  EXPECT_THAT(Texts(windowMenu), ElementsAre("item 57650", "-", "&1 boats.cba", "&2 cars.cba"));
  // Index 0 is the command, 1 the separator and 2 the first window, which is checked because it is
  // active.
  EXPECT_TRUE(windowMenu->actions()[2]->isChecked());

  second->MDIActivate();
  PumpEvents();
  EXPECT_THAT(BarTitles(bar), ElementsAre("&Query", "&Edit", "&Window"));
  // Both the separator and the numbered entries are gone, leaving only the command the menu was
  // made with.
  EXPECT_THAT(Texts(windowMenu), ElementsAre("item 57650")) << "the list moved to the menu shown";

  // Choosing a window in the list activates it.
  Command(AFX_IDM_FIRST_MDICHILD);
  // The first id of the window range stands for entry 1, which is boats.
  EXPECT_EQ(main->MDIGetActive(), first);
  EXPECT_THAT(BarTitles(bar), ElementsAre("&Record", "&Window"));

  // A frame without a menu of its own shows the main frame's; with no
  // window left the main frame's comes back.
  second->m_hMenuShared = nullptr;
  second->MDIActivate();
  PumpEvents();
  EXPECT_THAT(BarTitles(bar), ElementsAre("&File", "&Window"));
  first->SendMessage(WM_CLOSE);
  second->SendMessage(WM_CLOSE);
  PumpEvents();
  EXPECT_THAT(BarTitles(bar), ElementsAre("&File", "&Window"));
  // The default menu had carried the list as well, so this shows that it is removed when the last
  // child closes.
  EXPECT_THAT(Texts(main->m_hMenuDefault->actions().back()->menu()), ElementsAre("item 57650"));
}

TEST_F(MdiTest, ClosingTheActiveChildActivatesAnother) {
  // Second is the active child here because it was opened last.
  second->SendMessage(WM_CLOSE);
  PumpEvents();
  EXPECT_EQ(main->MDIGetActive(), first);
}

TEST_F(MdiTest, MaximiseAndRestore) {
  // The variable starts as true, so finding it false proves that the call wrote it.
  bool maximized = true;
  main->MDIGetActive(&maximized);
  EXPECT_FALSE(maximized);
  main->MDIMaximize(second);
  PumpEvents();
  EXPECT_EQ(main->MDIGetActive(&maximized), second);
  EXPECT_TRUE(maximized);
  main->MDIRestore(second);
  PumpEvents();
  main->MDIGetActive(&maximized);
  EXPECT_FALSE(maximized);
}

TEST_F(MdiTest, AChildFramesPlacementKeepsItsNormalRectangle) {
  WINDOWPLACEMENT placement;
  placement.rcNormalPosition = QRect(QPoint(10, 20), QSize(300, 200));
  // No show command is set here, and the value read back below shows that the default is the
  // normal state.
  ASSERT_TRUE(first->SetWindowPlacement(placement));
  PumpEvents();
  WINDOWPLACEMENT read;
  ASSERT_TRUE(first->GetWindowPlacement(&read));
  EXPECT_EQ(read.showCmd, UINT(SW_SHOWNORMAL));
  EXPECT_EQ(read.rcNormalPosition, placement.rcNormalPosition);

  first->ShowWindow(SW_SHOWMAXIMIZED);
  PumpEvents();
  first->GetWindowPlacement(&read);
  EXPECT_EQ(read.showCmd, UINT(SW_SHOWMAXIMIZED));
  // The window now fills the area, yet the rectangle reported is still the one it will return to.
  EXPECT_EQ(read.rcNormalPosition, placement.rcNormalPosition);

  // The rectangle is unchanged and only the show command differs, so the window is minimised
  // without losing its normal place.
  placement.showCmd = SW_SHOWMINIMIZED;
  first->SetWindowPlacement(placement);
  PumpEvents();
  first->GetWindowPlacement(&read);
  EXPECT_EQ(read.showCmd, UINT(SW_SHOWMINIMIZED));
  EXPECT_EQ(read.rcNormalPosition, placement.rcNormalPosition);
  first->ShowWindow(SW_RESTORE);
  PumpEvents();
  EXPECT_EQ(Sub(first)->geometry(), placement.rcNormalPosition);
}

TEST(WindowPlacementText, EightNumbersRoundTrip) {
  WINDOWPLACEMENT placement;
  placement.flags = WPF_RESTORETOMAXIMIZED;
  placement.showCmd = SW_SHOWMAXIMIZED;
  placement.ptMinPosition = QPoint(-1, -5);
  placement.rcNormalPosition = QRect(QPoint(22, 33), QSize(400, 300));
  // The numbers are flags, show command, minimised position, then left, top, right and bottom.
  // Right and bottom lie just outside the rectangle: 22 + 400 = 422 and 33 + 300 = 333, where
  // QRect's own right would give 421.
  EXPECT_EQ(framework::PlacementToText(placement), "2 3 -1 -5 22 33 422 333");

  WINDOWPLACEMENT read;
  ASSERT_TRUE(framework::PlacementFromText("2 3 -1 -5 22 33 422 333", &read));
  EXPECT_EQ(read.flags, placement.flags);
  EXPECT_EQ(read.showCmd, placement.showCmd);
  EXPECT_EQ(read.ptMinPosition, placement.ptMinPosition);
  EXPECT_EQ(read.rcNormalPosition, placement.rcNormalPosition);

  // The bad texts are an empty one, one with seven numbers and one whose eighth part is no number.
  for (const char* bad : {"", "0 1 -1 -1 10 20 310", "0 1 -1 -1 10 20 310 x"}) {
    WINDOWPLACEMENT untouched;
    EXPECT_FALSE(framework::PlacementFromText(bad, &untouched)) << bad;
    // A default rectangle is invalid, so it stays that way only if a failed parse has not filled
    // it in.
    EXPECT_FALSE(untouched.rcNormalPosition.isValid()) << bad;
  }
}

TEST(WindowPlacementRestart, TheMainFramesPlacementSurvivesARestart) {
  StringTable strings;
  // The lambda's scope ends the first application before the second is made. The string table is
  // declared outside because both runs need it.
  const QString text = [] {
    App app("PlacementRestart");
    MainFrame* main = app.MakeMainFrame();
    WINDOWPLACEMENT placement;
    placement.rcNormalPosition = QRect(QPoint(40, 50), QSize(640, 480));
    main->SetWindowPlacement(placement);
    PumpEvents();
    WINDOWPLACEMENT read;
    main->GetWindowPlacement(&read);
    // The placement read back is stored, not the one requested, so the second run is compared with
    // what the window really had.
    app.WriteProfileString("Placements", "ViewID128", framework::PlacementToText(read));
    main->DestroyWindow();
    PumpEvents();
    return framework::PlacementToText(read);
  }();

  // The same application name leads the second run to the profile values written by the first.
  App app("PlacementRestart");
  MainFrame* main = app.MakeMainFrame();
  WINDOWPLACEMENT stored;
  ASSERT_TRUE(framework::PlacementFromText(app.GetProfileString("Placements", "ViewID128"), &stored));
  main->SetWindowPlacement(stored);
  PumpEvents();
  WINDOWPLACEMENT read;
  main->GetWindowPlacement(&read);
  EXPECT_EQ(framework::PlacementToText(read), text);
  EXPECT_EQ(read.rcNormalPosition.size(), QSize(640, 480));
  main->DestroyWindow();
  PumpEvents();
}

}  // namespace
}  // namespace dvtest
