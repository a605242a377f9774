// Jump to Image (template 2804): the number of the image to show, from 1
// to the images of the record.
#pragma once

#include "platform/framework/dialog.h"

class CJumpToPageDlg : public CDialog {
 public:
  CJumpToPageDlg(int count, int current, CWnd* parent = nullptr);

  int m_image = 1;  // 3785

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  int m_count;
};
