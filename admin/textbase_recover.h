// Recover Textbase (33056): a damaged textbase dumped as far as it can be
// read, renamed aside, made again under its own name from its structure
// (lists, elements, passwords, security and the user file copied), and the
// dump loaded back into it, every record under its number.
#pragma once

#include <string>

class CDBCtx;
class CFvarTNGApp;

// The name the damaged textbase goes aside under: its name (cut to 257
// characters) with the first number from 1 on for which neither a textbase
// nor an INI file of that name is in the folder.
std::string admRecoverAsideName(CDBCtx& dbctx, const std::string& folder, const std::string& name);

// The command.
void admOnRecoverTextbase(CFvarTNGApp& app);
