// Query execution: "Select Search Results Window", which asks where the
// records a query found are shown: the report, edit or display window, or
// none, and whether to ask again.
#pragma once

#include <QString>

#include "platform/framework/dialog.h"

// Results windows, the values of the choice and of the option AutoReportOpt.
enum : int {
  RESULTS_REPORT = 0,
  RESULTS_EDIT = 1,
  RESULTS_DISPLAY = 2,
  RESULTS_NONE = 3,
};

class CViewReportOptionsDlg : public CDialog {
 public:
  explicit CViewReportOptionsDlg(CWnd* parent = nullptr);

  int m_choice = -1;        // RESULTS_*: radio buttons 1035, 1042, 1043, 1044
  int m_always = 0;         // check box 1036: use the choice without asking
  QString m_message;        // static 3290
  // The textbase is read-only for the user: no edit window. Taken from the
  // current textbase when the dialog is made.
  bool m_readOnly = false;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
};
