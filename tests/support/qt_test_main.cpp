// Test main for tests with windows: Qt's offscreen platform, a fixed font DPI
// so metrics are the same on every machine, and a private configuration root
// so no test reads or writes the real user's settings; the build's strings
// when CTest does not name them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/framework/hosted_browser_setup.h"
#include "platform/framework/wnd.h"
#include "tests/support/temp_dir.h"

namespace {

bool IsDeathTestChild(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen screen is 800 x 600; a test program that places windows
  // as on a user's screen names another size in QUILLON_TEST_SCREEN
  // ("1024x768"), which takes effect below once the root folder is made.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_FONT_DPI", "96");
  qputenv("QT_SCALE_FACTOR", "1");
  // A death test's child ends in an abort and never removes what it made:
  // it takes a folder inside its parent's root, which the parent removes.
  std::optional<testing_support::TempDir> ownRoot;
  std::filesystem::path root;
  const char* parentRoot = std::getenv("QUILLON_CONFIG_HOME");
  if (IsDeathTestChild(argc, argv) && parentRoot && *parentRoot) {
    root = std::filesystem::path(parentRoot) / ("death-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
  } else {
    root = ownRoot.emplace().path();
  }
  qputenv("QUILLON_CONFIG_HOME", QByteArray::fromStdString(root.string()));
  qputenv("QUILLON_MACHINE_CONFIG", QByteArray::fromStdString((root / "machine").string()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root / "xdg").string()));
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root / "xdg-data").string()));
  // Without one Qt makes /tmp/runtime-<user>, which outlives the run.
  const std::filesystem::path runtime = root / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
  if (unsigned width = 0, height = 0;
      std::sscanf(qgetenv("QUILLON_TEST_SCREEN").constData(), "%ux%u", &width, &height) == 2) {
    const std::filesystem::path config = root / "screen.json";
    std::ofstream(config) << "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": " << width
                          << ", \"height\": " << height << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
    qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString("offscreen:configfile=" + config.string()));
  }
  // CTest names the program's strings; run by hand, a test program takes
  // the build's (the application looks beside the executable otherwise).
  if (!qEnvironmentVariableIsSet("QUILLON_STRINGS")) qputenv("QUILLON_STRINGS", QUILLON_TEST_STRINGS);
  // The splash window closes without its start-up wait.
  qputenv("QUILLON_SPLASH_WAIT_MS", "0");

  // The hosted browser starts as the program starts it (root included).
  framework::PrepareHostedBrowser();

  testing::InitGoogleMock(&argc, argv);
  QApplication app(argc, argv);
  // A worker thread that reaches a window stops the test program.
  framework::SetUserInterfaceThreadChecks(true);
  return RUN_ALL_TESTS();
}
