// "Record Level Security Settings" (2796): the record-level group of one
// password (an access password by index, or the silent password): the
// default access to records and the access to each record class, the
// classes being the entries of the Access Control field's class list.
// The dialog edits the header's group in place; Cancel puts it back.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/security.h"
#include "platform/framework/dialog.h"

class CDBHeader;

class CDBDesRecLevelSecSettingsDlg : public CDialog {
 public:
  enum {
    IDD = 2796,
    IDC_DEFAULT_FULL = 3222,
    IDC_DEFAULT_READ_ONLY = 3223,
    IDC_DEFAULT_HIDDEN = 3224,
    IDC_CLASSES = 3050,
    IDC_FULL = 3216,
    IDC_READ_ONLY = 3217,
    IDC_HIDDEN = 3218,
    IDC_DEFAULT = 3219,
  };
  explicit CDBDesRecLevelSecSettingsDlg(CWnd* parent = nullptr);
  // `index`: the access password's index, kSilentPassword for the silent
  // one; `name` goes into the title of an access password's settings.
  // False when the header has no such password.
  bool Attach(CDBHeader& header, uint16_t index, const std::string& name);
  const AccCtrlGroup* Group() const { return m_group; }

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnDefaultRadio(uint8_t flag);
  void OnDefaultFull() { OnDefaultRadio(RAC_WRITE); }
  void OnDefaultReadOnly() { OnDefaultRadio(RAC_READ_ONLY); }
  void OnDefaultHidden() { OnDefaultRadio(RAC_NONE); }
  void OnClassRadio(uint8_t flag);
  void OnFull() { OnClassRadio(RAC_WRITE); }
  void OnReadOnly() { OnClassRadio(RAC_READ_ONLY); }
  void OnHidden() { OnClassRadio(RAC_NONE); }
  void OnDefault() { OnClassRadio(RAC_DEFAULT); }
  void OnClassSelected();
  DECLARE_MESSAGE_MAP()

 private:
  void Fill();
  void ShowRadios();

  struct Class {
    std::string text;
    int32_t index = 0;
  };
  CDBHeader* m_header = nullptr;
  AccCtrlGroup* m_group = nullptr;
  AccCtrlGroup m_saved;
  bool m_readOnly = false;
  bool m_silent = false;
  std::string m_name;
  std::vector<Class> m_classes;
  bool m_filling = false;
};
