// Specify Starting Label (template 2743): the label of the first sheet a
// label print starts at, from 1 to the labels on a sheet.
#pragma once

#include "platform/framework/dialog.h"

class CAskStartingLabelDlg : public CDialog {
 public:
  // `labelsPerSheet`: across times down (at least 1).
  explicit CAskStartingLabelDlg(unsigned labelsPerSheet, CWnd* parent = nullptr);

  unsigned m_label = 1;  // 1051

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  unsigned m_labelsPerSheet;
};
