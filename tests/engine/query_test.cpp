// The query language: every form of text the query screen and the other
// producers build parses and prints back to the same text; parsed trees
// carry the tokens, flags and fields the program reads; malformed texts
// fail with a message and a position; the keyword, separator and quoting
// helpers.
#include <gtest/gtest.h>

#include "engine/header.h"
#include "engine/query.h"
#include "tests/engine/query_dump.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::dumpStatement;
using testing_support::TextbaseFixture;

const char* const kCatalogue = R"([textbase]
format=1
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Author
type=1
index=0x31b
[field 3]
name=Year
type=3
index=0x13
[field 4]
name=Date Added
type=4
index=0x13
[field 5]
name=Date
type=1
index=0x1
[field 6]
name=Find Date
type=1
index=0x1
[field 7]
name=Publisher
type=9
index=0x1
link-textbase=pubs
link-field=1
[field 8]
name=Secret
type=1
index=0x1
[field 9]
name=Term
type=1
index=0x101
[field 10]
name=NT
type=1
index=0x1
[field 11]
name=ID
type=10
index=0x13
[field 12]
name=Status
type=3
index=0x13
[field 13]
name=Broken Link
type=9
index=0x1
link-textbase=missing
link-field=1
)";

const char* const kPublishers = R"([textbase]
format=1
[field 1]
name=Name
type=1
index=0x31b
[field 2]
name=City
type=1
index=0x31b
)";

std::string withoutBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
  return out;
}

class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb.Create("pubs", kPublishers));
    ASSERT_TRUE(tb.Create("cat", kCatalogue));
    ASSERT_EQ(tb.Open(db, 0, "cat"), ST_OK);
  }

  // The tree of `text`, or the error's text.
  std::string Parse(const std::string& text, int mode = QP_LOAD) {
    auto st = quParseQuery(db, text, mode);
    if (!st) {
      const std::string message = TextbaseFixture::ErrorText(tb.ctx(), &db);
      db.ErrorDesc().Clear();
      return "error: " + message;
    }
    return dumpStatement(*st);
  }

  TextbaseFixture tb;
  CDBCtx db;
};

// What the query screen builds (clause starts, relation parts, quoted
// keywords, escapes, balanced parentheses, sets expressions), what the
// command query and the index browser paste (the no-break space joins the
// words of a term), and the forms of the thesaurus pages: each parses for
// loading and prints back to the same text up to blanks, and the printed
// text parses to the same tree.
TEST_F(QueryTest, BuiltTextsPrintBackTheSame) {
  const std::string nbsp = "\u00A0";
  const std::vector<std::string> texts = {
      // clause starts and connectors
      "find (Title CT cats)",
      "find (Title CT cats)\r\n or (Author =Smith)",
      "findall not (Title CT cats)",
      "findall not (Title CT cats)\r\n and (Author CT austen)",
      "find (Title CT cats)\r\n and (Author CT smith)\r\n not (Year >= 1990)\r\n or (Date Added < 2000-01-01)",
      "find (Title / Author CT cats / dogs)",
      "findall",
      "getdeferred",
      // relation part: none before "<", "=", ">"; a "#" gets the relation word
      "find (Year <5)",
      "find (Year >=1990 & <=2000)",
      "find (Year CT #1990)",
      "find (Year CT 1990 : 2000)",
      "find (Date Added CT 1/1/2020 : 12/31/2020)",
      "find (Date Added >= 1 Jan 2020)",
      // query words in the text are quoted; escapes pass unchanged
      "find (Title CT black \"and\" white)",
      "find (Title CT \"CT\" scans \"find\" \"NOT\")",
      "find (Title CT black-\"and\"-white)",
      "find (Title CT \"a\\*b\" / \"say \\\"hi\\\"\" / \"back\\\\slash\")",
      "find (Title CT a\\*b / O'Brien / dogs')",
      "find (Title CT \"unclosed (quote)\")",
      // parentheses balanced by the builder
      "find (Title CT (cats / dogs))",
      "find (Title CT (cats / dogs) & !(mice))",
      "find (Title CT cats ! dogs & birds)",
      // truncation, any entry, proximity
      "find (Title CT cat* / \"black cat*\")",
      "find (Title CT black w2 cats / dogs p10 birds)",
      "find (Title =*)",
      // sets boxes
      "find ( {Set A} & {Set B} )",
      "find ( {Set A} / {\"Set*B\"} )",
      "find ( ( {A} / {B} ) & {C} )",
      "find ( ! {A} )",
      "find ( {A} ! {B} )",
      "find ( {\"A & (B)\"} )",
      "find (Title CT cats)\r\n or ( {Set A} )",
      // index browser pastes into query boxes
      "find (Title =Black" + nbsp + "cats)",
      "find (Title CT cats / =Black" + nbsp + "cats / =\"Cats: a history\")",
      "find (Title =Black" + nbsp + "cats are nice)",
      "find (Author =\"a\\*b\" / =\"O'Brien\")",
      // command query pastes
      " Title CT cats / =Black" + nbsp + "cats\r\nand Author =Smith",
      "find Title CT cats",
      // field names: a query word in apostrophes, a linked field
      "find ('Find Date' =2020)",
      "find (Name@Publisher CT acme)",
      "find (Title / City@Publisher CT paris)",
      // thesaurus pages
      "find (ID =*)",
      "findall not (Status =0)",
      "find (Term =*) not (NT =*) not (ID =*)",
      "findall not (Term =*)",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    auto st = quParseQuery(db, text, QP_LOAD);
    ASSERT_TRUE(st) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    const std::string printed = qPrintStatement(tb.ctx(), *st);
    EXPECT_EQ(withoutBlanks(printed), withoutBlanks(text)) << printed;
    auto again = quParseQuery(db, printed, QP_LOAD);
    ASSERT_TRUE(again) << printed;
    EXPECT_EQ(dumpStatement(*again), dumpStatement(*st));
  }
}

