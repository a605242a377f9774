// The textbase's tools that other subsystems build: export and import
// (exchange), the dead-link and file checkers, structure editing, field
// reindexing, the object and annotation managers (administration, the
// designers, imaging), batch modify and delete, the list choosers, the
// thesaurus set-up and maintenance and the spelling set-up (editing). The
// document gives each tool command its enabling rule and hands the command
// to the entry point its subsystem installs here; until one is installed
// the command does nothing and is not offered (app/command_table.cpp).
#pragma once

#include <functional>
#include <string>

#include "platform/framework/types.h"

class CDBHeader;
class CFvarTNGDoc;

// The tool commands.
enum : UINT {
  ID_TOOL_IMPORT = 32781,
  ID_TOOL_IMPORT_DOCUMENT = 32782,
  ID_TOOL_EXPORT = 32783,
  ID_TOOL_DEFERRED_UPDATES = 32830,
  ID_TOOL_REINDEX_FIELD = 32831,
  ID_TOOL_EDIT_STRUCTURE = 32832,
  ID_TOOL_SUBSTITUTION_LISTS = 32834,
  ID_TOOL_VALIDATION_LISTS = 32835,
  ID_TOOL_MANAGE_ELEMENTS = 32836,
  ID_TOOL_MANAGE_ANNOTATIONS = 32837,
  ID_TOOL_VIEW_LOG = 32838,
  ID_TOOL_DELETE_LOG = 32839,
  ID_TOOL_TEXTBASE_INFO = 32853,
  ID_TOOL_BATCH_MODIFY = 32854,
  ID_TOOL_BATCH_DELETE = 32855,
  ID_TOOL_SHOW_ANNOTATIONS = 32873,
  ID_TOOL_SCALE_TO_GRAY = 32881,
  ID_TOOL_SPELL_SETUP = 32991,
  ID_TOOL_DEFERRED_UPDATES_2 = 33061,
  ID_TOOL_MAINTAIN_THESAURUS = 33068,
  ID_TOOL_SET_UP_THESAURUS = 33069,
  ID_TOOL_BROWSER_SOURCE = 33082,
  ID_TOOL_DEAD_LINKS = 59711,
  ID_TOOL_FILE_CHECKER = 59712,
};

// The entry point of one tool command; it runs the tool for the document.
using TOOLENTRY = std::function<void(CFvarTNGDoc& document, UINT command)>;
// Installs (or, with an empty entry, removes) the entry point of a command.
void docSetToolEntry(UINT command, TOOLENTRY entry);
// Runs the command's entry point: false when none is installed.
bool docRunToolEntry(CFvarTNGDoc& document, UINT command);

// The spelling set-up dialog (CSpellCheckSetupDlg) over a header's
// spelling settings, which it edits in place: IDOK, or IDCANCEL after it
// put back the settings it started with.
using SPELLINGSETUPDIALOG = std::function<int(CDBHeader& header)>;
void docSetSpellingSetupDialog(SPELLINGSETUPDIALOG dialog);

// The external log viewer: "Tallyscope" in the program's folder.
std::string docLogViewerPath();
