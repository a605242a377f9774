// The splash window and its filter, the About box with this machine's
// details, About this Computer User, the version text and the SQL instance
// of new textbases.
#include <gtest/gtest.h>

#include <QPrinter>

#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>
#include <filesystem>

#include "app/about/about_dlg.h"
#include "app/about/about_system_dlg.h"
#include "app/about/program_identity.h"
#include "app/about/splash_wnd.h"
#include "app/about/system_details.h"
#include "app/application.h"
#include "app/sql_server_dlg.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/message_box.h"
#include "platform/framework/print_dialog.h"
#include "tests/app/app_environment.h"

namespace {

using testing_support::AppEnvironment;
using testing_support::readFile;
using testing_support::writeFile;

class About : public ::testing::Test {
 protected:
  About() {
    app.Context().computerUser = "desk7:ann";
    app.Context().programIniDir = env.file("program");
    std::filesystem::create_directories(app.Context().programIniDir);
  }
  CAppContext& ctx() { return app.Context(); }
  // Prints through a text file chosen in the print dialog; answers the file.
  std::string PrintToFile(const std::function<void()>& print) {
    const std::string file = env.file("printed.txt");
    answers.answer<CPrintDialog>([file](CPrintDialog& dlg) {
      dlg.GetPrinter()->setOutputFileName(QString::fromStdString(file));  // a file not named as a PDF
      dlg.m_pd.Flags |= PD_PRINTTOFILE;
      return IDOK;
    });
    answers.answer<CFileDialog>([&](CFileDialog& dlg) {
      dlg.SetChosenFiles({QString::fromStdString(file)});
      return IDOK;
    });
    boxes.answer(IDOK);  // "Successfully created file ..."
    print();
    return readFile(file);
  }

