// Help requests: a help target (the start page, optionally followed by ">"
// and the name of the window to show it in), a help command and an id
// become one address, "<page>#<request>[>>wnd=<window>]", which the help
// window shows. The program's target is its folder followed by
// "/help/fvar.htm>NewWindow"; the pages themselves are compiled into the
// program (help_topic_window.h).
#pragma once

#include <QString>
#include <cstdint>

class CWnd;

// Help commands.
enum : int {
  HH_DISPLAY_TOPIC = 0,   // the default topic
  HH_DISPLAY_TOC = 1,     // the table of contents
  HH_DISPLAY_INDEX = 2,   // the index
  HH_DISPLAY_SEARCH = 3,  // the search page
  HH_HELP_CONTEXT = 15,   // the topic of the id
};

// The parts of an address.
struct HelpAddress {
  QString page;     // the start page's path
  QString request;  // "<id=4100", "<cmd=toc", ...; empty when none
  QString window;   // the window name after ">>wnd="; empty when none
};

// The address of a request, empty when the command asks for nothing: an
// empty target, command 15 with id 0, or a command not listed above.
QString fwHelpAddress(const QString& target, int command, uint32_t id);
HelpAddress fwParseHelpAddress(const QString& address);

// The help dispatcher: shows the request in the help window, whose caption
// and icon follow `owner` (or the active window when null). Answers 1, also
// when nothing could be shown.
int fwShowHelpTarget(CWnd* owner, const QString& target, int command, uint32_t id);
// Shows the request: 0 for an empty target or an unknown command, 1 for
// command 15 with id 0 (nothing shown), else fwShowHelpUrl's answer.
int fwShowBrowserHelp(const QString& target, int command, uint32_t id);
// Shows an address in the help window: 1, or 0 when its page is not one of
// the program's.
int fwShowHelpUrl(const QString& address);
// Closes the help window (at the end of the run).
void fwCloseHelpWindows();
