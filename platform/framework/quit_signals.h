// Turns SIGINT and SIGTERM into a call on the user-interface thread, so the
// program can close its main window in order instead of dying in the middle
// of a write. A second signal of the same kind ends the process the default
// way. One instance at a time; private to the framework (CWinApp::Run).
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace framework {

class QuitSignals {
 public:
  explicit QuitSignals(std::function<void()> onQuit);
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace framework
