// The main frame on the offscreen platform, on a real textbase: status
// layouts and slot texts, the progress with its Stop button, the private
// messages, the timers, the no-document menu, closing, dropped files, the
// Find and Replace dialog and the frame's commands.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <memory>
#include <QUrl>
#include <tuple>

#include "app/initial_message_dlg.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/message_box.h"
#include "tests/app/frames_fixture.h"

// Takes the addresses the program opens in the desktop's browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  // QDesktopServices calls this by its name "open", so it must stay a slot of a class with
  // Q_OBJECT; the moc file included at the end supplies the code for that.
  void open(const QUrl& url) { urls.append(url); }
};

namespace frametest {
namespace {

std::vector<UINT> Panes(CStatusBar& bar) {
  std::vector<UINT> ids;
  for (int i = 0; i < bar.GetCount(); ++i) ids.push_back(bar.GetItemID(i));
  return ids;
}

// Looks the pane up by indicator id, because the same indicator stands at different positions in
// different layouts.
QString PaneOf(CStatusBar& bar, UINT indicator) { return bar.GetPaneText(bar.CommandToIndex(indicator)); }

// Each pane as it shows: id, style, width, text, whether it is enabled,
// and its left edge once the bar is laid out.
std::vector<std::tuple<UINT, UINT, int, QString, bool, int>> PaneStates(CStatusBar& bar) {
  // Forces the pending layout now; otherwise the rectangles read below could still be those of the
  // former panes.
  bar.GetStatusBarCtrl()->layout()->activate();
  std::vector<std::tuple<UINT, UINT, int, QString, bool, int>> panes;
  for (int i = 0; i < bar.GetCount(); ++i) {
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    bar.GetPaneInfo(i, id, style, width);
    // Takes the widget actually found at the middle of the pane's rectangle; when there is none,
    // the pane counts as disabled.
    const QWidget* pane = bar.GetStatusBarCtrl()->childAt(bar.GetItemRect(i).center());
    panes.emplace_back(id, style, width, bar.GetPaneText(i), pane && pane->isEnabled(), bar.GetItemRect(i).left());
  }
  return panes;
}

// Compares the menu bar objects themselves, so it tells what is on display, apart from the id that
// GetMenuBarId reports.
bool Shows(CMainFrame* frame, UINT bar) { return frame->MDIGetMenu() == frame->GetMenus().GetMenuBar(bar); }

using MainFrameTest = FramesTest;

// SetStatusMode answers 0 when the mode holds, also when it already did, and a negative number
// when it refuses. A refusal leaves the mode as it was.
TEST_F(MainFrameTest, StatusModesRefuseAChangeDuringAProgress) {
  CMainFrame* frame = Main();
  ASSERT_EQ(frame->SetStatusMode(1), 0);
  EXPECT_EQ(frame->SetStatusMode(1), 0) << "the same mode";
  EXPECT_EQ(frame->SetStatusMode(12), -1);
  EXPECT_EQ(frame->GetStatusMode(), 1);

  ASSERT_EQ(frame->BeginProgress(0, nullptr, PROGRESS_PERCENT), 1);
  EXPECT_EQ(frame->GetStatusMode(), 10);
  // While the progress runs, asking for mode 4 or even for its own mode 10 gives -8, and asking
  // for mode 1, the one in force before it, gives -1. None of the three moves the mode from 10.
  EXPECT_EQ(frame->SetStatusMode(4), -8);
  EXPECT_EQ(frame->SetStatusMode(10), -8);
  EXPECT_EQ(frame->SetStatusMode(1), -1);
  EXPECT_EQ(frame->BeginProgress(0, nullptr, 0), 0) << "a second progress is refused";
  EXPECT_EQ(frame->GetStatusMode(), 10) << "and leaves the first as it was";
  frame->EndProgress();
  // Ending the progress brings back the mode it replaced, and changes are accepted again.
  EXPECT_EQ(frame->GetStatusMode(), 1);
  EXPECT_EQ(frame->SetStatusMode(5), 0);
}

TEST_F(MainFrameTest, SlotTextsShowWhereTheLayoutShowsThem) {
  CMainFrame* frame = Main();
  CStatusBar& bar = frame->GetStatusBar();
  // The texts are set while layout 0 is up, which shows none of them in pane 0. The frame keeps
  // them, and they appear once a layout with the matching slot is chosen.
  frame->SetStatusText(STATUS_SLOT_SET, "Current Set: none");
  frame->SetStatusText(STATUS_SLOT_VALIDATION, "Numbers only");
  frame->SetStatusText(STATUS_SLOT_UPDATES, "2 Updates Pending");
  frame->SetStatusText(STATUS_SLOT_CONNECTOR, "OR");
  EXPECT_EQ(bar.GetPaneText(0), "") << "layout 0 has no idle slot";

  ASSERT_EQ(frame->SetStatusMode(6), 0);  // the query screen: connector, updates
  EXPECT_EQ(Panes(bar), (std::vector<UINT>{0, 59151, 59148, ID_INDICATOR_OVR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM}));
  EXPECT_EQ(bar.GetPaneText(0), "Current Set: none");
  EXPECT_EQ(PaneOf(bar, 59151), "OR");
  EXPECT_EQ(PaneOf(bar, 59148), "2 Updates Pending");
  QString idle;
  // The idle message asked for by id follows the layout too: in mode 6 it is the text of the set
  // slot.
  frame->GetMessageString(AFX_IDS_IDLEMESSAGE, idle);
  EXPECT_EQ(idle, "Current Set: none");

  ASSERT_EQ(frame->SetStatusMode(5), 0);  // edit windows: the validation summary is idle
  EXPECT_EQ(bar.GetPaneText(0), "Numbers only");
  const QString other = "Saving...";
  // A text passed by pointer covers the slot's text in pane 0; the call without an argument
  // uncovers it again, so the slot itself was never overwritten.
  frame->SetIdleMessage(&other);
  EXPECT_EQ(bar.GetPaneText(0), "Saving...");
  frame->SetIdleMessage();
  EXPECT_EQ(bar.GetPaneText(0), "Numbers only");

  frame->SetStatusTextId(STATUS_SLOT_VALIDATION, 65000);  // no such string: nothing changes
  EXPECT_EQ(frame->GetStatusText(STATUS_SLOT_VALIDATION), "Numbers only");
  fwClearStatusMessage();
  // The updates text set at the start is now gone, though it was still showing in mode 6.
  EXPECT_EQ(PaneOf(bar, 59148), "");
}

TEST_F(MainFrameTest, ProgressWithABarAndStop) {
  CMainFrame* frame = Main();
  CStatusBar& bar = frame->GetStatusBar();
  ASSERT_EQ(frame->SetStatusMode(1), 0);
  // Snapshot for the comparisons after each progress; it covers order, styles, widths and
  // positions as well as texts.
  const auto before = PaneStates(bar);
  const QString text = "Writing to file...";
  // Without PROGRESS_PERCENT the progress is drawn as a bar, and PROGRESS_STOP adds the button.
  // The indicator panes give way to these for as long as it lasts.
  ASSERT_EQ(frame->BeginProgress(0, &text, PROGRESS_STOP), 1);
  EXPECT_EQ(Panes(bar), (std::vector<UINT>{0, 59149, 59150}));
  EXPECT_EQ(bar.GetPaneText(0), "Writing to file...");
  auto* progress = qobject_cast<QProgressBar*>(framework::FindControl(bar.GetWidget(), IDC_PROGRESS_BAR));
  auto* stop = qobject_cast<QPushButton*>(framework::FindControl(bar.GetWidget(), IDC_STOP_BUTTON));
  ASSERT_NE(progress, nullptr);
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->text(), "Stop");
  EXPECT_EQ(progress->value(), 0);
  UINT id = 0;
  UINT style = 0;
  int width = 0;
  bar.GetPaneInfo(1, id, style, width);
  // Whole-number division, so the expected width is rounded down.
  EXPECT_EQ(width, bar.GetWidget()->width() / 3) << "the bar takes a third of the status bar";

