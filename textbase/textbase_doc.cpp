// CFvarTNGDoc: the open road, the close road, access, titles and the
// network check.
#include "textbase/textbase_doc.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <vector>

#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/spelling_lexicons.h"
#include "app/window_kinds.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/menuline.h"
#include "engine/objects.h"
#include "engine/record_lock_holder.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/server.h"
#include "engine/sortdesc.h"
#include "engine/strings.h"
#include "engine/textbase.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/message_box.h"
#include "forms/form_window_view.h"
#include "textbase/copy_special.h"
#include "textbase/record_edit_window.h"
#include "textbase/report_window.h"
#include "textbase/browse/edit_browser_dlg.h"
#include "textbase/browse/rich_text_edit_dlg.h"
#include "textbase/browse/query_browser_dlg.h"
#include "forms/document_window.h"
#include "textbase/engine_callbacks.h"

namespace {

// The main window's own title: a maximised child window adds its title to
// it as " - [child]", which is the child's to add again, not the main
// window's to keep.
QString OwnTitle(const CMainFrame& main) {
  QString title = main.GetWindowText();
  if (QMdiArea* area = main.GetMdiArea()) {
    for (QMdiSubWindow* sub : area->subWindowList()) {
      const QString shown = QStringLiteral(" - [") + sub->windowTitle() + u']';
      if (title.endsWith(shown)) {
        title.chop(shown.size());
        break;
      }
    }
  }
  return title;
}

constexpr uint16_t IDS_NO_USER_FILE_PATH = 18014;  // "You must specify a User File Path ... Program will exit now."
constexpr uint16_t IDS_MUST_UPGRADE_ASK = 18053;   // "This textbase must be upgraded ... Do you want to perform the conversion now?"
constexpr uint16_t IDS_MUST_UPGRADE_NO_RIGHTS = 21360;  // "Textbase '%s' must be upgraded ... contact your system administrator."
constexpr uint16_t IDS_THESAURUS_IN_USE = 16415;   // "Cannot maintain the thesaurus because someone else is already doing so."
constexpr uint16_t IDS_TITLE_EXCLUSIVE = 17226;    // "%s <Exclusive>"
constexpr uint16_t IDS_TITLE_SHARED = 17230;       // "%s <Shared>"
constexpr uint16_t IDS_TITLE_READ_ONLY = 17215;    // "%s <Read-Only>"
constexpr uint16_t IDS_CONNECTION_DROPPED = 16960; // "Your network connection was dropped. ..."

constexpr UINT ID_UPGRADE_TEXTBASE = 32774;
constexpr UINT ID_RUN_OPEN_ACTIONS = 32994;
constexpr UINT ID_COPY_SPECIAL_1 = 32918;
constexpr UINT ID_COPY_SPECIAL_2 = 32963;
constexpr UINT AFX_ID_PREVIEW_CLOSE = 0xE300;

// Open modes.
constexpr uint8_t OPENMODE_NEW = 2;
constexpr uint8_t OPENMODE_MENU_SCREEN = 11;
constexpr uint8_t OPENMODE_COPY_SOURCE = 13;
constexpr uint8_t OPENMODE_RENAME = 14;
constexpr uint8_t OPENMODE_DELETE = 15;

// The open modes after which the textbase's script store is saved at close.
bool StoresScriptStore(uint8_t mode) { return mode == 1 || mode == 16 || mode == 21; }

// Document open flags.
constexpr uint8_t DOCF_MENU_LINE = 0x04;
constexpr uint8_t DOCF_LAST_TB_WARNING = 0x40;

constexpr uint32_t MB_UPGRADE_QUESTION = 0x04 | 0x10 | 0x100;  // Yes/No, stop icon, No the default

CFvarTNGApp* App() { return fwGetApp(); }

// Modes in which an administrative caller holds the textbase for itself:
// the document does not become current and opens no window.
bool IsCallersOpen(uint8_t mode) {
  return mode == OPENMODE_NEW || mode == OPENMODE_COPY_SOURCE || mode == OPENMODE_RENAME ||
         mode == OPENMODE_DELETE || mode == OPENMODE_CLEAR_LOCKS;
}

}  // namespace

