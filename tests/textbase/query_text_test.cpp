// The query text of the query screen and the command query on a real
// textbase: clauses built from box contents, sets expressions, field names,
// pasted terms; and the way back, the parsed text placed into the boxes.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/query.h"
#include "forms/query_term.h"
#include "platform/framework/message_box.h"
#include "tests/textbase/query_fixture.h"
#include "textbase/query/query_boxes.h"
#include "textbase/query/query_load.h"
#include "textbase/query/query_text.h"

namespace {

using namespace testing_support;

// One box as plain data. The defaulted comparison covers every member, so a screen after loading
// can be compared with its start in one step. Field and Sets below fill the members by position,
// so their order matters.
struct Box {
  std::vector<QUERYFIELDITEM> fields;
  std::string text;
  int connector = QCONN_AND;
  bool sets = false;
  bool query = true;
  bool operator==(const Box&) const = default;
};

// gtest prints boxes through this when a comparison of screens fails. The sets and query flags are
// not printed, so two boxes that differ just there look alike in the failure message.
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "{" << b.fields.size() << " fields, '" << b.text << "', connector " << b.connector << "}";
}

// A box on one field of the textbase itself: the second number of the item is the link field, and
// 0 means none. An item such as {PUB_NAME, F_PUBLISHER} reaches through the link and is written
// Name@Publisher.
Box Field(uint16_t field, std::string text, int connector = QCONN_AND) {
  return {{{field, 0}}, std::move(text), connector};
}
// A sets box has no fields, and its clause carries none: Sets("B") is built as "( {B} )".
Box Sets(std::string text, int connector = QCONN_AND) { return {{}, std::move(text), connector, true}; }

// A query screen's boxes in tab order.
class Screen : public CQueryBoxes {
 public:
  explicit Screen(std::vector<Box> boxes) : boxes(std::move(boxes)) {}
  size_t BoxCount() const override { return boxes.size(); }
  bool IsQueryBox(size_t b) const override { return boxes[b].query; }
  bool IsSetsBox(size_t b) const override { return boxes[b].sets; }
  // Only an empty text counts as nothing here. A text of blanks is handed on as it is, so leaving
  // out its clause is the work of docBuildQueryText.
  std::optional<std::string> GetQueryText(size_t b) const override {
    if (boxes[b].text.empty()) return std::nullopt;
    return boxes[b].text;
  }
  void SetValueText(size_t b, const std::string& text) override { boxes[b].text = text; }
  int GetConnector(size_t b) const override { return boxes[b].connector; }
  void SetConnector(size_t b, int connector) override { boxes[b].connector = connector; }
  std::vector<QUERYFIELDITEM> GetFieldItems(size_t b) const override { return boxes[b].fields; }
  // Empties the texts but leaves connectors and fields alone, so a connector that changes during a
  // load was set by the loader itself.
  void ClearQuery() override {
    for (Box& b : boxes) b.text.clear();
  }
  void SetTitleSuffix(const std::string& text) override { suffix = text; }

  std::vector<Box> boxes;
  // A start value the loader does not use, so a suffix set to empty can be told from one that was
  // never set.
  std::string suffix = "(unchanged)";
};

class QueryTextTest : public ::testing::Test {
 protected:
  std::string Build(std::vector<Box> boxes) {
    Screen screen(std::move(boxes));
    return docBuildQueryText(f.db(), screen);
  }
  QueryFixture f;
};

