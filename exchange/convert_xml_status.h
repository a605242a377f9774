// "Converting XML file to Trellic Tagged Format" (template 2806): the status
// dialog of an XML conversion's worker. It shows the phase the conversion
// is in (21393-21397) and has no Stop: the conversion is short and cannot
// stop half way. It ends when the conversion is done or failed; it never
// shows the error, which its starter reports after it closed.
#pragma once

#include "engine/errors.h"
#include "engine/worker.h"
#include "textbase/work_status_dlg.h"

class XMLTransCtx;

class CConvertXMLStatusDlg : public CWorkStatusDlg {
 public:
  static constexpr UINT IDD = 2806;
  enum : int { IDC_CONVERT_PHASE = 1212 };

  CConvertXMLStatusDlg(XMLTransCtx& conversion, WORKSTATUS& status, CTX& ctx, CWnd* parent = nullptr);

  // The phase text shown last (empty before the first phase).
  const QString& GetPhaseText() const { return m_strPhase; }

 protected:
  bool OnInitDialog() override;
  void ShowProgress() override;
  // Nothing to stop: Enter, Escape and closing the window do nothing.
  void OnOK() override {}
  void OnCancel() override {}

 private:
  XMLTransCtx& m_conversion;
  CTX& m_ctx;
  int m_nLastPhase = 0;
  QString m_strPhase;
};

// Runs `conversion` on a worker thread under the dialog; ST_OK when the
// conversion file was written, else ST_FAIL with the error pending.
STATUS imxConvertWithStatus(CDBCtx& dbctx, XMLTransCtx& conversion);