CFvarTNGDoc::CFvarTNGDoc() {
  // The document outlives its windows: closing the last one keeps the
  // textbase open.
  m_bAutoDelete = false;
  if (g_engineCtx) m_db.Init(*g_engineCtx);
}

CFvarTNGDoc::~CFvarTNGDoc() {
  if (CFvarTNGApp* app = App()) app->ClearCurrentDocument(this);
}

// --- opening ---

bool CFvarTNGDoc::OnOpenDocument(const QString& path) {
  CFvarTNGApp* app = App();
  CMainFrame* main = fwGetMainFrame();
  if (!app || !g_engineCtx) return false;
  CTextbaseDocBase* previous = app->GetCurrentDocument();
  const auto closeThis = [&] {
    if (main) main->PostMessage(WM_FV_CLOSEDOCUMENT, 0, reinterpret_cast<LPARAM>(this));
  };
  if (app->EnsureUserFilePath() != 0) {
    fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_NO_USER_FILE_PATH);
    closeThis();
    if (main) main->PostMessage(WM_COMMAND, ID_APP_EXIT);
    return false;
  }
  fwSetupSpellingLexicons(*g_engineCtx);
  if (previous && !previous->ConfirmLeaveRecord(KIND_ALL_WINDOWS)) {
    closeThis();
    return false;
  }
  if (OpenTextbase(path)) return true;

  bool upgrade = false;
  if (uCheckError(*g_engineCtx, &m_db) == ERRSEV_UPGRADE && m_nOpenMode == OPENMODE_DELETE) {
    // Delete Textbase deals with a textbase that must be upgraded itself:
    // the answer goes where it looks, as this document goes.
    g_engineCtx->errorDesc = m_db.ErrorDesc();
    m_db.ErrorDesc().Clear();
  } else if (uCheckError(*g_engineCtx, &m_db) == ERRSEV_UPGRADE) {
    uResetError(*g_engineCtx, &m_db);
    std::string folder;
    std::string name;
    tGetPath(path.toStdString(), folder, name);
    if (tTBWriteable(name, folder)) {
      upgrade = fwReportMessage(*g_engineCtx, MB_UPGRADE_QUESTION, IDS_MUST_UPGRADE_ASK) == IDYES;
    } else {
      fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_MUST_UPGRADE_NO_RIGHTS, path.toStdString());
    }
  }
  closeThis();
  if (upgrade) {
    // Upgrade Textbase takes over; the textbase that was current makes way
    // for it.
    app->m_strUpgradePath = path;
    if (main) main->PostMessage(WM_COMMAND, ID_UPGRADE_TEXTBASE);
    if (previous) previous->OnFileClose();
  }
  return false;
}

