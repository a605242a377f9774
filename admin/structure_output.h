// What the structure dialog writes out of the edited header: the password
// section of the printed structure (admPrintPasswords, which Print
// Structure writes after the structure itself), and Export Structure, the
// structure definition file (.cbb) that a new textbase can be made from.
//
// Passwords are kept as hashes only: the print-out writes "********" for a
// master password and names an access password by its number.
#pragma once

#include <string>

#include "engine/header.h"
#include "engine/security.h"

class CAppContext;
class CTX;
class CWnd;
struct tagTFILE;

// The password section (the master password, the access passwords with
// their rights, field settings and, with an Access Control field, their
// record-level settings, then the silent password), written with txtfPutS.
void admPrintPasswords(CTX& ctx, CDBHeader& header, tagTFILE* file);
// One password's lines: its rights and its setting of every field.
// `name` empty: the silent password.
void admPrintPasswordEntry(CTX& ctx, const CDBHeader& header, const FLDPASSWD& password, const std::string& name,
                           tagTFILE* file);
// One password's record-level lines; nothing when its group names no
// class.
void admPrintRecordAccess(CTX& ctx, CDBHeader& header, const AccCtrlGroup& group, tagTFILE* file);

// Print Structure: a text print job (nothing when the print dialog is
// cancelled) with "Textbase Structure", the structure form of the
// information text of the edited header (changes not yet applied
// included) and the password section. A full disk is reported; the job
// ends in every case. False when nothing was printed.
bool admPrintStructure(CAppContext& ctx, CWnd* owner, CDBHeader& header);

// Export Structure: asks for the file (family 12316, Save As), writes the
// header's definition (dbBackup) and says so (16759). False when cancelled
// or failed (the engine's error reported). The structure edit's marks on
// the field entries are left out of the file (and kept in the header).
bool admExportStructure(CTX& ctx, CWnd* owner, CDBHeader& header);
