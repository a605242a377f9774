// The express import's options.
#include "exchange/fast_load_dlg.h"

#include <QString>

#include <cstring>

#include "app/app_context.h"
#include "app/dialogs/choosers.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "engine/dbctx.h"
#include "engine/import.h"
#include "engine/server.h"
#include "exchange/import_params.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/message_box.h"
#include "platform/profile/private_profile.h"

namespace {

// Asks for the number of records an express import buffers and, when the server is on another
// computer, for the folder its temporary files go through. Init tells local from remote by parsing
// the server name and fills the members from the settings, so it has to run before the dialog
// opens. DoDataExchange moves the members to and from the controls; OnOK then checks the path,
// hands both values to the import's parameters and saves them. Cancelling changes neither the
// parameters nor the settings.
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

// path is changed only when it is accepted. The search for the third backslash starts at index 3,
// so the server name has at least one character: "\\db1\tmp" passes and comes back as
// "\\db1\tmp\", while "\\db1" is refused.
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

namespace {

// The host a server instance names when it is a connection string
// ("host=db1 port=5432") or a URI ("postgresql://db1:5432/x"): empty when
// it names none (the server's own socket on this computer). False when the
// instance is neither (a bare name).
bool instanceHost(const std::string& server, std::string& host) {
  host.clear();
  for (const char* scheme : {"postgresql://", "postgres://"}) {
    if (server.rfind(scheme, 0) != 0) continue;
    std::string rest = server.substr(std::strlen(scheme));
    // The path and query go first, then the user part, because a password's colon would otherwise
    // end the host: "u:p@db1:5432/x" becomes "db1:5432" and then "db1". A bracketed IPv6 address
    // keeps its colons, so "[::1]:5432" gives "::1".
    rest = rest.substr(0, rest.find_first_of("/?"));
    rest = rest.substr(rest.find('@') == std::string::npos ? 0 : rest.find('@') + 1);
    host = !rest.empty() && rest[0] == '[' ? rest.substr(1, rest.find(']') - 1) : rest.substr(0, rest.find_first_of(":,"));
    const size_t query = server.find("host=");
    if (host.empty() && query != std::string::npos) host = server.substr(query + 5, server.find('&', query) - query - 5);
    return true;
  }
  if (server.find('=') == std::string::npos) return false;
  // Takes the first "host=" that stands at the start or after a space. The quotes are removed
  // before the list is cut at its comma: "port=5432 host='db1,db2'" gives "db1".
  for (size_t at = 0; (at = server.find("host=", at)) != std::string::npos; at += 5) {
    if (at > 0 && server[at - 1] != ' ') continue;  // "hostaddr=" and the like
    const size_t end = server.find(' ', at + 5);
    host = server.substr(at + 5, end == std::string::npos ? end : end - at - 5);
    if (host.size() >= 2 && host.front() == '\'' && host.back() == '\'') host = host.substr(1, host.size() - 2);
    host = host.substr(0, host.find(','));
    break;
  }
  return true;
}

}  // namespace

bool imxServerIsLocal(const std::string& server, const std::string& computer) {
  const auto same = [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
  };
  std::string host;
  // The last comparison uses the host's first label alone, so "db1.lan" is local on a computer
  // named DB1.
  if (instanceHost(server, host))
    return host.empty() || host[0] == '/' || host[0] == '@' || same(host, "localhost") || host == "127.0.0.1" ||
           host == "::1" || same(host, computer) || same(host.substr(0, host.find('.')), computer);
  const size_t slash = server.find('\\');
  const std::string machine = slash != std::string::npos && slash != 0 ? server.substr(0, slash) : server;
  return same(machine, computer);
}

BEGIN_MESSAGE_MAP(CAskFastLoadOptDlg, CDialog)
  ON_BN_CLICKED(CAskFastLoadOptDlg::IDC_LOCAL, &CAskFastLoadOptDlg::OnLocation)
  ON_BN_CLICKED(CAskFastLoadOptDlg::IDC_REMOTE, &CAskFastLoadOptDlg::OnLocation)
  ON_BN_CLICKED(CAskFastLoadOptDlg::IDC_BROWSE, &CAskFastLoadOptDlg::OnBrowse)
END_MESSAGE_MAP()

std::string imxTextbaseServerName(CDBCtx& dbctx) {
  const CTrlSQLServer* server = dbctx.engPrimarySQLServer();
  return server ? server->Instance() : std::string();
}

CAskFastLoadOptDlg::CAskFastLoadOptDlg(CWnd* parent) : CDialog(IDD, parent) { m_nIDHelp = kHelpTopic; }

void CAskFastLoadOptDlg::Init(IMPPARAM& params, const std::string& serverName) {
  m_params = &params;
  m_server = serverName;
  std::string file, section;
  if (g_engineCtx) g_engineCtx->GetSettingsFile(0, file, section);
  const int stored = file.empty() ? static_cast<int>(kDefaultRecords)
                                  : GetPrivateProfileInt(section, "FastLoadMaxRecords", kDefaultRecords, file);
  // A stored number outside 0 to kMaxRecords falls back to the default, not to the nearest limit:
  // 200001 gives 30000.
  m_maxRecords = stored >= 0 && static_cast<uint32_t>(stored) <= kMaxRecords ? static_cast<uint32_t>(stored)
                                                                             : kDefaultRecords;
  if (serverName.empty() || imxServerIsLocal(serverName, ComputerName())) {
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
  // A textbase in a file on this computer has no server to place: only the
  // buffer's size is asked.
  if (m_server.empty()) {
    // m_location is 0 here, since Init takes an empty server name as local, so OnOK does not ask
    // for the hidden path.
    for (int id : {IDC_LOCAL, IDC_REMOTE, IDC_PATH_LABEL, IDC_PATH, IDC_BROWSE, IDC_PATH_HINT})
      if (QWidget* control = GetDlgItemWidget<QWidget>(id)) control->hide();
    if (QWidget* widget = GetWidget()) widget->adjustSize();
  }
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
  // The control works on a QString copy, so m_path changes only in the saving direction, cut to
  // kMaxPathChars.
  if (pDX->m_bSaveAndValidate) m_path = path.left(static_cast<int>(kMaxPathChars)).toStdString();
}

void CAskFastLoadOptDlg::OnLocation() {
  // Reads the button directly instead of through UpdateData, so the location can be switched while
  // the record count holds an invalid number.
  m_location = IsDlgButtonChecked(IDC_REMOTE) ? 1 : 0;
  EnablePath();
}

void CAskFastLoadOptDlg::OnBrowse() {
  std::string folder;
  if (!fwBrowseForFolder(this, IDS_TEMP_PATH_TITLE, folder)) return;
  // The chosen folder is not checked here; OnOK reads it back from the control and applies the
  // server path rule.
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
  // The check may have emptied the path or added a backslash; the control is brought in line with
  // what is stored below.
  SetDlgItemText(IDC_PATH, QString::fromStdString(m_path));
  if (m_params) {
    m_params->Desc().maxBufferedRecords = m_maxRecords;
    m_params->Desc().tempPath = m_path;
  }
  if (g_engineCtx) {
    std::string file;
    g_engineCtx->GetSettingsFilePath(1, file);
    WritePrivateProfileString(kWriteSection, "FastLoadMaxRecords", std::to_string(m_maxRecords).c_str(), file);
    // A null value deletes the key, as in the Win32 call of this name, so confirming with a local
    // server also forgets a remote path saved earlier.
    WritePrivateProfileString(kWriteSection, "FastLoadTempFilePath", m_path.empty() ? nullptr : m_path.c_str(), file);
  }
  EndDialog(IDOK);
}
