// Thesaurus textbases: the structure check, choosing one, making one.
#include "editing/thesaurus/thesaurus_textbases.h"

#include <memory>

#include "app/dialogs/file_dialogs.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/textfile.h"

namespace {

constexpr uint16_t FAMILY_THESAURUS = 12328;     // "Select Folivar Thesaurus Textbase"
constexpr uint16_t IDS_NAME_TAKEN = 16550;       // "File '%s', and possibly other textbase files, already exist. ..."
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

// The template's structure read into a header; null after 16575 when it is
// missing, or after the engine's error when it cannot be read.
std::unique_ptr<CDBHeader> ReadTemplate(CTX& ctx) {
  const std::string path = edtThesaurusTemplatePath(ctx);
  if (!texist(path)) {
    std::string folder, name;
    tGetPath(path, folder, name);
    fwReportMessage(ctx, FWMB_ERROR, IDS_NO_TEMPLATE, WithoutExtension(folder, name, FK_DEFINITION));
    return nullptr;
  }
  auto header = std::make_unique<CDBHeader>();
  tagTFILE* file = tFileOpen(ctx, path, TFO_READ);
  const bool read = file && dbRestore(ctx, *header, file, {}) == ST_OK;
  tclose(file);
  if (!read) {
    fwCheckError(ctx, nullptr, 0, nullptr, 1);
    return nullptr;
  }
  return header;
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
  std::string newFolder, newName;
  for (;;) {
    std::unique_ptr<OPENFILENAME> chosen = fwSaveFileDialog(parent, FAMILY_THESAURUS, OFN_NOREADONLYRETURN);
    if (!chosen) return -1;
    fwSplitFileDialogPath(*chosen, &newFolder, &newName, false);
    // The name must be free; there is no server to ask besides (the
    // engine keeps the textbase in its own file).
    std::string existing;
    if (dbCheckAccess(&ctx, DBACC_NONE, newFolder, newName, &existing)) break;
    fwReportMessage(ctx, FWMB_ERROR, IDS_NAME_TAKEN, existing);
  }
  std::unique_ptr<CDBHeader> structure = ReadTemplate(ctx);
  if (!structure) return -1;
  // The engine makes the textbase from the template's structure; a failed
  // make leaves no file behind.
  structure->Database().BindDBFSpec(ctx, newFolder, newName);
  if (structure->Database().InitializeDB(0, 1) != ST_OK) {
    fwCheckError(ctx, nullptr, 0, nullptr, 1);
    return -1;
  }
  structure.reset();
  folder = newFolder;
  name = newName;
  fwReportMessage(ctx, FWMB_INFORMATION, IDS_CREATED, WithoutExtension(newFolder, newName, FK_TEXTBASE));
  return 0;
}
