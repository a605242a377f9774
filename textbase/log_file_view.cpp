// CLogFileView: the log window's reading and commands.
#include "textbase/log_file_view.h"

#include "app/window_kind_ids.h"
#include "engine/files.h"
#include "platform/framework/cmd_ui.h"
#include "textbase/textbase_doc.h"

namespace {
// Shows a textbase's open log in a read-only text window, reads it again on request and prints it
// under a fixed title. Refresh and the state of its command both ask the document for the log each
// time, so they follow a log that is opened or closed while the window is up.
constexpr uint16_t IDS_LOG_PRINT_TITLE = 17960;  // "Current Log File Contents"
}  // namespace

BEGIN_MESSAGE_MAP(CLogFileView, CReadOnlyTextView)
  ON_COMMAND(CLogFileView::ID_WINDOW_REFRESH, &CLogFileView::OnRefresh)
  ON_UPDATE_COMMAND_UI(CLogFileView::ID_WINDOW_REFRESH, &CLogFileView::OnUpdateRefresh)
  ON_COMMAND(CEditView::ID_FILE_PRINT, &CLogFileView::OnPrintLog)
  ON_UPDATE_COMMAND_UI(CEditView::ID_FILE_PRINT, &CLogFileView::OnUpdatePrint)
  ON_UPDATE_COMMAND_UI(CEditView::ID_FILE_PRINT_PREVIEW, &CLogFileView::OnUpdatePrint)
END_MESSAGE_MAP()

CLogFileView::CLogFileView() : CReadOnlyTextView(KIND_LOG_FILE) {}

void CLogFileView::Refresh() {
  const CFvarTNGDoc* document = GetTextbaseDocument();
  // Without a document or an open log the text already shown stays.
  const tagTFILE* log = document ? document->OpenLogFile() : nullptr;
  if (log) RefreshFromFile(log->path);
}

void CLogFileView::OnRefresh() { Refresh(); }

void CLogFileView::OnUpdateRefresh(CCmdUI* pCmdUI) {
  const CFvarTNGDoc* document = GetTextbaseDocument();
  pCmdUI->Enable(document && document->OpenLogFile());
}

void CLogFileView::OnPrintLog() { PrintUnderTitle(IDS_LOG_PRINT_TITLE); }

// Serves both Print and Print Preview.
void CLogFileView::OnUpdatePrint(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }
