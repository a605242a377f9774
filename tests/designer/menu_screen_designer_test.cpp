// The menu-screen designer in the running program on temporary menu-screen
// files: Menu Screens > Design from the run-time menu screen, a new file
// named at once, a textbase box copied from another file and pasted, a
// text box added and moved with the mouse, saved and shown by the run-time
// window; an older ".tbm" file saved anew under a ".cbm" name; the check
// of the boxes before a save (16892, 16893, 16896); the targets' folders
// cleared or filled; the question on close (16894); Cancel in Open Menu
// Screen; Export to HTML; the designer's own help pages; Box Properties,
// Screen Properties, Print Definition (read back from the PDF) and Refresh.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QPrinter>
#include <QTest>
#include <filesystem>

#include "app/menu_screen_files.h"
#include "app/profile_values.h"
#include "app/program_settings.h"
#include "designer/menu_design_view.h"
#include "designer/properties/form_properties_dlg.h"
#include "designer/properties/menu_box_pages.h"
#include "engine/menuline.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/search_menu_box.h"
#include "forms/form_definition.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/print_dialog.h"
#include "tests/support/pdf_tools.h"
#include "tests/forms/menu_boxes.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/menus/ask_tbm_file_dlg.h"
#include "textbase/menus/search_menu_view.h"

namespace doctest {
namespace {

using menutest::MenuBoxDef;

constexpr UINT ID_DESIGN_MENU = 32848;
constexpr UINT ID_SELECT_MENU = 32847;
constexpr UINT ID_OPEN_MENU = 32955;
constexpr UINT ID_SAVE_MENU = 32956;
constexpr UINT ID_CLOSE_DESIGNER = 33055;
constexpr UINT ID_ADD_TEXTBASE_BOX = 32962;
constexpr UINT ID_ADD_MENU_BOX = 33047;
constexpr UINT ID_ADD_TEXT = 32964;
constexpr UINT ID_COPY = 57634;
constexpr UINT ID_PASTE = 57637;
constexpr UINT ID_PRINT_DEFINITION = 32958;
constexpr UINT ID_SCREEN_PROPERTIES = 32967;
constexpr UINT ID_BOX_PROPERTIES = 33005;
constexpr UINT ID_REFRESH = 32857;
// Open Menu Screen's choices.
constexpr int IDC_CURRENT = 1142;
constexpr int IDC_NEW = 1143;
constexpr int IDC_EXISTING = 1144;

class MenuScreenDesigner : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    menus = tb.dir().file("menus") + "/";
    std::filesystem::create_directories(menus);
    // The start-up menu screen offers the catalogue textbase.
    Write("fixture", {MenuBoxDef(BOXT_TB_MENU, "Books", "books", tb.folder(), 20)});
    app.Context().registryFlag = 1;
    app.Context().startUserFilePath = app.Context().userFilePath;
    Options().startMenuSource = STARTMENU_SETTINGS;
    Options().startMenuPath = menus;
    Options().startMenuFile = "fixture";
  }
  void TearDown() override {
    if (CSearchMenuDesignView* view = View()) view->DesignHelper().m_helperFlags &= ~HELPER_FORM_CHANGED;
    DocumentTest::TearDown();
  }
  void Write(const std::string& name, std::vector<BOXDEF> boxes, uint16_t options = 0) {
    ASSERT_EQ(docWriteMenuScreenFile(app.Context(), menus, name,
                                     frmWriteDefinition(menutest::MenuScreenDef(std::move(boxes), options), 96)),
              0);
  }
  // The boxes a saved file holds.
  std::vector<BOXDEF> Saved(const std::string& name) {
    std::vector<uint8_t> definition;
    if (docReadMenuScreenFile(app.Context(), menus, name, "", false, definition) != 0) return {};
    FORMREADOPTS opts;
    opts.windowKind = KIND_MENU_DESIGNER;
    return frmParseDefinition(definition, opts).recordBoxes;
  }
  void Send(UINT command) {
    Main()->SendMessage(WM_COMMAND, command);
    Pump();
  }
  CSearchMenu* RunTimeWindow() {
    CFvarTNGDoc* doc = Current();
    return doc ? dynamic_cast<CSearchMenu*>(doc->FindViewOfKind(KIND_MENU_SCREEN)) : nullptr;
  }
  CSearchMenuDesignView* View() {
    CFvarTNGDoc* doc = Current();
    return doc ? dynamic_cast<CSearchMenuDesignView*>(doc->FindViewOfKind(KIND_MENU_DESIGNER)) : nullptr;
  }
  // Display Current, then Menu Screens > Design from the run-time window,
  // with Open Menu Screen answered.
  CSearchMenuDesignView* Design(const std::function<void(CAskTBMFile&)>& answer) {
    if (!RunTimeWindow()) Send(ID_MENU_DISPLAY_CURRENT);
    if (!RunTimeWindow()) return nullptr;
    dialogs.then<CAskTBMFile>(answer);
    Send(ID_DESIGN_MENU);
    return View();
  }
  static void Choose(CAskTBMFile& dialog, int button) {
    platform::Press(dialog, button);
    platform::Press(dialog, IDOK);
  }
  void AnswerFile(const std::string& path) {
    files.answer<CFileDialog>([path](CFileDialog& d) {
      d.SetChosenFiles({QString::fromStdString(path)});
      return IDOK;
    });
  }
  // A new file of the name, made through Open Menu Screen's New.
  CSearchMenuDesignView* DesignNew(const std::string& name) {
    AnswerFile(menus + name + ".cbm");
    return Design([](CAskTBMFile& d) { Choose(d, IDC_NEW); });
  }
  static std::vector<CBox*> Live(CFormWindowViewHelper& helper) {
    std::vector<CBox*> live;
    for (const auto& box : helper.Context().recordBoxes.Boxes())
      if (!box->IsDeleted()) live.push_back(box.get());
    return live;
  }
  static CBox* OfKind(CFormWindowViewHelper& helper, uint16_t kind) {
    for (CBox* box : Live(helper))
      if (box->m_kind == kind) return box;
    return nullptr;
  }
  void DragBox(CBox* box, QPoint by) {
    QWidget* widget = box->GetWidget();
    ASSERT_NE(widget, nullptr);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(widget, QPoint(4, 4) + by * step / 4);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4) + by);
    Pump();
  }

  // What Print Definition printed, through the print dialog onto a PDF:
  // pressed as the program's menu does, under its rule of built commands.
  QString PrintedDefinition() {
    const QString pdf = QString::fromStdString(tb.dir().file("menu" + std::to_string(++prints) + ".pdf"));
    files.setDefaultPrinter(pdf);
    app.SetPrinter(nullptr);
    files.answer<CPrintDialog>([pdf](CPrintDialog& dlg) {
      dlg.GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
      dlg.GetPrinter()->setOutputFileName(pdf);
      return IDOK;
    });
    boxes.answer(IDOK);  // "Information printing completed."
    Send(ID_PRINT_DEFINITION);
    return testing_support::PdfText(pdf);
  }

  std::string menus;
  int prints = 0;
  platform::DialogResponder dialogs;
  platform::CommonDialogResponder files;
};

