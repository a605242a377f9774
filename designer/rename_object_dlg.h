// "Rename Element" (template 2819): a new name for a saved form, query
// screen, set or record skeleton. The object manager runs it over a copy of
// the element.
//
//   TBSELOBJ selection;                 // kind, choice = the element
//   CRenameObjectDlg dlg(parent);
//   dlg.SetObjectInfo(db, &selection);
//   if (dlg.DoModal() == IDOK) rename(oldName, selection.choice);
#pragma once

#include <cstdint>
#include <string>

#include "platform/framework/dialog.h"

class CDBCtx;
struct TBSELOBJ;

class CRenameObjectDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2819;
  explicit CRenameObjectDlg(CWnd* parent = nullptr);

  // The textbase and the selection whose chosen element is renamed; OK
  // leaves the new name in the chosen element.
  void SetObjectInfo(CDBCtx* db, TBSELOBJ* selection);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CDBCtx* m_db = nullptr;
  TBSELOBJ* m_selection = nullptr;
  uint8_t m_kind = 0;
  std::string m_oldName;
};
