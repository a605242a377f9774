// The recent-file list: its order and size across a restart of the
// application object, its items in the File menu, and opening an entry.
#include <gmock/gmock.h>

#include <QMenuBar>

#include "platform/framework/command_ids.h"
#include "platform/framework/recent_file_list.h"
#include "tests/platform/docview_fixture.h"

namespace dvtest {
namespace {

using ::testing::ElementsAre;

// Lists the entries front to back, newest first. The pointer is tested in the loop condition, so
// an application without a list yields an empty vector, just as an empty list does.
std::vector<QString> Entries(const CWinApp& app) {
  std::vector<QString> entries;
  for (int i = 0; app.m_pRecentFileList && i < app.m_pRecentFileList->GetCount(); ++i) {
    entries.push_back((*app.m_pRecentFileList)[i]);
  }
  return entries;
}

TEST(RecentFiles, OrderAndSizeSurviveARestartAndAReloadAtANewSize) {
  {
    App app("RecentFiles");
    app.LoadStdProfileSettings(4);
    // Five different paths go into four places. After the fourth the list is d, c, b, a; e pushes
    // a out, giving e, d, c, b; the second b moves its old entry to the front instead of adding
    // another: b, e, d, c.
    for (const char* path : {"/tb/a.cba", "/tb/b.cba", "/tb/c.cba", "/tb/d.cba", "/tb/e.cba", "/tb/b.cba"}) {
      app.AddToRecentFileList(path);
    }
    EXPECT_THAT(Entries(app), ElementsAre("/tb/b.cba", "/tb/e.cba", "/tb/d.cba", "/tb/c.cba"));
    app.ExitInstance();
  }
  // The first application is gone by now, so this one, under the same name, can only get its
  // entries from the stored profile.
  App app("RecentFiles");
  app.LoadStdProfileSettings(4);
  EXPECT_THAT(Entries(app), ElementsAre("/tb/b.cba", "/tb/e.cba", "/tb/d.cba", "/tb/c.cba"));

  app.LoadStdProfileSettings(2);
  EXPECT_THAT(Entries(app), ElementsAre("/tb/b.cba", "/tb/e.cba"));
  // Adding f while the size is 2 stores just f and b. The later load at size 4 therefore finds two
  // entries, and e, d and c do not come back.
  app.AddToRecentFileList("/tb/f.cba");
  app.LoadStdProfileSettings(4);
  EXPECT_THAT(Entries(app), ElementsAre("/tb/f.cba", "/tb/b.cba")) << "entries beyond the smaller size went";

  // Size 0 leaves no list object at all, so code that uses the pointer must test it first.
  app.LoadStdProfileSettings(0);
  EXPECT_EQ(app.m_pRecentFileList, nullptr);
  app.AddToRecentFileList("/tb/g.cba");  // no list: nothing happens
}

TEST(RecentFiles, AListResizedInHandKeepsItsEntriesUpToTheNewSize) {
  App app("RecentFilesResized");
  app.LoadStdProfileSettings(4);
  for (const char* path : {"/tb/a.cba", "/tb/b.cba", "/tb/c.cba"}) app.AddToRecentFileList(path);
  app.m_pRecentFileList->SetSize(2);
  EXPECT_EQ(app.m_pRecentFileList->GetSize(), 2);
  EXPECT_THAT(Entries(app), ElementsAre("/tb/c.cba", "/tb/b.cba"));
  // The size is capped at 16. Growing makes room again but does not restore a, which the shrink to
  // 2 dropped.
  app.m_pRecentFileList->SetSize(40);
  EXPECT_EQ(app.m_pRecentFileList->GetSize(), 16);
  app.AddToRecentFileList("/tb/d.cba");
  EXPECT_THAT(Entries(app), ElementsAre("/tb/d.cba", "/tb/c.cba", "/tb/b.cba"));
  app.LoadStdProfileSettings(16);
  EXPECT_THAT(Entries(app), ElementsAre("/tb/d.cba", "/tb/c.cba", "/tb/b.cba")) << "as written at once";
}

TEST_F(DocViewTest, TheUpdateHandlerPutsTheListIntoTheFileMenu) {
  app->LoadStdProfileSettings(4);
  QMenu* menu = MakeMenu(main->GetMenuBar(), {{"&File", {ID_FILE_OPEN, ID_FILE_MRU_FIRST, ID_SEPARATOR, ID_APP_EXIT}}});
  QMenu* file = menu->actions().front()->menu();
  // This text is the placeholder: the handler replaces it while there are entries and must bring
  // it back once the list is empty, as the last check shows.
  file->actions()[1]->setText("Recent File");

  main->UpdateMenuCmdUI(file);
  EXPECT_THAT(Texts(file), ElementsAre("item 57601", "Recent File", "-", "item 57665"));
  EXPECT_FALSE(file->actions()[1]->isEnabled());

  app->AddToRecentFileList("/tb/a&b.cba");
  app->AddToRecentFileList("/home/someone/textbases/library/catalogue.cba");
  app->AddToRecentFileList("/tb/c.cba");
  main->UpdateMenuCmdUI(file);
  // A single & marks the digit as the shortcut key, so the one in a&b is doubled to show as
  // itself. The long path loses its middle folders but keeps the last folder and the file name.
  EXPECT_THAT(Texts(file), ElementsAre("item 57601", "&1 /tb/c.cba", "&2 /.../library/catalogue.cba",
                                       "&3 /tb/a&&b.cba", "-", "item 57665"));
  EXPECT_TRUE(file->actions()[3]->isEnabled());

  app->LoadStdProfileSettings(2);
  main->UpdateMenuCmdUI(file);
  EXPECT_THAT(Texts(file), ElementsAre("item 57601", "&1 /tb/c.cba", "&2 /.../library/catalogue.cba", "-",
                                       "item 57665"));

  // The higher index goes first; removing 0 first would move the other entry down to 0 and leave
  // nothing at 1.
  app->m_pRecentFileList->Remove(1);
  app->m_pRecentFileList->Remove(0);
  main->UpdateMenuCmdUI(file);
  EXPECT_THAT(Texts(file), ElementsAre("item 57601", "Recent File", "-", "item 57665"));
}

TEST_F(DocViewTest, ChoosingAnEntryOpensItAndDropsOneThatFails) {
  app->LoadStdProfileSettings(4);
  app->AddToRecentFileList("/tb/missing.cba");
  app->AddToRecentFileList("/tb/boats.cba");
  app->AddToRecentFileList("/tb/cars.cba");

  // Commands count from the newest entry: cars is 0, boats 1 and missing 2.
  main->SendMessage(WM_COMMAND, ID_FILE_MRU_FIRST + 2);  // missing.cba
  PumpEvents();
  EXPECT_THAT(Entries(*app), ElementsAre("/tb/cars.cba", "/tb/boats.cba"));

  main->SendMessage(WM_COMMAND, ID_FILE_MRU_FIRST + 1);  // boats.cba
  PumpEvents();
  ASSERT_EQ(main->GetChildFrames().size(), 1u);
  EXPECT_EQ(main->GetChildFrames()[0]->GetActiveDocument()->GetPathName(), "/tb/boats.cba");
  EXPECT_THAT(Entries(*app), ElementsAre("/tb/boats.cba", "/tb/cars.cba"));
  EXPECT_EQ(app->GetProfileString("Recent File List", "File1"), "/tb/boats.cba") << "written at once";
  // The profile held three entries before the failed one was dropped. Its numbered key must go
  // too, or the next load would bring the entry back; the default "none" shows that the key is
  // absent.
  EXPECT_EQ(app->GetProfileString("Recent File List", "File3", "none"), "none");
}

}  // namespace
}  // namespace dvtest
