// Page scripts run outside a browser: a QJSEngine whose window.external
// reaches the automation objects through the same bridge and the same page
// side (":/pages/bridge.js") as a hosted page, so a page's rule scripts run
// here as they do in its window.
#pragma once

#include <QJSEngine>
#include <QObject>
#include <QString>
#include <memory>

#include "automation/script_bridge.h"

class CPageScriptHost {
 public:
  // `external` is the page's window.external.
  explicit CPageScriptHost(QObject* external);
  ~CPageScriptHost();

  // Runs a script (a resource path such as ":/pages/thesaurus/utils.js", or
  // source text with a name for its messages); false with the error's text
  // in LastError() when it raised one.
  bool Load(const QString& resource);
  QJSValue Evaluate(const QString& source, const QString& name = QStringLiteral("script"));
  const QString& LastError() const { return m_lastError; }

  QJSEngine& Engine() { return m_engine; }
  CScriptBridge& Bridge() { return *m_bridge; }

 private:
  QJSEngine m_engine;
  std::unique_ptr<CScriptBridge> m_bridge;
  std::unique_ptr<CBridgeTransport> m_transport;
  QString m_lastError;
};