  AppEnvironment env;
  CFvarTNGApp app;
  platform::MessageBoxResponder boxes;
  platform::CommonDialogResponder answers;
  platform::DialogResponder dialogs;
};

TEST_F(About, TheSplashClosesAtAKeyOrAClickThatGoesNoFurther) {
  QWidget window;
  auto* edit = new QLineEdit(&window);
  auto* button = new QPushButton("Go", &window);
  button->move(0, 40);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  window.show();

  app.ShowSplash(nullptr);
  ASSERT_NE(app.GetSplash(), nullptr);
  QWidget* splash = app.GetSplash()->GetWidget();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_EQ(splash->size(), QSize(360, 200)) << "the size of its picture";
  QTest::keyClick(edit, Qt::Key_A);
  EXPECT_EQ(edit->text(), "") << "the key that closes the splash goes no further";
  EXPECT_EQ(app.GetSplash()->GetWidget(), nullptr);
  QTest::keyClick(edit, Qt::Key_B);
  EXPECT_EQ(edit->text(), "b") << "once it is gone keys reach their windows";
  app.EndSplash();
  EXPECT_EQ(app.GetSplash(), nullptr);

  app.ShowSplash(nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(app.GetSplash()->GetWidget(), nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  app.EndSplash();

  // Its timer ends it too.
  app.ShowSplash(nullptr);
  app.GetSplash()->SendMessage(WM_TIMER, 3);
  EXPECT_EQ(app.GetSplash()->GetWidget(), nullptr);
  app.EndSplash();
}

TEST_F(About, StartUpShowsTheSplashAndEndsItBeforeTheMainWindowRuns) {
  app.SetArguments({});
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.GetSplash(), nullptr);
  AfxGetMainWnd()->DestroyWindow();
  app.ExitInstance();
}

TEST_F(About, TheAboutBoxListsThisMachinesDetails) {
  writeFile(env.file("machine/machine-registry.txt"),
            "[SOFTWARE\\Trellic\\Trellic Archivon]\nswVersion=dword:420\nRegisteredOwner=sz:Ann Archer\n");
  for (const uint8_t mode : {uint8_t{0}, uint8_t{3}}) {
    SCOPED_TRACE(int{mode});
    ctx().docFilterMode = mode;
    std::vector<std::string> lines;
    dialogs.then<CAboutDlg>([&](CAboutDlg& about) {
      EXPECT_TRUE(about.GetDlgItemText(3034).startsWith("Folivar 16.0 "));
      // No organisation was recorded: the line is left out.
      EXPECT_FALSE(about.GetDlgItem(3429)->IsWindowVisible());
      EXPECT_EQ(about.GetDlgItemText(3430), "Ann Archer");
      EXPECT_EQ(about.GetDlgItemText(3424), "None: textbases are files on this computer, opened without a server log-in");
      EXPECT_TRUE(about.GetDlgItemText(3422).endsWith(" MB Free"));
      for (int id : {3432, 3303, 3974}) EXPECT_EQ(about.GetDlgItem(id)->IsWindowVisible(), mode != 0) << id;
      lines = about.PrintedLines();

      boxes.answer(IDOK);
      platform::Press(about, 3428);  // More: this machine
      EXPECT_EQ(boxes.boxes().back().caption, "Folivar#");
      EXPECT_TRUE(boxes.boxes().back().text.contains(QSysInfo::kernelVersion()));
      EXPECT_TRUE(boxes.boxes().back().text.contains(QStringLiteral("Qt ") + qVersion()));
      const std::string printed = PrintToFile([&] { platform::Press(about, 3071); });
      EXPECT_NE(printed.find("Version: Folivar 16.0"), std::string::npos) << printed;
      EXPECT_EQ(printed.find("Organization"), std::string::npos) << printed;
      EXPECT_NE(printed.find("User: Ann Archer\r\n"), std::string::npos);
      platform::Press(about, IDOK);
    });
    CAboutDlg about(ctx(), CAboutDlg::IDD_ABOUT);
    EXPECT_EQ(about.DoModal(), IDOK);
    const bool credit = std::find(lines.begin(), lines.end(),
                                  "Document import filters convert word-processor documents to text.") != lines.end();
    const bool filterRow = std::find(lines.begin(), lines.end(), "Import Filter: Installed") != lines.end();
    EXPECT_EQ(credit, mode == 3);
    EXPECT_EQ(filterRow, mode != 0);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Folivar");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[4], "Built on Qt and SQLite.");
  }
}

TEST_F(About, TheComputerAndUserTextNamesThisMachine) {
  std::string text = CAboutSystemDlg::BuildText(ctx(), nullptr);
  auto has = [&](const std::string& part) { return text.find(part) != std::string::npos; };
  EXPECT_EQ(text.rfind(fwFormatVersionText(false) + "\r\nCurrent date: ", 0), 0u) << text;
  EXPECT_FALSE(has("Import Filter"));
  EXPECT_TRUE(has("Executables directory: '"));
  EXPECT_TRUE(has("Folivar-specific settings: NONE\r\n")) << "no quillon.ini";
  EXPECT_TRUE(has("\r\nSystem Details:\r\nComputer name: 'desk7'\r\nUser name: 'ann'\r\n"));
  EXPECT_TRUE(has(QSysInfo::kernelVersion().toStdString()));
  EXPECT_TRUE(has(std::string("Qt ") + qVersion()));
  EXPECT_TRUE(has("Physical memory: "));
  EXPECT_TRUE(has("Available disk space: "));
  EXPECT_TRUE(has("  PATH="));
  EXPECT_TRUE(has("Code set: "));

  writeFile(env.file("program/quillon.ini"), "[ServicePackInfo]\r\nServicePack=2\r\n");
  text = CAboutSystemDlg::BuildText(ctx(), nullptr);
  EXPECT_TRUE(has("Folivar-specific settings in '" + env.file("program/quillon.ini") +
                  "':\r\n[ServicePackInfo]\r\nServicePack=2\r\n")) << text;

  // The box shows the text read-only and prints it whole.
  dialogs.then<CAboutSystemDlg>([&](CAboutSystemDlg& details) {
    EXPECT_EQ(details.GetDlgItemText(3290).toStdString().substr(0, 10), text.substr(0, 10));
    EXPECT_EQ(details.m_nIDHelp, 4458u);
    const std::string printed = PrintToFile([&] { platform::Press(details, 3071); });
    EXPECT_NE(printed.find("System Details:"), std::string::npos);
    platform::Press(details, IDOK);
  });
  CAboutSystemDlg details(ctx(), text);
  EXPECT_EQ(details.DoModal(), IDOK);
}

TEST_F(About, TheVersionTextFollowsTheTestOnlySettings) {
  const ProgramIdentity& id = fwProgramIdentity();
  const std::string version = std::string(id.version) + id.suffix;
  EXPECT_EQ(fwFormatVersionText(false), version + " Folivar " + id.release);
  EXPECT_EQ(fwFormatVersionText(true), version + " Folivar " + id.release + " " + id.buildDate);
  writeFile(env.configFile("testonly.ini"), "[Development]\nAlwaysShowBuild=1\n");
  EXPECT_EQ(fwFormatVersionText(false), "Folivar " + version + " - " + id.buildDate);
  writeFile(env.configFile("testonly.ini"), "[Development]\nAlwaysShowBuild=1\n[Automated_Testing]\nOnly_Testing=1\n");
  EXPECT_EQ(fwFormatVersionText(true), id.version);
}

TEST_F(About, NewTextbasesGoOnTheWiredInInstanceElseTheOneChosen) {
  std::string name;
  ctx().engineOptions.sqlInstance = "host=db1";
  EXPECT_EQ(app.GetWiredInInstance(name), 0);
  EXPECT_EQ(name, "host=db1");
  EXPECT_EQ(CSQLServerDlg::AskInstance(ctx(), "", name), 0) << "no dialog while the options name one";

  // None chosen: asked, a local file offered first.
  ctx().engineOptions.sqlInstance.clear();
  boxes.answer(IDOK);
  EXPECT_EQ(app.GetWiredInInstance(name), -1);
  EXPECT_EQ(boxes.boxes().back().text, "No SQL Server specified.");

  dialogs.then<CSQLServerDlg>([](CSQLServerDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Select SQL Instance");
    EXPECT_EQ(dlg.GetDlgItemText(1000), "A local file on this computer");
    platform::Press(dlg, IDOK);
  });
  name.clear();
  EXPECT_EQ(CSQLServerDlg::AskInstance(ctx(), "", name), 0);
  EXPECT_EQ(name, kEmbeddedInstance);
  dialogs.then<CSQLServerDlg>([](CSQLServerDlg& dlg) { platform::Press(dlg, IDCANCEL); });
  EXPECT_EQ(CSQLServerDlg::AskInstance(ctx(), "", name), -1);
}

}  // namespace
