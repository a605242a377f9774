// CUserPreferencesDlg: the Options sheet of Tools > Options ("Options", no
// Apply button) with its seven pages: General, Search, Display, Imaging,
// E-mail, Text Encoding and Scripts (the consent gate's kept answers).
#pragma once

#include "app/prefs/user_pref_consent.h"
#include "app/prefs/user_pref_display.h"
#include "app/prefs/user_pref_email.h"
#include "app/prefs/user_pref_general.h"
#include "app/prefs/user_pref_imaging.h"
#include "app/prefs/user_pref_search.h"
#include "app/prefs/user_pref_text_encoding.h"
#include "platform/framework/property_sheet.h"

class CAppContext;
struct USERPREFS;

class CUserPreferencesDlg : public CPropertySheet {
 public:
  enum : UINT { IDS_CAPTION = 33159 };
  explicit CUserPreferencesDlg(CAppContext& ctx, CWnd* parent = nullptr);

  // The pages' values from the record.
  void LoadPages(const USERPREFS& prefs);
  // After OK: moves the user's files to the folder chosen (when it
  // changed), then copies the pages' values into the record.
  void StorePages(USERPREFS& prefs);

  CUserPrefGeneral m_general;
  CUserPrefSearch m_search;
  CUserPrefDisplay m_display;
  CUserPrefImaging m_imaging;
  CUserPrefEMail m_email;
  CUserPrefTextEncoding m_encoding;
  CUserPrefConsent m_consent;

 private:
  CAppContext& m_ctx;
};
