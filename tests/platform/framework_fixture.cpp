/*
 * Builds a small tree of application, frames, view and documents whose handlers record what
 * reaches them. Message maps bind command ids to the handlers, and some ids are bound in two
 * classes so that a test can see which one gets the command. Results go into the shared log or
 * into vectors on the objects, and tests read them after pumping events. Setup builds the tree
 * from the main frame inwards, and teardown destroys it through the main frame.
 */
#include "tests/platform/framework_fixture.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "platform/framework/cmd_ui.h"

namespace fwtest {

// The static list is made on first use and shared by the whole test program, so SetUp empties it
// before each test.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
  ON_COMMAND(kAppCmd, &TestApp::OnApp)
  ON_COMMAND(kAppAndCurrentCmd, &TestApp::OnApp)
END_MESSAGE_MAP()

bool TestApp::OnIdle(long count) {
  // The base class does its idle work first and its answer is ignored. With idleWanted at 3 the
  // counts are 0, 1, 2 and 3, and the last one answers false.
  CWinApp::OnIdle(count);
  idleCounts.push_back(count);
  return count < idleWanted;
}

bool TestApp::PreTranslateMessage(MSG* msg) {
  // Recording comes before the filter, so swallowed messages also count as seen. An empty swallow
  // function tests false and lets everything through to the base class.
  seen.push_back(msg->message);
  if (swallow && swallow(*msg)) return true;
  return CWinApp::PreTranslateMessage(msg);
}

BEGIN_MESSAGE_MAP(MainFrame, CMDIFrameWnd)
  ON_COMMAND(kMainCmd, &MainFrame::OnMain)
  ON_UPDATE_COMMAND_UI(kPaneCmd, &MainFrame::OnUpdatePane)
  ON_UPDATE_COMMAND_UI(kUpdateOnlyCmd, &MainFrame::OnUpdateEnable)
  ON_MESSAGE(WM_FV_CLOSEWINDOWKIND, &MainFrame::OnCloseWindowKind)
  ON_MESSAGE(WM_FV_CLOSEDOCUMENT, &MainFrame::OnCloseDocument)
  ON_WM_TIMER()
END_MESSAGE_MAP()

bool MainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The base class routes the command, so handlers have already written to the log when the pair
  // is stored. LOWORD keeps just the command id.
  const bool handled = CMDIFrameWnd::OnCommand(wParam, lParam);
  commands.emplace_back(LOWORD(wParam), handled);
  return handled;
}

void MainFrame::OnUpdateEnable(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

void MainFrame::OnUpdatePane(CCmdUI* pCmdUI) {
  pCmdUI->SetText("OVR");
  pCmdUI->Enable(false);
}

LRESULT MainFrame::OnCloseWindowKind(WPARAM wParam, LPARAM lParam) {
  received.push_back({WM_FV_CLOSEWINDOWKIND, wParam, lParam});
  // The answer depends on the argument, so a sender can check that it came from this handler: 21
  // gives 42.
  return lParam * 2;
}

LRESULT MainFrame::OnCloseDocument(WPARAM wParam, LPARAM lParam) {
  received.push_back({WM_FV_CLOSEDOCUMENT, wParam, lParam});
  return 0;
}

void MainFrame::OnTimer(UINT_PTR id) {
  timers.push_back(id);
  // Timer 7 stops itself from inside its own handler, after being recorded once. Other ids run
  // until a test kills them.
  if (id == 7) KillTimer(7);
  CMDIFrameWnd::OnTimer(id);
}

BEGIN_MESSAGE_MAP(ChildFrame, CMDIChildWnd)
  ON_COMMAND(kChildCmd, &ChildFrame::OnChild)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(TestView, CView)
  ON_COMMAND(kViewCmd, &TestView::OnView)
  ON_COMMAND(kViewAndDocCmd, &TestView::OnView)
  ON_COMMAND(kDisabledCmd, &TestView::OnDisabled)
  ON_UPDATE_COMMAND_UI(kDisabledCmd, &TestView::OnUpdateDisabled)
END_MESSAGE_MAP()

bool TestView::OnWidgetEvent(QEvent* event) {
  // Only presses are recorded, so a click of a key, which is a press and a release, adds one
  // entry.
  if (event->type() == QEvent::KeyPress) keys.push_back(static_cast<QKeyEvent*>(event)->key());
  return false;
}

void TestView::OnUpdateDisabled(CCmdUI* pCmdUI) {
  pCmdUI->Enable(false);
  pCmdUI->SetCheck(1);
}

BEGIN_MESSAGE_MAP(TestDoc, CDocument)
  ON_COMMAND(kDocCmd, &TestDoc::OnDoc)
  ON_COMMAND(kViewAndDocCmd, &TestDoc::OnDoc)
  ON_COMMAND(kRenamedCmd, &TestDoc::OnDoc)
  ON_UPDATE_COMMAND_UI(kRenamedCmd, &TestDoc::OnUpdateRenamed)
END_MESSAGE_MAP()

void TestDoc::OnUpdateRenamed(CCmdUI* pCmdUI) {
  pCmdUI->SetText("Hide &Margin Area");
  pCmdUI->SetRadio(true);
}

BEGIN_MESSAGE_MAP(CurrentDoc, CDocument)
  ON_COMMAND(kCurrentCmd, &CurrentDoc::OnCurrent)
  ON_COMMAND(kAppAndCurrentCmd, &CurrentDoc::OnCurrent)
  ON_COMMAND_RANGE(kScriptFirst, kScriptLast, &CurrentDoc::OnScript)
END_MESSAGE_MAP()

void PumpEvents(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    // This call alone leaves deleteLater deletions pending, so they are sent explicitly. Handling
    // one event may post another, hence several rounds.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void WindowTree::SetUp() {
  Log().clear();
  main = new MainFrame;
  ASSERT_TRUE(main->LoadFrame(128));
  app.m_pMainWnd = main;
  child = new ChildFrame;
  ASSERT_TRUE(child->LoadFrame(153, main));
  view = new TestView;
  ASSERT_TRUE(view->Create(child));
  // The view must exist inside the child frame before it joins the document and becomes the active
  // view.
  doc.AddView(view);
  child->SetActiveView(view);
  child->MDIActivate();
  app.SetCommandDocument(&current);
  main->ShowWindow(SW_SHOW);
  main->GetWidget()->activateWindow();
  PumpEvents();
}

void WindowTree::TearDown() {
  // The pump below runs while the application and both documents, which are members, still exist,
  // so late deletions can refer to them.
  if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
  PumpEvents();
}

}  // namespace fwtest
