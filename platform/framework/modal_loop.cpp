// The modal run of dialogs and sheets, and its end.
#include "platform/framework/modal_loop.h"

#include <QTimer>

#include "platform/framework/dialog_responder.h"
#include "platform/framework/dialog_widget.h"
#include "platform/framework/message_box.h"

namespace framework {

int ModalRun::Run(CWnd& wnd) {
  auto* widget = qobject_cast<QDialog*>(wnd.GetWidget());
  const auto ended = [this, &wnd] { return result_.has_value() || !wnd.GetWidget(); };
  if (widget && !ended()) {
    if (platform::DialogResponder* responder = platform::DialogResponder::current()) {
      QTimer::singleShot(0, widget, [responder, &wnd, ended] {
        const QString caption = wnd.GetWindowText();
        // A dialog left to end by itself (false) is not waited for here.
        if (responder->respond(wnd) && !ended())
          qFatal("Modal dialog \"%s\" is still open after its scripted step", qUtf8Printable(caption));
      });
    }
    widget->exec();
  }
  const int result = result_.value_or(IDCANCEL);
  wnd.DestroyWindow();
  Begin(false);
  return result;
}

void ModalRun::End(CWnd& wnd, int result) {
  result_ = result;
  auto* widget = dynamic_cast<DialogWidget*>(wnd.GetWidget());
  if (!widget) return;
  if (modal_) {
    widget->Finish(result);
  } else {
    widget->hide();
  }
}

}  // namespace framework