// A box's connector is written before its own clause, so it joins the box to what stands above it.
// The first clause has nothing above it: AND and OR both give a plain "find", while NOT turns the
// start into "findall not".
TEST_F(QueryTextTest, ClausesFromBoxContents) {
  const std::string nbsp = "\u00A0";
  // Balancing by example: "(a / (b" leaves two parentheses open, so two are added before the one
  // that ends the clause, giving "(Title CT (a / (b)))". In "a))" both closing ones have no
  // partner and are dropped.
  const struct {
    std::vector<Box> boxes;
    std::string query;
  } cases[] = {
      {{Field(F_TITLE, "cats")}, "find (Title CT cats)"},
      {{Field(F_TITLE, "cats", QCONN_OR)}, "find (Title CT cats)"},
      {{Field(F_TITLE, "cats", QCONN_NOT)}, "findall not (Title CT cats)"},
      {{Field(F_TITLE, "cats"), Field(F_AUTHOR, "=Smith", QCONN_OR)}, "find (Title CT cats)\r\n or (Author =Smith)"},
      {{Field(F_TITLE, "a"), Field(F_AUTHOR, "b", QCONN_NOT), Field(F_YEAR, "<1990")},
       "find (Title CT a)\r\n not (Author CT b)\r\n and (Year <1990)"},
      // relation part: none before "<", "=", ">" after the leading blanks
      {{Field(F_YEAR, "  >= 1990")}, "find (Year >= 1990)"},
      {{Field(F_YEAR, "#1990")}, "find (Year CT #1990)"},
      // query words quoted, but not inside a quotation; escapes kept
      {{Field(F_TITLE, "black and \"and or\" white")}, "find (Title CT black \"and\" \"and or\" white)"},
      {{Field(F_TITLE, "a\\\"b \\* c\\\\ d")}, "find (Title CT a\\\"b \\* c\\\\ d)"},
      // parentheses balanced, an open quotation closed
      {{Field(F_TITLE, "(a / (b")}, "find (Title CT (a / (b)))"},
      {{Field(F_TITLE, "a))")}, "find (Title CT a)"},
      {{Field(F_TITLE, "\"black cats")}, "find (Title CT \"black cats\")"},
      // blank boxes, other boxes and boxes without fields give no clause; a
      // no-break space is no blank
      {{Field(F_TITLE, " \t "), Field(F_AUTHOR, "smith")}, "find (Author CT smith)"},
      {{Field(F_TITLE, nbsp + "cats")}, "find (Title CT " + nbsp + "cats)"},
      {{Box{{{F_TITLE, 0}}, "cats", QCONN_AND, false, false}, Field(F_AUTHOR, "x")}, "find (Author CT x)"},
      // field names: several, with a query word, of a linked textbase
      {{Box{{{F_TITLE, 0}, {F_AUTHOR, 0}}, "cats"}}, "find (Title / Author CT cats)"},
      {{Field(F_FIND_DATE, "=2020")}, "find ('Find Date' =2020)"},
      {{Box{{{PUB_NAME, F_PUBLISHER}}, "acme"}}, "find (Name@Publisher CT acme)"},
      {{Box{{{PUB_NOT_NAME, F_FIND_LINK}}, "acme"}}, "find ('Not Name'@'Find Link' CT acme)"},
      // sets boxes; a connector out of range counts as AND
      {{Sets("Set A & Set B")}, "find ( {Set A} & {Set B} )"},
      {{Field(F_TITLE, "a"), Sets("B", 7)}, "find (Title CT a)\r\n and ( {B} )"},
      {{}, ""},
  };
  // The rows share one database context, so an error left by one row would still be pending in the
  // next; each row therefore checks for that as well as for its text.
  for (const auto& c : cases) {
    EXPECT_EQ(Build(c.boxes), c.query) << c.query;
    EXPECT_FALSE(f.db().ErrorDesc().Pending()) << c.query;
  }
}

TEST_F(QueryTextTest, ABoxWithoutFieldsIsAnInternalErrorAndAddsNothing) {
  // The answer has to be queued before Build, because the message appears while the text is being
  // built. The box after the faulty one is still used and joins the first clause with its own AND.
  platform::MessageBoxResponder boxes;
  boxes.answer(IDOK);
  EXPECT_EQ(Build({Field(F_TITLE, "a"), Box{{}, "b"}, Field(F_AUTHOR, "c")}),
            "find (Title CT a)\r\n and (Author CT c)");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text.toStdString(), "Folivar internal error 0xe01, please inform Trellic.");
}

TEST_F(QueryTextTest, SetsExpressions) {
  // Each set name gets its own braces, and operators and parentheses stay outside them, as in "(A
  // / B) & !C". Blanks within a name belong to it, and parentheses inside a quotation do not
  // group. An open quotation is closed within the braces, and an operator at the end is kept
  // without a name after it.
  const std::pair<std::string, std::string> cases[] = {
      {"Set A & Set B", " {Set A} & {Set B} "},
      {"  Set A", " {Set A} "},
      {"\"x (y)\" / B", " {\"x (y)\"} / {B} "},
      {"\"abc", " {\"abc\"}"},
      {"A\\\"B", " {A\\\"B} "},
      {"(A / B) & !C", "( {A} / {B} ) & ! {C} "},
      {"A & ", " {A} & "},
      {"", ""},
  };
  for (const auto& [text, expression] : cases) EXPECT_EQ(docSetsExpression(text), expression) << text;
}

