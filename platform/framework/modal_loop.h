// The modal run of dialogs and property sheets, where a test's
// DialogResponder takes the user's place. Private to the framework.
#pragma once

#include <optional>

class CWnd;

namespace framework {

// Whether a window runs modally, and the code its EndDialog gave.
class ModalRun {
 public:
  // Before the window is made: modal (DoModal) or not (Create).
  void Begin(bool modal) {
    modal_ = modal;
    result_.reset();
  }
  bool IsModal() const { return modal_; }
  // Runs the made window's modal loop until End (or until the window is
  // gone), then destroys the window; answers End's code, IDCANCEL when
  // there was none. With a platform::DialogResponder installed, its next
  // step runs once the loop is running; the window must have ended when the
  // step returns.
  int Run(CWnd& wnd);
  // Ends the loop with `result`; a window that is not modal is hidden.
  void End(CWnd& wnd, int result);

 private:
  bool modal_ = false;
  std::optional<int> result_;
};

}  // namespace framework
