// The hosted browser's switches and shared GL contexts, set before start.
#include "platform/framework/hosted_browser_setup.h"

#include <QCoreApplication>
#include <unistd.h>

namespace framework {

namespace {
// Builds the browser's switches from an environment variable and the effective user, and writes
// the variable back only when a switch had to be added.
constexpr char kSwitchesVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char kNoSandbox[] = "--no-sandbox";
}  // namespace

QByteArray HostedBrowserSwitches(const QByteArray& userSwitches, bool runningAsRoot) {
  const QByteArray trimmed = userSwitches.trimmed();
  if (!runningAsRoot) return trimmed;
  // Whole words are compared, so a longer switch that merely begins with the same text does not
  // count as naming it.
  for (const QByteArray& word : trimmed.split(' '))
    if (word == kNoSandbox) return trimmed;
  return trimmed.isEmpty() ? QByteArray(kNoSandbox) : trimmed + ' ' + kNoSandbox;
}

void PrepareHostedBrowser() {
  const QByteArray user = qgetenv(kSwitchesVariable);
  const QByteArray switches = HostedBrowserSwitches(user, geteuid() == 0);
  if (switches != user.trimmed()) qputenv(kSwitchesVariable, switches);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace framework
