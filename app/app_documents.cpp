// CFvarTNGApp: opening textbases (the pending-open record and the open
// modes), the current document, recent files and the enable rules of the
// commands that depend on whether a textbase is open.
#include <QDir>
#include <QFileInfo>

#include "app/application.h"
#include "app/app_command_entries.h"
#include "app/messages.h"
#include "app/open_modes.h"
#include "app/open_path.h"
#include "app/textbase_doc_base.h"
#include "app/user_file_path.h"
#include "app/window_kinds.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/state.h"
#include "platform/framework/clipboard.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/message_box.h"
#include "platform/framework/recent_file_list.h"
#include "platform/framework/string_lookup.h"
#include "platform/framework/wnd.h"

namespace {

constexpr uint16_t IDS_REMOVE_RECENT_FILE = 16631;  // "Do you wish to remove this textbase from ...?"
constexpr uint16_t IDS_TEXTBASE_GONE = 16553;       // "File '%s', and possibly other textbase files, no longer exist. ..."
constexpr UINT IDS_NEEDS_STARTUP_MENU = 63420;      // "Choose a start-up menu screen with Menu Screens > Select first ..."
constexpr UINT IDS_NEEDS_NO_TEXTBASE = 63421;       // "Close the textbase first: ..."
constexpr UINT ID_OPEN_MENULINE_TEXTBASE = 32972;
constexpr int OPENMODE_MENU_LINE = 12;
constexpr int OPENMODE_MENU_SCREEN = 11;
constexpr char kMenuScreenDocument[] = "<Search Menu>";  // the pseudo document's path
constexpr uint8_t OPENMODE_DELETE = 15;

}  // namespace

CTextbaseDocBase* CFvarTNGApp::OpenTextbaseFile(const QString& path, uint8_t mode, uint16_t flags,
                                                uint8_t afterOpen, ACCESSPROC access, int32_t extra) {
  m_pendingOpen = PendingOpen{mode, flags, afterOpen, std::move(access), extra};
  auto* document = dynamic_cast<CTextbaseDocBase*>(OpenDocumentFile(path));
  m_pendingOpen.mode = 0;
  m_pendingOpen.flags = 0;
  m_pendingOpen.afterOpen = 0;
  m_pendingOpen.access = nullptr;
  return document;
}

CTextbaseDocBase* CFvarTNGApp::OpenTextbaseMode(const QString& path, int mode) {
  const OpenModeRow* row = fwFindOpenMode(mode);
  if (!row) return nullptr;
  return OpenTextbaseFile(path, row->openAsMode, row->openFlags, row->afterOpen);
}

CDocument* CFvarTNGApp::OpenDocumentFile(const QString& path) {
  // A folder or a file that is not a textbase is refused by the name the
  // user gave, before anything else.
  if (const uint16_t refusal = fwTextbasePathRefusal(path)) {
    fwReportMessage(m_ctx, FWMB_ERROR, refusal, QDir::toNativeSeparators(path).toStdString());
    return nullptr;
  }
  CTextbaseDocBase* previous = m_pCurrentDoc;
  m_nState = APPSTATE_OPENING;
  const bool filledHere = m_pendingOpen.mode == 0;
  if (filledHere) m_pendingOpen = PendingOpen{1, 0, 0, {}, 0};
  const PendingOpen pending = m_pendingOpen;

  CDocument* opened = CWinApp::OpenDocumentFile(path);
  auto* document = dynamic_cast<CTextbaseDocBase*>(opened);
  if (filledHere) m_pendingOpen = PendingOpen();
  if (m_nState != APPSTATE_CLOSING) m_nState = APPSTATE_RUNNING;

  if (!document) {
    // Deleting a textbase that must be upgraded first is handled by its caller.
    const bool upgradeOnDelete =
        pending.mode == OPENMODE_DELETE && uCheckError(m_ctx, m_ctx.curDBCtx) == ERRSEV_UPGRADE;
    if (!upgradeOnDelete) fwCheckCtxError(m_ctx);
    return opened;
  }
  if (document == previous) return document;
  document->CloseAllWindows();
  if (document == m_pCurrentDoc) {
    // CFvarTNGApp::UpgradeUserFiles: administration's, installed.
    fwRunUserFileUpgrader(*this, *document);
    // The first window follows a menu line's action, else the after-open
    // choice.
    if (!(pending.afterOpen & AFTEROPEN_MENU_LINE)) {
      document->OpenInitialWindow(pending.afterOpen);
    } else if (m_menuLine.initialAction == MLACT_WINDOW) {
      document->OpenInitialWindow(AFTEROPEN_MENU_LINE);
    } else if (m_menuLine.initialAction != MLACT_QUERY && m_menuLine.initialAction != MLACT_HTML_APP) {
      document->OpenInitialWindow(0);
    }
  }
  return document;
}

