// A query box's controls on an exported query page (flowing layout): the
// connector and its tab index, the field list, the drop-down of index
// terms with its limit, the browse button; terms and names escaped.
#include <gtest/gtest.h>

#include "forms/boxes/query_box.h"
#include "forms/html_text.h"
#include "output/box_html.h"
#include "tests/forms/window_fixture.h"
#include "tests/output/html_check.h"

namespace {

// The tests attach a box to a view helper, write it out and check the resulting text. They search
// the raw text where the exact markup, escapes or line ends matter, and go through ParsedPage
// where the value left after the escapes are decoded matters. The helper is declared before the
// box in each test, so it is destroyed after the box that was attached to it.
class QueryBoxHtml : public formtest::WindowTest {
 protected:
  // The page text a query box on the Title field writes.
  std::string Written(CQueryBox& box, uint16_t& number) {
    // A new OutFile for each call keeps the returned text to that call's output, while number
    // carries on in the caller: starting at 1, the first call writes QI1 and the next QI2.
    htmltest::OutFile out(app);
    CQueryBoxHtml(box).WriteHtmlQueryInput(out.get(), number);
    return out.Text();
  }
  // The box keeps its defaults apart from one field item and the tab order; tests set labels,
  // flags and rectangles after it is attached, so these have to take effect when the box is
  // written.
  std::unique_ptr<CQueryBox> TitleBox(CFormWindowViewHelper& helper) {
    auto box = std::make_unique<CQueryBox>();
    FBOXITEM& item = box->m_items.emplace_back();
    item.field = header().FldNameToFldNo("Title");
    box->m_tabOrder = 2;
    box->AttachToView(&db, &helper, nullptr);
    return box;
  }
};

// The box does have an item, but a text one. Besides writing nothing it must leave number at 4, or
// the ids of the boxes after it would skip a number.
TEST_F(QueryBoxHtml, BoxWithoutFieldWritesNothing) {
  auto helper = Helper(KIND_QUERY_DESIGNER);
  CQueryBox box;
  box.m_items.emplace_back().type = ITEM_TEXT;
  box.AttachToView(&db, helper.get(), nullptr);
  uint16_t number = 4;
  EXPECT_EQ(Written(box, number), "");
  EXPECT_EQ(number, 4);
}

TEST_F(QueryBoxHtml, ConnectorTabIndexes) {
  auto helper = Helper(KIND_QUERY_DESIGNER);
  helper->Context().htmlOptions.SetUseRecordSeparator(1);  // Boolean operators shown
  auto box = TitleBox(*helper);
  box->SetConnector(1);
  // The same box is written twice, so the option has to be read at writing time. The text input
  // has tab index 500 in both passes. With the option at 0 the connector gets -1, which takes it
  // out of the Tab key's path; with 2 it gets 499 and is reached just before the input.
  for (const auto& [toBoolean, tabIndex] : {std::pair{0, "-1"}, std::pair{2, "499"}}) {
    app.appOptions->TabToHTMLBoolean = static_cast<uint8_t>(toBoolean);
    uint16_t number = 1;
    const std::string page = Written(*box, number);
    EXPECT_EQ(number, 2);
    EXPECT_NE(page.find("<select id=\"QB1\" name=\"QB1\" tabindex=\"" + std::string(tabIndex) + "\""), std::string::npos)
        << page;
    EXPECT_NE(page.find("<option value=\"OR\" selected=\"selected\">OR</option>"), std::string::npos) << page;
    EXPECT_NE(page.find("<input id=\"QF1\" name=\"QF1\" type=\"hidden\" value=\"Title\" />"), std::string::npos);
    EXPECT_NE(page.find("<input id=\"QI1\" name=\"QI1\" type=\"text\" class=\"FC"), std::string::npos) << page;
    EXPECT_NE(page.find("tabindex=\"500\""), std::string::npos);
  }
}

// The added title holds an apostrophe, double quotes, angle brackets and an ampersand. The last
// four must become entities in both the value attribute and the option text, while the apostrophe
// stays as it is.
TEST_F(QueryBoxHtml, TermDropDownWithLimitAndEscapedTerms) {
  testing_support::TextbaseFixture::Write(db, {{"Title", "O'Neil \"<&>\""}});
  auto helper = Helper(KIND_QUERY_DESIGNER);
  auto box = TitleBox(*helper);
  box->m_webFlags = BOXW_DROP_LIST;
  box->m_dropListCount = 3;
  uint16_t number = 1;
  const std::string limited = Written(*box, number);
  size_t options = 0;
  // This counts the options of the whole text, not of one list. The 4 are a blank one and the
  // three terms the limit allows, so a connector drop-down with options of its own would break the
  // count.
  for (size_t at = limited.find("<option"); at != std::string::npos; at = limited.find("<option", at + 1)) ++options;
  EXPECT_EQ(options, 4u) << limited;
  EXPECT_NE(limited.find("<option> </option>\r\n<option value=\"=&quot;Dune&quot;\">Dune</option>"), std::string::npos)
      << limited;
  // A count of 0 means no limit: all four terms follow the blank option, which makes 5. The first
  // call moved number to 2, hence QI2 below.
  box->m_dropListCount = 0;
  const std::string all = Written(*box, number);
  EXPECT_NE(all.find("value=\"=&quot;O'Neil &quot;&lt;&amp;&gt;&quot;&quot;\">O'Neil &quot;&lt;&amp;&gt;&quot;</option>"),
            std::string::npos)
      << all;
  const htmltest::ParsedPage parsed("<html><body>" + all + "</body></html>");
  EXPECT_TRUE(parsed.Errors().empty());
  EXPECT_EQ(parsed.Count("//select[@id='QI2']/option"), 5u);
  // XPath counts from 1 and the blank option comes first, so option 4 is the third term. Once
  // decoded, the value is the term as stored, inside an equals sign and a pair of quotes.
  EXPECT_EQ(parsed.Texts("//option[4]/@value"), std::vector<std::string>{"=\"O'Neil \"<&>\"\""});
}

// The label has quotes and angle brackets that would end an attribute or open a tag if written
// raw. Parsing must give the label back unchanged, while the arguments of ibc hold the field's
// name.
TEST_F(QueryBoxHtml, BrowseButtonArgumentsAreEscaped) {
  auto helper = Helper(KIND_QUERY_DESIGNER);
  auto box = TitleBox(*helper);
  box->m_webFlags = BOXW_I;
  box->m_label = "Ti'tle \"<x>\"";
  box->m_flags |= BOXF_SHOW_LABEL;
  box->m_labelColor = RGB(1, 0, 0);
  uint16_t number = 3;
  const std::string page = Written(*box, number);
  const htmltest::ParsedPage parsed("<html><body>" + page + "</body></html>");
  EXPECT_TRUE(parsed.Errors().empty()) << page;
  EXPECT_EQ(parsed.Texts("//label[@for='QI3']"), std::vector<std::string>{"Ti'tle \"<x>\""});
  EXPECT_NE(page.find("<input type=\"button\" value=\"Browse Choices\" onclick=\"ibc('QI3','Title','Title', 0, 0, '', '','1')"),
            std::string::npos)
      << page;
  // Both browse flags: the label itself opens the browser (terms first
  // from the field's term index), and there is no button.
  box->m_webFlags = BOXW_I | BOXW_L | BOXW_T;
  // The first call used 3, so this one writes QI4. The fourth argument of ibc goes from 0 to 1 now
  // that BOXW_T is set.
  const std::string linked = Written(*box, number);
  EXPECT_NE(linked.find("<label for=\"QI4\"><a href=\"javascript:ibc('QI4', 'Title', 'Title', 1, 0, '', '', '1')\">"
                        "Ti'tle &quot;&lt;x&gt;&quot;</a></label>"),
            std::string::npos)
      << linked;
  EXPECT_EQ(linked.find("type=\"button\""), std::string::npos);
}

TEST_F(QueryBoxHtml, PositionedControlsBesideTheLabel) {
  // The label's box is at (100, 30), its contents 200 wide at 190; the
  // connector button of the screen is not written, so the controls move
  // by the query buttons and Boolean operators the page shows.
  struct Case {
    bool buttons, operators;
    int label, select, input, width;  // left edges and the input's width; select -1: a hidden connector
  };
  // Showing the operators moves label and input right by 57 and takes 11 off the input's width;
  // showing the buttons moves both left by 46. With both, the label goes from 100 to 100 + 57 - 46
  // = 111, the input from 190 to 201, and the width from 200 to 189. The connector, when shown,
  // stands 57 left of the label.
  const Case cases[] = {{true, true, 111, 54, 201, 189}, {true, false, 54, -1, 144, 200}, {false, true, 157, 100, 247, 189}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.buttons) + std::to_string(c.operators));
    auto helper = Helper(KIND_QUERY_DESIGNER);
    helper->Context().htmlOptions.SetUseRecordSeparator(c.operators ? 1 : 0);
    if (c.buttons) helper->m_formOptions |= FORMO_EDIT;
    // The positioned layout is asked for in two places, the helper's output mode and the box's
    // view flags. The last part of the test sets neither and gets the table.
    helper->m_outputMode = OUTMODE_HTML_POSITIONED;
    auto box = TitleBox(*helper);
    box->m_viewFlags = BOXV_POSITIONED;
    box->m_boxRect = RECT{100, 30, 400, 70};
    box->m_labelRect = RECT{0, 0, 80, 20};
    box->m_contentsRect = RECT{90, 0, 290, 40};
    box->m_label = "Title";
    box->m_flags |= BOXF_SHOW_LABEL;
    box->m_labelFlags = LBL_LEFT;
    box->m_webFlags = BOXW_I;
    uint16_t number = 1;
    htmltest::OutFile out(app);
    EXPECT_EQ(boxhtml::WriteHtmlEditInput(*box, out.get(), number), 1);
    EXPECT_EQ(number, 2);
    const std::string page = out.Text();
    const auto at = [](int left, int top) {
      return "position:absolute; left:" + std::to_string(left) + "px; top:" + std::to_string(top) + "px";
    };
    EXPECT_NE(page.find("<div class=\"FC2\" style=\"" + at(c.label, 30) + "; height:20\">\r\n<label for=\"QI1\">Title"),
              std::string::npos)
        << page;
    // Without operators the connector is still written, as a hidden AND in a div that has no
    // position, so the form sends a QB1 either way.
    if (c.select >= 0)
      EXPECT_NE(page.find("<div style=\"" + at(c.select, 30) + "\">\r\n<select id=\"QB1\" name=\"QB1\""), std::string::npos);
    else
      EXPECT_NE(page.find("\r\n<div>\r\n<input id=\"QB1\" name=\"QB1\" type=\"hidden\" value=\"AND\" />"), std::string::npos);
    EXPECT_NE(page.find("style=\"background-color:rgb(255,255,255); " + at(c.input, 30) + "; width:" +
                        std::to_string(c.width) + "px; height:45px;\" />\r\n</div>"),
              std::string::npos);
    // The browse button starts 10 past the input's right edge and 3 above its top. In the first
    // case that is 201 + 189 + 10 = 400, at top 27.
    EXPECT_NE(page.find("\r\n\r\n<div style=\"" + at(c.input + c.width + 10, 27) + "\">\r\n<input type=\"button\""),
              std::string::npos);
    const htmltest::ParsedPage parsed("<html><body>" + page + "</body></html>");
    EXPECT_TRUE(parsed.Errors().empty()) << page;
    EXPECT_EQ(parsed.Count("//input[@id='QF1']"), 1u);
  }
  // Without the positioned flag: the flowing table.
  auto helper = Helper(KIND_QUERY_DESIGNER);
  auto box = TitleBox(*helper);
  uint16_t number = 1;
  htmltest::OutFile out(app);
  boxhtml::WriteHtmlEditInput(*box, out.get(), number);
  EXPECT_NE(out.Text().find("<table border=\"0\" cellspacing=\"0\">"), std::string::npos);
}

