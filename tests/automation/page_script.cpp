/*
 * Keeps one script host for the object's lifetime, so successive runs share it.
 */
#include "tests/automation/page_script.h"

#include "automation/page_script_host.h"

struct PageScript::Host {
  explicit Host(QObject* external) : host(external) {}
  CPageScriptHost host;
};

PageScript::PageScript(QObject* external) : m_host(std::make_unique<Host>(external)) {}

// Defaulted here because unique_ptr needs the complete Host to delete it.
PageScript::~PageScript() = default;

std::string PageScript::Run(const QString& code, std::string& error) {
  const QJSValue value = m_host->host.Evaluate(code);
  // Read only after Evaluate, to pick up this run's error.
  error = m_host->host.LastError().toStdString();
  return value.toString().toStdString();
}