void CFvarTNGApp::OpenMenuLineTextbase(const MenuLineEx& line) {
  if (EnsureUserFilePath() != 0) return;
  m_menuLine = line;
  const std::string& startPath = m_ctx.appOptions->startMenuPath;
  if (m_menuLine.targetDir.empty()) m_menuLine.targetDir = startPath;
  auto post = [this] {
    if (m_pMainWnd) m_pMainWnd->PostMessage(WM_COMMAND, ID_OPEN_MENULINE_TEXTBASE);
  };
  if (dbCheckAccess(&m_ctx, DBACC_EXISTS, m_menuLine.targetDir, m_menuLine.targetFile)) return post();
  // A menu screen moved with its textbases: look beside it.
  if (QString::fromStdString(m_menuLine.targetDir).compare(QString::fromStdString(startPath), Qt::CaseInsensitive)) {
    if (dbCheckAccess(&m_ctx, DBACC_EXISTS, startPath, m_menuLine.targetFile)) {
      m_menuLine.targetDir = startPath;
      return post();
    }
  }
  if (!line.targetDir.empty()) m_menuLine.targetDir = line.targetDir;
  std::string path;
  dbCheckAccess(&m_ctx, DBACC_EXISTS, m_menuLine.targetDir, m_menuLine.targetFile, &path);
  fwReportMessage(m_ctx, FWMB_ERROR, IDS_TEXTBASE_GONE, path);
}

void CFvarTNGApp::OnOpenMenuLineTextbaseCommand() {
  std::string path;
  tcatfname(m_menuLine.targetFile, m_menuLine.targetDir, FK_TEXTBASE, path);
  OpenTextbaseMode(QString::fromStdString(path), OPENMODE_MENU_LINE);
}

void CFvarTNGApp::OnDisplayCurrentMenuScreen() {
  if (m_nState != APPSTATE_RUNNING) return;
  // The start-up menu screen lives in the menu-screen pseudo document.
  if (!m_pCurrentDoc) OpenTextbaseMode(QString::fromLatin1(kMenuScreenDocument), OPENMODE_MENU_SCREEN);
  if (!m_pCurrentDoc || !m_pCurrentDoc->IsMenuScreenDocument()) return;
  m_pCurrentDoc->ShowStartupMenuScreen();
}

void CFvarTNGApp::OnUpdateDisplayCurrentMenuScreen(CCmdUI* pCmdUI) {
  // With no textbase open the command makes the pseudo document, so it is
  // offered then too; a textbase of its own shows no start-up menu screen.
  // Greyed, it says what it waits for.
  const bool menuDocument = !m_pCurrentDoc || m_pCurrentDoc->IsMenuScreenDocument();
  const bool chosen = !m_ctx.appOptions->startMenuFile.empty();
  pCmdUI->Enable(menuDocument && chosen);
  QString need;
  if (!menuDocument || !chosen) AfxLoadString(menuDocument ? IDS_NEEDS_STARTUP_MENU : IDS_NEEDS_NO_TEXTBASE, need);
  pCmdUI->SetNeed(need);
}

