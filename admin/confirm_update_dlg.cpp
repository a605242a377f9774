// "Confirm Textbase Structure Update".
#include "admin/confirm_update_dlg.h"

#include "platform/framework/control_notify.h"

// Shows the summary it was given and adds a third way out beside OK and Cancel: the resume button
// ends the dialog with its own id, which tells the caller to go on editing.
BEGIN_MESSAGE_MAP(CDBDesConfirmUpdateDlg, CDialog)
  ON_BN_CLICKED(IDC_RESUME, &CDBDesConfirmUpdateDlg::OnResume)
END_MESSAGE_MAP()

CDBDesConfirmUpdateDlg::CDBDesConfirmUpdateDlg(std::string summary, CWnd* parent)
    : CDialog(IDD, parent), m_summary(std::move(summary)) {}

bool CDBDesConfirmUpdateDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_SUMMARY, QString::fromStdString(m_summary));
  return true;
}

void CDBDesConfirmUpdateDlg::OnResume() { EndDialog(IDC_RESUME); }
