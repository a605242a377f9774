// The search for the start-up menu screen over a temporary folder tree:
// the command line, the personal menu screen keys, "quillon" in the
// working directory and in the program's folder, and none.
#include <gtest/gtest.h>

#include <QDir>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "app/app_context.h"
#include "app/application.h"
#include "app/command_line.h"
#include "app/menu_screen_files.h"
#include "app/profile_values.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/message_box.h"
#include "platform/framework/wnd.h"
#include "tests/app/app_environment.h"

namespace {

using testing_support::AppEnvironment;

// The working directory for as long as it lives.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& folder) : saved_(QDir::currentPath()) {
    QDir::setCurrent(QString::fromStdString(folder));
  }
  ~WorkingDirectory() { QDir::setCurrent(saved_); }

 private:
  QString saved_;
};

class MenuScreenFile : public ::testing::Test {
 protected:
  MenuScreenFile() {
    ctx.InitUserFilePath();
    ctx.ReadAppOptions();
    for (const char* folder : {"work", "program", "menus"}) std::filesystem::create_directories(env.file(folder));
    ctx.programDir = env.file("program") + "/";
    ctx.GetSettingsFilePath(0, settings);
  }
  // Writes a menu-screen file with a small definition.
  void Write(const std::string& folder, const std::string& name) {
    const uint8_t definition[] = {1, 2, 3, 4};
    ASSERT_EQ(docWriteMenuScreenFile(ctx, folder, name, definition), 0);
  }
  // The search with a command line of `arguments`: the source found.
  int Find(const QStringList& arguments = {}) {
    CTNGCommandLineInfo commandLine;
    fwParseArguments(commandLine, arguments);
    docFindStartupMenuScreen(ctx, commandLine);
    return ctx.appOptions->startMenuSource;
  }
  std::string Path() const { return ctx.appOptions->startMenuPath; }
  std::string File() const { return ctx.appOptions->startMenuFile; }

  AppEnvironment env;
  CAppContext ctx;
  std::string settings;
};

TEST_F(MenuScreenFile, TheStartupSearchTakesEachSourceInTurn) {
  const std::string work = env.file("work") + "/";
  const std::string program = env.file("program") + "/";
  const std::string menus = env.file("menus") + "/";
  WorkingDirectory cd(work);
  Write(work, "quillon");
  Write(program, "quillon");

  // 1: the command line; only the last extension goes.
  EXPECT_EQ(Find({"-m", QString::fromStdString(menus + "sales.2024.cbm")}), STARTMENU_COMMAND_LINE);
  EXPECT_EQ(Path(), menus);
  EXPECT_EQ(File(), "sales.2024");
  // A name alone lies in the working directory.
  EXPECT_EQ(Find({"start.cbm"}), STARTMENU_COMMAND_LINE);
  EXPECT_EQ(Path(), QDir::currentPath().toStdString() + "/");
  EXPECT_EQ(File(), "start");

  // 2: the personal menu screen keys.
  ASSERT_TRUE(fwprofile::WriteText(settings, kMainSection, kMenuPathKey, menus));
  ASSERT_TRUE(fwprofile::WriteText(settings, kMainSection, kMenuFileKey, "personal"));
  EXPECT_EQ(Find(), STARTMENU_SETTINGS);
  EXPECT_EQ(Path(), menus);
  EXPECT_EQ(File(), "personal");

  // 3: without the keys, "quillon" in the working directory.
  ASSERT_TRUE(fwprofile::DeleteKey(settings, kMainSection, kMenuPathKey));
  ASSERT_TRUE(fwprofile::DeleteKey(settings, kMainSection, kMenuFileKey));
  EXPECT_EQ(Find(), STARTMENU_WORKING_DIR);
  EXPECT_EQ(File(), kStartupMenuName);
  EXPECT_TRUE(std::filesystem::equivalent(Path(), work));

  // 4: then in the program's folder.
  std::filesystem::remove(work + "quillon.cbm");
  EXPECT_EQ(Find(), STARTMENU_PROGRAM_DIR);
  EXPECT_EQ(Path(), program);
  EXPECT_EQ(File(), kStartupMenuName);

  // 0: none, and nothing left pending.
  std::filesystem::remove(program + "quillon.cbm");
  EXPECT_EQ(Find(), STARTMENU_NONE);
  EXPECT_EQ(Path(), "");
  EXPECT_EQ(File(), "");
  EXPECT_FALSE(ctx.errorDesc.Pending());
}

