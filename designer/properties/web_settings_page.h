// CDesBoxWebSettingsPage (template 2650, "HTML"): how the field box's
// content items are written to web pages (the treatment of each item, its
// alternate link text, file reference and new window) and, on edit forms,
// the box's own web treatment (password or validation input).
#pragma once

#include <QString>

#include "designer/properties/designer_page.h"

// The treatments in the order of combo 1058, by their bit (0: do not
// alter); and the row of a treatment word (its first bit in that order).
int desWebTreatmentBit(int index);
int desWebTreatmentIndex(uint16_t webFlags);

class CDesBoxWebSettingsPage : public CDesPropertyPage {
 public:
  CDesBoxWebSettingsPage() : CDesPropertyPage(2650) {}
  void Retarget(bool keepRow) override;
  void Refresh() override;
  int ApplyChanges() override;
  bool ValidatePage() override;
  int HelpTopic() const override { return 2794; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnRowChanged();
  void TakeRow(int row);
  void LoadItem();
  void ReadControls();
  bool EditForm() const;

  int m_row = -1;
  bool m_inSelect = false;
  bool m_itemLoaded = false;
  int m_boxTreatment = -1;  // 1059: 0 None, 1 Password, 2 Validation
  int m_treatment = -1;     // 1058
  int m_altLink = 0;        // 3875 (0, 1, 2 unknown)
  int m_fileRef = 0;        // 3876
  int m_newWindow = 0;      // 3877
  QString m_altText;        // 3980
};
