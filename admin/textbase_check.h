// Check Textbase (32980) and its report window (kind 145, View Check
// Textbase Report File 32846): the options dialog, the status dialog of the
// engine's check, the worker, and the read-only view of a problem report.
#pragma once

#include <string>

#include "engine/errors.h"
#include "platform/framework/dialog.h"
#include "textbase/read_only_text_view.h"
#include "textbase/work_status_dlg.h"

class CFvarTNGApp;
class CFvarTNGDoc;
struct CHKTBCTX;
class CTX;

// "Check Textbase" (2845): repair, user file only.
class CAskProdSupt : public CDialog {
 public:
  static constexpr UINT IDD = 2845;
  static constexpr UINT kHelpTopic = 4678;
  enum : int { IDC_REPAIR = 3881, IDC_USER_FILE_ONLY = 3889 };
  explicit CAskProdSupt(CWnd* parent = nullptr);
  bool Repair() const { return m_repair; }
  bool UserFileOnly() const { return m_userFileOnly; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  bool m_repair = false;
  bool m_userFileOnly = false;
};

// "Check Textbase Operation Status" (2833): the engine's four phases as
// bars 1001 to 1004, records checked (1006), problems (1008) and repairs
// (1009), polled every 250 ms.
class CCheckTBStatus : public CWorkStatusDlg {
 public:
  static constexpr UINT IDD = 2833;
  enum : int {
    IDC_LISTS = 1001,
    IDC_FILE = 1002,
    IDC_USER_FILE = 1003,
    IDC_RECORDS = 1004,
    IDC_CHECKED = 1006,
    IDC_PROBLEMS = 1008,
    IDC_REPAIRS = 1009,
  };
  CCheckTBStatus(CHKTBCTX& check, CTX& ctx, CWnd* parent = nullptr);
  CHKTBCTX& Check() const { return m_check; }

 protected:
  void ShowProgress() override;

 private:
  CHKTBCTX& m_check;
};

// The worker: the engine's whole check, its status in `result`; answers 0.
int admCheckWorker(CHKTBCTX* check, STATUS* result);

// The problem report (window kind 145 on the text-file document): the
// file read whole (up to 16 MiB), Refresh (32857) reads it again, Print
// prints it.
class CCheckTBFileView : public CReadOnlyTextView {
 public:
  enum : UINT { ID_WINDOW_REFRESH = 32857 };
  CCheckTBFileView();
  void Refresh() override;

 protected:
  void OnRefresh();
  void OnUpdateAlwaysOn(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

// The run of Check Textbase on a document's open textbase
// (CFvarTNGDoc::CheckTextbase): asks for the report file, runs the check
// under its status dialog and tells the counts: of a whole check (17200),
// or of one stopped (24850) or failed (24851) before its end, which never
// calls the textbase checked. The report's path comes back in `reportPath`
// when the check found or repaired anything or was cut short, else it is
// emptied. 1 when the check ran.
int admCheckTextbase(CFvarTNGDoc& document, int repair, int value3, int value4, int userFileOnly,
                     std::string& reportPath);

// The commands: Check Textbase and View Check Textbase Report File.
void admOnCheckTextbase(CFvarTNGApp& app);
void admOnViewCheckReport(CFvarTNGApp& app);
