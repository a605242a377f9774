// Specify Starting Label.
#include "output/ask_starting_label_dlg.h"

#include <algorithm>

namespace {

constexpr UINT IDD_ASK_STARTING_LABEL = 2743;
constexpr UINT IDH_ASK_STARTING_LABEL = 2845;
constexpr int IDC_LABEL_NUMBER = 1051;

}  // namespace

CAskStartingLabelDlg::CAskStartingLabelDlg(unsigned labelsPerSheet, CWnd* parent)
    : CDialog(IDD_ASK_STARTING_LABEL, parent), m_labelsPerSheet(std::max(1u, labelsPerSheet)) {
  m_nIDHelp = IDH_ASK_STARTING_LABEL;
}

void CAskStartingLabelDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_LABEL_NUMBER, m_label);
  DDV_MinMaxUInt(pDX, m_label, 1, m_labelsPerSheet);
}