TEST_F(MenuScreenDesigner, ANewFileMadeInTheDesignerIsShownAndFollowedByTheRunTimeWindow) {
  // Design from the start-up menu screen: its file is the current one.
  CSearchMenuDesignView* view = Design([](CAskTBMFile& d) {
    EXPECT_EQ(d.CheckedIndex(), 0);
    Choose(d, IDC_CURRENT);
  });
  ASSERT_NE(view, nullptr);
  CMenuDesignViewHelper& h = view->DesignHelper();
  EXPECT_EQ(h.GetMenuFileName(), "fixture");
  ASSERT_EQ(Live(h).size(), 1u);
  h.ClearSelection();
  h.AddToSelection(Live(h)[0]);
  view->RunCommand(ID_COPY);

  // Create a New Menu Screen File: its file is asked at once.
  dialogs.then<CAskTBMFile>([](CAskTBMFile& d) { Choose(d, IDC_NEW); });
  files.answer<CFileDialog>([this](CFileDialog& d) {
    EXPECT_FALSE(d.IsOpenDialog());
    EXPECT_EQ(d.GetDefExt(), "cbm");
    d.SetChosenFiles({QString::fromStdString(menus + "new.cbm")});
    return IDOK;
  });
  view->RunCommand(ID_OPEN_MENU);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(files.pending(), 0u);
  EXPECT_EQ(h.GetMenuFileName(), "new");
  EXPECT_EQ(h.GetMenuFileDirectory(), menus);
  EXPECT_TRUE(Live(h).empty());
  view->RunCommand(ID_PASTE);
  view->RunCommand(ID_ADD_TEXT);
  ASSERT_EQ(Live(h).size(), 2u);
  view->RunCommand(ID_SAVE_MENU);
  std::vector<BOXDEF> saved = Saved("new");
  ASSERT_EQ(saved.size(), 2u);
  ASSERT_TRUE(saved[0].m_menuLine);
  EXPECT_EQ(saved[0].m_type, BOXT_TB_MENU);
  EXPECT_EQ(saved[0].m_menuLine->targetFile, "books");
  EXPECT_EQ(saved[1].m_kind, BOXK_LITERAL);

  // Select makes it the personal menu screen; Display Current shows it.
  dialogs.then<CAskTBMFile>([](CAskTBMFile& d) { Choose(d, IDC_NEW); });
  AnswerFile(menus + "new.cbm");
  Send(ID_SELECT_MENU);
  EXPECT_EQ(View(), nullptr) << "the menu screens start afresh";
  Send(ID_MENU_DISPLAY_CURRENT);
  CSearchMenu* run = RunTimeWindow();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->MenuHelper().GetMenuFileName(), "new");
  ASSERT_EQ(Live(run->MenuHelper()).size(), 2u);

  // The text box dragged in the designer and saved: the run-time window
  // shows it where it went.
  view = Design([](CAskTBMFile& d) { Choose(d, IDC_CURRENT); });
  ASSERT_NE(view, nullptr);
  CMenuDesignViewHelper& again = view->DesignHelper();
  EXPECT_EQ(again.GetMenuFileName(), "new");
  CBox* text = OfKind(again, BOXK_LITERAL);
  ASSERT_NE(text, nullptr);
  const RECT before = text->m_boxRect;
  const int16_t top = OfKind(run->MenuHelper(), BOXK_LITERAL)->m_top;
  again.ClearSelection();
  again.AddToSelection(text);
  DragBox(text, QPoint(60, 40));
  EXPECT_GT(text->m_boxRect.left, before.left);
  EXPECT_GT(text->m_boxRect.top, before.top);
  EXPECT_TRUE(again.IsFormChanged());
  view->RunCommand(ID_SAVE_MENU);
  EXPECT_FALSE(again.IsFormChanged());
  run = RunTimeWindow();
  ASSERT_NE(run, nullptr);
  CBox* shown = OfKind(run->MenuHelper(), BOXK_LITERAL);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->m_left, text->m_left);
  EXPECT_EQ(shown->m_top, text->m_top);
  EXPECT_NE(shown->m_top, top) << "the run-time window read the file again";
}

TEST_F(MenuScreenDesigner, AnOlderFileOpensUnnamedAndChangedAndSaveAsksForANewFile) {
  std::filesystem::copy_file(menus + "fixture.cbm", menus + "old.tbm");
  AnswerFile(menus + "old.tbm");
  CSearchMenuDesignView* view = Design([](CAskTBMFile& d) { Choose(d, IDC_EXISTING); });
  ASSERT_NE(view, nullptr);
  CMenuDesignViewHelper& h = view->DesignHelper();
  EXPECT_TRUE(h.GetMenuFileName().empty());
  EXPECT_EQ(h.Title(), h.UntitledName());
  EXPECT_TRUE(h.IsFormChanged());
  EXPECT_EQ(Live(h).size(), 1u);
  files.answer<CFileDialog>([this](CFileDialog& d) {
    EXPECT_EQ(d.m_ofn.title, "Save Trellic Menu Screen File As");
    EXPECT_EQ(d.GetDefExt(), "cbm");
    d.SetChosenFiles({QString::fromStdString(menus + "renewed.cbm")});
    return IDOK;
  });
  view->RunCommand(ID_SAVE_MENU);
  EXPECT_EQ(files.pending(), 0u);
  EXPECT_EQ(h.GetMenuFileName(), "renewed");
  EXPECT_FALSE(h.IsFormChanged());
  EXPECT_EQ(Saved("renewed").size(), 1u);
}

