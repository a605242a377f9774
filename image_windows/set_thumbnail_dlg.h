// Thumbnail Rows & Columns (template 2800): the thumbnail grid's rows and
// columns, each 1 to 50, kept in the Imaging preferences.
#pragma once

#include "platform/framework/dialog.h"

class CSetThumbnailDlg : public CDialog {
 public:
  CSetThumbnailDlg(int rows, int columns, CWnd* parent = nullptr);

  int m_rows;     // 3780
  int m_columns;  // 3781

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
