// Check Textbase: the command, the run on the open textbase, its dialogs
// and the report window.
#include "admin/textbase_check.h"

#include <QProgressBar>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/file_dialogs.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/maintenance.h"
#include "engine/textfile.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/doc_template.h"
#include "textbase/text_file_doc.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_CHECK_DONE = 17200;     // "Textbase check complete: found %ld problems, ..."
constexpr uint16_t IDS_CHECK_STOPPED = 24850;  // "Textbase check stopped after %ld records ..."
constexpr uint16_t IDS_CHECK_FAILED = 24851;   // "Textbase check did not finish ..."
constexpr uint16_t kCheckOpenFamily = 12311;
constexpr uint16_t kCheckReportFamily = 12312;
constexpr UINT kCheckReportKind = 145;
constexpr UINT kCheckInterval = 250;

void SetBar(CWnd& dialog, int id, float fraction) {
  if (auto* bar = qobject_cast<QProgressBar*>(framework::FindControl(dialog.GetWidget(), id)))
    bar->setValue(docPercentDone(fraction));
}

// Opens a report in window kind 145.
void OpenReport(CFvarTNGApp& app, const std::string& path) {
  if (CDocTemplate* docTemplate = app.FindTemplate(kCheckReportKind))
    docTemplate->OpenDocumentFile(QString::fromStdString(path), true);
}

}  // namespace

// --- the dialogs ---

CAskProdSupt::CAskProdSupt(CWnd* parent) : CDialog(IDD, parent) { m_nIDHelp = kHelpTopic; }

bool CAskProdSupt::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckDlgButton(IDC_REPAIR, 0);
  CheckDlgButton(IDC_USER_FILE_ONLY, 0);
  return true;
}

void CAskProdSupt::OnOK() {
  m_repair = IsDlgButtonChecked(IDC_REPAIR) != 0;
  m_userFileOnly = IsDlgButtonChecked(IDC_USER_FILE_ONLY) != 0;
  CDialog::OnOK();
}

CCheckTBStatus::CCheckTBStatus(CHKTBCTX& check, CTX& ctx, CWnd* parent)
    : CWorkStatusDlg(IDD, check.status, ctx, parent), m_check(check) {
  SetCheckInterval(kCheckInterval);
}

void CCheckTBStatus::ShowProgress() {
  SetBar(*this, IDC_LISTS, m_check.fractionLists.load(std::memory_order_relaxed));
  SetBar(*this, IDC_FILE, m_check.fractionFile.load(std::memory_order_relaxed));
  SetBar(*this, IDC_USER_FILE, m_check.fractionUserFile.load(std::memory_order_relaxed));
  SetBar(*this, IDC_RECORDS, m_check.fractionRecords.load(std::memory_order_relaxed));
  SetDlgItemText(IDC_CHECKED, QString::number(m_check.recordsChecked.load(std::memory_order_relaxed)));
  SetDlgItemText(IDC_PROBLEMS, QString::number(m_check.problems.load(std::memory_order_relaxed)));
  SetDlgItemText(IDC_REPAIRS, QString::number(m_check.repairs.load(std::memory_order_relaxed)));
}

int admCheckWorker(CHKTBCTX* check, STATUS* result) {
  *result = ckDoCheckTextbase(*check);
  return 0;
}

// --- the run ---