TEST_F(MenuScreenDesigner, SaveChecksTheBoxesInOrderAndWritesNothingUntilTheyHold) {
  CSearchMenuDesignView* view = DesignNew("checked");
  ASSERT_NE(view, nullptr);
  CMenuDesignViewHelper& h = view->DesignHelper();
  auto saveSays = [&](const std::string& expected) {
    boxes.answer(IDOK);
    const size_t before = Boxes().size();
    view->RunCommand(ID_SAVE_MENU);
    ASSERT_EQ(Boxes().size(), before + 1) << expected;
    EXPECT_EQ(Boxes().back(), expected);
    EXPECT_FALSE(std::filesystem::exists(menus + "checked.cbm")) << expected;
  };
  view->RunCommand(ID_ADD_TEXT);
  saveSays("Menu screen must contain at least one textbase box or menu screen box.");
  view->RunCommand(ID_ADD_MENU_BOX);
  CBox* menuBox = h.PrimaryBox();
  ASSERT_NE(menuBox, nullptr);
  EXPECT_EQ(menuBox->m_type, BOXT_MENU_SCREEN);
  view->RunCommand(ID_ADD_TEXTBASE_BOX);
  CBox* textbaseBox = h.PrimaryBox();
  ASSERT_NE(textbaseBox, nullptr);
  EXPECT_EQ(textbaseBox->m_type, BOXT_TB_MENU);
  ASSERT_TRUE(textbaseBox->m_menuLine);
  ASSERT_EQ(textbaseBox->m_items.size(), 1u) << "a new box has its description";
  saveSays("One or more textbase boxes do not have a textbase associated with them.");
  textbaseBox->m_menuLine->targetFile = "books";
  saveSays("One or more menu screen boxes do not have a menu screen associated with them.");
  menuBox->m_menuLine->targetFile = "fixture";
  view->RunCommand(ID_SAVE_MENU);
  EXPECT_EQ(Saved("checked").size(), 3u);
}

TEST_F(MenuScreenDesigner, SavingWithoutPathsClearsTheFoldersElseEmptyOnesTakeTheMenusFolder) {
  Write("targets", {MenuBoxDef(BOXT_TB_MENU, "Here", "books", "", 20),
                    MenuBoxDef(BOXT_TB_MENU, "There", "books", tb.folder(), 120),
                    MenuBoxDef(BOXT_MENU_SCREEN, "More", "fixture", "", 220)});
  AnswerFile(menus + "targets.cbm");
  CSearchMenuDesignView* view = Design([](CAskTBMFile& d) { Choose(d, IDC_EXISTING); });
  ASSERT_NE(view, nullptr);
  CMenuDesignViewHelper& h = view->DesignHelper();
  view->RunCommand(ID_SAVE_MENU);
  std::vector<BOXDEF> saved = Saved("targets");
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].m_menuLine->targetDir, menus);
  EXPECT_EQ(saved[1].m_menuLine->targetDir, tb.folder());
  EXPECT_EQ(saved[2].m_menuLine->targetDir, menus);

  h.m_formOptions |= FORMO_MENU_FILE_FOLDER;
  view->RunCommand(ID_SAVE_MENU);
  saved = Saved("targets");
  ASSERT_EQ(saved.size(), 3u);
  for (const BOXDEF& box : saved) EXPECT_TRUE(box.m_menuLine->targetDir.empty()) << box.m_items[0].text;
}

TEST_F(MenuScreenDesigner, ClosingAChangedMenuScreenAsksToSave) {
  const std::vector<BOXDEF> stored = Saved("fixture");
  struct Case {
    int answer;
    bool closed;
    size_t boxesSaved;
  } cases[] = {{IDCANCEL, false, 1}, {IDNO, true, 1}, {IDYES, true, 2}};
  for (const Case& c : cases) {
    CSearchMenuDesignView* view = View();
    if (!view) view = Design([](CAskTBMFile& d) { Choose(d, IDC_CURRENT); });
    ASSERT_NE(view, nullptr) << c.answer;
    view->RunCommand(ID_ADD_TEXT);
    boxes.answer(c.answer);
    const size_t before = Boxes().size();
    view->RunCommand(ID_CLOSE_DESIGNER);
    Pump();
    ASSERT_EQ(Boxes().size(), before + 1) << c.answer;
    EXPECT_EQ(Boxes().back(), "Do you want to save the changes to this menu screen?");
    EXPECT_EQ(View() == nullptr, c.closed) << c.answer;
    EXPECT_EQ(Saved("fixture").size(), c.boxesSaved) << c.answer;
    if (View()) View()->DesignHelper().m_helperFlags &= ~HELPER_FORM_CHANGED;
    if (View()) View()->RunCommand(ID_CLOSE_DESIGNER);
    Pump();
  }
}

