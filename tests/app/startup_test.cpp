// Start-up and shut-down of the application object on the offscreen
// platform: the no-textbase state, settings written at the end and read at
// the next start, the switches that end the start at once, the workstation
// check.
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_items.h"
#include "platform/framework/message_box.h"
#include "platform/framework/recent_file_list.h"
#include "platform/framework/status_bar.h"
#include "platform/framework/string_lookup.h"
#include "platform/profile/private_profile.h"
#include "platform/registry/registry_store.h"
#include "tests/app/app_environment.h"

namespace {

using testing_support::AppEnvironment;

// The tests run the whole application in this process: SetArguments, then InitInstance, then
// RunStartupUntilExit, which ends the message loop and with it the run that writes the settings.
// Where InitInstance returns false there is no loop, so the test destroys the main window and
// calls ExitInstance itself. Two application objects in one AppEnvironment act as consecutive runs
// sharing their settings. FindCommand searches the menus directly under the bar, not deeper
// submenus, and returns null when no item has the id.
QAction* FindCommand(QMenuBar* bar, UINT id) {
  for (QAction* top : bar->actions()) {
    if (!top->menu()) continue;
    for (QAction* item : top->menu()->actions()) {
      if (framework::GetCommandId(item) == id) return item;
    }
  }
  return nullptr;
}

// Runs the application's loop until File > Exit ends it.
int RunStartupUntilExit(CFvarTNGApp& app) {
  // The timer is set before Run but fires once the loop is turning, and the main window is looked
  // up at that moment. Without the posted command Run would not return and the test would hang.
  QTimer::singleShot(0, [] { AfxGetMainWnd()->PostMessage(WM_COMMAND, ID_APP_EXIT); });
  return app.Run();
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

TEST(Startup, ShowsTheNoTextbaseStateAndWritesItsSettingsAtTheEnd) {
  AppEnvironment env;
  CFvarTNGApp app;
  app.SetArguments({});
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.GetState(), APPSTATE_RUNNING);
  EXPECT_EQ(app.GetCurrentDocument(), nullptr);
  CMainFrame* frame = app.GetMainFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->GetWidget()->isVisible());
  EXPECT_EQ(frame->GetMenuBarId(), IDR_NO_TEXTBASE_BAR);
  EXPECT_EQ(frame->GetStatusMode(), 0);
  CStatusBar& status = frame->GetStatusBar();
  // An assertion, because the four lookups by index below depend on this count.
  ASSERT_EQ(status.GetCount(), 4);
  EXPECT_EQ(status.GetItemID(0), ID_SEPARATOR);
  EXPECT_EQ(status.GetItemID(1), ID_INDICATOR_NUM);
  EXPECT_EQ(status.GetItemID(2), ID_INDICATOR_CAPS);
  EXPECT_EQ(status.GetItemID(3), ID_INDICATOR_SCRL);
  EXPECT_NE(FindCommand(frame->GetMenuBar(), ID_FILE_OPEN), nullptr);
  EXPECT_NE(FindCommand(frame->GetMenuBar(), ID_FILE_NEW), nullptr);
  EXPECT_EQ(frame->GetMainWindow()->windowTitle(), "Folivar");
  EXPECT_FALSE(Exists(env.settingsFile())) << "nothing is written before the end";

  EXPECT_EQ(RunStartupUntilExit(app), 0);
  const std::string ini = env.settingsFile();
  ASSERT_TRUE(Exists(ini));
  // The test set none of these values, so they are the defaults. The fallback of -1 makes a
  // missing key fail rather than pass for a number.
  EXPECT_EQ(GetPrivateProfileInt("Trellic Archivon", "MaxMRU", -1, ini), 4);
  EXPECT_EQ(GetPrivateProfileInt("FormSettings", "UndoLevels", -1, ini), 4);
  EXPECT_EQ(GetPrivateProfileString("Box Font", "FontFace", "", ini), "Times New Roman");
  // Just the presence of a window placement is checked, since its content depends on the screen.
  EXPECT_NE(GetPrivateProfileString("Archivon Window Placements", "ViewID128", "", ini), "");
}

