// Common dialogs in tests: while a CommonDialogResponder lives, each common
// dialog (file, font, colour, folder, print, print preview) takes the next
// scripted answer instead of showing a window. An answer is a function of
// the dialog, which must be of the kind it names: it may check what the
// dialog asks, sets what the user chose and answers IDOK or IDCANCEL. A
// dialog with no answer left, or of another kind, stops the test program
// with a message rather than waiting.
//
//   platform::CommonDialogResponder answers;
//   answers.answer<CFileDialog>([&](CFileDialog& dlg) {
//     dlg.SetChosenFiles({dir.file("export.dmp")});
//     return IDOK;
//   });
//
// It also stands for the machine's printers: GetDefaults of a print dialog
// finds the printer set with setDefaultPrinter (a PDF file), or none.
#pragma once

#include <QString>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <typeinfo>
#include <vector>

#include "platform/framework/common_dialog.h"

namespace platform {

class CommonDialogResponder {
 public:
  CommonDialogResponder();   // installs itself; one at a time
  ~CommonDialogResponder();  // uninstalls; dialogs show again
  CommonDialogResponder(const CommonDialogResponder&) = delete;
  CommonDialogResponder& operator=(const CommonDialogResponder&) = delete;

  // Queues the answer to the next common dialog, which must be a D.
  template <class D, class F>
  CommonDialogResponder& answer(F fn) {
    answers_.push_back([fn](CCommonDialog& dialog) -> INT_PTR {
      auto* typed = dynamic_cast<D*>(&dialog);
      if (!typed) qFatal("Scripted answer expects a %s; a %s came up", typeid(D).name(), dialog.Kind());
      return fn(*typed);
    });
    return *this;
  }
  // The next common dialog, whatever it is, is cancelled.
  CommonDialogResponder& cancel();

  size_t pending() const { return answers_.size(); }
  // The kinds of the dialogs that came up, in order.
  const std::vector<QString>& shown() const { return shown_; }

  // The default printer while the responder lives: a PDF printer writing to
  // this file; empty (the default) means the machine has no printer.
  void setDefaultPrinter(const QString& pdfFile) { defaultPrinter_ = pdfFile; }
  const QString& defaultPrinter() const { return defaultPrinter_; }

  // The installed responder, or null. Used by CCommonDialog::DoModal.
  static CommonDialogResponder* current();
  INT_PTR respond(CCommonDialog& dialog);

 private:
  std::deque<std::function<INT_PTR(CCommonDialog&)>> answers_;
  std::vector<QString> shown_;
  QString defaultPrinter_;
};

}  // namespace platform
