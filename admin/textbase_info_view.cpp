// CTBInfoView: the information window's text, refresh and printing.
#include "admin/textbase_info_view.h"

#include <QPlainTextEdit>

#include "admin/textbase_info.h"
#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/text_print_job.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/links.h"
#include "engine/strings.h"
#include "engine/textfile.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/message_box.h"
#include "platform/framework/print_dialog.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/textbase_doc.h"

namespace {
constexpr uint16_t IDS_INFO_TITLE = 17961;  // "Textbase Information"
}  // namespace

BEGIN_MESSAGE_MAP(CTBInfoView, CReadOnlyTextView)
  ON_COMMAND(CTBInfoView::ID_WINDOW_REFRESH, &CTBInfoView::OnRefresh)
  ON_UPDATE_COMMAND_UI(CTBInfoView::ID_WINDOW_REFRESH, &CTBInfoView::OnUpdateAlways)
  ON_COMMAND(CEditView::ID_FILE_PRINT, &CTBInfoView::OnPrintInfo)
  ON_UPDATE_COMMAND_UI(CEditView::ID_FILE_PRINT, &CTBInfoView::OnUpdateAlways)
  ON_UPDATE_COMMAND_UI(CEditView::ID_FILE_PRINT_PREVIEW, &CTBInfoView::OnUpdateAlways)
END_MESSAGE_MAP()

CTBInfoView::CTBInfoView() : CReadOnlyTextView(KIND_TEXTBASE_INFO) {}

void CTBInfoView::OnInitialUpdate() {
  // The text shows in the box font.
  if (QPlainTextEdit* edit = GetEditCtrl(); edit && g_engineCtx) {
    QFont font;
    g_engineCtx->CreateBoxFont(font);
    edit->setFont(font);
  }
  CReadOnlyTextView::OnInitialUpdate();
}

std::string CTBInfoView::BuildText() const {
  std::string text;
  if (!m_pHeader || !g_engineCtx) return text;
  const CFvarTNGDoc* document = GetTextbaseDocument();
  admBuildTextbaseInfo(*g_engineCtx, *m_pHeader, TBINFO_FULL, text, document ? document->GetReportSort() : nullptr);
  return text;
}

void CTBInfoView::ForgetClosedTextbase() {
  // A secondary textbase may have been closed since the window was first
  // shown for it; its header is gone then, and the window goes back to the
  // primary textbase rather than read freed memory.
  CFvarTNGDoc* document = GetTextbaseDocument();
  CDBCtx* db = document ? document->GetDBCtx() : nullptr;
  if (!db || !m_pHeader || m_pHeader == db->engPrimaryDBh()) return;
  for (uint16_t link = 1; link <= lnkGetLinkCount(*db); ++link)
    if (lnkGetOpenLinkedTB(*db, link) == m_pHeader) return;
  m_pHeader = db->engPrimaryDBh();
}

void CTBInfoView::ShowTextbaseInfo(CDBHeader* header) {
  if (!m_pHeader) m_pHeader = header;
  ForgetClosedTextbase();
  if (!m_pHeader) return;
  CWaitCursor wait;
  QString shown = QString::fromStdString(BuildText());
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  SetText(shown);
}

void CTBInfoView::Refresh() {
  CDBHeader* header = m_pHeader;
  // A window made otherwise than by Display > Textbase Information shows
  // the primary textbase.
  if (CFvarTNGDoc* document = GetTextbaseDocument(); !header && document) {
    header = document->GetInformationHeader();
    if (!header && document->GetDBCtx()) header = document->GetDBCtx()->engPrimaryDBh();
  }
  ShowTextbaseInfo(header);
}

void CTBInfoView::OnRefresh() { Refresh(); }

void CTBInfoView::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

// Print: the print dialog decides between the printer (the text as the
// window shows it) and a text file (the text itself, through the text
// print job).
void CTBInfoView::OnPrintInfo() {
  if (!g_engineCtx) return;
  CFvarTNGDoc* document = GetTextbaseDocument();
  std::string title;
  wuLoadString(*g_engineCtx, title, IDS_INFO_TITLE);
  if (document) document->SetTemporaryTitle(QString::fromStdString(title));
  CPrintDialog dialog(false, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_NOSELECTION, this);
  CWinApp* app = AfxGetApp();
  const INT_PTR answer = app ? app->DoPrintDialog(&dialog) : dialog.DoModal();
  if (answer == IDOK) {
    if (dialog.PrintToFile()) PrintInfoToFile(&dialog);
    else PrintText(dialog.GetPrinter(), QString::fromStdString(title));
  }
  if (document) document->RestoreTitle();
}

void CTBInfoView::PrintInfoToFile(CPrintDialog* dialog) {
  if (!g_engineCtx) return;
  CAppContext& ctx = *g_engineCtx;
  std::unique_ptr<TEXTPRINTJOB> job = fwBeginTextPrint(ctx, this, dialog);
  if (!job) return;
  {
    CWaitCursor wait;
    ForgetClosedTextbase();
    txtfPutS(BuildText(), job->output);
  }
  if (tnospace(job->output)) fwCheckCtxError(ctx);
  fwEndTextPrint(*job);
}
