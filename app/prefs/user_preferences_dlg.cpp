// CUserPreferencesDlg: the Options sheet.
#include "app/prefs/user_preferences_dlg.h"

#include "app/app_context.h"
#include "app/prefs/user_prefs.h"

// The pages get the ctx parameter rather than m_ctx, which is declared after them and so is not
// yet initialised when they are built. AddPage takes pointers to members, which live as long as
// the sheet.
CUserPreferencesDlg::CUserPreferencesDlg(CAppContext& ctx, CWnd* parent)
    : CPropertySheet(IDS_CAPTION, parent), m_general(ctx), m_display(ctx), m_ctx(ctx) {
  AddPage(&m_general);
  AddPage(&m_search);
  AddPage(&m_display);
  AddPage(&m_imaging);
  AddPage(&m_email);
  AddPage(&m_encoding);
  AddPage(&m_consent);
}

// The consent page is left out here and in StorePages: none of its values pass through USERPREFS.
void CUserPreferencesDlg::LoadPages(const USERPREFS& prefs) {
  m_general.Load(prefs);
  m_search.Load(prefs);
  m_display.Load(prefs);
  m_imaging.Load(prefs);
  m_email.Load(prefs);
  m_encoding.Load(prefs);
}

void CUserPreferencesDlg::StorePages(USERPREFS& prefs) {
  // The folder is applied directly to the context here, apart from the record that the Store calls
  // fill.
  CUserPrefGeneral::MoveUserFiles(m_ctx, m_general.GetFolder().toStdString());
  m_general.Store(prefs);
  m_search.Store(prefs);
  m_display.Store(prefs);
  m_imaging.Store(prefs);
  m_email.Store(prefs);
  m_encoding.Store(prefs);
}
