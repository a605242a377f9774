// Copy Textbase between a local file and a server: the two stores keep a
// textbase in different forms, so the records go through a dump and a load
// into a new textbase made with the source's structure, elements, lists,
// passwords and user file, on the instance the user chose.
#include <memory>
#include <string>
#include <vector>

#include "admin/textbase_creation.h"
#include "admin/textbase_dump.h"
#include "admin/textbase_files.h"
#include "app/application.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/import.h"
#include "engine/maintenance.h"
#include "engine/structure_edit.h"
#include "engine/textfile.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr int kLoadOpenMode = 4;
constexpr uint8_t kSourceStructureCopy = 2;  // the creation request's source kind

// The new textbase of the copy's name on the chosen instance, from the
// source's structure and everything a copy takes; 0 when made.
int MakeTarget(CDBCtx& source, const TBCOPYRENAME& request, const std::string& server, int32_t databaseId) {
  std::unique_ptr<DBEDIT> made = admMakeCreationRequest(source, request.newFolder, request.newName, server);
  if (!made) return -1;
  made->header->sqlDatabaseId = databaseId;
  made->sourceKind = kSourceStructureCopy;
  made->header->fresh = 0;
  made->sourcePath = request.folder;
  made->sourceName = request.name;
  made->sourceExt = "cba";
  made->sourceHeader.reset(source.engPrimaryDBh());
  made->keepSourceHeader = 1;
  made->securityCopy = 1;
  made->copyLists = made->copyPublicElements = made->copyPasswords = 1;
  made->copyUserFile = request.name == request.newName ? 0 : 1;
  const int result = admCreateTextbaseByCopy(*made, false);
  (void)made->sourceHeader.release();
  return result;
}

}  // namespace

int admCopyAcrossStores(CFvarTNGDoc& document, TBCOPYRENAME& request) {
  CFvarTNGApp* app = fwGetApp();
  CDBCtx& dbctx = *document.GetDBCtx();
  CTX& ctx = *dbctx.Ctx();
  if (!app) return 0;
  const std::string server = request.newServer == kEmbeddedInstance ? std::string() : request.newServer;

  // The records, into a dump of their own; a stop or a failure there has
  // made nothing.
  tagTFILE* dump = tTempFileOpen(ctx, FK_TEMP_DUMP, 0);
  if (!dump) {
    fwCheckCtxError(ctx);
    return 0;
  }
  const std::string dumpPath = dump->path;
  txtfInitOutput(dump, 1, 1);
  DUMPRESULT dumped;
  const bool whole = admDumpTextbase(document, dump, 1, &dumped) == 1 && dumped.unreadable == 0;
  if (!whole) {
    tdelete(ctx, dumpPath);
    uResetError(ctx, nullptr);
    return 0;
  }

  // The new textbase, its structure and elements, then the load.
  std::string mark;
  int32_t databaseId = 0;
  int made = -1;
  {
    CWaitCursor wait;
    if (app->CreateSQLTextbase(&dbctx, request.newName, request.newFolder, server, mark, databaseId) != 0) {
      tdelete(ctx, dumpPath);
      return 0;
    }
    made = MakeTarget(dbctx, request, server, databaseId);
  }
  bool complete = false;
  if (made == 0) {
    std::string path;
    tcatfname(request.newName, request.newFolder, FK_TEXTBASE, path);
    if (auto* target = dynamic_cast<CFvarTNGDoc*>(app->OpenTextbaseMode(QString::fromStdString(path), kLoadOpenMode))) {
      auto load = std::make_unique<IMPDESC>();
      load->Init(*target->GetDBCtx(), 0, 1);
      load->kind = IMPKIND_LOAD;
      load->importFile = dumpPath;
      // The report names the source: the dump it passes through is the
      // copy's own business.
      std::string source;
      tcatfname(request.name, request.folder, FK_TEXTBASE, source);
      admLoadTextbase(*target, *load, 1, &complete, source);
      complete = complete && load->rejected.load() == 0;
      // The load leaves the source current again.
      app->SetCurrentDocument(&document);
    }
  }
  tdelete(ctx, dumpPath);
  uResetError(ctx, nullptr);

  // The rest of the file set goes last, aside and then into place; the
  // user file's elements came with the new textbase (the source has its
  // own open, so its file is not copied as it lies).
  std::vector<std::string> files;
  if (complete && (!admCopyFileSetAside(ctx, request, files, false) || !admPutAsidesInPlace(ctx, files))) {
    fwCheckCtxError(ctx);
    admRemoveCopies(ctx, files, true);
    complete = false;
  }
  // Whatever did not finish goes, with the database made for it.
  app->DeleteTextbase(&dbctx, request.newName, request.newFolder, server, mark, databaseId, !complete);
  return complete ? 1 : 0;
}
