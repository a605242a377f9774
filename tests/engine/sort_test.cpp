// Sorting a set: a table of sort descriptors over a fixed set (reverse,
// exploded, empties last, several keys, interfile and alternate keys, the
// kinds) with the order and sort-index keys each gives; relevance, the
// textbase's own order, and a stop.
#include <gtest/gtest.h>

#include "engine/recset.h"
#include "engine/sort.h"
#include "tests/engine/search_fixture.h"

namespace {

using testing_support::SearchFixture;
using Recnos = std::vector<int32_t>;

class SortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    r[1] = f.Write({{"Title", "The Age of Canals"}, {"Author", "Hatherley, Stanley\x1F" "Austen, Jane"}, {"Year", "1886"}});
    r[2] = f.Write({{"Title", "Zoo Stories"}, {"Author", "Austen, Jane"}, {"Year", "1925"}, {"Shelf", "A 1"}});
    r[3] = f.Write({{"Title", "apple orchards"}, {"Year", "1886"}});
    r[4] = f.Write({{"Title", "\xC3\x89mile"}, {"Author", "Bront\xC3\xAB, Emily"}});
    r[5] = f.Write({{"Title", "Part 10"}, {"Author", "bront\xC3\xAB, emily"}, {"Year", "9"}});
    set = rsNewRSet(f.db(), "", std::make_unique<CRecSet>(Recnos{r[1], r[2], r[3], r[4], r[5]}), nullptr, nullptr);
  }

  SORTFLDID Key(const char* field, uint8_t flags = 0) { return SORTFLDID{f.Field(field), 0, flags}; }

  int16_t Sort(const SORTDESC& desc) {
    SORTSETCTX ctx;
    ctx.dbctx = &f.db();
    ctx.set = set.get();
    ctx.desc = desc;
    const int16_t result = rsSortSet(&ctx);
    EXPECT_TRUE(ctx.status.Done());
    EXPECT_EQ(ctx.result.load(), result);
    return result;
  }
  // The sorted order as the fixture's record letters 1 to 5.
  std::vector<int> Order() {
    std::vector<int> out;
    if (!set->getSortSet()) return out;
    for (int32_t recno : set->getSortSet()->Recnos())
      for (int i = 1; i <= 5; ++i)
        if (r[i] == recno) out.push_back(i);
    return out;
  }

  SearchFixture f;
  int32_t r[6] = {};
  std::unique_ptr<CTBRSet> set;
};

TEST_F(SortTest, SortDescriptionsGiveTheirOrders) {
  struct Case {
    const char* what;
    uint8_t kind;
    std::vector<SORTFLDID> keys, interfile, alternates;
    std::vector<int> order;
  };
  const Case cases[] = {
      {"title", SORTK_FIELDS, {Key("Title")}, {}, {}, {1, 3, 4, 5, 2}},  // "The" filed away, accents aside
      {"title reversed", SORTK_FIELDS, {Key("Title", SORTF_REVERSE)}, {}, {}, {2, 5, 4, 3, 1}},
      {"year, empties first", SORTK_FIELDS, {Key("Year")}, {}, {}, {4, 5, 1, 3, 2}},
      {"year, empties last", SORTK_FIELDS, {Key("Year", SORTF_EMPTIES_LAST)}, {}, {}, {5, 1, 3, 2, 4}},
      {"year reversed", SORTK_FIELDS, {Key("Year", SORTF_REVERSE)}, {}, {}, {4, 2, 1, 3, 5}},
      {"author exploded", SORTK_FIELDS, {Key("Author", SORTF_EXPLODED)}, {}, {}, {3, 1, 2, 5, 4, 1}},
      {"author, omitting empties", SORTK_FIELDS_OMIT, {Key("Author")}, {}, {}, {2, 5, 4, 1}},
      {"year, then title reversed", SORTK_FIELDS, {Key("Year"), Key("Title", SORTF_REVERSE)}, {}, {}, {4, 5, 3, 1, 2}},
      {"shelf, title standing in", SORTK_FIELDS, {Key("Shelf")}, {}, {Key("Title")}, {2, 1, 3, 4, 5}},
      {"author interfiled with title", SORTK_FIELDS, {Key("Author")}, {Key("Title")}, {}, {3, 2, 5, 4, 1}},
  };
  for (const Case& c : cases) {
    SORTDESC desc;
    desc.kind = c.kind;
    desc.keyCount = static_cast<uint8_t>(c.keys.size());
    desc.interfileCount = static_cast<uint8_t>(c.interfile.size());
    desc.alternateCount = static_cast<uint8_t>(c.alternates.size());
    std::copy(c.keys.begin(), c.keys.end(), desc.keys.begin());
    std::copy(c.interfile.begin(), c.interfile.end(), desc.interfile.begin());
    std::copy(c.alternates.begin(), c.alternates.end(), desc.alternates.begin());
    EXPECT_EQ(Sort(desc), ST_OK) << c.what;
    EXPECT_EQ(Order(), c.order) << c.what;
  }
}

