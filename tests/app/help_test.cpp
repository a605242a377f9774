// Context help: the topic table, the request addresses, the help window
// with its pages (from a dialog's Help, F1, the Help menu and context-help
// clicks), its Back, Forward and Print, and links that go nowhere outside
// the program's pages.
#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>

#include "app/application.h"
#include "app/help/context_help_mode.h"
#include "app/help/help_request.h"
#include "app/help/help_topic_window.h"
#include "app/help/help_topics.h"
#include "app/help_route.h"
#include "app/prefs/user_file_path_dlg.h"
#include "app/prefs/user_preferences_dlg.h"
#include "app/prefs/user_prefs.h"
#include "platform/framework/command_items.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/message_box.h"
#include "platform/framework/print_dialog.h"
#include "tests/app/app_environment.h"

namespace {

using testing_support::AppEnvironment;

// Commands are translated to another number (32779 to 4351) or come back as they went in (40000,
// and 0).
TEST(HelpTopics, CommandsMapToTheirTopics) {
  const struct {
    uint32_t command;
    uint32_t topic;
  } cases[] = {
      {32779, 4351}, {32780, 4352}, {40000, 40000}, {4256, 4256}, {4545, 4545}, {32793, 4215}, {32794, 4216},
      {32795, 4217}, {57651, 4400}, {57652, 4401}, {59697, 4458}, {33225, 2861}, {59712, 2893}, {0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(fwCommandHelpTopic(c.command), c.topic) << c.command;
  // Pins the number of rows, so adding or dropping a topic must change this figure too.
  EXPECT_EQ(fwHelpTopicTableSize(), 207u);
}

// A page that cannot be opened gives an empty string, so the isEmpty checks below catch missing
// and blank pages alike.
QString ReadPage(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(HelpTopics, TheContentsLinkEveryPageAndEveryPageItsTitle) {
  const QString contents = ReadPage(":/help/fvar.htm");
  ASSERT_FALSE(contents.isEmpty());
  int links = 0;
  // Capture 1 is the path relative to the help folder (topics/2445.htm), 2 the topic number, and 3
  // the link text up to the next tag, which has to equal the page's title character for character.
  const QRegularExpression link(R"(href="(topics/(\d+)\.htm)\">([^<]+)<)");
  for (auto it = link.globalMatch(contents); it.hasNext();) {
    const auto m = it.next();
    const QString page = ReadPage(":/help/" + m.captured(1));
    ASSERT_FALSE(page.isEmpty()) << m.captured(1).toStdString();
    EXPECT_TRUE(page.contains("<title>" + m.captured(3) + "</title>")) << m.captured(1).toStdString();
    EXPECT_TRUE(page.contains(R"(href="../fvar.htm")"));
    ++links;
  }
  // Guards the loop above: were the pattern to match nothing, none of its checks would run and the
  // test would pass empty.
  EXPECT_GT(links, 150);
  // The topics of this program's own dialogs, and of the commands that open them.
  for (int topic : {2403, 2445, 2861, 4351, 4453, 4458, 4455})
    EXPECT_TRUE(contents.contains(QStringLiteral("topics/%1.htm").arg(topic))) << topic;
}

TEST(HelpAddress, ComposedFromTargetCommandAndId) {
  // The target is a page and a window name split by '>'. With no '>' the address ends after the
  // request, without closing bracket or window; with nothing after it, the window part is there
  // but empty. HH_DISPLAY_TOPIC drops its id: 7 becomes 0.
  const QString target = "/opt/quillon/help/fvar.htm>NewWindow";
  const struct {
    QString target;
    int command;
    uint32_t id;
    QString address;
  } cases[] = {
      {target, HH_HELP_CONTEXT, 4100, "/opt/quillon/help/fvar.htm#<id=4100>>wnd=NewWindow"},
      {target, HH_DISPLAY_TOPIC, 7, "/opt/quillon/help/fvar.htm#<id=0>>wnd=NewWindow"},
      {target, HH_DISPLAY_TOC, 0, "/opt/quillon/help/fvar.htm#<cmd=toc>>wnd=NewWindow"},
      {target, HH_DISPLAY_INDEX, 0, "/opt/quillon/help/fvar.htm#<cmd=idx>>wnd=NewWindow"},
      {target, HH_DISPLAY_SEARCH, 0, "/opt/quillon/help/fvar.htm#<cmd=fts>>wnd=NewWindow"},
      {"/p/fvar.htm", HH_DISPLAY_TOC, 0, "/p/fvar.htm#<cmd=toc"},
      {"/p/fvar.htm>", HH_DISPLAY_TOC, 0, "/p/fvar.htm#<cmd=toc>>wnd="},
      {target, 4, 0, ""},
      {target, HH_HELP_CONTEXT, 0, ""},
      {"", HH_DISPLAY_TOC, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fwHelpAddress(c.target, c.command, c.id), c.address) << c.command;
    if (c.address.isEmpty()) continue;
    const HelpAddress parts = fwParseHelpAddress(c.address);
    // Parsing must undo composing. For the first case the page is /opt/quillon/help/fvar.htm, the
    // request "<id=4100" without its closing bracket, and the window NewWindow; the window part is
    // put back only for a target that had a '>'.
    EXPECT_EQ(parts.page + "#" + parts.request + (c.target.contains('>') ? ">>wnd=" + parts.window : ""), c.address);
  }
  // Requests that show nothing: the dispatcher answers 1 all the same.
  EXPECT_EQ(fwShowBrowserHelp(target, 4, 0), 0);
  // An empty address does not settle the answer: context id 0 gives 1, though it composes to
  // nothing just as command 4 and the empty target do, which give 0.
  EXPECT_EQ(fwShowBrowserHelp(target, HH_HELP_CONTEXT, 0), 1);
  EXPECT_EQ(fwShowBrowserHelp("", HH_DISPLAY_TOC, 0), 0);
  EXPECT_EQ(fwShowHelpTarget(nullptr, target, 4, 0), 1);
  EXPECT_EQ(CHelpTopicWindow::Get(false), nullptr) << "no window for a request that shows nothing";
}

TEST(HelpAddress, ANewHelpWindowTakesTheTopOfTheRightHalf) {
  EXPECT_EQ(fwDefaultHelpWindowRect(QRect(0, 0, 1600, 900)), QRect(800, 0, 800, 450));
  // An area that does not start at the origin: the left edge is 1920 + 1000 / 2 = 2420 and the top
  // stays 40.
  EXPECT_EQ(fwDefaultHelpWindowRect(QRect(1920, 40, 1000, 600)), QRect(2420, 40, 500, 300));
}

class HelpWindow : public ::testing::Test {
 protected:
  // The body runs before the members are destroyed, so the help windows close while app and env
  // still exist.
  ~HelpWindow() override { fwCloseHelpWindows(); }
  CHelpTopicWindow* Window() const { return CHelpTopicWindow::Get(false); }
  // Page and Title give an empty string when no window is up, so a comparison fails cleanly
  // instead of following a null pointer.
  QString Page() const { return Window() ? Window()->CurrentPage().toString() : QString(); }
  QString Title() const { return Window() ? Window()->CurrentTitle() : QString(); }

  AppEnvironment env;
  CFvarTNGApp app;
  platform::MessageBoxResponder boxes;
};

TEST_F(HelpWindow, ADialogsHelpShowsItsTopicOverTheDialog) {
  platform::DialogResponder dialogs;
  // Only stored here; it runs inside DoModal below, and its IDCANCEL is what lets DoModal return.
  dialogs.then<CUserFilePathDlg>([&](CUserFilePathDlg& dlg) {
    platform::Press(dlg, 3001);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Page(), "qrc:/help/topics/2445.htm");
    EXPECT_EQ(Title(), "User File Path");
    QWidget* help = Window()->GetWidget();
    EXPECT_TRUE(help->isVisible());
    // Qt blocks the other windows of a program while a dialog is modal, but not the dialog's own
    // children.
    EXPECT_EQ(help->parentWidget(), dlg.GetWidget()) << "usable while the dialog is modal";
    platform::Press(dlg, IDCANCEL);
  });
  CUserFilePathDlg dialog(app.Context());
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_NE(Window(), nullptr) << "the help window outlives the dialog";
  EXPECT_TRUE(Window()->GetWidget()->isVisible());
  // The window must have been detached from the dialog, since Qt deletes child widgets together
  // with their parent.
  EXPECT_EQ(Window()->GetWidget()->parentWidget(), nullptr);

  // F1 on a page of the Options sheet: the pages' topic.
  USERPREFS prefs;
  prefs.userFilePath = env.dataFile("");
  dialogs.then<CUserPreferencesDlg>([&](CUserPreferencesDlg& sheet) {
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_imaging));
    // The key goes to a control inside the page, not to the page or the sheet, so the request has
    // to find its way up from there.
    QTest::keyClick(sheet.m_imaging.GetDlgItem(3826)->GetWidget(), Qt::Key_F1);
    EXPECT_EQ(Page(), "qrc:/help/topics/2403.htm");
    EXPECT_EQ(Title(), "Options Pages");
    platform::Press(sheet, IDCANCEL);
  });
  CUserPreferencesDlg sheet(app.Context());
  sheet.LoadPages(prefs);
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

TEST_F(HelpWindow, RequestsOfTheApplicationAndContextHelpClicks) {
  // Adding 0x10000 marks the number as a command: 32779 is looked up and shows topic 4351.
  app.WinHelp(0x10000 + 32779, HELP_CONTEXT);
  EXPECT_EQ(Page(), "qrc:/help/topics/4351.htm") << "command help through the topic table";
  app.WinHelp(0x10000 + 59701, HELP_CONTEXT);
  EXPECT_EQ(Page(), "qrc:/help/fvar.htm") << "a topic without a page shows the contents";
  app.ShowHelp(4458);
  EXPECT_EQ(Page(), "qrc:/help/topics/4458.htm");
  app.WinHelp(0, HELP_FINDER);
  EXPECT_EQ(Page(), "qrc:/help/fvar.htm");
  app.Context().appOptions->HtmlHelp = 1;  // the compiled help file's road shows the same pages
  app.WinHelp(0x10000 + 59697, HELP_CONTEXT);
  EXPECT_EQ(Page(), "qrc:/help/fvar.htm");
  app.Context().appOptions->HtmlHelp = 0;

  // Shift+F1, then a click on a toolbar button: its command's topic; the
  // click does not press the button.
  QWidget window;
  auto* bar = new QToolBar(&window);
  QAction* options = bar->addAction("Options");
  framework::SetCommandId(options, 32779);
  int pressed = 0;
  QObject::connect(options, &QAction::triggered, [&] { ++pressed; });
  window.show();
  auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(options));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(fwHelpDataAt(button, {}), 0x10000u + 32779);
  QMenu menu;
  QAction* details = framework::AddCommand(&menu, 59697, "About this &Computer System");
  // Gives the menu its layout without showing it, so that actionGeometry returns the item's real
  // place.
  menu.adjustSize();
  EXPECT_EQ(fwHelpDataAt(&menu, menu.actionGeometry(details).center()), 0x10000u + 59697);
  CUserFilePathDlg dialog(app.Context());
  ASSERT_TRUE(dialog.Create());
  // A dialog gives the bare topic number, without the 0x10000 that buttons and menu items carry.
  EXPECT_EQ(fwHelpDataAt(dialog.GetDlgItem(3887)->GetWidget(), {}), 2445u) << "a dialog's own topic";
  dialog.DestroyWindow();
  // Moves away from any topic first, so that page 4351 at the end can only come from the click.
  app.WinHelp(0, HELP_FINDER);
  fwStartContextHelp([&](uint32_t data) { app.WinHelp(data, HELP_CONTEXT); });
  EXPECT_TRUE(fwInContextHelp());
  QTest::mouseClick(button, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_FALSE(fwInContextHelp());
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(Page(), "qrc:/help/topics/4351.htm");

  // Escape leaves the mode without help.
  fwStartContextHelp([&](uint32_t) { ADD_FAILURE() << "no help after Escape"; });
  QTest::keyClick(&window, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_FALSE(fwInContextHelp());
}

TEST_F(HelpWindow, BackForwardPrintAndNoLinkLeavesTheProgramsPages) {
  // Two requests build a history of 4351 then 2403 for Back and Forward to walk. The folder in the
  // address does not matter, as the pages shown come from qrc:/help.
  fwShowHelpUrl("/p/help/fvar.htm#<id=4351");
  fwShowHelpUrl("/p/help/fvar.htm#<id=2403");
  CHelpTopicWindow* window = Window();
  ASSERT_NE(window, nullptr);
  window->SendMessage(WM_COMMAND, CHelpTopicWindow::ID_HELP_BACK);
  EXPECT_EQ(Page(), "qrc:/help/topics/4351.htm");
  window->SendMessage(WM_COMMAND, CHelpTopicWindow::ID_HELP_FORWARD);
  EXPECT_EQ(Page(), "qrc:/help/topics/2403.htm");
  // The toolbar's Back button, as the user presses it.
  auto* bar = window->GetWidget()->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  QAction* back = bar->actions().value(0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->text(), "Back");
  EXPECT_TRUE(back->isEnabled());
  back->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(Page(), "qrc:/help/topics/4351.htm");
  EXPECT_FALSE(back->isEnabled()) << "nothing before the first page";
  // Returns to topic 2403, so that the relative link below resolves from qrc:/help/topics/ to
  // qrc:/help/fvar.htm.
  window->SendMessage(WM_COMMAND, CHelpTopicWindow::ID_HELP_FORWARD);

  // A link between pages is followed; one elsewhere is not.
  emit window->Browser()->anchorClicked(QUrl("../fvar.htm"));
  EXPECT_EQ(Page(), "qrc:/help/fvar.htm");
  emit window->Browser()->anchorClicked(QUrl("https://example.org/help.htm"));
  EXPECT_EQ(Page(), "qrc:/help/fvar.htm");
  // An invalid variant means the browser got no image data for the remote address.
  EXPECT_FALSE(window->Browser()->loadResource(QTextDocument::ImageResource, QUrl("http://example.org/a.png")).isValid());
  EXPECT_EQ(fwShowHelpUrl("/p/help/other.htm#<cmd=toc"), 0) << "a page that is not the program's";

  platform::CommonDialogResponder answers;
  const QString pdf = QString::fromStdString(env.file("help.pdf"));
  // The default printer is a file path, so the printout lands where its size can be checked;
  // file_size throws if no file was written.
  answers.setDefaultPrinter(pdf);
  answers.answer<CPrintDialog>([](CPrintDialog&) { return IDOK; });
  window->SendMessage(WM_COMMAND, CHelpTopicWindow::ID_HELP_PRINT);
  EXPECT_GT(std::filesystem::file_size(pdf.toStdString()), 0u);

  // Closed by the user, the next request makes a new window.
  window->SendMessage(WM_CLOSE);
  // Lets the close finish, so the next request cannot find the old window.
  QCoreApplication::processEvents();
  fwShowHelpUrl("/p/help/fvar.htm#<id=4458");
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Page(), "qrc:/help/topics/4458.htm");
}

}  // namespace
