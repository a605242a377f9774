// Scripts run against a window.external as pages run them (the page
// script host of automation/script_host.h), for tests whose files also see
// the form script host's declarations, whose class has the same name.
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
