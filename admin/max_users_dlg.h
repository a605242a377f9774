// "Maximum Textbase Users" (2736), reached from the structure dialog: the
// number of simultaneous users the textbase allows, 1 to 10000. OK records
// the change (code 47) in the structure edit when the number differs.
#pragma once

#include "platform/framework/dialog.h"

struct DBEDIT;

class CDBEditMaxUsers : public CDialog {
 public:
  enum { IDD = 2736, IDC_MAX_USERS = 3207 };
  static constexpr unsigned kMinUsers = 1;
  static constexpr unsigned kMaxUsers = 10000;

  explicit CDBEditMaxUsers(CWnd* parent);
  void Setup(DBEDIT* edit);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

 private:
  DBEDIT* m_edit = nullptr;
  unsigned m_maxUsers = 0;
};
