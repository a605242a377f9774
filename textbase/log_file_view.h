// CLogFileView: the textbase's log file, read-only (window kind 138).
// Window > Refresh (F9) reads the log again (offered while there is a log
// to read); File > Print prints it as
// "Current Log File Contents" (17960), the document's title for the time
// of the job; File > Print Preview shows its pages. Both are always
// offered.
#pragma once

#include "textbase/read_only_text_view.h"

class CLogFileView : public CReadOnlyTextView {
 public:
  enum : UINT { ID_WINDOW_REFRESH = 32857 };

  CLogFileView();

  // Shows the log as it is now; nothing changes while the log is off or
  // not open.
  void Refresh() override;

 protected:
  void OnRefresh();
  void OnUpdateRefresh(CCmdUI* pCmdUI);
  void OnPrintLog();
  void OnUpdatePrint(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};
