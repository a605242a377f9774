// Administration's services: the dialogs run by code.
#include "admin/admin_services.h"

#include "admin/textbase_creation_dlg.h"
#include "admin/textbase_info.h"

#include "admin/apply_structure.h"
#include "admin/dead_links.h"
#include "admin/structure_edit_dlg.h"
#include "textbase/doc_commands.h"
#include "textbase/tool_services.h"

#include "admin/browse_elements_dlg.h"
#include "admin/field_choice_dlg.h"
#include "admin/password_prompt.h"
#include "admin/textbase_creation.h"
#include "app/application.h"
#include "app/dialogs/engine_dialogs.h"
#include "app/textbase_doc_base.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/structure_edit.h"
#include "forms/persistent_view_helper.h"
#include "textbase/creation_services.h"
#include "textbase/sort/sort_order_text.h"

// Hands administration's functions to the places from which other subsystems reach them: dialog
// procedures under a dialog code, tool entries under a command id, and function slots in the
// document services and the definition dump. Callers there run whatever is installed, so this has
// to come before the first of those dialogs or commands is used. Rebuilding and dumping a field
// share one dialog procedure.
void admInstallDialogs() {
  fwSetEngineDialogProc(DLGCODE_REBUILD_FIELD, admFieldChoiceDlgProc);
  fwSetEngineDialogProc(DLGCODE_DUMP_FIELD, admFieldChoiceDlgProc);
  fwSetEngineDialogProc(DLGCODE_BROWSE_ELEMENTS, admBrowseElementsDlgProc);
  docSetToolEntry(ID_TOOL_EDIT_STRUCTURE, [](CFvarTNGDoc& document, UINT) { admEditTextbaseStructure(document); });
  docSetToolEntry(ID_TOOL_REINDEX_FIELD, [](CFvarTNGDoc& document, UINT) { admRebuildFieldIndex(document); });
  admInstallLinkCheckers();
  admInstallPasswordPrompts();
  docSetDefinitionFileMaker(admMakeFromDefinitionFile);
  docServices().defineNewTextbase = admindoc::DefineNewTextbase;
  docServices().createTextbaseFiles = admindoc::CreateTextbaseFiles;
  admInstallValidationDescriber();
  frmSetSortKeyNamer([](CDBHeader& header, const SORTFLDID& key) {
    std::string name;
    admFormatSortKeyName(header, key, name);
    return name;
  });
}

// Each step from application to document to database context is checked, so a program without a
// document answers null instead of failing. Nothing is cached: the header is looked up afresh at
// each call.
CDBHeader* admCurrentHeader() {
  CFvarTNGApp* app = fwGetApp();
  CTextbaseDocBase* document = app ? app->GetCurrentDocument() : nullptr;
  CDBCtx* db = document ? document->GetDBCtx() : nullptr;
  return db ? db->engPrimaryDBh() : nullptr;
}