bool CFvarTNGDoc::OpenTextbase(const QString& path) {
  CFvarTNGApp* app = App();
  auto* previous = dynamic_cast<CFvarTNGDoc*>(app->GetCurrentDocument());
  app->CloseAuxiliaryWindows();

  const CFvarTNGApp::PendingOpen& pending = app->GetPendingOpen();
  m_nOpenMode = pending.mode;
  m_nOpenFlags = pending.flags;
  m_nDocOpenFlags = pending.afterOpen;
  if (g_engineCtx->appOptions && g_engineCtx->appOptions->LastTBWarning) m_nDocOpenFlags |= DOCF_LAST_TB_WARNING;

  if (m_nOpenMode == OPENMODE_MENU_SCREEN) {
    // The menu-screen pseudo document holds no textbase: it keeps the
    // start-up menu screen's window while no textbase is open.
    if (previous && previous != this) previous->OnFileClose();
    app->SetCurrentDocument(this);
    return true;
  }
  std::string folder;
  std::string name;
  tGetPath(path.toStdString(), folder, name);
  tRemoveExt(name, FK_TEXTBASE);
  if (m_nOpenMode == OPENMODE_NEW) {
    // The textbase is not made yet: the document keeps its name for the
    // structure dialogs, and File > New makes the files.
    m_strNewFolder = folder;
    m_strNewName = name;
    return true;
  }
  ACCESSPROC access = app->GetAbortCallback();
  if (!access) access = docCheckTextbasePassword;
  if (dbOpenTextbase(m_db, folder, name, pending.flags, m_nDocOpenFlags, m_nOpenMode, docAskEngineQuestion, access,
                     app->GetOpenExtra()) != ST_OK) {
    // "Must be upgraded" stays pending for OnOpenDocument.
    if (uCheckError(*g_engineCtx, &m_db) != ERRSEV_UPGRADE) fwCheckDbError(&m_db, 0, nullptr, 1);
    return false;
  }
  // The engine opens the user file when it is first needed; a document
  // needs the user's current forms at once, and one whose user file cannot
  // be read is refused, with the engine's text for it.
  const bool pendingBefore = m_db.ErrorDesc().Pending();
  if (CDBHeader* header = m_db.engPrimaryDBh()) {
    header->CurrentForms();
    // The server answers now: a loss told before (an open that found it
    // down) is no news of this outage.
    if (!header->sqlServer.empty()) m_serverLossesSeen = fwServerLossesTold(trlServerDisplayName(header->sqlServer));
  }
  if (!pendingBefore && m_db.ErrorDesc().Pending()) {
    fwCheckDbError(&m_db, 0, nullptr, 1);
    dbCloseTextbase(m_db);
    return false;
  }
  if (previous) previous->CloseWindowOfKind(KIND_THESAURUS_MAINTENANCE);
  if (m_nOpenMode != OPENMODE_COPY_SOURCE && m_nOpenMode != OPENMODE_RENAME && m_nOpenMode != OPENMODE_DELETE &&
      m_nOpenMode != OPENMODE_CLEAR_LOCKS && m_db.acquireThesaurusMaintenanceLock() == -1) {
    dbCloseTextbase(m_db);
    fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_THESAURUS_IN_USE);
    return false;
  }
  if (IsCallersOpen(m_nOpenMode)) return true;

  // Only now that this textbase is open does the previous one go.
  if (previous && previous != this) previous->OnFileClose();
  app->SetCurrentDocument(this);
  ApplyOpenedTextbase();
  return true;
}

void CFvarTNGDoc::ApplyOpenedTextbase() {
  CFvarTNGApp* app = App();
  CMainFrame* main = fwGetMainFrame();
  const MenuLineEx& line = *app->GetMenuLine();
  // A menu line's own forms are this session's current forms.
  if (m_nDocOpenFlags & DOCF_MENU_LINE) tbfTBMenuOverride(m_db, line);
  UpdateMainTitle(false);
  if ((m_nDocOpenFlags & DOCF_MENU_LINE) && line.initialAction == MLACT_WINDOW)
    m_nStartupApplication = line.actionArgument;
  RefreshAccess(false);
  // The textbase's script store (the one of an earlier textbase goes
  // first).
  m_scriptStore.reset();
  if (app) m_scriptStore = app->LoadStore(m_db.TextbaseName());
  ReloadAppList();
  if (main) main->PostMessage(WM_COMMAND, ID_RUN_OPEN_ACTIONS);
  fwClearStatusMessage();
  // The modeless dialogs are made with the document when they are first
  // shown (textbase_doc_browsers.cpp).
}

void CFvarTNGDoc::SetPathName(const QString& path, bool addToMRU) {
  // The base makes the path absolute, as the application compares it when
  // the same textbase is opened again.
  const bool listed = m_nOpenMode == OPENMODE_FILE_OPEN || m_nOpenMode == OPENMODE_NEW;
  CTextbaseDocBase::SetPathName(path, addToMRU && listed);
}

// --- closing ---

void CFvarTNGDoc::OnCloseDocument() {
  // The framework's close of a document whose last frame went: the textbase
  // stays open, only the menu changes.
  if (CMainFrame* main = fwGetMainFrame()) main->SetNoDocumentMenu();
}

bool CFvarTNGDoc::CanCloseAll() {
  // The active record window's set position is the form windows' to keep;
  // until they keep one every position is valid.
  return ConfirmLeaveRecord(KIND_ALL_WINDOWS);
}

