// Formulas on a small textbase: a table of formulas with their results
// (arithmetic, dates, functions, values that cannot be computed), a table
// of formulas refused with their messages, running functions across
// records and their clearing, values from a value list, a record gone, and
// which fields the computed fields' formulas use.
#include <gtest/gtest.h>

#include "engine/calc.h"
#include "engine/header.h"
#include "engine/values.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::TextbaseFixture;

// Runs formula text through the engine's two steps and checks what each leaves behind. The fixture
// fills a new textbase with three records for each test. cParseExpression turns a text into an
// expression using the field names in the header, and cEvalExpression works that expression out
// for one record number. A CALCCTX goes with a formula through both steps: it holds today's date
// and the state of the running functions, so a parse and its evaluations share the same one.
// Failures leave an error pending in db, which Error() reads and clears.
const char* const kShopDefinition = R"([textbase]
format=1
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Unit Price
type=3
index=0x13
[field 3]
name=Quantity
type=3
index=0x13
[field 4]
name=Bought
type=4
index=0x13
[field 5]
name=Codes
type=1
index=0x1
[field 6]
name=Total
type=5
index=0x13
formula=[Unit Price] * [Quantity]
[field 7]
name=Due
type=6
index=0x13
formula=[Bought] + 30
[field 8]
name=Broken
type=5
index=0x13
formula=[Codes] +
[field 9]
name=Notes
type=1
index=0x300
)";

// The records are numbered in the order written: 1 Lamp, 2 Desk, 3 Chair. The tests' expected
// results rest on these numbers and values, so a changed value here changes the tables below.
class CalcTest : public ::testing::Test {
 protected:
  CalcTest() {
    // Set before the records are written, because their values follow the locale: 01/03/2023 is
    // read day first, giving month 3, and the comma in 1,234.5 groups thousands.
    tb.ctx().SetLocale("en_GB");
    if (!tb.Create("shop", kShopDefinition)) return;
    EXPECT_EQ(tb.Open(db, 0, "shop"), ST_OK);
    // Codes holds two entries parted by \x1F. The literal is split before the 9 because a hex
    // escape takes every hex digit after it, and would read \x1F9 as one character.
    TextbaseFixture::Write(db, {{"Title", "Lamp"}, {"Unit Price", "12.5"}, {"Quantity", "4"}, {"Bought", "15/01/2024"},
                                {"Codes", "7\x1F" "9"}});
    // Quantity is left out on purpose, for the cases where a product has an empty operand.
    TextbaseFixture::Write(db, {{"Title", "Desk"}, {"Unit Price", "1,234.5"}, {"Bought", "2024-02-29"}});
    // Quantity holds a word, so the field has a value but no number can be read from it.
    TextbaseFixture::Write(db, {{"Title", "Chair"}, {"Unit Price", "40"}, {"Quantity", "two"}, {"Bought", "01/03/2023"}});
  }
  // Runs before the members are destroyed, so the textbase is closed while db and tb still exist.
  ~CalcTest() override { dbCloseTextbase(db); }

  CDBHeader& header() { return *db.engPrimaryDBh(); }

  // Parses; a failure is a test failure naming the message.
  CALCEXPRPTR Parse(const std::string& text, CALCCTX& calc, int mode = CP_FORM) {
    // The default mode, CP_FORM, accepts running functions; CP_COMPUTED_FIELD refuses them.
    CALCEXPRPTR parsed = cParseExpression(db, header(), mode, text, calc);
    if (!parsed) ADD_FAILURE() << text << ": " << Error();
    return parsed;
  }
  // The pending error's text, then cleared.
  std::string Error() {
    std::string text = TextbaseFixture::ErrorText(tb.ctx(), &db);
    // One db serves all the rows of a table, so a message must not stay pending into the next row.
    db.ErrorDesc().Clear();
    return text;
  }

  // Declared before db, so that it is destroyed after it.
  TextbaseFixture tb;
  CDBCtx db;
};

