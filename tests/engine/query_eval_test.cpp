// Query evaluation on a small textbase: a table of queries with the records
// each finds (words, phrases, truncation, exact terms, any entry, ranges on
// numbers and dates, AND/OR/NOT within clauses and between them, proximity,
// several fields, saved sets, fields with one index only); failures; a run
// on a worker thread, paused and stopped; the search values for hits.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "engine/objects.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/recset.h"
#include "engine/sort.h"
#include "tests/engine/search_fixture.h"

namespace {

using testing_support::SearchFixture;
using Recnos = std::vector<int32_t>;

class QueryEvalTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    f = new SearchFixture;
    f->Write({{"Title", "The Age of Canals"}, {"Author", "Hatherley, Stanley"}, {"Year", "1886"},
              {"Acquired", "16/05/1948"}, {"Notes", "Barges on the Grand Union canal carried coal"},
              {"Shelf", "SC 823.8 STE"}});
    f->Write({{"Title", "Black cats and white dogs"}, {"Author", "Austen, Jane\x1F" "Bront\xC3\xAB, Emily"},
              {"Year", "1925"}, {"Acquired", "01/02/2000"}, {"Notes", "A study of black and white animals"}});
    f->Write({{"Title", "White Cats"}, {"Author", "Bront\xC3\xAB, Emily"}, {"Year", "1950"}, {"Acquired", "29/02/2000"},
              {"Notes", "cats, white and black"}});
    f->Write({{"Title", "Canal Boats"}, {"Author", "Tran, Mai"}, {"Year", "1999"}, {"Acquired", "31/12/2001"},
              {"Notes", "the canal boats of England"}});
    f->Write({{"Title", "Catalogue of Gardens"}, {"Notes", "gardens and catalogues"},
              {"Summary", "{\\rtf1\\ansi Caf\\'e9 society\\par}"}, {"Code", "QX 7"}});
    // A saved set of records 2 and 3.
    CTBRSet cats(&f->db(), "find (Title CT cats)", std::make_unique<CRecSet>(Recnos{2, 3}), nullptr);
    std::vector<uint8_t> data;
    cats.EncodeSet(f->data().GetObjFile(OBJF_PRIVATE), data);
    TBOBJINFO info;
    info.name = "Cats";
    info.flags = OBJF_PRIVATE;
    tbfSaveObject(f->header(), OBJ_SET, info, data);
  }
  static void TearDownTestSuite() {
    delete f;
    f = nullptr;
  }
  void TearDown() override { f->tb().ctx().engineOptions = CTrlEngineOptions(); }

  // The records a query finds; none when it does not parse or cannot run.
  static std::optional<Recnos> Run(const std::string& text, std::unique_ptr<CRecSet>* keep = nullptr) {
    std::unique_ptr<STATEMENT> statement = quParseQuery(f->db(), text, QP_EVALUATE);
    if (!statement) {
      ADD_FAILURE() << "does not parse: " << text << ": "
                    << testing_support::TextbaseFixture::ErrorText(f->tb().ctx(), &f->db());
      return std::nullopt;
    }
    CQEvalCtx ctx(&f->db(), statement.get());
    quDoQuery(&ctx);
    EXPECT_TRUE(ctx.status.Done());
    if (!ctx.result) return std::nullopt;
    EXPECT_FLOAT_EQ(ctx.status.fraction.load(), 1.0f) << text;
    Recnos found = ctx.result->Recnos();
    if (keep) *keep = std::move(ctx.result);
    return found;
  }

  static SearchFixture* f;
};
SearchFixture* QueryEvalTest::f = nullptr;

