// "Select Form for Active Window" (template 2788): one form, query screen
// or record skeleton for one use, chosen from the saved ones (and the
// Basic element) or reverted to the textbase default. It works on an
// FSELEDIT: the entry of the use takes the choice and is marked chosen;
// Cancel puts the FSELEDIT back as it was.
//
//   CSelectWindowFormDlg dlg(parent);
//   if (dlg.Init(db, nullptr, selection, SELDLG_WINDOW_FORM, FSEL_DISPLAY) != 0)
//     fwCheckDbError(&db, 0, nullptr, 1);
//   else if (dlg.DoModal() == IDOK) apply(selection);
#pragma once

#include <cstdint>

#include "engine/objects.h"
#include "platform/framework/dialog.h"

class CDBCtx;
class CDBHeader;

// Requests of Init besides those of textbase/form_selection.h.
enum : int {
  SELDLG_MAIL_REPORT = 4646,    // the report form of a report sent as mail
  SELDLG_MENU_BOX_FORM = 4794,  // a form of a use for a menu-screen box
};

// The classes of an FSELEDIT, which are also the uses of Init for 4138 and
// 4794.
enum : uint8_t {
  FSEL_QUERY_SCREEN = 2,
  FSEL_SKELETON = 3,
  FSEL_DISPLAY = 4,
  FSEL_EDIT = 5,
  FSEL_REPORT = 6,
  FSEL_REPORT_PRINTING = 7,
};

class CSelectWindowFormDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2788;
  explicit CSelectWindowFormDlg(CWnd* parent = nullptr);

  // Sets the dialog up for a request over the selection (header: the
  // primary textbase's when null) and lists the elements: 0, -1 for a
  // request or use it does not know, or the engine's status with its error
  // pending.
  int Init(CDBCtx& context, CDBHeader* header, FSELEDIT& selection, int request, int use);

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnSelChange();
  void OnDoubleClick();
  void OnRevert();
  DECLARE_MESSAGE_MAP()

 private:
  void FillList();
  void ShowDetails();

  CDBCtx* m_db = nullptr;
  CDBHeader* m_header = nullptr;
  FSELEDIT* m_selection = nullptr;
  FSELEDIT m_saved;           // as it came, for Cancel
  int m_request = 0;
  size_t m_entry = 0;         // the entry being chosen
  int m_defaultKind = 0;      // the textbase default's kind and use
  int m_defaultUse = 0;
  uint16_t m_useMask = 0;     // usage an element needs to be listed (0: any)
  uint16_t m_title = 0;
  bool m_showDates = true;
};
