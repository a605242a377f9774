// Program and configuration folders.
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/config_root.h"

namespace platform {

// Finds the program's folder through Qt, or the current directory before an application object
// exists, and converts the configuration root.
QString programDir() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QDir::currentPath();
}

QString configRoot() { return QString::fromStdString(configRootDir()); }

}  // namespace platform