TEST_F(MenuScreenDesigner, CancelInOpenMenuScreenClosesADesignerJustStarted) {
  EXPECT_EQ(Design([](CAskTBMFile& d) { platform::Press(d, IDCANCEL); }), nullptr);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_NE(RunTimeWindow(), nullptr);
  // Cancelling the file asked for a new menu screen closes it too.
  files.cancel();
  EXPECT_EQ(Design([](CAskTBMFile& d) { Choose(d, IDC_NEW); }), nullptr);
  EXPECT_EQ(files.pending(), 0u);
}

TEST_F(MenuScreenDesigner, ExportToHtmlAsksWhenNoBoxSearchesThenWritesThePage) {
  CSearchMenuDesignView* view = Design([](CAskTBMFile& d) { Choose(d, IDC_CURRENT); });
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->IsCommandEnabled(32959));
  boxes.answer(IDNO);
  view->RunCommand(32959);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(),
            "The exported menu screen will not contain any boxes that will initiate searches. Continue with export?");
  EXPECT_EQ(files.shown().size(), 0u) << "No ends the export";
  boxes.answer(IDYES).answer(IDOK);
  AnswerFile(menus + "page.htm");
  view->RunCommand(32959);
  EXPECT_EQ(files.pending(), 0u);
  EXPECT_EQ(Boxes().back(), "Successfully created file " + menus + "page.htm.");
  EXPECT_TRUE(std::filesystem::exists(menus + "page.htm"));
}

TEST_F(MenuScreenDesigner, CommandHelpShowsTheDesignersOwnPages) {
  CSearchMenuDesignView* view = Design([](CAskTBMFile& d) { Choose(d, IDC_CURRENT); });
  ASSERT_NE(view, nullptr);
  const struct {
    UINT command;
    uint16_t inDesigner;
    uint16_t elsewhere;
  } cases[] = {{32946, 4572, 4134}, {32964, 4177, 4145}, {32929, 4186, 4190}, {32928, 4187, 4196}, {32943, 4137, 4137}};
  for (const auto& c : cases) EXPECT_EQ(app.MapHelpId(0x10000 + c.command), c.inDesigner) << c.command;
  Current()->ActivateView(KIND_MENU_SCREEN);
  Pump();
  for (const auto& c : cases) EXPECT_EQ(app.MapHelpId(0x10000 + c.command), c.elsewhere) << c.command;
}

TEST_F(MenuScreenDesigner, ScreenPropertiesChangeWhatPrintDefinitionPrintsAndSaveWrites) {
  CSearchMenuDesignView* view = Design([](CAskTBMFile& d) { Choose(d, IDC_CURRENT); });
  ASSERT_NE(view, nullptr);
  CMenuDesignViewHelper& h = view->DesignHelper();
  ASSERT_TRUE(view->IsCommandEnabled(ID_PRINT_DEFINITION));
  const QString before = PrintedDefinition();
  const QString heading = QString::fromStdString("Menu Screen: '" + menus + "fixture.cbm'");
  EXPECT_EQ(before.indexOf(heading), 0) << before.toStdString();
  EXPECT_TRUE(before.contains("Type: Menu Screen")) << before.toStdString();
  EXPECT_TRUE(before.contains("retain paths=YES")) << before.toStdString();
  EXPECT_TRUE(before.contains(QString::fromStdString("Textbase='" + tb.folder() + "books'"))) << before.toStdString();

  // Menu Screen Properties: targets no longer keep their folders.
  ASSERT_TRUE(view->IsCommandEnabled(ID_SCREEN_PROPERTIES));
  dialogs.then<CDesFormPropertiesDlg>([](CDesFormPropertiesDlg& sheet) {
    EXPECT_EQ(sheet.GetWindowText(), "Menu Screen Properties");
    platform::Choose(sheet.GeneralPage(), 1061, 1);
    platform::Press(sheet, IDOK);
  });
  Send(ID_SCREEN_PROPERTIES);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_TRUE(h.m_formOptions & FORMO_MENU_FILE_FOLDER);
  EXPECT_TRUE(h.m_helperFlags & HELPER_FORM_CHANGED);
  const QString after = PrintedDefinition();
  EXPECT_TRUE(after.contains("retain paths=NO")) << after.toStdString();
  EXPECT_EQ(files.pending(), 0u);

  view->RunCommand(ID_SAVE_MENU);
  const std::vector<BOXDEF> saved = Saved("fixture");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].m_menuLine->targetDir, "") << "the folder is left out";
}

