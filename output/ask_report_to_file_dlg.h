// Write Report to File (template 2731): which kind of file a report is
// written to.
#pragma once

#include "platform/framework/dialog.h"

// The document's file types (what OK answers).
enum : int {
  REPORTFILE_HTML = 1,
  REPORTFILE_RTF = 2,
  REPORTFILE_TEXT = 3,
  REPORTFILE_POSITIONED_HTML = 4,  // never offered by the dialog
};

class CAskReportToFile : public CDialog {
 public:
  explicit CAskReportToFile(CWnd* parent = nullptr);

  // The radio buttons 1045 Plain Text, 1046 RTF, 1047 HTML, by position;
  // Plain Text when the dialog opens.
  int m_choice = 0;
  // REPORTFILE_* of the choice.
  int GetFileType() const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
};
