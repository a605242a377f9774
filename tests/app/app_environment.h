// A private machine for one application test: fresh folders for the user's
// configuration root (registry and "Windows directory"), the machine's
// settings and the user's data folder, set through the environment, no
// session bus, and a machine registry that says the workstation is set up;
// and the program's context started on it.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

#include "app/app_context.h"
#include "tests/support/temp_dir.h"

class CDBCtx;
class CTextbaseDocBase;

namespace testing_support {

class AppEnvironment {
 public:
  // `setupVersion` 0 writes no machine registry (a machine never set up).
  explicit AppEnvironment(unsigned setupVersion = 420);
  ~AppEnvironment();

  std::string configFile(const std::string& name) const { return dir_.file("config/" + name); }
  std::string dataFile(const std::string& name) const { return dir_.file("data/" + name); }
  std::string file(const std::string& name) const { return dir_.file(name); }
  // The settings file as a fresh machine keeps it (bare "trellic.ini").
  std::string settingsFile() const { return configFile("trellic.ini"); }

 private:
  TempDir dir_;
  QByteArray saved_[4];
};

// The program's context as one start sets it up, current while it lives
// (what reads through the context, the consent gate among them, reads it).
class StartedContext {
 public:
  explicit StartedContext(const AppEnvironment& env);
  ~StartedContext();
  StartedContext(const StartedContext&) = delete;
  StartedContext& operator=(const StartedContext&) = delete;

  CAppContext ctx;

 private:
  CAppContext* saved_ = nullptr;
};

// What a textbase document does when it opens: opens the textbase of
// `path` in `dbctx` with the application's pending-open values and makes
// `document` the current one. A failure stays in the program's context for
// the application to report (the first one, as the engine keeps its
// errors).
bool OpenAsTextbaseDocument(CTextbaseDocBase& document, CDBCtx& dbctx, const QString& path);

}  // namespace testing_support
