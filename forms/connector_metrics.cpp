// Form boxes: the connector-button metrics.
#include "forms/connector_metrics.h"

#include <QApplication>
#include <QFontMetrics>
#include <algorithm>

int g_qbeConnectorMargin = 0;
int g_qbeConnectorHeight = 0;

namespace {

void Measure() {
  if (g_qbeConnectorHeight != 0) return;
  const QFontMetrics metrics(QApplication::font());
  const int line = metrics.height() + std::max(0, metrics.leading());
  g_qbeConnectorMargin = line / 4;
  g_qbeConnectorHeight = line + 2 * g_qbeConnectorMargin;
}

}  // namespace

int docGetConnectorButtonHeight() {
  Measure();
  return g_qbeConnectorHeight;
}

int docGetConnectorButtonMargin() {
  Measure();
  return g_qbeConnectorMargin;
}
