// The status dialogs of the batch runs: "Batch Modification Operation
// Status" (2575) shows the records changed and not changed, "Batch
// Deletion Operation Status" (2576) the records deleted; both the percent
// done, and Stop asks before the run ends after the record in work
// (textbase/work_status_dlg.h).
#pragma once

#include <cstdint>
#include <functional>

#include "textbase/work_status_dlg.h"

struct BATCHDELSTATE;
struct BATCHMODDESC;

class CBatchModStatus : public CWorkStatusDlg {
 public:
  static constexpr UINT IDD = 2575;
  enum : int { IDC_CHANGED = 3085, IDC_NOT_CHANGED = 3086 };
  CBatchModStatus(BATCHMODDESC& desc, CTX& ctx, CWnd* parent = nullptr);
  // The run the dialog shows.
  const BATCHMODDESC& Run() const { return m_desc; }

 protected:
  void ShowProgress() override;

 private:
  BATCHMODDESC& m_desc;
};

class CBatchDelStatus : public CWorkStatusDlg {
 public:
  static constexpr UINT IDD = 2576;
  enum : int { IDC_DELETED = 3085 };
  CBatchDelStatus(BATCHDELSTATE& state, CTX& ctx, CWnd* parent = nullptr);
  // The run the dialog shows.
  const BATCHDELSTATE& Run() const { return m_state; }

 protected:
  void ShowProgress() override;

 private:
  BATCHDELSTATE& m_state;
};

class CDBCtx;
class CDialog;
struct WORKSTATUS;

// Runs `work` through docRunWorker while the status dialog (modal) polls
// `record`, and waits for it; meanwhile the textbase context is marked as a
// batch run's (busy, run mode 'B', abort flag set).
void edtRunBatchWorker(CDBCtx& dbctx, WORKSTATUS& record, CDialog& status, const std::function<void()>& work);

// Runs a batch modify worker on desc under "Batch Modification Operation
// Status" as above, with the context's update byte (UPDATE_*) saying what
// the run writes and the engine options' print flag raised, both put back
// afterwards. They are set here, on the user-interface thread, so that the
// worker shares nothing but its run record.
void edtRunBatchModifyWorker(BATCHMODDESC& desc, uint8_t updateByte, int (*worker)(BATCHMODDESC*));
