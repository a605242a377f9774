// CExcpFileView: the exception file window's reading and commands.
#include "exchange/exception_file_view.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QScreen>

#include "app/app_context.h"
#include "app/frames/child_frame.h"
#include "exchange/import_commands.h"
#include "platform/framework/cmd_ui.h"
#include "textbase/textbase_doc.h"

namespace {
// Shows an import's exception file as read-only text. Setting a file name and the Refresh command
// both end in the same reload, which picks the path anew each time, so the window can switch
// between a running import's file and the stored one. The message map ties the menu commands to
// their handlers and enabled states.
constexpr UINT KIND_EXCEPTION_FILE = 146;
constexpr uint16_t IDS_EXCEPTIONS_PRINT_TITLE = 17958;  // "Exception File Contents"
}  // namespace

BEGIN_MESSAGE_MAP(CExcpFileView, CReadOnlyTextView)
  ON_COMMAND(CExcpFileView::ID_WINDOW_REFRESH, &CExcpFileView::OnRefresh)
  ON_UPDATE_COMMAND_UI(CExcpFileView::ID_WINDOW_REFRESH, &CExcpFileView::OnUpdateRefresh)
  ON_COMMAND(CEditView::ID_FILE_PRINT, &CExcpFileView::OnPrintExceptions)
  ON_UPDATE_COMMAND_UI(CEditView::ID_FILE_PRINT, &CExcpFileView::OnUpdateAlwaysOn)
  ON_UPDATE_COMMAND_UI(CEditView::ID_FILE_PRINT_PREVIEW, &CExcpFileView::OnUpdateAlwaysOn)
  ON_COMMAND(CExcpFileView::ID_FIT_WINDOW, &CExcpFileView::OnFitWindow)
  ON_UPDATE_COMMAND_UI(CExcpFileView::ID_FIT_WINDOW, &CExcpFileView::OnUpdateAlwaysOn)
  ON_UPDATE_COMMAND_UI(CExcpFileView::ID_EDIT_CUT, &CExcpFileView::OnUpdateNever)
  ON_UPDATE_COMMAND_UI(CExcpFileView::ID_EDIT_PASTE, &CExcpFileView::OnUpdateNever)
END_MESSAGE_MAP()

CExcpFileView::CExcpFileView() : CReadOnlyTextView(KIND_EXCEPTION_FILE) {}

void CExcpFileView::OnInitialUpdate() {
  // Without an edit control or an engine context the font stays as it was, and the base class's
  // initial update still runs.
  if (QPlainTextEdit* edit = GetEditCtrl(); edit && g_engineCtx) {
    QFont font;
    g_engineCtx->CreateBoxFont(font);
    edit->setFont(font);
  }
  CReadOnlyTextView::OnInitialUpdate();
}

void CExcpFileView::SetFileName(const std::string& path) {
  m_strFileName = path;
  Refresh();
}

void CExcpFileView::Refresh() {
  // The exception file of an import running now comes first.
  std::string path;
  // The cast gives null for no document or one of another type, which leaves the path empty so
  // that the stored name is used.
  if (const auto* document = dynamic_cast<const CFvarTNGDoc*>(GetDocument()))
    path = imxdoc::GetImportExceptionFileName(*document);
  if (path.empty()) path = m_strFileName;
  // With neither path known, nothing is read and the window keeps its present text.
  if (!path.empty()) RefreshFromFile(path, kMaxExceptionBytes);
}

void CExcpFileView::OnRefresh() { Refresh(); }

void CExcpFileView::OnPrintExceptions() { PrintUnderTitle(IDS_EXCEPTIONS_PRINT_TITLE); }

void CExcpFileView::OnUpdateAlwaysOn(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

void CExcpFileView::OnUpdateNever(CCmdUI* pCmdUI) { pCmdUI->Enable(false); }

// Refresh is offered only with a file to read again.
void CExcpFileView::OnUpdateRefresh(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_strFileName.empty()); }

void CExcpFileView::OnFitWindow() {
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  QPlainTextEdit* edit = GetEditCtrl();
  if (!frame || !edit) return;
  // Four inches across at the screen's resolution; as high as the room allows.
  const QScreen* screen = edit->screen();
  // Without a screen 96 is assumed, giving a width of 4 * 96 = 384. A fractional resolution is cut
  // before multiplying: 120.5 becomes 120, so the width is 480.
  const int dpi = screen ? static_cast<int>(screen->logicalDotsPerInchX()) : 96;
  frame->FitToContent(4 * dpi, 99999);
}
