// "Confirm Textbase Structure Update" (template 2765): the summary of a
// structure edit, read-only, with OK, Cancel and "Resume Editing..." (3122,
// which ends the dialog with 3122).
#pragma once

#include <string>

#include "platform/framework/dialog.h"

class CDBDesConfirmUpdateDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2765;
  enum : int { IDC_SUMMARY = 3197, IDC_RESUME = 3122 };
  CDBDesConfirmUpdateDlg(std::string summary, CWnd* parent = nullptr);
  const std::string& Summary() const { return m_summary; }

 protected:
  bool OnInitDialog() override;
  void OnResume();
  DECLARE_MESSAGE_MAP()

 private:
  std::string m_summary;
};