// Menu Screen Properties' title: kept in the name of the menu screen's
// stored reference, shown by the designer and the run-time window.
class MenuScreenTitle : public MenuScreenDesigner {
 protected:
  // The stored reference of a saved file.
  std::array<uint8_t, FORMFIELDS::kReferenceSize> SavedReference(const std::string& name) {
    std::vector<uint8_t> definition;
    if (docReadMenuScreenFile(app.Context(), menus, name, "", false, definition) != 0) return {};
    return frmParseDefinition(definition, FORMREADOPTS()).form.menuReference;
  }
  // The layout kind a saved file names.
  uint8_t SavedLayout(const std::string& name) {
    std::vector<uint8_t> definition;
    if (docReadMenuScreenFile(app.Context(), menus, name, "", false, definition) != 0) return 0;
    return frmParseDefinition(definition, FORMREADOPTS()).form.layoutKind;
  }
  // Screen Properties with the title typed.
  void GiveTitle(const QString& title) {
    dialogs.then<CDesFormPropertiesDlg>([title](CDesFormPropertiesDlg& sheet) {
      platform::Type(sheet.GeneralPage(), 1136, title);
      platform::Press(sheet, IDOK);
    });
    Send(ID_SCREEN_PROPERTIES);
  }
  // The title in Screen Properties, the sheet cancelled.
  QString TitleInSheet() {
    QString shown = "(no sheet)";
    dialogs.then<CDesFormPropertiesDlg>([&shown](CDesFormPropertiesDlg& sheet) {
      shown = sheet.GeneralPage().GetDlgItemText(1136);
      platform::Press(sheet, IDCANCEL);
    });
    Send(ID_SCREEN_PROPERTIES);
    return shown;
  }
  static std::string NameOf(const std::array<uint8_t, FORMFIELDS::kReferenceSize>& packed) {
    TBOBJINFO info;
    info.Unpack(packed);
    return info.name;
  }
};

TEST_F(MenuScreenTitle, ATitleTypedIsSavedWithTheMenuScreenAndShownWhenReopened) {
  // A reference from elsewhere with a description and flags: only its name
  // is the title's, the rest is written back as it came.
  TBOBJINFO stored;
  stored.description = "kept as it was";
  stored.flags = 0x0102;
  const std::vector<uint8_t> packed = stored.Pack();
  FORMDEF def = menutest::MenuScreenDef({MenuBoxDef(BOXT_TB_MENU, "Books", "books", tb.folder(), 20)}, 0);
  std::copy(packed.begin(), packed.end(), def.form.menuReference.begin());
  ASSERT_EQ(docWriteMenuScreenFile(app.Context(), menus, "fixture", frmWriteDefinition(def, 96)), 0);

  CSearchMenuDesignView* view = Design([](CAskTBMFile& d) { Choose(d, IDC_CURRENT); });
  ASSERT_NE(view, nullptr);
  CMenuDesignViewHelper& h = view->DesignHelper();
  EXPECT_EQ(h.GetTitleSuffix().toStdString(), h.Title()) << "no title of its own: the file is shown";
  EXPECT_NE(h.Title(), "");
  dialogs.then<CDesFormPropertiesDlg>([](CDesFormPropertiesDlg& sheet) {
    EXPECT_EQ(sheet.GeneralPage().GetDlgItemText(1136), "");
    // At most 20 characters are taken.
    platform::Type(sheet.GeneralPage(), 1136, "Reading Room Catalogue");
    platform::Press(sheet, IDOK);
  });
  Send(ID_SCREEN_PROPERTIES);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_TRUE(h.IsFormChanged());
  view->RunCommand(ID_SAVE_MENU);
  EXPECT_FALSE(h.IsFormChanged());

  const auto saved = SavedReference("fixture");
  EXPECT_EQ(NameOf(saved), "Reading Room Catalog");
  TBOBJINFO reread;
  ASSERT_TRUE(reread.Unpack(saved));
  EXPECT_EQ(reread.description, "kept as it was");
  EXPECT_EQ(reread.flags, 0x0102);
  EXPECT_TRUE(std::equal(saved.begin() + TBOBJINFO::kNameChars + 1, saved.end(),
                         packed.begin() + TBOBJINFO::kNameChars + 1))
      << "only the name's bytes change";

  // The run-time window read the file again and shows the title.
  CSearchMenu* run = RunTimeWindow();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->MenuHelper().GetTitleSuffix(), "Reading Room Catalog");

  // Reopened in the designer: the frame shows it and the sheet holds it.
  view->RunCommand(ID_CLOSE_DESIGNER);
  Pump();
  ASSERT_EQ(View(), nullptr);
  view = Design([](CAskTBMFile& d) { Choose(d, IDC_CURRENT); });
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->DesignHelper().GetTitleSuffix(), "Reading Room Catalog");
  dialogs.then<CDesFormPropertiesDlg>([](CDesFormPropertiesDlg& sheet) {
    EXPECT_EQ(sheet.GeneralPage().GetDlgItemText(1136), "Reading Room Catalog");
    platform::Press(sheet, IDCANCEL);
  });
  Send(ID_SCREEN_PROPERTIES);
  EXPECT_EQ(dialogs.pending(), 0u);
}