TEST_F(QueryTextTest, FieldNames) {
  // The field and its link field are quoted separately, each only when its own name needs it: 'Not
  // Name'@Publisher, but Name@'Find Link'. A link of 0 gives no @ part.
  const struct {
    uint16_t field, link;
    std::string name;
  } cases[] = {
      {F_TITLE, 0, "Title"},
      {F_FIND_DATE, 0, "'Find Date'"},
      {PUB_NAME, F_PUBLISHER, "Name@Publisher"},
      {PUB_NAME, F_FIND_LINK, "Name@'Find Link'"},
      {PUB_NOT_NAME, F_PUBLISHER, "'Not Name'@Publisher"},
      {99, 0, ""},
  };
  for (const auto& c : cases) {
    // Starting from "old" shows that the unknown field 99 empties the name instead of leaving it
    // as it was.
    std::string name = "old";
    docFieldQueryName(f.db(), c.field, c.link, name);
    EXPECT_EQ(name, c.name);
  }
}

// Every built text parses for loading and goes back into the same boxes
// with the same texts (written as the boxes show a loaded query) and
// connectors.
TEST_F(QueryTextTest, BuiltTextsLoadBackIntoTheSameBoxes) {
  // Whole boxes are compared, so the texts here are already spelled and spaced as the loader
  // writes them. A text that the builder had to repair, such as one with an open quotation, would
  // not come back the same.
  const std::vector<std::vector<Box>> screens = {
      {Field(F_TITLE, "cats"), Field(F_AUTHOR, "=Smith", QCONN_OR)},
      {Field(F_TITLE, "cats", QCONN_NOT), Field(F_AUTHOR, "austen")},
      {Field(F_TITLE, "a"), Field(F_AUTHOR, "b", QCONN_OR), Field(F_YEAR, ">= 1990 & <= 2000", QCONN_NOT)},
      {Field(F_TITLE, "cats", QCONN_NOT), Field(F_AUTHOR, "b", QCONN_OR), Field(F_YEAR, "1990 : 2000")},
      {Box{{{F_TITLE, 0}, {F_AUTHOR, 0}}, "black w2 cats / =Black cats"}},
      {Field(F_TITLE, "\"black cats\" & (dogs / mice*)"), Field(F_NOTES, "rare w3 cats")},
      {Field(F_FIND_DATE, "=2020"), Box{{{PUB_NAME, F_PUBLISHER}}, "acme"}},
      {Field(F_TITLE, "x"), Sets("Set A & (\"B & C\" / D)", QCONN_OR)},
  };
  for (const auto& start : screens) {
    Screen screen(start);
    const std::string query = docBuildQueryText(f.db(), screen);
    // No start screen uses 9 as a connector, so a box whose connector the loader fails to set
    // makes the comparison below fail.
    for (Box& b : screen.boxes) b.connector = 9;
    ASSERT_EQ(docLoadQueryIntoBoxes(f.db(), screen, query), 0) << query;
    EXPECT_EQ(screen.boxes, start) << query;
    EXPECT_EQ(screen.suffix, "") << query;
  }
}

TEST_F(QueryTextTest, LoadingWhatTheBoxesCannotShow) {
  // One box each for Title and Author, then one for sets. In the second row Title is filled and
  // Notes finds no box, so loading stops there and Author stays empty although it has a box.
  const std::vector<Box> start = {Field(F_TITLE, ""), Field(F_AUTHOR, ""), Sets("")};
  const struct {
    std::string query;
    std::vector<std::string> texts;
    std::string suffix;
    bool message;
  } cases[] = {
      // clauses out of tab order: placed up to the first that finds no box
      {"find (Author CT x)\r\n and (Title CT y)", {"", "x", ""}, "partial", true},
      {"find (Title CT y)\r\n and (Notes CT z)\r\n or (Author CT x)", {"y", "", ""}, "partial", true},
      {"find (Title / Author CT y)", {"", "", ""}, "partial", true},
      {"find ( {A} )\r\n and ( {B} )", {"", "", "A"}, "partial", true},
      {"findall", {"", "", ""}, "all records", false},
      {"getdeferred", {"", "", ""}, "get deferred updates", false},
  };
  for (const auto& c : cases) {
    Screen screen(start);
    // The old text must be gone in the rows that give Title nothing, which shows that the boxes
    // are emptied before clauses are placed.
    screen.boxes[0].text = "old";
    platform::MessageBoxResponder boxes;
    if (c.message) boxes.answer(IDOK);
    // A query placed only in part still returns 0; the suffix and the message tell the user about
    // the rest.
    ASSERT_EQ(docLoadQueryIntoBoxes(f.db(), screen, c.query), 0) << c.query;
    for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(screen.boxes[i].text, c.texts[i]) << c.query;
    EXPECT_EQ(screen.suffix, c.suffix) << c.query;
    // The responder is new in each round, so the count belongs to this query alone. The assertion
    // also guards the access to the first message below.
    ASSERT_EQ(boxes.boxes().size(), c.message ? 1u : 0u) << c.query;
    if (c.message) {
      EXPECT_EQ(boxes.boxes()[0].text.toStdString(),
                "Parts of the current query could not be loaded into the Query window.");
    }
  }
  // An empty or broken text empties the boxes, says nothing, leaves nothing.
  for (const std::string text : {"", "find (Title CT"}) {
    Screen screen(start);
    screen.boxes[0].text = "old";
    EXPECT_EQ(docLoadQueryIntoBoxes(f.db(), screen, text), -1);
    EXPECT_EQ(screen.boxes[0].text, "");
    // The start value survives, so the title is not touched when the text cannot be parsed.
    EXPECT_EQ(screen.suffix, "(unchanged)");
    EXPECT_FALSE(f.db().ErrorDesc().Pending());
  }
}

