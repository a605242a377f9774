// Tools > Options: every option set in the sheet survives the settings file
// into the next run; stored values show and store by the pages' tables; the
// recent-file and mail controls; what the document is told after OK.
#include <gtest/gtest.h>

#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "app/app_context.h"
#include "app/application.h"
#include "app/prefs/user_preferences_dlg.h"
#include "app/prefs/user_prefs.h"
#include "app/textbase_doc_base.h"
#include "engine/dbctx.h"
#include "platform/framework/color_dialog.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/font_dialog.h"
#include "platform/framework/message_box.h"
#include "platform/framework/recent_file_list.h"
#include "platform/profile/private_profile.h"
#include "platform/registry/registry_store.h"
#include "tests/app/app_environment.h"
#include "tests/app/frames_fixture.h"

namespace {

using testing_support::AppEnvironment;

// Sent to the main window to open the sheet, so the tests go through the program's own command
// handling.
constexpr UINT ID_TOOLS_OPTIONS = 32779;

// The zero timer cannot fire before Run starts the event loop, so the exit command is arranged
// first and then ends that loop. The main window must exist when the callback runs, so call this
// after InitInstance. The result is the program's exit code.
int RunSheetUntilExit(CFvarTNGApp& app) {
  QTimer::singleShot(0, [] { AfxGetMainWnd()->PostMessage(WM_COMMAND, ID_APP_EXIT); });
  return app.Run();
}

bool Enabled(CWnd& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled(); }

// A user file directory in the registry, as after an earlier run.
class OptionsTest : public ::testing::Test {
 protected:
  // Directory and registry value are in place before a test body starts the program. The value
  // ends in a slash, and the General page must later show it in that form.
  void SetUp() override {
    std::filesystem::create_directories(userDir);
    platform::RegistryStore::currentUser().setValue("SOFTWARE\\Trellic", "UserFilePath", userDir + "/");
  }