  EXPECT_EQ(frame->SetProgress(0.5), 0);
  EXPECT_EQ(progress->value(), 50);
  framework::ClickControl(stop);
  // The click itself ends nothing. The 1 returned by the next SetProgress is how the working code
  // learns that it should quit.
  EXPECT_EQ(frame->SetProgress(0.75), 1) << "stopped";
  EXPECT_EQ(frame->SetProgress(1.0), 1) << "and stays so for this progress";
  // The bar still follows the fractions after a stop: 1.0 shows as 100.
  EXPECT_EQ(progress->value(), 100);

  frame->EndProgress();
  EXPECT_EQ(frame->GetStatusMode(), 1);
  EXPECT_EQ(framework::FindControl(bar.GetWidget(), IDC_PROGRESS_BAR), nullptr);
  EXPECT_EQ(framework::FindControl(bar.GetWidget(), IDC_STOP_BUTTON), nullptr);
  EXPECT_EQ(frame->SetProgress(0.5), 0) << "no progress, no Stop";

  EXPECT_EQ(PaneStates(bar), before) << "the panes as they were, in their order";

  // The next progress with Stop starts unstopped.
  ASSERT_EQ(frame->BeginProgress(0, nullptr, PROGRESS_STOP), 1);
  // A 0 here shows that the earlier click was not carried into the new progress.
  EXPECT_EQ(frame->SetProgress(0.1), 0);
  frame->EndProgress();
  // And one without Stop leaves the panes as they were too.
  ASSERT_EQ(frame->BeginProgress(0, nullptr, 0), 1);
  ASSERT_NE(framework::FindControl(bar.GetWidget(), IDC_PROGRESS_BAR), nullptr);
  frame->EndProgress();
  EXPECT_EQ(PaneStates(bar), before);
}

TEST_F(MainFrameTest, ProgressInPerCentWithoutStop) {
  CMainFrame* frame = Main();
  CStatusBar& bar = frame->GetStatusBar();
  // Fills the slot beforehand, so that the empty pane checked below proves that BeginProgress
  // cleared it.
  frame->SetStatusText(STATUS_SLOT_STOP, "<Stop>");
  // The text may come from a string id instead of a pointer; 21337 is the string "Stop".
  ASSERT_EQ(frame->BeginProgress(21337, nullptr, PROGRESS_PERCENT), 1);
  EXPECT_EQ(Panes(bar), (std::vector<UINT>{0, 59152, 59150, 59148, ID_INDICATOR_OVR, ID_INDICATOR_CAPS,
                                           ID_INDICATOR_NUM}));
  EXPECT_EQ(bar.GetPaneText(0), "Stop") << "the string of the id";
  EXPECT_EQ(PaneOf(bar, 59150), "") << "no Stop: its slot is emptied";
  EXPECT_EQ(framework::FindControl(bar.GetWidget(), IDC_PROGRESS_BAR), nullptr);
  const struct {
    double fraction;
    // Percentages are cut, not rounded up: 0.999 shows 99. Yet 0.29 must show 29, although 0.29 *
    // 100 comes out just under 29 in floating point, so a bare conversion to int would show 28.
    const char* shown;
  } cases[] = {{0.0, " 0% "}, {0.29, " 29% "}, {0.999, " 99% "}, {1.0, " 100% "}};
  for (const auto& c : cases) {
    EXPECT_EQ(frame->SetProgress(c.fraction), 0);
    EXPECT_EQ(PaneOf(bar, 59152), c.shown) << c.fraction;
  }
  frame->EndProgress();
  // No mode was set in this test, so the end of the progress leads back to mode 0.
  EXPECT_EQ(frame->GetStatusMode(), 0);
}

// The lock-key panes stay blank, since the lock keys cannot be read here,
// and the overtype pane shows only while the active window overtypes. What
// counts is what is drawn, also by a style that draws disabled text
// etched (once more, in a light colour).
TEST_F(MainFrameTest, LockKeyPanesDrawNothingAndOvertypeOnlyWhenOn) {
  FrameDoc* doc = OpenBooks();
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(OpenWindow(131, doc), nullptr);
  CMainFrame* frame = Main();
  ASSERT_EQ(frame->SetStatusMode(5), 0);
  CStatusBar& bar = frame->GetStatusBar();
  std::unique_ptr<QStyle> etching(QStyleFactory::create("Windows"));
  ASSERT_NE(etching, nullptr);
  // Precondition of the second pass: a style that neither etches nor dithers disabled text would
  // make it prove nothing new.
  ASSERT_TRUE(etching->styleHint(QStyle::SH_EtchDisabledText) || etching->styleHint(QStyle::SH_DitherDisabledText));
  // Whether the pane draws anything of its text.
  const auto drawn = [&](UINT id, QStyle* style) {
    bar.GetStatusBarCtrl()->layout()->activate();
    auto* pane = qobject_cast<QLabel*>(bar.GetStatusBarCtrl()->childAt(bar.GetItemRect(bar.CommandToIndex(id)).center()));
    // A pane that cannot be found counts as drawing, so a missing lock-key pane fails the test
    // instead of passing as blank.
    if (!pane) return true;
    QStyle* own = pane->style();
    if (style) pane->setStyle(style);
    // The pane is grabbed with its text and again with an empty one. Background and border are the
    // same in both pictures, so any difference comes from the text, even when it is drawn in a
    // disabled colour.
    const QImage shown = pane->grab().toImage();
    const QString text = pane->text();
    pane->setText(QString());
    const QImage blank = pane->grab().toImage();
    pane->setText(text);
    // Puts the former style back before the next check; setStyle does not take ownership, and the
    // etching style belongs to this test.
    if (style) pane->setStyle(own);
    return shown != blank;
  };
  // Off, on and off again: the last case checks that the text also disappears once overtyping
  // ends.
  const struct {
    bool overtyping;
    bool ovr;
  } cases[] = {{false, false}, {true, true}, {false, false}};
  for (const auto& c : cases) {
    FrameDoc::overstrike = c.overtyping;
    // The idle pass brings the pane up to date with the document's answer, which is the overstrike
    // switch set just before.
    app.OnIdle(0);
    for (QStyle* style : {static_cast<QStyle*>(nullptr), etching.get()}) {
      SCOPED_TRACE(std::string(style ? "etching style" : "own style") + (c.overtyping ? ", overtyping" : ""));
      EXPECT_EQ(drawn(ID_INDICATOR_OVR, style), c.ovr);
      EXPECT_FALSE(drawn(ID_INDICATOR_CAPS, style));
      EXPECT_FALSE(drawn(ID_INDICATOR_NUM, style));
    }
  }
  FrameDoc::overstrike = false;
}

TEST_F(MainFrameTest, PostedPrivateMessagesRunTheirHandlers) {
  FrameDoc* doc = OpenBooks();
  ASSERT_NE(doc, nullptr);
  CMainFrame* frame = Main();
  frame->SetStatusMode(1);
  frame->SetStatusText(STATUS_SLOT_SET, "Current Set: none");
  // Stands in for a menu prompt, so that the return of the idle text can be seen once
  // WM_FV_SHOWIDLETEXT has run.
  frame->GetStatusBar().SetPaneText(0, "a prompt");
  FrameDoc::calls.clear();

  // The kind to close travels in the last parameter, and 134 comes back in the log.
  frame->PostMessage(WM_FV_CLOSEWINDOWKIND, 0, 134);
  frame->PostMessage(WM_FV_PREVIEWENDED);
  frame->PostMessage(WM_FV_SHOWIDLETEXT);
  // The address is that of the local pointer variable, not of an open document; the log below has
  // no "close on request" for it.
  frame->PostMessage(WM_FV_CLOSEDOCUMENT, 0, reinterpret_cast<LPARAM>(&frame));  // no document: ignored
  EXPECT_TRUE(FrameDoc::calls.empty()) << "posted, not sent";
  Pump();
  EXPECT_EQ(FrameDoc::calls, (std::vector<std::string>{"close kind 134", "initial window 0"}));
  EXPECT_EQ(frame->GetStatusBar().GetPaneText(0), "Current Set: none");

  FrameDoc::calls.clear();
  // The cast to CDocument comes first because an LPARAM carries a bare address, and the address of
  // a base part may differ from that of the whole object.
  frame->PostMessage(WM_FV_CLOSEDOCUMENT, 0, reinterpret_cast<LPARAM>(static_cast<CDocument*>(doc)));
  Pump();
  EXPECT_EQ(FrameDoc::calls, (std::vector<std::string>{"close on request"}));
  // CloseOnRequest has closed the document and may have deleted it, so doc is not used from here
  // on.
  EXPECT_EQ(app.GetCurrentDocument(), nullptr);
}

TEST_F(MainFrameTest, TimersActOnlyWithACurrentTextbaseAndTheRepaintOnce) {
  CMainFrame* frame = Main();
  frame->SetStatusMode(1);
  frame->SetStatusText(STATUS_SLOT_UPDATES, "1 Updates Pending");
  // With no document open, timers 1 and 6 leave the pending-updates text alone.
  frame->SendMessage(WM_TIMER, 1);
  frame->SendMessage(WM_TIMER, 6);
  EXPECT_EQ(frame->GetStatusText(STATUS_SLOT_UPDATES), "1 Updates Pending");

  ASSERT_NE(OpenBooks(), nullptr);
  FrameDoc::calls.clear();
  // Set again after the open, so that the empty text checked below must come from the timers.
  frame->SetStatusText(STATUS_SLOT_UPDATES, "1 Updates Pending");
  frame->SendMessage(WM_TIMER, 1);
  frame->SendMessage(WM_TIMER, 6);
  EXPECT_EQ(frame->GetStatusText(STATUS_SLOT_UPDATES), "");
  // Between them the two timers ask the document for just one network check.
  EXPECT_EQ(FrameDoc::calls, (std::vector<std::string>{"network check"}));

  frame->SendMessage(WM_TIMER, 5);
  // KillTimer answers false for a timer that no longer runs. Timers 1 and 6 answer true, so they
  // go on after firing.
  EXPECT_FALSE(frame->KillTimer(5)) << "the repaint timer ended itself";
  EXPECT_TRUE(frame->KillTimer(1));
  EXPECT_TRUE(frame->KillTimer(6));
}

TEST_F(MainFrameTest, NoDocumentMenu) {
  CMainFrame* frame = Main();
  // The result 1 means that the menu was put up, and 0 that the call left things alone. With no
  // document it is menu 188 and mode 0.
  EXPECT_EQ(frame->SetNoDocumentMenu(), 1);
  EXPECT_EQ(frame->GetMenuBarId(), 188u);
  EXPECT_TRUE(Shows(frame, 188));
  EXPECT_EQ(frame->GetStatusMode(), 0);

  FrameDoc* doc = OpenBooks();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->GetViews().empty()) << "the open closed the main template's window";
  // An open textbase without windows gets menu 153 and mode 1, unless it is the menu-screen
  // document, which is treated as if nothing were open.
  EXPECT_EQ(frame->SetNoDocumentMenu(), 1);
  EXPECT_EQ(frame->GetMenuBarId(), 153u);
  EXPECT_TRUE(Shows(frame, 153));
  EXPECT_EQ(frame->GetStatusMode(), 1);
  FrameDoc::menuScreen = true;  // the menu-screen document
  EXPECT_EQ(frame->SetNoDocumentMenu(), 1);
  EXPECT_EQ(frame->GetMenuBarId(), 188u);
  EXPECT_EQ(frame->GetStatusMode(), 0);
  FrameDoc::menuScreen = false;

