#include "tests/app/app_environment.h"

#include <QByteArray>
#include <QtGlobal>
#include <filesystem>

namespace testing_support {

namespace {

constexpr const char* kVariables[] = {"QUILLON_CONFIG_HOME", "QUILLON_MACHINE_CONFIG", "XDG_DATA_HOME"};

}  // namespace

AppEnvironment::AppEnvironment(unsigned setupVersion) {
  for (int i = 0; i < 3; ++i) saved_[i] = qgetenv(kVariables[i]);
  for (const char* folder : {"config", "machine", "data"}) std::filesystem::create_directories(dir_.file(folder));
  qputenv(kVariables[0], QByteArray::fromStdString(dir_.file("config")));
  qputenv(kVariables[1], QByteArray::fromStdString(dir_.file("machine")));
  qputenv(kVariables[2], QByteArray::fromStdString(dir_.file("data")));
  if (setupVersion) {
    writeFile(dir_.file("machine/machine-registry.txt"),
              "[SOFTWARE\\Trellic\\Trellic Archivon]\nswVersion=dword:" + std::to_string(setupVersion) + "\n");
  }
}

AppEnvironment::~AppEnvironment() {
  // Later tests write where the test program's own root is, not into a
  // removed folder.
  for (int i = 0; i < 3; ++i) qputenv(kVariables[i], saved_[i]);
}

}  // namespace testing_support
