// CUserPrefSearch: the Search page of Tools > Options (template 2841):
// highlighting of search hits on screen and in print, inclusive search over
// several fields, and tabbing to the Boolean query buttons.
#pragma once

#include "platform/framework/colorref.h"
#include "platform/framework/property_page.h"

struct USERPREFS;

class CUserPrefSearch : public CPropertyPage {
 public:
  enum : UINT { IDD = 2841, HELP_TOPIC = 2403 };
  CUserPrefSearch();

  void Load(const USERPREFS& prefs);
  void Store(USERPREFS& prefs) const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Set Highlight Color and its sample only while "Color" is chosen; the
  // sample is drawn in the colour.
  void UpdateControls();
  void OnDisplayChanged();
  void OnSetColour();

  DECLARE_MESSAGE_MAP()

 private:
  int m_nDisplay = 0;   // row: [Highlight] Display - 1
  int m_nPrinting = 0;  // row: [Highlight] Printing - 1
  int m_bInclusive = 1;
  int m_bTabToButtons = 1;
  COLORREF m_colour = 0;
  uint8_t m_storedDisplay = 1;
  uint8_t m_storedPrinting = 1;
};
