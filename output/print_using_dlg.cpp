// Form Used to Print Report.
#include "output/print_using_dlg.h"

namespace {

// Ties the dialog's members to its controls. DoDataExchange serves both directions, filling the
// controls and reading them back. DDX_Radio is given the first button of the group, so m_choice is
// a button's place in it, counted from 0.
constexpr UINT IDD_PRINT_USING = 2712;
constexpr UINT IDH_PRINT_USING = 2703;
constexpr int IDC_REPORT_FORM = 1048;
constexpr int IDC_ALWAYS = 1050;
constexpr int IDC_REPORT_FORM_NAME = 1055;
constexpr int IDC_WINDOW_TITLE = 1056;
constexpr int IDC_WINDOW_FORM_NAME = 1057;

}  // namespace

CPrintUsingOptionsDlg::CPrintUsingOptionsDlg(CWnd* parent) : CDialog(IDD_PRINT_USING, parent) {
  m_nIDHelp = IDH_PRINT_USING;
}

void CPrintUsingOptionsDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Radio(pDX, IDC_REPORT_FORM, m_choice);
  DDX_Check(pDX, IDC_ALWAYS, m_always);
  DDX_Text(pDX, IDC_REPORT_FORM_NAME, m_reportForm);
  DDX_Text(pDX, IDC_WINDOW_TITLE, m_window);
  DDX_Text(pDX, IDC_WINDOW_FORM_NAME, m_windowForm);
}
