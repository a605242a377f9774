// Hostile input to the engine: queries past the documented limits and
// characters a search may not hold are refused while parsing, at the place
// they start and at once; a word-index failure is a query error, never a
// damaged file; a formula's out-of-range values give no value.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <string>

#include "engine/calc.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/src/database_state.h"
#include "engine/src/query/limits.h"
#include "engine/src/store/index_store.h"
#include "tests/engine/search_fixture.h"

namespace {

using testing_support::SearchFixture;
using testing_support::TextbaseFixture;

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string repeated(const std::string& piece, size_t times, const std::string& between) {
  std::string out;
  out.reserve((piece.size() + between.size()) * times);
  for (size_t i = 0; i < times; ++i) out += (i ? between : "") + piece;
  return out;
}

TEST(HostileInput, QueriesPastTheLimitsAreRefusedAtOnceWhereTheyStart) {
  SearchFixture f;
  f.Write({{"Title", "The river at night"}, {"Notes", "a quiet river"}});
  struct Case {
    const char* what;
    std::string text;
    uint16_t error;
    int32_t position;  // 1-based character where the refused part starts
  };
  const std::string lead = "find (Title CT ";
  const int32_t first = static_cast<int32_t>(lead.size()) + 1;
  const Case cases[] = {
      {"a 1 MB phrase", lead + "\"" + std::string(1 << 20, 'a') + "\")", engine::query::QE_TOO_LONG, 65537},
      {"a 16,000-word phrase", lead + "\"" + repeated("river", 16000, " ") + "\")", engine::query::QE_TOO_LONG,
       65537},
      {"a 10,000-word phrase within the length",
       lead + "\"" + repeated("a", 10000, " ") + "\")", engine::query::QE_LONG_PHRASE, first},
      {"16,000 words side by side", lead + repeated("rv", 16000, " ") + ")", engine::query::QE_TOO_MANY_TERMS,
       first + 1000 * 3},
      {"8,000 truncated words joined by or", lead + repeated("riv*", 8000, " / ") + ")",
       engine::query::QE_TOO_MANY_TERMS, first + 1000 * 7},
      {"a NUL byte in a word", lead + std::string("riv\0er", 6) + ")", engine::query::QE_CONTROL_CHAR, first + 3},
      {"a NUL byte in a quoted text", lead + std::string("\"the \0river\"", 12) + ")",
       engine::query::QE_CONTROL_CHAR, first + 5},
      {"an escape character", lead + "river\x1b[31m)", engine::query::QE_CONTROL_CHAR, first + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const long peakBefore = peakKilobytes();
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<STATEMENT> statement = quParseQuery(f.db(), c.text, QP_EVALUATE);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(statement, nullptr);
    const ERRORDESC& err = f.db().ErrorDesc();
    EXPECT_EQ(err.stringId, c.error) << TextbaseFixture::ErrorText(f.tb().ctx(), &f.db());
    EXPECT_EQ(err.severity, ERRSEV_INPUT);
    EXPECT_EQ(err.errType, 0) << "a query error, not a file error";
    EXPECT_EQ(err.arg1.intValue(), c.position);
    // Far inside the bounds: refused while parsing, before any lookup.
    EXPECT_LT(elapsed, std::chrono::seconds(1));
    EXPECT_LT(peakKilobytes() - peakBefore, 100 * 1024);
    uResetError(f.tb().ctx(), &f.db());
  }
}

TEST(HostileInput, QueriesWithinTheLimitsRun) {
  SearchFixture f;
  f.Write({{"Title", "The river at night"}});
  const auto found = [&](const std::string& text) {
    std::unique_ptr<STATEMENT> statement = quParseQuery(f.db(), text, QP_EVALUATE);
    if (!statement) return -1;
    CQEvalCtx ctx(&f.db(), statement.get());
    quDoQuery(&ctx);
    return ctx.result ? static_cast<int>(ctx.result->getSetCount()) : -1;
  };
  // Blanks of every kind stay blanks; the limits themselves are allowed.
  EXPECT_EQ(found("find (Title CT river\tat\r\nnight)"), 1);
  EXPECT_EQ(found("find (Title CT " + repeated("riv*", engine::query::kMaxQueryTerms, " / ") + ")"), 1);
  EXPECT_EQ(found("find (Title CT \"" + repeated("river", engine::query::kMaxPhraseWords, " ") + "\")"), 0);
}

TEST(HostileInput, AnExpressionTheWordIndexRefusesIsAQueryError) {
  SearchFixture f;
  engine::DatabaseState& st = f.data().State();
  bool any = true;
  // Deeper than the word index evaluates (hostile text cannot break a
  // word query: its phrases are quoted by the store).
  using engine::store::WordQuery;
  engine::store::WordQueryPtr deep = engine::store::wordPhrase(1, "river", false);
  for (int i = 0; i < 400; ++i)
    deep = engine::store::wordJoin(WordQuery::Op::Not, deep, engine::store::wordPhrase(1, "\"unclosed", false));
  EXPECT_FALSE(engine::store::wordMatchAny(*st.db, *deep, any));
  const ERRORDESC& err = f.db().ErrorDesc();
  EXPECT_EQ(err.stringId, engine::store::kSearchRefused);
  EXPECT_EQ(err.errType, 0) << "not \"Invalid information found in file\"";
  EXPECT_EQ(err.severity, ERRSEV_INPUT);
}

TEST(HostileInput, DateWithValuesOutOfRangeGivesNoValue) {
  SearchFixture f;
  for (const char* formula : {"DATE(2024, 2024, 29)", "DATE(2024, 2, 300)", "DATE(-5, 1, 1)", "DATE(1e300, 1, 1)",
                              "DATE(2024, 2, 29)"}) {
    SCOPED_TRACE(formula);
    CALCCTX calc;
    CALCEXPRPTR expression = cParseExpression(f.db(), f.header(), CP_FORM, formula, calc);
    if (!expression) {  // 1e300 is no number of the language
      uResetError(f.tb().ctx(), &f.db());
      continue;
    }
    CALCVALUE value;
    ASSERT_EQ(cEvalExpression(f.db(), nullptr, *expression, calc, value, 0), ST_OK);
    EXPECT_EQ(value.type == CT_DATE, std::string(formula) == "DATE(2024, 2, 29)");
  }
}

}  // namespace
