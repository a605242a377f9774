// Changes made in the dialogs of picture, rich-text, text and link-field
// boxes of the running program's form designer, saved with the form, and
// read back by the display window, the HTML report written from the form
// and the edit window; query boxes saved with their query screen, searched
// by the run-time window and exported.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QTest>
#include <filesystem>

#include "app/app_context.h"
#include "app/app_options.h"
#include "app/dialogs/file_dialogs.h"
#include "app/menu_screen_files.h"
#include "designer/design_html_export.h"
#include "designer/menu_design_view.h"
#include "designer/properties/box_kind_dialogs.h"
#include "designer/properties/form_properties_dlg.h"
#include "designer/properties/menu_box_pages.h"
#include "designer/properties/field_choice_pages.h"
#include "designer/properties/query_box_pages.h"
#include "editing/editing_view_helper.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "forms/box.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/edit_box.h"
#include "forms/boxes/picture_box.h"
#include "output/ask_report_to_file_dlg.h"
#include "designer/select_window_form_dlg.h"
#include "forms/boxes/query_box.h"
#include "forms/boxes/search_menu_box.h"
#include "platform/framework/file_dialog.h"
#include "tests/forms/menu_boxes.h"
#include "textbase/menus/ask_tbm_file_dlg.h"
#include "textbase/menus/search_menu_view.h"
#include "textbase/sets/ask_load_set_dlg.h"
#include "platform/framework/property_sheet.h"
#include "textbase/query/qbe_view.h"
#include "textbase/query/qbe_view_helper.h"
#include "tests/designer/design_html_fixture.h"
#include "tests/designer/properties/shelf_definitions.h"
#include "tests/output/html_check.h"
#include "textbase/browse/edit_browser_dlg.h"

