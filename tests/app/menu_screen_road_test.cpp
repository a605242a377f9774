// The road a new user takes to a menu screen, from nothing: with no
// textbase open, Menu Screens > Design makes a menu screen with a textbase
// box that runs a saved search, the designer saves it, Select makes it the
// start-up menu screen, Display Current shows it, and its box runs the
// search. Every step is a command chosen on the main window's menus, which
// offer it; a command greyed there says in the status bar what it waits for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <filesystem>
#include <functional>
#include <utility>

#include "app/menu_screen_files.h"
#include "designer/menu_design_view.h"
#include "designer/properties/menu_box_pages.h"
#include "engine/header.h"
#include "engine/menuline.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/search_menu_box.h"
#include "platform/framework/command_items.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/status_bar.h"
#include "platform/framework/string_lookup.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/menus/ask_tbm_file_dlg.h"
#include "textbase/menus/search_menu_view.h"
#include "textbase/sets/ask_load_set_dlg.h"

namespace menuroad {
namespace {

constexpr UINT ID_DISPLAY_CURRENT = 32979;
constexpr UINT ID_SELECT_MENU = 32847;
constexpr UINT ID_DESIGN_MENU = 32848;
constexpr UINT ID_ADD_TEXTBASE_BOX = 32962;
constexpr UINT ID_BOX_PROPERTIES = 33005;
constexpr UINT ID_SAVE_MENU = 32956;
constexpr UINT ID_CLOSE_DESIGNER = 33055;
constexpr UINT IDS_NEEDS_STARTUP_MENU = 63420;
// Open and Select Menu Screen's first two choices.
constexpr int IDC_FIRST_CHOICE = 1142;
constexpr int IDC_SECOND_CHOICE = 1143;

class MenuScreenRoad : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    menus = tb.dir().file("menus") + "/";
    std::filesystem::create_directories(menus);
    // The settings live in the user file directory; nothing names a
    // start-up menu screen yet.
    app.Context().registryFlag = 1;
    app.Context().startUserFilePath = app.Context().userFilePath;
    Options().startMenuSource = STARTMENU_NONE;
    Options().startMenuPath.clear();
    Options().startMenuFile.clear();
  }

  // The item of the command on the main window's menu bar and the popup
  // holding it, the popups updated as they are when they open.
  std::pair<QMenu*, QAction*> MenuItem(UINT id) {
    std::function<std::pair<QMenu*, QAction*>(QMenu*)> find = [&](QMenu* menu) -> std::pair<QMenu*, QAction*> {
      emit menu->aboutToShow();
      for (QAction* action : menu->actions()) {
        if (QMenu* submenu = action->menu()) {
          if (auto found = find(submenu); found.second) return found;
        } else if (framework::GetCommandId(action) == id) {
          return {menu, action};
        }
      }
      return {nullptr, nullptr};
    };
    for (QAction* top : Main()->GetMenuBar()->actions())
      if (QMenu* menu = top->menu())
        if (auto found = find(menu); found.second) return found;
    return {nullptr, nullptr};
  }
  // Whether the menus offer the command, enabled.
  bool Offered(UINT id) {
    QAction* item = MenuItem(id).second;
    return item && item->isEnabled();
  }
  // Chooses the command on the menus, as the user clicks it.
  void Choose(UINT id) {
    QAction* item = MenuItem(id).second;
    ASSERT_NE(item, nullptr) << "command " << id << " is on no menu";
    ASSERT_TRUE(item->isEnabled()) << "command " << id << " is greyed";
    item->trigger();
    Pump();
  }
  // What the status bar says while the pointer rests on the command's item
  // in its open popup.
  QString StatusOver(UINT id) {
    auto [menu, item] = MenuItem(id);
    if (!item) return "(on no menu)";
    menu->popup(Main()->GetWidget()->mapToGlobal(QPoint(20, 20)));
    Pump();
    const QPoint over = menu->actionGeometry(item).center();
    QMouseEvent move(QEvent::MouseMove, over, menu->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(menu, &move);
    Pump();
    const QString said = Main()->GetMessageBar()->GetPaneText(0);
    menu->hide();
    Pump();
    return said;
  }

  // The catalogue's saved query "Cats": its two cat records.
  void SaveCatsQuery() {
    CFvarTNGDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->RunQuery("find Title CT cats", nullptr, true), 0);
    const CTBRSet* set = doc->GetCurrentSet();
    ASSERT_TRUE(set && set->getRecSet());
    CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
    TBOBJINFO cats;
    cats.name = "Cats";
    cats.flags = OBJF_PUBLIC;
    std::vector<uint8_t> data;
    ASSERT_EQ(set->EncodeSet(header.Database().GetObjFile(cats.flags), data), ST_OK);
    cats.recordCount = static_cast<uint32_t>(set->getRecSet()->getSetCount());
    ASSERT_EQ(tbfSaveObject(header, OBJ_SET, cats, data), 0);
    doc->OnFileClose();
    Pump();
  }

