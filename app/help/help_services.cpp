// The context help behind the application's help routing.
#include "app/help/help_services.h"

#include "app/app_context.h"
#include "app/help/help_request.h"
#include "app/help/help_topics.h"
#include "app/help_route.h"
#include "platform/framework/win_app.h"

namespace {

// A routed request goes to the help window with the main window as its
// owner. Requests meant for the compiled help file show the same pages:
// the program has no viewer of its own for that file.
void ShowRoutedHelp(const HelpCall& call) {
  QString target = call.target;
  if (call.compiledHelp && g_engineCtx)
    target = QString::fromStdString(g_engineCtx->programDir) + QStringLiteral("/help/fvar.htm>NewWindow");
  fwShowHelpTarget(AfxGetMainWnd(), target, static_cast<int>(call.command), call.id);
}

}  // namespace

void fwInstallContextHelp() {
  fwSetHelpServices([](unsigned commandId) { return static_cast<uint16_t>(fwCommandHelpTopic(commandId)); },
                    ShowRoutedHelp);
}

void fwRemoveContextHelp() {
  fwSetHelpServices({}, {});
  fwCloseHelpWindows();
}
