// CSQLServerDlg: the instance of new textbases.
#include "app/sql_server_dlg.h"

#include <QComboBox>

#include "app/app_context.h"
#include "app/messages.h"
#include "platform/framework/string_lookup.h"

int16_t CSQLServerDlg::AskInstance(CAppContext& ctx, const std::string& preset, std::string& name, UINT titleId) {
  if (!ctx.engineOptions.sqlInstance.empty()) {
    name = ctx.engineOptions.sqlInstance;
    return 0;
  }
  CSQLServerDlg dialog(preset, titleId);
  if (dialog.DoModal() != IDOK) return -1;
  name = dialog.m_strInstance;
  return 0;
}

int16_t CSQLServerDlg::AskNewTextbasePlace(CAppContext& ctx, std::string& name) {
  const std::string& wired = ctx.engineOptions.sqlInstance;
  CSQLServerDlg dialog(wired.empty() ? std::string(kEmbeddedInstance) : wired, IDS_NEW_TEXTBASE_PLACE);
  if (dialog.DoModal() != IDOK) return -1;
  name = dialog.m_strInstance;
  return 0;
}

namespace {

// The embedded instance as the list shows it: a local file.
QString LocalFileText() {
  QString text;
  if (!AfxLoadString(CSQLServerDlg::IDS_LOCAL_FILE, text)) text = QString::fromLatin1(kEmbeddedInstance);
  return text;
}

}  // namespace

CSQLServerDlg::CSQLServerDlg(const std::string& preset, UINT titleId, CWnd* parent)
    : CDialog(IDD_SQL_SERVER, parent), m_strInstance(preset), m_nTitleId(titleId ? titleId : IDS_SELECT_INSTANCE) {}

bool CSQLServerDlg::OnInitDialog() {
  QString title;
  if (AfxLoadString(m_nTitleId, title)) SetWindowText(title);
  // Asked where a textbase goes (File > New, a copy), a local file first,
  // the dialog speaks of places, not of the instances a server has; only
  // Select SQL Instance speaks of instances.
  if (m_nTitleId != IDS_SELECT_INSTANCE) {
    for (const auto& [id, text] : {std::pair{IDC_EXPLANATION, IDS_PLACE_EXPLANATION}, std::pair{IDC_INSTANCE_LABEL, IDS_PLACE_LABEL}}) {
      QString shown;
      if (AfxLoadString(text, shown)) SetDlgItemText(id, shown);
    }
  }
  if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(IDC_INSTANCE) ? GetDlgItem(IDC_INSTANCE)->GetWidget() : nullptr)) {
    // The engine's instances to choose from, and any server typed in: a
    // libpq connection text or service name (the preset when it is one).
    std::vector<std::string> instances = engListInstances();
    if (!m_strInstance.empty() && std::find(instances.begin(), instances.end(), m_strInstance) == instances.end())
      instances.push_back(m_strInstance);
    list->setEditable(true);
    for (const std::string& instance : instances)
      list->addItem(instance == kEmbeddedInstance ? LocalFileText() : QString::fromStdString(instance));
    const auto preset = std::find(instances.begin(), instances.end(), m_strInstance);
    m_nChoice = preset == instances.end() ? 0 : static_cast<int>(preset - instances.begin());
  }
  return CDialog::OnInitDialog();
}

void CSQLServerDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_strInstance.empty()) {
    if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_NO_SQL_SERVER);
    GotoDlgCtrl(GetDlgItem(IDC_INSTANCE));
    return;
  }
  EndDialog(IDOK);
}

void CSQLServerDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_CBIndex(pDX, IDC_INSTANCE, m_nChoice);
  if (!pDX->m_bSaveAndValidate) return;
  const QString chosen = GetDlgItemText(IDC_INSTANCE).trimmed();
  m_strInstance = chosen == LocalFileText() ? std::string(kEmbeddedInstance) : chosen.toStdString();
}