TEST_F(QueryEvalTest, SearchTable) {
  struct Case {
    const char* query;
    Recnos found;
  };
  const Case cases[] = {
      // words, phrases, truncation
      {"find (Title CT cats)", {2, 3}},
      {"find (Title CT CATS)", {2, 3}},
      {"find (Title CT cat*)", {2, 3, 5}},
      {"find (Title CT \"black cats\")", {2}},
      {"find (Title CT black cats)", {2}},                  // words side by side: a phrase
      {"find (Notes CT \"white and black\")", {3}},         // "and" is a stop word on both sides
      {"find (Summary CT cafe)", {5}},                      // rich text, accents aside
      {"find (Title CT the)", {}},                          // a stop word is not indexed
      // exact terms and any entry
      {"find (Title =white cats)", {3}},
      {"find (Title =\"Black cats and white dogs\")", {2}},
      {"find (Title =Age of Canals)", {1}},                 // the leading article files away
      {"find (Author =bronte, emily)", {2, 3}},
      {"find (Author =Br*)", {2, 3}},
      {"find (Shelf =sc823.8 ste)", {1}},                   // letter by letter
      {"find (Year =*)", {1, 2, 3, 4}},
      {"findall not (Year =*)", {5}},
      {"find (Author #Bront\xC3\xAB, Emily)", {1, 2, 4}},   // an author other than her
      // fields with one index only
      {"find (Year CT 1886)", {1}},                         // term index only: the entry
      {"find (Notes =canal boats)", {4}},                   // word index only: the phrase
      {"find (Code CT qx*)", {5}},
      {"find (Code =qx 7)", {5}},                           // no index: the values read
      {"find (Code =QX*)", {5}},
      {"find (Code #qx 7)", {}},
      {"find (Code #qx 8)", {5}},
      // comparisons and ranges: numbers and dates by value
      {"find (Year CT 1900 : 1960)", {2, 3}},
      {"find (Year >=1950)", {3, 4}},
      {"find (Year <1900)", {1}},
      {"find (Year >=1900 & <=1950)", {2, 3}},
      {"find (Acquired CT 1/1/2000 : 31/12/2000)", {2, 3}},
      {"find (Acquired >29/02/2000)", {4}},
      {"find (Acquired =29/02/2000)", {3}},
      {"find (Title CT age : canal)", {1, 2}},              // text in filing order: "Canal Boats" files after "canal"
      // AND, OR, NOT within a clause
      {"find (Title CT cats & white)", {2, 3}},
      {"find (Title CT cats ! black)", {3}},
      {"find (Title CT canal* / gardens)", {1, 4, 5}},
      {"find (Title CT !cats)", {1, 4, 5}},
      // AND, OR, NOT between clauses
      {"find (Title CT cats)\r\n or (Author =Tran, Mai)", {2, 3, 4}},
      {"find (Title CT cats)\r\n and (Author =Austen, Jane)", {2}},
      {"find (Title CT cats)\r\n not (Year >1940)", {2}},
      {"findall not (Title CT cats)", {1, 4, 5}},
      {"find (Title CT cats) or (Title CT canal*) not (Year =1999)", {1, 2, 3}},
      // proximity
      {"find (Title CT black w2 cats)", {2}},
      {"find (Title CT cats w2 black)", {}},
      {"find (Title CT cats p2 black)", {2}},
      {"find (Notes CT black w3 animals)", {2}},
      {"find (Notes CT black w1 animals)", {}},
      // several fields, saved sets, deferred updates
      {"find (Title / Notes CT canal)", {1, 4}},
      {"find (Title / Notes CT barges & age)", {1}},
      {"find ({Cats})", {2, 3}},
      {"find ({Cats}) and (Year >=1950)", {3}},
      {"find ({cats} & !{Cats})", {}},
      {"getdeferred", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.query), c.found) << c.query;

  // One field at a time: the whole expression must hold in one field.
  f->tb().ctx().engineOptions.inclusiveSearch = 0;
  EXPECT_EQ(Run("find (Title / Notes CT barges & age)"), Recnos());
  EXPECT_EQ(Run("find (Title / Notes CT canal & boats)"), Recnos({4}));
  // Accents that count.
  f->tb().ctx().engineOptions.accentInsensitive = 0;
  EXPECT_EQ(Run("find (Summary CT cafe)"), Recnos());
  EXPECT_EQ(Run("find (Summary CT caf\xC3\xA9)"), Recnos({5}));
  EXPECT_EQ(Run("find (Author =bronte, emily)"), Recnos());
}

TEST_F(QueryEvalTest, QueriesThatCannotRunLeaveAnError) {
  struct Case {
    const char* query;
    uint16_t stringId;
  };
  const Case cases[] = {
      {"find ({No Such Set})", 16577},
      {"find (Title CT (black / white) w2 cats)", 16576},
      {"find (Year >(1900 / 1950))", 16578},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.query), std::nullopt) << c.query;
    EXPECT_EQ(f->db().ErrorDesc().stringId, c.stringId) << c.query;
    EXPECT_EQ(f->db().ErrorDesc().severity, ERRSEV_INPUT) << c.query;
    f->db().ErrorDesc().Clear();
  }
}

