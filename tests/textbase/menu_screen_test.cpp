// Run-time menu screens offscreen on temporary menu-screen files: the
// start-up menu screen shown by Display Current, a menu-screen box opening
// its menu screen once, a textbase box opening its textbase (or saying it
// is gone), the path setting, Refresh and Design (the designer offered
// the window's file), and Select Personal Menu
// Screen with the settings keys it writes or deletes.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <filesystem>

#include "app/menu_screen_files.h"
#include "app/profile_values.h"
#include "engine/menuline.h"
#include "engine/util.h"
#include "forms/box_list.h"
#include "forms/boxes/search_menu_box.h"
#include "forms/form_definition.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "tests/forms/menu_boxes.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/menus/ask_tbm_file_dlg.h"
#include "textbase/menus/search_menu_view.h"

namespace doctest {
namespace {

using menutest::MenuBoxDef;

class MenuScreen : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    menus = tb.dir().file("menus") + "/";
    std::filesystem::create_directories(menus);
    // The start-up menu screen: the catalogue textbase (in its own folder)
    // and the "more" menu screen (beside it, no folder given).
    Write("main", {MenuBoxDef(BOXT_TB_MENU, "Books", "books", tb.folder(), 20),
                   MenuBoxDef(BOXT_MENU_SCREEN, "More", "more", "", 120),
                   MenuBoxDef(BOXT_TB_MENU, "Gone", "gone", tb.folder(), 220)});
    Write("more", {MenuBoxDef(BOXT_TB_MENU, "Books again", "books", tb.folder(), 20)});
    // The settings live in the user file directory, read and written there.
    app.Context().registryFlag = 1;
    app.Context().startUserFilePath = app.Context().userFilePath;
    Options().startMenuSource = STARTMENU_SETTINGS;
    Options().startMenuPath = menus;
    Options().startMenuFile = "main";
  }
  void Write(const std::string& name, std::vector<BOXDEF> boxes, uint16_t options = 0) {
    ASSERT_EQ(docWriteMenuScreenFile(app.Context(), menus, name, frmWriteDefinition(menutest::MenuScreenDef(std::move(boxes), options), 96)), 0);
  }
  // Menu Screens > Display Current, with no textbase open.
  CSearchMenu* ShowStartup() {
    Main()->SendMessage(WM_COMMAND, ID_MENU_DISPLAY_CURRENT);
    Pump();
    CFvarTNGDoc* doc = Current();
    return doc ? dynamic_cast<CSearchMenu*>(doc->FindViewOfKind(KIND_MENU_SCREEN)) : nullptr;
  }
  static CSearchMenuBox* Box(CSearchMenu* view, const std::string& description) {
    for (const auto& box : view->MenuHelper().GetBoxList(BOXLIST_RECORD)->Boxes())
      if (auto* menu = dynamic_cast<CSearchMenuBox*>(box.get()); menu && menu->m_items.front().text == description)
        return menu;
    return nullptr;
  }
  static void Click(CSearchMenuBox* box) {
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    Pump();
  }
  std::string Key(const char* key) {
    std::string settings;
    app.Context().GetSettingsFilePath(1, settings);
    return fwprofile::ReadText(settings, kMainSection, key, "<none>", 260);
  }

  std::string menus;
};

TEST_F(MenuScreen, DisplayCurrentShowsTheStartupMenuScreen) {
  CSearchMenu* view = ShowStartup();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(Current()->IsMenuScreenDocument());
  EXPECT_EQ(CFvarTNGDoc::WindowKindOf(view), KIND_MENU_SCREEN);
  EXPECT_EQ(view->MenuHelper().GetMenuFileName(), "main");
  EXPECT_NE(Box(view, "Books"), nullptr);
  EXPECT_EQ(view->MenuHelper().CurrentBox(), view->MenuHelper().GetBoxList(BOXLIST_RECORD)->At(0));
  // Shown again, the same window only comes forward.
  EXPECT_EQ(ShowStartup(), view);
}

TEST_F(MenuScreen, AMenuScreenBoxOpensItsWindowOnceThenOnlyBringsItForward) {
  CSearchMenu* start = ShowStartup();
  ASSERT_NE(start, nullptr);
  Click(Box(start, "More"));
  CFvarTNGDoc* doc = Current();
  auto* more = dynamic_cast<CSearchMenu*>(doc->FindViewOfKindId(KIND_RUNTIME_MENU_SCREEN, uHash("more")));
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(CFvarTNGDoc::WindowKindOf(more), KIND_RUNTIME_MENU_SCREEN);
  EXPECT_EQ(more->MenuHelper().GetMenuFileDirectory(), menus);  // no folder: the start-up menu screen's
  EXPECT_NE(Box(more, "Books again"), nullptr);
  EXPECT_EQ(doc->FindViewOfKind(KIND_MENU_SCREEN), start);  // the start-up window is not taken for it

  // The file is not read again: gone now, the window still comes forward.
  std::filesystem::remove(menus + "more.cbm");
  doc->ActivateView(KIND_MENU_SCREEN);
  const auto windows = Windows(doc);
  Click(Box(start, "More"));
  EXPECT_EQ(Windows(doc), windows);
  EXPECT_EQ(doc->GetActiveView(), more);
}

TEST_F(MenuScreen, AMenuScreenThatCannotBeReadClosesItsWindow) {
  CSearchMenu* start = ShowStartup();
  ASSERT_NE(start, nullptr);
  std::filesystem::remove(menus + "more.cbm");
  boxes.answer(IDOK).answer(IDOK);
  Click(Box(start, "More"));
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_NE(Boxes()[0].find("more.cbm"), std::string::npos) << Boxes()[0];
  EXPECT_EQ(Boxes()[1], "Failed to activate form window.");
  EXPECT_EQ(Current()->FindViewOfKindId(KIND_RUNTIME_MENU_SCREEN, uHash("more")), nullptr);
}

TEST_F(MenuScreen, ATextbaseBoxOpensItsTextbaseOrSaysItIsGone) {
  CSearchMenu* start = ShowStartup();
  ASSERT_NE(start, nullptr);
  boxes.answer(IDOK);
  Click(Box(start, "Gone"));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].find("File '" + tb.folder() + "gone.cba', and possibly other textbase files, no longer exist."),
            0u)
      << Boxes()[0];
  EXPECT_TRUE(Current()->IsMenuScreenDocument());

  Click(Box(start, "Books"));
  Pump();
  CFvarTNGDoc* doc = Current();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->IsMenuScreenDocument());
  EXPECT_EQ(doc->name(), "books");
  EXPECT_EQ(doc->GetDocOpenFlags() & 0x04, 0x04);  // opened by a menu line
}

TEST_F(MenuScreen, WithoutRetainedPathsTargetsLieBesideTheMenuFile) {
  // The textbase box names a folder that does not hold it; the menu screen
  // keeps no paths, and the textbase lies beside the menu file.
  const std::string beside = tb.folder();
  Write("main", {MenuBoxDef(BOXT_TB_MENU, "Books", "books", "/no/such/folder/", 20)}, FORMO_MENU_FILE_FOLDER);
  std::filesystem::rename(menus + "main.cbm", beside + "main.cbm");
  Options().startMenuPath = beside;
  CSearchMenu* start = ShowStartup();
  ASSERT_NE(start, nullptr);
  Click(Box(start, "Books"));
  Pump();
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->name(), "books");
}

TEST_F(MenuScreen, RefreshShowsTheMenuScreenAnewAndDesignOffersItsFile) {
  CSearchMenu* start = ShowStartup();
  ASSERT_NE(start, nullptr);
  // Design opens the menu-screen designer, whose Open Menu Screen offers
  // this window's file as the current one; Cancel closes the designer.
  {
    platform::DialogResponder dialogs;
    dialogs.then<CAskTBMFile>([](CAskTBMFile& dlg) {
      EXPECT_EQ(dlg.CheckedIndex(), 0);
      EXPECT_EQ(dlg.GetDlgItemText(1146), "Current menu screen window");
      platform::Press(dlg, IDCANCEL);
    });
    start->SendMessage(WM_COMMAND, ID_MENU_DESIGN);
    Pump();
    EXPECT_EQ(dialogs.pending(), 0u);
  }
  EXPECT_EQ(Current()->FindViewOfKind(KIND_MENU_DESIGNER), nullptr);
  Current()->ActivateView(KIND_MENU_SCREEN);
  const auto menuWindows = [&] {
    const std::vector<UINT> kinds = Windows(Current());
    return std::count(kinds.begin(), kinds.end(), KIND_MENU_SCREEN);
  };
  start->SendMessage(WM_COMMAND, ID_MENU_REFRESH);
  Pump();
  EXPECT_EQ(menuWindows(), 1);
  auto* again = dynamic_cast<CSearchMenu*>(Current()->FindViewOfKind(KIND_MENU_SCREEN));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->MenuHelper().GetMenuFileName(), "main");
}

TEST_F(MenuScreen, SelectWritesOrDeletesThePersonalMenuScreenKeys) {
  ASSERT_NE(ShowStartup(), nullptr);
  CFvarTNGDoc* doc = Current();
  platform::DialogResponder dialogs;
  platform::CommonDialogResponder files;
  // A file: asked for, then kept in both keys.
  dialogs.then<CAskTBMFile>([](CAskTBMFile& dlg) {
    EXPECT_EQ(dlg.CheckedIndex(), 1);  // the personal menu screen is in use
    platform::Press(dlg, 1143);
    platform::Press(dlg, IDOK);
  });
  files.answer<CFileDialog>([&](CFileDialog& dlg) {
    dlg.SetChosenFiles({QString::fromStdString(menus + "more.cbm")});
    return IDOK;
  });
  EXPECT_EQ(doc->SelectPersonalMenuScreen(), 1);
  EXPECT_EQ(Key(kMenuPathKey), menus);
  EXPECT_EQ(Key(kMenuFileKey), "more");
  EXPECT_EQ(Options().startMenuFile, "more");
  EXPECT_EQ(Options().startMenuSource, STARTMENU_SETTINGS);
  Pump();  // Reset Search Menu: the pseudo document goes
  EXPECT_EQ(Current(), nullptr);

  // No personal menu screen: both keys go.
  ASSERT_NE(ShowStartup(), nullptr);
  dialogs.then<CAskTBMFile>([](CAskTBMFile& dlg) {
    platform::Press(dlg, 1142);
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(Current()->SelectPersonalMenuScreen(), 1);
  EXPECT_EQ(Key(kMenuPathKey), "<none>");
  EXPECT_EQ(Key(kMenuFileKey), "<none>");
  EXPECT_NE(Options().startMenuSource, STARTMENU_SETTINGS);

  // Cancel changes nothing.
  Pump();
  Options().startMenuPath = menus;
  Options().startMenuFile = "main";
  ASSERT_NE(ShowStartup(), nullptr);
  dialogs.then<CAskTBMFile>([](CAskTBMFile& dlg) { platform::Press(dlg, IDCANCEL); });
  EXPECT_EQ(Current()->SelectPersonalMenuScreen(), 0);
}

}  // namespace
}  // namespace doctest