void CFvarTNGDoc::OnFileClose() {
  CFvarTNGApp* app = App();
  CMainFrame* main = fwGetMainFrame();
  if (main) main->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
  CTextbaseDocBase* current = app ? app->GetCurrentDocument() : nullptr;
  if (current && !current->ConfirmLeaveRecord(KIND_ALL_WINDOWS)) return;

  StopReportOutput();
  if (main) {
    main->CloseFindReplace();
    main->CloseFindReplace2();
  }
  // The engine keeps no query of its own in the context: queries and sets
  // are handed over explicitly, so there is no engine query to clear.
  if (CDocumentWindow* query = WindowOf(FindViewOfKind(KIND_QUERY_SCREEN))) query->FireFormClose();
  const bool wasCurrent = !current || current == this;
  if (wasCurrent || current->IsMenuScreenDocument()) SetState(COND_TEXTBASE_OPEN, false);

  CloseAllWindows();
  m_pCurrentSet.reset();
  CloseTextbase();
  if (wasCurrent) {
    m_db.SetInitialState();
    if (main) main->UpdateTitle(QString());
  }
  const bool menuScreen = IsMenuScreenDocument();
  m_bAutoDelete = true;
  CTextbaseDocBase::OnCloseDocument();  // the document is gone from here on
  // The no-document menu and status layout, unless another document's
  // window is active (a textbase an operation held for itself closed).
  if (menuScreen || (app && app->GetState() == APPSTATE_CLOSING) || !main) return;
  main->SetNoDocumentMenu();
}

void CFvarTNGDoc::CloseTextbase() {
  CFvarTNGApp* app = App();
  StopReportOutput();
  CloseModelessDialogs();  // their lists read the textbase
  // The script store is written back after the opens that run the
  // textbase's windows; it goes either way, so that objects holding its
  // maps answer empty from now on.
  if (m_scriptStore && app && StoresScriptStore(m_nOpenMode)) app->SaveStore(m_db.TextbaseName(), *m_scriptStore);
  m_scriptStore.reset();
  if (CMainFrame* main = fwGetMainFrame()) main->GetMenus().RemoveApplicationsMenu();
  dbCloseTextbase(m_db);
  const bool wasCurrent = !app || !app->GetCurrentDocument() || app->GetCurrentDocument() == this;
  if (app) app->ClearCurrentDocument(this);
  if (wasCurrent) m_db.SetInitialState();
}

void CFvarTNGDoc::CloseOnRequest() {
  CMainFrame* main = fwGetMainFrame();
  m_bAutoDelete = true;
  CTextbaseDocBase::OnCloseDocument();  // the document is gone from here on
  if (main) main->SetNoDocumentMenu();
}

// --- state and access ---

bool CFvarTNGDoc::IsMenuScreenDocument() const { return m_nOpenMode == OPENMODE_MENU_SCREEN; }

bool CFvarTNGDoc::UsesStandardMenuBar() const { return GetMenuBarId() == IDR_BAR_STANDARD; }

void CFvarTNGDoc::SetSecondaryTextbase(std::string folder, std::string name) {
  m_strSecondaryFolder = std::move(folder);
  m_strSecondaryName = std::move(name);
}

void CFvarTNGDoc::RefreshAccess(bool reopen) {
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header) return;
  dbSetDBAccess(*header);
  if (m_nOpenMode == OPENMODE_UPGRADE) {
    uResetError(*g_engineCtx, &m_db);
  } else {
    fwCheckDbError(&m_db, 0, nullptr, 1);
  }
  RefreshAfterAccessChange();
  dbSetLinkAccess(m_db);
  if (!reopen) return;
  CloseAllWindows();
  // The query windows start afresh under the new access, not on the query
  // of the set found under the old one.
  ResetForNewQuery(false);
  ReloadAfterAccessChange();
  OpenInitialWindow(0);
  if (CChildFrame* frame = GetActiveFrame()) frame->ActivateFrame();
  SetMenuItemText(ID_EXCLUSIVE_ACCESS, header->Database().testUpdateSetting(UPD_EXCLUSIVE) ? 1 : 0);
}

