// Thesaurus textbases: the structure check, choosing one, making one.
#include "editing/thesaurus/thesaurus_textbases.h"

#include <memory>

#include "app/application.h"
#include "app/dialogs/file_dialogs.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/textfile.h"
#include "textbase/creation_services.h"

namespace {

constexpr uint16_t FAMILY_THESAURUS = 12328;     // "Select Folivar Thesaurus Textbase"
constexpr uint16_t IDS_BEING_CREATED = 16561;    // "Textbase '%s' is currently being created by someone else."
constexpr uint16_t IDS_MISSING_FIELD = 16574;    // "Textbase '%s' is not a thesaurus textbase because it is missing field  '%s'."
constexpr uint16_t IDS_NO_TEMPLATE = 16575;      // "The installation is missing the thesaurus textbase template '%s', ..."
constexpr uint16_t IDS_NOT_A_THESAURUS = 16668;  // "Textbase '%s' is not a thesaurus textbase."
constexpr uint16_t IDS_CREATED = 17056;          // "Successfully created new thesaurus textbase '%s'. ..."
constexpr char kTemplateFolder[] = "thes";
constexpr char kTemplateName[] = "ThesBase";

// A path without its extension, as the messages name textbases.
std::string WithoutExtension(const std::string& folder, std::string name, int kind) {
  tRemoveExt(name, kind);
  std::string path;
  tcatfname(name, folder, FK_AS_GIVEN, path);
  return path;
}

}  // namespace

std::string edtThesaurusTemplatePath(const CTX& ctx) {
  std::string folder, path;
  tcatfname(kTemplateFolder, ctx.programDir.empty() ? std::string(".") : ctx.programDir, FK_AS_GIVEN, folder);
  tcatfname(kTemplateName, folder + "/", FK_DEFINITION, path);
  return path;
}

int edtCheckThesaurusHeader(CTX& ctx, const CDBHeader& header, const std::string& name) {
  for (const char* field : kThesaurusFieldNames) {
    if (header.FldNameToFldNo(field) != 0) continue;
    fwReportMessage(ctx, FWMB_ERROR, IDS_MISSING_FIELD, name, std::string(field));
    return -1;
  }
  if (!(header.options & TBOPT_THESAURUS)) {
    fwReportMessage(ctx, FWMB_ERROR, IDS_NOT_A_THESAURUS, name);
    return -1;
  }
  return 0;
}

int edtSelectThesaurusTextbase(CWnd* parent, CTX& ctx, std::string& folder, std::string& name) {
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(parent, FAMILY_THESAURUS, OFN_FILEMUSTEXIST);
  if (!chosen) return -1;
  std::string chosenFolder, chosenName;
  fwSplitFileDialogPath(*chosen, &chosenFolder, &chosenName, false);
  std::unique_ptr<CDBHeader> header = dbGetDBh(ctx, chosenFolder, chosenName, 0, DBH_READ);
  if (!header) {
    fwCheckError(ctx, nullptr, 0, nullptr, 1);
    return -1;
  }
  if (edtCheckThesaurusHeader(ctx, *header, chosenName) != 0) return -1;
  folder = chosenFolder;
  name = chosenName;
  return 0;
}

int edtCreateThesaurusTextbase(CWnd* parent, CTX& ctx, std::string& folder, std::string& name) {
  CFvarTNGApp* app = fwGetApp();
  if (!app) return -1;
  const std::string server = ctx.engineOptions.sqlInstance;
  std::string newFolder, newName;
  for (;;) {
    std::unique_ptr<OPENFILENAME> chosen = fwSaveFileDialog(parent, FAMILY_THESAURUS, OFN_NOREADONLYRETURN);
    if (!chosen) return -1;
    fwSplitFileDialogPath(*chosen, &newFolder, &newName, false);
    if (app->CheckTextbaseNameFree(nullptr, newName, newFolder, server) != 0) continue;
    if (!app->TextbaseBeingCreated(newName, newFolder)) break;
    fwReportMessage(ctx, FWMB_ERROR, IDS_BEING_CREATED, newName);
  }
  const std::string templatePath = edtThesaurusTemplatePath(ctx);
  if (!texist(templatePath)) {
    std::string templateFolder, templateName;
    tGetPath(templatePath, templateFolder, templateName);
    fwReportMessage(ctx, FWMB_ERROR, IDS_NO_TEMPLATE, WithoutExtension(templateFolder, templateName, FK_DEFINITION));
    return -1;
  }
  // The new textbase is made as File > New makes one, from the template's
  // structure; a failed make leaves nothing behind.
  std::string mark;
  int32_t databaseId = 0;
  if (app->CreateSQLTextbase(nullptr, newName, newFolder, server, mark, databaseId) != 0) return -1;
  CDBCtx maker;
  maker.Init(ctx);
  const bool made = docCreateTextbaseFromDefinitionFile(maker, newFolder, newName, templatePath, server, databaseId) == 0;
  app->DeleteTextbase(nullptr, newName, newFolder, server, mark, databaseId, !made);
  if (!made) return -1;
  folder = newFolder;
  name = newName;
  fwReportMessage(ctx, FWMB_INFORMATION, IDS_CREATED, WithoutExtension(newFolder, newName, FK_TEXTBASE));
  return 0;
}
