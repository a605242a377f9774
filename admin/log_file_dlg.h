// "Textbase Log File" (2760), reached from the structure dialog: whether
// the textbase keeps its log and the one or two fields that identify a
// record in it. OK records only what differs from the edited header:
// the switch (45), the first field (43), the second (44).
#pragma once

#include <cstdint>

#include "platform/framework/dialog.h"

struct DBEDIT;

class CDBDesEditLogFileDlg : public CDialog {
 public:
  enum { IDD = 2760, IDC_ENABLE = 3191, IDC_FIRST = 3192, IDC_SECOND = 3193, IDC_RESET = 3168 };

  explicit CDBDesEditLogFileDlg(CWnd* parent);
  void Setup(DBEDIT* edit);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnEnable();
  void OnFirst();
  void OnSecond();
  void OnReset();
  DECLARE_MESSAGE_MAP()

 private:
  void Select(int id, uint16_t fno);
  void UpdateEnabling();

  DBEDIT* m_edit = nullptr;
  uint8_t m_enabled = 0;
  uint16_t m_first = 0;
  uint16_t m_second = 0;
  bool m_modified = false;
  bool m_filling = false;
};
