// CSpellCheckSetupDlg: "Spell Check Setup" (template 2585): which fields
// of a textbase the spelling check visits (the Check and Skip lists of its
// text fields) and whether spelling is checked as the user types. Every
// change goes into the textbase header's settings at once; LoadSettings
// keeps a copy of them, which StoreSettings puts back when the dialog is
// not confirmed. The document's Tools > Spell Check Setup writes them to
// the textbase on OK.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/dialog.h"

class CDBHeader;
class QListWidget;

class CSpellCheckSetupDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2585;
  enum : int {
    IDC_CHECK_LIST = 3050,
    IDC_SKIP_LIST = 3580,
    IDC_TO_SKIP = 3121,
    IDC_ALL_TO_SKIP = 3623,
    IDC_TO_CHECK = 3123,
    IDC_ALL_TO_CHECK = 3625,
    IDC_DEFAULTS = 3168,
    IDC_AS_YOU_TYPE = 1184,
  };

  explicit CSpellCheckSetupDlg(CDBHeader& header, CWnd* parent = nullptr);

  // Reads the header's settings when they are not read yet and keeps a copy.
  void LoadSettings();
  // Puts the copy back into the header.
  void StoreSettings();
  // The fields a list shows, in row order.
  std::vector<uint16_t> Fields(int listId) const;

 protected:
  bool OnInitDialog() override;
  void OnToSkip();
  void OnToCheck();
  void OnAllToSkip();
  void OnAllToCheck();
  void OnDefaults();
  void OnAsYouType();
  DECLARE_MESSAGE_MAP()

 private:
  void Refill();
  // Moves the selected field of one list to the other.
  void Move(int fromList, bool skip);
  void Defaults(int code, int focusId);
  QListWidget* List(int id) const;

  CDBHeader& m_header;
  std::vector<uint8_t> m_saved;
  bool m_loaded = false;
};
