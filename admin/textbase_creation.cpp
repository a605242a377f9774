// Making a textbase's files from a structure.
#include "admin/textbase_creation.h"

#include <variant>

#include "admin/password_prompt.h"
#include "admin/structure_header.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/records.h"
#include "engine/structure_edit.h"

namespace {

constexpr uint16_t kNewTextbaseUsers = 25;

CTX& CtxOf(DBEDIT& request) { return *request.dbctx->Ctx(); }

// Reports the error pending for the request's textbase (or the program) and
// clears it.
void Report(DBEDIT& request) { fwCheckError(CtxOf(request), request.dbctx, 0, nullptr, 1); }

bool SameIgnoringCase(std::string_view a, std::string_view b) { return intlLowerCase(a) == intlLowerCase(b); }

bool OlderSource(const DBEDIT& request) { return SameIgnoringCase(request.sourceExt, "tba"); }

// A live field with a validation or substitution list of its own.
bool HasLists(const CDBHeader& header) {
  for (const FLDDEF& f : header.fields) {
    if (f.flags & FF_DELETED) continue;
    if ((f.flags & FF_SUBSTITUTION) || (f.valid && (f.valid->flags & VF_USEVLIST))) return true;
  }
  return false;
}

// Writes the structure into the new file, then makes the user file.
int InitializeAndCreate(DBEDIT& request) {
  CDBHeader& header = *request.header;
  if (header.Database().InitializeDB(request.initMode, request.structureDefined) != ST_OK ||
      tbfCreate(CtxOf(request), request.path, request.name) != 0) {
    Report(request);
    return -1;
  }
  return 0;
}

}  // namespace

std::unique_ptr<DBEDIT> admMakeCreationRequest(CDBCtx& dbctx, const std::string& folder, const std::string& name,
                                               const std::string& server) {
  if (!dbctx.Ctx()) return nullptr;
  auto request = std::make_unique<DBEDIT>();
  request->dbctx = &dbctx;
  request->path = folder;
  request->name = name;
  request->mode = DBEDIT_NEW;
  request->header = std::make_unique<CDBHeader>();
  CDBHeader& header = *request->header;
  header.Database().BindDBFSpec(*dbctx.Ctx(), folder, name);
  header.fresh = 1;
  header.maxUsers = kNewTextbaseUsers;
  header.sqlServer = server == kEmbeddedInstance ? std::string() : server;
  return request;
}

int admCreateNewTextbase(DBEDIT& request) {
  if (!request.dbctx || !request.dbctx->Ctx() || !request.header) return -1;
  return InitializeAndCreate(request);
}

int admLoadCopySource(DBEDIT& request) {
  if (!request.dbctx || !request.dbctx->Ctx()) return -1;
  CTX& ctx = CtxOf(request);
  std::unique_ptr<CDBHeader> source =
      admOpenStructureHeader(*request.dbctx, request.sourcePath, request.sourcePath, request.sourceName, 0);
  if (!source) {
    Report(request);
    return -1;
  }
  int32_t publicCount = 0;
  bool hasPrivate = false;
  if (tbfGetHeaderCounts(*source, publicCount, hasPrivate) != ST_OK) {
    Report(request);
    return -1;
  }
  request.copyLists = HasLists(*source) ? 1 : 0;
  request.copyPublicElements = publicCount > 0 ? 1 : 0;
  // A header opened alone has no user file open, so the engine finds no
  // private elements through it: the source's user file in the user file
  // directory stands for them (copying an empty one loses nothing).
  if (!hasPrivate && !ctx.userFilePath.empty())
    hasPrivate = taccess(TACC_EXISTS, request.sourceName, ctx.userFilePath, OlderSource(request) ? FK_OLD_USER_FILE
                                                                                                  : FK_USER_FILE) == ST_OK;
  request.copyUserFile =
      hasPrivate && !ctx.userFilePath.empty() &&
              taccess(TACC_EXISTS, request.name, ctx.userFilePath, FK_USER_FILE) != ST_OK
          ? 1
          : 0;
  request.copyPasswords = 0;
  // Whoever copies a structure must be its master.
  if (admPromptMasterPassword(ctx, *source) != 0) return -1;
  request.copyPasswords = source->masterHash.empty() ? 0 : 1;
  // Lists stay on the server that keeps them.
  if (!SameIgnoringCase(source->sqlServer, request.header ? request.header->sqlServer : std::string()))
    request.copyLists = 0;
  request.sourceHeader = std::move(source);
  return 0;
}

