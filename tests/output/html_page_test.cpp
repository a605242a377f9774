// The page frame of written HTML: each variant of the page head (report,
// mail body, exported edit form, query screen and its preview, menu
// screen), the font classes, the logos and the foot, on the books
// textbase of the form tests.
#include <gtest/gtest.h>

#include "app/about/program_identity.h"
#include "engine/files.h"
#include "forms/form_fonts.h"
#include "output/html_page.h"
#include "forms/html_text.h"
#include "tests/forms/window_fixture.h"
#include "tests/output/html_check.h"

namespace {

using htmltest::OutFile;

// A helper of a designer: its form is an exported web page.
class DesignHelper : public CPersistentViewHelper {
 public:
  explicit DesignHelper(uint32_t kind) : CPersistentViewHelper(kind) {}
  int IsDesignSurface() const override { return 1; }
};

// Head and Page run the writer on a fresh file and answer the closed file's text, so tests compare
// whole strings, line ends included. Options set on a helper or on app.webOptions hold for the
// later calls in the same test.
class HtmlPage : public formtest::WindowTest {
 protected:
  std::unique_ptr<CPersistentViewHelper> Designer(uint32_t kind, uint8_t definitionKind) {
    auto helper = std::make_unique<DesignHelper>(kind);
    // Fixed metrics of 96 by 96 keep the helper independent of the screen the tests run on.
    helper->SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
    helper->SetDocument(&doc);
    helper->m_definitionKind = definitionKind;
    return helper;
  }
  // The head written by the helper, for the command and export name.
  std::string Head(CFormWindowViewHelper& helper, uint32_t command, const std::string* exportName = nullptr) {
    OutFile out(app);
    CHtmlPageWriter(helper).WriteHtmlPageHead(out.get(), command, exportName);
    return out.Text();
  }
  // The parts are appended to one file in the order of the calls, with a new writer for each, so
  // whatever one part must pass to the next has to sit in the helper or the file.
  std::string Page(CFormWindowViewHelper& helper, uint32_t command, const std::string* exportName = nullptr) {
    OutFile out(app);
    CHtmlPageWriter(helper).WriteHtmlPageHead(out.get(), command, exportName);
    rptWriteString(out.get(), "<p>x</p>");
    CHtmlPageWriter(helper).WriteHtmlPageHeader(out.get());
    CHtmlPageWriter(helper).WriteHtmlPageFoot(out.get(), false, false);
    return out.Text();
  }
  // Built from the program's own identity, so a new version number does not break the expected
  // heads.
  static std::string Creator() {
    const ProgramIdentity& program = fwProgramIdentity();
    return std::string("<!-- Created using ") + program.name + " version " + program.version + program.suffix +
           "  -->\r\n";
  }
};

// Ends right after the html tag without a line end, because the creator comment follows it on the
// same line in a report. The exported form's head has a plain html tag and a line end there.
constexpr const char* kDocType =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n<html xmlns=\"http://www.w3.org/1999/xhtml\">";
constexpr const char* kMeta = "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=UTF-8\" />";
// Starts with the bracket that closes the body tag, so a test can put the expected body attributes
// in front of it.
constexpr const char* kUserData =
    ">\r\n\r\n<div class=\"userData\" style=\"BEHAVIOR: url(#default#userdata)\" id=\"uData\"></div>\r\n";

TEST_F(HtmlPage, ReportAndMailHeads) {
  auto helper = Helper(KIND_WRITE_TO_HTML);
  helper->m_outputMode = OUTMODE_HTML_FLOWING;
  helper->Context().htmlOptions.leadLogo = "C:\\logos\\lead.gif";
  helper->m_formOptions |= FORMO_BACKGROUND;
  // Written as red, green, blue, "12abff", although RGB packs the value with red in the lowest
  // byte.
  helper->m_backgroundColor = RGB(0x12, 0xAB, 0xFF);
  EXPECT_EQ(Head(*helper, 0), std::string(kDocType) + Creator() + "\r\n<head>\r\n" + kMeta +
                                  "\r\n<title>books Report - 3 records</title>\r\n</head>\r\n\r\n<body bgcolor=\"12abff\"" +
                                  kUserData + "<p><img src=\"C:\\logos\\lead.gif\" alt=\"\" /><br /><br /></p>\r\n");
  // A mail body: no record count.
  EXPECT_NE(Head(*helper, kCmdSendReportMail).find("\r\n<title>books Report</title>\r\n</head>"), std::string::npos);
  // WebDocType replaces the standard declaration.
  app.webOptions->WebDocType = "<!DOCTYPE html>";
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // head begins with this text.
  EXPECT_EQ(Head(*helper, 0).rfind("<!DOCTYPE html>\r\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><!-- Created", 0), 0u);
}

// Pins the order of the exported head: the page's script file, the error handler, the initialising
// script, then the form's own head text unescaped just before the head closes.
TEST_F(HtmlPage, ExportedEditFormHead) {
  auto helper = Designer(KIND_FORM_DESIGNER, DEFKIND_FORM);
  app.webOptions->HideJavaScriptErrors = 1;
  // Moves the script's address to /web/jscript/, while the background and logo are still expected
  // under /arv-lvd/images/.
  app.webOptions->VirtualRoot = "/web/";
  helper->Context().htmlOptions.leadLogo = "lead.gif";
  helper->Context().htmlOptions.backgroundImage = "paper.gif";
  helper->Context().htmlOptions.SetWebFlags(HTMLW_I);
  helper->Context().headText = "<meta name=\"x\" content=\"y\" />";
  const std::string name = "Entry";
  EXPECT_EQ(Head(*helper, 0, &name),
            "<html>\r\n" + Creator() + "<!-- Exported from 'Entry' -->\r\n\r\n<head>\r\n" + kMeta +
                "\r\n<title>New books Record</title>"
                "\r\n<script type=\"text/javascript\" language=\"JavaScript\" src=\"/web/jscript/arv-e-main.js\"></script>\r\n"
                "\r\n<script type=\"text/javascript\" language=\"JavaScript\">"
                "\r\nwindow.onerror=function(){return true;}"
                "\r\n<!--\r\nflvr_initialize(\"\", \"\", \"\");\r\n//-->\r\n</script>\r\n"
                "<meta name=\"x\" content=\"y\" />"
                "\r\n</head>\r\n\r\n<body background=\"/arv-lvd/images/paper.gif\""
                " onload=\"flvr_init_page()\" onunload=\"flvr_terminate_page()\"" +
                kUserData + "\r\n<p><img src=\"/arv-lvd/images/lead.gif\" alt=\"\" /></p>\r\n");
}

TEST_F(HtmlPage, QueryAndMenuScreenHeads) {
  auto query = Designer(KIND_QUERY_DESIGNER, DEFKIND_QUERY_SCREEN);
  // An address that starts with a slash is written as it is; the bare "lead.gif" of the edit form
  // gets the image folder in front.
  query->Context().htmlOptions.leadLogo = "/site/lead.gif";
  const std::string name = "Search";
  const std::string page = Head(*query, 0, &name);
  EXPECT_NE(page.find("\r\n<title>Search books</title>"
                      "\r\n<script type=\"text/javascript\" language=\"JavaScript\" src=\"/arv-lvd/jscript/arv-q-main.js\">"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("flvr_initialize"), std::string::npos);
  // Leaving a query screen also closes its popup, which the edit form's unload event does not do.
  EXPECT_NE(page.find("<body onload=\"flvr_init_page()\" onunload=\"flvr_terminate_page();ClosePopup();\">"),
            std::string::npos);
  EXPECT_NE(page.find("\r\n<p><img src=\"/site/lead.gif\" alt=\"\" /></p>\r\n"), std::string::npos);
  // Its HTML preview: the script element, but neither the initialising
  // script nor the page events.
  const std::string preview = Head(*query, kCmdHtmlPreview, &name);
  EXPECT_NE(preview.find("arv-q-main.js"), std::string::npos);
  EXPECT_EQ(preview.find("flvr_initialize"), std::string::npos);
  EXPECT_EQ(preview.find("onload"), std::string::npos);
  // A menu screen never gets either.
  auto menu = Designer(KIND_MENU_DESIGNER, DEFKIND_MENU_SCREEN);
  // Command 0 is the plain export, so the script and events are absent here because of the menu
  // kind and not because of a preview.
  const std::string menuPage = Head(*menu, 0, &name);
  EXPECT_NE(menuPage.find("\r\n<title>Trellic Folivar Lumivex Search</title>"
                          "\r\n<script type=\"text/javascript\" language=\"JavaScript\" src=\"/arv-lvd/jscript/arv-m-main.js\">"),
            std::string::npos);
  EXPECT_EQ(menuPage.find("flvr_initialize"), std::string::npos);
  EXPECT_EQ(menuPage.find("onload"), std::string::npos);
}

TEST_F(HtmlPage, FontClasses) {
  auto helper = Helper(KIND_WRITE_TO_HTML);
  // Joins the count and the text, so one comparison checks both. The helper is captured by
  // reference, and each call uses the output mode set just before it.
  const auto classes = [&] {
    OutFile out(app);
    const int count = CHtmlPageWriter(*helper).WriteHtmlFontClasses(out.get());
    return std::to_string(count) + ":" + out.Text();
  };
  helper->m_outputMode = OUTMODE_HTML_FLOWING;
  EXPECT_EQ(classes(), "0:");
  helper->m_outputMode = OUTMODE_HTML_POSITIONED;
  // Positioned output gets the style element even with no class to put in it; flowing output gets
  // nothing.
  EXPECT_EQ(classes(), "0:\r\n<style type=\"text/css\">\r\n</style>\r\n");

  LOGFONT bold;
  bold.lfHeight = -16;
  bold.lfWeight = 700;
  bold.lfFaceName = "Arial";
  LOGFONT small;
  // At 96 pixels to the inch, 16 pixels are 12 points and 13 pixels are 9.75, written as 10pt.
  // This font sets no face or weight, so its class names neither.
  small.lfHeight = -13;
  small.lfItalic = 1;
  small.lfUnderline = 1;
  // The order of use gives the class numbers, FC1 and then FC2. The white background is not
  // written into either class.
  helper->AddFontUse(helper->FindFont(bold), RGB(255, 0, 0), RGB(255, 255, 255));
  helper->AddFontUse(helper->FindFont(small), RGB(0, 0, 255), RGB(255, 255, 255));
  helper->m_outputMode = OUTMODE_HTML_CLASSES;
  EXPECT_EQ(classes(),
            "2:\r\n<style type=\"text/css\">\r\n"
            "   .FC1 {color:rgb(255,0,0); font-family:\"Arial\"; font-size:12pt; font-weight:700}\r\n"
            "   .FC2 {color:rgb(0,0,255); font-size:10pt; font-style:italic; text-decoration:underline}\r\n"
            "</style>\r\n");
}

TEST_F(HtmlPage, FontSizesAndTags) {
  // The pairs sit on the edges of the size steps: 12 gives 1, 13 to 15 give 2, 16 to 18 give 3,
  // and so on up to 48, which gives 7. The sign of the height makes no difference, so 48 and -48
  // agree.
  const std::pair<int, int> sizes[] = {{12, 1}, {13, 2}, {15, 2}, {16, 3}, {18, 3}, {19, 4}, {20, 4},
                                       {21, 5}, {28, 5}, {29, 6}, {47, 6}, {48, 7}, {-48, 7}, {-12, 1}};
  for (const auto& [height, size] : sizes) {
    LOGFONT font;
    font.lfHeight = height;
    EXPECT_EQ(rptHtmlFontSize(font), size) << height;
  }
  LOGFONT font;
  font.lfHeight = -16;
  font.lfWeight = 700;
  font.lfItalic = 1;
  font.lfUnderline = 1;
  font.lfFaceName = "Times New Roman";
  OutFile out(app);
  uint8_t state = 0;
  rptWriteFontTag(out.get(), font, RGB(1, 2, 3), state, true);
  // The state records which tags were opened; rptWriteCloseTags relies on it to close them in
  // reverse order, bold first and font last.
  EXPECT_EQ(state, HTMLS_FONT | HTMLS_ITALIC | HTMLS_UNDERLINE | HTMLS_BOLD);
  rptWriteCloseTags(out.get(), state);
  // With the link state set beforehand and the last argument false, the tag carries the size but
  // no colour or face.
  state = HTMLS_IN_LINK;
  rptWriteFontTag(out.get(), font, RGB(1, 2, 3), state, false);
  // The index counts from 0 and the class names from 1, so index 4 gives FC5.
  rptWriteFontClassTag(out.get(), 4, state);
  EXPECT_EQ(out.Text(),
            "<font size=\"3\" color=\"#010203\" FACE=\"Times New Roman\"><i><u><b></b></u></i></font>"
            "<font size=\"3\"><i><u><b><font class=\"FC5\">");
}

// Checks whole pages with the parser and tidy, which catches a tag left open between head and foot
// that comparing single parts would miss.
TEST_F(HtmlPage, WholePagesParse) {
  auto report = Helper(KIND_WRITE_TO_HTML);
  report->m_outputMode = OUTMODE_HTML_POSITIONED;
  report->Context().htmlOptions.leadLogo = "lead.gif";
  report->Context().htmlOptions.trailLogo = "trail.gif";
  const std::string page = Page(*report, 0);
  EXPECT_NE(page.find("<p /><img src=\"trail.gif\" alt=\"\" />\r\n\r\n</body>\r\n</html>\r\n"), std::string::npos);
  htmltest::ExpectSoundPage(page);
  const htmltest::ParsedPage parsed(page);
  EXPECT_EQ(parsed.Texts("//title"), std::vector<std::string>{"books Report - 3 records"});
  // The expression selects attribute nodes, so the texts are the addresses themselves, in page
  // order: the lead logo, then the trailing one. A report keeps them without a folder.
  EXPECT_EQ(parsed.Texts("//img/@src"), (std::vector<std::string>{"lead.gif", "trail.gif"}));

  auto designer = Designer(KIND_FORM_DESIGNER, DEFKIND_FORM);
  designer->Context().htmlOptions.trailLogo = "trail.gif";
  // The export name goes into an HTML comment in the head, where a double hyphen is not allowed
  // and a bracket could upset the parser; the page has to stay sound with both.
  const std::string name = "Entry -- <x>";
  const std::string exported = Page(*designer, 0, &name);
  EXPECT_NE(exported.find("\r\n<p /><img src=\"/arv-lvd/images/trail.gif\" alt=\"\" />\r\n"), std::string::npos);
  htmltest::ExpectSoundPage(exported);
}

}  // namespace
