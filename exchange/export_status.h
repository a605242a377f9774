// "Export Operation Status": the status dialog of an export's worker
// (template 2026): records exported, percent complete, and Stop.
#pragma once

#include "textbase/work_status_dlg.h"

class EXPDESC;

class CExportStatus : public CWorkStatusDlg {
 public:
  static constexpr UINT IDD = 2026;
  CExportStatus(EXPDESC& run, CTX& ctx, CWnd* parent = nullptr);
};
