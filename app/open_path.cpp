// Paths refused before a textbase is opened.
#include "app/open_path.h"

#include <QFileInfo>

uint16_t fwTextbasePathRefusal(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return 0;
  if (info.isDir()) return IDS_OPEN_FOLDER;
  // The engine reads its own files, .cba ones; anything else named as it
  // stands is no textbase.
  if (info.suffix().compare(QLatin1String("cba"), Qt::CaseInsensitive) != 0) return IDS_OPEN_NOT_TEXTBASE;
  return 0;
}