  // Declared first because userDir is built from it and members are built in order of declaration;
  // it is also destroyed last, after the responders.
  AppEnvironment env;
  const std::string userDir = env.dataFile("user");
  // Scripts for modal dialogs are queued here before the command that opens them; pending() counts
  // those not yet used.
  platform::DialogResponder dialogs;
  platform::CommonDialogResponder answers;
  platform::MessageBoxResponder boxes;
};

// Two runs share one settings file. The first sets options through the controls and exits, the
// file is then read key by key, and a second run must show the same choices. The inner block
// destroys the first program object before the second is made.
TEST_F(OptionsTest, EveryOptionRoundTripsThroughTheSettingsFile) {
  {
    CFvarTNGApp app;
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    // Red is the lowest byte, so 0x123456 is red 0x56, green 0x34, blue 0x12, and the file holds
    // 86,52,18.
    answers.answer<CColorDialog>([](CColorDialog& dlg) {
      dlg.SetCurrentColor(0x123456);
      return IDOK;
    });
    // The answers are used in queue order: the red of the first dialog ends in RegFontColor, the
    // green of the second in BoldFontColor.
    for (const auto& [face, colour] : {std::pair{"DejaVu Sans", 0x0000FFu}, std::pair{"DejaVu Serif", 0x00FF00u}}) {
      // Face and colour are captured by value, since the handler runs after this loop has ended.
      answers.answer<CFontDialog>([face, colour](CFontDialog& dlg) {
        EXPECT_EQ(dlg.m_cf.Flags & 0x143u, 0x143u);
        dlg.m_lf.lfFaceName = face;
        dlg.m_cf.rgbColors = colour;
        return IDOK;
      });
    }
    boxes.answer(IDOK);  // large buttons: message 103
    // The script is only queued here and runs when the command below opens the sheet. A failed
    // ASSERT inside leaves just the lambda, before the OK at its end.
    dialogs.then<CUserPreferencesDlg>([](CUserPreferencesDlg& sheet) {
      EXPECT_EQ(sheet.GetWindowText(), "Options");
      EXPECT_EQ(sheet.GetPageCount(), 7);
      CUserPrefGeneral& general = sheet.m_general;
      // A press toggles the state a box already has, so the outcome depends on its default: 3373
      // ends checked, 3374 and 3375 end clear.
      for (int id : {3373, 3374, 3375, 3372, 1151}) platform::Press(general, id);
      platform::Type(general, 1000, "9");
      platform::Choose(general, 1150, 1);
      // Choose takes a zero-based position, not the stored value: position 2 is stored as
      // SilentP=3.
      platform::Choose(general, 1073, 2);
      platform::Choose(general, 1070, 1);
      ASSERT_TRUE(sheet.SetActivePage(&sheet.m_search));
      // Colour highlighting is chosen before 3382 is pressed, because that button is disabled for
      // reverse video, for instance.
      platform::Choose(sheet.m_search, 1069, 1);
      platform::Press(sheet.m_search, 3382);
      platform::Choose(sheet.m_search, 1068, 3);
      for (int id : {3372, 3390}) platform::Press(sheet.m_search, id);
      ASSERT_TRUE(sheet.SetActivePage(&sheet.m_display));
      CUserPrefDisplay& display = sheet.m_display;
      for (int id : {1031, 1036, 1037, 1038, 1039, 3374, 3375}) platform::Press(display, id);
      // Position 3 is the en dash, byte 0x96. It is kept as a signed byte, so 150 - 256 gives the
      // -106 in the file.
      platform::Choose(display, 1033, 3);
      platform::Choose(display, 1067, 2);
      platform::Type(display, 3399, "17");
      ASSERT_TRUE(sheet.SetActivePage(&sheet.m_imaging));
      platform::Type(sheet.m_imaging, 3826, "DE");
      for (int id : {3395, 3396, 3824}) platform::Press(sheet.m_imaging, id);
      // This choice is stored as 4 and leaves box 3824 checked, which adds 0x100: WinFitFlags
      // becomes 0x104, that is 260.
      platform::Choose(sheet.m_imaging, 1072, 2);
      ASSERT_TRUE(sheet.SetActivePage(&sheet.m_email));
      // The leading blanks must be dropped: the file and the next sheet have the name without
      // them.
      platform::Type(sheet.m_email, 1165, "  smtp.example.org");
      // Typed before implicit TLS is switched on: a port other than the default 25 has to survive
      // that press.
      platform::Type(sheet.m_email, 1167, "587");
      platform::Type(sheet.m_email, 1168, "30");
      platform::Type(sheet.m_email, 1169, "me");
      platform::Type(sheet.m_email, 1170, "secret");
      platform::Press(sheet.m_email, 1171);  // implicit TLS
      // This has to follow the server name, since a change of name clears the box. What gets
      // stored is the name of the server allowed, not a plain yes.
      platform::Press(sheet.m_email, 1172);  // the password unencrypted to this server
      ASSERT_TRUE(sheet.SetActivePage(&sheet.m_encoding));
      platform::Press(sheet.m_encoding, 1340);  // input OEM
      platform::Press(sheet.m_encoding, 1343);  // output UTF-16
      platform::Press(sheet, IDOK);
    });
    // SendMessage returns once the command is handled, so the sheet has been scripted and closed
    // by the next line.
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_TOOLS_OPTIONS);
    // A script left in either queue would mean that an expected dialog did not open.
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(answers.pending(), 0u);
    ASSERT_EQ(boxes.boxes().size(), 1u) << "only the large-buttons message";
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith("Resized toolbar buttons will appear for new windows"));
    EXPECT_EQ(app.m_nMaxMRU, 9);
    ASSERT_NE(app.m_pRecentFileList, nullptr);
    EXPECT_EQ(app.m_pRecentFileList->GetSize(), 9) << "the list is read again at its new size";
    EXPECT_EQ(app.Context().appOptions->entryMarkAlone, "\u2013") << "0x96 is the en dash";
    EXPECT_EQ(app.Context().boxFont.family(), "DejaVu Sans") << "the fonts are made anew";
    // The run is ended normally before the file is read, since the option record is written at the
    // end of a run.
    ASSERT_EQ(RunSheetUntilExit(app), 0);
  }

  const std::string ini = env.settingsFile();
  // The file's own text is compared, so an error made alike in writing and reading cannot hide
  // behind a matching second run.
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } keys[] = {
      {"Trellic Archivon", "LDate", "1"},           {"Trellic Archivon", "SilentP", "3"},
      {"Trellic Archivon", "SecondaryPasswordPrompt", "1"}, {"Highlight", "Display", "2"},
      {"Highlight", "Color", "86,52,18"},           {"Highlight", "Printing", "4"},
      {"Trellic Archivon", "InclusiveSearch", "0"}, {"Entry Mark Format", "UnicodeSignifier", "-106"},
      {"Trellic Archivon", "AutoReportOpt", "2"},   {"FormSettings", "UndoLevels", "17"},
      {"FormSettings", "RegFontColor", "255,0,0"},  {"Box Font", "FontFace", "DejaVu Sans"},
      {"Imaging", "WinFitFlags", "260"},            {"Imaging", "ImageDrive", "DE"},
      {"Trellic Archivon", "SMTPServerName", "smtp.example.org"},
      {"Trellic Archivon", "SMTPPort", "587"},      {"Trellic Archivon", "SMTPTimeOut", "30"},
      {"Trellic Archivon", "SMTPUsername", "me"},   {"Trellic Archivon", "SMTPPassword", "secret"},
      {"Trellic Archivon", "SMTPImplicitTLS", "1"},
      {"Trellic Archivon", "SMTPPlainPasswordServer", "smtp.example.org"},
      {"Trellic Archivon", "InputEncoding", "5"},   {"Trellic Archivon", "OutputEncoding", "4"},
      {"Trellic Archivon", "MaxMRU", "9"},
  };
  for (const auto& k : keys) EXPECT_EQ(GetPrivateProfileString(k.section, k.key, "<missing>", ini), k.value) << k.key;

  CFvarTNGApp again;
  again.SetArguments({});
  ASSERT_TRUE(again.InitInstance());
  dialogs.then<CUserPreferencesDlg>([this](CUserPreferencesDlg& sheet) {
    CUserPrefGeneral& general = sheet.m_general;
    // Box 1051 was not pressed in the first run; it is checked because the recent-file count of 9
    // is not zero.
    for (const auto& [id, checked] : {std::pair{3373, 1}, {3374, 0}, {1051, 1}, {3375, 0}, {3372, 1}, {1151, 1}})
      EXPECT_EQ(general.IsDlgButtonChecked(id), checked) << id;
    EXPECT_EQ(general.GetDlgItemText(1000), "9");
    EXPECT_EQ(general.GetDlgItemText(1150), "Form for current window");
    EXPECT_EQ(general.GetDlgItemText(1073), "Always prompt for password");
    EXPECT_EQ(general.GetDlgItemText(1070), "Always prompt for password");
    EXPECT_EQ(general.GetDlgItemText(3887).toStdString(), userDir + "/");
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_search));
    EXPECT_EQ(sheet.m_search.GetDlgItemText(1069), "Color");
    EXPECT_TRUE(Enabled(sheet.m_search, 3382));
    EXPECT_EQ(sheet.m_search.GetDlgItemText(1068), "Underline");
    EXPECT_EQ(sheet.m_search.IsDlgButtonChecked(3372), 0);
    EXPECT_EQ(sheet.m_search.IsDlgButtonChecked(3390), 0);
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_display));
    CUserPrefDisplay& display = sheet.m_display;
    for (int id : {1031, 1036, 1038, 1039}) EXPECT_EQ(display.IsDlgButtonChecked(id), 1) << id;
    EXPECT_EQ(display.IsDlgButtonChecked(1037), 0);
    EXPECT_EQ(display.GetDlgItemText(1033), "\u2013");
    EXPECT_EQ(display.GetDlgItemText(1067), "Display window");
    EXPECT_TRUE(display.GetDlgItemText(3376).startsWith("DejaVu Sans"));
    EXPECT_TRUE(display.GetDlgItemText(3377).startsWith("DejaVu Serif"));
    EXPECT_EQ(display.GetDlgItemText(3399), "17");
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_imaging));
    EXPECT_EQ(sheet.m_imaging.GetDlgItemText(3826), "DE");
    EXPECT_EQ(sheet.m_imaging.IsDlgButtonChecked(3395), 0);
    EXPECT_EQ(sheet.m_imaging.IsDlgButtonChecked(3396), 1);
    EXPECT_EQ(sheet.m_imaging.GetDlgItemText(1072), "Stretch horizontally to fit");
    EXPECT_EQ(sheet.m_imaging.IsDlgButtonChecked(3824), 1);
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_email));
    EXPECT_EQ(sheet.m_email.GetDlgItemText(1165), "smtp.example.org");
    // A server name disables the address control, as the two are alternatives.
    EXPECT_FALSE(Enabled(sheet.m_email, 1166));
    // Every setting the program keeps for mail is shown.
    EXPECT_EQ(sheet.m_email.GetDlgItemText(1167), "587");
    EXPECT_EQ(sheet.m_email.GetDlgItemText(1168), "30");
    EXPECT_EQ(sheet.m_email.GetDlgItemText(1169), "me");
    EXPECT_EQ(sheet.m_email.GetDlgItemText(1170), "secret");
    EXPECT_EQ(sheet.m_email.IsDlgButtonChecked(1171), 1);
    EXPECT_EQ(sheet.m_email.IsDlgButtonChecked(1172), 1);
    // The allowance was for that server: naming another clears it.
    platform::Type(sheet.m_email, 1165, "smtp.example.net");
    EXPECT_EQ(sheet.m_email.IsDlgButtonChecked(1172), 0);
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_encoding));
    EXPECT_EQ(sheet.m_encoding.IsDlgButtonChecked(1340), 1);
    EXPECT_EQ(sheet.m_encoding.IsDlgButtonChecked(1343), 1);
    // Cancel drops the other server name typed above, so the checks below see the options as this
    // run loaded them.
    platform::Press(sheet, IDCANCEL);
  });
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_TOOLS_OPTIONS);
  EXPECT_EQ(again.Context().appOptions->Color, 0x123456u);
  EXPECT_EQ(again.Context().appOptions->formDefaults.BoldFontColor, 0x00FF00u);
  EXPECT_EQ(RunSheetUntilExit(again), 0);
}

