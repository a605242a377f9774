// CFvarTNGApp: File > Open and File > Print Setup.
#include "app/application.h"
#include "engine/strings.h"
#include "engine/textbase.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/message_box.h"
#include "platform/framework/wnd.h"

namespace {

// The textbase family of file dialogs: Open title, Save As title (+64),
// filter (+128), default extension (+192).
constexpr uint16_t IDS_TEXTBASE_FILES = 12288;

// LoadString fills a std::string, which is converted from UTF-8 to the QString the dialog takes.
QString LoadText(const CTX& ctx, uint16_t id) {
  std::string text;
  wuLoadString(ctx, text, id);
  return QString::fromStdString(text);
}

}  // namespace

void CFvarTNGApp::OnFileOpen() {
  CFileDialog dialog(true, LoadText(m_ctx, IDS_TEXTBASE_FILES + 192), QString(), OFN_FILEMUSTEXIST,
                     LoadText(m_ctx, IDS_TEXTBASE_FILES + 128));
  dialog.m_ofn.title = LoadText(m_ctx, IDS_TEXTBASE_FILES);
  QWidget* main = m_pMainWnd ? m_pMainWnd->GetWidget() : nullptr;
  // The main window takes no input while the dialog runs. It is enabled again before the answer is
  // tested, so a cancelled dialog does not leave it disabled.
  if (main) main->setEnabled(false);
  const INT_PTR answer = dialog.DoModal();
  if (main) main->setEnabled(true);
  if (answer != IDOK) return;
  const uint16_t flags = (dialog.m_ofn.Flags & OFN_READONLY) ? OPENF_READ_ONLY : 0;
  // OpenDocumentFile gets only the path, so the read-only choice travels beside it in
  // m_pendingOpen. The reset after the call keeps a later open from inheriting it.
  m_pendingOpen = PendingOpen{1, flags, 0, {}, 0};
  OpenDocumentFile(dialog.GetPathName());
  m_pendingOpen = PendingOpen();
}
