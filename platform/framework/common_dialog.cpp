// CCommonDialog's run, and the responder that answers it in tests.
#include "platform/framework/common_dialog.h"

#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/message_box.h"
#include "platform/framework/modal_refusal.h"
#include "platform/framework/win_app.h"
#include "platform/framework/wnd.h"

// Runs a common dialog by one of three routes: a refusal cancels it at once, an installed
// responder answers it, or ShowDialog puts it on screen. The responder registers itself in a
// single file-wide pointer while it lives, and DoModal looks there on each run. Scripted answers
// are used up in the order they were queued.
INT_PTR CCommonDialog::DoModal() {
  if (platform::ModalRefusal::Refuse()) return IDCANCEL;
  INT_PTR result = IDCANCEL;
  if (auto* responder = platform::CommonDialogResponder::current()) {
    result = responder->respond(*this);
  } else {
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    result = ShowDialog(owner ? owner->GetWidget() : nullptr);
  }
  // AfterChoice sees only IDOK; whatever else came back is reported as IDCANCEL.
  return result == IDOK ? AfterChoice(result) : IDCANCEL;
}

namespace platform {
namespace {
CommonDialogResponder* installed = nullptr;
}

CommonDialogResponder::CommonDialogResponder() {
  if (installed) qFatal("CommonDialogResponder: another responder is already installed");
  installed = this;
}

CommonDialogResponder::~CommonDialogResponder() { installed = nullptr; }

CommonDialogResponder* CommonDialogResponder::current() { return installed; }

CommonDialogResponder& CommonDialogResponder::cancel() {
  answers_.push_back([](CCommonDialog&) -> INT_PTR { return IDCANCEL; });
  return *this;
}

INT_PTR CommonDialogResponder::respond(CCommonDialog& dialog) {
  shown_.push_back(QString::fromLatin1(dialog.Kind()));
  if (answers_.empty()) qFatal("A %s came up with no scripted answer", dialog.Kind());
  // The answer leaves the queue before it runs, so a dialog it opens itself takes the following
  // answer.
  auto answer = std::move(answers_.front());
  answers_.pop_front();
  return answer(dialog);
}

}  // namespace platform
