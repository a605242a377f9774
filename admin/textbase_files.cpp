// Copy, Rename and Delete Textbase, Clear Textbase Record Locks, and the
// textbase list window.
#include "admin/textbase_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QPlainTextEdit>
#include <filesystem>
#include <vector>

#include "admin/structure_header.h"
#include "admin/textbase_dump.h"
#include "app/app_context.h"
#include "app/app_options.h"
#include "app/application.h"
#include "app/profile_values.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/file_dialogs.h"
#include "app/dialogs/text_print_job.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/sql_server_dlg.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/maintenance.h"
#include "engine/records.h"
#include "engine/server.h"
#include "engine/server_files.h"
#include "engine/textbase.h"
#include "engine/strings.h"
#include "engine/textfile.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/edit_view.h"
#include "platform/framework/message_box.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/textbase_doc.h"

namespace {

enum : uint16_t {
  IDS_COPY_TITLE = 16645,
  IDS_RENAME_TITLE = 16646,
  IDS_BOTH_NAMES = 21236,
  IDS_TO_ITSELF = 21242,
  IDS_OTHER_DEVICE = 21240,
  IDS_READ_ONLY = 21340,
  IDS_NAME_TO_DELETE = 21241,
  IDS_CONFIRM_RENAME = 17993,
  IDS_RENAMED = 17999,
  IDS_CONFIRM_COPY_UNKNOWN = 18034,
  IDS_CONFIRM_COPY = 18015,
  IDS_CONFIRM_COPY_FILES = 65110,  // the same, of a textbase in a file: no server words
  IDS_COPY_PLACE = 65112,          // the instance dialog's title for a copy of a textbase in a file
  IDS_NO_ROOM_TO_COPY = 17996,
  IDS_COPIED = 17998,
  IDS_DELETE_PRIVILEGES = 21506,
  IDS_CONFIRM_DELETE_WITH_USER_FILE = 18008,
  IDS_CONFIRM_DELETE = 17994,
  IDS_REMOVING = 16766,
  IDS_DELETED_WITH_USER_FILE = 18009,
  IDS_DELETED = 17997,
  IDS_LEFT_BEHIND = 18120,
  IDS_LOCK_PRIVILEGES = 21422,
  IDS_NO_LOCKS = 16943,
  IDS_CONFIRM_CLEAR_LOCKS = 16941,
  IDS_LOCKS_CLEARED = 16942,
  IDS_LIST_PRINT_TITLE = 21404,
};

constexpr uint16_t kCopyFamily = 12322;
constexpr uint16_t kRenameFamily = 12323;
constexpr uint16_t kDeleteFamily = 12324;
constexpr uint16_t kClearLocksFamily = 12335;
constexpr UINT kCopyHelp = 2058, kRenameHelp = 2072, kDeleteHelp = 2079;
enum : int { OPEN_COPY = 13, OPEN_RENAME = 14, OPEN_DELETE = 15, OPEN_CLEAR_LOCKS = 20, OPEN_UPGRADE = 24 };
constexpr UINT kListKind = 174;

// Splits a typed textbase name into folder and name, without the
// textbase's extension.
void SplitName(const QString& text, std::string& folder, std::string& name, int kind = FK_TEXTBASE) {
  tGetPath(text.trimmed().toStdString(), folder, name);
  tRemoveExt(name, kind);
}

std::string FullName(const std::string& name, const std::string& folder, int kind = FK_TEXTBASE) {
  return name.empty() ? std::string() : uFormatFileName(name, folder, kind);
}

// The same place on disk: the canonical paths compared exactly (the file
// system tells case).
bool SamePlace(const std::string& folderA, const std::string& nameA, const std::string& folderB,
               const std::string& nameB) {
  std::error_code ec;
  const auto canonical = [&](const std::string& folder) {
    const std::filesystem::path p = std::filesystem::weakly_canonical(folder.empty() ? "." : folder, ec);
    return p.string();
  };
  return nameA == nameB && canonical(folderA) == canonical(folderB);
}

// Two folders on one device (a rename moves files; it cannot cross devices).
bool SameDevice(const std::string& folderA, const std::string& folderB) {
  struct stat a {}, b {};
  if (::stat(folderA.empty() ? "." : folderA.c_str(), &a) != 0) return true;  // the open reports a missing folder
  if (::stat(folderB.empty() ? "." : folderB.c_str(), &b) != 0) return true;
  return a.st_dev == b.st_dev;
}

std::string Kilobytes(CTX& ctx, int64_t value) {
  std::string out;
  intlFormatInt64(ctx, value, 16, out);
  return out;
}

// A question with the stop icon and No as the default button.
bool AskStop(CTX& ctx, uint16_t id, const std::string& name) {
  return fwReportMessage(ctx, MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2, id, name) == IDYES;
}

}  // namespace