// The expected text is one unbroken run, so the order of the parameters counts as well as their
// values. Field names are joined by a bare bar, but the per-field lists by a bar with spaces:
// termlist "1 | 0" gives Title a term index and Notes none, while wordlist gives both a word
// index.
TEST_F(QueryBoxHtml, WordWheelApplet) {
  // The page script writes the applet's start tag; the box writes its
  // parameters and end: the textbase, the fields, per field its indexes
  // and type. A page that only previews gets a placeholder.
  auto helper = Helper(KIND_QUERY_DESIGNER);
  auto box = TitleBox(*helper);
  box->m_webFlags = BOXW_B | BOXW_T;
  box->m_label = "T \"1\"";
  box->m_items.emplace_back().field = header().FldNameToFldNo("Notes");
  uint16_t number = 2;
  std::string page = Written(*box, number);
  EXPECT_NE(page.find("<td>\r\n<!--webbot bot=\"HTMLMarkup\" startspan -->"
                      "\r\n<script type=\"text/javascript\" language=\"JavaScript\">\r\n<!--\r\nflvr_q_applet(\"QI2\", "
                      "false);\r\n//-->\r\n</script>\r\n"
                      "\r\n<param id=\"tbname\" name=\"tbname\" value=\"books\" />"
                      "\r\n<param id=\"field\" name=\"field\" value=\"Title|Notes\" />"
                      "\r\n<param id=\"boxname\" name=\"boxname\" value=\"QI2\" />"
                      "\r\n<param id=\"title\" name=\"title\" value=\"T &quot;1&quot;\" />"
                      "\r\n<param id=\"termfirst\" name=\"termfirst\" value=\"512\" />"
                      "\r\n<param id=\"termlist\" name=\"termlist\" value=\"1 | 0\" />"
                      "\r\n<param id=\"wordlist\" name=\"wordlist\" value=\"1 | 1\" />"
                      "\r\n<param id=\"type\" name=\"type\" value=\"1 | 1\" />"
                      "\r\n</applet>\r\n<!--webbot bot=\"HTMLMarkup\" endspan -->\r\n</td>"),
            std::string::npos)
      << page;
  helper->m_htmlPlaceholders = true;
  page = Written(*box, number);
  EXPECT_NE(page.find("<td>\r\n<!--webbot bot=\"HTMLMarkup\" startspan -->&nbsp;<input type=\"reset\" value=\"Word "
                      "Wheel\" />\r\n<!--webbot bot=\"HTMLMarkup\" endspan -->\r\n</td>"),
            std::string::npos)
      << page;
  // A browse button wins over the applet.
  box->m_webFlags |= BOXW_I;
  // The applet flag and the placeholder setting are both still on, so finding no "webbot" shows
  // that the browse button replaces the placeholder too.
  EXPECT_EQ(Written(*box, number).find("webbot"), std::string::npos);
}

}  // namespace
