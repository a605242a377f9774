// The application's side of the message loop over Qt's event loop: it shows
// CWinApp::PreTranslateMessage each message before dispatch, drives OnIdle
// when the event queue runs empty, carries AfxPostQuitMessage, and makes a
// view its frame's active view when the focus enters it. Private to the
// framework; CWinApp owns one.
#pragma once

#include <QObject>
#include <QTimer>
#include <optional>

#include "platform/framework/messages.h"

class CWinApp;
class QWidget;

namespace framework {

class MessagePump : public QObject {
 public:
  explicit MessagePump(CWinApp* app);
  ~MessagePump() override;

  // New input: idle work starts again from count 0 once the queue is empty.
  void KickIdle();
  // Runs Qt's event loop for CWinApp::Run until a quit comes up; answers
  // its exit code. A quit that came up before answers at once.
  int RunLoop();
  // Queues a quit: it ends RunLoop's loop when it comes up (or the next
  // one). Outside RunLoop, Qt's loops (modal dialogs, tests driving events)
  // are left alone: ending them there would end every later one at once.
  void PostQuit(int exitCode);

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Describes an event as a window message; false for events that are not
  // messages.
  bool Translate(QObject* receiver, QEvent* event, MSG* msg);
  void RunIdle();
  static void ActivateViewAround(QWidget* widget);

  CWinApp* app_;
  QTimer idleTimer_;  // zero interval: fires once the queue is empty
  long idleCount_ = 0;
  bool looping_ = false;           // RunLoop's loop is running
  std::optional<int> pendingQuit_;  // a quit that came up outside it
};

}  // namespace framework
