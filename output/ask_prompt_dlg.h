// Information Needed (template 2794): the answer to a prompted text of a
// form that starts. Its title names the window ("Information Needed:
// Report"); "Cancel Report" (and closing the dialog) makes the form's
// start fail, so that nothing is shown, printed or written.
#pragma once

#include <QString>
#include <string>

#include "platform/framework/dialog.h"

class CAskRuntimLiterDlg : public CDialog {
 public:
  CAskRuntimLiterDlg(uint32_t windowKind, const std::string& prompt, CWnd* parent = nullptr);

  QString m_prompt;  // 1053
  QString m_answer;  // 1054, empty when the dialog opens
  // The answer as the form keeps it: UTF-8, without carriage returns.
  std::string Answer() const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  uint32_t m_windowKind;
};

// Installs the dialog as the form windows' prompt (frmSetPromptAsker).
void outInstallPromptDialog();
