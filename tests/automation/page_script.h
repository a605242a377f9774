// Scripts run against a window.external as pages run them (the page
// script host of automation/page_script_host.h), answering plain text for
// the tests' comparisons.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

class PageScript {
 public:
  explicit PageScript(QObject* external);
  ~PageScript();
  // The script's result as text; `error` gets what it raised ("" when
  // nothing).
  std::string Run(const QString& code, std::string& error);

 private:
  struct Host;
  std::unique_ptr<Host> m_host;
};
