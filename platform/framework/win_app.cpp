// CWinApp: the application object's start, loop and end.
#include "platform/framework/win_app.h"

#include <QApplication>
#include <cassert>

#include "platform/framework/command_ids.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/message_pump.h"
#include "platform/framework/print_dialog.h"
#include "platform/framework/quit_signals.h"
#include "platform/framework/recent_file_list.h"

namespace {
CWinApp* g_app = nullptr;
bool g_userCtrl = true;  // false once the main window was closed under a lock
}

CWinApp::CWinApp() {
  assert(!g_app && QCoreApplication::instance());
  g_app = this;
  g_userCtrl = true;
  m_pump = std::make_unique<framework::MessagePump>(this);
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
  ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FIRST, &CWinApp::OnUpdateRecentFileMenu)
  ON_COMMAND_EX_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, &CWinApp::OnOpenRecentFile)
END_MESSAGE_MAP()

CWinApp::~CWinApp() {
  // The templates take their documents with them; the documents still
  // reach the application while they go.
  m_templates.clear();
  delete m_pRecentFileList;
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

namespace {
long g_appLocks = 0;  // the user-interface thread's only
}  // namespace

void AfxOleLockApp() { ++g_appLocks; }

void AfxOleUnlockApp() {
  if (g_appLocks <= 0) return;
  // The last object the program was kept hidden for: the main window
  // closes once the release has returned (it may run inside a call of
  // the object's own).
  if (--g_appLocks == 0 && !g_userCtrl && g_app && g_app->m_pMainWnd) g_app->m_pMainWnd->PostMessage(WM_CLOSE);
}

long AfxOleLockCount() { return g_appLocks; }

void AfxOleSetUserCtrl(bool userCtrl) { g_userCtrl = userCtrl; }

bool AfxOleGetUserCtrl() { return g_userCtrl; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

void AfxPostQuitMessage(int exitCode) {
  if (g_app) g_app->m_pump->PostQuit(exitCode);
}

void AfxWakeIdle() {
  if (g_app) g_app->m_pump->KickIdle();
}

bool CWinApp::InitInstance() { return true; }

int CWinApp::ExitInstance() {
  if (m_pRecentFileList) m_pRecentFileList->WriteList();
  return m_exitCode;
}

int CWinApp::Run() {
  // The main window's end ends the loop, not the last window closed.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  framework::QuitSignals quitSignals([this] {
    if (m_pMainWnd) {
      m_pMainWnd->PostMessage(WM_CLOSE);
    } else {
      AfxPostQuitMessage(0);
    }
  });
  m_exitCode = m_pump->RunLoop();
  return ExitInstance();
}

bool CWinApp::OnIdle(long count) {
  if (count == 0) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) frame->OnIdleUpdateCmdUI();
  }
  return false;
}

bool CWinApp::PreTranslateMessage(MSG* msg) {
  if (!msg->receiver || !msg->receiver->isWidgetType()) return false;
  for (auto* w = static_cast<QWidget*>(msg->receiver); w; w = w->parentWidget()) {
    if (CWnd* wnd = CWnd::FromWidget(w); wnd && wnd->PreTranslateMessage(msg)) return true;
  }
  return false;
}

void CWinApp::WinHelp(UINT helpId) { qWarning("Help topic %u was asked for; there is no help window", helpId); }

int AfxWinMain(CWinApp& app) {
  if (!app.InitInstance()) {
    if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
    return app.ExitInstance();
  }
  return app.Run();
}
