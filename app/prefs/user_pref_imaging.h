// CUserPrefImaging: the Imaging page of Tools > Options (template 2593):
// multiple-page images and how an image is fitted to its window. The image
// drives and short file names are Windows' own: the page keeps their
// values but does not show them.
#pragma once

#include <QString>

#include "platform/framework/property_page.h"

struct USERPREFS;

class CUserPrefImaging : public CPropertyPage {
 public:
  enum : UINT { IDD = 2593, HELP_TOPIC = 2403 };
  CUserPrefImaging();

  void Load(const USERPREFS& prefs);
  void Store(USERPREFS& prefs) const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // "Leave small images original size" means nothing while images are
  // left their original size anyway.
  void UpdateControls();
  void OnFitChanged();

  DECLARE_MESSAGE_MAP()

 private:
  QString m_strDrives;
  int m_bMultiPage = 1;
  int m_bShortNames = 0;
  int m_nFit = 0;  // row of the fit modes (prefmap::FitRow)
  int m_bKeepSmall = 0;
};
