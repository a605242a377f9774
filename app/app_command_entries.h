// The application's commands that a subsystem above the application carries
// out: the textbase manager's (check, analyze, dump, load, recover, copy,
// rename, delete, clear record locks, the check report and the states dump).
// The application gives each its enabling rule and hands the command to the
// entry point installed here; until one is installed the command does
// nothing (the composition installs them all at start-up).
#pragma once

#include <functional>

#include "platform/framework/types.h"

class CFvarTNGApp;
class CTextbaseDocBase;

using APPCOMMANDENTRY = std::function<void(CFvarTNGApp& app, UINT command)>;
// Installs (or, with an empty entry, removes) the entry point of a command.
void fwSetAppCommandEntry(UINT command, APPCOMMANDENTRY entry);
// Runs the command's entry point: false when none is installed.
bool fwRunAppCommandEntry(CFvarTNGApp& app, UINT command);

// The user-file upgrade run after every open of a textbase document
// (CFvarTNGApp::UpgradeUserFiles); administration installs it.
using USERFILEUPGRADER = std::function<void(CFvarTNGApp& app, CTextbaseDocBase& document)>;
void fwSetUserFileUpgrader(USERFILEUPGRADER upgrader);
void fwRunUserFileUpgrader(CFvarTNGApp& app, CTextbaseDocBase& document);
