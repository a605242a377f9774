// Help routing and the context help's hooks.
#include "app/help_route.h"

#include <QtGlobal>

namespace {

constexpr uint32_t kLastPageTopic = 100000;  // topics from here on have no page of their own

HelpTopicTable& Topics() {
  static HelpTopicTable table;
  return table;
}

HelpDispatcher& Dispatcher() {
  static HelpDispatcher dispatcher;
  return dispatcher;
}

}  // namespace

HelpCall fwRouteHelp(uint32_t data, unsigned command, uint16_t topic, bool compiledHelp, const QString& programDir) {
  HelpCall call;
  call.compiledHelp = compiledHelp;
  if (compiledHelp) {
    // A context request shows the help file's own first page.
    if (command == HELP_CONTEXT) return call;
    call.command = command == HELP_FINDER ? 0 : command;
    call.id = topic ? topic : data;
    return call;
  }
  call.target = programDir + QStringLiteral("/help/fvar.htm>NewWindow");
  call.id = topic ? topic : data;
  call.command = command;
  if (command == HELP_CONTEXT) {
    if (call.id < kLastPageTopic) {
      call.command = HELP_CONTEXTPOPUP;
    } else {
      call.id = 0;
    }
  } else if (command == HELP_FINDER) {
    call.command = HELP_CONTEXT;
  }
  return call;
}

void fwSetHelpServices(HelpTopicTable topics, HelpDispatcher dispatcher) {
  Topics() = std::move(topics);
  Dispatcher() = std::move(dispatcher);
}

uint16_t fwHelpTopicOfCommand(unsigned commandId) { return Topics() ? Topics()(commandId) : 0; }

void fwDispatchHelp(const HelpCall& call) {
  if (Dispatcher()) {
    Dispatcher()(call);
  } else {
    qWarning("Help %u/%u was asked for; there is no help window yet", call.command, call.id);
  }
}
