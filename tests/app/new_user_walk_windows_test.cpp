// What a new user met in the windows: the hosted browser's switches for
// root, child windows that opened as a bare title bar, the display window
// left behind the command query after Execute, a help window whose title
// bar was above the screen, and settings kept only by a clean exit.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <functional>
#include <map>

#include "app/app_context.h"
#include "app/frames/child_frame.h"
#include "app/frames/window_room.h"
#include "app/help/help_topic_window.h"
#include "app/prefs/user_preferences_dlg.h"
#include "app/user_file_path.h"
#include "app/window_kind_ids.h"
#include "platform/atomic_file.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/hosted_browser_setup.h"
#include "platform/framework/view.h"
#include "platform/profile/private_profile.h"
#include "platform/registry/registry_store.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/query/cmd_query_view.h"
#include "textbase/query/view_report_options_dlg.h"

namespace newuser {
namespace {

constexpr UINT ID_TOOLS_OPTIONS = 32779;
constexpr UINT ID_HELP_ON_WINDOW = 32915;

TEST(NewUserWalkRules, TheHostedBrowserStartsWithoutItsSandboxOnlyForRoot) {
  const struct {
    const char* user;
    bool root;
    const char* switches;
  } cases[] = {
      {"", false, ""},
      {"", true, "--no-sandbox"},
      {"--disable-gpu", false, "--disable-gpu"},
      {"--disable-gpu", true, "--disable-gpu --no-sandbox"},
      {"  --disable-gpu  ", true, "--disable-gpu --no-sandbox"},
      {"--no-sandbox --disable-gpu", true, "--no-sandbox --disable-gpu"},
      {"--no-sandboxing", true, "--no-sandboxing --no-sandbox"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(framework::HostedBrowserSwitches(c.user, c.root).toStdString(), c.switches) << c.user << " " << c.root;
}

class NewUserWalk : public doctest::DocumentTest {
 protected:
  static QMdiSubWindow* SubWindowOf(const CView* view) {
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    return frame && frame->GetWidget() ? qobject_cast<QMdiSubWindow*>(frame->GetWidget()->parentWidget()) : nullptr;
  }
  QRect Room() { return Main()->GetMdiArea()->viewport()->rect(); }
  // Why the window of the view is not usable; empty when it is.
  std::string Unusable(const CView* view) {
    const QMdiSubWindow* sub = SubWindowOf(view);
    if (!sub) return "no window";
    if (sub->isMinimized() || sub->isMaximized()) return "not opened as a window of its own size";
    std::string why;
    const QSize size = sub->size();
    const QSize minimum = sub->minimumSizeHint();
    if (size.width() < minimum.width() || size.height() < minimum.height()) why += " smaller than its minimum";
    if (view->GetWidget()->height() < size.height() / 3) why += " collapsed to its title";
    if (!Room().contains(sub->geometry())) why += " past the main window";
    return why;
  }
};

TEST_F(NewUserWalk, NoChildWindowOpensCollapsedOrSmallerThanItsContents) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  doc->OnFindAllRecords();
  Pump();
  // Each as it opens (opening the command query minimises the query
  // screen, as the two take turns).
  const struct {
    const char* name;
    UINT kind;
    std::function<void()> open;
  } windows[] = {
      {"display", KIND_DISPLAY, [&] { doc->ShowWindowOfKind(KIND_DISPLAY); }},
      {"report", KIND_REPORT, [&] { doc->DisplayReport(); }},
      {"query screen", KIND_QUERY_SCREEN, [&] { doc->OpenSearchWindow(ID_QUERY_SCREEN); }},
      {"command query", KIND_COMMAND_QUERY, [&] { doc->OpenSearchWindow(ID_COMMAND_QUERY); }},
  };
  for (const auto& window : windows) {
    window.open();
    Pump();
    const CView* view = doc->FindViewOfKind(window.kind);
    ASSERT_NE(view, nullptr) << window.name;
    EXPECT_EQ(Unusable(view), "") << window.name;
  }

  // A placement kept collapsed (a window closed as a title bar) comes back
  // at a usable size, where it was.
  WINDOWPLACEMENT collapsed;
  collapsed.showCmd = SW_SHOWNORMAL;
  collapsed.rcNormalPosition = QRect(30, 40, 118, 26);
  doc->CloseWindowOfKind(KIND_REPORT);
  Pump();
  doc->SaveWindowPlacement(collapsed, KIND_REPORT);
  doc->DisplayReport();
  Pump();
  const CView* report = doc->FindViewOfKind(KIND_REPORT);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(Unusable(report), "");
  EXPECT_EQ(SubWindowOf(report)->pos(), QPoint(30, 40));
}

TEST_F(NewUserWalk, TheResultsOfACommandQueryComeInFrontOfIt) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  doc->OnFindAllRecords();
  Pump();
  const struct {
    const char* name;
    int choice;
    UINT kind;
  } results[] = {{"display", RESULTS_DISPLAY, KIND_DISPLAY}, {"report", RESULTS_REPORT, KIND_REPORT}};
  for (const auto& result : results) {
    Options().AutoReportOpt = result.choice;
    // The results window is open already, behind the command query.
    ASSERT_NE(doc->ShowWindowOfKind(result.kind), nullptr) << result.name;
    Pump();
    ASSERT_EQ(doc->OpenSearchWindow(ID_COMMAND_QUERY), 1);
    doc->ActivateWindowOfKind(KIND_COMMAND_QUERY);
    Pump();
    auto* query = dynamic_cast<CCmdQueryView*>(doc->FindViewOfKind(KIND_COMMAND_QUERY));
    ASSERT_NE(query, nullptr);
    ASSERT_EQ(Main()->MDIGetActive(), query->GetParentFrame())
        << result.name << ": " << (Main()->MDIGetActive() ? Main()->MDIGetActive()->GetWindowText().toStdString() : "");
    QPlainTextEdit* text = query->GetWidget()->findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    text->clear();
    QTest::keyClicks(text, "find (Title CT cats)");
    framework::ClickControl(framework::FindControl(query->GetWidget(), 1009));  // Execute
    Pump();
    const CView* shown = doc->FindViewOfKind(result.kind);
    ASSERT_NE(shown, nullptr) << result.name;
    EXPECT_EQ(Main()->MDIGetActive(), shown->GetParentFrame()) << result.name;
    const QList<QMdiSubWindow*> stacked = Main()->GetMdiArea()->subWindowList(QMdiArea::StackingOrder);
    ASSERT_FALSE(stacked.isEmpty());
    EXPECT_EQ(stacked.back(), SubWindowOf(shown)) << result.name << " on top";
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(NewUserWalk, TheHelpWindowOpensWithItsTitleBarOnTheScreen) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  doc->OnFindAllRecords();
  Pump();
  ASSERT_NE(doc->ShowWindowOfKind(KIND_DISPLAY), nullptr);
  Main()->SendMessage(WM_COMMAND, ID_HELP_ON_WINDOW);
  Pump();
  CHelpTopicWindow* help = CHelpTopicWindow::Get(false);
  ASSERT_NE(help, nullptr);
  QWidget* window = help->GetWidget();
  const QRect work = window->screen()->availableGeometry();
  const QRect frame = window->frameGeometry();
  EXPECT_TRUE(work.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  EXPECT_EQ(frame.top(), work.top()) << "at the top of the screen, the title bar on it";
  EXPECT_GT(frame.center().x(), work.center().x()) << "in the right half";
  CHelpTopicWindow::Close();
}

TEST_F(NewUserWalk, SettingsAreWrittenAtOnceWhenTheyChangeEachInOneReplacement) {
  // Every settings file is replaced whole: its writes are counted by name.
  std::map<std::string, int> replaced;
  platform::setAtomicWriteHookForTesting([&](const std::string& temp) {
    const std::filesystem::path path(temp);
    EXPECT_EQ(path.filename().string().rfind(".", 0), 0u) << temp << ": a hidden temporary file beside it";
    ++replaced[path.parent_path().string()];
    return true;
  });

  // A fresh machine: the user chooses the user file folder as the first
  // textbase opens. The run then ends without its exit (a crash): the next
  // run finds the folder, and the settings in the configuration folder.
  const std::string chosen = tb.dir().file("chosen") + "/";
  std::filesystem::create_directories(chosen);
  app.Context().userFilePath.clear();
  app.Context().relocateFlag = 1;
  app.Context().registryFlag = 0;
  fwSetUserFilePathDialog([&](std::string& folder) {
    folder = chosen;
    return true;
  });
  ASSERT_NE(Open(), nullptr);
  fwSetUserFilePathDialog({});
  {
    CAppContext next;
    next.InitUserFilePath();
    EXPECT_EQ(next.registryFlag, 1);
    EXPECT_EQ(next.userFilePath, chosen);
  }
  EXPECT_EQ(GetPrivateProfileString("Trellic Archivon", "MaxMRU", "<none>", env.settingsFile()), "4");
  EXPECT_GE(replaced[std::filesystem::path(env.settingsFile()).parent_path().string()], 1);

  // Tools > Options: the choices are in the file as the sheet closes.
  platform::DialogResponder dialogs;
  dialogs.then<CUserPreferencesDlg>([](CUserPreferencesDlg& sheet) {
    platform::Type(sheet.m_general, 1000, "7");  // recent files
    platform::Press(sheet, IDOK);
  });
  Main()->SendMessage(WM_COMMAND, ID_TOOLS_OPTIONS);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(GetPrivateProfileString("Trellic Archivon", "MaxMRU", "<none>", env.settingsFile()), "7");
  platform::setAtomicWriteHookForTesting({});
}

}  // namespace
}  // namespace newuser
