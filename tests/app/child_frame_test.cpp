// Child frames on the offscreen platform: what the view tells its frame,
// the menu bar and status layout switched on activation, the Find and
// Replace dialog following the active window, placements per kind, hidden
// frames, sizes, the frame toolbar, closing, and a picture of the main
// window with windows open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QStyle>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <filesystem>

#include "app/command_table.h"
#include "app/frames/customize_toolbar_dlg.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/tool_bar.h"
#include "tests/app/frames_fixture.h"

namespace frametest {
namespace {

// The frame's widget sits inside a QMdiSubWindow. Position, size and minimised state in the main
// window's room belong to that parent, so the tests read and set them there.
QWidget* Sub(CChildFrame* frame) { return frame->GetWidget()->parentWidget(); }

// With true as the second argument a command that no handler takes counts as disabled, so a true
// answer also means that the frame's routing reaches a handler.
bool Enabled(CCmdTarget* target, UINT id) {
  CCmdUI ui;
  ui.m_nID = id;
  ui.DoUpdate(target, true);
  return ui.m_bEnabled;
}

using ChildFrameTest = FramesTest;

TEST_F(ChildFrameTest, TheActiveWindowKindChoosesMenuBarAndStatusLayout) {
  FrameDoc* doc = OpenBooks();
  ASSERT_NE(doc, nullptr);
  CMainFrame* main = Main();
  // Template ids and menu bar ids are separate numbers: 130 and 131 share bar 153 but differ in
  // status layout, 1 and 5.
  const struct {
    UINT templateId;
    UINT bar;
    int statusMode;
    const char* title;
  } kinds[] = {
      {133, 156, 6, "Query"}, {130, 153, 1, "Display"}, {147, 178, 3, "Form Designer"}, {131, 153, 5, "Edit"},
  };
  // The frames are kept so that the first can be activated again, which shows that the switch
  // follows activation and not only the opening of a window.
  std::vector<CChildFrame*> frames;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.templateId);
    CChildFrame* frame = OpenWindow(kind.templateId, doc);
    ASSERT_NE(frame, nullptr);
    frames.push_back(frame);
    EXPECT_EQ(main->MDIGetActive(), frame);
    EXPECT_EQ(main->GetMenuBarId(), kind.bar);
    EXPECT_EQ(main->GetStatusMode(), kind.statusMode);
    EXPECT_EQ(frame->GetWindowText(), kind.title);
  }
  // Back to the query screen: its bar and layout again.
  frames[0]->MDIActivate();
  Pump();
  EXPECT_EQ(main->GetMenuBarId(), 156u);
  EXPECT_EQ(main->GetStatusMode(), 6);
  EXPECT_EQ(main->GetStatusBar().GetItemID(1), 59151u) << "the connector pane";

  // The last window gone: the document's own bar.
  doc->CloseAllWindows();
  Pump();
  // With no window left the main window shows bar 153 and layout 1, the same pair as for a display
  // window.
  EXPECT_EQ(main->GetMenuBarId(), 153u);
  EXPECT_EQ(main->GetStatusMode(), 1);
}

TEST_F(ChildFrameTest, ActivatingAnotherWindowClosesAPreview) {
  FrameDoc* doc = OpenBooks();
  ASSERT_NE(doc, nullptr);
  // Drops whatever opening the document recorded, so the checks below see only what the two
  // windows cause.
  FrameDoc::calls.clear();
  // 153 is a template id here, not the menu bar 153 of other windows; the preview's own bar is
  // 158.
  CChildFrame* preview = OpenWindow(153, doc);
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(FrameDoc::calls.empty()) << "the preview itself closes nothing";
  EXPECT_EQ(Main()->GetMenuBarId(), 158u);
  ASSERT_NE(OpenWindow(130, doc), nullptr);
  // The whole list is compared, so the preview must be closed exactly once.
  EXPECT_EQ(FrameDoc::calls, (std::vector<std::string>{"close preview"}));
}