namespace designertest {
namespace {

constexpr UINT ID_BOX_PROPERTIES = 33005;
constexpr UINT ID_SAVE_FORM_AS = 32923;

class BoxKindRoundTrip : public DesignHtmlTest {
 protected:
  // The shelf of one book and its two publishers, open with every record
  // found.
  void OpenShelf() {
    ASSERT_TRUE(tb.Create("publishers", proptest::kPublishersDefinition));
    ASSERT_TRUE(tb.Create("shelf", proptest::kShelfDefinition));
    {
      CDBCtx shelf, publishers;
      ASSERT_EQ(tb.Open(shelf, 0, "shelf"), ST_OK);
      ASSERT_EQ(tb.Open(publishers, 0, "publishers"), ST_OK);
      testing_support::TextbaseFixture::Write(publishers, {{"Code", "ACE"}, {"Name", "Ace Books"}});
      testing_support::TextbaseFixture::Write(publishers, {{"Code", "TOR"}, {"Name", "Tor Books"}});
      testing_support::TextbaseFixture::Write(
          shelf, {{"Title", "Dune"},
                  {"Cover", "dune.png"},
                  {"Blurb", "{\\rtf1\\ansi A {\\b desert} planet.\\par }"},
                  {"Publisher", "ACE"}});
    }
    doc->OnFileClose();
    doc = Open("shelf");
    ASSERT_NE(doc, nullptr);
    doc->OnFindAllRecords();
    Pump();
  }
  // A new box of the kind, selected, with its dialog open.
  template <class D>
  D* AddAndOpen(uint16_t kind) {
    CFormDesignViewHelper& h = Helper();
    CBox* box = h.AddDesignBox(kind);
    EXPECT_NE(box, nullptr);
    if (!box) return nullptr;
    h.ClearSelection();
    h.AddToSelection(box);
    Press(ID_BOX_PROPERTIES);
    return dynamic_cast<D*>(h.CurrentPropertiesDialog());
  }
  static CBox* OfType(CFormWindowViewHelper& helper, uint16_t type) {
    for (const auto& box : helper.Context().recordBoxes.Boxes())
      if (!box->IsDeleted() && box->m_type == type) return box.get();
    return nullptr;
  }
  // Makes the saved form the current one of the class, as Select Forms
  // does.
  void MakeCurrent(const std::string& name, int formClass) {
    TBOBJINFO info;
    info.name = name;
    info.flags = Helper().m_reference.flags;
    ASSERT_EQ(tbfUpdateCurrent(Header(), formClass, info, CURRENT_BY_USER), ST_OK);
    tbfRefreshPreferences(Header());
  }
};

TEST_F(BoxKindRoundTrip, PictureRichTextTextAndLinkBoxesShowInTheWindowsAndTheHtmlReport) {
  OpenShelf();
  ASSERT_NE(DesignNew(ROW_BLANK), nullptr);
  CFormDesignViewHelper& h = Helper();

  // The cover from its Image field, as a thumbnail opening in a new window.
  auto* picture = AddAndOpen<CDesPictureBoxPropertiesDlg>(BOXK_PICTURE);
  ASSERT_NE(picture, nullptr);
  platform::Press(picture->PicturePage(), 1148);
  platform::Press(picture->PicturePage(), 1150);
  platform::Press(*picture, 3101);
  h.ClosePropertiesDialog();
  // The blurb, the shelf's one Rich Text field, set by itself.
  auto* rich = AddAndOpen<CDesRichTextBoxPropertiesDlg>(BOXK_RICH_TEXT);
  ASSERT_NE(rich, nullptr);
  platform::Press(rich->FieldPage(), 1110);
  platform::Press(*rich, 3070);
  // A text box of a URL.
  auto* text = AddAndOpen<CDesTextLitPropertiesDlg>(BOXK_LITERAL);
  ASSERT_NE(text, nullptr);
  platform::Type(text->TextPage(), 3203, "http://example.org/dune");
  ASSERT_TRUE(text->KindSheet().SetActivePage(text->WebPage()));
  platform::Choose(*text->WebPage(), 1058, 2);
  platform::Press(*text, 3101);
  h.ClosePropertiesDialog();
  // A picture from a file beside the textbase: kept by its name alone.
  QImage cover(20, 10, QImage::Format_RGB32);
  cover.fill(Qt::blue);
  ASSERT_TRUE(cover.save(QString::fromStdString(tb.folder() + "cover.png"), "PNG"));
  auto* filePicture = AddAndOpen<CDesPictureBoxPropertiesDlg>(BOXK_PICTURE);
  ASSERT_NE(filePicture, nullptr);
  platform::Press(filePicture->PicturePage(), 1147);
  files.answer<CFileDialog>([this](CFileDialog& d) {
    d.SetChosenFiles({QString::fromStdString(tb.folder() + "cover.png")});
    return IDOK;
  });
  platform::Press(filePicture->PicturePage(), 1144);
  platform::Press(*filePicture, 3101);
  h.ClosePropertiesDialog();
  // The publisher and its code, both set by themselves.
  auto* link = AddAndOpen<CDesLinkFieldBoxPropertiesDlg>(BOXK_LINK_FIELD);
  ASSERT_NE(link, nullptr);
  platform::Press(*link, 3070);
  CBox* linkBox = OfType(h, BOXT_LINK_FIELD);
  ASSERT_NE(linkBox, nullptr);
  ASSERT_EQ(linkBox->m_items.size(), 2u);
  ASSERT_TRUE(Boxes().empty()) << testing::PrintToString(Boxes());

  AnswerSaveAs("Shelf form", OBJF_DISPLAY | OBJF_EDIT | OBJF_REPORT);
  Press(ID_SAVE_FORM_AS);
  ASSERT_EQ(dialogs.pending(), 0u);
  MakeCurrent("Shelf form", CUR_DISPLAY);
  MakeCurrent("Shelf form", CUR_EDIT);
  MakeCurrent("Shelf form", CUR_REPORT);

  // The display window: the blurb as rich text.
  doc->CloseWindowOfKind(KIND_DISPLAY);
  Pump();
  auto* display = CFvarTNGDoc::ViewHelperOf(doc->ShowWindowOfKind(KIND_DISPLAY));
  Pump();
  ASSERT_NE(display, nullptr);
  ASSERT_EQ(display->m_reference.name, "Shelf form");
  CBox* blurb = OfType(*display, BOXT_RICH_TEXT);
  ASSERT_TRUE(blurb && blurb->Contents());
  EXPECT_EQ(blurb->Contents()->Text().trimmed(), "A desert planet.");
  QTextCursor bold(&blurb->Contents()->Document());
  bold.setPosition(4);
  EXPECT_GE(bold.charFormat().fontWeight(), QFont::Bold) << "'desert' is bold";
  bold.setPosition(1);
  EXPECT_LT(bold.charFormat().fontWeight(), QFont::Bold);

  // The file picture, loaded from beside the textbase.
  CPictureBox* fromFile = nullptr;
  for (const auto& box : display->Context().recordBoxes.Boxes())
    if (auto* p = dynamic_cast<CPictureBox*>(box.get()); p && !p->IsDeleted() && p->GetSourceKind() == 3) fromFile = p;
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(fromFile->GetFileName(), "cover.png");
  EXPECT_TRUE(fromFile->IsImageLoaded());
  EXPECT_FALSE(fromFile->UsesPlaceholder());
  EXPECT_EQ(fromFile->ImageWidth(), 20);

  // The HTML report: the thumbnail links to its picture in a new window,
  // the text box's URL is a link.
  dialogs.then<CAskReportToFile>([](CAskReportToFile& dlg) {
    platform::Press(dlg, 1047);
    platform::Press(dlg, IDOK);
  });
  const std::string path = AnswerFile("shelf.htm");
  boxes.answer(IDOK);
  doc->OnCmdMsg(32784, 0, nullptr, nullptr);
  for (int i = 0; i < 1000 && doc->DoIdleWork(); ++i) {
  }
  Pump();
  const std::string page = Read(path);
  htmltest::ExpectSoundPage(page);
  const htmltest::ParsedPage parsed(page);
  EXPECT_EQ(parsed.Count("//a[@target='_blank']/img[contains(@src,'dune.png')]"), 1u) << page;
  EXPECT_EQ(parsed.Texts("//a[@href='http://example.org/dune']"), std::vector<std::string>{"http://example.org/dune"})
      << page;

  // The edit window: the link box offers the publishers' codes.
  doc->ActivateView(KIND_DISPLAY);
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  Pump();
  auto* edit = dynamic_cast<CEditingViewHelper*>(CFvarTNGDoc::ViewHelperOf(doc->FindViewOfKind(KIND_EDIT)));
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(edit->m_reference.name, "Shelf form");
  auto* publisher = dynamic_cast<CEditBox*>(OfType(*edit, BOXT_LINK_FIELD));
  ASSERT_NE(publisher, nullptr);
  ASSERT_EQ(doc->ShowChoicesBrowser(edit, CHOICES_EDITING, publisher), 1);
  CEditBrowserDlg* browser = doc->GetChoicesBrowser();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->Source(), CEditBrowserDlg::SOURCE_LINKS);
  std::vector<std::string> rows;
  for (int row = 0; row < browser->List().GetRowCount(); ++row)
    rows.push_back(browser->List().GetRowText(row).toStdString());
  EXPECT_EQ(rows, (std::vector<std::string>{"ACE", "TOR"}));
  doc->CloseChoicesBrowser(nullptr);
  edit->m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
}

TEST_F(BoxKindRoundTrip, AQueryBoxSearchesItsFieldsAtRunTimeAndExportsItsRestrictedList) {
  CDBCtx& db = *doc->GetDBCtx();
  testing_support::TextbaseFixture::Write(db, {{"Author", "Lee"}}, 2);
  CQBEDesignView* view = DesignQueryScreen(1);
  ASSERT_NE(view, nullptr);
  CQBEDesignViewHelper& q = view->DesignHelper();
  CBox* title = nullptr;
  for (const auto& box : q.Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && box->m_label == "Title") title = box.get();
  ASSERT_NE(title, nullptr);
  q.ClearSelection();
  q.AddToSelection(title);
  view->RunCommand(ID_BOX_PROPERTIES);
  auto* dlg = dynamic_cast<CDesQueryBoxPropertiesDlg*>(q.CurrentPropertiesDialog());
  ASSERT_NE(dlg, nullptr);
  // Fields: the authors searched too.
  CDesQueryBoxFieldsPage& fields = *dlg->FieldsPage();
  ASSERT_TRUE(dlg->KindSheet().SetActivePage(&fields));
  auto* list = fields.GetDlgItemWidget<QListWidget>(3501);
  ASSERT_NE(list, nullptr);
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->text() == "Author") list->setCurrentRow(row);
  platform::Press(fields, 3108);
  // HTML: a drop-down list of two terms.
  CDesQueryBoxBrowsePage& browse = *dlg->BrowsePage();
  ASSERT_TRUE(dlg->KindSheet().SetActivePage(&browse));
  platform::Press(browse, 1264);
  platform::Choose(browse, 1260, 2);
  platform::Press(browse, 3687);
  platform::Type(browse, 3686, "2");
  platform::Press(*dlg, 3101);
  q.ClosePropertiesDialog();
  ASSERT_EQ(title->m_items.size(), 2u);
  AnswerSaveAs("Title or author", 0, true);
  view->RunCommand(32951);
  ASSERT_EQ(dialogs.pending(), 0u);
  ASSERT_EQ(q.m_reference.name, "Title or author");

