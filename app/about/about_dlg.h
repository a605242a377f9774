// CAboutDlg: Help > About. Shows the program's name, version and build,
// the installation's organization and user, how users are known to the
// instance, the free disk space and (with document filters) the import
// filter; More shows the machine's own details, Print prints the box.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/dialog.h"

class CAppContext;

class CAboutDlg : public CDialog {
 public:
  enum : UINT { IDD_ABOUT = 2829 };
  // The template is the program-wide one set before the box is made.
  CAboutDlg(CAppContext& ctx, UINT templateId, CWnd* parent = nullptr);

  // The lines Print writes, in its order.
  std::vector<std::string> PrintedLines() const;

 protected:
  bool OnInitDialog() override;
  void OnMore();
  void OnPrint();

  DECLARE_MESSAGE_MAP()

 private:
  CAppContext& m_ctx;
};
