// CUserFilePathDlg: the User File Path dialog.
#include "app/prefs/user_file_path_dlg.h"

#include "app/app_context.h"
#include "app/dialogs/choosers.h"
#include "app/prefs/user_pref_general.h"
#include "app/user_file_path.h"
#include "platform/framework/control_notify.h"

namespace {

enum : int { IDC_FOLDER = 3887, IDC_BROWSE = 3683 };
constexpr uint16_t IDS_SPECIFY_PATH = 33170;  // "Specify User File Path"

}  // namespace

BEGIN_MESSAGE_MAP(CUserFilePathDlg, CDialog)
  ON_BN_CLICKED(IDC_BROWSE, &CUserFilePathDlg::OnBrowse)
END_MESSAGE_MAP()

CUserFilePathDlg::CUserFilePathDlg(CAppContext& ctx, CWnd* parent) : CDialog(IDD, parent), m_ctx(ctx) {
  m_nIDHelp = HELP_TOPIC;
}

void CUserFilePathDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_FOLDER, m_strFolder);
  if (!pDX->m_bSaveAndValidate) return;
  m_strFolder = m_strFolder.trimmed();
  // The dialog says that a missing folder is made when the user agrees:
  // OK is that agreement, and nothing more is asked before it is made.
  if (!CUserPrefGeneral::ValidateFolder(m_ctx, m_strFolder.toStdString(), false, true)) pDX->Fail();
}

void CUserFilePathDlg::OnBrowse() {
  std::string folder;
  if (fwBrowseForFolder(this, IDS_SPECIFY_PATH, folder) && !folder.empty())
    SetDlgItemText(IDC_FOLDER, QString::fromStdString(folder));
}

void fwInstallUserFilePathDialog(CAppContext& ctx) {
  fwSetUserFilePathDialog([&ctx](std::string& folder) {
    CUserFilePathDlg dialog(ctx);
    dialog.m_strFolder = QString::fromStdString(folder);
    if (dialog.DoModal() != IDOK) return false;
    folder = dialog.m_strFolder.toStdString();
    return true;
  });
}