// The trees the program reads: clause kinds and connector tokens, pairs and
// lists, field numbers, the term kinds with their flags and values.
TEST_F(QueryTest, TreesCarryTokensFlagsAndFields) {
  const std::string nbsp = "\u00A0";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"find (Title CT cats)", "F261P(Title#1 : term(cats))"},
      {"Title cats", "F(Title#1 : term(cats))"},
      {"find (Title CT cats)\r\n or (Author =Smith)",
       "PAIR259(F261P(Title#1 : term(cats)), F259P(Author#2 : term(Smith):E))"},
      {"findall not (Status =0)", "PAIR260(ALL, F260P(Status#12 : term(0):E))"},
      {"find (Term =*) not (NT =*) (ID =*)",
       "LIST(F261P(Term#9 : trunc():E), F260P(NT#10 : trunc():E), FP(ID#11 : trunc():E))"},
      {"findall", "ALL"},
      {"GETDEFERRED", "DEFERRED"},
      // longest field name; the relation word leaves no node
      {"find Date Added 2020", "F261(Date Added#4 : term(2020))"},
      {"find Date CT Added 2020", "F261(Date#5 : seq(term(Added) term(2020)))"},
      {"find (title / AUTHOR ct x)", "F261P(title#1, AUTHOR#2 : term(x))"},
      {"find ('Find Date' =2020)", "F261P(Find Date#6 : term(2020):E)"},
      {"find (Name@Publisher CT acme)", "F261P(Name#1@Publisher#7 : term(acme))"},
      // batch modify and thesaurus: terms in apostrophes are literal
      {"find 'Title' = 'old \"text\" *'", "F261(Title#1 : term(old \\\"text\\\" \\*):EQ->old \"text\" *)"},
      {"find (Term CT 'a b')", "F261P(Term#9 : term(a b):Q)"},
      {"find (NT='cats')", "F261P(NT#10 : term(cats):EQ)"},
      // term kinds
      {"find (Title CT black cat*)", "F261P(Title#1 : seq(term(black) trunc(cat)))"},
      {"find (Title CT \"black cat*\")", "F261P(Title#1 : trunc(black cat):Q)"},
      {"find (Title CT \"a\\*b\")", "F261P(Title#1 : term(a\\*b):Q->a*b)"},
      {"find (Title =Black" + nbsp + "cats are)",
       "F261P(Title#1 : seq(term(Black" + nbsp + "cats)->Black cats term(are)):E)"},
      {"find (Title CT a / b / c & d)", "F261P(Title#1 : list(term(a) /term(b) /and(term(c) term(d))))"},
      {"find (Title CT a & b ! c)", "F261P(Title#1 : list(term(a) &term(b) !term(c)))"},
      {"find (Title CT !a / b)", "F261P(Title#1 : or(not(term(a)) term(b)))"},
      {"find (Title CT =(a / b))", "F261P(Title#1 : eq(or(term(a) term(b)):P))"},
      {"find (Title CT CT a / =b)", "F261P(Title#1 : or(ct(term(a)) term(b):E))"},
      {"find (Year <5 / <=6 / >7 / >=8 / #9)",
       "F261P(Year#3 : list(lt(term(5)) /le(term(6)) /gt(term(7)) /ge(term(8)) /ne(term(9))))"},
      {"find (Title CT a w3 b p12 c)", "F261P(Title#1 : p12(w3(term(a) term(b)) term(c)))"},
      {"find (Title CT form W2)", "F261P(Title#1 : seq(term(form) term(W2)))"},
      {"find (Date Added 1 Jan 2020 : 2/3/2021)",
       "F261P(Date Added#4 : range(seq(term(1) term(Jan) term(2020)) term(2/3/2021)))"},
      {"find (Year 1990/1995)", "F261P(Year#3 : or(term(1990) term(1995)))"},
      {"find (Title CT cats & {My Set})", "F261P(Title#1 : and(term(cats) set(My Set)))"},
      // sets clauses: names without quotes and outer blanks
      {"find ( {Set A} & { \"B & C\" } )", "S261P(and(set(Set A) set( \"B & C\" )->B & C))"},
      {"find (({A} / {B}) & {C})", "S261P(and(or(set(A) set(B)):P set(C)))"},
      {"find ({A} / {B}) & {C}", "S261(and(or(set(A) set(B)):P set(C)))"},
  };
  for (const auto& [text, tree] : cases) EXPECT_EQ(Parse(text), tree) << text;
}