TEST_F(QueryTextTest, TermsPastedIntoTheCommandQuery) {
  std::string query;
  // The flag says that the next term opens a clause with its field name. The paste clears it, and
  // later terms then follow with " / " alone.
  bool first = true;
  docPasteQueryTerm(f.db(), query, "black cats", false, first, F_TITLE, 0);
  EXPECT_EQ(query, " Title CT black cats");
  EXPECT_FALSE(first);
  // The fourth argument asks for an exact term, which puts "=" before this term only; "mice" after
  // it has none.
  docPasteQueryTerm(f.db(), query, "dogs", true, first, F_TITLE, 0);
  EXPECT_EQ(query, " Title CT black cats / =dogs");
  docPasteQueryTerm(f.db(), query, "mice", false, first, F_TITLE, 0);
  EXPECT_EQ(query, " Title CT black cats / =dogs / mice");

  // Set again while the query already has text, the flag starts a new line with "and" before the
  // field name. The punctuated term becomes a single quotation.
  first = true;
  docPasteQueryTerm(f.db(), query, "Smith, J. (ed.)", true, first, F_AUTHOR, 0);
  EXPECT_EQ(query, " Title CT black cats / =dogs / mice \r\nand Author =\"Smith, J. (ed.)\"");

  // Query words of a term that needs no other quoting are quoted; a long
  // term is taken whole.
  std::string words;
  first = true;
  docPasteQueryTerm(f.db(), words, "cats and dogs or not", false, first, F_FIND_DATE, 0);
  EXPECT_EQ(words, " 'Find Date' CT cats \"and\" dogs \"or\" \"not\"");
  std::string longTerm;
  // Each "and " of 4 characters grows to 6 with its quotes, so 800 characters become 1200. With
  // the 10 of " Title CT " the result must have 1210.
  for (int i = 0; i < 200; ++i) longTerm += "and ";
  std::string big;
  first = true;
  docPasteQueryTerm(f.db(), big, longTerm, false, first, F_TITLE, 0);
  EXPECT_EQ(big.size(), std::string(" Title CT ").size() + 200 * std::string("\"and\" ").size());
  ASSERT_NE(quParseQuery(f.db(), "find (" + big + ")", QP_EVALUATE), nullptr);
}

TEST(QueryTermQuoting, BrowsedTermsKeepTheirCharacters) {
  // 249 letters and a star make exactly 250 characters. At that length the star at the end stays
  // bare; with one more letter in front it is escaped as "\*".
  const std::string star250 = std::string(249, 'x') + "*";
  const struct {
    std::string term;
    int kind;
    std::string quoted;
    int result;
  } cases[] = {
      {"black cats", QTARGET_COMMAND_QUERY, "black cats", 0},
      {"and", QTARGET_COMMAND_QUERY, "and", 0},
      {"AC/DC", QTARGET_COMMAND_QUERY, "\"AC/DC\"", 1},
      {"a*b \"c\" d\\", QTARGET_COMMAND_QUERY, "\"a\\*b \\\"c\\\" d\\\\\"", 1},
      {"a*b", QTARGET_SETS_BOX, "\"a*b\"", 1},
      {star250, QTARGET_COMMAND_QUERY, "\"" + star250 + "\"", 1},
      {"x" + star250, QTARGET_COMMAND_QUERY, "\"x" + star250.substr(0, 249) + "\\*\"", 1},
  };
  // The term is rewritten in place, and the result is 1 if it was quoted and 0 if left alone. The
  // word "and" is left alone here, whereas docPasteQueryTerm quotes it. For a sets box the star in
  // "a*b" is not escaped, for the command query it is.
  for (const auto& c : cases) {
    std::string term = c.term;
    EXPECT_EQ(frmQuoteQueryTerm(term, c.kind), c.result) << c.term;
    EXPECT_EQ(term, c.quoted);
  }
}

}  // namespace