TEST_F(ChildFrameTest, PlacementsAreKeptPerKind) {
  FrameDoc* doc = OpenBooks();
  ASSERT_NE(doc, nullptr);
  // The display view gives no kind: the template's id stands for it.
  CChildFrame* display = OpenWindow(130, doc);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->GetWindowKind(), 130u);
  // Moved away from where it opened, so the saved rectangle can only come from this window. It is
  // written when the frame is destroyed, and the next window of kind 130 starts from it.
  Sub(display)->setGeometry(20, 30, 320, 210);
  Pump();
  display->DestroyWindow();
  Pump();
  // Has to come before the lookup below, as operator[] would add an empty entry for a missing
  // kind.
  ASSERT_EQ(FrameDoc::placements.count(130), 1u);
  EXPECT_EQ(FrameDoc::placements[130].rcNormalPosition, QRect(20, 30, 320, 210));

  display = OpenWindow(130, doc);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(Sub(display)->geometry(), QRect(20, 30, 320, 210));

  // A window saved minimised comes back normal.
  WINDOWPLACEMENT minimized;
  minimized.showCmd = SW_SHOWMINIMIZED;
  minimized.rcNormalPosition = QRect(40, 50, 300, 200);
  // Put directly into the document's store, as if an earlier window of this kind had been closed
  // minimised. Only the show state is dropped; the rectangle is still used.
  FrameDoc::placements[131] = minimized;
  CChildFrame* edit = OpenWindow(131, doc);
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(Sub(edit)->isMinimized());
  EXPECT_EQ(Sub(edit)->geometry(), QRect(40, 50, 300, 200));
}

TEST_F(ChildFrameTest, AHiddenFrameIsActivatedWithoutBeingShown) {
  FrameDoc* doc = OpenBooks();
  ASSERT_NE(doc, nullptr);
  CChildFrame* query = OpenWindow(133, doc);
  CChildFrame* printing = OpenWindow(155, doc);
  ASSERT_NE(printing, nullptr);
  EXPECT_TRUE(printing->IsHidden());
  // The view may give a kind that differs from its template's id, and placements are filed under
  // that kind: hence 164 and not 155 in the check at the end.
  EXPECT_EQ(printing->GetWindowKind(), 164u) << "the view's kind, not the template's";
  EXPECT_FALSE(Sub(printing)->isVisible());
  // Opening the hidden frame must not take activation away from the query window.
  EXPECT_EQ(Main()->MDIGetActive(), query);
  EXPECT_EQ(doc->GetViews().size(), 2u) << "still one of the document's windows";
  printing->DestroyWindow();
  Pump();
  EXPECT_EQ(FrameDoc::placements.count(164), 0u) << "a frame never shown keeps no placement";
}

