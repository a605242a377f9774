// File > Export (32783), the textbase document's tool command that the
// export installs: Save As, the options, the run under its status dialog
// and the result.
#pragma once

class CFvarTNGDoc;

// Runs File > Export on the document.
void imxExportDocument(CFvarTNGDoc& document);

// Installs and removes the command's entry point (textbase/tool_services.h).
void imxInstallExportCommand();
void imxRemoveExportCommand();
