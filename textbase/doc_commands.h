// The document's commands and services that the subsystems above it
// define: output's printing and write commands, mail's Send Report as Mail,
// administration's part of File > New. Each subsystem keeps its handlers
// in its own folder, under the names the commands have; the composition
// (program/) registers them here as the program starts. The document's
// command routing looks here before its own message map, and the document
// calls the services where its own work needs theirs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/framework/types.h"

class CCmdUI;
struct CCmdHandlerInfo;
class CFvarTNGDoc;
class CPersistentViewHelper;
class CRefreshSetsPrinter;
class CView;
struct DBEDIT;

// A command's handler and its enabling rule.
using DOCCOMMAND = std::function<void(CFvarTNGDoc& document, UINT command)>;
using DOCCOMMANDUI = std::function<void(CFvarTNGDoc& document, CCmdUI* cmdUI)>;

// Registers the handler of commands first to last and their enabling rule
// (an empty rule leaves the enabling to the framework, as a message map
// without one does); an empty handler takes the commands away again.
void docSetCommand(UINT first, UINT last, DOCCOMMAND run, DOCCOMMANDUI update = {});

// The document's routing of a registered command (the framework's
// OnCmdMsg contract): false when none is registered for it.
bool docRouteCommand(CFvarTNGDoc& document, UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info);

// What the document asks of the subsystems above it; a service left empty
// answers as if the subsystem had nothing to do.
struct DOCSERVICES {
  // Output: stops the running write job, with `confirm` asking first: 1
  // stopped, 0 the user declined, -1 no write job runs.
  std::function<int(CFvarTNGDoc& document, bool confirm)> stopWriting;
  // Output: one idle slice of the document's windows; true when they want
  // another.
  std::function<bool(CFvarTNGDoc& document)> idleWork;
  // Output: the view helper of a window of the document (the form
  // windows', the write and print windows'); null for one without.
  std::function<CPersistentViewHelper*(CView* view)> viewHelperOf;
  // Output: the printer of Refresh Sets' refreshed sets on the printing
  // window made for them; null when `view` is none.
  std::function<std::unique_ptr<CRefreshSetsPrinter>(CView* view)> refreshedSetsPrinter;
  // Administration: File > New's part of the document (the structure of the
  // new textbase, then its files).
  std::function<std::unique_ptr<DBEDIT>(CFvarTNGDoc& document, const std::string& server, int32_t databaseId,
                                        bool definitionFile)>
      defineNewTextbase;
  std::function<int16_t(CFvarTNGDoc& document, DBEDIT& request)> createTextbaseFiles;
};
// The one table, filled by the subsystems' installers.
DOCSERVICES& docServices();
