// "Select Forms" (template 2789): the four forms of a textbase's windows
// (record display, record edit, report, report printing), each with its
// comment; a row's button chooses that form in "Select Form for Active
// Window", and Revert to Defaults takes the textbase's defaults. Request
// 4131 is the user's own choice; 4751 chooses a textbase's defaults or a
// menu-screen box's initial forms (no reverting).
#pragma once

#include <cstdint>

#include "platform/framework/dialog.h"

class CDBCtx;
class CDBHeader;
struct FSELEDIT;

// Request of the initial elements (Change Textbase Defaults, menu-screen
// boxes).
enum : int { SELDLG_INITIAL_FORMS = 4751 };

class CSelectFormDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2789;
  explicit CSelectFormDlg(CWnd* parent = nullptr);

  // The textbase (the document's) whose forms are chosen.
  void SetContext(CDBCtx* db, CDBHeader* header = nullptr);
  // The selection and the request (4131 or 4751).
  void SetWindowContext(FSELEDIT* selection, int request);

 protected:
  bool OnInitDialog() override;
  void OnRow(UINT id);
  void OnRevert();
  DECLARE_MESSAGE_MAP()

 private:
  void FillRows();

  CDBCtx* m_db = nullptr;
  CDBHeader* m_header = nullptr;
  FSELEDIT* m_selection = nullptr;
  int m_request = 0;
};