TEST_F(ChildFrameTest, FitToContentStaysWithinTheRoom) {
  FrameDoc* doc = OpenBooks();
  CChildFrame* frame = OpenWindow(130, doc);
  ASSERT_NE(frame, nullptr);
  CMainFrame* main = Main();
  QWidget* sub = Sub(frame);
  // At the room's top, where a window of all the free height fits as it
  // is (a window opens on the cascade, lower once others were shown).
  sub->move(20, 0);
  // Read back from the window, so the later check compares with where it really stands.
  const QPoint where = sub->pos();
  // What the subwindow adds around the frame's own widget. The width fitted is the content plus
  // this plus room for a vertical scroll bar, so a content of 200 gives 200 + outerWidth +
  // scrollBar.
  const int outerWidth = sub->width() - frame->GetWidget()->width();
  const int scrollBar = sub->style()->pixelMetric(QStyle::PM_ScrollBarExtent);

  frame->FitToContent(200, 0);
  EXPECT_EQ(sub->width(), 200 + outerWidth + scrollBar);
  EXPECT_EQ(sub->height(), main->GetFreeClientHeight()) << "no height: all there is";
  EXPECT_EQ(sub->pos(), where) << "not moved";

  sub->move(300, 20);
  // Far larger than the room on both sides: the size is cut to the room, and as a window that size
  // fits only at the corner, it moves from (300, 20) to (0, 0).
  frame->FitToContent(5000, 99999);
  EXPECT_EQ(sub->width(), main->GetClientWidth());
  EXPECT_EQ(sub->height(), main->GetFreeClientHeight());
  EXPECT_EQ(sub->pos(), QPoint(0, 0)) << "moved back into the room";

  // The lower limits apply to the whole window, not the content: a content of 1 still gives a
  // width of 100.
  frame->FitToContent(1, 1);
  EXPECT_EQ(sub->width(), 100);
  // At least 75 high; the caption and the toolbar may need a few more.
  EXPECT_GE(sub->height(), 75);
  EXPECT_LT(sub->height(), 100);
  EXPECT_GT(frame->GetContentHeight(), 0);

  // A fit is offered only where it would change the frame: not again, nor
  // in a maximised frame, which it leaves as it is.
  EXPECT_FALSE(frame->CanFitToContent(1, 1));
  // A content of 50 also ends at the least width of 100, the window's present width, so the fit
  // would change nothing.
  EXPECT_FALSE(frame->CanFitToContent(50, 1)) << "no narrower than 100";
  EXPECT_TRUE(frame->CanFitToContent(200, 1));
  // Only 50 of the window's 100 pixels are now inside the room. Its size is already right, so it
  // is the position alone that makes a fit worth offering.
  sub->move(main->GetClientWidth() - 50, 0);
  EXPECT_TRUE(frame->CanFitToContent(1, 1)) << "it would move back into the room";
  frame->FitToContent(1, 1);
  EXPECT_FALSE(frame->CanFitToContent(1, 1));
  sub->showMaximized();
  // Taken after maximising, so the comparison at the end shows that the fit left the window
  // untouched.
  const QRect maximised = sub->geometry();
  EXPECT_FALSE(frame->CanFitToContent(200, 200));
  frame->FitToContent(200, 200);
  EXPECT_EQ(sub->geometry(), maximised);
}

TEST_F(ChildFrameTest, TitleSuffix) {
  FrameDoc* doc = OpenBooks();
  CChildFrame* frame = OpenWindow(130, doc);
  ASSERT_NE(frame, nullptr);
  // The suffix is joined to a base title that is kept apart, so a second suffix replaces the
  // first, and an empty one takes the ": " away with it.
  frame->SetTitleSuffix("Image 1 of 3");
  EXPECT_EQ(frame->GetWindowText(), "Display: Image 1 of 3");
  frame->SetTitleSuffix("Image 2 of 3");
  EXPECT_EQ(frame->GetWindowText(), "Display: Image 2 of 3");
  frame->SetTitleSuffix("");
  EXPECT_EQ(frame->GetWindowText(), "Display");
  EXPECT_EQ(frame->GetBaseTitle(), "Display");
}

TEST_F(ChildFrameTest, FindAndReplaceFollowTheActiveWindow) {
  FrameDoc* doc = OpenBooks();
  CMainFrame* main = Main();
  CChildFrame* designer = OpenWindow(147, doc);
  CChildFrame* display = OpenWindow(130, doc);
  CChildFrame* edit = OpenWindow(131, doc);
  // Checks the three windows together, since each is used below without a further test.
  ASSERT_TRUE(designer && display && edit);
  auto activate = [](CChildFrame* frame) {
    frame->MDIActivate();
    Pump();
  };

  main->ShowReplaceDialog(ViewOf(edit), FR_DOWN);
  activate(display);
  // The Replace dialog is closed, not handed over, because the display window can only find. The
  // Find dialog below stays up and moves to the new window's view.
  EXPECT_FALSE(main->IsReplaceDialogUp()) << "a find-only window closes Replace";

  main->ShowFindDialog(ViewOf(display), FR_DOWN);
  activate(edit);
  EXPECT_TRUE(main->IsFindDialogUp());
  EXPECT_EQ(main->GetFindReplaceHandler(), ViewOf(edit));
  platform::Type(*main->GetFindReplaceDialog(), IDC_FR_FIND_TEXT, "x");
  platform::Press(*main->GetFindReplaceDialog(), IDOK);
  // The dialog was opened for the display view, so one request at the edit view and none at the
  // display view prove that the search goes to the present handler.
  EXPECT_EQ(ViewOf(edit)->requests.size(), 1u);
  EXPECT_TRUE(ViewOf(display)->requests.empty());

  activate(designer);
  EXPECT_FALSE(main->IsFindDialogUp()) << "a window without a handler closes the dialog";
  EXPECT_FALSE(main->IsReplaceDialogUp());
}

