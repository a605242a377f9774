// Changes made in the dialogs of picture, rich-text, text and link-field
// boxes of the running program's form designer, saved with the form, and
// read back by the display window, the HTML report written from the form
// and the edit window; query boxes saved with their query screen, searched
// by the run-time window and exported.
#include <gtest/gtest.h>

#include <QListWidget>

#include "designer/properties/box_kind_dialogs.h"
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
#include "platform/framework/property_sheet.h"
#include "textbase/query/qbe_view.h"
#include "textbase/query/qbe_view_helper.h"
#include "tests/designer/design_html_fixture.h"
#include "tests/output/html_check.h"
#include "textbase/browse/edit_browser_dlg.h"

namespace designertest {
namespace {

constexpr UINT ID_BOX_PROPERTIES = 33005;
constexpr UINT ID_SAVE_FORM_AS = 32923;

// Publishers: Code (term indexed), Name (words only).
const char* const kPublishers = R"([textbase]
format=1
description=Publishers
[field 1]
name=Code
type=1
index=0x1b
[field 2]
name=Name
type=1
index=0x300
)";

// A shelf: a title, an Image, a Rich Text and a Link field to the
// publishers.
const char* const kShelf = R"([textbase]
format=1
description=Shelf
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Cover
type=7
index=0x1b
[field 3]
name=Blurb
type=16
index=0x1b
[field 4]
name=Publisher
type=9
index=0x1b
link-textbase=publishers
link-folder=
link-field=1
)";

class BoxKindRoundTrip : public DesignHtmlTest {
 protected:
  // The shelf of one book and its two publishers, open with every record
  // found.
  void OpenShelf() {
    ASSERT_TRUE(tb.Create("publishers", kPublishers));
    ASSERT_TRUE(tb.Create("shelf", kShelf));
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

}  // namespace
}  // namespace designertest