TEST_F(QueryEvalTest, RunsOnAWorkerAndStopsWhenAsked) {
  std::unique_ptr<STATEMENT> statement = quParseQuery(f->db(), "find (Title CT cats) or (Year >1900)", QP_EVALUATE);
  ASSERT_TRUE(statement);
  {
    CQEvalCtx ctx(&f->db(), statement.get());
    std::thread worker(quDoQuery, &ctx);
    worker.join();
    ASSERT_TRUE(ctx.status.Done());
    ASSERT_TRUE(ctx.result);
    EXPECT_EQ(ctx.result->Recnos(), Recnos({2, 3, 4}));
    EXPECT_FLOAT_EQ(ctx.status.fraction.load(), 1.0f);
  }
  {
    // Paused from the start, then stopped: no set, nothing pending.
    CQEvalCtx ctx(&f->db(), statement.get());
    ctx.status.state = WS_PAUSED;
    std::thread worker(quDoQuery, &ctx);
    ctx.status.state = WS_STOP;
    worker.join();
    EXPECT_TRUE(ctx.status.Done());
    EXPECT_FALSE(ctx.result);
    EXPECT_LT(ctx.status.fraction.load(), 1.0f);
    EXPECT_FALSE(f->db().ErrorDesc().Pending());
  }
}

TEST_F(QueryEvalTest, ScoresRankByTermsMatched) {
  std::unique_ptr<CRecSet> result;
  ASSERT_EQ(Run("find (Title CT cats / white / dogs)", &result), Recnos({2, 3}));
  auto set = rsNewRSet(f->db(), "", std::move(result), nullptr, nullptr);
  SORTSETCTX ctx;
  ctx.dbctx = &f->db();
  ctx.set = set.get();
  ctx.desc.kind = SORTK_RELEVANCE;
  ASSERT_EQ(rsSortSet(&ctx), ST_OK);
  EXPECT_EQ(set->getSortSet()->Recnos(), Recnos({2, 3}));  // three terms before two
  EXPECT_EQ(set->getRecSet()->Score(3), 2.0f);
}

TEST_F(QueryEvalTest, SearchValuesOfAFieldForHits) {
  std::unique_ptr<STATEMENT> statement = quParseQuery(
      f->db(), "find (Title / Notes CT cats* & =White Cats ! dogs & \"black cats\")\r\n not (Title CT boats)",
      QP_EVALUATE);
  ASSERT_TRUE(statement);
  const std::vector<FLDSRCHVAL> title = qGetFldSrchValList(*statement, f->Field("Title"), 0);
  const std::vector<FLDSRCHVAL> expected = {
      {"cats", SVF_TRUNCATED}, {"White Cats", SVF_EXACT}, {"black cats", 0}};
  EXPECT_EQ(title, expected);
  EXPECT_EQ(qGetFldSrchValList(*statement, f->Field("Notes"), 0), expected);
  EXPECT_TRUE(qGetFldSrchValList(*statement, f->Field("Author"), 0).empty());
}

}  // namespace

namespace {

// The sample textbase the build loads is indexed: its words, terms and
// dates (written day first) can be searched.
TEST(SampleTextbase, IsIndexedAsLoaded) {
  testing_support::TextbaseFixture tb;
  tb.ctx().SetLocale("en_GB");
  std::filesystem::copy_file(std::string(QUILLON_BINARY_DIR) + "/samples/catalogue.cba", tb.path("catalogue"));
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "catalogue"), ST_OK) << testing_support::TextbaseFixture::ErrorText(tb.ctx(), &db);
  const auto count = [&](const char* text) {
    std::unique_ptr<STATEMENT> statement = quParseQuery(db, text, QP_EVALUATE);
    if (!statement) return -1;
    CQEvalCtx ctx(&db, statement.get());
    quDoQuery(&ctx);
    return ctx.result ? ctx.result->getSetCount() : -1;
  };
  EXPECT_EQ(count("find (Title CT jekyll)"), 1);
  EXPECT_EQ(count("find (Title CT \"dr jekyll\" & hyde)"), 1);
  EXPECT_EQ(count("find (Acquired CT 1/1/2000 : 31/12/2000)"), 6);
  EXPECT_GT(count("find (Subject CT fiction)"), 10);
  dbCloseTextbase(db);
}

}  // namespace
