// CUserPrefConsent: the Scripts page of Tools > Options (template 2960):
// the answers kept by the consent gate, one row per textbase and kind of
// act (pages: and origin), each of which the user can take back (the
// textbase is then asked again). What is taken back goes at the sheet's OK.
#pragma once

#include <vector>

#include "app/consent_gate.h"
#include "platform/framework/property_page.h"

class CUserPrefConsent : public CPropertyPage {
 public:
  enum : UINT { IDD = 2960 };
  enum : int { IDC_ANSWERS = 3960, IDC_TAKE_BACK = 3961 };
  CUserPrefConsent();

  // The rows shown: the kept answers less those taken back.
  const std::vector<CConsentGate::Kept>& Rows() const { return m_rows; }
  void OnOK() override;

 protected:
  bool OnInitDialog() override;
  void OnTakeBack();
  DECLARE_MESSAGE_MAP()

 private:
  void Fill();

  std::vector<CConsentGate::Kept> m_rows;
  std::vector<CConsentGate::Kept> m_takenBack;
};