// --- the copy and rename dialog ---

BEGIN_MESSAGE_MAP(CTBCopyRenameDlg, CDialog)
  ON_BN_CLICKED(CTBCopyRenameDlg::IDC_BROWSE_EXISTING, &CTBCopyRenameDlg::OnBrowseExisting)
  ON_BN_CLICKED(CTBCopyRenameDlg::IDC_BROWSE_NEW, &CTBCopyRenameDlg::OnBrowseNew)
END_MESSAGE_MAP()

CTBCopyRenameDlg::CTBCopyRenameDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CTBCopyRenameDlg::SetRequest(TBCOPYRENAME& request, int copy) {
  m_request = &request;
  m_copy = copy;
  m_nIDHelp = copy ? kCopyHelp : kRenameHelp;
}

bool CTBCopyRenameDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(fwStringText(m_copy ? IDS_COPY_TITLE : IDS_RENAME_TITLE));
  ShowRequest();
  return true;
}

void CTBCopyRenameDlg::ShowRequest() {
  if (!m_request) return;
  SetDlgItemText(IDC_EXISTING, QString::fromStdString(FullName(m_request->name, m_request->folder)));
  SetDlgItemText(IDC_NEW, QString::fromStdString(FullName(m_request->newName, m_request->newFolder)));
}

void CTBCopyRenameDlg::Refuse(int control, uint16_t stringId) {
  AfxMessageBox(fwStringText(stringId), MB_ICONEXCLAMATION);
  ShowRequest();
  fwFocusDlgItem(this, control);
}

void CTBCopyRenameDlg::OnBrowseExisting() {
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(this, m_copy ? kCopyFamily : kRenameFamily, OFN_HIDEREADONLY);
  if (!chosen || !m_request) return;
  SplitName(QString::fromStdString(chosen->lpstrFile), m_request->folder, m_request->name);
  fwFreeFileDialog(chosen);
  ShowRequest();
}

void CTBCopyRenameDlg::OnBrowseNew() {
  CFvarTNGApp* app = fwGetApp();
  if (!m_request || !app) return;
  // A name that is taken asks again.
  for (;;) {
    std::unique_ptr<OPENFILENAME> chosen = fwSaveFileDialog(this, FAMILY_TEXTBASE, OFN_HIDEREADONLY);
    if (!chosen) return;
    std::string folder, name;
    SplitName(QString::fromStdString(chosen->lpstrFile), folder, name);
    fwFreeFileDialog(chosen);
    if (app->CheckTextbaseNameFree(nullptr, name, folder, {}) != 0) continue;
    m_request->newFolder = folder;
    m_request->newName = name;
    ShowRequest();
    return;
  }
}

void CTBCopyRenameDlg::OnOK() {
  if (!m_request) return;
  TBCOPYRENAME& r = *m_request;
  std::string folder, name, newFolder, newName;
  SplitName(GetDlgItemText(IDC_EXISTING), folder, name);
  SplitName(GetDlgItemText(IDC_NEW), newFolder, newName);
  if (name.empty()) return Refuse(IDC_EXISTING, IDS_BOTH_NAMES);
  if (newName.empty() && newFolder.empty()) return Refuse(IDC_NEW, IDS_BOTH_NAMES);
  if (newName.empty()) newName = name;
  if (newFolder.empty()) newFolder = folder;
  r.folder = folder;
  r.name = name;
  r.newFolder = newFolder;
  r.newName = newName;
  if (SamePlace(folder, name, newFolder, newName)) return Refuse(IDC_NEW, IDS_TO_ITSELF);
  if (!m_copy && !SameDevice(folder, newFolder)) return Refuse(IDC_EXISTING, IDS_OTHER_DEVICE);
  // The existing textbase must be one; its server is the copy's first
  // choice and a rename's only one.
  std::string server;
  if (g_engineCtx) {
    CDBCtx probe;
    probe.Init(*g_engineCtx);
    std::unique_ptr<CDBHeader> header = admOpenStructureHeader(probe, folder, folder, name, 0);
    if (!header) {
      fwCheckCtxError(*g_engineCtx);
      ShowRequest();
      fwFocusDlgItem(this, IDC_EXISTING);
      return;
    }
    server = header->sqlServer.empty() ? std::string(kEmbeddedInstance) : header->sqlServer;
  }
  r.newServer = server;
  // Where the copy goes is asked every time, starting where the source is:
  // the instance chosen for new textbases says nothing of where a copy of
  // this one belongs. A textbase in a file is asked in words of files.
  if (m_copy) {
    const UINT placeTitle = server == kEmbeddedInstance ? IDS_COPY_PLACE : 0;
    CSQLServerDlg where(server, placeTitle, this);
    if (where.DoModal() != IDOK) {
      EndDialog(IDCANCEL);
      return;
    }
    r.newServer = where.m_strInstance;
  }
  // Last, the new name must be free (on the new textbase's server too).
  if (CFvarTNGApp* app = fwGetApp(); app && app->CheckTextbaseNameFree(nullptr, newName, newFolder, r.newServer) != 0) {
    ShowRequest();
    fwFocusDlgItem(this, IDC_NEW);
    return;
  }
  EndDialog(IDOK);
}