// The sheet run directly on the option record of a context.
class OptionsPages : public OptionsTest {
 protected:
  // The path is only text at this point: the constructor runs before SetUp, which creates the
  // directory. Context and prefs get the same path, so they do not differ in it.
  OptionsPages() {
    ctx().userFilePath = userDir + "/";
    prefs.userFilePath = ctx().userFilePath;
  }
  // This is the program's own context, so what one step stores is there for the next. These tests
  // do not call InitInstance.
  CAppContext& ctx() { return app.Context(); }
  // Runs the sheet from `prefs`; OK copies the pages back into it.
  void Run(const std::function<void(CUserPreferencesDlg&)>& step, int answer = IDOK) {
    // A new sheet for each call shows what prefs holds, not what earlier controls were left with.
    CUserPreferencesDlg sheet(ctx());
    sheet.LoadPages(prefs);
    // Capture by reference works because the script runs inside DoModal, while this call's
    // variables still exist.
    dialogs.then<CUserPreferencesDlg>([&](CUserPreferencesDlg& s) {
      step(s);
      // A step may have closed the sheet itself, so the button is pressed only while the sheet is
      // still up.
      if (s.GetWidget() && s.GetWidget()->isVisible()) platform::Press(s, answer);
    });
    ASSERT_EQ(sheet.DoModal(), answer);
    if (answer == IDOK) sheet.StorePages(prefs);
  }

