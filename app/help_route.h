// Where a help request goes: the routing decision of the application's
// WinHelp, kept apart from the help window that shows the page (the context
// help of the next issues installs that window and the topic table).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

// Help commands.
enum : unsigned {
  HELP_CONTEXT = 0x1,      // show a topic by its number
  HELP_FINDER = 0xB,       // the help finder
  HELP_CONTEXTPOPUP = 0xF, // a topic, with the program's own help pages
};

// One request as the help window receives it.
struct HelpCall {
  bool compiledHelp = false;  // the compiled help file (the HtmlHelp option), else the program's pages
  QString target;             // the pages' start: the program folder's help/fvar.htm, in a new window
  unsigned command = 0;
  uint32_t id = 0;            // the topic, or the request's own data
};

// Routes a request: `data` as the caller gave it, `topic` as MapHelpId
// mapped it (0: unmapped), `compiledHelp` the HtmlHelp option.
HelpCall fwRouteHelp(uint32_t data, unsigned command, uint16_t topic, bool compiledHelp, const QString& programDir);

// The help topic of a command id (the help-topic table); 0 for none.
using HelpTopicTable = std::function<uint16_t(unsigned commandId)>;
// Shows a routed request.
using HelpDispatcher = std::function<void(const HelpCall& call)>;
// Installs the context help's table and window; empty functions remove them.
void fwSetHelpServices(HelpTopicTable topics, HelpDispatcher dispatcher);
uint16_t fwHelpTopicOfCommand(unsigned commandId);
void fwDispatchHelp(const HelpCall& call);
