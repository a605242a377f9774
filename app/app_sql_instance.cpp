// CFvarTNGApp: the wired-in SQL instance, and the command that chooses it.
#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/sql_server_dlg.h"

namespace {

constexpr uint16_t IDS_NO_SQL_SERVER = 17553;  // "No SQL Server specified."
constexpr UINT ID_SELECT_SQL_INSTANCE = 33225;

}  // namespace

int16_t CFvarTNGApp::GetWiredInInstance(std::string& name) {
  if (m_ctx.engineOptions.sqlInstance.empty()) {
    fwReportMessage(m_ctx, FWMB_ERROR, IDS_NO_SQL_SERVER);
    return -1;
  }
  name = m_ctx.engineOptions.sqlInstance;
  return 0;
}

// "Select SQL Instance..." while the options name none, "Change SQL
// Instance..." once they do.
void CFvarTNGApp::RelabelSqlInstanceCommand() {
  if (CMainFrame* main = GetMainFrame())
    main->GetMenus().RenameMenuItemAll(ID_SELECT_SQL_INSTANCE, m_ctx.engineOptions.sqlInstance.empty() ? 0 : 1);
}

// Select SQL Instance: the dialog, preset to the wired-in instance; the
// choice becomes the instance new textbases go on, kept in the settings.
void CFvarTNGApp::OnSelectSqlInstance() {
  CSQLServerDlg dialog(m_ctx.engineOptions.sqlInstance, 0, GetMainFrame());
  if (dialog.DoModal() != IDOK) return;
  m_ctx.engineOptions.sqlInstance = dialog.m_strInstance;
  RelabelSqlInstanceCommand();
  SaveSettings();
}
