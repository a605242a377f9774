// Rich text: twips and document pixels.
#include "platform/richtext/rtf_units.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace richtext {

qreal documentDpi() {
  // The same resolution Qt's document layout takes for its own pixels.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->logicalDotsPerInchY();
  return 96;
}

qreal twipsToPixels(int twips) { return twips * documentDpi() / 1440.0; }

int pixelsToTwips(qreal pixels) {
  // A length no page has (about 700 inches) or no number at all is not kept.
  constexpr qreal kLimit = 1000000;
  const qreal twips = pixels * 1440.0 / documentDpi();
  if (!std::isfinite(twips)) return 0;
  return static_cast<int>(std::lround(std::clamp(twips, -kLimit, kLimit)));
}

}  // namespace richtext
