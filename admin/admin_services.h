// What textbase administration gives the rest of the program beside its
// commands: the dialogs other subsystems run by dialog code.
#pragma once

class CDBHeader;

// Installs the field choice (codes 4015, 4776) and the element browser
// (4761) as the dialogs of their codes (fwSetEngineDialogProc), and the
// entry points of Edit Textbase Structure (32832) and Rebuild a Field
// Index (32831) (docSetToolEntry), and the sort-key names of the
// definition dump (frmSetSortKeyNamer).
void admInstallDialogs();

// The header of the current document's textbase, which the dialogs run by
// code work on; null when no textbase is open.
CDBHeader* admCurrentHeader();
