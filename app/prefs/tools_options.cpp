// CFvarTNGApp: Tools > Options.
#include "app/application.h"
#include "app/prefs/user_preferences_dlg.h"
#include "app/prefs/user_prefs.h"
#include "app/textbase_doc_base.h"
#include "app/window_kinds.h"
#include "platform/framework/recent_file_list.h"

void CFvarTNGApp::OnToolsOptions() {
  CTextbaseDocBase* document = m_pCurrentDoc;
  // A record being edited is saved (or dropped) first; a cancel ends here.
  if (document && !document->ConfirmLeaveRecord(KIND_ALL_WINDOWS)) return;

  USERPREFS prefs;
  fwLoadUserPrefs(m_ctx, m_nMaxMRU, prefs);
  CUserPreferencesDlg sheet(m_ctx);
  sheet.LoadPages(prefs);
  const std::string userFolder = m_ctx.userFilePath;
  if (sheet.DoModal() != IDOK) {
    // The user files moved (General's Move) stay moved: the settings follow.
    if (m_ctx.userFilePath != userFolder) SaveSettings();
    return;
  }

  sheet.StorePages(prefs);
  const uint32_t changes = fwStoreUserPrefs(m_ctx, prefs);
  if (prefs.recentFiles != m_nMaxMRU) {
    // The list in hand takes its new size; the registry keeps every entry
    // already, as each change of the list is written at once.
    m_nMaxMRU = prefs.recentFiles;
    if (m_pRecentFileList && m_nMaxMRU > 0) {
      m_pRecentFileList->SetSize(m_nMaxMRU);
    } else {
      LoadStdProfileSettings(static_cast<UINT>(m_nMaxMRU));
    }
  }
  // The choices are kept at once, not only when the run ends.
  SaveSettings();
  if (document && document == m_pCurrentDoc) {
    document->ApplyFormOptions(changes);
    document->ApplyViewOptions(changes);
    document->RefreshRecordViews();
  }
}
