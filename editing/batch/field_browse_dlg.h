// CFieldBrowseDlg: "Select Field to Copy" (template 2895), the source field
// of a batch copy or move: every field the user may see, but the target.
#pragma once

#include <cstdint>

#include "platform/framework/dialog.h"

class CDBHeader;

class CFieldBrowseDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2895;
  static constexpr UINT HELP_TOPIC = 2841;
  enum : int { IDC_FIELDS = 3202 };

  // Lists the fields of `header` but `leaveOut` (0: none).
  CFieldBrowseDlg(CDBHeader& header, uint16_t leaveOut, CWnd* parent = nullptr);
  // The field chosen with OK or a double click; 0 for none.
  uint16_t SelectedField() const { return m_selectedField; }
  int SelectedRow() const { return m_selectedRow; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()

 private:
  CDBHeader& m_header;
  uint16_t m_leaveOut;
  int m_selectedRow = -1;
  uint16_t m_selectedField = 0;
};