  CChildFrame* query = OpenWindow(133, doc);
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(frame->SetNoDocumentMenu(), 0) << "a view is active";
  // Hiding the window and clearing the active one removes the active view but not the document's
  // window, which is the second reason to refuse.
  query->ShowWindow(SW_HIDE);  // nothing active, but the document has a window
  frame->GetMdiArea()->setActiveSubWindow(nullptr);
  Pump();
  EXPECT_EQ(frame->SetNoDocumentMenu(), 0);

  // Set before the window goes, so that whatever its destruction triggers already sees the closing
  // state.
  app.SetState(APPSTATE_CLOSING);
  query->DestroyWindow();
  Pump();
  EXPECT_EQ(frame->SetNoDocumentMenu(), 0) << "nothing while closing";
  // 156 is the menu the query window asked for in its settings; it is still in place because the
  // call changed nothing.
  EXPECT_EQ(frame->GetMenuBarId(), 156u);
  app.SetState(APPSTATE_RUNNING);
}

TEST_F(MainFrameTest, ClosingAsksTheDocument) {
  FrameDoc* doc = OpenBooks();
  ASSERT_NE(doc, nullptr);
  CMainFrame* frame = Main();
  FrameDoc::calls.clear();
  FrameDoc::canCloseAll = false;
  // WM_CLOSE puts the question to CanCloseAll first; a no ends it there, with neither the document
  // nor the application state touched.
  frame->SendMessage(WM_CLOSE);
  EXPECT_EQ(FrameDoc::calls, (std::vector<std::string>{"can close: no"}));
  EXPECT_EQ(AfxGetMainWnd(), frame) << "the frame stays";
  EXPECT_EQ(app.GetState(), APPSTATE_RUNNING);

  FrameDoc::confirmLeave = false;
  // The end of a session depends on ConfirmLeaveRecord instead.
  EXPECT_FALSE(frame->OnQueryEndSession()) << "the session end is refused";
  FrameDoc::confirmLeave = true;
  FrameDoc::calls.clear();
  EXPECT_TRUE(frame->OnQueryEndSession());
  // canCloseAll is still false here, yet the document closes: the session end asks with kind 128
  // and does not put the other question at all.
  EXPECT_EQ(FrameDoc::calls, (std::vector<std::string>{"confirm leave 128", "file close"}));
  EXPECT_EQ(app.GetCurrentDocument(), nullptr);

  // The former document was closed above, so a new one is opened and doc is set again before the
  // last case.
  doc = OpenBooks();
  ASSERT_NE(doc, nullptr);
  FrameDoc::calls.clear();
  FrameDoc::canCloseAll = true;
  frame->SendMessage(WM_CLOSE);
  EXPECT_EQ(FrameDoc::calls, (std::vector<std::string>{"can close: yes", "file close"}));
  EXPECT_EQ(app.GetState(), APPSTATE_CLOSING);
  // TearDown then finds no main window and skips destroying it.
  EXPECT_EQ(AfxGetMainWnd(), nullptr) << "the frame is gone";
}

