// Query boxes on a run-time query screen: the connector button and its
// word in the status bar, browsed terms pasted with their quoting and the
// 4000-character limit, Tab and Shift+Tab between text and button, and
// boxes brought in from other forms.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include "app/app_context.h"
#include "app/app_options.h"
#include "engine/state.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/literal_text_box.h"
#include "forms/boxes/query_box.h"
#include "forms/surface/design_lists.h"
#include "tests/engine/orders_fixture.h"
#include "tests/textbase/query_windows_fixture.h"
#include "textbase/query/add_box_contents_dlg.h"
#include "textbase/query/qbe_view.h"

namespace querytest {
namespace {

class QueryBox : public QueryWindowsTest {
 protected:
  void SetUp() override {
    QueryWindowsTest::SetUp();
    Options().formDefaults.FormFlags |= 0x0200;  // "&Query buttons"
    ASSERT_NE(OpenBooks(), nullptr);
    ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
    Pump();
    title = BoxOf("Title");
    author = BoxOf("Author");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(author, nullptr);
  }
  CQBEViewHelper& Helper() { return QueryScreenView()->QueryHelper(); }
  static QWidget* Focused() { return QApplication::focusWidget(); }

  CQueryBox* title = nullptr;
  CQueryBox* author = nullptr;
};

TEST_F(QueryBox, TheButtonCyclesItsConnectorAndTheStatusBarSaysIt) {
  author->OnGotFocus();
  EXPECT_EQ(ConnectorStatus(), "AND");
  const std::vector<std::pair<uint8_t, QString>> cycle = {{1, "OR"}, {2, "NOT"}, {0, "AND"}, {1, "OR"}};
  for (const auto& [connector, word] : cycle) {
    QTest::mouseClick(author->Button(), Qt::LeftButton);
    EXPECT_EQ(author->GetConnector(), connector);
    EXPECT_EQ(author->Button()->text(), word);
    EXPECT_EQ(ConnectorStatus(), word);
  }
  EXPECT_TRUE(Helper().m_screenChanged);
  EXPECT_EQ(author->m_flags & (BOXF_QUERY_OR | BOXF_QUERY_NOT), 0);  // at run time the form keeps its own

  // A locked box shows no connector word; the stored flags set it.
  title->m_flags |= BOXF_QUERY_NOT | BOXF_LOCKED;
  title->ConnectorByFlags();
  title->OnGotFocus();
  EXPECT_EQ(title->GetConnector(), 2);
  EXPECT_EQ(ConnectorStatus(), "");
}

TEST_F(QueryBox, BrowsedTermsArePastedQuotedAsTheyStand) {
  const std::string star250 = std::string(249, 'a') + "*";
  struct Case {
    std::string term;
    bool sets;
    bool equals;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"cats", false, false, "", "cats"},
      {"a*b", false, false, "", "\"a\\*b\""},
      {"a*b", true, false, "", "\"a*b\""},
      {"Smith, J.", false, true, "Jones", "Jones / =Smith, J."},
      {"say \"hi\"", false, false, "", "\"say \\\"hi\\\"\""},
      {star250, false, false, "", "\"" + std::string(249, 'a') + "*\""},
  };
  for (const Case& c : cases) {
    CQueryBox* box = title;
    if (c.sets) {
      title->m_items.front().type = ITEM_SETS;
      title->m_items.front().field = 0;
    }
    box->SetValueText(c.before);
    bool first = true;
    EXPECT_EQ(box->PasteQueryTerm(c.term, c.equals, first, 0, 0), 1) << c.term;
    EXPECT_EQ(Text(box).toStdString(), c.after) << c.term;
  }
}

TEST_F(QueryBox, FourThousandCharactersHoldAndNoMore) {
  const std::string full(kQueryTextLimit - 1, 'x');
  title->SetValueText(full);
  bool first = true;
  EXPECT_EQ(title->PasteQueryTerm("yz", false, first, 0, 0), 0);  // " / yz" would pass the limit
  EXPECT_EQ(Text(title).size(), kQueryTextLimit - 1);
  title->SetValueText(full + "z");
  Type(title, "w");  // typing past the limit is refused
  const std::optional<std::string> query = Helper().BuildQueryText();
  ASSERT_TRUE(query);
  EXPECT_EQ(*query, "find (Title CT " + full + "z)");  // the 4000th character is kept
}

TEST_F(QueryBox, TabAndShiftTabVisitTheButtonsOnlyWhenAsked) {
  Options().TabToQBEButton = 1;
  title->OnGotFocus();
  Key(title->Contents()->Widget(), Qt::Key_Tab);  // to the next box's button
  EXPECT_EQ(Focused(), author->Button());
  EXPECT_EQ(Helper().CurrentBox(), author);
  Key(author->Button(), Qt::Key_Tab);  // from the button to its own text
  EXPECT_EQ(Focused(), author->Contents()->Widget());
  Key(author->Contents()->Widget(), Qt::Key_Backtab);  // back to its own button
  EXPECT_EQ(Focused(), author->Button());

  Options().TabToQBEButton = 0;
  author->OnGotFocus();
  Key(author->Contents()->Widget(), Qt::Key_Backtab);  // the previous box's text
  EXPECT_EQ(Helper().CurrentBox(), title);
  EXPECT_EQ(Focused(), title->Contents()->Widget());
  Key(title->Contents()->Widget(), Qt::Key_Tab);
  EXPECT_EQ(Focused(), author->Contents()->Widget());
}

TEST_F(QueryBox, ABoxOfTextFromAnotherFormBecomesATextBox) {
  std::unique_ptr<CBox> made = Helper().CreateBox(BOXK_FIELD);
  auto* query = dynamic_cast<CQueryBox*>(made.get());
  ASSERT_NE(query, nullptr);
  query->m_type = BOXT_FIELD;
  query->m_area = BOXA_RECORD;
  query->m_flags = BOXF_RIGHT | BOXF_CENTRED;
  FBOXITEM& text = query->AddContentItem();
  text.type = ITEM_TEXT;
  text.text = "Search:";
  query->AddContentItem().type = ITEM_CALC;
  std::unique_ptr<CBox> adapted(query->AdaptToViewKind(KIND_QUERY_SCREEN));
  ASSERT_NE(adapted.get(), query);
  EXPECT_NE(dynamic_cast<CLiteralTextBox*>(adapted.get()), nullptr);
  EXPECT_EQ(adapted->GetLiteralText(), "Search:");

  // One with a field keeps it and its text, loses the rest and the alignment.
  std::unique_ptr<CBox> field = Helper().CreateBox(BOXK_FIELD);
  field->m_type = BOXT_FIELD;
  field->m_area = BOXA_RECORD;
  field->m_flags = BOXF_RIGHT;
  field->AddContentItem().field = 1;
  field->AddContentItem().type = ITEM_CALC;
  EXPECT_EQ(field->AdaptToViewKind(KIND_QUERY_SCREEN), field.get());
  EXPECT_EQ(field->m_type, BOXT_QUERY);
  EXPECT_EQ(field->m_items.size(), 1u);
  EXPECT_EQ(field->m_flags & BOXF_RIGHT, 0);
  query->DestroyBox();
  field->DestroyBox();
}

TEST_F(QueryBox, AFieldOfALinkedTextbaseIsBrowsedThere) {
  // The orders of the engine's link tests: field 3, Publisher, links to the
  // publishers, whose City is bound here to the subjects thesaurus; the
  // orders' own Subject is bound to it too.
  using testing_support::OrdersFixture;
  doc->OnFileClose();
  Pump();
  ASSERT_TRUE(tb.Create("orders", OrdersFixture::Definition("orders")));
  doc = Open("orders");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
  Pump();
  ASSERT_FALSE(QueryBoxes().empty());
  CQueryBox* box = QueryBoxes().front();
  CQBEViewHelper& helper = Helper();
  constexpr uint16_t kPublisher = 3;
  const auto field = [](uint16_t fno, uint16_t link) {
    FBOXITEM item;
    item.field = fno;
    item.linkField = link;
    return item;
  };
  struct Case {
    const char* what;
    std::vector<FBOXITEM> items;
    bool browse;
    bool thesaurus;
    std::vector<std::pair<std::string, int>> fields;  // the browser's field list: name, item data
  };
  const auto check = [&](const Case& c) {
    box->m_items = c.items;
    box->ClearViewStates();
    EXPECT_EQ(helper.TestState(COND_BROWSE_CHOICES) != 0, c.browse) << c.what;
    EXPECT_EQ(helper.TestState(COND_BROWSE_THESAURUS) != 0, c.thesaurus) << c.what;
    QComboBox combo;
    box->FillFieldList(combo);
    std::vector<std::pair<std::string, int>> listed;
    for (int i = 0; i < combo.count(); ++i) listed.emplace_back(combo.itemText(i).toStdString(), combo.itemData(i).toInt());
    EXPECT_EQ(listed, c.fields) << c.what;
    EXPECT_FALSE(doc->GetDBCtx()->ErrorDesc().Pending()) << c.what;
  };

  // "Specify Fields to Search" lists the fields the links reach.
  const auto linkedFields = [&] {
    std::vector<std::string> names;
    QListWidget rows;
    CWnd list;
    list.Attach(&rows);
    desFillFieldList(*doc->GetDBCtx(), &list, nullptr, FLDLIST_INDEXED);
    list.Detach();
    for (int i = 0; i < rows.count(); ++i)
      if (rows.item(i)->data(Qt::UserRole).toInt() >> 16) names.push_back(rows.item(i)->text().toStdString());
    return names;
  };

  // Out of reach, a linked field offers nothing, and says nothing.
  check({"no publishers", {field(3, kPublisher)}, false, false, {}});
  EXPECT_TRUE(linkedFields().empty());

  ASSERT_TRUE(tb.Create("publishers", OrdersFixture::Definition("publishers") + "thes-folder=\nthes-name=subjects\n"));
  const Case cases[] = {
      {"Name@Publisher", {field(2, kPublisher)}, true, false, {{"Name@Publisher", kPublisher * 65536 + 2}}},
      {"City@Publisher", {field(3, kPublisher)}, true, true, {{"City@Publisher", kPublisher * 65536 + 3}}},
      {"Subject", {field(4, 0)}, true, true, {{"Subject", 4}}},
      {"Customer and Name@Publisher",
       {field(2, 0), field(2, kPublisher)},
       true,
       false,
       {{"Customer", 2}, {"Name@Publisher", kPublisher * 65536 + 2}}},
      {"a field the publishers lack", {field(9, kPublisher)}, false, false, {}},
  };
  for (const Case& c : cases) check(c);
  EXPECT_EQ(linkedFields(), (std::vector<std::string>{"Code@Publisher", "Name@Publisher", "City@Publisher"}));
}

}  // namespace
}  // namespace querytest
