// The installation of the textbase manager's commands.
#include "admin/maintenance_commands.h"

#include "admin/debug_dumps.h"
#include "admin/textbase_analyze.h"
#include "admin/textbase_check.h"
#include "admin/textbase_dump.h"
#include "admin/textbase_files.h"
#include "admin/textbase_recover.h"
#include "admin/textbase_states.h"
#include "admin/textbase_upgrade.h"
#include "app/app_command_entries.h"
#include "app/application.h"
#include "textbase/textbase_doc.h"
#include "textbase/admin_services.h"

namespace {

// Connects command ids to the functions that carry them out, through one table that both
// installing and removing walk. Installing also sets the index mode prompt and the user file
// upgrader, and removing replaces all of these with empty functions.
enum : UINT {
  ID_CHECK_TEXTBASE = 32980,
  ID_VIEW_CHECK_REPORT = 32846,
  ID_DUMP_TEXTBASE = 32843,
  ID_LOAD_TEXTBASE = 32844,
  ID_RENAME_TEXTBASE = 32772,
  ID_DELETE_TEXTBASE = 32773,
  ID_COPY_TEXTBASE = 32861,
  ID_CLEAR_RECORD_LOCKS = 33217,
  ID_ANALYZE_TEXTBASE = 33216,
  ID_RECOVER_TEXTBASE = 33056,
  ID_DUMP_TEXTBASE_STATES = 32860,
  ID_UPGRADE_TEXTBASE = 32774,
  ID_DUMP_TEXTBASE_FILES = 32859,
  ID_UNDOCUMENTED_SQL_FUNCTION = 33214,
  ID_LIST_TEXTBASES = 33228,
};

// A plain function pointer keeps the table constexpr; a lambda fits in it only if it captures
// nothing.
struct Entry {
  UINT command;
  void (*run)(CFvarTNGApp& app);
};

constexpr Entry kEntries[] = {
    {ID_CHECK_TEXTBASE, admOnCheckTextbase},
    {ID_VIEW_CHECK_REPORT, admOnViewCheckReport},
    {ID_DUMP_TEXTBASE, admOnDumpTextbase},
    {ID_LOAD_TEXTBASE, admOnLoadNewTextbase},
    {ID_RENAME_TEXTBASE, admOnRenameTextbase},
    {ID_DELETE_TEXTBASE, admOnDeleteTextbase},
    {ID_COPY_TEXTBASE, admOnCopyTextbase},
    {ID_CLEAR_RECORD_LOCKS, admOnClearRecordLocks},
    {ID_ANALYZE_TEXTBASE, admOnAnalyzeTextbase},
    {ID_RECOVER_TEXTBASE, admOnRecoverTextbase},
    {ID_DUMP_TEXTBASE_STATES, admOnDumpTextbaseStates},
    {ID_UPGRADE_TEXTBASE, admOnUpgradeTextbase},
    {ID_DUMP_TEXTBASE_FILES, admDumpTextbaseFiles},
    // CFvarTNGDoc::RunUndocumentedSQLFunction, on the current textbase.
    {ID_UNDOCUMENTED_SQL_FUNCTION,
     [](CFvarTNGApp& app) {
       // With no current document, or one of another class, the cast gives null and the command
       // does nothing.
       if (auto* document = dynamic_cast<CFvarTNGDoc*>(app.GetCurrentDocument()))
         admRunUndocumentedSQLFunction(*document);
     }},
    {ID_LIST_TEXTBASES, admOnListTextbases},
};

}  // namespace

void admInstallMaintenanceCommands() {
  for (const Entry& entry : kEntries)
    fwSetAppCommandEntry(entry.command, [run = entry.run](CFvarTNGApp& app, UINT) { run(app); });
  docSetIndexModePrompt(admPromptIndexMode);
  fwSetUserFileUpgrader(admUpgradeUserFiles);
}

// Must undo whatever admInstallMaintenanceCommands sets. A new table row is covered by the loop,
// but a new hook needs its own line here.
void admRemoveMaintenanceCommands() {
  for (const Entry& entry : kEntries) fwSetAppCommandEntry(entry.command, {});
  docSetIndexModePrompt({});
  fwSetUserFileUpgrader({});
}
