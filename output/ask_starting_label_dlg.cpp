// Specify Starting Label.
#include "output/ask_starting_label_dlg.h"

#include <QLabel>
#include <QPixmap>
#include <algorithm>

namespace {

constexpr UINT IDD_ASK_STARTING_LABEL = 2743;
constexpr UINT IDH_ASK_STARTING_LABEL = 2845;
constexpr int IDC_LABEL_NUMBER = 1051;
constexpr int IDC_PICTURE = 1052;
constexpr const char* kPicture = ":/bitmaps/5425.bmp";  // a sheet numbered row by row

}  // namespace

// A sheet size of 0 is raised to 1, so that the range checked in DoDataExchange always holds at
// least one label.
CAskStartingLabelDlg::CAskStartingLabelDlg(unsigned labelsPerSheet, CWnd* parent)
    : CDialog(IDD_ASK_STARTING_LABEL, parent), m_labelsPerSheet(std::max(1u, labelsPerSheet)) {
  m_nIDHelp = IDH_ASK_STARTING_LABEL;
}

bool CAskStartingLabelDlg::OnInitDialog() {
  // Without the item, or if it is not a QLabel, the dialog opens without the picture.
  if (CWnd* item = GetDlgItem(IDC_PICTURE))
    if (auto* picture = qobject_cast<QLabel*>(item->GetWidget())) picture->setPixmap(QPixmap(kPicture));
  return CDialog::OnInitDialog();
}

void CAskStartingLabelDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_LABEL_NUMBER, m_label);
  // Labels count from 1: a sheet of 30 accepts 1 to 30.
  DDV_MinMaxUInt(pDX, m_label, 1, m_labelsPerSheet);
}