TEST_F(MenuScreenFile, AFileWithoutADefinitionIsPassedOver) {
  const std::string work = env.file("work") + "/";
  WorkingDirectory cd(work);
  // A tag, the -1 and a zero length: no definition.
  Write(work, "quillon");
  std::string bytes = testing_support::readFile(work + "quillon.cbm").substr(0, 20) + std::string(4, '\0');
  testing_support::writeFile(work + "quillon.cbm", bytes);
  EXPECT_EQ(docMenuScreenFileHasDefinition(ctx, work, "quillon"), 0);
  ctx.errorDesc.Clear();
  EXPECT_EQ(Find(), STARTMENU_NONE);
  EXPECT_FALSE(ctx.errorDesc.Pending());
}

TEST_F(MenuScreenFile, AMenuFileOnTheCommandLineIsTheStartupMenuScreen) {
  const std::string menus = env.file("menus") + "/";
  Write(menus, "sales.2024");
  platform::MessageBoxResponder boxes;  // a readable file: no box
  CFvarTNGApp app;
  app.SetArguments({"-m", QString::fromStdString(menus + "sales.2024.cbm")});
  ASSERT_TRUE(app.InitInstance());
  const CTrlAppOptions& options = *app.Context().appOptions;
  EXPECT_EQ(options.startMenuSource, STARTMENU_COMMAND_LINE);
  EXPECT_EQ(options.startMenuPath, menus);
  EXPECT_EQ(options.startMenuFile, "sales.2024");
  EXPECT_EQ(app.GetCurrentDocument(), nullptr);  // no textbase opens
  QTimer::singleShot(0, [] { AfxGetMainWnd()->PostMessage(WM_COMMAND, ID_APP_EXIT); });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(MenuScreenFile, AMissingOrDamagedMenuFileOnTheCommandLineIsSaidWithItsName) {
  const std::string menus = env.file("menus") + "/";
  const std::string path = menus + "start.cbm";
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* told;
  };
  const Case cases[] = {
      {"missing", [&] { std::filesystem::remove(path); }, "File not found"},
      {"no definition",  // a tag, the -1 and a zero length
       [&] {
         Write(menus, "start");
         testing_support::writeFile(path, testing_support::readFile(path).substr(0, 20) + std::string(4, '\0'));
       },
       "Invalid information"},
      {"cut short",
       [&] {
         Write(menus, "start");
         testing_support::writeFile(path, testing_support::readFile(path).substr(0, 22));
       },
       "Invalid information"},
      {"not a menu-screen file", [&] { testing_support::writeFile(path, "plain text, not a menu screen\n"); },
       "Invalid information"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    platform::MessageBoxResponder boxes;  // a box more than expected ends the test
    boxes.answer(IDOK);
    CFvarTNGApp app;
    app.SetArguments({"-m", QString::fromStdString(path)});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.Context().appOptions->startMenuSource, STARTMENU_COMMAND_LINE);  // still the one named
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const QString text = boxes.boxes()[0].text;
    EXPECT_TRUE(text.contains(QString::fromStdString(path))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << text.toStdString();
    EXPECT_FALSE(app.Context().errorDesc.Pending());
    QTimer::singleShot(0, [] { AfxGetMainWnd()->PostMessage(WM_COMMAND, ID_APP_EXIT); });
    EXPECT_EQ(app.Run(), 0);
  }
}

}  // namespace