// The road a user takes: Design, a new file, a textbase box, a title in
// Screen Properties, Save; Select the file, Display Current; Design again.
TEST_F(MenuScreenTitle, ATitleGivenToANewMenuScreenIsSavedReadBackAndIsTheRunningScreensTitle) {
  CSearchMenuDesignView* view = DesignNew("package");
  ASSERT_NE(view, nullptr);
  CMenuDesignViewHelper& h = view->DesignHelper();
  CBox* box = h.AddDesignBox(BOXK_FIELD);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->m_menuLine);
  box->m_menuLine->targetFile = "books";
  box->m_menuLine->targetDir = tb.folder();
  EXPECT_EQ(TitleInSheet(), "");
  GiveTitle("Package Index Menu");
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(h.MenuScreenTitle(), "Package Index Menu");
  view->RunCommand(ID_SAVE_MENU);
  EXPECT_FALSE(h.IsFormChanged());

  // The file holds a menu screen, with the title in its reference.
  EXPECT_EQ(SavedLayout("package"), LAYOUT_MENU_SCREEN);
  EXPECT_EQ(NameOf(SavedReference("package")), "Package Index Menu");
  EXPECT_EQ(Saved("package").size(), 1u);

  // Selected as the personal menu screen and displayed: its title, not its
  // file, names the window.
  view->RunCommand(ID_CLOSE_DESIGNER);
  Pump();
  ASSERT_EQ(View(), nullptr);
  dialogs.then<CAskTBMFile>([](CAskTBMFile& d) { Choose(d, IDC_NEW); });
  AnswerFile(menus + "package.cbm");
  Send(ID_SELECT_MENU);
  Send(ID_MENU_DISPLAY_CURRENT);
  CSearchMenu* run = RunTimeWindow();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->MenuHelper().GetMenuFileName(), "package");
  EXPECT_EQ(run->MenuHelper().GetTitleSuffix().toStdString(), "Package Index Menu");
  CFrameWnd* frame = run->GetParentFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->GetWindowText().contains("Package Index Menu")) << frame->GetWindowText().toStdString();
  EXPECT_FALSE(frame->GetWindowText().contains("package.cbm")) << frame->GetWindowText().toStdString();

  // Opened again in the designer: the frame and the sheet hold it, and a
  // changed title is saved over it.
  view = Design([](CAskTBMFile& d) { Choose(d, IDC_CURRENT); });
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->DesignHelper().GetTitleSuffix().toStdString(), "Package Index Menu");
  EXPECT_EQ(TitleInSheet().toStdString(), "Package Index Menu");
  GiveTitle("Packages");
  view->RunCommand(ID_SAVE_MENU);
  EXPECT_EQ(NameOf(SavedReference("package")), "Packages");
  run = RunTimeWindow();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->MenuHelper().GetTitleSuffix().toStdString(), "Packages");
}

// A file saved as another layout before (a new menu screen was once saved
// as a form, and its title lost) is a menu screen again once it is saved.
TEST_F(MenuScreenTitle, AFileThatNamesAnotherLayoutKeepsItsTitleOnceSavedAgain) {
  FORMDEF def = menutest::MenuScreenDef({MenuBoxDef(BOXT_TB_MENU, "Books", "books", tb.folder(), 20)}, 0);
  def.form.layoutKind = LAYOUT_FORM;
  ASSERT_EQ(docWriteMenuScreenFile(app.Context(), menus, "fixture", frmWriteDefinition(def, 96)), 0);
  CSearchMenuDesignView* view = Design([](CAskTBMFile& d) { Choose(d, IDC_CURRENT); });
  ASSERT_NE(view, nullptr);
  GiveTitle("Reading Room");
  view->RunCommand(ID_SAVE_MENU);
  EXPECT_EQ(SavedLayout("fixture"), LAYOUT_MENU_SCREEN);
  EXPECT_EQ(NameOf(SavedReference("fixture")), "Reading Room");
}

