// Form boxes: the connector-button metrics.
#include "forms/connector_metrics.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <string>

#include "app/app_context.h"
#include "engine/strings.h"

namespace {

// Sizes the connector buttons from the system's general font and keeps the result in three
// globals. Each getter first calls frmComputeConnectorButtonMetrics(false), which returns at once
// while a margin other than 0 is stored, so callers need no set-up order.
std::string Word(uint16_t id) {
  std::string text;
  if (g_engineCtx) wuLoadString(*g_engineCtx, text, id);
  return text;
}

}  // namespace

const uint16_t g_qbeConnectorCaptionIds[3] = {32768, 32769, 32770};
int g_qbeConnectorMargin = 0;
int g_qbeConnectorHeight = 0;
int g_qbeConnectorWidth = 0;

void frmComputeConnectorButtonMetrics(bool force) {
  // QFontMetrics needs a running QGuiApplication; without one the globals keep what they hold, 0
  // at first.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (g_qbeConnectorMargin != 0 && !force) return;
  const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  const int line = metrics.height() + std::max(0, metrics.leading());
  // A line height of 17 gives margin 4 and button height 17 + 2 * 4 = 25.
  g_qbeConnectorMargin = line / 4;
  g_qbeConnectorHeight = line + 2 * g_qbeConnectorMargin;
  int widest = 0;
  for (uint16_t id : g_qbeConnectorCaptionIds) {
    const std::string word = Word(id);
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(word).left(50)));
  }
  g_qbeConnectorWidth = widest + 2 * g_qbeConnectorMargin + 2;
}

int docGetConnectorButtonHeight() {
  frmComputeConnectorButtonMetrics(false);
  return g_qbeConnectorHeight;
}

int docGetConnectorButtonMargin() {
  frmComputeConnectorButtonMetrics(false);
  return g_qbeConnectorMargin;
}

int docGetConnectorButtonWidth() {
  frmComputeConnectorButtonMetrics(false);
  return g_qbeConnectorWidth;
}
