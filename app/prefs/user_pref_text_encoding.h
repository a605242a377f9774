// CUserPrefTextEncoding: the Text Encoding page of Tools > Options
// (template 2908): the encoding of text files read without a byte-order
// mark, and of text files written.
#pragma once

#include "platform/framework/property_page.h"

struct USERPREFS;

class CUserPrefTextEncoding : public CPropertyPage {
 public:
  enum : UINT { IDD = 2908, HELP_TOPIC = 2403 };
  CUserPrefTextEncoding();

  void Load(const USERPREFS& prefs);
  void Store(USERPREFS& prefs) const;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  int m_nInput = 0;   // radio button (prefmap::EncodingButton)
  int m_nOutput = 0;
};