TEST(Startup, SettingsSurviveARestart) {
  AppEnvironment env;
  {
    // The inner scope destroys the first application before the second is built, so what the
    // second one knows must come from the saved settings.
    CFvarTNGApp app;
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    // Seven differs from the default of 4, so finding it again proves that it was saved and read.
    app.m_nMaxMRU = 7;
    app.Context().appOptions->SynchWin = 1;
    app.Context().appOptions->Display = 2;
    app.Context().appOptions->Color = 0x00336699;
    app.Context().titleLogFont.lfFaceName = "DejaVu Sans";
    // This must succeed before going on: the settings are written as the run ends, and without
    // that the second start would have nothing to read.
    ASSERT_EQ(RunStartupUntilExit(app), 0);
  }
  CFvarTNGApp again;
  again.SetArguments({});
  ASSERT_TRUE(again.InitInstance());
  EXPECT_EQ(again.m_nMaxMRU, 7);
  // The recent file list is sized from the restored number, not from the default.
  EXPECT_EQ(again.m_pRecentFileList->GetSize(), 7);
  EXPECT_EQ(again.Context().appOptions->SynchWin, 1);
  EXPECT_EQ(again.Context().appOptions->Color, 0x00336699u);
  EXPECT_EQ(again.Context().titleLogFont.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(RunStartupUntilExit(again), 0);
}

TEST(Startup, AReadOnlySettingsFileIsReadAndDoesNotStopTheProgram) {
  AppEnvironment env;
  const std::string ini = env.settingsFile();
  testing_support::writeFile(ini, "[Trellic Archivon]\nMaxMRU=2\nSynchWin=1\n");
  std::filesystem::permissions(ini, std::filesystem::perms::owner_read);
  CFvarTNGApp app;
  app.SetArguments({});
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.m_nMaxMRU, 2);
  EXPECT_EQ(app.Context().appOptions->SynchWin, 1);
  // The settings cannot be written at the end, and the exit code is still 0.
  EXPECT_EQ(RunStartupUntilExit(app), 0);
  // The whole text is compared, so an added default or a reordered key would show as well.
  EXPECT_EQ(testing_support::readFile(ini), "[Trellic Archivon]\nMaxMRU=2\nSynchWin=1\n");
}

TEST(Startup, ATextbaseThatCannotBeOpenedLeavesTheNoTextbaseState) {
  AppEnvironment env;
  std::filesystem::create_directories(env.file("user"));
  // An existing user folder is registered beforehand, so the single box expected below is the one
  // about the textbase.
  platform::RegistryStore::currentUser().setValue("SOFTWARE\\Trellic", "UserFilePath", env.file("user") + "/");
  platform::MessageBoxResponder boxes;
  // The answer is queued ahead of InitInstance, because the box comes up during that call.
  boxes.answer(IDOK);
  CFvarTNGApp app;
  app.SetArguments({QString::fromStdString(env.file("missing.cba"))});
  // A textbase that fails to open does not fail the start: InitInstance returns true, and the
  // program runs on with no document.
  ASSERT_TRUE(app.InitInstance());
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_TRUE(boxes.boxes()[0].text.contains("missing.cba")) << boxes.boxes()[0].text.toStdString();
  EXPECT_EQ(app.GetCurrentDocument(), nullptr);
  EXPECT_EQ(app.GetMainFrame()->GetMenuBarId(), IDR_NO_TEXTBASE_BAR);
  EXPECT_EQ(RunStartupUntilExit(app), 0);
}

TEST(Startup, RegisterWritesTheRegistrationAndShowsNoWindow) {
  AppEnvironment env;
  CFvarTNGApp app;
  app.SetArguments({"/Register"});
  // AfxWinMain takes the application through its whole life, so this test needs no loop or
  // clean-up of its own.
  AfxWinMain(app);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  const std::string desktop = testing_support::readFile(env.dataFile("applications/quillon.desktop"));
  EXPECT_NE(desktop.find("MimeType=application/x-quillon-textbase;application/x-quillon-menu-screen;"),
            std::string::npos);
  // In a desktop entry %f stands for one file, which is how a textbase opened from the file
  // manager reaches the command line.
  EXPECT_NE(desktop.find(" %f\n"), std::string::npos);
  // The entry's icon is the program's own, where the icon theme looks.
  EXPECT_NE(desktop.find("\nIcon=quillon\n"), std::string::npos);
  const std::string icon = testing_support::readFile(env.dataFile("icons/hicolor/scalable/apps/quillon.svg"));
  // rfind with position 0 can match just at the start, so this asks whether the file begins with
  // "<svg".
  EXPECT_EQ(icon.rfind("<svg", 0), 0u) << icon.substr(0, 40);
  const std::string mime = testing_support::readFile(env.dataFile("mime/packages/quillon.xml"));
  // These patterns tie the two file extensions to the types that the desktop entry claims; without
  // them the entry would not be offered for such files.
  EXPECT_NE(mime.find("<glob pattern=\"*.cba\"/>"), std::string::npos);
  EXPECT_NE(mime.find("<glob pattern=\"*.cbm\"/>"), std::string::npos);
  EXPECT_NE(mime.find("<comment>Folivar for SQL Textbase</comment>"), std::string::npos);
}

