// Where the settings live: the user file path from the registry or the
// Windows-directory file, the settings file and its section (with the legacy
// section copied over once), the user file directory check, fonts, language
// resources and quillon.ini.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_context.h"
#include "app/app_fonts.h"
#include "app/command_line.h"
#include "app/program_settings.h"
#include "app/user_file_path.h"
#include "platform/framework/message_box.h"
#include "platform/profile/private_profile.h"
#include "platform/registry/registry_store.h"
#include "tests/app/app_environment.h"

namespace {

using testing_support::AppEnvironment;
using testing_support::readFile;
using testing_support::writeFile;

std::string RegistryPath() {
  return platform::RegistryStore::currentUser().readString("Software\\Trellic", "UserFilePath").value_or("<none>");
}

TEST(Settings, AFreshMachineKeepsTheChosenFolderInTheRegistryAndTheSettingsInTheConfigurationFolder) {
  AppEnvironment env;
  CAppContext ctx;
  ctx.InitUserFilePath();
  // With no path in the registry or the settings file, the flags start at 1 and 0. Once the chosen
  // folder has been saved to the registry they have changed places: relocateFlag 0, registryFlag
  // 1.
  EXPECT_EQ(ctx.relocateFlag, 1);
  EXPECT_EQ(ctx.registryFlag, 0);
  std::string file;
  ctx.GetSettingsFilePath(0, file);
  EXPECT_EQ(PrivateProfilePath(file), env.settingsFile());

  // The user chose a folder (fwPromptUserFilePath's work).
  const std::string chosen = env.file("user") + "/";
  std::filesystem::create_directories(chosen);
  ctx.ReadAppOptions();
  // The folder is assigned directly, with its trailing slash. The same string must reach the
  // registry and come back in the next context, so the slash is part of the stored form.
  ctx.userFilePath = chosen;
  ctx.SaveSettings();
  ctx.Shutdown();
  EXPECT_EQ(RegistryPath(), chosen);
  EXPECT_EQ(ctx.registryFlag, 1);
  EXPECT_EQ(ctx.relocateFlag, 0);
  EXPECT_EQ(GetPrivateProfileString("Trellic Archivon", "SilentP", "", env.settingsFile()), "1");
  // The default "<deleted>" comes back when the key is absent, which tells a removed key from one
  // that is present but empty.
  EXPECT_EQ(GetPrivateProfileString("Trellic Archivon", "UserFilePath", "<deleted>", env.settingsFile()),
            "<deleted>") << "the registry holds it";
  EXPECT_FALSE(std::filesystem::exists(chosen + "trellic.ini"));

  CAppContext next;
  next.InitUserFilePath();
  // InitUserFilePath alone brings back a path kept in the registry; ReadAppOptions has not run
  // here. A path kept in the settings file is checked after Initialize instead, in a later test.
  EXPECT_EQ(next.registryFlag, 1);
  EXPECT_EQ(next.userFilePath, chosen);
  next.GetSettingsFilePath(0, file);
  EXPECT_EQ(PrivateProfilePath(file), env.settingsFile());
}

TEST(Settings, WithoutAChosenFolderTheSettingsStayInTheWindowsDirectory) {
  AppEnvironment env;
  CAppContext ctx;
  ctx.InitUserFilePath();
  ctx.ReadAppOptions();
  // userFilePath is still empty here. The save must leave the registry alone and yet write the
  // options, so a missing folder does not cost the user their settings.
  ctx.SaveSettings();
  ctx.Shutdown();
  EXPECT_EQ(RegistryPath(), "<none>");
  EXPECT_EQ(GetPrivateProfileString("Trellic Archivon", "SilentP", "", env.settingsFile()), "1");
}

TEST(Settings, AUserFilePathInTheWindowsDirectoryFileStaysThereWhileItCanBeWritten) {
  AppEnvironment env;
  const std::string folder = env.file("old-user") + "/";
  std::filesystem::create_directories(folder);
  // The substr drops the trailing slash, so the later comparison with folder passes just when
  // loading puts the separator back.
  writeFile(env.settingsFile(), "[Trellic Archivon]\nUserFilePath=" + folder.substr(0, folder.size() - 1) + "\n");
  CAppContext ctx;
  ctx.InitUserFilePath();
  EXPECT_EQ(ctx.relocateFlag, 0);
  // The test wrote no such section and nothing has been saved yet, so InitUserFilePath itself put
  // this entry into the file.
  EXPECT_EQ(GetPrivateProfileString("Entry Mark Format", "Signifier", "", env.settingsFile()), "-107");
  ctx.ReadAppOptions();
  ctx.Initialize(env.file("quillon"), nullptr);
  EXPECT_EQ(ctx.userFilePath, folder) << "read with the settings, a separator added";

  // The file still holds the same UserFilePath key; just its write permission is gone. That alone
  // moves relocateFlag from 0 to 1, so the flag depends on whether the file can be written, not
  // merely on the key being there.
  std::filesystem::permissions(env.settingsFile(), std::filesystem::perms::owner_read);
  CAppContext readOnly;
  readOnly.InitUserFilePath();
  EXPECT_EQ(readOnly.relocateFlag, 1);
}

TEST(Settings, WhatTheUserEditsWhileTheProgramRunsIsKeptAndNoInstanceIsWrittenUnchosen) {
  AppEnvironment env;
  // "(embedded)" is what earlier runs wrote without anyone choosing it.
  writeFile(env.settingsFile(), "[Trellic Archivon]\nSQLInstance=(embedded)\nSynchWin=0\nSilentP=1\n");
  CAppContext ctx;
  ctx.InitUserFilePath();
  ctx.ReadAppOptions();
  ctx.Initialize(env.file("quillon"), nullptr);
  EXPECT_EQ(ctx.engineOptions.sqlInstance, "") << "no instance chosen";
  ctx.SaveSettings();
  EXPECT_EQ(GetPrivateProfileString("Trellic Archivon", "SQLInstance", "<none>", env.settingsFile()), "<none>");

  // With the program running, the user names a server and changes a key
  // by hand; the program changes another key itself.
  writeFile(env.settingsFile(),
            "[Trellic Archivon]\nSQLInstance=host=db1 port=5433\nSynchWin=1\nSilentP=1\nScratch=mine\n");
  ctx.appOptions->SilentP = 3;
  // Saving has to merge. SynchWin was loaded as 0 and not changed by the program, so the 1 now in
  // the file stands; SilentP was loaded as 1 and set to 3, so 3 is written. Writing out each value
  // from memory would put SynchWin back to 0 and lose the server the user typed in.
  ctx.SaveSettings();
  // Reads the file afresh at each call, so the same lambda serves after both saves.
  const auto value = [&](const char* key) {
    return GetPrivateProfileString("Trellic Archivon", key, "<none>", env.settingsFile());
  };
  EXPECT_EQ(value("SQLInstance"), "host=db1 port=5433");
  EXPECT_EQ(value("SynchWin"), "1");
  EXPECT_EQ(value("Scratch"), "mine");
  EXPECT_EQ(value("SilentP"), "3") << "the program's own change is written";

  // Saved again (at exit), the edits still stand; a change of the
  // program's own goes in.
  ctx.appOptions->SilentP = 2;
  // The second save checks what the first one remembered. Had it noted the file's SynchWin=1 as
  // the loaded value while memory still held 0, the difference would now pass for a change by the
  // program and 0 would be written.
  ctx.SaveSettings();
  EXPECT_EQ(value("SynchWin"), "1");
  EXPECT_EQ(value("SQLInstance"), "host=db1 port=5433");
  EXPECT_EQ(value("SilentP"), "2");
  ctx.Shutdown();

  // The next run reads the server the user named.
  CAppContext next;
  next.InitUserFilePath();
  next.ReadAppOptions();
  next.Initialize(env.file("quillon"), nullptr);
  EXPECT_EQ(next.engineOptions.sqlInstance, "host=db1 port=5433");
  next.Shutdown();
}

TEST(Settings, TheLegacySectionIsCopiedOnceWithoutTheStartupMenuScreen) {
  AppEnvironment env;
  const std::string legacy = "[Trellic Folivar]\nSynchWin=1\nTBMenu_Path=/menus\nTBMenu_File=start.cbm\nMaxMRU=3\n";
  writeFile(env.settingsFile(), legacy);
  CAppContext ctx;
  ctx.InitUserFilePath();
  std::string file;
  std::string section;
  ctx.GetSettingsFile(0, file, section);
  EXPECT_EQ(section, "Trellic Archivon");
  EXPECT_EQ(GetPrivateProfileString("Trellic Archivon", "SynchWin", "", file), "1");
  // TBMenu_Path is left out of the copy but stays in the legacy section, as the next check shows:
  // the section is copied, not moved.
  EXPECT_EQ(GetPrivateProfileString("Trellic Archivon", "TBMenu_Path", "<none>", file), "<none>");
  EXPECT_EQ(GetPrivateProfileString("Trellic Folivar", "TBMenu_Path", "", file), "/menus");
  ctx.ReadAppOptions();
  EXPECT_EQ(ctx.appOptions->SynchWin, 1);
  // Worked out once: asked again, the context neither reads nor copies.
  writeFile(env.settingsFile(), legacy);
  ctx.GetSettingsFile(0, file, section);
  EXPECT_EQ(section, "Trellic Archivon");
  EXPECT_EQ(GetPrivateProfileString("Trellic Archivon", "SynchWin", "<none>", file), "<none>");

  // A file that cannot be written keeps the readers on the legacy section;
  // writers write the main section all the same.
  AppEnvironment readOnlyEnv;
  writeFile(readOnlyEnv.settingsFile(), legacy);
  std::filesystem::permissions(readOnlyEnv.settingsFile(), std::filesystem::perms::owner_read);
  CAppContext stuck;
  stuck.InitUserFilePath();
  stuck.GetSettingsFile(0, file, section);
  EXPECT_EQ(section, "Trellic Folivar");
  stuck.ReadAppOptions();
  // The option still arrives although the copy could not be made, because ReadAppOptions follows
  // the section chosen for readers.
  EXPECT_EQ(stuck.appOptions->SynchWin, 1);
}

TEST(Settings, CheckUserFilePath) {
  AppEnvironment env;
  CAppContext ctx;
  ctx.LoadLangDLL();
  platform::MessageBoxResponder boxes;
  // An empty path and a missing folder give the same code, but the empty path shows no box. A
  // caller cannot tell from the code whether the user has been told.
  EXPECT_EQ(fwCheckUserFilePath("", ctx), USERPATH_MISSING);
  EXPECT_TRUE(boxes.boxes().empty());

  boxes.answer(IDOK);
  EXPECT_EQ(fwCheckUserFilePath(env.file("nowhere") + "/", ctx), USERPATH_MISSING);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  // The message shows the path without the trailing slash that was passed in.
  EXPECT_EQ(boxes.boxes()[0].text, QString::fromStdString("The user file path '" + env.file("nowhere") +
                                                          "' specified in your user options does not exist."));

  // /proc exists and cannot be written, whoever asks.
  boxes.answer(IDOK);
  EXPECT_EQ(fwCheckUserFilePath("/proc/", ctx), USERPATH_NOT_WRITABLE);
  EXPECT_EQ(boxes.boxes()[1].text,
            "You do not have write access to the user file path '/proc' specified in your user options.");

  EXPECT_EQ(fwCheckUserFilePath(env.file("config") + "/", ctx), USERPATH_OK);
  // The check must leave no chkwrt.ini behind in the folder it was given.
  EXPECT_FALSE(std::filesystem::exists(env.configFile("chkwrt.ini")));
}

TEST(Settings, PromptForAUserFilePathUntilAUsableOneIsChosen) {
  AppEnvironment env;
  CAppContext ctx;
  ctx.LoadLangDLL();
  std::vector<std::string> proposals;
  const std::string good = env.file("data/Trellic");
  // The string works both ways: it comes in holding the proposal and goes out holding the choice.
  // Returning true accepts it, false cancels.
  fwSetUserFilePathDialog([&](std::string& folder) {
    proposals.push_back(folder);
    if (proposals.size() == 1) {
      folder = env.file("missing");
    } else {
      // The folder is made at the second call, so the first proposal names it before it exists.
      std::filesystem::create_directories(good);
      folder = good;
    }
    return true;
  });
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);  // the missing folder is reported
  EXPECT_EQ(fwPromptUserFilePath(ctx), 0);
  // An empty function takes the replacement dialog out again. It captures locals of this test by
  // reference and must not be called after they are gone.
  fwSetUserFilePathDialog({});
  ASSERT_EQ(proposals.size(), 2u);
  EXPECT_EQ(proposals[0], good) << "the user's data folder";
  // The rejected folder is offered again, so the user can correct what was entered instead of
  // starting over.
  EXPECT_EQ(proposals[1], env.file("missing"));
  EXPECT_EQ(ctx.userFilePath, good + "/");
  EXPECT_EQ(ctx.relocateFlag, 1);

