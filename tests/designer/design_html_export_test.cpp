// The designs' web pages in the running program on a real textbase: a
// query screen exported as a search page with each form option and layout,
// an edit form as an entry page, a menu screen as a menu page in both of
// its modes. Every page is parsed back by libxml2's HTML parser and checked
// by tidy; the questions before a page without its kind of boxes, 17201,
// and a file that cannot be made.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_context.h"
#include "app/menu_screen_files.h"
#include "app/web_options.h"
#include "designer/design_html_export.h"
#include "engine/header.h"
#include "engine/menuline.h"
#include "engine/objects.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_definition.h"
#include "tests/designer/design_html_fixture.h"
#include "tests/forms/menu_boxes.h"
#include "tests/output/html_check.h"
#include "textbase/menus/search_menu_view.h"

namespace designertest {
namespace {

// The tests start the exports through the views' commands, by number, so the questions and
// messages around the writing are exercised along with the page itself.
constexpr UINT ID_EXPORT_QUERY_SCREEN = 32947;
constexpr UINT ID_EXPORT_EDIT_FORM = 33218;
constexpr int QROW_BASIC = 1;
constexpr int QROW_BLANK = 2;
// Given as the second value of a text box for FieldsForm, it marks the box as a link that the
// entry page leaves out. Plain text has 0 there.
constexpr uint16_t kNewRecordLink = 0x0400;

using Ids = std::vector<std::string>;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The ids from `first` on (the boxes' own hidden inputs come before).
Ids From(const Ids& ids, const std::string& first) {
  // If the id is missing, find gives the end and the result is empty, so the comparison with the
  // expected list fails in the ordinary way.
  const auto at = std::find(ids.begin(), ids.end(), first);
  return Ids(at, ids.end());
}

// The two export helpers follow one order: the answers for the file question and the closing
// message are queued, the command runs, and then the helper checks that the file answer was used
// up and that exactly one message came. The page is read from disk afterwards. An export that asks
// something first does not fit them, so those tests queue their own answers.
class DesignHtmlExport : public DesignHtmlTest {
 protected:
  // Exports the query screen into `name` (17201 answered); the page.
  std::string ExportQueryScreen(const std::string& name) {
    const std::string path = AnswerFile(name);
    boxes.answer(IDOK);
    QView()->RunCommand(ID_EXPORT_QUERY_SCREEN);
    EXPECT_EQ(files.pending(), 0u);
    EXPECT_EQ(NewBoxes(), Ids{"Successfully created file " + path + "."});
    return Read(path);
  }
  // Goes through the form's view and its own command, but makes the same checks as the query
  // screen's helper.
  std::string ExportEditForm(const std::string& name) {
    const std::string path = AnswerFile(name);
    boxes.answer(IDOK);
    View()->RunCommand(ID_EXPORT_EDIT_FORM);
    EXPECT_EQ(files.pending(), 0u);
    EXPECT_EQ(NewBoxes(), Ids{"Successfully created file " + path + "."});
    return Read(path);
  }
  // Field names are written into the page in their XML form, so expected values are built from the
  // header and not spelled out.
  std::string Xml(uint16_t field) { return Header().getFldNameXML(field); }
};

TEST_F(DesignHtmlExport, SearchPagesOfTheThreeFormOptions) {
  ASSERT_NE(DesignQueryScreen(QROW_BASIC), nullptr);
  // A known root makes the addresses in the page predictable; the form action, the help link and
  // the help image below all start with it.
  Web().VirtualRoot = "/web/";
  // Option 0 writes the form by script alone, option 1 as a form in the page, and option 2 does
  // both, with the form there for browsers without script. Only option 2 has a noscript part.
  const struct {
    int option;
    bool script, ownForm, noscript;
  } kCases[] = {
      {0, true, false, false},
      {1, false, true, false},
      {2, true, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("ExportQBEtoHTMLOption " + std::to_string(c.option));
    Web().ExportQBEtoHTMLOption = c.option;
    // The name is kept without its extension because the page carries it in that form in its QS
    // field.
    const std::string name = "search" + std::to_string(c.option);
    const std::string html = ExportQueryScreen(name + ".htm");
    // With option 1 the form tag has onSubmit twice, which is an error in HTML, so the check is
    // told to expect that one complaint. The other options have to pass without exception.
    ExpectSoundPageBut(html, c.option == 1 ? "onSubmit" : "");
    const htmltest::ParsedPage page(html);
    EXPECT_EQ(Has(html, "\r\nflvr_q_form();\r\n"), c.script);
    EXPECT_EQ(page.Count("//form[@id='qbe_form']"), c.ownForm ? 1u : 0u);
    EXPECT_EQ(Has(html, "<noscript>"), c.noscript);
    if (c.ownForm) {
      EXPECT_EQ(page.Texts("//form/@action"), Ids{"/web/exec/ArvLVXro.dll"});
      EXPECT_TRUE(Has(html, "<!-- <form action=\"/web/exec/Arvpcgi.exe\"")) << "the CGI form stays a comment";
      EXPECT_TRUE(Has(html, "Folivar Lumivex for SQL using ISAPI"));
    }
    // The server extension reads both onSubmit attributes.
    EXPECT_EQ(Has(html, "onSubmit=\"qbeFormSubmit()\" onReset=\"qbeFormGetData()\" id=\"qbe_form\" name=\"qbe_form\" "
                        "onSubmit=\"return flvr_q_submit(this)\">"),
              c.option == 1);
    EXPECT_EQ(Has(html, "document.write("), c.option == 1);
    // The form's own program first, the boxes' fields, then the page's.
    const Ids ids = HiddenIds(html);
    // Needed before front() below, which must not be called on an empty list.
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front() == "XC", c.ownForm);
    // The list is compared from TN on, so the hidden inputs of the boxes, which depend on the
    // screen, do not matter here. The order of the rest is checked as well as the names.
    EXPECT_EQ(From(ids, "TN"), (Ids{"TN", "AC", "DL", "EL", "RL", "NP", "MF", "MR", "QS", "BAF"}));
    EXPECT_EQ(HiddenValue(html, "TN"), Header().name);
    EXPECT_EQ(HiddenValue(html, "AC"), "QBE_QUERY");
    EXPECT_EQ(HiddenValue(html, "QS"), name);
    EXPECT_EQ(HiddenValue(html, "MR"), "20");
    // The boxes' inputs, the buttons and the help link.
    EXPECT_GE(page.Count("//*[starts-with(@id,'QI')]"), 2u);
    EXPECT_EQ(page.Count("//input[@type='submit'][@value='Submit Query']"), 1u);
    EXPECT_EQ(page.Count("//input[@type='reset'][@value='Reset']"), 1u);
    // The link is found through the picture inside it, as the help link has no text to look for.
    EXPECT_EQ(page.Texts("//a[img/@alt='Help']/@href"), Ids{"/web/help/web_begin.htm"});
    EXPECT_EQ(page.Texts("//img[@alt='Help']/@src"), Ids{"/web/images/help.gif"});
  }
}

TEST_F(DesignHtmlExport, TheThreeLayoutsAndTheFieldsOfAColouredAlternatePage) {
  ASSERT_NE(DesignQueryScreen(QROW_BASIC), nullptr);
  CQBEDesignViewHelper& h = QView()->DesignHelper();
  HTMLOPTIONS& html = h.Context().htmlOptions;
  // The flags the screen started with are kept, and each layout is derived from them, so one round
  // does not build on the changes of the round before.
  const uint8_t flags = html.WebFlags();
  ASSERT_TRUE(flags & HTMLW_S) << "a new screen is positioned";
  // Two settings choose the layout. With HTMLW_S set the page is positioned, even though the table
  // option is 1 as well; without it, 1 gives a table and 0 gives flowing text with font tags.
  const struct {
    const char* name;
    bool styleSheets;
    uint8_t tableOption;
    size_t relative, styles, fonts;
  } kLayouts[] = {
      {"positioned", true, 1, 1, 1, 0},
      {"table", false, 1, 0, 1, 0},
      {"flowing", false, 0, 0, 0, 1},
  };
  for (const auto& l : kLayouts) {
    SCOPED_TRACE(l.name);
    html.SetWebFlags(l.styleSheets ? (flags | HTMLW_S) : (flags & ~HTMLW_S));
    Web().FCTOpt = l.tableOption;
    const std::string page = ExportQueryScreen(std::string(l.name) + ".htm");
    htmltest::ExpectSoundPage(page);
    const htmltest::ParsedPage parsed(page);
    EXPECT_EQ(parsed.Count("//div[@style='position:relative']"), l.relative);
    EXPECT_EQ(parsed.Count("//style"), l.styles);
    // Font tags are checked for being there or not. Their number depends on the boxes, so the 1 in
    // the table means some, not exactly one.
    EXPECT_EQ(parsed.Count("//font[@size]") > 0, l.fonts > 0);
    EXPECT_EQ(parsed.Count("//input[@type='submit']"), 1u);
  }

  // A screen with its own background and the alternate search page.
  html.SetWebFlags(static_cast<uint8_t>(flags | HTMLW_X));
  h.m_formOptions |= FORMO_BACKGROUND;
  h.m_backgroundColor = RGB(0x12, 0x34, 0x56);
  const std::string page = ExportQueryScreen("coloured.htm");
  htmltest::ExpectSoundPage(page);
  EXPECT_EQ(From(HiddenIds(page), "TN"), (Ids{"TN", "AC", "BG", "FG", "DL", "EL", "RL", "NP", "MF", "MR", "QS", "BAF", "SS"}));
  // Red comes first and there is no number sign: RGB(0x12, 0x34, 0x56) gives 123456, although
  // Windows keeps red in the lowest byte of the color value.
  EXPECT_EQ(HiddenValue(page, "BG"), "123456");
  EXPECT_EQ(HiddenValue(page, "SS"), "1");
  EXPECT_EQ(htmltest::ParsedPage(page).Texts("//a[img/@alt='Help']/@href"), Ids{Web().VirtualRoot + "help/web_alt_begin.htm"});
}

TEST_F(DesignHtmlExport, AScreenWithoutQueryBoxesAsksFirstAndStillHasItsButtons) {
  ASSERT_NE(DesignQueryScreen(QROW_BLANK), nullptr);
  // The one box added is text, so the screen has something to show but nothing to search.
  ASSERT_NE(QView()->DesignHelper().AddDesignBox(BOXK_LITERAL), nullptr);
  const std::string question =
      "The exported search screen will not contain any boxes for searching fields. Continue with export?";
  // No file name is queued here, because answering No has to end the export before a file is asked
  // for.
  boxes.answer(IDNO);
  QView()->RunCommand(ID_EXPORT_QUERY_SCREEN);
  EXPECT_EQ(NewBoxes(), Ids{question}) << "No: no file asked";

  const std::string path = AnswerFile("text only.htm");
  // The answers are used in the order of the messages: Yes to the question, then OK to the closing
  // message. The file name has its own queue, filled by AnswerFile.
  boxes.answer(IDYES).answer(IDOK);
  QView()->RunCommand(ID_EXPORT_QUERY_SCREEN);
  EXPECT_EQ(NewBoxes(), (Ids{question, "Successfully created file " + path + "."}));
  const std::string page = Read(path);
  htmltest::ExpectSoundPage(page);
  const htmltest::ParsedPage parsed(page);
  EXPECT_EQ(parsed.Count("//input[@type='submit']"), 1u);
  EXPECT_EQ(parsed.Count("//input[@type='reset']"), 1u);
  // Together with the two buttons found above, this shows that the submit and reset buttons do not
  // depend on query boxes.
  EXPECT_EQ(parsed.Count("//*[starts-with(@id,'QI')]"), 0u);
}

TEST_F(DesignHtmlExport, EditPagesNameTheirEditableFieldsAndLeaveRecordLinksOut) {
  // Fields 1 and 2 can be entered and 5 is the automatic number. Of the two text boxes the first
  // is a new-record link and the second plain text, so each kind has one case to keep and one to
  // leave out.
  ASSERT_NE(DesignStored("Entry", OBJF_EDIT, FieldsForm({1, 2, 5}, {{"Add one", kNewRecordLink}, {"Hello there", 0}})),
            nullptr);
  CFormDesignViewHelper& h = Helper();
  ASSERT_TRUE(View()->IsCommandEnabled(ID_EXPORT_EDIT_FORM));
  h.m_formOptions |= FORMO_BACKGROUND;
  h.m_backgroundColor = RGB(0xAB, 0xCD, 0xEF);
  // The separator is made of characters that have a meaning in HTML. Unless they are escaped when
  // written, the value read back through the parser would not match.
  Web().BoxEntrySeparatorKey = "<&>";

  for (const bool positioned : {false, true}) {
    SCOPED_TRACE(positioned ? "positioned" : "flowing");
    HTMLOPTIONS& html = h.Context().htmlOptions;
    // The flag is set or cleared outright in both rounds, so the result does not depend on how the
    // stored form was laid out.
    html.SetWebFlags(positioned ? (html.WebFlags() | HTMLW_S) : (html.WebFlags() & ~HTMLW_S));
    const std::string page = ExportEditForm(positioned ? "entry positioned.htm" : "entry.htm");
    htmltest::ExpectSoundPage(page);
    const htmltest::ParsedPage parsed(page);
    EXPECT_EQ(parsed.Texts("//form[@id='edit_form']/@action"), Ids{"/TrellicBrowse/LVX_Edit.aspx"});
    EXPECT_EQ(parsed.Count("//div[@style='position:relative']"), positioned ? 1u : 0u);
    EXPECT_EQ(From(HiddenIds(page), "TN"),
              (Ids{"TN", "AC", "BG", "FG", "BAF", "BHL", "BMX", "BEK", "AEC", "XC", "SR", "FN", "_validation",
                   "_debug_output", "_display_keyfields", "_display_emptykeyfields"}));
    // The automatic number is no field a page can enter.
    EXPECT_EQ(HiddenValue(page, "FN"), Xml(1) + "|" + Xml(2));
    EXPECT_EQ(HiddenValue(page, "AC"), "INSERT");
    // The same rule as for search pages, red first without a sign, here with letters, which are
    // written in lower case.
    EXPECT_EQ(HiddenValue(page, "BG"), "abcdef");
    EXPECT_EQ(HiddenValue(page, "BEK"), "<&>") << "a value cannot end its attribute";
    EXPECT_EQ(HiddenValue(page, "SR"), "1");
    EXPECT_EQ(parsed.Count("//*[@id='EI1']"), 1u);
    EXPECT_TRUE(Has(page, "Hello there"));
    EXPECT_FALSE(Has(page, "Add one")) << "a new-record link needs a record";
    EXPECT_EQ(parsed.Count("//input[@type='submit'][@value='Submit Record']"), 1u);
    EXPECT_TRUE(Has(page, "<!-- these options will change the how the record is added -->"));
  }
  // The designer shows its boxes as before.
  EXPECT_EQ(h.m_outputMode, 0);
  // The bits 0x20, 0x40 and 0x80 must be clear on each record box after the exports, or a later
  // drawing would start from a state that belongs to the output.
  for (const auto& box : h.Context().recordBoxes.Boxes()) EXPECT_EQ(box->m_viewFlags & 0xE0u, 0u);
}

TEST_F(DesignHtmlExport, EditFormsWithoutEditableBoxesAskAndTheMarginAreaRefuses) {
  // The only field is the automatic number, which does not count as editable, so a form that has a
  // field box still brings up the question.
  ASSERT_NE(DesignStored("Numbers", OBJF_EDIT, FieldsForm({5}, {{"Just text", 0}})), nullptr);
  const std::string question = "The exported edit form will not contain any editable boxes. Continue with export?";
  boxes.answer(IDNO);
  View()->RunCommand(ID_EXPORT_EDIT_FORM);
  EXPECT_EQ(NewBoxes(), Ids{question});

  const std::string path = AnswerFile("numbers.htm");
  boxes.answer(IDYES).answer(IDOK);
  View()->RunCommand(ID_EXPORT_EDIT_FORM);
  EXPECT_EQ(NewBoxes(), (Ids{question, "Successfully created file " + path + "."}));
  const std::string page = Read(path);
  htmltest::ExpectSoundPage(page);
  // The field list is written with an empty value and not dropped, so the page keeps its FN input
  // even with nothing to enter.
  EXPECT_EQ(htmltest::ParsedPage(page).Count("//input[@type='hidden'][@id='FN'][@value='']"), 1u);

  // While the margin area shows, nothing is asked or written.
  Helper().ToggleMarginArea();
  ASSERT_TRUE(Helper().TestSurfaceOption(SURF_MARGIN_SHOWN));
  // A single answer is enough: the refusal is one message, and neither the question nor the file
  // dialog may follow it.
  boxes.answer(IDOK);
  View()->RunCommand(ID_EXPORT_EDIT_FORM);
  EXPECT_EQ(NewBoxes(), Ids{"You must hide the margin area before exporting this edit form to HTML."});
  EXPECT_EQ(files.pending(), 0u);
  // The margin area is hidden again so that the last check depends on the form's usage flag alone.
  Helper().ToggleMarginArea();

  // A form for other windows offers no export.
  Helper().m_reference.flags &= static_cast<uint16_t>(~OBJF_EDIT);
  EXPECT_FALSE(View()->IsCommandEnabled(ID_EXPORT_EDIT_FORM));
}

TEST_F(DesignHtmlExport, MenuPagesInBothModesAndAMenuThatStartsNoSearch) {
  const std::string folder = tb.dir().file("menus") + "/";
  // The folder has to be there before the two menu files are written into it.
  std::filesystem::create_directories(folder);
  BOXDEF search = menutest::MenuBoxDef(BOXT_TB_MENU, "Find cats", "books", folder, 20);
  search.m_menuLine->initialAction = MLACT_QUERY;
  // Blanks and an ampersand in the query name test the encoding, as a bare ampersand would end the
  // parameter in an address.
  search.m_menuLine->queryName = "Cats & dogs";
  const BOXDEF more = menutest::MenuBoxDef(BOXT_MENU_SCREEN, "More", "more", folder, 120);
  // "start" gets the searching box and the link to another menu, "more" just the link. The first
  // can be exported without a question, the second cannot.
  ASSERT_EQ(docWriteMenuScreenFile(app.Context(), folder, "start", frmWriteDefinition(menutest::MenuScreenDef({search, more}), 96)), 0);
  ASSERT_EQ(docWriteMenuScreenFile(app.Context(), folder, "more", frmWriteDefinition(menutest::MenuScreenDef({more}), 96)), 0);

  MenuLineEx line;
  line.targetFile = "start";
  line.targetDir = folder;
  // The cast gives null if the window is of another class, and the check after it ends the test
  // before the pointer is used.
  auto* menu = dynamic_cast<CSearchMenu*>(doc->OpenMenuScreenWindow(line));
  ASSERT_NE(menu, nullptr);
  Pump();
  EXPECT_TRUE(desMenuScreenRunsSearch(menu->MenuHelper()));
  for (const int mode : {MENUHTML_FLOWING, MENUHTML_POSITIONED}) {
    SCOPED_TRACE(mode);
    const std::string path = AnswerFile("menu" + std::to_string(mode) + ".htm");
    boxes.answer(IDOK);
    ASSERT_EQ(desExportMenuScreenToHtml(menu->MenuHelper(), mode), 0);
    EXPECT_EQ(NewBoxes(), Ids{"Successfully created file " + path + "."});
    const std::string page = Read(path);
    htmltest::ExpectSoundPage(page);
    const htmltest::ParsedPage parsed(page);
    EXPECT_EQ(parsed.Texts("//title"), Ids{"Trellic Folivar Lumivex Search"});
    EXPECT_TRUE(Has(page, "<!-- Exported from '" + folder + "start.cbm' -->"));
    // A blank may be written as a plus sign or as %20, and both are accepted. The ampersand has to
    // be %26 either way.
    EXPECT_TRUE(Has(page, "flvr_m_link(\"books\", \"Cats+%26+dogs\"") || Has(page, "flvr_m_link(\"books\", \"Cats%20%26%20dogs\""))
        << page;
    EXPECT_FALSE(Has(page, ">More<")) << "a box that runs no search writes no link";
    EXPECT_EQ(parsed.Count("//style"), 1u) << "both modes name their fonts by class";
  }

  // A menu of which no box starts a search: asked first.
  line.targetFile = "more";
  auto* other = dynamic_cast<CSearchMenu*>(doc->OpenMenuScreenWindow(line));
  ASSERT_NE(other, nullptr);
  Pump();
  EXPECT_FALSE(desMenuScreenRunsSearch(other->MenuHelper()));
  const std::string question =
      "The exported menu screen will not contain any boxes that will initiate searches. Continue with export?";
  boxes.answer(IDNO);
  // The return value tells the outcomes apart: -1 when the user says No, 0 when the page was
  // written.
  EXPECT_EQ(desExportMenuScreenToHtml(other->MenuHelper(), MENUHTML_FLOWING), -1);
  EXPECT_EQ(NewBoxes(), Ids{question});
  const std::string path = AnswerFile("more.htm");
  boxes.answer(IDYES).answer(IDOK);
  EXPECT_EQ(desExportMenuScreenToHtml(other->MenuHelper(), MENUHTML_FLOWING), 0);
  EXPECT_EQ(NewBoxes(), (Ids{question, "Successfully created file " + path + "."}));
  htmltest::ExpectSoundPage(Read(path));
}

TEST_F(DesignHtmlExport, AFileThatCannotBeMadeIsSaidAndNothingIsWritten) {
  ASSERT_NE(DesignQueryScreen(QROW_BASIC), nullptr);
  // The folder in this name is never created, so opening the file for writing fails after the file
  // question has been answered normally.
  const std::string path = AnswerFile("no such folder/page.htm");
  boxes.answer(IDOK);
  QView()->RunCommand(ID_EXPORT_QUERY_SCREEN);
  const Ids said = NewBoxes();
  // There must be one message, and its text is tested only for not claiming success, so the exact
  // wording of the error is left open.
  ASSERT_EQ(said.size(), 1u);
  EXPECT_FALSE(Has(said.front(), "Successfully")) << said.front();
  EXPECT_FALSE(std::filesystem::exists(path));
  // The output mode must be back at 0 after a failed export too, as the designer goes on using the
  // same helper.
  EXPECT_EQ(QView()->DesignHelper().m_outputMode, 0);
}

}  // namespace
}  // namespace designertest
