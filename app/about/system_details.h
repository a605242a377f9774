// The computer-and-user text of About this Computer User (and of the
// textbase information window): a summary (version, date), the program's
// paths with the whole of quillon.ini, and the system details of this
// machine as Linux reports them (names, operating system and Qt, the
// configuration folder, memory and swap from the kernel, the free space of
// the user's file folder, environment, code set). Lines end in CR LF.
#pragma once

#include <string>

class CAppContext;
class CDBCtx;

// The version line, the date and time, the authentication and, with
// document filters, the import-filter line.
void fwAppendSystemSummary(CAppContext& ctx, CDBCtx* dbctx, std::string& text);
// The program folder, the settings file and the contents of quillon.ini
// (or a line saying there is none).
void fwAppendSystemPaths(CAppContext& ctx, std::string& text);
// Computer and user, the operating system, the configuration folder,
// memory and swap, free disk space, PATH and TMPDIR and the code set.
void fwAppendSystemDetails(CAppContext& ctx, CDBCtx* dbctx, std::string& text);

// The operating system as one line: "<distribution> (Kernel <version>) Qt
// <version>", or "<kernel type> <kernel version>" when the distribution is
// not known.
std::string fwOperatingSystemText();
// String 16648 "%s MB Free" with the free space of the disk of the user's
// file folder (the configuration root's while there is none).
std::string fwFreeDiskSpaceText(const CAppContext& ctx);