TEST_F(ChildFrameTest, TheDialogOutlivesTheWindowItWorksFor) {
  FrameDoc* doc = OpenBooks();
  CMainFrame* main = Main();
  CChildFrame* display = OpenWindow(130, doc);
  ASSERT_NE(display, nullptr);
  main->ShowFindDialog(ViewOf(display), FR_DOWN);
  display->DestroyWindow();
  Pump();
  // The dialog stays up, but its handler must be cleared when the view goes; otherwise the press
  // of OK below would reach a destroyed view.
  ASSERT_TRUE(main->IsFindDialogUp());
  EXPECT_EQ(main->GetFindReplaceHandler(), nullptr);
  platform::Type(*main->GetFindReplaceDialog(), IDC_FR_FIND_TEXT, "x");
  platform::Press(*main->GetFindReplaceDialog(), IDOK);  // reaches nobody

  CChildFrame* edit = OpenWindow(131, doc);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(main->GetFindReplaceHandler(), ViewOf(edit)) << "the next active window's";
}

TEST_F(ChildFrameTest, SizeChangesReachTheView) {
  FrameDoc* doc = OpenBooks();
  CChildFrame* query = OpenWindow(133, doc);
  ASSERT_NE(query, nullptr);
  FormView* view = ViewOf(query);
  // Opening the window may already have laid the view out, so the test compares with this count
  // and not with zero.
  const int before = view->relayouts;
  Sub(query)->resize(333, 222);
  Pump();
  EXPECT_GT(view->relayouts, before);

  query->ShowWindow(SW_SHOWMINIMIZED);
  Pump();
  query->RestoreIfIconic();
  Pump();
  EXPECT_EQ(view->reloads, 1) << "a query window back from minimised";

  // While this flag is set, coming back from minimised does not reload the query view. The counter
  // is never reset, so 1 in the last check means no second reload.
  app.m_bSearchWindowSwitch = 1;
  query->ShowWindow(SW_SHOWMINIMIZED);
  Pump();
  query->ShowWindow(SW_RESTORE);
  Pump();
  EXPECT_EQ(view->reloads, 1) << "not while the document switches search windows";
  // Put back before the fixture closes the windows, so the flag affects only this part.
  app.m_bSearchWindowSwitch = 0;
}

TEST_F(ChildFrameTest, TheFrameToolbarAndItsCommands) {
  FrameDoc* doc = OpenBooks();
  CChildFrame* frame = OpenWindow(130, doc);
  ASSERT_NE(frame, nullptr);
  CTNGToolBar& bar = frame->GetToolBar();
  EXPECT_EQ(bar.GetToolbarId(), 130u) << "the frame's own buttons";
  EXPECT_TRUE(bar.IsVisible());
  // The command switches the bar over: sent once it hides it, sent again it shows it.
  frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  EXPECT_FALSE(bar.IsVisible());
  frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  EXPECT_TRUE(bar.IsVisible());
  EXPECT_TRUE(Enabled(frame, ID_TOOLS_CUSTOMIZE_WINDOW_TOOLBAR));
  platform::DialogResponder dialogs;
  // Scripted beforehand because the command runs the dialog to its end; none pending afterwards
  // means that the dialog did appear.
  dialogs.then<CCustomizeToolbarDlg>([](CCustomizeToolbarDlg& dlg) { platform::Press(dlg, IDCANCEL); });
  frame->SendMessage(WM_COMMAND, ID_TOOLS_CUSTOMIZE_WINDOW_TOOLBAR);
  EXPECT_EQ(dialogs.pending(), 0u) << "Customize ran for the frame's toolbar";
  EXPECT_TRUE(Enabled(frame, 32915)) << "the window has a help topic";

  // Unlike the command, this cannot be undone by the user: the command no longer shows the bar,
  // and both toolbar commands are disabled.
  frame->HideToolbar();
  EXPECT_FALSE(bar.IsVisible());
  frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  EXPECT_FALSE(bar.IsVisible()) << "hidden for good";
  EXPECT_FALSE(Enabled(frame, ID_TOOLS_CUSTOMIZE_WINDOW_TOOLBAR));
  EXPECT_FALSE(Enabled(frame, ID_VIEW_TOOLBAR));
}

