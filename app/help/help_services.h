// The context help behind the application's help routing (help_route.h):
// the help-topic table and the help window, installed while the
// application object lives.
#pragma once

// Installs the topic table and the help window as the routing's services.
void fwInstallContextHelp();
// Removes them and closes the help window.
void fwRemoveContextHelp();
