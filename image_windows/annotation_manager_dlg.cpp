// Manage Image Annotations.
#include "image_windows/annotation_manager_dlg.h"

#include "app/dialogs/file_dialogs.h"
#include "app/dialogs/text_print_job.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/state.h"
#include "engine/strings.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/textbase_doc.h"

namespace {

// Runs the modal dialog that counts, prints, backs up, empties and reloads the image-annotation
// table of the document's primary database. Each command fetches the database afresh and gives up
// quietly when there is none. Refresh sets the count and the buttons when the dialog opens and
// again after the commands that can change the table. Merging and replacing share Restore and
// differ only in the flag passed to the engine. The dialog holds references to both contexts, so
// they must outlive it.
constexpr UINT IDD_MANAGE_ANNOTATIONS = 2738;
constexpr UINT IDH_MANAGE_ANNOTATIONS = 2477;
constexpr int IDC_COUNT = 3290;
constexpr int IDC_PRINT = 3071;
constexpr int IDC_BACK_UP = 3074;
constexpr int IDC_CLEAR = 3168;
constexpr int IDC_MERGE = 3075;
constexpr int IDC_REPLACE = 3077;
constexpr int IDC_CLOSE = 3070;
constexpr uint16_t FAMILY_ANNOTATION_BACKUP = 12321;
constexpr uint16_t IDS_CONFIRM_CLEAR = 16769;
constexpr uint16_t IDS_BACKED_UP = 17203;
constexpr uint16_t IDS_LOADED = 17210;
constexpr uint16_t IDS_COUNT = 20744;

}  // namespace

BEGIN_MESSAGE_MAP(AnnotationManagerDlg, CDialog)
  ON_BN_CLICKED(IDC_PRINT, &AnnotationManagerDlg::OnPrint)
  ON_BN_CLICKED(IDC_BACK_UP, &AnnotationManagerDlg::OnBackUp)
  ON_BN_CLICKED(IDC_CLEAR, &AnnotationManagerDlg::OnClear)
  ON_BN_CLICKED(IDC_MERGE, &AnnotationManagerDlg::OnMerge)
  ON_BN_CLICKED(IDC_REPLACE, &AnnotationManagerDlg::OnReplace)
  ON_BN_CLICKED(IDC_CLOSE, &AnnotationManagerDlg::OnClose)
END_MESSAGE_MAP()

AnnotationManagerDlg::AnnotationManagerDlg(CTX& ctx, CDBCtx& dbctx, CWnd* parent)
    : CDialog(IDD_MANAGE_ANNOTATIONS, parent), m_ctx(ctx), m_dbctx(dbctx) {
  m_nIDHelp = IDH_MANAGE_ANNOTATIONS;
}

// Looked up on each call and not kept, so callers must test for null: without a primary header
// there is no database.
CFVDatabase* AnnotationManagerDlg::Database() const {
  CDBHeader* header = m_dbctx.engPrimaryDBh();
  return header ? &header->Database() : nullptr;
}

bool AnnotationManagerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  Refresh();
  return true;
}

// No database, or a negative count from the engine, shows as 0. With count 0 and the right to
// annotate, Print, Back Up and Clear are off while Merge and Replace stay on, since an empty table
// can still be loaded.
void AnnotationManagerDlg::Refresh() {
  CFVDatabase* db = Database();
  const int32_t count = db ? std::max<int32_t>(0, db->IATableCount()) : 0;
  std::string text;
  wuLoadString(m_ctx, text, IDS_COUNT, count);
  SetDlgItemText(IDC_COUNT, QString::fromStdString(text));
  const bool mayChange = m_dbctx.TestState(COND_MAY_ANNOTATE) != 0;
  auto enable = [this](int id, bool on) {
    if (CWnd* item = GetDlgItem(id)) item->EnableWindow(on);
  };
  enable(IDC_PRINT, count > 0);
  enable(IDC_BACK_UP, count > 0);
  enable(IDC_CLEAR, count > 0 && mayChange);
  enable(IDC_MERGE, mayChange);
  enable(IDC_REPLACE, mayChange);
}

