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

void fwRelabelSqlInstanceCommand(CFvarTNGApp& app) {
  if (CMainFrame* main = app.GetMainFrame())
    main->GetMenus().RenameMenuItemAll(ID_SELECT_SQL_INSTANCE, app.Context().engineOptions.sqlInstance.empty() ? 0 : 1);
}

void fwSelectSqlInstance(CFvarTNGApp& app) {
  std::string& wired = app.Context().engineOptions.sqlInstance;
  CSQLServerDlg dialog(wired, 0, app.GetMainFrame());
  if (dialog.DoModal() != IDOK) return;
  // A local file is where new textbases go when none is chosen: nothing
  // to keep.
  wired = dialog.m_strInstance == kEmbeddedInstance ? std::string() : dialog.m_strInstance;
  fwRelabelSqlInstanceCommand(app);
  app.SaveSettings();
}