TEST_F(MainFrameTest, DroppedTextbasesAreOpenedAndOlderOnesRefused) {
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  QMainWindow* window = Main()->GetMainWindow();
  // Sends the enter and drop events a desktop would. sendEvent returns only after handling, so the
  // mime data on the stack lives long enough.
  auto drop = [window](const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
  };
  // An empty file is enough for the refusal. notes.txt is never created, and it brings up no box
  // of its own: only one is counted.
  testing_support::writeFile(tb.folder() + "old.TBA", "");
  drop({tb.folder() + "old.TBA", tb.folder() + "notes.txt"});
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text.toStdString(),
            "File '" + tb.folder() + "old.TBA' cannot be read by the software because it must be upgraded for "
            "release 16.0.");
  EXPECT_EQ(app.GetCurrentDocument(), nullptr);

  drop({tb.path()});
  ASSERT_NE(app.GetCurrentDocument(), nullptr);
  // The open must be the first call that reaches the document; the log was empty until now because
  // the refused file never got that far.
  EXPECT_EQ(FrameDoc::calls.front(), "open books");
  EXPECT_EQ(app.GetCurrentDocument()->GetPathName(), Books());
}

TEST_F(MainFrameTest, FindAndReplaceKeepOptionsAndMarkChanges) {
  CMainFrame* frame = Main();
  DisplayView display;  // a find-only handler that needs no window
  EditView edit;
  // Set by hand, because OnInitialUpdate, which normally clears it for kind 131, does not run for
  // a view without a window.
  edit.m_bFindOnly = 0;

  frame->ShowFindDialog(&display, FR_DOWN);
  ASSERT_TRUE(frame->IsFindDialogUp());
  CFVRFindReplace* dialog = frame->GetFindReplaceDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetDlgItemText(IDCANCEL), "C&lose");
  EXPECT_EQ(dialog->IsDlgButtonChecked(IDC_FR_DOWN), 1);
  platform::Type(*dialog, IDC_FR_FIND_TEXT, "Tolkien");
  platform::Press(*dialog, IDOK);
  platform::Press(*dialog, IDOK);
  ASSERT_EQ(display.requests.size(), 2u);
  EXPECT_TRUE(display.requests[0].fromFindDialog);
  EXPECT_EQ(display.requests[0].find, "Tolkien");
  // The dialog adds its own bits to the FR_DOWN it was given. FR_FINDCHANGED marks text that is
  // new since the last request, so the second press, with the same text, comes without it.
  EXPECT_EQ(display.requests[0].flags, FR_DOWN | FR_FINDNEXT | FR_SHOWHELP | FR_ENABLEHOOK | FR_FINDCHANGED);
  EXPECT_EQ(display.requests[1].flags, FR_DOWN | FR_FINDNEXT | FR_SHOWHELP | FR_ENABLEHOOK) << "marked once";

  platform::Press(*dialog, IDC_FR_UP);
  dialog->CheckDlgButton(IDC_FR_MATCH_CASE, 1);
  platform::Press(*dialog, IDOK);
  // Choosing Up takes FR_DOWN away and adds FR_DIRCHANGED. The text has not changed since, so
  // FR_FINDCHANGED stays off.
  EXPECT_EQ(display.requests.back().flags, FR_MATCHCASE | FR_FINDNEXT | FR_SHOWHELP | FR_ENABLEHOOK | FR_DIRCHANGED);

  // Edit > Replace while Find is up: Find closes, Replace opens with the
  // kept options and the text.
  frame->ShowReplaceDialog(&edit, FR_DOWN);
  EXPECT_FALSE(frame->IsFindDialogUp());
  ASSERT_TRUE(frame->IsReplaceDialogUp());
  dialog = frame->GetFindReplaceDialog();
  EXPECT_FALSE(dialog->IsFindDialog());
  EXPECT_EQ(dialog->IsDlgButtonChecked(IDC_FR_MATCH_CASE), 1);
  EXPECT_EQ(dialog->GetDlgItemText(IDC_FR_FIND_TEXT), "Tolkien");
  platform::Type(*dialog, IDC_FR_REPLACE_TEXT, "Lewis");
  platform::Press(*dialog, IDC_FR_REPLACE_ALL);
  ASSERT_EQ(edit.requests.size(), 1u);
  EXPECT_FALSE(edit.requests[0].fromFindDialog);
  EXPECT_EQ(edit.requests[0].replace, "Lewis");
  // FR_MATCHCASE was ticked in the Find dialog and carried over, while FR_DOWN comes from this
  // call although Up was chosen there. Only the replacement text is new, hence FR_REPLACECHANGED
  // without FR_FINDCHANGED.
  EXPECT_EQ(edit.requests[0].flags,
            FR_DOWN | FR_MATCHCASE | FR_REPLACEALL | FR_SHOWHELP | FR_ENABLEHOOK | FR_REPLACECHANGED);

  // Showing Replace again only retargets it.
  frame->ShowReplaceDialog(&display, 0);
  // The same dialog object stays up, and only the handler behind it is another.
  EXPECT_EQ(frame->GetFindReplaceDialog(), dialog);
  EXPECT_EQ(frame->GetFindReplaceHandler(), &display);

  // Close: both dialogs go and the handler is forgotten.
  platform::Press(*dialog, IDCANCEL);
  EXPECT_FALSE(frame->IsReplaceDialogUp());
  EXPECT_EQ(frame->GetFindReplaceHandler(), nullptr);
  EXPECT_EQ(frame->GetFindReplaceDialog(), nullptr);
  // Lets the closed dialogs finish while display and edit, which are locals, still exist.
  Pump();
}