void CFvarTNGDoc::RefreshAfterAccessChange() {
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header) return;
  ShowSetStatus();
  CFVDatabase& database = header->Database();
  // A textbase that may not be exclusive is shared again, unless it was
  // opened exclusively: the operation that opened it relies on being alone.
  if (database.testUpdateSetting(UPD_EXCLUSIVE) && !(header->options & TBOPT_EXCLUSIVE_OK) &&
      !(m_nOpenFlags & OPENF_EXCLUSIVE))
    ChangeAccessMode(UPD_SHARED);
  // The menu offers the access the textbase is not in.
  SetMenuItemText(ID_EXCLUSIVE_ACCESS, database.testUpdateSetting(UPD_EXCLUSIVE) ? 1 : 0);
  SetMenuItemText(ID_COPY_SPECIAL_1, 1);
  SetMenuItemText(ID_COPY_SPECIAL_2, 1);
  RunCopySpecial(1);
  RunCopySpecial(3);
}

// --- titles ---

void CFvarTNGDoc::UpdateMainTitle(bool plain) {
  CDBHeader* header = m_db.engPrimaryDBh();
  CMainFrame* main = fwGetMainFrame();
  if (!header || !main) return;
  std::string title = header->name;
  if (!plain) {
    const CFVDatabase& database = header->Database();
    // Deferred indexing writes as shared access does, several users at once:
    // it is no read-only mode.
    const uint16_t id = database.testUpdateSetting(UPD_EXCLUSIVE)                  ? IDS_TITLE_EXCLUSIVE
                        : database.testUpdateSetting(UPD_SHARED | UPD_DEFERRED) ? IDS_TITLE_SHARED
                                                                                 : IDS_TITLE_READ_ONLY;
    wuLoadString(*g_engineCtx, title, id, header->name);
  }
  main->UpdateTitle(QString::fromStdString(title));
}

void CFvarTNGDoc::SetTemporaryTitle(const QString& text) {
  CMainFrame* main = fwGetMainFrame();
  if (!main) return;
  m_strSavedTitle = OwnTitle(*main);
  main->SetWindowText(text);
}

void CFvarTNGDoc::RestoreTitle() {
  if (CMainFrame* main = fwGetMainFrame()) main->SetWindowText(m_strSavedTitle);
}

// --- what the frames ask besides ---

void CFvarTNGDoc::CheckNetworkConnection() {
  // A worker running a query owns the textbase context; the next check
  // comes soon enough.
  if (m_db.IsBusy()) return;
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header) return;
  const std::string server = header->sqlServer.empty() ? std::string() : trlServerDisplayName(header->sqlServer);
  if (header->Database().RecheckNetworkConnection() != 0) {
    m_bServerLostShown = false;
    if (!server.empty()) m_serverLossesSeen = fwServerLossesTold(server);
    // The session was renewed on a new connection: the edit window asks at
    // once whether its record is still its own.
    if (dbTakeSessionRenewed(header->Database()))
      if (CRecordEditWindow* edit = EditWindowOfKind(KIND_EDIT)) edit->RecheckRecordLock();
    return;
  }
  // A server that went away: the engine names it and says that nothing it
  // had saved is lost, once for the outage, and not at all when something
  // the user did since the server last answered told it already (each
  // action tells its own failure; this check is no action). Nothing is to
  // be closed: the windows, sets and records stay, and the next thing the
  // user does connects again once the server is back.
  if (!server.empty()) {
    if (m_bServerLostShown || fwServerLossesTold(server) != m_serverLossesSeen) {
      m_bServerLostShown = true;
      uResetError(*g_engineCtx, &m_db);
      return;
    }
    m_bServerLostShown = true;
    fwCheckDbError(&m_db, 0, nullptr, 1);
    m_serverLossesSeen = fwServerLossesTold(server);
    return;
  }
  // A local file that can no longer be reached (a network folder): the
  // textbase stays open; the user is told to close it.
  fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_CONNECTION_DROPPED);
  fwCheckDbError(&m_db, 0, nullptr, 1);
}