void AnnotationManagerDlg::OnPrint() {
  CFVDatabase* db = Database();
  if (!db) return;
  auto job = fwBeginTextPrint(m_ctx, this, nullptr);
  if (!job) return;
  {
    CWaitCursor wait;
    if (db->IATableDumpKeys(job->output, 1) != ST_OK) fwCheckDbError(&m_dbctx, 0, nullptr, 1);
    // The output is tested apart from the dump's status, so trouble with the file is reported even
    // when the dump returned ST_OK.
    if (tnospace(job->output)) fwCheckCtxError(m_ctx);
  }
  // Reached after a failed dump too, so that a job once begun is also ended.
  fwEndTextPrint(*job);
}

void AnnotationManagerDlg::OnBackUp() {
  CFVDatabase* db = Database();
  if (!db) return;
  std::unique_ptr<OPENFILENAME> chosen = fwSaveFileDialog(this, FAMILY_ANNOTATION_BACKUP, 0x8002);
  if (!chosen) return;
  const std::string path = chosen->lpstrFile;
  tagTFILE* file = tFileOpen(m_ctx, path, TFO_REPLACE);
  if (!file) {
    fwCheckCtxError(m_ctx);
    return;
  }
  bool failed = false;
  {
    CWaitCursor wait;
    failed = db->IATableDumpKeys(file, 0) != ST_OK;
    // tnospace stands first so that it runs even when the dump has already failed; the other way
    // round, || would skip it.
    failed = tnospace(file) || failed;
    // A backup that failed is not put in place: the older one stays.
    if (failed) tdiscard(file);
    else failed = tclose(file) != ST_OK;
  }
  // Only a backup that reached the disk whole is called a success.
  if (failed) {
    // The engine context is asked only when the database check returned zero, so one failure does
    // not give two messages.
    if (!fwCheckDbError(&m_dbctx, 0, nullptr, 1)) fwCheckCtxError(m_ctx);
    return;
  }
  fwReportMessage(m_ctx, FWMB_INFORMATION, IDS_BACKED_UP, path);
}

void AnnotationManagerDlg::OnClear() {
  CFVDatabase* db = Database();
  if (!db || fwAskQuestion(m_ctx, IDS_CONFIRM_CLEAR) != IDYES) return;
  if (db->IATableClear() != ST_OK) fwCheckDbError(&m_dbctx, 0, nullptr, 1);
  // Runs after a failed clear as well, so the count shown is what the table now holds.
  Refresh();
}

void AnnotationManagerDlg::OnMerge() { Restore(0); }

void AnnotationManagerDlg::OnReplace() { Restore(1); }

// Loads a backup into the table: 0 merges it, 1 replaces what is there. The early returns come
// before the table is touched and so need no Refresh.
void AnnotationManagerDlg::Restore(int replace) {
  CFVDatabase* db = Database();
  if (!db) return;
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(this, FAMILY_ANNOTATION_BACKUP, OFN_HIDEREADONLY);
  if (!chosen) return;
  const std::string path = chosen->lpstrFile;
  tagTFILE* file = tFileOpen(m_ctx, path, TFO_READ);
  if (!file) {
    fwCheckCtxError(m_ctx);
    return;
  }
  STATUS loaded = ST_OK;
  {
    CWaitCursor wait;
    // The engine loads the whole file in one transaction: a refused file
    // leaves the table as it was.
    loaded = db->IATableRestoreKeys(file, 0, replace);
  }
  // Closed before the result is looked at, so both outcomes release the file.
  tclose(file);
  if (loaded != ST_OK) {
    if (!fwCheckDbError(&m_dbctx, 0, nullptr, 1)) fwCheckCtxError(m_ctx);
  } else {
    fwReportMessage(m_ctx, FWMB_INFORMATION, IDS_LOADED, path);
  }
  Refresh();
}

// The cancel code undoes nothing: the commands have already acted on the table, and the caller
// ignores the result.
void AnnotationManagerDlg::OnClose() { EndDialog(IDCANCEL); }

void imgManageAnnotations(CFvarTNGDoc& document) {
  CDBCtx* dbctx = document.GetDBCtx();
  CTX* ctx = dbctx ? dbctx->Ctx() : nullptr;
  if (!ctx) return;
  AnnotationManagerDlg dialog(*ctx, *dbctx);
  dialog.DoModal();
}