// Builds a flat chain that starts with 1: Repeat("+1", 3) gives 1+1+1+1.
std::string Repeat(const std::string& piece, int times) {
  std::string text = "1";
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// The result as text: a number, a date as yyyy-mm-dd, or "" when empty.
std::string Shown(const CALCVALUE& v) {
  if (v.type == CT_DATE) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", v.date.year, v.date.month, v.date.day);
    return buf;
  }
  if (v.type != CT_NUMBER) return "";
  // std::to_string writes six decimals, so results are compared to that precision only.
  std::string text = std::to_string(v.number);
  // Strips trailing zeros, and the decimal point stops the strip: 47.500000 becomes 47.5, while
  // 50.000000 becomes "50." and keeps the zero of its whole part. The next step drops the bare
  // point.
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

TEST_F(CalcTest, FormulasGiveTheirValuesOrNothing) {
  // Some rows fix a rounding rule. ROUND(1.005; 2) must give 1.01 although the nearest double lies
  // just below 1.005, and ROUND(-2.5) goes away from zero: -3 + 1200 = 1197. Either a comma or a
  // semicolon parts the arguments. Adding 1.9 to 2024-02-29 moves one day, to 2024-03-01.
  const struct {
    const char* formula;
    int32_t recno;
    uint8_t type;
    const char* shown;
  } cases[] = {
      {"[Unit Price] * [Quantity]", 1, CT_NUMBER, "50"},
      {"[unit price]*[QUANTITY] - 10 / 4", 1, CT_NUMBER, "47.5"},
      {"-[Unit Price] + +2.5", 1, CT_NUMBER, "-10"},
      {"[Unit Price] * [Unit Price] - [Quantity]", 1, CT_NUMBER, "152.25"},  // a field named twice
      {"([ Unit Price ] + 2.5) * 2", 1, CT_NUMBER, "30"},
      {"[Unit Price]", 2, CT_NUMBER, "1234.5"},           // written the locale's way
      {"[Codes]", 1, CT_NUMBER, "7"},                     // the first entry
      {"[Bought] + 30", 1, CT_DATE, "2024-02-14"},
      {"1.9 + [Bought]", 2, CT_DATE, "2024-03-01"},       // whole days only
      {"[Bought] - 366", 2, CT_DATE, "2023-02-28"},
      {"[Bought] - DATE(2024, 1, 1)", 1, CT_NUMBER, "14"},
      {"DATE(2023, 3, 1) - [Bought]", 2, CT_NUMBER, "-365"},
      {"YEAR([Bought]) * 100 + MONTH([Bought])", 3, CT_NUMBER, "202303"},
      {"day([Bought])", 2, CT_NUMBER, "29"},
      {"TODAY - [Bought]", 1, CT_NUMBER, "1"},            // today is 2024-01-16 here
      {"ROUND(10 / 3, 2)", 1, CT_NUMBER, "3.33"},
      {"ROUND(1.005; 2)", 1, CT_NUMBER, "1.01"},
      {"ROUND(-2.5) + ROUND(1234, -2)", 1, CT_NUMBER, "1197"},
      {"ABS(.5 - 3)", 1, CT_NUMBER, "2.5"},
      // Nothing to compute: an empty result, never a 0.
      {"[Unit Price] * [Quantity]", 2, CT_NONE, ""},     // Quantity empty
      {"[Quantity] + 1", 3, CT_NONE, ""},                // "two" is no number
      {"[Title] * 2", 1, CT_NONE, ""},
      {"[Unit Price] / ([Quantity] - 4)", 1, CT_NONE, ""},
      {"[Notes]", 1, CT_NONE, ""},
      {"DATE(2023, 2, 29)", 1, CT_NONE, ""},
      {"DATE(9999, 12, 31) + 1", 1, CT_NONE, ""},
      {"YEAR([Bought] - 800000)", 1, CT_NONE, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    CALCCTX calc;
    // A fixed day keeps the TODAY row independent of the clock: 16 January less 15 January is 1.
    calc.today = VDATE{2024, 1, 16};
    CALCEXPRPTR parsed = Parse(c.formula, calc);
    if (!parsed) continue;
    CALCVALUE value;
    value.type = CT_NUMBER;  // an evaluation replaces what was there
    // With no value list, the fields come from the stored record. A formula with nothing to
    // compute still returns ST_OK; only the type of the result tells that it is empty.
    ASSERT_EQ(cEvalExpression(db, nullptr, *parsed, calc, value, c.recno), ST_OK) << Error();
    EXPECT_EQ(value.type, c.type);
    EXPECT_EQ(Shown(value), c.shown);
  }
}

TEST_F(CalcTest, ARefusedFormulaSaysWhereAndWhy) {
  // Positions count from 1. A missing value is reported one past the end (character 4 for "1 +"),
  // an unclosed parenthesis where it opens, and a type clash at its operator or function name.
  // Depth covers more than parentheses: the 201st "(" is refused, so is the 201st sign in a row
  // (character 203, after the leading 1 and the binary +), and so is the 200th + of a flat chain
  // (character 400).
  const struct {
    std::string formula;
    const char* message;
    // Rows that leave this out are parsed as a form's formula.
    int mode = CP_FORM;
  } cases[] = {
      {"[Price] + 1", "Invalid formula at character 1: unknown field name 'Price'."},
      {"2 * [ ]", "Invalid formula at character 5: unknown field name ''."},
      {"1 +", "Invalid formula at character 4: a value is missing."},
      {"(1 + 2", "Invalid formula at character 1: the parenthesis opened here is not closed."},
      {"ROUND(1, 2", "Invalid formula at character 6: the parenthesis opened here is not closed."},
      {"1 + 2)", "Invalid formula at character 6: ')' is not expected here."},
      {"1 2", "Invalid formula at character 3: '2' is not expected here."},
      {"3 % 2", "Invalid formula at character 3: '%' is not expected here."},
      {"4 + [Quantity", "Invalid formula at character 5: the field name opened here is not closed with ']'."},
      {"TOTAL([Quantity])", "Invalid formula at character 1: unknown function 'TOTAL'."},
      {"ROUND()", "Invalid formula at character 1: wrong number of values given to ROUND."},
      {"DATE(2024, 1)", "Invalid formula at character 1: wrong number of values given to DATE."},
      {"[Bought] * 2",
       "Invalid formula at character 10: '*' cannot be used on these values (a date where a number is needed, or the "
       "reverse)."},
      {"[Bought] + [Bought]",
       "Invalid formula at character 10: '+' cannot be used on these values (a date where a number is needed, or the "
       "reverse)."},
      {"1 - [Bought]",
       "Invalid formula at character 3: '-' cannot be used on these values (a date where a number is needed, or the "
       "reverse)."},
      {"YEAR(3)",
       "Invalid formula at character 1: 'YEAR' cannot be used on these values (a date where a number is needed, or the "
       "reverse)."},
      {"SUM([Bought])",
       "Invalid formula at character 1: 'SUM' cannot be used on these values (a date where a number is needed, or the "
       "reverse)."},
      {"SUM([Quantity])", "Invalid formula at character 1: the running function SUM cannot be used in a computed field.",
       CP_COMPUTED_FIELD},
      {"  ", "Invalid formula at character 3: the formula is empty."},
      {"1.2.3 * 2", "Invalid formula at character 1: the number '1.2.3' is not valid."},
      {"2 * 1e999", "Invalid formula at character 5: the number '1e999' is not valid."},
      {std::string(300, '(') + "1", "Invalid formula at character 201: the formula is nested too deeply."},
      {"1" + std::string(250, '+') + "1", "Invalid formula at character 203: the formula is nested too deeply."},
      {Repeat("+1", 250), "Invalid formula at character 400: the formula is nested too deeply."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    CALCCTX calc;
    // Two entries stand in for functions of formulas parsed earlier. The size check after the
    // parse shows that a refusal, even of a formula naming SUM, neither adds nor drops one.
    calc.funcs.resize(2);
    // Called directly, since Parse() would count the expected refusal as a test failure.
    EXPECT_EQ(cParseExpression(db, header(), c.mode, c.formula, calc), nullptr);
    EXPECT_EQ(Error(), c.message);
    EXPECT_EQ(calc.funcs.size(), 2u) << "a refused formula leaves the context alone";
  }

  // A field the password hides is unknown to a form, not to a computed field.
  header().Field(3)->flags |= FF_HIDDEN;
  CALCCTX calc;
  // The message is the same as for a name that does not exist, so it does not tell that the field
  // is there.
  EXPECT_EQ(cParseExpression(db, header(), CP_FORM, "[Quantity]", calc), nullptr);
  EXPECT_EQ(Error(), "Invalid formula at character 1: unknown field name 'Quantity'.");
  EXPECT_NE(cParseExpression(db, header(), CP_COMPUTED_FIELD, "[Quantity]", calc), nullptr);
}

TEST_F(CalcTest, RunningFunctionsGatherRecordsUntilCleared) {
  // Each formula gets its own context, so the entries in funcs can be counted and cleared per
  // formula.
  CALCCTX calc;
  // One formula with every running function: each keeps its own state, and
  // the empty operand in front does not keep SUM from its record.
  CALCEXPRPTR sum = Parse("[Quantity] + SUM([Unit Price])", calc);
  ASSERT_TRUE(sum);
  EXPECT_EQ(calc.funcs.size(), 1u);
  CALCCTX counts;
  // COUNT() counts records, while COUNT([Quantity]) counts only those where a number can be read.
  // Multiplying by 1000 shows both in one result: 3001 is three records with one usable quantity.
  CALCEXPRPTR count = Parse("COUNT() * 1000 + COUNT([Quantity])", counts);
  CALCCTX dates;
  // The span in days grows as records arrive: 0 after the first, 45 from 2024-01-15 to 2024-02-29,
  // then 365 once 2023-03-01 becomes the earliest.
  CALCEXPRPTR latest = Parse("MAX([Bought]) - MIN([Bought])", dates);
  CALCCTX avgs;
  CALCEXPRPTR avg = Parse("AVG([Unit Price])", avgs);
  ASSERT_TRUE(count && latest && avg);
  EXPECT_EQ(counts.funcs.size(), 2u);

  const struct {
    int32_t recno;
    const char* sum;
    const char* count;
    const char* span;
    const char* avg;
  } steps[] = {
      {1, "16.5", "1001", "0", "12.5"},
      {2, "", "2001", "45", "623.5"},  // no Quantity: the sum is still taken (1247)
      {3, "", "3001", "365", "429"},
  };
  CALCVALUE value;
  // Every evaluation takes its record into the totals, so each formula is evaluated exactly once
  // per record.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.recno);
    ASSERT_EQ(cEvalExpression(db, nullptr, *sum, calc, value, s.recno), ST_OK);
    EXPECT_EQ(Shown(value), s.sum);
    ASSERT_EQ(cEvalExpression(db, nullptr, *count, counts, value, s.recno), ST_OK);
    EXPECT_EQ(Shown(value), s.count);
    ASSERT_EQ(cEvalExpression(db, nullptr, *latest, dates, value, s.recno), ST_OK);
    EXPECT_EQ(Shown(value), s.span);
    ASSERT_EQ(cEvalExpression(db, nullptr, *avg, avgs, value, s.recno), ST_OK);
    EXPECT_EQ(Shown(value), s.avg);
  }
  // Reads the state itself, since the formula's result was empty for records 2 and 3. The sum,
  // 1287, is exact in binary, so == is enough.
  EXPECT_EQ(calc.funcs[0].total, 12.5 + 1234.5 + 40);

  cClearFuncs(calc);
  cClearFuncs(counts);
  ASSERT_EQ(cEvalExpression(db, nullptr, *sum, calc, value, 1), ST_OK);
  EXPECT_EQ(Shown(value), "16.5") << "after a clear the total starts again";
  // Record 3 has "two" as its quantity: one record and no usable number give 1 * 1000 + 0.
  ASSERT_EQ(cEvalExpression(db, nullptr, *count, counts, value, 3), ST_OK);
  EXPECT_EQ(Shown(value), "1000");

  // With nothing taken yet, a total is empty; a count is 0.
  CALCCTX fresh;
  CALCEXPRPTR lowest = Parse("MIN([Notes])", fresh);
  ASSERT_EQ(cEvalExpression(db, nullptr, *lowest, fresh, value, 1), ST_OK);
  EXPECT_TRUE(value.Empty());
}

TEST_F(CalcTest, ValuesOfAListComeBeforeTheStoredOnes) {
  CALCCTX calc;
  CALCEXPRPTR total = Parse("[Unit Price] * [Quantity]", calc);
  ASSERT_TRUE(total);
  CFValueList list;
  list.Initialize(db);
  list.BindTextbase(&header());
  // Field 3 is Quantity, which record 1 stores as 4; the product becomes 12.5 * 10 instead of 50.
  list.AddValue(3)->setData("10");
  CALCVALUE value;
  ASSERT_EQ(cEvalExpression(db, &list, *total, calc, value, 1), ST_OK);
  EXPECT_EQ(Shown(value), "125");  // the edited quantity, the stored price
  // Record number 0 stands for a record not stored yet. The list has no price so far, so the
  // product has an empty operand.
  ASSERT_EQ(cEvalExpression(db, &list, *total, calc, value, 0), ST_OK);
  EXPECT_TRUE(value.Empty()) << "a new record has only the list's values";
  list.AddValue(2)->setData("3");
  ASSERT_EQ(cEvalExpression(db, &list, *total, calc, value, 0), ST_OK);
  EXPECT_EQ(Shown(value), "30");

  // A record that does not exist is an error, not an empty value.
  ASSERT_NE(cEvalExpression(db, nullptr, *total, calc, value, 99), ST_OK);
  // value held 30 from the evaluation before, so this also shows that a failed evaluation clears
  // the old result.
  EXPECT_TRUE(value.Empty());
  EXPECT_EQ(Error(), "No record found.");
}

TEST_F(CalcTest, ComputedFieldsTellWhichFieldsTheirFormulasUse) {
  // These numbers repeat the [field n] sections of kShopDefinition and must change with them.
  const uint16_t price = 2, quantity = 3, bought = 4, codes = 5, total = 6, due = 7;
  EXPECT_TRUE(cFldInExpression(header(), price, total));
  // A last argument of 0 asks about all computed fields at once; a field number asks about that
  // field's formula alone.
  EXPECT_TRUE(cFldInExpression(header(), quantity, 0));
  EXPECT_FALSE(cFldInExpression(header(), price, due));
  EXPECT_TRUE(cFldInExpression(header(), bought, 0));
  EXPECT_FALSE(cFldInExpression(header(), codes, 0)) << "the formula naming it does not parse";
  EXPECT_FALSE(cFldInExpression(header(), 1, 0));
  EXPECT_FALSE(cFldInExpression(header(), price, 1)) << "not a computed field";

  CALCCTX calc;
  CALCEXPRPTR parsed = Parse("ROUND([Unit Price] / 3, 2) + YEAR(TODAY)", calc);
  ASSERT_TRUE(parsed);
  // The type is known from the parse alone, without evaluating a record.
  EXPECT_EQ(cGetCalcType(*parsed), CT_NUMBER);
  // This form looks in an expression already parsed, instead of the formulas in the header.
  EXPECT_TRUE(cFldInExpression(price, *parsed));
  EXPECT_FALSE(cFldInExpression(quantity, *parsed));
  EXPECT_EQ(cGetCalcType(*Parse("[Bought] + 1", calc)), CT_DATE);
}

}  // namespace