// A menu screen whose script runs past its time limit as the running
// screen reads the saved file again: the question to stop the script comes
// while the designer closes (through its frame, as its close button does),
// and the one close ends it.
TEST_F(MenuScreenDesigner, OneCloseEndsTheDesignerAfterTheScriptTimeOutQuestion) {
  ASSERT_TRUE(fwprofile::WriteInt(fwProgramIniFile(*g_engineCtx), "Advanced", "ScriptTimeLimit", 1));
  FORMDEF def = menutest::MenuScreenDef({MenuBoxDef(BOXT_TB_MENU, "Books", "books", tb.folder(), 20)}, 0);
  def.form.script = "function onFormOpen() { for (;;) {} }\n";
  def.form.scriptLanguage = 1;
  ASSERT_EQ(docWriteMenuScreenFile(app.Context(), menus, "fixture", frmWriteDefinition(def, 96)), 0);
  boxes.answer(IDNO);  // the running screen's script goes on
  CSearchMenuDesignView* view = Design([](CAskTBMFile& d) { Choose(d, IDC_CURRENT); });
  ASSERT_NE(view, nullptr);
  view->DesignHelper().AddDesignBox(BOXK_LITERAL);
  ASSERT_TRUE(view->DesignHelper().IsFormChanged());
  CFrameWnd* frame = view->GetParentFrame();
  ASSERT_NE(frame, nullptr);
  boxes.answer(IDYES);  // save the changes
  boxes.answer(IDYES);  // stop the script
  QWidget* sub = frame->GetWidget();
  while (sub && !qobject_cast<QMdiSubWindow*>(sub)) sub = sub->parentWidget();
  ASSERT_NE(sub, nullptr);
  sub->close();
  Pump();
  EXPECT_EQ(boxes.pending(), 0u) << "saved, and the script's question asked";
  EXPECT_EQ(View(), nullptr) << "one close";
  EXPECT_EQ(Saved("fixture").size(), 2u);
}

TEST_F(MenuScreenDesigner, BoxPropertiesNameTheTargetOfTheSelectedBoxAndSaveKeepsIt) {
  CSearchMenuDesignView* view = DesignNew("props");
  ASSERT_NE(view, nullptr);
  CMenuDesignViewHelper& h = view->DesignHelper();
  CBox* box = h.AddDesignBox(kAddMenuScreenBox);
  ASSERT_NE(box, nullptr);
  h.ClearSelection();
  EXPECT_FALSE(view->IsCommandEnabled(ID_BOX_PROPERTIES)) << "nothing selected";
  h.AddToSelection(box);
  ASSERT_TRUE(view->IsCommandEnabled(ID_BOX_PROPERTIES));
  view->RunCommand(ID_BOX_PROPERTIES);
  auto* dlg = dynamic_cast<CDesMenuBoxPropertiesDlg*>(h.CurrentPropertiesDialog());
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->ElementsPage(), nullptr) << "a menu-screen box has no initial elements";
  CDesSMBoxContentPage& contents = dlg->ContentsPage();
  AnswerFile(menus + "fixture.cbm");
  platform::Press(contents, 3283);
  platform::Type(contents, 3522, "More menus");
  platform::Press(*dlg, 3101);
  EXPECT_FALSE(dlg->IsPending());
  h.ClosePropertiesDialog();
  EXPECT_EQ(box->GetLiteralText(), "More menus");
  EXPECT_TRUE(h.m_helperFlags & HELPER_FORM_CHANGED);

  // Refresh shows the boxes as they are.
  ASSERT_TRUE(view->IsCommandEnabled(ID_REFRESH));
  view->RunCommand(ID_REFRESH);
  EXPECT_EQ(box->GetLiteralText(), "More menus");

  view->RunCommand(ID_SAVE_MENU);
  const std::vector<BOXDEF> saved = Saved("props");
  ASSERT_EQ(saved.size(), 1u);
  ASSERT_TRUE(saved[0].m_menuLine);
  EXPECT_EQ(saved[0].m_menuLine->targetFile, "fixture");
  EXPECT_EQ(saved[0].m_menuLine->targetDir, menus);
  EXPECT_EQ(saved[0].m_items.at(0).text, "More menus");
}

}  // namespace
}  // namespace doctest
