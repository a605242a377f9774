// Query execution: the choice of the results window.
#include "textbase/query/view_report_options_dlg.h"

#include "app/application.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "engine/state.h"

namespace {

// Asks for the results window: the constructor takes the read-only state, OnInitDialog fits the
// choice to it, and DoDataExchange ties the members to the controls.
constexpr UINT IDD_VIEW_REPORT_OPTIONS = 2596;
constexpr uint16_t IDH_VIEW_REPORT_OPTIONS = 2705;
constexpr int IDC_REPORT_WINDOW = 1035;
constexpr int IDC_ALWAYS = 1036;
constexpr int IDC_EDIT_WINDOW = 1042;
constexpr int IDC_MESSAGE = 3290;

}  // namespace

CViewReportOptionsDlg::CViewReportOptionsDlg(CWnd* parent) : CDialog(IDD_VIEW_REPORT_OPTIONS, parent) {
  m_nIDHelp = IDH_VIEW_REPORT_OPTIONS;
  if (CFvarTNGApp* app = fwGetApp()) m_readOnly = app->TestCurrentState(STATE_READ_ONLY) != 0;
}

bool CViewReportOptionsDlg::OnInitDialog() {
  if (m_readOnly) {
    fwEnableDlgItems(this, 0, {IDC_EDIT_WINDOW});
    // Moves a preset 1 to 2, so that the disabled edit button is not the checked one; done before
    // the base call, which loads the controls from the members.
    if (m_choice == RESULTS_EDIT) m_choice = RESULTS_DISPLAY;
  }
  return CDialog::OnInitDialog();
}

void CViewReportOptionsDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Radio(pDX, IDC_REPORT_WINDOW, m_choice);
  DDX_Check(pDX, IDC_ALWAYS, m_always);
  DDX_Text(pDX, IDC_MESSAGE, m_message);
}