  CFvarTNGApp app;
  // Kept for the whole test, so a second Run starts from what the first one stored.
  USERPREFS prefs;
};

// Values are planted in the record, shown, partly changed and stored. Known codes must show their
// own text, unknown ones a fallback, and OK must turn positions and buttons back into codes.
TEST_F(OptionsPages, StoredValuesShowAndStoreByTheTables) {
  prefs.SilentP = 3;
  prefs.Display = 1;
  // One number feeds two controls: the 2 selects the fit in 1072, the 0x100 checks box 3824.
  prefs.WinFitFlags = 0x102;
  prefs.inputEncoding = 9;
  prefs.outputEncoding = 3;
  prefs.UnicodeSignifier = 'x';
  Run([](CUserPreferencesDlg& sheet) {
    EXPECT_EQ(sheet.m_general.GetDlgItemText(1073), "Always prompt for password");
    platform::Choose(sheet.m_general, 1073, 0);
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_search));
    EXPECT_FALSE(Enabled(sheet.m_search, 3382)) << "reverse video has no colour";
    // Position 2 is stored as Display 3, which has no use for control 1101 either.
    platform::Choose(sheet.m_search, 1069, 2);
    EXPECT_FALSE(Enabled(sheet.m_search, 3382));
    EXPECT_FALSE(Enabled(sheet.m_search, 1101));
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_display));
    EXPECT_EQ(sheet.m_display.GetDlgItemText(1033), "\u2022") << "an unknown delimiter shows the first";
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_imaging));
    CUserPrefImaging& imaging = sheet.m_imaging;
    EXPECT_EQ(imaging.GetDlgItemText(1072), "Scale proportionally if necessary");
    EXPECT_EQ(imaging.IsDlgButtonChecked(3824), 1);
    // This fit does not go with box 3824, so the 0x100 of the old 0x102 is dropped and plain 1 is
    // stored.
    platform::Choose(imaging, 1072, 1);
    EXPECT_EQ(imaging.IsDlgButtonChecked(3824), 0);
    EXPECT_FALSE(Enabled(imaging, 3824));
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_encoding));
    EXPECT_EQ(sheet.m_encoding.IsDlgButtonChecked(1341), 1) << "an unknown code shows UTF-8";
    EXPECT_EQ(sheet.m_encoding.IsDlgButtonChecked(1346), 1);
    platform::Press(sheet.m_encoding, 1340);
  });
  EXPECT_EQ(prefs.SilentP, 1);
  EXPECT_EQ(prefs.Display, 3);
  EXPECT_EQ(prefs.WinFitFlags, 1);
  EXPECT_EQ(prefs.inputEncoding, 5);
  EXPECT_EQ(prefs.outputEncoding, 3);
  // Nobody touched the delimiter in the sheet, yet OK replaces the unknown 'x' by the one on show,
  // the bullet with byte 0x95.
  EXPECT_EQ(prefs.UnicodeSignifier, static_cast<int8_t>(0x95));

  // OK stores the delimiter and rebuilds the mark texts.
  ctx().appOptions->UnicodeSignifier = 'x';
  // The returned bits come from comparing prefs with the context's record, here 0x95 against 'x'.
  // The mask leaves out other options, which may differ too.
  EXPECT_EQ(fwStoreUserPrefs(ctx(), prefs) & (PREFCHG_FORMS | PREFCHG_DELIMITER), PREFCHG_FORMS | PREFCHG_DELIMITER);
  EXPECT_EQ(ctx().appOptions->entryMarkAfterNewLine, "\n\u2022");
  EXPECT_EQ(ctx().appOptions->entryMarkAlone, "\u2022");
  EXPECT_EQ(ctx().appOptions->entryMarkBeforeNewLine, "\u2022\n");
}