// --- the delete dialog ---

BEGIN_MESSAGE_MAP(CTBDeleteDlg, CDialog)
  ON_BN_CLICKED(CTBDeleteDlg::IDC_BROWSE, &CTBDeleteDlg::OnBrowse)
  ON_BN_CLICKED(CTBDeleteDlg::IDC_ALSO_USER_FILE, &CTBDeleteDlg::OnAlsoUserFile)
END_MESSAGE_MAP()

CTBDeleteDlg::CTBDeleteDlg(CWnd* parent) : CDialog(IDD, parent) { m_nIDHelp = kDeleteHelp; }

void CTBDeleteDlg::SetRequest(TBCOPYRENAME& request) { m_request = &request; }

bool CTBDeleteDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_request) {
    const bool older = QString::fromStdString(m_request->extension).compare("tba", Qt::CaseInsensitive) == 0;
    SetDlgItemText(IDC_TEXTBASE,
                   QString::fromStdString(FullName(m_request->name, m_request->folder, older ? FK_OLD_TEXTBASE : FK_TEXTBASE)));
    CheckDlgButton(IDC_ALSO_USER_FILE, m_request->alsoUserFile ? 1 : 0);
  }
  return true;
}

void CTBDeleteDlg::OnBrowse() {
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(this, kDeleteFamily, OFN_HIDEREADONLY);
  if (!chosen || !m_request) return;
  std::string extension;
  fwGetFileDialogExtension(*chosen, extension);
  tGetPath(chosen->lpstrFile, m_request->folder, m_request->name);
  m_request->extension = extension;
  if (!extension.empty()) m_request->name.resize(m_request->name.size() - extension.size() - 1);
  fwFreeFileDialog(chosen);
  OnInitDialog();
}

void CTBDeleteDlg::OnAlsoUserFile() {
  if (m_request) m_request->alsoUserFile = IsDlgButtonChecked(IDC_ALSO_USER_FILE) ? 1 : 0;
}

void CTBDeleteDlg::OnOK() {
  if (!m_request) return;
  std::string folder, name;
  tGetPath(GetDlgItemText(IDC_TEXTBASE).trimmed().toStdString(), folder, name);
  if (name.empty()) {
    AfxMessageBox(fwStringText(IDS_NAME_TO_DELETE), MB_ICONEXCLAMATION);
    fwFocusDlgItem(this, IDC_TEXTBASE);
    return;
  }
  // A typed extension says which kind of textbase it is.
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
    m_request->extension = name.substr(dot + 1);
    name.resize(dot);
  }
  m_request->folder = folder;
  m_request->name = name;
  m_request->alsoUserFile = IsDlgButtonChecked(IDC_ALSO_USER_FILE) ? 1 : 0;
  EndDialog(IDOK);
}

// --- the runs ---

