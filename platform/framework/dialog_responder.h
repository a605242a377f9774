// Modal dialogs and property sheets in tests. While a DialogResponder
// lives, each modal dialog (CDialog::DoModal, CPropertySheet::DoModal) runs
// the next scripted step as soon as it is up, inside its modal loop. The
// step acts as the user: it sets controls and presses a button (with Press,
// Type and Choose below, or anything else a test can do to a window), and
// may look at the dialog between its actions. A dialog still open when its
// step returns, or a dialog with no step left, stops the test program with
// a message naming it instead of waiting for input that never comes.
//
//   platform::DialogResponder dialogs;
//   dialogs.then<CInsertSeriesDlg>([](CInsertSeriesDlg& dlg) {
//     platform::Type(dlg, 3291, "12");
//     platform::Press(dlg, IDOK);
//   });
#pragma once

#include <QString>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/framework/wnd.h"

namespace platform {

class DialogResponder {
 public:
  DialogResponder();   // installs itself; one at a time
  ~DialogResponder();  // uninstalls; dialogs wait for the user again
  DialogResponder(const DialogResponder&) = delete;
  DialogResponder& operator=(const DialogResponder&) = delete;

  // Queues the step for the next modal dialog, which must be a D. A dialog
  // that ends by itself (CDialog::EndsByItself) and is not a D is left to
  // run, and the step waits for the dialog after it.
  template <class D = CWnd, class F>
  DialogResponder& then(F step) {
    steps_.push_back(Typed<D>(std::move(step), false));
    return *this;
  }
  // Queues a step for a dialog that may not come up at all (a status
  // dialog that a quick worker never needed to show): a next modal dialog
  // that is not a D passes it over and meets the step after it.
  template <class D, class F>
  DialogResponder& maybe(F step) {
    steps_.push_back(Typed<D>(std::move(step), true));
    return *this;
  }

  // Steps not yet taken.
  size_t pending() const { return steps_.size(); }
  // Drops the steps not taken (a status dialog that a quick worker never
  // needed to show).
  void clear() { steps_.clear(); }
  // The captions of every modal dialog that came up, in order: those that
  // met a step and those left to run by themselves, so that a test that
  // says no dialog comes up sees a status dialog as well.
  const std::vector<QString>& shown() const { return shown_; }

  // The installed responder, or null. Used by the modal loop.
  static DialogResponder* current();
  // Runs the step meant for the dialog; false when there is none and the
  // dialog ends by itself, which is then left to run.
  bool respond(CWnd& dialog);

 private:
  struct Step {
    const char* kind;                  // the type the step is for
    std::function<bool(CWnd&)> fits;   // the dialog is of that type
    std::function<void(CWnd&)> act;
    bool maybe;                        // gives way to a dialog of another type
  };
  template <class D, class F>
  static Step Typed(F step, bool maybe) {
    return {typeid(D).name(), [](CWnd& dialog) {
              if constexpr (std::is_same_v<D, CWnd>) return true;
              else return dynamic_cast<D*>(&dialog) != nullptr;
            },
            [step = std::move(step)](CWnd& dialog) { step(dynamic_cast<D&>(dialog)); }, maybe};
  }

  std::deque<Step> steps_;
  std::vector<QString> shown_;
};

// What a step does to the control with this id of the dialog, as the user
// would (dlg_items.h); a missing control stops the test program.
void Press(CWnd& dialog, int id);
void Type(CWnd& dialog, int id, const QString& text);
void Choose(CWnd& dialog, int id, int row);

}  // namespace platform