// A malformed text fails with the string of its fault and the position
// (1-based, in characters) where it lies; nothing is returned.
TEST_F(QueryTest, MalformedTextsFailWithAPosition) {
  struct Case {
    std::string text;
    uint16_t stringId;
    int64_t position;
  };
  const std::vector<Case> cases = {
      {"", 16467, 1},
      {"   \r\n", 16467, 1},
      {"find", 16457, 5},
      {"find (Titel CT cats)", 16454, 7},
      {"find (Title CT cats)\r\n or (Autor =x)", 16454, 28},
      {"find (Title / CT cats)", 16465, 15},
      {"find (=cats)", 16457, 7},
      {"find (Title CT )", 16458, 16},
      {"find (Title CT cats", 16461, 6},
      {"find (Title CT (cats / dogs)", 16461, 6},
      {"find (Title CT \"cats)", 16459, 16},
      {"find (Title CT 'cats)", 16460, 16},
      {"find ('Title =cats)", 16460, 7},
      {"find ( {Set A )", 16462, 8},
      {"find ( {  } )", 16463, 8},
      {"find ( {A} & )", 16463, 14},
      {"find ( {A} & B )", 16464, 14},
      {"find (Title CT cats and dogs)", 16465, 21},
      {"find (Title CT find me)", 16465, 16},
      {"and (Title CT cats)", 16465, 1},
      {"find (Title CT wom*n)", 16466, 19},
      {"find (Title CT *cats)", 16466, 16},
      {"find (Title =**)", 16466, 14},
      {"find (Title CT \"\")", 16458, 16},
      {"find (Title CT cats) junk", 16464, 22},
      {"find (Title CT cats)) or (Author CT x)", 16464, 21},
      {"find (Title CT cats & / dogs)", 16464, 23},
      {"find (Year < = 5)", 16464, 14},
      {"find (Title CT a w70000 b)", 16469, 18},
      {"findall (Title CT a) getdeferred", 16465, 22},
      {"getdeferred (Title CT a)", 16464, 13},
      {"find (Name@Title CT x)", 16455, 12},
      {"find (Name@Nowhere CT x)", 16454, 12},
      {"find (Street@Publisher CT x)", 16456, 7},
      {"find (Title CT " + std::string(300, '(') + "x", 16468, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(quParseQuery(db, c.text, QP_EVALUATE));
    const ERRORDESC& err = db.ErrorDesc();
    EXPECT_EQ(err.severity, ERRSEV_INPUT);
    EXPECT_EQ(err.stringId, c.stringId) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    if (c.position) {
      EXPECT_EQ(err.arg1.intValue(), c.position);
    }
    EXPECT_NE(TextbaseFixture::ErrorText(tb.ctx(), &db).find("character " + std::to_string(err.arg1.intValue())),
              std::string::npos);
    db.ErrorDesc().Clear();
  }
}

// A field the password hides cannot be searched, but a query that names
// it can still be inspected for its set references (the set rename check),
// as can one naming a field that no longer exists.
TEST_F(QueryTest, HiddenAndUnknownFieldsOnlyInSetInspection) {
  db.engPrimaryDBh()->Field(8)->flags |= FF_HIDDEN;
  EXPECT_EQ(Parse("find (Secret CT x)"), "error: Query error at character 7: unknown field name 'Secret'.");
  EXPECT_EQ(Parse("find (Secret CT x)\r\n and (Old Field CT {Set A})\r\n or ({Set B})", QP_SET_REFS),
            "LIST(F261P(Secret#8 : term(x)), F257P(Old Field#0 : set(Set A)), S259P(set(Set B)))");
  EXPECT_EQ(Parse("find (Gone@Publisher CT x)", QP_SET_REFS), "F261P(Gone#0@Publisher#7 : term(x))");
}

// An unknown field is named alone, not with the words that follow it.
TEST_F(QueryTest, AnUnknownFieldIsNamedAloneNotWithTheWordsAfterIt) {
  EXPECT_EQ(Parse("find Priority optional"), "error: Query error at character 6: unknown field name 'Priority'.");
  EXPECT_EQ(Parse("find (Titel CT cats)"), "error: Query error at character 7: unknown field name 'Titel'.");
}

// A link field whose textbase cannot be opened: the open's error is what
// the user sees.
TEST_F(QueryTest, UnreadableLinkedTextbaseReportsTheOpen) {
  EXPECT_FALSE(quParseQuery(db, "find (Name@Broken Link CT x)", QP_EVALUATE));
  EXPECT_EQ(db.ErrorDesc().errType, ERRT_OPEN);
  EXPECT_FALSE(tb.ctx().errorDesc.Pending());
}

// Localized query words are used for parsing and printing, without regard
// to case; the string table supplies them.
TEST_F(QueryTest, QueryWordsComeFromTheContext) {
  EXPECT_EQ(tb.ctx().QueryLeadWord, "find");
  EXPECT_EQ(tb.ctx().QueryRelationWord, "CT");
  tb.ctx().QueryLeadWord = "suche";
  tb.ctx().QueryAllWord = "alle";
  tb.ctx().QueryNotWord = "nicht";
  tb.ctx().QueryOrWord = "oder";
  tb.ctx().QueryRelationWord = "enthält";
  auto st = quParseQuery(db, "SUCHE (Title ENTHÄLT cats)\r\n oder (Author CT dogs)", QP_LOAD);
  ASSERT_TRUE(st) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  EXPECT_EQ(qPrintStatement(tb.ctx(), *st), "suche (Title enthält cats)\r\n oder (Author enthält CT dogs)");
}

TEST(QueryHelpers, KeywordsSeparatorsAndQuoting) {
  CTX ctx;
  size_t length = 0;
  EXPECT_TRUE(qIsKeyWord(ctx, "and", 0));
  EXPECT_TRUE(qIsKeyWord(ctx, "ct", 0));
  EXPECT_FALSE(qIsKeyWord(ctx, "andes", 0));
  EXPECT_TRUE(qIsKeyWord(ctx, "Not-yet", 1, &length));
  EXPECT_EQ(length, 3u);
  EXPECT_FALSE(qIsKeyWord(ctx, "Nothing", 1, &length));
  EXPECT_EQ(length, 7u);

  for (char32_t c : std::u32string_view(U"!&/:(){}=<>*\"'\\@ \t\r\n")) EXPECT_TRUE(qIsQuerySep(c)) << static_cast<uint32_t>(c);
  for (char32_t c : std::u32string_view(U"a9-_#.,\u00A0\u00E9")) EXPECT_FALSE(qIsQuerySep(c)) << static_cast<uint32_t>(c);

  const std::vector<std::tuple<std::string, int, std::string>> quoting = {
      {"cats", 0, "cats"},
      {"\"black cats\"", 0, "\"black cats\""},
      {"\"black cats", 1, "\"black cats"},
      {"\"say \\\"hi", 1, "\"say \\\"hi"},
      {"\"ends in \\", 1, "\"ends in \\\\"},
      {"\"ends in \\\\", 1, "\"ends in \\\\"},
      {"a\\\"b", 0, "a\\\"b"},
  };
  for (auto [text, open, prepared] : quoting) {
    EXPECT_EQ(qPrepQuotedString(text), open) << prepared;
    EXPECT_EQ(text, prepared);
  }
}

}  // namespace