TEST_F(SortTest, SortIndexKeysMarkEqualsAndTheirEntries) {
  SORTDESC desc;
  desc.keyCount = 2;
  desc.keys[0] = Key("Author", SORTF_EXPLODED);
  desc.keys[1] = Key("Year");
  ASSERT_EQ(Sort(desc), ST_OK);
  ASSERT_TRUE(idxReadRootNodeNum(*set, 1, 7));
  std::vector<std::string> keys;
  int32_t position = 0;
  for (const std::string* k = idxBTLeastKey(*set, position); k; k = idxBTNextKey(*set, position)) keys.push_back(*k);
  idxClose(*set);
  const std::vector<std::string> expected = {
      "\x1A#1886\x1A",                     // no author: no entry to name
      "austen, jane\x1A#1886\x1A" "2,1",   // the second author of record 1
      "austen, jane\x1A#1925\x1A" "2,0",
      "bronte, emily\x1A#9\x1A" "2,0",     // case and accents aside, the same author...
      "bronte, emily\x1A\x1A" "2,0",       // ...whose year is empty
      "hatherley, stanley\x1A#1886\x1A" "2,0",
  };
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(Order(), std::vector<int>({3, 1, 2, 5, 4, 1}));
}

TEST_F(SortTest, KindsThatKeepOrderRelevanceAndTheTextbaseOrder) {
  SORTDESC desc;
  desc.kind = SORTK_UNSORTED;
  EXPECT_EQ(Sort(desc), ST_END);
  EXPECT_FALSE(set->getSortSet());
  desc.kind = SORTK_FIELDS;  // no keys
  EXPECT_EQ(Sort(desc), ST_END);
  desc.kind = SORTK_TEXTBASE;  // the textbase has no order of its own
  EXPECT_EQ(Sort(desc), ST_END);
  SORTDESC own;
  own.keyCount = 1;
  own.keys[0] = Key("Title", SORTF_REVERSE);
  f.header().defaultSort = own.Pack();
  EXPECT_EQ(Sort(desc), ST_OK);
  EXPECT_EQ(Order(), std::vector<int>({2, 5, 4, 3, 1}));

  desc.kind = SORTK_RELEVANCE;
  EXPECT_EQ(Sort(desc), ST_END);  // the query gave no scores
  set->getRecSet()->scores = {{r[3], 2.0f}, {r[5], 5.0f}};  // by record number
  EXPECT_EQ(Sort(desc), ST_OK);
  EXPECT_EQ(Order(), std::vector<int>({5, 3, 1, 2, 4}));

  // A stop ends the sort with the set in its own order, done all the same.
  set->setSortSet(nullptr);
  SORTSETCTX ctx;
  ctx.dbctx = &f.db();
  ctx.set = set.get();
  ctx.desc.keyCount = 1;
  ctx.desc.keys[0] = Key("Title");
  ctx.status.state = WS_STOP;
  EXPECT_EQ(rsSortSet(&ctx), ST_END);
  EXPECT_TRUE(ctx.status.Done());
  EXPECT_FALSE(set->getSortSet());
}

}  // namespace