  CSearchMenuDesignView* Designer() {
    CFvarTNGDoc* doc = Current();
    return doc ? dynamic_cast<CSearchMenuDesignView*>(doc->FindViewOfKind(KIND_MENU_DESIGNER)) : nullptr;
  }
  // The file dialog's next answer.
  void AnswerFile(const std::string& path) {
    files.answer<CFileDialog>([path](CFileDialog& d) {
      d.SetChosenFiles({QString::fromStdString(path)});
      return IDOK;
    });
  }

  std::string menus;
  platform::DialogResponder dialogs;
  platform::CommonDialogResponder files;
};

TEST_F(MenuScreenRoad, FromNothingDesignSaveChooseShowAndSearch) {
  SaveCatsQuery();
  ASSERT_EQ(Current(), nullptr);

  // No textbase open: Design and Select are offered; Display Current waits
  // for a start-up menu screen and says so where the pointer rests on it.
  EXPECT_TRUE(Offered(ID_DESIGN_MENU));
  EXPECT_TRUE(Offered(ID_SELECT_MENU));
  EXPECT_FALSE(Offered(ID_DISPLAY_CURRENT));
  QString need;
  ASSERT_TRUE(AfxLoadString(IDS_NEEDS_STARTUP_MENU, need));
  EXPECT_EQ(StatusOver(ID_DISPLAY_CURRENT), need);

  // Design: with no menu screen yet, Open Menu Screen offers a new one
  // only, whose file is named at once.
  dialogs.then<CAskTBMFile>([](CAskTBMFile& d) {
    EXPECT_EQ(d.CheckedIndex(), 1);
    EXPECT_FALSE(d.GetDlgItem(IDC_FIRST_CHOICE)->IsWindowEnabled()) << "no current menu screen to open";
    EXPECT_EQ(d.GetDlgItemText(1145), "") << "Current File names no file (not a bare extension)";
    platform::Press(d, IDOK);
  });
  AnswerFile(menus + "road.cbm");
  Choose(ID_DESIGN_MENU);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(files.pending(), 0u);
  CSearchMenuDesignView* designer = Designer();
  ASSERT_NE(designer, nullptr);
  ASSERT_TRUE(Current()->IsMenuScreenDocument());
  CMenuDesignViewHelper& h = designer->DesignHelper();
  EXPECT_EQ(h.GetMenuFileName(), "road");

  // A textbase box: the catalogue, running its saved query "Cats".
  Choose(ID_ADD_TEXTBASE_BOX);
  std::vector<CBox*> live;
  for (const auto& b : h.Context().recordBoxes.Boxes())
    if (!b->IsDeleted()) live.push_back(b.get());
  ASSERT_EQ(live.size(), 1u);
  CBox* box = live[0];
  // Selected, as a click on it selects it.
  if (h.Selection() != live) QTest::mouseClick(box->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
  Pump();
  ASSERT_EQ(h.Selection(), live);
  Choose(ID_BOX_PROPERTIES);
  auto* properties = dynamic_cast<CDesMenuBoxPropertiesDlg*>(h.CurrentPropertiesDialog());
  ASSERT_NE(properties, nullptr);
  AnswerFile(tb.path("books"));
  boxes.answer(IDOK);  // the catalogue lies in another folder than the menu screen
  platform::Press(properties->ContentsPage(), 3283);
  platform::Type(properties->ContentsPage(), 3522, "Find the cats");
  platform::Press(*properties, 3101);
  ASSERT_NE(properties->ActionPage(), nullptr);
  ASSERT_TRUE(properties->KindSheet().SetActivePage(properties->ActionPage()));
  platform::Press(*properties->ActionPage(), 3902);
  dialogs.then<CAskLoadSetDlg>([](CAskLoadSetDlg& d) {
    platform::Choose(d, 3079, 0);
    platform::Press(d, IDOK);
  });
  platform::Press(*properties->ActionPage(), 3904);
  EXPECT_EQ(dialogs.pending(), 0u);
  platform::Press(*properties, 3101);
  platform::Press(*properties, 3070);  // Close
  Pump();
  ASSERT_TRUE(box->m_menuLine);
  EXPECT_EQ(box->m_menuLine->targetFile, "books");
  EXPECT_EQ(box->m_menuLine->initialAction, MLACT_QUERY);
  EXPECT_EQ(box->m_menuLine->queryName, "Cats");

  // Saved, and the designer closed.
  Choose(ID_SAVE_MENU);
  EXPECT_FALSE(h.IsFormChanged());
  EXPECT_TRUE(std::filesystem::exists(menus + "road.cbm"));
  Choose(ID_CLOSE_DESIGNER);
  EXPECT_EQ(Designer(), nullptr);
  EXPECT_EQ(Main()->GetMenuBarId(), 188u) << "the menu screens' bar once the designer has gone";

  // Select: the file made is the start-up menu screen from now on.
  dialogs.then<CAskTBMFile>([](CAskTBMFile& d) {
    platform::Press(d, IDC_SECOND_CHOICE);  // Use the Menu Screen in a File
    platform::Press(d, IDOK);
  });
  AnswerFile(menus + "road.cbm");
  Choose(ID_SELECT_MENU);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(files.pending(), 0u);
  EXPECT_EQ(Options().startMenuFile, "road");
  EXPECT_EQ(Options().startMenuPath, menus);

  // Display Current shows it, its box described as typed.
  ASSERT_TRUE(Offered(ID_DISPLAY_CURRENT));
  Choose(ID_DISPLAY_CURRENT);
  CFvarTNGDoc* menuDoc = Current();
  ASSERT_TRUE(menuDoc && menuDoc->IsMenuScreenDocument());
  auto* shown = dynamic_cast<CSearchMenu*>(menuDoc->FindViewOfKind(KIND_MENU_SCREEN));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->MenuHelper().GetMenuFileName(), "road");
  CSearchMenuBox* find = nullptr;
  for (const auto& b : shown->MenuHelper().GetBoxList(BOXLIST_RECORD)->Boxes())
    if (auto* menuBox = dynamic_cast<CSearchMenuBox*>(b.get()); menuBox && !menuBox->IsDeleted()) find = menuBox;
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->m_items.front().text, "Find the cats");

  // Its box opens the catalogue and runs the search: the two cats.
  QTest::mouseClick(find->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  Pump();
  CFvarTNGDoc* doc = Current();
  ASSERT_TRUE(doc && !doc->IsMenuScreenDocument());
  EXPECT_EQ(doc->name(), "books");
  const CTBRSet* set = doc->GetCurrentSet();
  ASSERT_TRUE(set && set->getRecSet());
  EXPECT_EQ(set->getRecSet()->Recnos(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Boxes().size(), 1u) << "only the note of the catalogue's folder";
}

}  // namespace
}  // namespace menuroad
