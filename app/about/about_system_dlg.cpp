// CAboutSystemDlg: Help > About this Computer User.
#include "app/about/about_system_dlg.h"

#include <QPlainTextEdit>

#include "app/about/system_details.h"
#include "app/app_context.h"
#include "app/dialogs/text_print_job.h"
#include "app/messages.h"
#include "engine/files.h"
#include "engine/textfile.h"
#include "platform/framework/wait_cursor.h"
#include "platform/framework/control_notify.h"

namespace {

// Shows a ready-made text about the computer and user in a read-only box and prints it. BuildText
// puts that text together, and the constructor keeps it in m_text, from which both OnInitDialog
// and OnPrint work.
enum : int { IDC_TEXT = 3290, IDC_PRINT = 3071 };

}  // namespace

BEGIN_MESSAGE_MAP(CAboutSystemDlg, CDialog)
  ON_BN_CLICKED(IDC_PRINT, &CAboutSystemDlg::OnPrint)
END_MESSAGE_MAP()

CAboutSystemDlg::CAboutSystemDlg(CAppContext& ctx, const std::string& text, CWnd* parent)
    : CDialog(IDD_ABOUT_SYSTEM, parent), m_ctx(ctx), m_text(text) {
  m_nIDHelp = HELP_TOPIC;
}

// The three helpers append to one string, so the order of the calls is the order of the sections.
std::string CAboutSystemDlg::BuildText(CAppContext& ctx, CDBCtx* dbctx) {
  std::string text;
  fwAppendSystemSummary(ctx, dbctx, text);
  fwAppendSystemPaths(ctx, text);
  fwAppendSystemDetails(ctx, dbctx, text);
  return text;
}

bool CAboutSystemDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // A missing control, or one of another class, gives null and the text is simply not shown.
  if (auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_TEXT) ? GetDlgItem(IDC_TEXT)->GetWidget() : nullptr)) {
    // The replacement works on a temporary, so m_text keeps its CR LF line ends for printing.
    edit->setPlainText(QString::fromStdString(m_text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    edit->setReadOnly(true);
  }
  return true;
}

void CAboutSystemDlg::OnPrint() {
  auto job = fwBeginTextPrint(m_ctx, this, nullptr);
  if (!job) return;
  {
    // The block ends the wait cursor before fwEndTextPrint runs.
    CWaitCursor wait;
    txtfPutS(m_text, job->output);
    if (tnospace(job->output)) fwCheckCtxError(m_ctx);
  }
  fwEndTextPrint(*job);
}
