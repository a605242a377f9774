// CAboutSystemDlg: Help > About this Computer User, the computer-and-user
// text (system_details.h) in a read-only box, with Print and Help.
#pragma once

#include <QString>

#include "platform/framework/dialog.h"

class CAppContext;
class CDBCtx;

class CAboutSystemDlg : public CDialog {
 public:
  enum : UINT { IDD_ABOUT_SYSTEM = 2850, HELP_TOPIC = 4458 };
  CAboutSystemDlg(CAppContext& ctx, const std::string& text, CWnd* parent = nullptr);

  // The whole text for the current textbase's context (or none).
  static std::string BuildText(CAppContext& ctx, CDBCtx* dbctx);

 protected:
  bool OnInitDialog() override;
  void OnPrint();

  DECLARE_MESSAGE_MAP()

 private:
  CAppContext& m_ctx;
  std::string m_text;  // lines end in CR LF
};
