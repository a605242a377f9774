// The modal loop of dialogs and property sheets, where a test's
// DialogResponder takes the user's place. Private to the framework.
#pragma once

#include <functional>

class CWnd;
class QDialog;

namespace framework {

// Runs `widget`'s modal loop until `ended` answers true (EndDialog was
// called, or the window is gone). With a platform::DialogResponder
// installed, its next step runs on `wnd` once the loop is running; the
// dialog must have ended when the step returns.
void RunModalLoop(QDialog* widget, CWnd& wnd, const std::function<bool()>& ended);

}  // namespace framework