// Several sheets run on one record, each building on what the one before stored. The controls act
// on one another, so the order of typing is part of the test.
TEST_F(OptionsPages, RecentFilesAndMailServerControls) {
  prefs.recentFiles = 7;
  prefs.SMTPIPAddress = {10, 0, 0, 5};
  Run([](CUserPreferencesDlg& sheet) {
    CUserPrefGeneral& general = sheet.m_general;
    EXPECT_EQ(general.IsDlgButtonChecked(1051), 1);
    platform::Press(general, 1051);
    EXPECT_EQ(general.GetDlgItemText(1000), "0");
    platform::Press(general, 1051);
    EXPECT_EQ(general.GetDlgItemText(1000), "4") << "checking again gives 4, not the earlier 7";
    platform::Type(general, 1000, "0");
    EXPECT_EQ(general.IsDlgButtonChecked(1051), 0) << "the count updates the box";
    auto* count = qobject_cast<QSpinBox*>(general.GetDlgItem(1000)->GetWidget());
    // The old 0 is selected so that the first key replaces it.
    count->selectAll();
    // Keys arrive one at a time: the 1 is taken, then the 6 is refused because 16 is over the
    // maximum. The remaining 1 is what OK stores.
    QTest::keyClicks(count, "16");
    EXPECT_EQ(count->value(), 1) << "16 is refused";

    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_email));
    CUserPrefEMail& email = sheet.m_email;
    EXPECT_EQ(email.GetDlgItemText(1166), "10.0.0.5");
    EXPECT_FALSE(Enabled(email, 1165)) << "an address with no name";
    // Emptying the address frees both controls, so either may be filled in next.
    platform::Type(email, 1166, "");
    EXPECT_TRUE(Enabled(email, 1165));
    EXPECT_TRUE(Enabled(email, 1166));
    platform::Type(email, 1166, "192.168.1.2");
    platform::Type(email, 1165, "");  // still disabled, as the user cannot type there
    EXPECT_FALSE(Enabled(email, 1165));
  });
  EXPECT_EQ(prefs.recentFiles, 1);
  EXPECT_EQ(prefs.SMTPIPAddress, (std::array<uint8_t, 4>{192, 168, 1, 2}));
  EXPECT_EQ(prefs.SMTPServerName, "");

  Run([](CUserPreferencesDlg& sheet) {
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_email));
    // The address stored by the previous sheet disables the name control, so it is emptied first,
    // as a user would have to do.
    platform::Type(sheet.m_email, 1166, "");
    platform::Type(sheet.m_email, 1165, "mail.local");
    // The dots are taken out so that a blank address still showing its separators counts as empty.
    EXPECT_EQ(sheet.m_email.GetDlgItemText(1166).remove('.').trimmed(), "") << "a name clears the address";
    EXPECT_FALSE(Enabled(sheet.m_email, 1166));
    // Implicit TLS takes its own port in place of the default, and gives
    // it back; a port the user chose stays.
    platform::Press(sheet.m_email, 1171);
    EXPECT_EQ(sheet.m_email.GetDlgItemText(1167), "465");
    platform::Press(sheet.m_email, 1171);
    EXPECT_EQ(sheet.m_email.GetDlgItemText(1167), "25");
    // Two presses have left implicit TLS off; the next turns it on again, which is why 1 is stored
    // at the end.
    platform::Type(sheet.m_email, 1167, "2465");
    platform::Press(sheet.m_email, 1171);
    EXPECT_EQ(sheet.m_email.GetDlgItemText(1167), "2465");
  });
  EXPECT_EQ(prefs.SMTPServerName, "mail.local");
  EXPECT_EQ(prefs.SMTPIPAddress, (std::array<uint8_t, 4>{}));
  EXPECT_EQ(prefs.SMTPImplicitTLS, 1);
  EXPECT_EQ(prefs.SMTPPort, 2465);
  // Back to the starting values, or the loop below would find 2465 where it expects 25.
  prefs.SMTPImplicitTLS = 0;
  prefs.SMTPPort = 25;

  // The port must be one: 0 and 70000 are refused, the page stays.
  for (const char* bad : {"0", "70000"}) {
    // One answer for the message that each refused port brings up.
    boxes.answer(IDOK);
    Run([bad](CUserPreferencesDlg& sheet) {
      ASSERT_TRUE(sheet.SetActivePage(&sheet.m_email));
      EXPECT_EQ(sheet.m_email.GetDlgItemText(1167), "25") << "the default port shows";
      platform::Type(sheet.m_email, 1167, bad);
      platform::Press(sheet, IDOK);
      EXPECT_TRUE(sheet.GetWidget()->isVisible()) << bad;
      // A valid port is put back so that the OK pressed by Run can close the sheet.
      platform::Type(sheet.m_email, 1167, "25");
    });
  }
  EXPECT_EQ(prefs.SMTPPort, 25);
}

