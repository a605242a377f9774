// The scripted stand-in for the user of modal dialogs, and the modal loop
// that consults it.
#include "platform/framework/dialog_responder.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "platform/framework/dlg_items.h"
#include "platform/framework/modal_loop.h"

namespace platform {
namespace {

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

void DialogResponder::respond(CWnd& dialog) {
  const QString caption = dialog.GetWindowText();
  shown_.push_back(caption);
  if (steps_.empty()) qFatal("Modal dialog \"%s\" came up with no scripted step", qUtf8Printable(caption));
  Step step = std::move(steps_.front());
  steps_.pop_front();
  step(dialog);
}

void Press(CWnd& dialog, int id) { framework::ClickControl(ControlOf(dialog, id)); }

void Type(CWnd& dialog, int id, const QString& text) { framework::TypeControlText(ControlOf(dialog, id), text); }

void Choose(CWnd& dialog, int id, int row) { framework::ChooseControlRow(ControlOf(dialog, id), row); }

}  // namespace platform

namespace framework {

void RunModalLoop(QDialog* widget, CWnd& wnd, const std::function<bool()>& ended) {
  if (ended()) return;
  if (platform::DialogResponder* responder = platform::DialogResponder::current()) {
    QTimer::singleShot(0, widget, [responder, &wnd, ended] {
      const QString caption = wnd.GetWindowText();
      responder->respond(wnd);
      if (!ended()) qFatal("Modal dialog \"%s\" is still open after its scripted step", qUtf8Printable(caption));
    });
  }
  widget->exec();
}

}  // namespace framework
