// CUserFilePathDlg: "User File Path" (template 2759), asked at start when
// the user file directory is not set or cannot be used. A folder that
// exists is taken as it is; a missing one is made on OK (the dialog says
// so). The dialog comes up centred over its owner.
#pragma once

#include <QString>

#include "platform/framework/dialog.h"

class CAppContext;

class CUserFilePathDlg : public CDialog {
 public:
  enum : UINT { IDD = 2759, HELP_TOPIC = 2445 };
  CUserFilePathDlg(CAppContext& ctx, CWnd* parent = nullptr);

  QString m_strFolder;  // set before, read after OK

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnBrowse();

  DECLARE_MESSAGE_MAP()

 private:
  CAppContext& m_ctx;
};

// Installs the dialog as the one the start-up check asks with
// (fwSetUserFilePathDialog).
void fwInstallUserFilePathDialog(CAppContext& ctx);