int admCreateTextbaseByCopy(DBEDIT& request, bool takeSourceServer) {
  if (!request.dbctx || !request.dbctx->Ctx() || !request.header || !request.sourceHeader) return -1;
  CTX& ctx = CtxOf(request);
  CDBHeader& header = *request.header;
  CDBHeader& source = *request.sourceHeader;
  const std::string server = header.sqlServer;
  const int32_t databaseId = header.sqlDatabaseId;

  // 1. The structure. The engine's header copy cannot fail; the lists can,
  // and the textbase is then made without them (said, not hidden).
  header.Copy(source, ctx, request.copyPasswords);
  // The new textbase's database is its own, made for it, whichever server
  // it is on.
  header.sqlServer = takeSourceServer ? source.sqlServer : server;
  header.sqlDatabaseId = databaseId;
  if (header.CopyXLists(source, request) != ST_OK) {
    Report(request);
    uResetError(ctx, request.dbctx);
  }

  // 2. The textbase's INI file goes with it.
  if (taccess(TACC_EXISTS, request.sourceName, request.sourcePath, FK_INI) == ST_OK) {
    std::string from, to;
    tcatfname(request.sourceName, request.sourcePath, FK_INI, from);
    tcatfname(request.name, request.path, FK_INI, to);
    if (tcopy3(ctx, from, to, 0) != ST_OK) uResetError(ctx, request.dbctx);
  }

  // 3. Automatic numbers go on where the source's are.
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    FLDDEF& f = *header.Field(fno);
    if (f.Gone() || f.type != FT_AUTO_NUMBER) continue;
    if (auto* info = std::get_if<AUTONUMBINFO>(&f.typeInfo))
      source.NextAutoNumbVal(fno, CDBHeader::AUTONUM_READ, &info->next);
  }

  // 4. With the lists alone, no stored element names a field by number, so
  // the entries of deleted fields go for good.
  if (request.copyLists && !request.copyPublicElements && !request.copyUserFile && !request.keepDeletedFields &&
      request.initMode == 0) {
    header.Database().OpenXLists(1);
    for (uint16_t fno = 1; fno <= header.FieldCount();) {
      if (header.Field(fno)->flags & FF_DELETED)
        header.KillField(fno, 1);  // the next entry is now this number
      else
        ++fno;
    }
    header.Database().CloseXLists();
  }

  // 5. Recover and the upgrade keep the passwords whole.
  if (request.securityCopy && header.Database().CopySecurity(source) != ST_OK) {
    Report(request);
    uResetError(ctx, request.dbctx);
  }

  const bool older = OlderSource(request);
  const std::string sourcePath = request.sourcePath, sourceName = request.sourceName;
  if (!request.keepSourceHeader) request.sourceHeader.reset();

  // 6. The new file with the structure, then its elements or an empty user
  // file.
  if (header.Database().InitializeDB(request.initMode, request.structureDefined) != ST_OK) {
    Report(request);
    return -1;
  }
  const int made = request.copyPublicElements
                       ? tbfCopy(ctx, sourcePath, sourceName, request.path, request.name,
                                 older ? FK_OLD_TEXTBASE : FK_TEXTBASE)
                       : tbfCreate(ctx, request.path, request.name);
  if (made != 0) {
    Report(request);
    return -1;
  }
  // 7. The user's private elements, when asked; a user file that cannot be
  // copied leaves the new (empty) one.
  if (request.copyUserFile && tbfCopy(ctx, ctx.userFilePath, sourceName, ctx.userFilePath, request.name,
                                      older ? FK_OLD_USER_FILE : FK_USER_FILE) != 0)
    uResetError(ctx, request.dbctx);
  return 0;
}

int admCreateTextbaseFromDefinitionFile(DBEDIT& request, const ACCESSPROC& access) {
  if (!request.dbctx || !request.dbctx->Ctx() || !request.header) return -1;
  CTX& ctx = CtxOf(request);
  const int kind = SameIgnoringCase(request.sourceExt, "tbb") ? FK_OLD_DEFINITION : FK_DEFINITION;
  tagTFILE* file = tTBFileOpen(ctx, request.sourcePath, request.sourceName, kind, TFO_READ);
  if (!file) {
    Report(request);
    return -1;
  }
  CDBHeader& header = *request.header;
  header.Database().BindDBFSpec(ctx, request.path, request.name);
  const STATUS read = dbRestore(ctx, header, file, access);
  tclose(file);
  if (read != ST_OK) {
    Report(request);
    return -1;
  }
  request.structureDefined = 1;
  request.initMode = 0;
  return InitializeAndCreate(request);
}

int admMakeFromDefinitionFile(CDBCtx& dbctx, const std::string& folder, const std::string& name,
                              const std::string& definitionPath, const std::string& server, int32_t databaseId) {
  std::unique_ptr<DBEDIT> request = admMakeCreationRequest(dbctx, folder, name, server);
  if (!request) return -1;
  request->header->sqlDatabaseId = request->header->sqlServer.empty() ? 0 : databaseId;
  request->sourceKind = DBEDIT_DEFINITION;
  std::string file;
  tGetPath(definitionPath, request->sourcePath, file);
  const size_t dot = file.rfind('.');
  request->sourceName = file.substr(0, dot);
  request->sourceExt = dot == std::string::npos ? std::string() : file.substr(dot + 1);
  return admCreateTextbaseFromDefinitionFile(*request, {});
}