TEST(Startup, StartedForEmbeddingOrAutomationEndsAtOnceWritingNoSettings) {
  for (const char* flag : {"-Embedding", "-Automation"}) {
    SCOPED_TRACE(flag);
    AppEnvironment env;
    CFvarTNGApp app;
    app.SetArguments({flag});
    // False here means that there is nothing to run, not that an error was reported.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(g_imagingLock, nullptr);
    // A main window exists even though the start ended early, so it is destroyed before
    // ExitInstance, in the order a normal exit follows.
    AfxGetMainWnd()->DestroyWindow();
    app.ExitInstance();
    // An empty name gives the configuration folder itself, so a file of whatever name left there
    // would fail the test.
    EXPECT_TRUE(std::filesystem::is_empty(env.configFile(""))) << "no settings, no registry";
  }
}

TEST(Startup, AWorkstationNotSetUpStopsTheStartWithItsMessage) {
  const struct {
    unsigned version;
    const char* text;
  } cases[] = {
      {0, "You must run Setup Workstation on this machine before you can run Folivar.  See the Installation "
          "Notes for more information."},
      {419, "Your workstation setup is out of date, and you must run Setup Workstation again on this machine "
            "before you can run Folivar.  See the Installation Notes for more information."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // Each case has an environment of its own, so a settings file found at the end could not come
    // from the case before.
    AppEnvironment env(c.version);
    platform::MessageBoxResponder boxes;
    boxes.answer(IDOK);
    CFvarTNGApp app;
    app.SetArguments({});
    EXPECT_FALSE(app.InitInstance());
    // The count is asserted first because the checks below index the first box.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, c.text);
    EXPECT_EQ(boxes.boxes()[0].caption, "Folivar") << "a box given no caption bears the program's name";
    EXPECT_EQ(boxes.boxes()[0].flags, MB_ICONERROR);
    AfxGetMainWnd()->DestroyWindow();
    app.ExitInstance();
    EXPECT_FALSE(Exists(env.settingsFile())) << "a start that failed writes nothing";
  }
  // 420 is the lowest version that passes, one above the failing 419, and the same start now runs
  // through to a normal exit.
  AppEnvironment current(420);
  CFvarTNGApp app;
  app.SetArguments({});
  EXPECT_TRUE(app.InitInstance());
  EXPECT_EQ(RunStartupUntilExit(app), 0);
}

// One name for the program, the string table's, wherever it titles
// something: once some message boxes said "quillon" (the executable's name,
// which the window system shows for a window or box without a title of its
// own), others the program's name.
TEST(Startup, EveryTitleNamesTheProgramByItsOneName) {
  AppEnvironment env;
  platform::MessageBoxResponder boxes;
  CFvarTNGApp app;
  app.SetArguments({});
  ASSERT_TRUE(app.InitInstance());
  QString name;
  ASSERT_TRUE(AfxLoadString(128, name));
  // The literal is checked once here. Comparing the places with each other alone would also pass
  // if they all showed the same wrong name.
  EXPECT_EQ(name, "Folivar");
  // The caption of the message box each place shows.
  const auto caption = [&](const std::function<void()>& show) {
    // One answer is queued for each box, and the count is taken before show runs. Unless exactly
    // one box was added, "<no box>" is returned, which matches no title and makes the comparison
    // fail with the name of the place, instead of picking up the caption of an earlier box.
    boxes.answer(IDOK);
    const size_t before = boxes.boxes().size();
    show();
    return boxes.boxes().size() == before + 1 ? boxes.boxes().back().caption : QString("<no box>");
  };
  // The entries of a braced list are evaluated from left to right, so the three boxes come up and
  // are answered one after another while the array is built.
  const std::pair<const char*, QString> places[] = {
      {"the main window", app.GetMainFrame()->GetMainWindow()->windowTitle()},
      {"a window without a title of its own (status dialogs)", QGuiApplication::applicationDisplayName()},
      {"a framework message box", caption([] { AfxMessageBox("A framework message."); })},
      {"a reported message", caption([&] { fwReportMessage(app.Context(), FWMB_ERROR, 100); })},
      {"a box given no caption", caption([] { MessageBox(nullptr, "No caption given.", QString(), MB_OK); })},
  };
  for (const auto& [place, title] : places) EXPECT_EQ(title, name) << place;
  // The titles were gathered before the loop ran; the application still has to be brought to its
  // normal end.
  EXPECT_EQ(RunStartupUntilExit(app), 0);
}

}  // namespace
