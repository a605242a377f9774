// CFvarTNGApp: making a textbase. The name check, the creation mark with
// the server side of a new textbase, and their removal; File > New.
//
// The creation mark (.cbn beside the textbase) says that someone is making
// the textbase: it names the host and process that made it, and whether a
// user file of the name was there already (so that giving up removes only
// a user file the creation made). A mark whose process is gone from this
// host is stale: a crash must not block the name for ever.
#include <cerrno>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "app/application.h"
#include "app/dialogs/file_dialogs.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/sql_server_dlg.h"
#include "app/textbase_doc_base.h"
#include "app/window_kind_ids.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/maintenance.h"
#include "engine/strings.h"
#include "platform/framework/wait_cursor.h"

namespace {

constexpr uint16_t IDS_BEING_CREATED = 16561;     // "Textbase '%s' is currently being created by someone else."
constexpr uint16_t IDS_USER_FILE_EXISTS = 16567;  // "User file '%s' already exists, ... Proceed anyway?"
constexpr uint16_t IDS_NAME_TAKEN = 16550;        // "File '%s', and possibly other textbase files, already exist. ..."
constexpr uint16_t IDS_REMOVING_DATABASE = 16766; // "Removing SQL database. Please wait..."
constexpr uint16_t IDS_NOT_DELETED = 17557;       // "Could not delete textbase '%s' on SQL Server '%s'."
constexpr uint16_t IDS_NOT_VERIFIED = 17554;      // "Could not verify access to SQL Server '%s'."
constexpr uint16_t IDS_ON_SERVER = 17555;         // "Textbase '%s' already exists on SQL Server '%s'. ..."
constexpr uint16_t IDS_NOT_CREATED = 17556;       // "Could not create textbase '%s' on SQL Server '%s'."

constexpr uint8_t OPENMODE_NEW_TEXTBASE = 2;

// What a creation mark says.
struct CreationMark {
  std::string host;
  long pid = 0;
  bool userFileExisted = false;
};

std::string ThisHost() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

std::string MarkText(bool userFileExisted) {
  std::ostringstream text;
  text << "host " << ThisHost() << "\npid " << ::getpid() << "\nuser-file " << (userFileExisted ? 1 : 0) << "\n";
  return text.str();
}

// Null when the file cannot be read or does not say who made it.
std::optional<CreationMark> ReadMark(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  CreationMark mark;
  std::string key;
  bool named = false;
  while (in >> key) {
    if (key == "host") {
      in >> mark.host;
    } else if (key == "pid") {
      named = static_cast<bool>(in >> mark.pid);
    } else if (key == "user-file") {
      int existed = 0;
      in >> existed;
      mark.userFileExisted = existed != 0;
    } else {
      std::string rest;
      std::getline(in, rest);
    }
  }
  if (!named || mark.host.empty()) return std::nullopt;
  return mark;
}

bool ProcessAlive(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

bool IsEmbedded(const std::string& server) { return server.empty() || server == kEmbeddedInstance; }

CTX& ErrorCtx(CTX& ctx, CDBCtx* dbctx) { return dbctx && dbctx->Ctx() ? *dbctx->Ctx() : ctx; }

// The server as messages show it: the embedded instance by its name, a
// server without any password its instance may hold.
std::string ServerShown(const std::string& server) {
  return IsEmbedded(server) ? std::string(kEmbeddedInstance) : trlServerDisplayName(server);
}

// The textbase's name as messages show it (the path without extension).
std::string Shown(const std::string& folder, const std::string& name) {
  std::string path;
  tcatfname(name, folder, FK_AS_GIVEN, path);
  return path;
}

}  // namespace

int CFvarTNGApp::CheckTextbaseNameFree(CDBCtx* dbctx, const std::string& name, const std::string& folder,
                                       const std::string& server) {
  for (const int kind : {FK_TEXTBASE, FK_TEXTBASE_WAL, FK_TEXTBASE_JOURNAL}) {
    if (taccess(TACC_EXISTS, name, folder, kind) != ST_OK) continue;
    std::string found;
    tcatfname(name, folder, kind, found);
    fwReportMessage(ErrorCtx(m_ctx, dbctx), FWMB_ERROR, IDS_NAME_TAKEN, found);
    return 1;
  }
  if (IsEmbedded(server)) return 0;
  CTX& ctx = ErrorCtx(m_ctx, dbctx);
  CTrlSQLServer* sql = m_serverCache.VerifyServer(ctx, dbctx, server, 1);
  if (!sql) {
    fwReportMessage(ctx, FWMB_ERROR, IDS_NOT_VERIFIED, ServerShown(server));
    fwCheckError(ctx, dbctx, 0, nullptr, 1);
    return 1;
  }
  const int conflict = sql->checkConflictExists(ctx, dbctx, name, folder);
  if (conflict == 0) return 0;
  // A server that cannot say whether the name is free does not let it be
  // used: its error is shown.
  if (conflict < 0) {
    fwCheckError(ctx, dbctx, 0, nullptr, 1);
    return 1;
  }
  fwReportMessage(ctx, FWMB_ERROR, IDS_ON_SERVER, trlMakeSQLExternalName(name, folder), sql->DisplayName());
  return 1;
}

bool CFvarTNGApp::TextbaseBeingCreated(const std::string& name, const std::string& folder) {
  if (taccess(TACC_EXISTS, name, folder, FK_CREATING) != ST_OK) return false;
  std::string path;
  tcatfname(name, folder, FK_CREATING, path);
  const std::optional<CreationMark> mark = ReadMark(path);
  // A mark that does not say who made it, or names another host, may be
  // live: only one of this host whose process is gone is known stale.
  if (!mark || mark->host != ThisHost() || ProcessAlive(mark->pid)) return true;
  ::remove(path.c_str());
  return false;
}

int CFvarTNGApp::CreateSQLTextbase(CDBCtx* dbctx, const std::string& name, const std::string& folder,
                                   const std::string& server, std::string& markPath, int32_t& databaseId) {
  CTX& ctx = ErrorCtx(m_ctx, dbctx);
  markPath.clear();
  databaseId = 0;
  const bool userFileExisted =
      !m_ctx.userFilePath.empty() && taccess(TACC_EXISTS, name, m_ctx.userFilePath, FK_USER_FILE) == ST_OK;
  tagTFILE* mark = tTBFileOpen(ctx, folder, name, FK_CREATING, TFO_CREATE);
  if (!mark) {
    fwCheckError(ctx, dbctx, 0, nullptr, 1);
    return -1;
  }
  markPath = mark->path;
  const std::string text = MarkText(userFileExisted);
  const bool written = twrite(mark, text.data(), text.size()) == ST_OK;
  if (tclose(mark) != ST_OK || !written) {
    fwCheckError(ctx, dbctx, 0, nullptr, 1);
    ::remove(markPath.c_str());
    markPath.clear();
    return -1;
  }
  if (IsEmbedded(server)) return 0;
  CTrlSQLServer* sql = m_serverCache.VerifyServer(ctx, dbctx, server, 1);
  if (!sql) {
    fwCheckError(ctx, dbctx, 0, nullptr, 1);
    fwReportMessage(ctx, FWMB_ERROR, IDS_NOT_VERIFIED, ServerShown(server));
    DeleteTextbase(dbctx, name, folder, server, markPath, databaseId, false);
  } else if (sql->createTextbase(ctx, dbctx, name, folder, databaseId) == ST_OK) {
    return 0;
  } else {
    fwReportMessage(ctx, FWMB_ERROR, IDS_NOT_CREATED, Shown(folder, name), sql->DisplayName());
    fwCheckError(ctx, dbctx, 0, nullptr, 1);
    DeleteTextbase(dbctx, name, folder, server, markPath, databaseId, true);
  }
  markPath.clear();
  return -1;
}

void CFvarTNGApp::DeleteTextbase(CDBCtx* dbctx, const std::string& name, const std::string& folder,
                                 const std::string& server, const std::string& markPath, int32_t databaseId,
                                 bool removeDatabase) {
  CWaitCursor wait;
  CTX& ctx = ErrorCtx(m_ctx, dbctx);
  // Whether the user file was there before the creation, as its mark says
  // (a mark that cannot be read: it was, and stays).
  const std::optional<CreationMark> mark = markPath.empty() ? std::nullopt : ReadMark(markPath);
  const bool keepUserFile = !mark || mark->userFileExisted;
  if (!markPath.empty() && texist(markPath) && tdelete(ctx, markPath) != ST_OK) fwCheckError(ctx, dbctx, 0, nullptr, 1);
  if (!removeDatabase) return;
  CMainFrame* main = GetMainFrame();
  std::string text;
  wuLoadString(m_ctx, text, IDS_REMOVING_DATABASE);
  const QString status = QString::fromStdString(text);
  // A textbase file made already names its database on the server: the
  // file and the database then go together (below), as a removal of the
  // textbase takes them; the removal refuses a file that names a database
  // it is not given, so the file would stay once its database had gone.
  const bool fileMade = taccess(TACC_EXISTS, name, folder, FK_TEXTBASE) == ST_OK;
  CTrlSQLServer* sql = nullptr;
  if (!IsEmbedded(server)) {
    // The database on the server, when no file names it yet; the files
    // here are then looked at as for the embedded instance.
    if (sql = m_serverCache.VerifyServer(ctx, dbctx, server, 1); !sql) {
      fwReportMessage(ctx, FWMB_ERROR, IDS_NOT_VERIFIED, ServerShown(server));
      fwCheckError(ctx, dbctx, 0, nullptr, 1);
    } else if (databaseId != 0 && !fileMade) {
      if (main) main->SetIdleMessage(&status);
      const int tries = m_ctx.appOptions ? m_ctx.appOptions->SQLRemoveTries : 5;
      bool dropped = false;
      for (int attempt = 0; attempt < tries && !dropped; ++attempt) {
        dropped = sql->deleteTextbase(ctx, dbctx, databaseId) == ST_OK;
        if (!dropped && attempt + 1 < tries) uResetError(ctx, dbctx);
      }
      if (!dropped) {
        fwReportMessage(ctx, FWMB_ERROR, IDS_NOT_DELETED, Shown(folder, name), sql->DisplayName());
        fwCheckError(ctx, dbctx, 0, nullptr, 1);
      }
    }
  }
  if (main) main->SetIdleMessage(&status);

  bool made = false;
  for (const int kind : {FK_TEXTBASE, FK_TEXTBASE_WAL, FK_TEXTBASE_JOURNAL, FK_TEXTBASE_SHM})
    made = made || taccess(TACC_EXISTS, name, folder, kind) == ST_OK;
  if (!keepUserFile && !m_ctx.userFilePath.empty())
    made = made || taccess(TACC_EXISTS, name, m_ctx.userFilePath, FK_USER_FILE) == ST_OK;
  const int tries = m_ctx.appOptions ? m_ctx.appOptions->SQLRemoveTries : 5;
  bool removed = !made && tries > 0;
  if (made) {
    CDBCtx remover;
    remover.Init(m_ctx);
    TBCOPYRENAME request;
    request.folder = folder;
    request.name = name;
    request.alsoUserFile = keepUserFile ? 0 : 1;
    request.noConfirmation = 1;
    request.removalTries = 1;
    if (sql && fileMade) {
      request.server = sql;
      request.databaseId = databaseId;
    }
    for (int attempt = 0; attempt < tries && !removed; ++attempt) {
      removed = remover.doTextbaseDelete(request) != 0;
      if (!removed && attempt + 1 < tries) uResetError(m_ctx, &remover);
    }
    if (!removed) {
      fwReportMessage(ctx, FWMB_ERROR, IDS_NOT_DELETED, Shown(folder, name), ServerShown(server));
      fwCheckError(m_ctx, &remover, 0, nullptr, 1);
    }
  } else if (!removed) {
    fwReportMessage(ctx, FWMB_ERROR, IDS_NOT_DELETED, Shown(folder, name), ServerShown(server));
  }
  if (main) main->SetIdleMessage(nullptr);
}

// File > New.
void CFvarTNGApp::OnFileNew() { NewTextbase(std::string()); }

void CFvarTNGApp::NewTextbase(const std::string& givenPath) {
  if (EnsureUserFilePath() != 0) return;
  CTextbaseDocBase* previous = m_pCurrentDoc;
  if (previous && !previous->ConfirmLeaveRecord(KIND_ALL_WINDOWS)) return;
  CDBCtx* previousCtx = previous ? previous->GetDBCtx() : nullptr;
  CMainFrame* main = GetMainFrame();

  // The new textbase's name: the one given, else asked, and asked again
  // until it may be used.
  std::string folder, name, server;
  for (bool given = !givenPath.empty();; given = false) {
    if (given) {
      OPENFILENAME named;
      named.lpstrFile = givenPath;
      fwSplitFileDialogPath(named, &folder, &name, false);
    } else {
      std::unique_ptr<OPENFILENAME> chosen = fwSaveFileDialog(main, FAMILY_TEXTBASE, OFN_NOREADONLYRETURN);
      if (!chosen) return;
      fwSplitFileDialogPath(*chosen, &folder, &name, false);
    }
    if (CSQLServerDlg::AskNewTextbasePlace(m_ctx, server) != 0) return;
    if (CheckTextbaseNameFree(previousCtx, name, folder, server) != 0) continue;
    if (TextbaseBeingCreated(name, folder)) {
      fwReportMessage(m_ctx, FWMB_ERROR, IDS_BEING_CREATED, name);
      continue;
    }
    if (taccess(TACC_EXISTS, name, m_ctx.userFilePath, FK_USER_FILE) == ST_OK) {
      std::string userFile;
      tcatfname(name, m_ctx.userFilePath, FK_USER_FILE, userFile);
      if (fwAskQuestion(m_ctx, IDS_USER_FILE_EXISTS, userFile) != IDYES) continue;
    }
    break;
  }

  // On a server the database is made now, empty; the structure's header
  // names it (DefineNewTextbase), and making the files puts the textbase's
  // tables there and writes the .cba that names them.
  std::string path;
  tcatfname(name, folder, FK_TEXTBASE, path);
  const QString textbase = QString::fromStdString(path);
  std::string mark;
  int32_t databaseId = 0;
  {
    CWaitCursor wait;
    if (CreateSQLTextbase(previousCtx, name, folder, server, mark, databaseId) != 0) return;
  }

  // The document of the new textbase holds its name while the structure is
  // defined; the previous textbase stays open and current until then.
  CTextbaseDocBase* document = OpenTextbaseFile(textbase, OPENMODE_NEW_TEXTBASE, OPENF_EXCLUSIVE, 0);
  if (!document) {
    fwCheckCtxError(m_ctx);
    DeleteTextbase(previousCtx, name, folder, server, mark, databaseId, true);
    SetCurrentDocument(previous);
  } else {
    SetCurrentDocument(document);
    document->CloseAllWindows();
    std::unique_ptr<DBEDIT> request = document->DefineNewTextbase(server, databaseId, false);
    if (!request || request->result == 2) {
      request.reset();
      SetCurrentDocument(previous);
      document->OnFileClose();
      DeleteTextbase(previousCtx, name, folder, server, mark, databaseId, true);
      RemoveRecentFile(textbase);
    } else {
      m_nState = APPSTATE_CREATING;
      // The previous textbase goes now: what follows opens the new one.
      if (previous) previous->OnFileClose();
      SetCurrentDocument(document);
      int16_t status = 0;
      {
        CWaitCursor wait;
        status = document->CreateTextbaseFiles(*request);
      }
      // The new file is closed before it is removed or opened for use.
      request.reset();
      if (status != 0) RemoveRecentFile(textbase);
      document->OnFileClose();
      if (status != 0) {
        DeleteTextbase(nullptr, name, folder, server, mark, databaseId, true);
      } else {
        DeleteTextbase(nullptr, name, folder, server, mark, databaseId, false);
        // A textbase on a server is made to be shared: it opens shared (the
        // user may still take Exclusive Textbase Access); a local file
        // opens exclusive, as its maker is its only user yet.
        OpenTextbaseFile(textbase, OPENMODE_FILE_OPEN, IsEmbedded(server) ? OPENF_EXCLUSIVE : 0, 1);
      }
      m_nState = APPSTATE_RUNNING;
    }
  }
  if (!m_pCurrentDoc && main) main->SetNoDocumentMenu();
}