int admRenameTextbase(CFvarTNGDoc& document, TBCOPYRENAME& request) {
  CDBCtx& dbctx = *document.GetDBCtx();
  CTX& ctx = *dbctx.Ctx();
  const std::string from = FullName(request.name, request.folder);
  const std::string to = FullName(request.newName, request.newFolder);
  if (!request.noConfirmation && fwAskQuestion(ctx, IDS_CONFIRM_RENAME, from, to) != IDYES) return 0;
  const CDBHeader* header = dbctx.engPrimaryDBh();
  request.newServer = header && !header->sqlServer.empty() ? header->sqlServer : std::string(kEmbeddedInstance);
  request.databaseId = header ? header->sqlDatabaseId : 0;
  document.CloseTextbase();
  if (dbctx.doTextbaseRename(request)) return 1;
  fwCheckDbError(&dbctx, 0, nullptr, 1);
  return 0;
}

namespace {

// Removes what a failed copy made; the names of what could not go.
std::vector<std::string> RemoveCopies(const std::vector<std::string>& made) {
  std::vector<std::string> left;
  for (const std::string& path : made) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) left.push_back(path);
  }
  return left;
}

}  // namespace

int admCopyTextbase(CFvarTNGDoc& document, TBCOPYRENAME& request) {
  CDBCtx& dbctx = *document.GetDBCtx();
  CTX& ctx = *dbctx.Ctx();
  CDBHeader* header = dbctx.engPrimaryDBh();
  if (!header) return 0;
  CFVDatabase& db = header->Database();
  const std::string from = FullName(request.name, request.folder);
  const std::string to = FullName(request.newName, request.newFolder);
  // 1-2. The room the copy needs.
  int64_t needed = 0, available = 0;
  if (db.GetSQLSize(needed, available) != ST_OK) {
    uResetError(ctx, &dbctx);
    available = 0;
  }
  const bool fromServer = !header->sqlServer.empty();
  const bool toServer = !request.newServer.empty() && request.newServer != kEmbeddedInstance;
  // The room the source's store has says nothing of another store's.
  if (toServer ? request.newServer != header->sqlServer : fromServer) available = 0;
  int answer = IDNO;
  if (available <= 0)
    answer = fwAskQuestion(ctx, IDS_CONFIRM_COPY_UNKNOWN, from, admInstanceShown(header->sqlServer), to,
                           admInstanceShown(request.newServer), Kilobytes(ctx, needed));
  else if (needed < available)
    answer = fwAskQuestion(ctx, fromServer ? IDS_CONFIRM_COPY : IDS_CONFIRM_COPY_FILES, from, to,
                           Kilobytes(ctx, needed), Kilobytes(ctx, available));
  else
    fwReportMessage(ctx, MB_ICONEXCLAMATION, IDS_NO_ROOM_TO_COPY, Kilobytes(ctx, needed), Kilobytes(ctx, available));
  if (answer != IDYES) return 0;

  // A textbase moves between a server and a local file through a dump and
  // a load into a new textbase of the same structure.
  if (fromServer != toServer) return admCopyAcrossStores(document, request);
  CWaitCursor wait;
  // The other files of the set first, aside; then the textbase, aside and
  // renamed when whole, the other files put in place just before: a copy
  // killed midway leaves nothing under the new name that a retry minds.
  std::vector<std::string> made;
  if (!admCopyFileSetAside(ctx, request, made)) {
    fwCheckCtxError(ctx);
    admRemoveCopies(ctx, made, false);
    return 0;
  }
  const auto putInPlace = [&] { return admPutAsidesInPlace(ctx, made); };
  // 4. The textbase: on a server its database, copied from one snapshot to
  // the server the user chose, and the file that names the copy; else
  // SQLite's online copy, consistent while others write.
  std::string newPath;
  tcatfname(request.newName, request.newFolder, FK_TEXTBASE, newPath);
  CTrlSQLServer* target = nullptr;
  int32_t newDatabaseId = 0;
  bool copied = false;
  if (fromServer) {
    CFvarTNGApp* app = fwGetApp();
    CTrlSQLServer* source = admTextbaseServer(dbctx);
    target = source && app ? app->ServerCache().VerifyServer(ctx, &dbctx, request.newServer, 1) : nullptr;
    // 3. Kept for the server's bulk copy; nothing passes through files.
    std::string settings, section, tempFolder;
    if (g_engineCtx) {
      g_engineCtx->GetSettingsFile(0, settings, section);
      tempFolder = fwprofile::ReadText(settings, section, "FastLoadTempFilePath", "", 520);
    }
    if (!target || source->copyTextbase(ctx, &dbctx, header->sqlDatabaseId, *target, request.newName,
                                        request.newFolder, newDatabaseId, tempFolder) != ST_OK) {
      target = nullptr;
    } else {
      copied = putInPlace() && dbWriteServerTextbaseFile(ctx, &dbctx, *target, newDatabaseId, request.newFolder,
                                                         request.newName) == ST_OK;
    }
  } else {
    copied = db.copyTextbase(newPath, putInPlace) == ST_OK;
  }
  if (copied) return 1;
  // A copy reported as made is whole: anything that failed undoes it.
  if (dbctx.ErrorDesc().Pending()) fwCheckDbError(&dbctx, 0, nullptr, 1);
  fwCheckCtxError(ctx);
  if (target) {
    target->deleteTextbase(ctx, &dbctx, newDatabaseId);
    uResetError(ctx, &dbctx);
  }
  admRemoveCopies(ctx, made, true);
  return 0;
}

bool admCopyFileSetAside(CTX& ctx, const TBCOPYRENAME& request, std::vector<std::string>& made, bool userFile) {
  // 5. The other files of the set, side by side. The database's own files
  // come with its copy; the user's files stay when the name does.
  const std::string& userFolder = ctx.userFilePath;
  EnumTBFiles oldFiles, newFiles;
  oldFiles.Initialize(request.name, request.folder, userFolder);
  newFiles.Initialize(request.newName, request.newFolder, userFolder);
  const bool sameName = request.name == request.newName;
  for (;;) {
    int kind = 0, newKind = 0, required = 0, newRequired = 0;
    std::string oldPath, copyPath;
    const STATUS st = dbGetNextTBAFileName(oldFiles, kind, oldPath, required);
    const STATUS newSt = dbGetNextTBAFileName(newFiles, newKind, copyPath, newRequired);
    if (st == ST_END || newSt == ST_END) return true;
    if (st != ST_OK || newSt != ST_OK) continue;
    if (kind == FK_TEXTBASE || kind == FK_TEXTBASE_WAL || kind == FK_TEXTBASE_JOURNAL || kind == FK_TEXTBASE_SHM)
      continue;
    if (sameName && (kind == FK_USER_FILE || kind == FK_SETTINGS || kind == FK_STORE)) continue;
    if (kind == FK_USER_FILE && !userFile) continue;
    if (!texist(oldPath)) continue;
    // An aside left by a copy killed earlier is replaced.
    if (tcopy3(ctx, oldPath, tCopyAsidePath(copyPath), 1) != ST_OK) return false;
    made.push_back(copyPath);
  }
}

bool admPutAsidesInPlace(CTX& ctx, const std::vector<std::string>& made) {
  for (const std::string& path : made) {
    // A file replaced whole (a user file is a database) keeps no log of
    // the file it replaces.
    for (const char* log : {"-wal", "-shm", "-journal"}) ::unlink((path + log).c_str());
    if (tRenameFile(ctx, tCopyAsidePath(path), path) != ST_OK) return false;
  }
  return true;
}

void admRemoveCopies(CTX& ctx, const std::vector<std::string>& made, bool placed) {
  // A file whose aside is still there was never put in place: what stands
  // under its name is not the copy's (a folder in the way, say).
  std::vector<std::string> paths;
  for (const std::string& path : made) {
    const std::string aside = tCopyAsidePath(path);
    paths.push_back(placed && !texist(aside) ? path : aside);
  }
  const std::vector<std::string> left = RemoveCopies(paths);
  if (left.empty()) return;
  std::string list;
  for (const std::string& path : left) list += path + "\n";
  fwReportMessage(ctx, MB_ICONEXCLAMATION, IDS_LEFT_BEHIND, list);
}

