// "Sorting...": the status dialog of a sort of the current set that has not
// finished after half a second (the report's sort, the export's). It
// polls the sort's status record, and Stop asks before the sort is stopped
// (work_status_dlg.h).
#pragma once

#include "textbase/work_status_dlg.h"

struct SORTSETCTX;

class CSortSetStatus : public CWorkStatusDlg {
 public:
  static constexpr UINT IDD = 2578;
  explicit CSortSetStatus(SORTSETCTX& job, CWnd* parent = nullptr);
};
