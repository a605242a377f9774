// Thumbnail Rows & Columns.
#include "image_windows/set_thumbnail_dlg.h"

#include "platform/framework/data_exchange.h"

namespace {
constexpr UINT IDD_SET_THUMBNAIL = 2800;
constexpr UINT IDH_SET_THUMBNAIL = 2436;
constexpr int IDC_ROWS = 3780;
constexpr int IDC_COLUMNS = 3781;
}  // namespace

CSetThumbnailDlg::CSetThumbnailDlg(int rows, int columns, CWnd* parent)
    : CDialog(IDD_SET_THUMBNAIL, parent), m_rows(rows), m_columns(columns) {
  m_nIDHelp = IDH_SET_THUMBNAIL;
}

void CSetThumbnailDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_ROWS, m_rows);
  DDV_MinMaxInt(pDX, m_rows, 1, 50);
  DDX_Text(pDX, IDC_COLUMNS, m_columns);
  DDV_MinMaxInt(pDX, m_columns, 1, 50);
}
