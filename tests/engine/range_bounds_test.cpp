// Range and comparison bounds on Number and Date fields: a bound that no
// field of its clause can take is refused with its position before
// anything is searched; valid bounds answer by value, read in the user's
// locale, and an open end never reaches the stray texts filed after the
// values.
#include <gtest/gtest.h>

#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/recset.h"
#include "tests/engine/search_fixture.h"

namespace {

using testing_support::SearchFixture;
using testing_support::TextbaseFixture;
using Recnos = std::vector<int32_t>;

struct Answer {
  Recnos found;
  std::string error;  // the pending error's text; "" when the query ran
  uint16_t severity = 0;
};

Answer ask(CDBCtx& db, const std::string& text) {
  Answer a;
  std::unique_ptr<STATEMENT> statement = quParseQuery(db, text, QP_EVALUATE);
  if (!statement) {
    a.error = "does not parse: " + TextbaseFixture::ErrorText(*db.Ctx(), &db);
    return a;
  }
  CQEvalCtx ctx(&db, statement.get());
  quDoQuery(&ctx);
  if (ctx.result) a.found = ctx.result->Recnos();
  a.severity = db.ErrorDesc().severity;
  a.error = TextbaseFixture::ErrorText(*db.Ctx(), &db);
  EXPECT_EQ(!ctx.result, !a.error.empty()) << text;
  uResetError(*db.Ctx(), &db);
  return a;
}

class RangeBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    // The textbase and its first user write dates day first.
    f.Write({{"Title", "The Age of Canals"}, {"Year", "1886"}, {"Acquired", "16/05/1948"}});
    f.Write({{"Title", "Black cats"}, {"Year", "1925"}, {"Acquired", "01/02/2000"}});
    f.Write({{"Title", "White Cats"}, {"Year", "1950"}, {"Acquired", "29/02/2000"}});
    f.Write({{"Title", "Canal Boats"}, {"Year", "1999"}, {"Acquired", "31/12/2001"}});
    f.Write({{"Title", "Catalogue"}, {"Year", "c. 1850"}, {"Acquired", "undated"}});  // stray texts
  }
  SearchFixture f;
};

TEST_F(RangeBounds, ABoundNoFieldCanTakeIsRefusedWithItsPosition) {
  struct Case {
    const char* query;
    const char* error;
  };
  const Case cases[] = {
      {"find (Acquired CT 1/1/2000 : banana)", "Query error at character 30: 'banana' is not a date."},
      {"find (Year CT 1990 : banana)", "Query error at character 22: 'banana' is not a number."},
      {"find (Year CT banana : 2000)", "Query error at character 15: 'banana' is not a number."},
      {"find (Year CT >banana)", "Query error at character 16: 'banana' is not a number."},
      {"find (Acquired CT <=banana & >1/1/1900)", "Query error at character 21: 'banana' is not a date."},
      {"find (Year / Acquired CT 1990 : banana)",
       "Query error at character 33: 'banana' is neither a date nor a number."},
      {"find (Title CT cats) and (Year CT 1900 : 19OO)", "Query error at character 42: '19OO' is not a number."},
  };
  for (const Case& c : cases) {
    const Answer a = ask(f.db(), c.query);
    EXPECT_EQ(a.error, c.error) << c.query;
    EXPECT_EQ(a.severity, ERRSEV_INPUT) << c.query;
  }
}

TEST_F(RangeBounds, ValidBoundsAnswerByValue) {
  struct Case {
    const char* query;
    Recnos found;
  };
  const Case cases[] = {
      {"find (Year CT 1900 : 2000)", {2, 3, 4}},
      {"find (Year CT >1900)", {2, 3, 4}},  // not the stray "c. 1850"
      {"find (Year CT <=1900)", {1}},
      {"find (Acquired CT 1/1/2000 : 31/12/2000)", {2, 3}},
      {"find (Acquired CT 2000-01-01 : 2000-12-31)", {2, 3}},
      {"find (Acquired CT >=1/1/2000)", {2, 3, 4}},  // not "undated"
      {"find (Acquired CT <29/2/2000)", {1, 2}},
      {"find (Title / Year CT a : c)", {1, 2}},  // the text field takes the bounds
      {"find (Year / Acquired CT >1990)", {4}},  // a number: the date field finds nothing
  };
  for (const Case& c : cases) {
    const Answer a = ask(f.db(), c.query);
    EXPECT_EQ(a.error, "") << c.query;
    EXPECT_EQ(a.found, c.found) << c.query;
  }
}

TEST_F(RangeBounds, BoundsAreReadInTheUsersOwnLocale) {
  std::unique_ptr<CTX> us = f.tb().NewUser("us");
  us->SetLocale("en_US");
  CDBCtx db;
  ASSERT_EQ(f.tb().Open(db, 0, "search", {}, us.get()), ST_OK) << TextbaseFixture::ErrorText(*us, &db);
  EXPECT_EQ(ask(db, "find (Acquired CT 1/1/2000 : 12/31/2000)").found, Recnos({2, 3}));
  EXPECT_EQ(ask(db, "find (Acquired CT 1/1/2000 : 31/12/2000)").error,
            "Query error at character 30: '31/12/2000' is not a date.");
  EXPECT_EQ(ask(db, "find (Acquired =2/1/2000)").found, Recnos({2}));
  dbCloseTextbase(db);
}

}  // namespace