int admCheckTextbase(CFvarTNGDoc& document, int repair, int value3, int value4, int userFileOnly,
                     std::string& reportPath) {
  reportPath.clear();
  CDBCtx& dbctx = *document.GetDBCtx();
  CDBHeader* header = dbctx.engPrimaryDBh();
  if (!header) return 0;
  CTX& ctx = *dbctx.Ctx();
  // 1. The report file.
  std::unique_ptr<OPENFILENAME> chosen = fwSaveFileDialog(nullptr, kCheckReportFamily, OFN_OVERWRITEPROMPT);
  if (!chosen) return 0;
  const std::string path = chosen->lpstrFile;
  fwFreeFileDialog(chosen);
  // 2. The run's record and the report.
  auto check = std::make_unique<CHKTBCTX>();
  check->Initialize(dbctx, repair, value3, value4, userFileOnly);
  check->report = tFileOpen(ctx, path, TFO_REPLACE);
  if (!check->report) {
    fwCheckCtxError(ctx);
    return 0;
  }
  txtfInitOutput(check->report, 1, 1);
  tcatfname(header->name, header->folder, 1, check->fullName);
  // 3-4. The check on its worker, under its status dialog.
  document.UpdateMainTitle(true);
  CHKTBCTX* run = check.get();
  STATUS ran = ST_OK;
  docRunWorker(dbctx, check->status, WORKER_BUSY, [run, &ran] { admCheckWorker(run, &ran); },
               [run, &ctx] {
                 CCheckTBStatus status(*run, ctx);
                 status.DoModal();
               });
  // 5. The report is whole once its handle is closed.
  const bool written = tclose(check->report) == ST_OK;
  check->report = nullptr;
  if (!written) fwCheckCtxError(ctx);
  // What the check met in the file is in its report; a check that could
  // not run tells its error. Only a check that went to its end may call
  // the textbase checked: a stopped or failed one says how far it came.
  const bool failed = ran != ST_OK;
  // Stopped as the check itself saw it, which its report says too: a stop
  // that came after its last look stopped nothing.
  const bool stopped = !failed && check->stopped.load() != 0;
  if (failed)
    fwCheckDbError(&dbctx, 0, nullptr, 1);
  else
    uResetError(ctx, &dbctx);
  const long checked = check->recordsChecked.load();
  const int32_t problems = check->problems.load();
  const int32_t repairs = check->repairs.load();
  if (failed)
    fwReportMessage(ctx, MB_ICONEXCLAMATION, IDS_CHECK_FAILED, checked, static_cast<long>(problems), path);
  else if (stopped)
    fwReportMessage(ctx, MB_ICONEXCLAMATION, IDS_CHECK_STOPPED, checked, static_cast<long>(problems),
                    static_cast<long>(repairs), path);
  else
    fwReportMessage(ctx, MB_ICONINFORMATION, IDS_CHECK_DONE, static_cast<long>(problems), static_cast<long>(repairs),
                    path);
  // 6. Only a report with something in it is shown; a check cut short
  // shows how far it came.
  if (problems + repairs >= 1 || ((failed || stopped) && written)) reportPath = path;
  return 1;
}

// --- the commands ---

void admOnCheckTextbase(CFvarTNGApp& app) {
  // 1. The textbase.
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(nullptr, kCheckOpenFamily, OFN_HIDEREADONLY);
  if (!chosen) return;
  const QString path = QString::fromStdString(chosen->lpstrFile);
  fwFreeFileDialog(chosen);
  // 2. The options.
  CAskProdSupt options;
  if (options.DoModal() != IDOK) return;
  if (app.EnsureUserFilePath() != 0) return;
  // 3. The open by the options: salvage reads of a damaged file, or the
  // exclusive repairing open.
  const int mode = options.UserFileOnly() ? OPENMODE_CHECK_USER_FILE
                   : options.Repair()     ? OPENMODE_CHECK_REPAIR
                                          : OPENMODE_CHECK;
  auto* document = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseMode(path, mode));
  if (!document) return;
  // 4-5.
  std::string report;
  admCheckTextbase(*document, options.Repair() ? 1 : 0, 0, 1, options.UserFileOnly() ? 1 : 0, report);
  document->OnFileClose();
  if (!report.empty()) OpenReport(app, report);
}

void admOnViewCheckReport(CFvarTNGApp& app) {
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(nullptr, kCheckReportFamily, OFN_HIDEREADONLY);
  if (!chosen) return;
  const std::string path = chosen->lpstrFile;
  fwFreeFileDialog(chosen);
  OpenReport(app, path);
}

// --- the report window ---

BEGIN_MESSAGE_MAP(CCheckTBFileView, CReadOnlyTextView)
  ON_COMMAND(CCheckTBFileView::ID_WINDOW_REFRESH, &CCheckTBFileView::OnRefresh)
  ON_UPDATE_COMMAND_UI(CCheckTBFileView::ID_WINDOW_REFRESH, &CCheckTBFileView::OnUpdateAlwaysOn)
  ON_UPDATE_COMMAND_UI(CEditView::ID_FILE_PRINT, &CCheckTBFileView::OnUpdateAlwaysOn)
END_MESSAGE_MAP()

CCheckTBFileView::CCheckTBFileView() : CReadOnlyTextView(kCheckReportKind) {}

void CCheckTBFileView::Refresh() {
  const auto* document = dynamic_cast<const CViewTextFileDoc*>(GetDocument());
  if (document && !document->GetFilePath().isEmpty()) RefreshFromFile(document->GetFilePath().toStdString());
}

void CCheckTBFileView::OnRefresh() { Refresh(); }

void CCheckTBFileView::OnUpdateAlwaysOn(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }
