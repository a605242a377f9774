// Recover Textbase: the dump, the rename aside, the new textbase and the
// load, with what is kept when a step fails.
#include "admin/textbase_recover.h"

#include <memory>

#include "admin/textbase_creation.h"
#include "admin/textbase_dump.h"
#include "admin/textbase_files.h"
#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/file_dialogs.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/import.h"
#include "engine/intl.h"
#include "engine/maintenance.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "engine/structure_edit.h"
#include "engine/textbase.h"
#include "engine/textfile.h"
#include "exchange/fast_load_dlg.h"
#include "exchange/import_params.h"
#include "platform/framework/message_box.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/textbase_doc.h"

namespace {

enum : uint16_t {
  IDS_RECOVER_READ_ONLY = 21341,
  IDS_RECOVER_SPACE_UNKNOWN = 18033,
  IDS_RECOVER_SPACE = 18030,
  IDS_RECOVER_NO_ROOM = 18011,
  IDS_RECOVERED = 16642,
  IDS_RECOVER_INCOMPLETE = 18119,
};
constexpr uint16_t kRecoverFamily = 12327;
constexpr int kRecoverOpenMode = 3;
constexpr int kLoadOpenMode = 4;
constexpr size_t kAsideStemChars = 257;
constexpr uint8_t kSourceRecover = 7;  // the creation request's source kind

std::string Kilobytes(CTX& ctx, int64_t value) {
  std::string out;
  intlFormatInt64(ctx, value, 16, out);
  return out;
}

}  // namespace

std::string admRecoverAsideName(CDBCtx& dbctx, const std::string& folder, const std::string& name) {
  const std::string stem = name.substr(0, kAsideStemChars);
  for (int n = 1;; ++n) {
    const std::string aside = stem + std::to_string(n);
    if (dbCheckAccess(dbctx.Ctx(), DBACC_NONE, folder, aside) &&
        taccess(TACC_EXISTS, aside, folder, FK_INI) != ST_OK)
      return aside;
  }
}

void admOnRecoverTextbase(CFvarTNGApp& app) {
  // 1. The textbase.
  if (app.EnsureUserFilePath() != 0) return;
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(nullptr, kRecoverFamily, OFN_HIDEREADONLY);
  if (!chosen) return;
  const std::string path = chosen->lpstrFile;
  fwFreeFileDialog(chosen);
  std::string folder, name;
  tGetPath(path, folder, name);
  tRemoveExt(name, FK_TEXTBASE);
  CTX& appCtx = app.Context();
  const std::string fullName = uFormatFileName(name, folder, FK_TEXTBASE);
  // 2.
  if (!tTBWriteable(name, folder, 1)) {
    fwReportMessage(appCtx, MB_ICONEXCLAMATION, IDS_RECOVER_READ_ONLY, fullName);
    return;
  }
  // 3. Opened to be read as far as it can be.
  auto* document = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseMode(QString::fromStdString(path), kRecoverOpenMode));
  if (!document) return;
  CDBCtx& dbctx = *document->GetDBCtx();
  CTX& ctx = *dbctx.Ctx();
  if (!admMayAdminister(dbctx)) {
    fwReportMessage(ctx, MB_ICONEXCLAMATION, IDS_LOAD_PRIVILEGES);
    document->OnFileClose();
    return;
  }
  CDBHeader* header = dbctx.engPrimaryDBh();
  const std::string server = header->sqlServer;
  // 4. The room the new textbase needs.
  int64_t needed = 0, available = 0;
  if (header->Database().GetSQLSize(needed, available) != ST_OK) {
    uResetError(ctx, &dbctx);
    available = 0;
  }
  int answer = IDNO;
  if (available == 0)
    answer = fwAskQuestion(ctx, IDS_RECOVER_SPACE_UNKNOWN, fullName, Kilobytes(ctx, needed));
  else if (needed < available)
    answer = fwAskQuestion(ctx, IDS_RECOVER_SPACE, fullName, Kilobytes(ctx, needed), Kilobytes(ctx, available));
  else
    fwReportMessage(ctx, MB_ICONEXCLAMATION, IDS_RECOVER_NO_ROOM, Kilobytes(ctx, needed), Kilobytes(ctx, available));
  if (answer != IDYES) {
    document->OnFileClose();
    return;
  }
  // 5. The load's options, asked before anything changes.
  auto desc = std::make_unique<IMPDESC>();
  desc->Init(dbctx, 0, 1);
  {
    IMPPARAM params(*desc, dbctx);
    CAskFastLoadOptDlg express;
    express.Init(params, imxTextbaseServerName(dbctx));
    if (express.DoModal() != IDOK) {
      document->OnFileClose();
      return;
    }
  }
  // 6. The records, into a dump of their own.
  tagTFILE* dump = tTempFileOpen(ctx, FK_TEMP_DUMP, 0);
  if (!dump) {
    fwCheckCtxError(ctx);
    document->OnFileClose();
    return;
  }
  const std::string dumpPath = dump->path;
  txtfInitOutput(dump, 1, 1);
  DUMPRESULT dumped;
  if (admDumpTextbase(*document, dump, 1, &dumped) != 1) {
    // A stopped or failed dump changes nothing.
    tdelete(ctx, dumpPath);
    uResetError(ctx, nullptr);
    document->OnFileClose();
    return;
  }
  // 7-8. The damaged textbase goes aside.
  std::string aside;
  {
    CWaitCursor wait;
    aside = admRecoverAsideName(dbctx, folder, name);
  }
  TBCOPYRENAME rename;
  rename.folder = rename.newFolder = folder;
  rename.name = name;
  rename.newName = aside;
  rename.noConfirmation = 1;
  if (!admRenameTextbase(*document, rename)) {
    tdelete(ctx, dumpPath);
    document->OnFileClose();
    return;
  }
  // 9. A new textbase of the old name.
  std::string mark;
  int32_t databaseId = 0;
  if (app.CreateSQLTextbase(&dbctx, name, folder, server, mark, databaseId) != 0) {
    document->OnFileClose();
    fwReportMessage(appCtx, MB_ICONEXCLAMATION, IDS_RECOVER_INCOMPLETE, fullName,
                    uFormatFileName(aside, folder, FK_TEXTBASE), dumpPath);
    return;
  }
  // 10. Its structure and everything else from the textbase aside.
  // The damaged textbase is read as the dump read it (the ordinary open
  // refuses it); its context keeps the header the request borrows.
  std::unique_ptr<DBEDIT> request = admMakeCreationRequest(dbctx, folder, name, server);
  CDBCtx source;
  source.Init(ctx);
  int made = -1;
  // On a server the new textbase goes into the database just made for it.
  if (request) request->header->sqlDatabaseId = databaseId;
  if (request && dbOpenTextbase(source, folder, aside, OPENF_SALVAGE, 0, kRecoverOpenMode, {}, {}, 0) == ST_OK) {
    request->sourceKind = kSourceRecover;
    request->header->fresh = 0;
    request->sourcePath = folder;
    request->sourceName = aside;
    request->sourceExt = "cba";
    request->sourceHeader.reset(source.engPrimaryDBh());
    request->keepSourceHeader = 1;
    request->copyLists = request->copyPublicElements = request->copyPasswords = request->copyUserFile = 1;
    request->securityCopy = 1;
    made = admCreateTextbaseByCopy(*request, true);
    (void)request->sourceHeader.release();
  } else {
    fwCheckDbError(&source, 0, nullptr, 1);
  }
  request.reset();
  dbCloseTextbase(source);
  // 11.
  if (made != 0) {
    app.DeleteTextbase(&dbctx, name, folder, server, mark, databaseId, true);
    document->OnFileClose();
    fwReportMessage(appCtx, MB_ICONEXCLAMATION, IDS_RECOVER_INCOMPLETE, fullName,
                    uFormatFileName(aside, folder, FK_TEXTBASE), dumpPath);
    return;
  }
  app.DeleteTextbase(&dbctx, name, folder, server, mark, databaseId, false);
  desc.reset();
  document->OnFileClose();
  auto* fresh = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseMode(QString::fromStdString(path), kLoadOpenMode));
  bool complete = false;
  if (fresh) {
    auto load = std::make_unique<IMPDESC>();
    load->Init(*fresh->GetDBCtx(), 0, 1);
    load->kind = IMPKIND_LOAD;
    load->importFile = dumpPath;
    admLoadTextbase(*fresh, *load, 1, &complete);
    // The window of rejected records, if any, stays with its document.
  }
  // Only a load that ran to its end lets the dump go; otherwise it is the
  // one copy of the records read, and it is named.
  std::string text;
  if (complete) {
    tdelete(ctx, dumpPath);
    uResetError(appCtx, nullptr);
    wuLoadString(appCtx, text, IDS_RECOVERED, fullName, uFormatFileName(aside, folder, FK_TEXTBASE));
  } else {
    wuLoadString(appCtx, text, IDS_RECOVER_INCOMPLETE, fullName, uFormatFileName(aside, folder, FK_TEXTBASE),
                 dumpPath);
  }
  if (dumped.unreadable) {
    std::string more;
    wuLoadString(appCtx, more, IDS_DUMP_UNREADABLE, static_cast<long>(dumped.unreadable));
    text += "\n\n" + more;
  }
  fwOutputMessage(appCtx, complete ? MB_ICONINFORMATION : MB_ICONEXCLAMATION, text, {},
                  complete ? IDS_RECOVERED : IDS_RECOVER_INCOMPLETE);
}
