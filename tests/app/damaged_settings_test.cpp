// The program started over settings files it cannot read (a folder where a
// file should be, a name that loops) or that hold NUL bytes: it starts with
// its defaults, says so once for each file it could not read, ends
// normally and leaves the files as they were. The mail password's file is
// the user's alone before its first byte.
#include <gtest/gtest.h>

#include <QTimer>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "app/application.h"
#include "app/frames/main_frame.h"
#include "platform/atomic_file.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/message_box.h"
#include "platform/registry/registry_store.h"
#include "tests/app/app_environment.h"

namespace {

namespace fs = std::filesystem;
using testing_support::AppEnvironment;

int RunUntilExit(CFvarTNGApp& app) {
  QTimer::singleShot(0, [] { AfxGetMainWnd()->PostMessage(WM_COMMAND, ID_APP_EXIT); });
  return app.Run();
}

struct Damage {
  const char* what;
  std::function<void(const std::string& path)> make;
  bool told;  // the program says it could not read the file
};

TEST(DamagedFiles, TheProgramStartsWithDefaultsOverSettingsFilesItCannotRead) {
  const Damage damages[] = {
      {"a folder", [](const std::string& p) { fs::create_directories(p); }, true},
      {"a name that loops", [](const std::string& p) { fs::create_symlink(fs::path(p).filename(), p); }, true},
      {"NUL bytes",
       [](const std::string& p) {
         testing_support::writeFile(p, std::string(3, '\0') + "[Trellic\0Archivon]\n\0=\0\n" + std::string(8, '\0'));
       },
       false},
  };
  const char* const files[] = {"trellic.ini", "registry.txt"};
  for (const char* file : files) {
    for (const Damage& d : damages) {
      SCOPED_TRACE(std::string(file) + ": " + d.what);
      AppEnvironment env;
      const std::string path = env.configFile(file);
      fs::create_directories(fs::path(path).parent_path());
      d.make(path);
      const fs::file_status before = fs::symlink_status(path);
      platform::MessageBoxResponder boxes;  // a box more than expected ends the test
      if (d.told) boxes.answer(IDOK);
      CFvarTNGApp app;
      app.SetArguments({});
      ASSERT_TRUE(app.InitInstance());
      EXPECT_EQ(app.m_nMaxMRU, 4) << "the default";
      EXPECT_EQ(RunUntilExit(app), 0);
      size_t naming = 0;
      for (const auto& box : boxes.boxes()) {
        EXPECT_EQ(box.text.toStdString(), "File '" + path + "' cannot be read by the software.");
        naming += box.text.contains(QString::fromStdString(path)) ? 1 : 0;
      }
      EXPECT_EQ(naming, d.told ? 1u : 0u) << "said once";
      EXPECT_EQ(fs::symlink_status(path).type(), before.type()) << "left as it was";
    }
  }
}

TEST(DamagedFiles, AUserFilePathWithANulByteNamesNoFolder) {
  AppEnvironment env;
  fs::create_directories(env.file("user"));
  // The system would read the name cut at the NUL: the folder "user".
  platform::RegistryStore::currentUser().setValue("SOFTWARE\\Trellic", "UserFilePath",
                                                  env.file("user") + std::string("\0/elsewhere/", 12));
  platform::MessageBoxResponder boxes;
  CFvarTNGApp app;
  app.SetArguments({});
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.Context().userFilePath, "");
  EXPECT_EQ(RunUntilExit(app), 0);
  EXPECT_FALSE(fs::exists(env.file("user/trellic.ini")));
}

TEST(Secrets, TheSettingsFileWithTheMailPasswordIsTheUsersAloneFromItsFirstByte) {
  AppEnvironment env;
  const mode_t saved = ::umask(022);
  std::vector<unsigned> seen;  // the settings file's new copies, before each takes its name
  platform::setAtomicWriteHookForTesting([&](const std::string& temp) {
    if (temp.find("trellic.ini") != std::string::npos) seen.push_back(testing_support::fileMode(temp));
    return true;
  });
  {
    CFvarTNGApp app;
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    app.Context().appOptions->SMTPPassword = "s3cret";
    EXPECT_EQ(RunUntilExit(app), 0);
  }
  platform::setAtomicWriteHookForTesting({});
  ::umask(saved);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 0600u) << "before the file took its name";
  EXPECT_EQ(testing_support::fileMode(env.settingsFile()), 0600u);
}

}  // namespace
