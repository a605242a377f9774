// Jump to Image.
#include "image_windows/jump_to_page_dlg.h"

#include "app/app_context.h"
#include "app/messages.h"
#include "platform/framework/data_exchange.h"

namespace {

constexpr UINT IDD_JUMP_TO_IMAGE = 2804;
constexpr UINT IDH_JUMP_TO_IMAGE = 2442;
constexpr int IDC_IMAGE_NUMBER = 3785;
constexpr uint16_t IDS_IMAGE_RANGE = 17173;

}  // namespace

CJumpToPageDlg::CJumpToPageDlg(int count, int current, CWnd* parent)
    : CDialog(IDD_JUMP_TO_IMAGE, parent), m_image(current), m_count(count) {
  m_nIDHelp = IDH_JUMP_TO_IMAGE;
}

void CJumpToPageDlg::DoDataExchange(CDataExchange* pDX) {
  QString text = QString::number(m_image);
  DDX_Text(pDX, IDC_IMAGE_NUMBER, text);
  if (!pDX->m_bSaveAndValidate) return;
  bool number = false;
  const int value = text.trimmed().toInt(&number);
  if (!number || value < 1 || value > m_count) {
    if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_IMAGE_RANGE, 1, m_count);
    pDX->Fail();
  }
  m_image = value;
}
