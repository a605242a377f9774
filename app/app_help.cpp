// CFvarTNGApp: help requests.
#include "app/application.h"
#include "app/help/context_help_mode.h"
#include "app/help_route.h"

uint16_t CFvarTNGApp::MapHelpId(uint32_t data) const {
  if (data < 0x10000 || data > 0x1FFFF) return 0;
  return fwHelpTopicOfCommand(data - 0x10000);
}

void CFvarTNGApp::WinHelp(uint32_t data, unsigned command) {
  fwDispatchHelp(fwRouteHelp(data, command, MapHelpId(data), m_ctx.appOptions->HtmlHelp != 0,
                             QString::fromStdString(m_ctx.programDir)));
}

void CFvarTNGApp::WinHelp(UINT helpId) { WinHelp(helpId, HELP_CONTEXT); }

void CFvarTNGApp::ShowHelp(uint16_t topic) { WinHelp(topic, HELP_CONTEXT); }

// Help > Help Topics (F1): the contents.
void CFvarTNGApp::OnHelpFinder() { WinHelp(0, HELP_FINDER); }

// Context Help (Shift+F1): help on whatever is clicked next.
void CFvarTNGApp::OnContextHelp() {
  fwStartContextHelp([this](uint32_t data) { WinHelp(data, HELP_CONTEXT); });
}