TEST_F(MainFrameTest, CommandsOfTheFrame) {
  CMainFrame* frame = Main();
  FrameDoc* doc = OpenBooks();
  ASSERT_NE(doc, nullptr);
  UrlCatcher catcher;
  // Sends https addresses to the catcher instead of a real browser. The registration holds for the
  // whole process, so it is removed right after the three commands.
  QDesktopServices::setUrlHandler("https", &catcher, "open");
  for (UINT id : {32987u, 33030u, 33031u}) frame->SendMessage(WM_COMMAND, id);
  QDesktopServices::unsetUrlHandler("https");
  // The addresses arrive in the order of the commands, which lets each be checked by its position.
  ASSERT_EQ(catcher.urls.size(), 3);
  EXPECT_EQ(catcher.urls[0].query(), "action=help");
  EXPECT_EQ(catcher.urls[1].query(), "action=home");
  EXPECT_EQ(catcher.urls[2].query(), "action=support");

  ASSERT_NE(OpenWindow(130, doc), nullptr);  // the window commands want a window
  FrameDoc::calls.clear();
  frame->SendMessage(WM_COMMAND, 32994);
  frame->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE);
  frame->SendMessage(WM_COMMAND, 32842);
  // One call for each command, in order: 32994 runs the open actions, Cascade has the placements
  // remembered first, and 32842 synchronizes.
  EXPECT_EQ(FrameDoc::calls,
            (std::vector<std::string>{"open actions", "remember placements", "synchronize"}));
  EXPECT_EQ(app.Context().appOptions->SynchWin, 1);
  QAction* synchronize = fwFindMenuCommand(frame->GetMenus().GetMenuBar(153), 32842);
  ASSERT_NE(synchronize, nullptr);
  EXPECT_TRUE(synchronize->isChecked());
  // The same command is a toggle: the second time it clears the option and the check mark.
  frame->SendMessage(WM_COMMAND, 32842);
  EXPECT_EQ(app.Context().appOptions->SynchWin, 0);
  EXPECT_FALSE(synchronize->isChecked());

  // A command that leaves an engine error: reported, then the active window
  // takes the focus back.
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  FrameDoc::calls.clear();
  // Planted beforehand because RunOpenActions only records its call here; the frame finds the
  // error after the command and shows one box for it.
  doc->dbctx.ErrorDesc().SetError(16553, 0, ERRSEV_ERROR, std::string("gone.cba"));
  frame->SendMessage(WM_COMMAND, 32994);
  EXPECT_EQ(FrameDoc::calls, (std::vector<std::string>{"open actions", "refresh view"}));
  ASSERT_EQ(boxes.boxes().size(), 1u);

  // Reset Search Menu closes only the menu-screen document.
  FrameDoc::calls.clear();
  frame->SendMessage(WM_COMMAND, 32973);
  EXPECT_TRUE(FrameDoc::calls.empty());
  FrameDoc::menuScreen = true;
  frame->SendMessage(WM_COMMAND, 32973);
  EXPECT_EQ(FrameDoc::calls, (std::vector<std::string>{"file close"}));
  // With the document closed, the frame falls back to menu 188 and mode 0.
  EXPECT_EQ(frame->GetMenuBarId(), 188u);
  EXPECT_EQ(frame->GetStatusMode(), 0);
}

TEST(SilentPasswordNotice, TheUserMayTurnItOff) {
  platform::DialogResponder dialogs;
  // The box starts ticked from m_bShowWarning = 1. Pressing it clears it, and IDOK copies the new
  // state back into the member, which the caller reads after DoModal.
  dialogs.then<CInitialMessage>([](CInitialMessage& dlg) {
    EXPECT_EQ(dlg.IsDlgButtonChecked(3387), 1);
    platform::Press(dlg, 3387);
    platform::Press(dlg, IDOK);
  });
  CInitialMessage notice;
  notice.m_bShowWarning = 1;
  EXPECT_EQ(notice.DoModal(), IDOK);
  EXPECT_EQ(notice.m_bShowWarning, 0);
}

}  // namespace
}  // namespace frametest

#include "main_frame_test.moc"