int admRemoveTextbase(CFvarTNGDoc& document, TBCOPYRENAME& request) {
  CDBCtx& dbctx = *document.GetDBCtx();
  CTX& ctx = *dbctx.Ctx();
  const CDBHeader* header = dbctx.engPrimaryDBh();
  if (!header) return 0;
  // On a server the login must be its administrator or a textbase
  // administrator there; a local file's owner or writer stands for them.
  CTrlSQLServer* server = nullptr;
  if (!header->sqlServer.empty()) {
    server = admTextbaseServer(dbctx);
    if (!server) {
      fwCheckDbError(&dbctx, 0, nullptr, 1);
      return 0;
    }
    if (!server->getIsSysAdmin(ctx, &dbctx) && !server->getIsAVAdmin(ctx, &dbctx)) {
      // A server that could not say is reported as such.
      if (fwCheckDbError(&dbctx, 0, nullptr, 1) == 0)
        fwReportMessage(ctx, MB_ICONEXCLAMATION, IDS_DELETE_PRIVILEGES);
      return 0;
    }
  } else if (!admMayAdminister(dbctx)) {
    fwReportMessage(ctx, MB_ICONEXCLAMATION, IDS_DELETE_PRIVILEGES);
    return 0;
  }
  const std::string name = FullName(request.name, request.folder);
  if (!AskStop(ctx, request.alsoUserFile ? IDS_CONFIRM_DELETE_WITH_USER_FILE : IDS_CONFIRM_DELETE, name)) return 0;
  request.server = server;
  request.databaseId = header->sqlDatabaseId;
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  request.removalTries = options && options->SQLRemoveTries ? options->SQLRemoveTries : 5;
  document.CloseTextbase();
  CMainFrame* main = fwGetMainFrame();
  const QString removing = fwStringText(IDS_REMOVING);
  if (main && !removing.isEmpty()) main->SetIdleMessage(&removing);
  const int deleted = dbctx.doTextbaseDelete(request);
  if (main) main->SetIdleMessage();
  if (!deleted) fwCheckDbError(&dbctx, 0, nullptr, 1);
  return deleted;
}

int admClearRecordLocks(CFvarTNGDoc& document) {
  CDBCtx& dbctx = *document.GetDBCtx();
  CTX& ctx = *dbctx.Ctx();
  CDBHeader* header = dbctx.engPrimaryDBh();
  if (!header) return -1;
  if (!admMayAdminister(dbctx)) {
    fwReportMessage(ctx, MB_ICONEXCLAMATION, IDS_LOCK_PRIVILEGES);
    return -1;
  }
  CFVDatabase& db = header->Database();
  const int32_t count = db.LockedRecordCount();
  // A count the engine could not make clears nothing.
  if (count < 0) {
    fwCheckDbError(&dbctx, 0, nullptr, 1);
    return -1;
  }
  if (count == 0) {
    fwReportMessage(ctx, MB_ICONINFORMATION, IDS_NO_LOCKS);
    return 0;
  }
  if (fwAskQuestion(ctx, IDS_CONFIRM_CLEAR_LOCKS, count) != IDYES) return -1;
  if (db.ClearLockedRecords() != ST_OK) {
    fwCheckDbError(&dbctx, 0, nullptr, 1);
    return -1;
  }
  fwReportMessage(ctx, MB_ICONINFORMATION, IDS_LOCKS_CLEARED, count);
  return count;
}

bool admOldTextbaseFileGoes(int kind, bool newFormatExists, bool alsoUserFile) {
  switch (kind) {
    case FK_INI:
    case FK_TEXTBASE_LOG:
    case FK_TEXTBASE_SHM:
    case 42:
      return !newFormatExists;  // shared with the textbase of the current format
    case FK_SETTINGS:
    case FK_STORE:
      return alsoUserFile && !newFormatExists;
    case FK_OLD_USER_FILE:
      return alsoUserFile;
    default:
      return true;
  }
}

int admDeleteOldTextbaseFiles(CFvarTNGApp& app, TBCOPYRENAME& request) {
  CTX& ctx = app.Context();
  const bool newFormat = !dbCheckAccess(&ctx, DBACC_NONE, request.folder, request.name);
  const std::string name = FullName(request.name, request.folder, FK_OLD_TEXTBASE);
  if (!AskStop(ctx, request.alsoUserFile && newFormat ? IDS_CONFIRM_DELETE_WITH_USER_FILE : IDS_CONFIRM_DELETE, name))
    return -2;
  // The older set by name: the textbase first (required), then its files
  // beside it and in the user file directory.
  struct OldFile {
    int kind;
    bool userFolder;
  };
  constexpr OldFile kOldFiles[] = {{FK_OLD_TEXTBASE, false}, {FK_OLD_DEFINITION, false}, {FK_OLD_MENU_SCREEN, false},
                                   {FK_INI, false},          {FK_TEXTBASE_LOG, false}, {FK_SETTINGS, true},
                                   {FK_STORE, true},         {FK_OLD_USER_FILE, true}};
  bool first = true;
  for (const OldFile& file : kOldFiles) {
    std::string path;
    tcatfname(request.name, file.userFolder ? ctx.userFilePath : request.folder, file.kind, path);
    const bool required = file.kind == FK_OLD_TEXTBASE;
    if (!admOldTextbaseFileGoes(file.kind, newFormat, request.alsoUserFile != 0) || !texist(path)) {
      first = false;
      continue;
    }
    if (tdelete(ctx, path) != ST_OK) {
      if (required) {
        fwCheckCtxError(ctx);
        if (first) return 0;
      } else {
        uResetError(ctx, nullptr);
      }
    }
    first = false;
  }
  fwReportMessage(ctx, MB_ICONINFORMATION, request.alsoUserFile ? IDS_DELETED_WITH_USER_FILE : IDS_DELETED, name);
  return 0;
}