  fwSetUserFilePathDialog([](std::string&) { return false; });
  ctx.userFilePath.clear();
  // Cancelling gives -1, where an accepted folder gave 0.
  EXPECT_EQ(fwPromptUserFilePath(ctx), -1);
  fwSetUserFilePathDialog({});
}

TEST(Settings, FontsAreConvertedOnceAndSavedConverted) {
  LogFont font;
  // Five fields are given: height first, weight fifth. Those left out read as 0, down to
  // lfPitchAndFamily at the end.
  fwParseLogFont("12,0,0,0,700", font);
  EXPECT_EQ(font.lfHeight, 12);
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.lfPitchAndFamily, 0);
  fwParseLogFont("-13,1,2,3,400,1,1,1,0,3,2,1,34", font);
  EXPECT_EQ(fwFormatLogFont(font), "-13,1,2,3,400,1,1,1,0,3,2,1,34");

  AppEnvironment env;
  writeFile(env.settingsFile(), "[Box Font]\nFontFace=DejaVu Serif\nFontParams=12,0,0,0,700\n");
  CAppContext ctx;
  ctx.InitUserFilePath();
  ctx.Initialize(env.file("quillon"), nullptr);
  // 12 × 96 / 72 = 16; the minus sign is the LOGFONT way of giving character height rather than
  // cell height.
  EXPECT_EQ(ctx.boxLogFont.lfHeight, -16) << "12 points at 96 pixels per inch";
  EXPECT_EQ(ctx.boxFont.family(), "DejaVu Serif");
  // The file has no title font section, so these are the defaults.
  EXPECT_EQ(ctx.titleLogFont.lfFaceName, "Arial");
  EXPECT_EQ(ctx.titleLogFont.lfWeight, 700);
  ctx.CreateFonts();
  EXPECT_EQ(ctx.boxLogFont.lfHeight, -16) << "converted once";
  ctx.SaveSettings();
  ctx.Shutdown();
  EXPECT_EQ(GetPrivateProfileString("Box Font", "FontParams", "", env.settingsFile()),
            "-16,0,0,0,700,0,0,0,0,0,0,0,0");
}

