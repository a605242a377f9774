// CInitialMessage: its one check box.
#include "app/initial_message_dlg.h"

namespace {
constexpr int IDC_SHOW_WARNING = 3387;
}  // namespace

void CInitialMessage::DoDataExchange(CDataExchange* pDX) { DDX_Check(pDX, IDC_SHOW_WARNING, m_bShowWarning); }