// --- the commands ---

namespace {

// The writability test every command of the file set makes first.
bool Writable(CFvarTNGApp& app, const TBCOPYRENAME& request, int flag, int kind = FK_TEXTBASE) {
  if (tTBWriteable(request.name, request.folder, flag)) return true;
  fwReportMessage(app.Context(), MB_ICONEXCLAMATION, IDS_READ_ONLY, FullName(request.name, request.folder, kind));
  return false;
}

QString TextbasePath(const TBCOPYRENAME& request) {
  std::string path;
  tcatfname(request.name, request.folder, FK_TEXTBASE, path);
  return QString::fromStdString(path);
}

void CopyOrRename(CFvarTNGApp& app, int copy) {
  if (app.EnsureUserFilePath() != 0) return;
  TBCOPYRENAME request;
  CTBCopyRenameDlg dialog;
  dialog.SetRequest(request, copy);
  if (dialog.DoModal() != IDOK) return;
  if (!Writable(app, request, copy ? 0 : 1)) return;
  auto* document = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseMode(TextbasePath(request), copy ? OPEN_COPY : OPEN_RENAME));
  if (!document) return;
  const std::string oldName = FullName(request.name, request.folder);
  const int done = copy ? admCopyTextbase(*document, request) : admRenameTextbase(*document, request);
  document->OnFileClose();
  if (done) fwReportMessage(app.Context(), MB_ICONINFORMATION, copy ? IDS_COPIED : IDS_RENAMED, oldName);
}

}  // namespace

void admOnRenameTextbase(CFvarTNGApp& app) { CopyOrRename(app, 0); }

void admOnCopyTextbase(CFvarTNGApp& app) { CopyOrRename(app, 1); }

void admOnDeleteTextbase(CFvarTNGApp& app) {
  if (app.EnsureUserFilePath() != 0) return;
  TBCOPYRENAME request;
  CTBDeleteDlg dialog;
  dialog.SetRequest(request);
  if (dialog.DoModal() != IDOK) return;
  const bool older = QString::fromStdString(request.extension).compare("tba", Qt::CaseInsensitive) == 0;
  if (!Writable(app, request, 1, older ? FK_OLD_TEXTBASE : FK_TEXTBASE)) return;
  if (older) {
    admDeleteOldTextbaseFiles(app, request);
    return;
  }
  CTX& ctx = app.Context();
  auto* document = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseMode(TextbasePath(request), OPEN_DELETE));
  // A textbase that must first be upgraded opens as the upgrade opens it.
  if (!document && uCheckError(ctx, nullptr) == ERRSEV_UPGRADE) {
    uResetError(ctx, nullptr);
    document = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseMode(TextbasePath(request), OPEN_UPGRADE));
  }
  if (!document) return;
  const std::string name = FullName(request.name, request.folder);
  const int deleted = admRemoveTextbase(*document, request);
  document->OnFileClose();
  if (deleted)
    fwReportMessage(ctx, MB_ICONINFORMATION, request.alsoUserFile ? IDS_DELETED_WITH_USER_FILE : IDS_DELETED, name);
}

void admOnClearRecordLocks(CFvarTNGApp& app) {
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(nullptr, kClearLocksFamily, OFN_HIDEREADONLY);
  if (!chosen) return;
  const QString path = QString::fromStdString(chosen->lpstrFile);
  fwFreeFileDialog(chosen);
  auto* document = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseMode(path, OPEN_CLEAR_LOCKS));
  if (!document) return;
  admClearRecordLocks(*document);
  document->OnFileClose();
}

// --- the textbase list ---

