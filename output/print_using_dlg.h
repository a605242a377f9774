// Form Used to Print Report (template 2712): whether a print goes through
// the report printing form or the form of the window it was started from,
// and whether to ask again.
#pragma once

#include <QString>

#include "platform/framework/dialog.h"

class CPrintUsingOptionsDlg : public CDialog {
 public:
  explicit CPrintUsingOptionsDlg(CWnd* parent = nullptr);

  int m_choice = 0;          // 0 the report printing form (1048), 1 the window's form (1049)
  int m_always = 0;          // 1050: use the choice without asking
  QString m_reportForm;      // 1055: the report printing form's name
  QString m_window;          // 1056: the source window's title
  QString m_windowForm;      // 1057: the source window's form

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