TEST_F(OptionsPages, ChangesAreToldAsBits) {
  // Loading from the context makes prefs agree with it, so storing them unchanged must give no
  // bits.
  fwLoadUserPrefs(ctx(), 4, prefs);
  const USERPREFS before = prefs;
  using Change = std::function<void(USERPREFS&)>;
  // Each case changes one field. XOR and negation give a value different from the loaded one,
  // whatever that was.
  const struct {
    const char* what;
    Change change;
    uint32_t bits;
  } cases[] = {
      {"nothing", [](USERPREFS&) {}, 0},
      {"box font", [](USERPREFS& p) { p.boxFont.lfFaceName = "DejaVu Serif"; }, PREFCHG_FORMS},
      {"3-D borders", [](USERPREFS& p) { p.Edge3D = !p.Edge3D; }, PREFCHG_FORMS | PREFCHG_EDGE3D},
      {"delimiter", [](USERPREFS& p) { p.UnicodeSignifier = static_cast<int8_t>(0xB7); },
       PREFCHG_FORMS | PREFCHG_DELIMITER},
      {"form background flag", [](USERPREFS& p) { p.formDefaults.FormFlags ^= 0x2000; }, PREFCHG_FORM_BKG_FLAG},
      {"other form flag", [](USERPREFS& p) { p.formDefaults.FormFlags ^= 0x10; }, 0},
      {"form colour", [](USERPREFS& p) { p.formDefaults.FormBkgColor ^= 1; }, PREFCHG_FORM_BKG_COLOUR},
      {"apply background", [](USERPREFS& p) { p.formDefaults.ApplyBkgOpt ^= 1; }, PREFCHG_APPLY_BKG},
      {"box flag", [](USERPREFS& p) { p.formDefaults.BoxFlags ^= 8; }, PREFCHG_BOX_FLAG},
      {"box colour", [](USERPREFS& p) { p.formDefaults.BoxBkgColor ^= 1; }, PREFCHG_BOX_BKG_COLOUR},
      {"form defaults confirmed", [](USERPREFS& p) { p.formDefaultsConfirmed = true; }, PREFCHG_FORMS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The comparison is with what the context holds now. Without this step the previous case's
    // change would be undone along with the next one, and its bits reported as well.
    fwStoreUserPrefs(ctx(), before);  // back to the start
    USERPREFS changed = before;
    c.change(changed);
    EXPECT_EQ(fwStoreUserPrefs(ctx(), changed), c.bits);
  }
  EXPECT_TRUE(boxes.boxes().empty());
  fwStoreUserPrefs(ctx(), before);

  // A font colour makes the form defaults the user's own, so that they are
  // written and read again.
  ASSERT_EQ(ctx().appOptions->formDefaults.UseDefaults, 1);
  // All else is as loaded, so the colour alone must clear UseDefaults.
  USERPREFS coloured = before;
  coloured.formDefaults.RegFontColor = 0x0000FF;
  fwStoreUserPrefs(ctx(), coloured);
  EXPECT_EQ(ctx().appOptions->formDefaults.UseDefaults, 0);
}

// The frames' test document, which also records what Tools > Options tells
// it.
class RecordingDoc : public frametest::FrameDoc {
 public:
  // The entry joins the base class's calls in one list, so their order can be checked; the bits
  // are written in decimal.
  void ApplyFormOptions(uint32_t changes) override { Record("forms " + std::to_string(changes)); }
  void ApplyViewOptions(uint32_t changes) override { Record("views " + std::to_string(changes)); }
};

// The command is sent three times: with leaving refused, with OK after a change, and with Cancel.
// The document is asked to leave its record each time, but hears of changes only after OK.
TEST_F(OptionsTest, TheOpenDocumentLeavesItsRecordFirstAndIsToldWhatChanged) {
  CFvarTNGApp app;
  app.SetArguments({});
  ASSERT_TRUE(app.InitInstance());
  // Declared after app and so destroyed before it, which is why it must be taken out of app again
  // before the test ends.
  RecordingDoc doc;
  doc.dbctx.Init(app.Context());
  app.SetCurrentDocument(&doc);
  // The list is static and may hold earlier calls, so it is cleared ahead of each command.
  auto& calls = frametest::FrameDoc::calls;
  calls.clear();

  frametest::FrameDoc::confirmLeave = false;  // the user cancelled saving the record: no sheet comes up
  // No script is queued, since no sheet may open.
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_TOOLS_OPTIONS);
  EXPECT_EQ(calls, (std::vector<std::string>{"confirm leave 128"}));

  frametest::FrameDoc::confirmLeave = true;
  calls.clear();
  dialogs.then<CUserPreferencesDlg>([](CUserPreferencesDlg& sheet) {
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_display));
    platform::Press(sheet.m_display, 1031);
    platform::Press(sheet, IDOK);
  });
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_TOOLS_OPTIONS);
  // Both calls get the same bits, and the forms are told before the views.
  EXPECT_EQ(calls, (std::vector<std::string>{"confirm leave 128", "forms 3", "views 3"}));

  calls.clear();
  dialogs.then<CUserPreferencesDlg>([](CUserPreferencesDlg& sheet) { platform::Press(sheet, IDCANCEL); });
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_TOOLS_OPTIONS);
  EXPECT_EQ(calls, (std::vector<std::string>{"confirm leave 128"})) << "Cancel changes nothing";

  // Done before the exit, so that the program no longer holds the document while it closes.
  app.ClearCurrentDocument(&doc);
  EXPECT_EQ(RunSheetUntilExit(app), 0);
}

}  // namespace
