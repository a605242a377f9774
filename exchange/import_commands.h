// File > Import (32781) and File > Import Document (32782): the textbase
// document's tool commands that the import installs. Both run
// imxdoc::RunImport: the files, the options dialog, the express options
// with exclusive access, and the run under its status dialog
// (exchange/import_run.h).
#pragma once

#include <string>

class CFvarTNGDoc;

namespace imxdoc {
// File > Import (docflag 0) and Import Document (1) on the document; 1
// when it ran.
int RunImport(CFvarTNGDoc& document, int docflag);
// The exception file of the import running on the document's textbase;
// empty when none runs or it writes none.
std::string GetImportExceptionFileName(const CFvarTNGDoc& document);
}  // namespace imxdoc

// Installs and removes the commands' entry points (textbase/tool_services.h).
void imxInstallImportCommands();
void imxRemoveImportCommands();
