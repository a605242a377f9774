// A query box's controls on an exported query page (flowing layout): the
// connector and its tab index, the field list, the drop-down of index
// terms with its limit, the browse button; terms and names escaped.
#include <gtest/gtest.h>

#include "forms/boxes/query_box.h"
#include "output/html_text.h"
#include "tests/forms/window_fixture.h"
#include "tests/output/html_check.h"

namespace {

class QueryBoxHtml : public formtest::WindowTest {
 protected:
  // The page text a query box on the Title field writes.
  std::string Written(CQueryBox& box, uint16_t& number) {
    htmltest::OutFile out(app);
    box.WriteHtmlQueryInput(out.get(), number);
    return out.Text();
  }
  std::unique_ptr<CQueryBox> TitleBox(CFormWindowViewHelper& helper) {
    auto box = std::make_unique<CQueryBox>();
    FBOXITEM& item = box->m_items.emplace_back();
    item.field = header().FldNameToFldNo("Title");
    box->m_tabOrder = 2;
    box->AttachToView(&db, &helper, nullptr);
    return box;
  }
};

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

TEST_F(QueryBoxHtml, TermDropDownWithLimitAndEscapedTerms) {
  testing_support::TextbaseFixture::Write(db, {{"Title", "O'Neil \"<&>\""}});
  auto helper = Helper(KIND_QUERY_DESIGNER);
  auto box = TitleBox(*helper);
  box->m_webFlags = BOXW_DROP_LIST;
  box->m_dropListCount = 3;
  uint16_t number = 1;
  const std::string limited = Written(*box, number);
  size_t options = 0;
  for (size_t at = limited.find("<option"); at != std::string::npos; at = limited.find("<option", at + 1)) ++options;
  EXPECT_EQ(options, 4u) << limited;
  EXPECT_NE(limited.find("<option> </option>\r\n<option value=\"=&quot;Dune&quot;\">Dune</option>"), std::string::npos)
      << limited;
  box->m_dropListCount = 0;
  const std::string all = Written(*box, number);
  EXPECT_NE(all.find("value=\"=&quot;O'Neil &quot;&lt;&amp;&gt;&quot;&quot;\">O'Neil &quot;&lt;&amp;&gt;&quot;</option>"),
            std::string::npos)
      << all;
  const htmltest::ParsedPage parsed("<html><body>" + all + "</body></html>");
  EXPECT_TRUE(parsed.Errors().empty());
  EXPECT_EQ(parsed.Count("//select[@id='QI2']/option"), 5u);
  EXPECT_EQ(parsed.Texts("//option[4]/@value"), std::vector<std::string>{"=\"O'Neil \"<&>\"\""});
}

TEST_F(QueryBoxHtml, BrowseButtonArgumentsAreEscaped) {
  auto helper = Helper(KIND_QUERY_DESIGNER);
  auto box = TitleBox(*helper);
  box->m_webFlags = BOXW_I;
  box->m_label = "Ti'tle \"<x>\"";
  box->m_flags |= BOXF_SHOW_LABEL;
  uint16_t number = 3;
  const std::string page = Written(*box, number);
  const htmltest::ParsedPage parsed("<html><body>" + page + "</body></html>");
  EXPECT_TRUE(parsed.Errors().empty()) << page;
  EXPECT_EQ(parsed.Texts("//label[@for='QI3']"), std::vector<std::string>{"Ti'tle \"<x>\""});
  EXPECT_NE(page.find("<input type=\"button\" value=\"Browse Choices\" onclick=\"ibc('QI3','Title','Title', 0, 0, '', "),
            std::string::npos)
      << page;
}

}  // namespace
