// The scripted stand-in for the user of modal dialogs.
#include "platform/framework/dialog_responder.h"

#include "platform/framework/dialog.h"
#include "platform/framework/dlg_items.h"

namespace platform {
namespace {

// Keeps the one installed responder in a file-wide pointer, set by its constructor and cleared by
// its destructor, and plays its queued steps against modal dialogs. respond records the caption
// and then takes steps from the front of the queue; a step works the dialog through Press, Type
// and Choose, which stop the program when the control is absent.
DialogResponder* installed = nullptr;

QWidget* ControlOf(CWnd& dialog, int id) {
  QWidget* control = framework::FindControl(dialog.GetWidget(), id);
  if (!control)
    qFatal("Scripted step: the dialog \"%s\" has no control %d", qUtf8Printable(dialog.GetWindowText()), id);
  return control;
}

}  // namespace

DialogResponder::DialogResponder() {
  if (installed) qFatal("DialogResponder: another responder is already installed");
  installed = this;
}

DialogResponder::~DialogResponder() { installed = nullptr; }

DialogResponder* DialogResponder::current() { return installed; }

bool DialogResponder::respond(CWnd& dialog) {
  const QString caption = dialog.GetWindowText();
  const auto* asDialog = dynamic_cast<const CDialog*>(&dialog);
  const bool endsByItself = asDialog && asDialog->EndsByItself();
  shown_.push_back(caption);
  while (!steps_.empty()) {
    if (!steps_.front().fits(dialog)) {
      // Tested before maybe, so that a dialog that ends by itself leaves the queue untouched.
      if (endsByItself) return false;
      if (steps_.front().maybe) {
        steps_.pop_front();
        continue;
      }
      qFatal("Scripted step expects a %s; the dialog \"%s\" is a %s", steps_.front().kind, qUtf8Printable(caption),
             typeid(dialog).name());
    }
    // Taken off the queue before it runs, so that a dialog opened from within the step meets the
    // next step and not this one again.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step.act(dialog);
    return true;
  }
  if (endsByItself) return false;
  qFatal("Modal dialog \"%s\" came up with no scripted step", qUtf8Printable(caption));
}

void Press(CWnd& dialog, int id) { framework::ClickControl(ControlOf(dialog, id)); }

void Type(CWnd& dialog, int id, const QString& text) { framework::TypeControlText(ControlOf(dialog, id), text); }

void Choose(CWnd& dialog, int id, int row) { framework::ChooseControlRow(ControlOf(dialog, id), row); }

}  // namespace platform
