// CFLVRPrintingDialog: the modeless "Printing" dialog of a real print: the
// job's name, the printer and its port, the page being printed, and Cancel,
// which asks the job to stop after the current page.
#pragma once

#include <QString>

#include "platform/framework/dialog.h"

class CFLVRPrintingDialog : public CDialog {
 public:
  explicit CFLVRPrintingDialog(CWnd* parent = nullptr);
  // Shows the dialog centred with the job's texts.
  bool Start(const QString& document, const QString& printer, const QString& port);
  // "Page %1".
  void ShowPage(int page);

 protected:
  void OnCancel() override;
};
