// The status dialog of a per-record mail run: one record a tick.
#include "mail/send/doc_mail.h"
#include "mail/send/send_mail_status_dlg.h"

#include <QProgressBar>

#include "app/messages.h"
#include "engine/dbctx.h"
#include "mail/send/send_mail_report.h"
#include "output/write_desc.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/dlg_items.h"
#include "textbase/textbase_doc.h"
#include "textbase/work_status_dlg.h"

namespace {

constexpr UINT_PTR kMailTimer = 5;
constexpr int IDC_MAIL_SENT = 1191;
constexpr int IDC_MAIL_NOT_SENT = 1190;
constexpr uint16_t IDS_STOP_PROCESSING = 17208;  // "Processing interrupted by user. Stop processing?"
constexpr int kYes = 6;

// The result is null without a job or without options in it.
SENDMAILREPORT* OptionsOf(WRITEDESC* job) { return job ? static_cast<SENDMAILREPORT*>(job->mailOptions) : nullptr; }

}  // namespace

BEGIN_MESSAGE_MAP(CSendMailStatusDlg, CDialog)
  ON_WM_TIMER()
  ON_BN_CLICKED(IDC_STATUS_STOP, &CSendMailStatusDlg::OnStop)
END_MESSAGE_MAP()

CSendMailStatusDlg::CSendMailStatusDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

// Call before the dialog is shown: OnInitDialog resets the progress but not these values. The job
// is only pointed to and must outlive the dialog.
void CSendMailStatusDlg::Init(WRITEDESC* job, int kind, int32_t count) {
  m_job = job;
  m_kind = kind;
  m_count = count;
}

bool CSendMailStatusDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_fraction = 0.0f;
  m_stop = false;
  m_asking = false;
  m_index = 0;
  SetTimer(kMailTimer, docStatusCheckInterval());
  return true;
}

void CSendMailStatusDlg::OnTimer(UINT_PTR id) {
  if (id != kMailTimer) {
    CDialog::OnTimer(id);
    return;
  }
  Tick();
}

void CSendMailStatusDlg::Tick() {
  SENDMAILREPORT* options = OptionsOf(m_job);
  if (!options || !options->document) return;
  // The timer can still fire while the question is open; such a tick only refreshes the display,
  // and m_index stays put, so no record is skipped.
  if (!m_asking && !m_stop) {
    maildoc::MailRecord(*options->document, m_job, m_kind, m_index);
    ++m_index;
    // With 3 records, the ticks mail 0, 1 and 2; the third brings m_index to 3 and closes the
    // dialog in that same tick.
    if (m_index >= m_count) m_stop = true;
  }
  Show();
  // MailRecord sets abort when the run cannot go on, which ends it here without waiting for
  // another tick.
  if (options->abort || m_stop) {
    KillTimer(kMailTimer);
    EndDialog(1);
  }
}

void CSendMailStatusDlg::Show() {
  SENDMAILREPORT* options = OptionsOf(m_job);
  // An empty set counts as complete, which also avoids a division by zero.
  m_fraction = m_count > 0 ? static_cast<float>(m_index) / static_cast<float>(m_count) : 1.0f;
  const int percent = docPercentDone(m_fraction);
  if (auto* bar = qobject_cast<QProgressBar*>(framework::FindControl(GetWidget(), IDC_STATUS_PROGRESS)))
    bar->setValue(percent);
  SetDlgItemText(IDC_STATUS_PERCENT, QString::number(percent));
  // These count sends, not records: a record with two addresses adds two, so the total can exceed
  // the number of records.
  SetDlgItemText(IDC_MAIL_SENT, QString::number(options->attempted - options->failed));
  SetDlgItemText(IDC_MAIL_NOT_SENT, QString::number(options->failed));
}

void CSendMailStatusDlg::OnStop() {
  SENDMAILREPORT* options = OptionsOf(m_job);
  if (!options || !options->document) return;
  // Set before the question opens and cleared once it is answered, so that Tick holds back the
  // next record meanwhile. The answer only sets m_stop; closing the dialog is left to Tick.
  m_asking = true;
  const bool stop = fwAskQuestion(*options->document->GetDBCtx()->Ctx(), IDS_STOP_PROCESSING) == kYes;
  m_asking = false;
  if (stop) m_stop = true;
}
