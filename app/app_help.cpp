// CFvarTNGApp: help requests.
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/child_frame_view.h"
#include "app/frames/main_frame.h"
#include "platform/framework/view.h"
#include "app/help/context_help_mode.h"
#include "app/help_route.h"

uint16_t CFvarTNGApp::MapHelpId(uint32_t data) const {
  if (data < 0x10000 || data > 0x1FFFF) return 0;
  const uint16_t topic = fwHelpTopicOfCommand(data - 0x10000);
  // The active window may show a page of its own for the command.
  CMainFrame* main = GetMainFrame();
  const auto* frame = main ? dynamic_cast<CChildFrame*>(main->MDIGetActive()) : nullptr;
  const auto* view = frame ? dynamic_cast<const CChildFrameView*>(frame->GetActiveView()) : nullptr;
  return view && topic ? view->MapHelpTopic(topic) : topic;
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
