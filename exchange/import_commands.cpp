// File > Import and File > Import Document.
#include "exchange/import_commands.h"

#include <filesystem>

#include "app/app_context.h"
#include "app/dialogs/file_dialogs.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/import.h"
#include "engine/records.h"
#include "exchange/ask_import_dlg.h"
#include "exchange/fast_load_dlg.h"
#include "exchange/import_params.h"
#include "exchange/import_run.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/message_box.h"
#include "textbase/textbase_doc.h"
#include "textbase/tool_services.h"

namespace {

// Takes a file or document import from the menu command to the end of its run. RunImport fills one
// IMPDESC in steps: the stored options, the chosen files, the options dialog; a cancel in any of
// these ends it with 0. It then passes the descriptor to imxImportWithStatus with a prepare step
// that sees to the express options and exclusive access. During that call the document holds a
// plain pointer to the descriptor, through which GetImportExceptionFileName finds the exception
// file.
enum : uint16_t {
  IDS_NO_DOCUMENT_FIELD = 16625,
  IDS_EXPRESS_NEEDS_EXCLUSIVE = 16974,
};
constexpr uint16_t kImportFileFamily = 12294;
constexpr uint16_t kDocumentFamily = 12301;
constexpr uint16_t kFilteredDocumentFamily = 12315;
constexpr UINT kExceptionFileKind = 146;
constexpr uint16_t kDocumentFieldFlags = FF_HIDDEN | FF_READ_ONLY | FF_DELETED | FF_DELETED_DATA;

// Field numbers start at 1. One text or rich text field with none of the kDocumentFieldFlags bits
// set is enough.
bool HasDocumentField(const CDBHeader& header) {
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    const FLDDEF* f = header.Field(fno);
    if ((f->type == FT_TEXT || f->type == FT_RICH_TEXT) && !(f->flags & kDocumentFieldFlags)) return true;
  }
  return false;
}

// The files of the import: false when the user cancelled.
bool ChooseFiles(CDBCtx& dbctx, IMPDESC& desc, int docflag) {
  if (docflag) {
    const bool filters = g_engineCtx && g_engineCtx->docFilterMode != 0;
    std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(
        nullptr, filters ? kFilteredDocumentFamily : kDocumentFamily, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY);
    if (!chosen || chosen->files.empty()) return false;
    desc.docFiles = chosen->files;
    fwSplitFileDialogPath(*chosen, &desc.docFolder, nullptr, true);
    desc.importFile = chosen->files.front();
    fwFreeFileDialog(chosen);
    return true;
  }
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(nullptr, kImportFileFamily, OFN_HIDEREADONLY);
  if (!chosen) return false;
  desc.importFile = chosen->lpstrFile;
  fwFreeFileDialog(chosen);
  // The format the file's extension names, over the one last used.
  if (const uint8_t format = imxFormatOfFile(desc.importFile)) desc.format = format;
  desc.writeExceptions |= 1;
  // The default exception file sits beside the import file.
  if (desc.GetExceptionFileName() == 0 && fwAskQuestion(*dbctx.Ctx(), IDS_IMPORT_NO_FREE_EXCEPTION_NAME) != IDYES)
    return false;
  return true;
}

}  // namespace

int imxdoc::RunImport(CFvarTNGDoc& document, int docflag) {
  CDBCtx& dbctx = *document.GetDBCtx();
  CDBHeader* header = dbctx.engPrimaryDBh();
  if (!header) return 0;
  CTX& ctx = *dbctx.Ctx();
  if (docflag && !HasDocumentField(*header)) {
    fwReportMessage(ctx, MB_ICONEXCLAMATION, IDS_NO_DOCUMENT_FIELD);
    return 0;
  }
  auto desc = std::make_unique<IMPDESC>();
  desc->Init(dbctx, docflag, 1);
  IMPPARAM params(*desc, dbctx);
  params.ReadParams(dbctx);
  desc->runStart1 = desc->runStart2 = 1;
  if (!ChooseFiles(dbctx, *desc, docflag)) return 0;

  desc->dialogMark1 = desc->dialogMark2 = 0;
  desc->status.askInDialog.store(1);
  {
    CAskImportDlg options(*desc, dbctx);
    if (options.DoModal() != IDOK) return 0;
  }
  // Saved only after OK, so a cancelled dialog leaves the stored options alone. Cancelling the
  // express options later does not undo this.
  params.WriteParams(dbctx);

  // Express: its options, then exclusive access, which is given back after.
  bool madeExclusive = false;
  uint8_t modeBefore = 0;
  const auto prepare = [&]() -> bool {
    if (desc->method == IMPMETHOD_EXPRESS) {
      CAskFastLoadOptDlg express;
      express.Init(params, imxTextbaseServerName(dbctx));
      if (express.DoModal() != IDOK) return false;
      CFVDatabase& db = header->Database();
      if (!db.testUpdateSetting(UPD_EXCLUSIVE)) {
        if (fwAskQuestion(ctx, IDS_EXPRESS_NEEDS_EXCLUSIVE) != IDYES) return false;
        // Notes the mode to go back to. Deferred is tested last and wins if both hold; if neither
        // does, modeBefore stays 0 and nothing is restored.
        for (uint8_t mode : {UPD_SHARED, UPD_DEFERRED})
          if (db.testUpdateSetting(mode)) modeBefore = mode;
        document.ChangeAccessMode(UPD_EXCLUSIVE);
        // Success is read back from the database, not assumed: without exclusive access prepare
        // answers false.
        madeExclusive = db.testUpdateSetting(UPD_EXCLUSIVE);
        if (!madeExclusive) return false;
      }
    }
    document.CloseWindowOfKind(kExceptionFileKind);
    return true;
  };
  document.SetRunningImport(desc.get());
  imxImportWithStatus(&document, dbctx, *desc, prepare);
  // desc dies when this function returns, so the document's pointer to it has to be cleared first.
  document.SetRunningImport(nullptr);
  // Access is given back only if prepare took it; a textbase that was already exclusive stays so.
  // The header is fetched again because the context may no longer have one after the run.
  if (madeExclusive && modeBefore && dbctx.engPrimaryDBh()) document.ChangeAccessMode(modeBefore);
  return 1;
}

std::string imxdoc::GetImportExceptionFileName(const CFvarTNGDoc& document) {
  const IMPDESC* running = document.RunningImport();
  return running && (running->writeExceptions & 1) ? running->exceptionFile : std::string();
}

void imxInstallImportCommands() {
  docSetToolEntry(ID_TOOL_IMPORT, [](CFvarTNGDoc& document, UINT) { imxdoc::RunImport(document, 0); });
  docSetToolEntry(ID_TOOL_IMPORT_DOCUMENT, [](CFvarTNGDoc& document, UINT) { imxdoc::RunImport(document, 1); });
}

void imxRemoveImportCommands() {
  docSetToolEntry(ID_TOOL_IMPORT, {});
  docSetToolEntry(ID_TOOL_IMPORT_DOCUMENT, {});
}