void CFvarTNGApp::OnMenuScreenCommand(UINT id) {
  if (m_nState != APPSTATE_RUNNING) return;
  // A textbase's document carries the command out itself; with none, the
  // menu-screen pseudo document is made for it, as for Display Current.
  if (!m_pCurrentDoc) OpenTextbaseMode(QString::fromLatin1(kMenuScreenDocument), OPENMODE_MENU_SCREEN);
  if (m_pCurrentDoc) m_pCurrentDoc->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

void CFvarTNGApp::OnUpdateMenuScreenCommand(CCmdUI* pCmdUI) {
  // A current document has its own rule for them.
  if (m_pCurrentDoc) {
    pCmdUI->ContinueRouting();
    return;
  }
  pCmdUI->Enable(true);
}

void CFvarTNGApp::SetCurrentDocument(CTextbaseDocBase* document) {
  m_pCurrentDoc = document;
  m_ctx.curDBCtx = document ? document->GetDBCtx() : nullptr;
  SetCommandDocument(document);
}

void CFvarTNGApp::ClearCurrentDocument(CTextbaseDocBase* document) {
  if (!document || document != m_pCurrentDoc) return;
  m_pCurrentDoc = nullptr;
  m_ctx.curDBCtx = nullptr;
  SetCommandDocument(nullptr);
}

uint32_t CFvarTNGApp::TestCurrentState(uint32_t bits) const {
  CDBCtx* dbctx = m_pCurrentDoc ? m_pCurrentDoc->GetDBCtx() : nullptr;
  return dbctx ? dbctx->TestState(bits) : 0;
}

CDocTemplate* CFvarTNGApp::FindTemplate(UINT kind) const {
  const auto it = m_templates.find(kind);
  return it == m_templates.end() ? nullptr : it->second;
}

CDocTemplate* CFvarTNGApp::GetDocTemplate(UINT kind) const {
  // The text-file template is reached only through its own member.
  if (kind == KIND_MAIN || kind == KIND_TEXT_FILE) return nullptr;
  return FindTemplate(fwTemplateKindOf(kind));
}

int16_t CFvarTNGApp::EnsureUserFilePath() {
  EndSplash();
  const int status = fwPromptUserFilePath(m_ctx);
  if (status != 0) {
    m_nState = APPSTATE_CLOSING;
  } else if (m_ctx.relocateFlag) {
    // A folder just chosen: kept now, not only when the run ends.
    SaveSettings();
  }
  return static_cast<int16_t>(status);
}

void CFvarTNGApp::CloseAuxiliaryWindows() {
  for (UINT kind : {145u, 174u}) {
    if (CDocTemplate* docTemplate = FindTemplate(kind)) docTemplate->CloseAllDocuments(false);
  }
}

QString CFvarTNGApp::GetRecentFilePrompt(UINT id) const {
  if (!m_pRecentFileList || id < ID_FILE_MRU_FIRST) return QString();
  return (*m_pRecentFileList)[static_cast<int>(id - ID_FILE_MRU_FIRST)];
}

void CFvarTNGApp::RemoveRecentFile(const QString& path) {
  if (!m_pRecentFileList) return;
  for (int i = 0; i < m_pRecentFileList->GetCount(); ++i) {
    if ((*m_pRecentFileList)[i].compare(path, Qt::CaseInsensitive) != 0) continue;
    m_pRecentFileList->Remove(i);
    m_pRecentFileList->WriteList();
    return;
  }
}

bool CFvarTNGApp::OnOpenRecentFile(UINT id) {
  const QString path = GetRecentFilePrompt(id);
  if (path.isEmpty()) return false;
  if (OpenDocumentFile(path)) return true;
  // A textbase the user agreed to upgrade stays on the list.
  if (m_strUpgradePath.isEmpty() && fwAskQuestion(m_ctx, IDS_REMOVE_RECENT_FILE) == IDYES) RemoveRecentFile(path);
  return true;
}

void CFvarTNGApp::CopyTextToClipboard(const QString& text) { platform::clipboard::setText(text); }

void CFvarTNGApp::OnUpdateFileClose(CCmdUI* pCmdUI) { pCmdUI->Enable(TestCurrentState(COND_TEXTBASE_OPEN) != 0); }

// The Manage Textbases commands work on textbases that are not open.
void CFvarTNGApp::OnUpdateNoTextbaseCommand(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TestCurrentState(COND_TEXTBASE_OPEN) == 0);
}

void CFvarTNGApp::OnUpdateSqlFunction(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pCurrentDoc && TestCurrentState(COND_MASTER_ACCESS) != 0);
}
