// CWinApp: the application object. The program derives its own, starts in
// InitInstance (making the main window, m_pMainWnd), runs the message loop
// over Qt's event loop, and ends in ExitInstance. While the loop runs:
//   - PreTranslateMessage sees every posted message, timer message, key and
//     mouse input first, and may swallow it;
//   - OnIdle(count) runs when the event queue is empty, with count 0, 1, 2,
//     ... for as long as it answers true, and again from 0 after new input;
//   - commands nobody on the route handles reach the application's own map,
//     then the command document (the program's current document).
// Exactly one exists at a time, made after the QApplication.
#pragma once

#include <memory>

#include "platform/framework/cmd_target.h"
#include "platform/framework/messages.h"

class CDocument;
class CWnd;

namespace framework {
class MessagePump;
}

class CWinApp : public CCmdTarget {
 public:
  CWinApp();
  ~CWinApp() override;

  // Starts the program; false ends it at once (after ExitInstance).
  virtual bool InitInstance();
  // Ends the program; answers its exit code (by default the code given to
  // AfxPostQuitMessage).
  virtual int ExitInstance();
  // The message loop: runs until the main window is destroyed (or
  // AfxPostQuitMessage), then answers ExitInstance's code. SIGINT and SIGTERM
  // close the main window while it runs.
  virtual int Run();
  // Idle work. The framework's own, at count 0: the update handlers of the
  // main frame's toolbar buttons and status-bar panes. Answers whether more
  // idle time is wanted. An override calls this first. Modal dialogs and
  // open menus get no idle time.
  virtual bool OnIdle(long count);
  // The application-wide filter. By default each window from the message's
  // receiver outwards gets its PreTranslateMessage; true swallows the
  // message.
  virtual bool PreTranslateMessage(MSG* msg);

  // The last stop of command routing: the document current for the whole
  // program (null for none). It is forgotten when it is deleted.
  void SetCommandDocument(CDocument* document) { m_pCommandDocument = document; }
  CDocument* GetCommandDocument() const { return m_pCommandDocument; }

  CWnd* m_pMainWnd = nullptr;  // the main window; null once it is destroyed

 private:
  friend void AfxPostQuitMessage(int exitCode);

  std::unique_ptr<framework::MessagePump> m_pump;
  CDocument* m_pCommandDocument = nullptr;
  int m_exitCode = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// Ends the application's message loop (CWinApp::Run) with exitCode once
// control returns to it; posted before the loop runs, the loop ends at once.
// Nothing without an application object.
void AfxPostQuitMessage(int exitCode);
// Runs the application: InitInstance, then the message loop. Answers the
// program's exit code.
int AfxWinMain(CWinApp& app);
