// Program and configuration folders.
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform {

QString programDir() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QDir::currentPath();
}

QString configRoot() {
  QString root = qEnvironmentVariable("QUILLON_CONFIG_HOME");
  if (root.isEmpty())
    root = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/trellic";
  QDir().mkpath(root);
  return root;
}

}  // namespace platform
