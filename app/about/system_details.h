// The computer-and-user text of About this Computer User (and of the
// textbase information window): a summary (version, date, authentication),
// the program's paths with the whole of quillon.ini, and the system details
// of this machine (names, operating system and Qt, folders, memory, disk,
// environment, code set). Lines end in CR LF.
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
// Computer and user, the operating system, folders, memory, free disk
// space, PATH and TMPDIR, the server of the textbase (when it has one) and
// the code set.
void fwAppendSystemDetails(CAppContext& ctx, CDBCtx* dbctx, std::string& text);

// The operating system as one line: "<distribution> (Kernel <version>) Qt
// <version>", or "<kernel type> <kernel version>" when the distribution is
// not known.
std::string fwOperatingSystemText();
// String 16648 "%s MB Free" with the free space of the configuration
// root's disk (the original's Windows directory).
std::string fwFreeDiskSpaceText(const CAppContext& ctx);