  // The query window on the saved screen: an author's name in the title
  // box finds the record.
  dialogs.then<CSelectWindowFormDlg>([](CSelectWindowFormDlg& d) {
    auto* screens = d.GetDlgItemWidget<QListWidget>(3360);
    ASSERT_NE(screens, nullptr);
    for (int row = 0; row < screens->count(); ++row)
      if (screens->item(row)->text().startsWith("Title or author")) platform::Choose(d, 3360, row);
    platform::Press(d, IDOK);
  });
  Press(32823);
  ASSERT_EQ(dialogs.pending(), 0u);
  ASSERT_NE(doc->ShowWindowOfKind(KIND_QUERY_SCREEN), nullptr);
  Pump();
  auto* queryView = dynamic_cast<CQueryWindowView*>(doc->FindViewOfKind(KIND_QUERY_SCREEN));
  ASSERT_NE(queryView, nullptr);
  CQBEViewHelper& query = queryView->QueryHelper();
  ASSERT_EQ(query.m_reference.name, "Title or author");
  CQueryBox* shown = nullptr;
  for (const auto& box : query.Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && box->m_label == "Title") shown = dynamic_cast<CQueryBox*>(box.get());
  ASSERT_NE(shown, nullptr);
  for (const auto& box : query.Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && box.get() != shown) box->SetValueText("");
  shown->SetValueText("Lee");
  doc->ActivateView(KIND_QUERY_SCREEN);
  Main()->SendMessage(WM_COMMAND, ID_EXECUTE_QUERY);
  Pump();
  const CTBRSet* set = doc->GetCurrentSet();
  ASSERT_TRUE(set && set->getRecSet());
  EXPECT_EQ(set->getRecSet()->Recnos(), std::vector<int32_t>{2});

