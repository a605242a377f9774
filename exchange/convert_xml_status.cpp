// The XML conversion's status dialog and its run on a worker thread.
#include "exchange/convert_xml_status.h"

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/strings.h"
#include "engine/xml_convert.h"

namespace {
// "Initializing for conversion..." for phase 1; phases 2-5 follow it.
constexpr uint16_t IDS_XML_PHASE_FIRST = 21393;
}  // namespace

CConvertXMLStatusDlg::CConvertXMLStatusDlg(XMLTransCtx& conversion, WORKSTATUS& status, CTX& ctx, CWnd* parent)
    : CWorkStatusDlg(IDD, status, ctx, parent), m_conversion(conversion), m_ctx(ctx) {}

bool CConvertXMLStatusDlg::OnInitDialog() {
  m_nLastPhase = 0;
  return CWorkStatusDlg::OnInitDialog();
}

void CConvertXMLStatusDlg::ShowProgress() {
  const int phase = m_conversion.phase.load();
  if (phase == m_nLastPhase || phase < XMLPHASE_INIT || phase > XMLPHASE_WRITE) return;
  m_nLastPhase = phase;
  std::string text;
  wuLoadString(m_ctx, text, static_cast<uint16_t>(IDS_XML_PHASE_FIRST + phase - XMLPHASE_INIT));
  m_strPhase = QString::fromStdString(text);
  SetDlgItemText(IDC_CONVERT_PHASE, m_strPhase);
}

STATUS imxConvertWithStatus(CDBCtx& dbctx, XMLTransCtx& conversion) {
  WORKSTATUS status;
  // Shown, as a query's or an export's, once the conversion has gone on half
  // a second: decided at that moment, not by whether the worker happened to
  // finish before this thread came to show it.
  docRunWorker(dbctx, status, WORKER_BUSY | WORKER_LONG_RUN | WORKER_DELAYED_DIALOG,
               [&] { imxXmlConvertThreadProc(&conversion); },
               [&] {
                 CConvertXMLStatusDlg dialog(conversion, status, *dbctx.Ctx());
                 dialog.DoModal();
               });
  return conversion.phase.load() == XMLPHASE_DONE && !conversion.HasError() ? ST_OK : ST_FAIL;
}