TEST(Settings, ProgramIniAndLanguageResources) {
  AppEnvironment env;
  writeFile(env.file("quillon.ini"),
            "[ServicePackInfo]\nServicePack=2\n[Trellic Archivon]\nLanguageResources=fr\n");
  CAppContext ctx;
  ctx.LoadLangDLL();
  ctx.InitUserFilePath();
  ctx.Initialize(env.file("quillon"), nullptr);
  EXPECT_EQ(ctx.programIniDir, std::filesystem::path(env.file("quillon.ini")).parent_path().string());
  EXPECT_EQ(fwGetServicePackText(ctx), "Service Pack 2");

  CTNGCommandLineInfo none;
  // The three sources are added from weakest to strongest with the same context: quillon.ini gives
  // "fr", the settings file overrides it with "de", and the command line overrides both with "en".
  fwLoadLanguageResources(ctx, none);
  EXPECT_EQ(ctx.langResources, "fr");
  writeFile(env.settingsFile(), "[Trellic Archivon]\nLanguageResources=de\n");
  fwLoadLanguageResources(ctx, none);
  EXPECT_EQ(ctx.langResources, "de");
  CTNGCommandLineInfo chosen;
  chosen.m_strLangRes = "en";
  fwLoadLanguageResources(ctx, chosen);
  EXPECT_EQ(ctx.langResources, "en");

  writeFile(env.file("quillon.ini"), "[ServicePackInfo]\nServicePack=0\n");
  // The context was initialized while the file said 2, yet the answer follows the new content: the
  // service pack is read at the call, and 0 gives an empty text.
  EXPECT_EQ(fwGetServicePackText(ctx), "");
  EXPECT_EQ(readFile(env.file("quillon.ini")), "[ServicePackInfo]\nServicePack=0\n") << "never written";
}

TEST(Settings, WorkstationSetupVersions) {
  const struct {
    unsigned version;
    int expected;
  } cases[] = {{0, 17261}, {419, 17262}, {420, 0}, {500, 0}};
  // 419 and 420 sit on either side of the limit. Version 0 has a code of its own, apart from the
  // one for a version that is too old, and higher versions such as 500 pass.
  for (const auto& c : cases) {
    AppEnvironment env(c.version);
    EXPECT_EQ(fwCheckWorkstationSetup(), c.expected) << c.version;
  }
}

}  // namespace
