// The application object's start-up and its own commands.
#include "app/application.h"

#include "app/frames/main_frame.h"
#include "platform/framework/command_ids.h"

BEGIN_MESSAGE_MAP(CFvarTNGApp, CWinApp)
  ON_COMMAND(ID_APP_EXIT, &CFvarTNGApp::OnAppExit)
END_MESSAGE_MAP()

bool CFvarTNGApp::InitInstance() {
  auto* frame = new CMainFrame;
  if (!frame->LoadFrame(IDR_MAINFRAME)) {
    delete frame;
    return false;
  }
  m_pMainWnd = frame;
  frame->ShowWindow(SW_SHOW);
  return true;
}

// File > Exit: the main frame closes as if the user closed it.
void CFvarTNGApp::OnAppExit() {
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}
