// What the hosted browser (Qt WebEngine) needs before the application
// object is made: the GL contexts it shares, and, run as root, its switch
// to start without the sandbox (Chromium refuses root otherwise, and its
// refusal ends the whole process). Called by the program's start and by the
// tests' main alike, before the QApplication.
#pragma once

#include <QByteArray>

namespace framework {

// The browser's command-line switches: the user's own, with "--no-sandbox"
// added after them when running as root and they do not name it already.
QByteArray HostedBrowserSwitches(const QByteArray& userSwitches, bool runningAsRoot);

// Sets QTWEBENGINE_CHROMIUM_FLAGS from HostedBrowserSwitches for this
// process (root: geteuid() == 0) and shares the GL contexts. Must run
// before the QApplication is made; later calls change nothing the browser
// reads.
void PrepareHostedBrowser();

}  // namespace framework
