// The express import's options.
#include "exchange/fast_load_dlg.h"

#include <QString>

#include "app/app_context.h"
#include "app/dialogs/choosers.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "engine/import.h"
#include "exchange/import_params.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/message_box.h"
#include "platform/profile/private_profile.h"

namespace {

enum : uint16_t {
  IDS_NO_TEMP_PATH = 16879,
  IDS_TEMP_PATH_FORM = 16880,
  IDS_TEMP_PATH_TITLE = 33184,
};
constexpr const char* kWriteSection = "Trellic Archivon";
constexpr size_t kMaxPathChars = 519;

std::string ComputerName() {
  if (!g_engineCtx) return {};
  const std::string& both = g_engineCtx->computerUser;
  return both.substr(0, both.find(':'));
}

}  // namespace

uint16_t imxCheckFastLoadPath(bool remote, std::string& path) {
  if (!remote) {
    path.clear();
    return 0;
  }
  if (path.empty()) return IDS_NO_TEMP_PATH;
  // "\\server\share": two backslashes, a server name, then another one.
  if (path.size() < 4 || path.compare(0, 2, "\\\\") != 0 || path.find('\\', 3) == std::string::npos)
    return IDS_TEMP_PATH_FORM;
  if (path.back() != '\\') path += '\\';
  return 0;
}

bool imxServerIsLocal(const std::string& server, const std::string& computer) {
  const size_t slash = server.find('\\');
  const std::string machine = slash != std::string::npos && slash != 0 ? server.substr(0, slash) : server;
  return QString::fromStdString(machine).compare(QString::fromStdString(computer), Qt::CaseInsensitive) == 0;
}

BEGIN_MESSAGE_MAP(CAskFastLoadOptDlg, CDialog)
  ON_BN_CLICKED(CAskFastLoadOptDlg::IDC_LOCAL, &CAskFastLoadOptDlg::OnLocation)
  ON_BN_CLICKED(CAskFastLoadOptDlg::IDC_REMOTE, &CAskFastLoadOptDlg::OnLocation)
  ON_BN_CLICKED(CAskFastLoadOptDlg::IDC_BROWSE, &CAskFastLoadOptDlg::OnBrowse)
END_MESSAGE_MAP()

CAskFastLoadOptDlg::CAskFastLoadOptDlg(CWnd* parent) : CDialog(IDD, parent) { m_nIDHelp = kHelpTopic; }

void CAskFastLoadOptDlg::Init(IMPPARAM& params, const std::string& serverName) {
  m_params = &params;
  m_server = serverName;
  std::string file, section;
  if (g_engineCtx) g_engineCtx->GetSettingsFile(0, file, section);
  const int stored = file.empty() ? static_cast<int>(kDefaultRecords)
                                  : GetPrivateProfileInt(section, "FastLoadMaxRecords", kDefaultRecords, file);
  m_maxRecords = stored >= 0 && static_cast<uint32_t>(stored) <= kMaxRecords ? static_cast<uint32_t>(stored)
                                                                             : kDefaultRecords;
  if (imxServerIsLocal(serverName, ComputerName())) {
    m_location = 0;
    m_path.clear();
  } else {
    m_location = 1;
    m_path = file.empty() ? std::string() : GetPrivateProfileString(section, "FastLoadTempFilePath", "", file);
    if (m_path.size() > kMaxPathChars) m_path.resize(kMaxPathChars);
  }
}

bool CAskFastLoadOptDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  EnablePath();
  return true;
}

void CAskFastLoadOptDlg::EnablePath() {
  fwEnableDlgItems(this, m_location == 1, {IDC_PATH_LABEL, IDC_PATH, IDC_BROWSE, IDC_PATH_HINT});
}

void CAskFastLoadOptDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_MAX_RECORDS, m_maxRecords);
  DDV_MinMaxUInt(pDX, m_maxRecords, 0, kMaxRecords);
  DDX_Radio(pDX, IDC_LOCAL, m_location);
  QString path = QString::fromStdString(m_path);
  DDX_Text(pDX, IDC_PATH, path);
  if (pDX->m_bSaveAndValidate) m_path = path.left(static_cast<int>(kMaxPathChars)).toStdString();
}

void CAskFastLoadOptDlg::OnLocation() {
  m_location = IsDlgButtonChecked(IDC_REMOTE) ? 1 : 0;
  EnablePath();
}

void CAskFastLoadOptDlg::OnBrowse() {
  std::string folder;
  if (!fwBrowseForFolder(this, IDS_TEMP_PATH_TITLE, folder)) return;
  m_path = folder;
  SetDlgItemText(IDC_PATH, QString::fromStdString(m_path));
}

void CAskFastLoadOptDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (const uint16_t refused = imxCheckFastLoadPath(m_location == 1, m_path)) {
    AfxMessageBox(fwStringText(refused), MB_ICONEXCLAMATION);
    fwFocusDlgItem(this, IDC_PATH);
    return;
  }
  SetDlgItemText(IDC_PATH, QString::fromStdString(m_path));
  if (m_params) {
    m_params->Desc().maxBufferedRecords = m_maxRecords;
    m_params->Desc().tempPath = m_path;
  }
  if (g_engineCtx) {
    std::string file;
    g_engineCtx->GetSettingsFilePath(1, file);
    WritePrivateProfileString(kWriteSection, "FastLoadMaxRecords", std::to_string(m_maxRecords).c_str(), file);
    WritePrivateProfileString(kWriteSection, "FastLoadTempFilePath", m_path.empty() ? nullptr : m_path.c_str(), file);
  }
  EndDialog(IDOK);
}
