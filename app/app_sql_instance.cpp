// CFvarTNGApp: the wired-in SQL instance.
#include "app/application.h"
#include "app/messages.h"

namespace {

constexpr uint16_t IDS_NO_SQL_SERVER = 17553;  // "No SQL Server specified."

}  // namespace

int16_t CFvarTNGApp::GetWiredInInstance(std::string& name) {
  if (m_ctx.engineOptions.sqlInstance.empty()) {
    fwReportMessage(m_ctx, FWMB_ERROR, IDS_NO_SQL_SERVER);
    return -1;
  }
  name = m_ctx.engineOptions.sqlInstance;
  return 0;
}
