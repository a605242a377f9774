// "Load Set" (code 4759, Sets > Load Set) and "Select Saved Query" (code
// 4760, a menu-screen box's initial action): the saved sets of a selection,
// with the chosen one's description and creation date, and Show Query.
// After OK the selection's chosen index and chosen information name the
// set; OK with no set chosen is Cancel.
#pragma once

#include <cstdint>

#include "platform/framework/dialog.h"

class CDBCtx;
struct TBSELOBJ;

// Dialog codes.
enum : uint16_t {
  DLGCODE_LOAD_SET = 4759,
  DLGCODE_SELECT_SAVED_QUERY = 4760,
};

class CAskLoadSetDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2793;
  explicit CAskLoadSetDlg(CWnd* parent = nullptr);

  // The selection to choose from and the dialog code; the sets are those of
  // the application's current textbase.
  void SetParams(TBSELOBJ* selection, uint16_t code);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnSelChange();
  void OnShowQuery();
  DECLARE_MESSAGE_MAP()

 private:
  CDBCtx* m_db = nullptr;
  TBSELOBJ* m_selection = nullptr;
  uint16_t m_code = DLGCODE_LOAD_SET;
  int m_chosen = -1;  // the chosen entry's index; -1 none
};
