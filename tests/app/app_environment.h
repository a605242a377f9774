// A private machine for one application test: fresh folders for the user's
// configuration root (registry and "Windows directory"), the machine's
// settings and the user's data folder, set through the environment, and a
// machine registry that says the workstation is set up.
#pragma once

#include <QByteArray>
#include <string>

#include "tests/support/temp_dir.h"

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
  QByteArray saved_[3];
};

}  // namespace testing_support
