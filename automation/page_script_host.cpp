// The script engine host of page scripts.
#include "automation/page_script_host.h"

#include <QFile>
#include <QJsonObject>

#include "automation/bridge_page.h"

// Builds a script engine that stands in for a browser page. The global object doubles as window
// and the transport is in place before the bridge script, which needs them, is loaded. Load reads
// a resource and runs it through Evaluate, whose error text decides Load's result.
CPageScriptHost::CPageScriptHost(QObject* external)
    : m_bridge(std::make_unique<CScriptBridge>(external)), m_transport(std::make_unique<CBridgeTransport>(*m_bridge)) {
  // Outside a browser a page has its store, and no dialogs.
  m_bridge->SetExtension([](const QString& kind, const QJsonObject& request) {
    return kind == QLatin1String("store") ? scrPageStore(request) : QJsonValue(QJsonValue::Null);
  });
  QJSValue global = m_engine.globalObject();
  global.setProperty(QStringLiteral("window"), global);
  global.setProperty(QStringLiteral("__quillonTransport"),
                     m_engine.newQObject(m_transport.get()));
  // The unique_ptr owns the transport; without this the engine's garbage collector might delete it
  // too.
  QJSEngine::setObjectOwnership(m_transport.get(), QJSEngine::CppOwnership);
  m_engine.installExtensions(QJSEngine::ConsoleExtension);
  Load(QStringLiteral(":/pages/bridge.js"));
}

CPageScriptHost::~CPageScriptHost() = default;

bool CPageScriptHost::Load(const QString& resource) {
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly)) {
    m_lastError = QStringLiteral("No script ") + resource;
    return false;
  }
  Evaluate(QString::fromUtf8(file.readAll()), resource);
  return m_lastError.isEmpty();
}

QJSValue CPageScriptHost::Evaluate(const QString& source, const QString& name) {
  QStringList trace;
  // The trace is filled only when the script throws, which tells a raised error from a script that
  // merely returns an Error object.
  const QJSValue result = m_engine.evaluate(source, name, 1, &trace);
  m_lastError.clear();
  if (!trace.isEmpty()) m_lastError = result.toString() + QStringLiteral(" at ") + trace.join(QStringLiteral(", "));
  return result;
}
