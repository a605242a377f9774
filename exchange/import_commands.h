// File > Import (32781) and File > Import Document (32782): the textbase
// document's tool commands that the import installs. Both run
// CFvarTNGDoc::RunImport (defined here): the files, the options dialog,
// the express options with exclusive access, and the run under its status
// dialog (exchange/import_run.h).
#pragma once

class CFvarTNGDoc;

// Installs and removes the commands' entry points (textbase/tool_services.h).
void imxInstallImportCommands();
void imxRemoveImportCommands();