TEST_F(ChildFrameTest, ContextMenusAreUpdatedThroughTheFrame) {
  FrameDoc* doc = OpenBooks();
  CChildFrame* frame = OpenWindow(130, doc);
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->TrackContextMenu(frame->GetActiveView(), 10, 10, 999)) << "no such menu";
  // Menu 198: Copy, which the view handles, and Find, which nobody does
  // (whether or not they are built).
  fwInstallCommandRule(false);
  std::vector<bool> enabled;
  // TrackContextMenu does not return while the menu is up, so the timer reads the items from
  // inside the menu's own event loop. It must also close the menu, or the call would wait for a
  // choice that never comes.
  QTimer::singleShot(0, [&enabled] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Without a popup the list stays empty, and the comparison at the end fails instead of this
    // callback using a null menu.
    if (!menu) return;
    for (QAction* item : menu->actions()) {
      if (!item->isSeparator()) enabled.push_back(item->isEnabled());
    }
    menu->close();
  });
  // False here means that the menu was closed with nothing chosen; with 999 above it meant that
  // there was no menu to show.
  EXPECT_FALSE(frame->TrackContextMenu(frame->GetActiveView(), 10, 10, 198));
  EXPECT_EQ(enabled, (std::vector<bool>{true, false}));
}

TEST_F(ChildFrameTest, AFormThatRefusesKeepsItsWindow) {
  FrameDoc* doc = OpenBooks();
  CChildFrame* frame = OpenWindow(130, doc);
  ASSERT_NE(frame, nullptr);
  // The view is asked before the window closes. A refusal leaves frame and view in place, so the
  // same frame can take the second command, which then succeeds.
  ViewOf(frame)->mayClose = false;
  frame->SendMessage(WM_COMMAND, 32841);  // Window > Close
  Pump();
  ASSERT_EQ(doc->GetViews().size(), 1u);
  ViewOf(frame)->mayClose = true;
  frame->SendMessage(WM_COMMAND, 32841);
  Pump();
  EXPECT_TRUE(doc->GetViews().empty());
}

TEST_F(ChildFrameTest, PictureOfTheMainWindowWithWindowsOpen) {
  FrameDoc* doc = OpenBooks();
  CMainFrame* main = Main();
  CChildFrame* display = OpenWindow(130, doc);
  CChildFrame* query = OpenWindow(133, doc);
  ASSERT_TRUE(display && query);
  // The two windows overlap on purpose, so the picture shows the active query window in front of
  // the display window.
  Sub(display)->setGeometry(20, 20, 480, 320);
  Sub(query)->setGeometry(60, 70, 480, 320);
  main->SetStatusText(STATUS_SLOT_SET, "Current Set: none");
  main->SetStatusText(STATUS_SLOT_CONNECTOR, "AND");
  main->SetStatusText(STATUS_SLOT_UPDATES, "0 Updates Pending");
  // Activated last, so the main window carries the query screen's menu bar and status layout, the
  // one with the connector pane.
  query->MDIActivate();
  Pump();
  const QImage picture = main->GetMainWindow()->grab().toImage();
  ASSERT_FALSE(picture.isNull());
  // The picture goes to the working directory and stays there after the run, so the test needs
  // that folder to be writable.
  const std::string path = std::filesystem::current_path().string() + "/frames_main_window.png";
  EXPECT_TRUE(picture.save(QString::fromStdString(path)));
}

}  // namespace
}  // namespace frametest