  // The export: the title box a drop-down list of its first two terms.
  doc->ActivateView(KIND_QUERY_DESIGNER);
  Pump();
  const std::string path = AnswerFile("search.htm");
  boxes.answer(IDOK);
  view->RunCommand(32947);
  const std::string page = Read(path);
  ExpectSoundPageBut(page);
  const htmltest::ParsedPage parsed(page);
  ASSERT_EQ(parsed.Count("//select[starts-with(@id,'QI')]"), 1u) << page;
  EXPECT_EQ(parsed.Texts("//select[starts-with(@id,'QI')]/option[normalize-space(.)!='']"),
            (std::vector<std::string>{"Black cats", "Dogs"}))
      << page;
}

TEST_F(BoxKindRoundTrip, ATextbaseBoxSavedWithItsMenuFileOpensItsTargetWithItsFormAndSavedQuery) {
  // The catalogue offers a display form and the saved query "Cats".
  StoreForm("Cards", OBJF_PUBLIC | OBJF_DISPLAY, {1});
  {
    ASSERT_EQ(doc->RunQuery("find Title CT cats", nullptr, true), 0);
    const CTBRSet* set = doc->GetCurrentSet();
    ASSERT_TRUE(set && set->getRecSet());
    TBOBJINFO cats;
    cats.name = "Cats";
    cats.flags = OBJF_PUBLIC;
    std::vector<uint8_t> data;
    ASSERT_EQ(set->EncodeSet(Header().Database().GetObjFile(cats.flags), data), ST_OK);
    cats.recordCount = static_cast<uint32_t>(set->getRecSet()->getSetCount());
    ASSERT_EQ(tbfSaveObject(Header(), OBJ_SET, cats, data), 0);
  }
  doc->OnFileClose();
  Pump();
  doc = nullptr;
  // The start-up menu screen, in a folder of its own: one textbase box
  // aimed at nothing yet, and a bitmap beside it.
  const std::string menus = tb.dir().file("menus") + "/";
  std::filesystem::create_directories(menus);
  BOXDEF old = menutest::MenuBoxDef(BOXT_TB_MENU, "Old", "", "", 20);
  ASSERT_EQ(docWriteMenuScreenFile(app.Context(), menus, "start", frmWriteDefinition(menutest::MenuScreenDef({old}), 96)),
            0);
  QImage cat(8, 8, QImage::Format_RGB32);
  cat.fill(Qt::darkGreen);
  ASSERT_TRUE(cat.save(QString::fromStdString(menus + "CAT.BMP"), "BMP"));
  app.Context().registryFlag = 1;
  app.Context().startUserFilePath = app.Context().userFilePath;
  Options().startMenuSource = STARTMENU_SETTINGS;
  Options().startMenuPath = menus;
  Options().startMenuFile = "start";
  Press(ID_MENU_DISPLAY_CURRENT);
  CFvarTNGDoc* menuDoc = Current();
  ASSERT_TRUE(menuDoc && menuDoc->IsMenuScreenDocument());
  const auto runTime = [&] { return dynamic_cast<CSearchMenu*>(menuDoc->FindViewOfKind(KIND_MENU_SCREEN)); };
  ASSERT_NE(runTime(), nullptr);

  // Menu Screens > Design on the window's file.
  dialogs.then<CAskTBMFile>([](CAskTBMFile& d) {
    platform::Press(d, 1142);
    platform::Press(d, IDOK);
  });
  runTime()->SendMessage(WM_COMMAND, ID_MENU_DESIGN);
  Pump();
  ASSERT_EQ(dialogs.pending(), 0u);
  auto* designer = dynamic_cast<CSearchMenuDesignView*>(menuDoc->FindViewOfKind(KIND_MENU_DESIGNER));
  ASSERT_NE(designer, nullptr);
  CSearchMenuDesignViewHelper& m = designer->DesignHelper();
  CBox* box = nullptr;
  for (const auto& b : m.Context().recordBoxes.Boxes())
    if (!b->IsDeleted()) box = b.get();
  ASSERT_NE(box, nullptr);
  m.ClearSelection();
  m.AddToSelection(box);
  ASSERT_EQ(m.ShowPropertiesForSelection(), 1);
  Pump();
  auto* dlg = dynamic_cast<CDesMenuBoxPropertiesDlg*>(m.CurrentPropertiesDialog());
  ASSERT_NE(dlg, nullptr);

  // Contents: the catalogue from its own folder, which is said, under a
  // description of its own. The file dialog offers its Help.
  uint16_t helpWhileUp = 0;
  DWORD flags = 0;
  const std::string target = tb.folder() + "books.cba";
  files.answer<CFileDialog>([&](CFileDialog& d) {
    helpWhileUp = g_helpContextId;
    flags = d.m_ofn.Flags;
    d.SetChosenFiles({QString::fromStdString(target)});
    return IDOK;
  });
  boxes.answer(IDOK);
  platform::Press(dlg->ContentsPage(), 3283);
  EXPECT_EQ(helpWhileUp, HELP_FILE_OPEN);
  EXPECT_TRUE(flags & OFN_SHOWHELP);
  EXPECT_EQ(NewBoxes(), std::vector<std::string>{"The file specified does not have the same path as the .TBM file."});
  platform::Type(dlg->ContentsPage(), 3522, "Find the cats");
  // Icon: the bitmap beside the menu file.
  ASSERT_TRUE(dlg->KindSheet().SetActivePage(&dlg->IconPage()));
  AnswerFile("menus/CAT.BMP");
  platform::Press(dlg->IconPage(), 3605);
  EXPECT_TRUE(NewBoxes().empty());
  platform::Press(*dlg, 3101);
  ASSERT_TRUE(box->m_menuLine);
  EXPECT_EQ(box->m_menuLine->targetDir, tb.folder()) << "a target from elsewhere keeps its folder";
  // Initial elements: the display form; initial action: the saved query.
  ASSERT_TRUE(dlg->KindSheet().SetActivePage(dlg->ElementsPage()));
  dialogs.then<CAskTBMenuForms>([](CAskTBMenuForms& d) {
    FSELEDIT& sel = d.Selection();
    sel.entries[MLINIT_DISPLAY].chosen = 1;
    sel.entries[MLINIT_DISPLAY].info.name = "Cards";
    sel.entries[MLINIT_DISPLAY].info.flags = OBJF_PUBLIC | OBJF_DISPLAY;
    platform::Press(d, IDOK);
  });
  platform::Press(*dlg->ElementsPage(), 3896);
  ASSERT_TRUE(dlg->KindSheet().SetActivePage(dlg->ActionPage()));
  platform::Press(*dlg->ActionPage(), 3902);
  dialogs.then<CAskLoadSetDlg>([](CAskLoadSetDlg& d) {
    platform::Choose(d, 3079, 0);
    platform::Press(d, IDOK);
  });
  platform::Press(*dlg->ActionPage(), 3904);
  ASSERT_EQ(dialogs.pending(), 0u);
  platform::Press(*dlg, 3101);
  m.ClosePropertiesDialog();
  EXPECT_EQ(box->m_menuLine->queryName, "Cats");
  // The screen shows its boxes' icons.
  dialogs.then<CDesFormPropertiesDlg>([](CDesFormPropertiesDlg& sheet) {
    if (!sheet.GeneralPage().IsDlgButtonChecked(3526)) platform::Press(sheet.GeneralPage(), 3526);
    platform::Press(sheet, IDOK);
  });
  designer->RunCommand(32967);
  ASSERT_EQ(dialogs.pending(), 0u);
  designer->RunCommand(32956);
  EXPECT_FALSE(m.m_helperFlags & HELPER_FORM_CHANGED);
  EXPECT_TRUE(NewBoxes().empty()) << "saved without a question";

  // The run-time window shows the saved box: its description and icon.
  menuDoc->ActivateView(KIND_MENU_SCREEN);
  runTime()->SendMessage(WM_COMMAND, ID_MENU_REFRESH);
  Pump();
  CSearchMenu* menu = runTime();
  ASSERT_NE(menu, nullptr);
  CSearchMenuBox* shown = nullptr;
  for (const auto& b : menu->MenuHelper().GetBoxList(BOXLIST_RECORD)->Boxes())
    if (auto* s = dynamic_cast<CSearchMenuBox*>(b.get()); s && !s->IsDeleted()) shown = s;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->m_items.front().text, "Find the cats");
  EXPECT_TRUE(shown->ShowsIcon());
  ASSERT_FALSE(shown->Icon().isNull());
  EXPECT_EQ(shown->Icon().pixelColor(4, 4), QColor(Qt::darkGreen));

  // Its web page links to the saved query with the display form's name.
  const std::string path = AnswerFile("menu.htm");
  boxes.answer(IDOK);
  ASSERT_EQ(desExportMenuScreenToHtml(menu->MenuHelper(), MENUHTML_FLOWING), 0);
  const std::string page = Read(path);
  htmltest::ExpectSoundPage(page);
  EXPECT_NE(page.find("flvr_m_link(\"books\", \"Cats\", \"RF=&EF=&DF=Cards&"), std::string::npos) << page;

  // Running it opens the catalogue on the display form with the cats.
  QTest::mouseClick(shown->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  Pump();
  doc = Current();
  ASSERT_TRUE(doc && !doc->IsMenuScreenDocument());
  EXPECT_EQ(doc->name(), "books");
  auto* display = CFvarTNGDoc::ViewHelperOf(doc->FindViewOfKind(KIND_DISPLAY));
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->m_reference.name, "Cards");
  const CTBRSet* set = doc->GetCurrentSet();
  ASSERT_TRUE(set && set->getRecSet());
  EXPECT_EQ(set->getRecSet()->Recnos(), (std::vector<int32_t>{1, 2}));

  // The icon gone: a menu screen that shows it says so when it opens, and
  // the box keeps the built-in picture.
  ASSERT_TRUE(std::filesystem::remove(menus + "CAT.BMP"));
  std::vector<uint8_t> saved;
  ASSERT_EQ(docReadMenuScreenFile(app.Context(), menus, "start", "", false, saved), 0);
  ASSERT_EQ(docWriteMenuScreenFile(app.Context(), menus, "again", saved), 0);
  NewBoxes();
  boxes.answer(IDOK);
  MenuLineEx again;
  again.targetFile = "again";
  again.targetDir = menus;
  auto* reopened = dynamic_cast<CSearchMenu*>(doc->OpenMenuScreenWindow(again));
  Pump();
  const std::vector<std::string> said = NewBoxes();
  ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
  EXPECT_NE(said.front().find(menus + "CAT.BMP"), std::string::npos) << said.front();
  ASSERT_NE(reopened, nullptr);
}

}  // namespace
}  // namespace designertest