BEGIN_MESSAGE_MAP(CTBListView, CReadOnlyTextView)
  ON_COMMAND(CEditView::ID_FILE_PRINT, &CTBListView::OnPrintList)
  ON_UPDATE_COMMAND_UI(CEditView::ID_FILE_PRINT, &CTBListView::OnUpdatePrint)
  ON_UPDATE_COMMAND_UI(CEditView::ID_FILE_PRINT_PREVIEW, &CTBListView::OnUpdatePrint)
END_MESSAGE_MAP()

CTBListView::CTBListView() : CReadOnlyTextView(kListKind) {}

void CTBListView::SetListText(const std::string& text) {
  m_text = text;
  Refresh();
}

void CTBListView::Refresh() {
  CWaitCursor wait;
  QString shown = QString::fromStdString(m_text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (QPlainTextEdit* edit = GetEditCtrl()) {
    edit->setPlainText(shown);
    ShowEnd();
  }
}

// The list goes out through the text print job: to the printer, or as the
// text itself into the file the user chose.
void CTBListView::OnPrintList() {
  if (!g_engineCtx) return;
  std::unique_ptr<TEXTPRINTJOB> job = fwBeginTextPrint(*g_engineCtx, this, nullptr);
  if (!job) return;
  txtfPutS(m_text, job->output);
  fwEndTextPrint(*job);
}

void CTBListView::OnUpdatePrint(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_text.empty()); }

// --- List Textbases ---

namespace {

constexpr uint16_t IDS_TEXTBASE_LIST = 21404;   // "Textbase List"
constexpr uint16_t IDS_LIST_DATE = 20529;       // "Current date: %s %s\r\n"
constexpr uint16_t IDS_LIST_TEXTBASE = 20530;   // "Textbase: %s\r\n"
constexpr uint16_t IDS_LIST_DATABASE = 17346;   // "  SQL Database: '%s'\r\n"
constexpr uint16_t IDS_LIST_NOT_VERIFIED = 17554;  // "Could not verify access to SQL Server '%s'."

void AppendString(CTX& ctx, std::string& text, uint16_t id) {
  std::string line;
  wuLoadString(ctx, line, id);
  text += line;
}

}  // namespace

bool admBuildTextbaseList(CTX& ctx, CTrlSQLServer& server, const std::vector<std::string>& textbases,
                          const std::vector<std::string>& databases, std::string& text) {
  AppendString(ctx, text, IDS_TEXTBASE_LIST);
  text += "\r\n\r\n";
  std::string date, time, line;
  intlFormatCurrentDate(ctx, date, DATEFMT_LONG);
  intlFormatCurrentTime(ctx, time, 0);
  wuLoadString(ctx, line, IDS_LIST_DATE, date, time);
  text += line;
  if (server.getInfoStr(ctx, nullptr, 1, text) != ST_OK) return false;
  text += "\r\n";
  for (size_t i = 0; i < textbases.size() && i < databases.size(); ++i) {
    wuLoadString(ctx, line, IDS_LIST_TEXTBASE, textbases[i]);
    text += line;
    wuLoadString(ctx, line, IDS_LIST_DATABASE, databases[i]);
    text += line;
  }
  return true;
}

void admOnListTextbases(CFvarTNGApp& app) {
  CAppContext& ctx = app.Context();
  std::string instance;
  if (CSQLServerDlg::AskInstance(ctx, {}, instance) != 0) return;
  std::string text;
  {
    CWaitCursor wait;
    CTrlSQLServer* server = app.ServerCache().VerifyServer(ctx, nullptr, instance, 1);
    if (!server) {
      fwReportMessage(ctx, FWMB_ERROR, IDS_LIST_NOT_VERIFIED, trlServerDisplayName(instance));
      fwCheckCtxError(ctx);
      return;
    }
    std::vector<std::string> textbases, databases;
    if (app.ServerCache().GetAVTextbaseTBNames(ctx, nullptr, *server, textbases, databases) != ST_OK ||
        !admBuildTextbaseList(ctx, *server, textbases, databases, text)) {
      fwCheckCtxError(ctx);
      return;
    }
  }
  // The list has a document of its own: the command runs with no textbase
  // open.
  CDocTemplate* docTemplate = app.FindTemplate(kListKind);
  CDocument* document = docTemplate ? docTemplate->OpenDocumentFile(QString(), true) : nullptr;
  if (!document) return;
  for (CView* view : document->GetViews())
    if (auto* list = dynamic_cast<CTBListView*>(view)) list->SetListText(text);
}
