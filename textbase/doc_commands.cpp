// The registry of the document's commands and services that subsystems
// above it define (textbase/doc_commands.h).
#include "textbase/doc_commands.h"

#include <cassert>
#include <map>

#include "platform/framework/cmd_target.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/message_map.h"
#include "textbase/textbase_doc.h"

namespace {

// Keeps command handlers by id range and routes the document's commands to them. docSetCommand
// fills or empties the table, and docRouteCommand uses Find to run a handler, apply its enabling
// rule or just name the target. Ranges must not overlap, since Find looks only at the nearest one
// starting at or below the id.
struct Registered {
  UINT last;
  DOCCOMMAND run;
  DOCCOMMANDUI update;
};

// By first command.
std::map<UINT, Registered>& Commands() {
  static std::map<UINT, Registered> commands;
  return commands;
}

const Registered* Find(UINT id) {
  const auto& commands = Commands();
  // With ranges 10-20 and 30-35, id 25 finds 30, steps back to 10-20 and fails on its end; id 32
  // steps back from the map's end to 30-35.
  auto it = commands.upper_bound(id);
  if (it == commands.begin()) return nullptr;
  --it;
  return id <= it->second.last ? &it->second : nullptr;
}

}  // namespace

void docSetCommand(UINT first, UINT last, DOCCOMMAND run, DOCCOMMANDUI update) {
  if (run)
    Commands()[first] = {last, std::move(run), std::move(update)};
  else
    Commands().erase(first);
}

bool docRouteCommand(CFvarTNGDoc& document, UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) {
  const Registered* command = Find(id);
  if (!command) return false;
  if (code == CN_UPDATE_COMMAND_UI) {
    if (!command->update) return false;
    if (info) {
      info->target = &document;
      return true;
    }
    assert(cmdUI);
    // Cleared first, so that a true value afterwards can only come from the rule, which thereby
    // passes the command on.
    cmdUI->m_bContinueRouting = false;
    command->update(document, cmdUI);
    const bool passedOn = cmdUI->m_bContinueRouting;
    cmdUI->m_bContinueRouting = false;
    return !passedOn;
  }
  if (code != CN_COMMAND) return false;
  if (info) {
    info->target = &document;
    return true;
  }
  command->run(document, id);
  return true;
}

DOCSERVICES& docServices() {
  static DOCSERVICES services;
  return services;
}
