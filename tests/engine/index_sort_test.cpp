// Sorting from the index: a sort that walks a field's term index gives the
// very order and sort-index texts of one that makes its keys from the
// stored values (as it must while updates wait), over generated records in
// a shuffled set, for a table of sort descriptors.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/recset.h"
#include "engine/reindex.h"
#include "engine/sort.h"
#include "tests/engine/search_fixture.h"

namespace {

using testing_support::SearchFixture;
using Recnos = std::vector<int32_t>;

struct Sorted {
  Recnos order;
  std::vector<std::string> index;
  bool operator==(const Sorted&) const = default;
};

class IndexSort : public ::testing::Test {
 protected:
  void SetUp() override {
    // Titles with articles, case and accents apart, digits; several authors
    // or none; years with gaps and repeats; equal keys everywhere.
    std::mt19937 rng(23);
    const char* words[] = {"apple", "Apple", "\xC3\xA9mile", "Emile", "Part 9", "Part 10", "zoo", "Canal", "canal"};
    const char* names[] = {"Austen, Jane", "austen, jane", "Bront\xC3\xAB, Emily", "Hatherley, Stanley", "Tran, Mai"};
    const char* articles[] = {"", "The ", "A ", "L'"};
    for (int i = 0; i < 240; ++i) {
      testing_support::FieldValues values;
      values.emplace_back("Title", std::string(articles[rng() % 4]) + words[rng() % 9] + (rng() % 3 ? "" : " stories"));
      std::string authors;
      for (unsigned n = rng() % 4; n > 0; --n) authors += (authors.empty() ? "" : "\x1F") + std::string(names[rng() % 5]);
      if (!authors.empty()) values.emplace_back("Author", authors);
      if (rng() % 4) values.emplace_back("Year", std::to_string(1880 + rng() % 12));
      if (rng() % 2) values.emplace_back("Shelf", "A " + std::to_string(rng() % 20));
      recnos.push_back(f.Write(values));
    }
    // A set in record order (a query's), whose equal keys come in the walk's
    // order, and a shuffled one: equal keys keep the set's order.
    inOrder = rsNewRSet(f.db(), "", std::make_unique<CRecSet>(recnos), nullptr, nullptr);
    std::shuffle(recnos.begin(), recnos.end(), rng);
    set = rsNewRSet(f.db(), "", std::make_unique<CRecSet>(recnos), nullptr, nullptr);
  }

  Sorted Sort(const SORTDESC& desc) { return Sort(desc, *set); }
  Sorted Sort(const SORTDESC& desc, CTBRSet& which) {
    SORTSETCTX ctx;
    ctx.dbctx = &f.db();
    ctx.set = &which;
    ctx.desc = desc;
    EXPECT_EQ(rsSortSet(&ctx), ST_OK);
    Sorted out;
    if (!which.getSortSet()) return out;
    out.order = which.getSortSet()->Recnos();
    int32_t position = 0;
    for (const std::string* k = idxBTLeastKey(which, position); k; k = idxBTNextKey(which, position))
      out.index.push_back(*k);
    return out;
  }

  SORTFLDID Key(const char* field, uint8_t flags = 0) { return SORTFLDID{f.Field(field), 0, flags}; }

  SearchFixture f;
  Recnos recnos;
  std::unique_ptr<CTBRSet> set, inOrder;
};

TEST_F(IndexSort, WalkingTheIndexSortsAsKeysMadeFromTheValues) {
  struct Case {
    const char* what;
    uint8_t kind;
    std::vector<SORTFLDID> keys;
  };
  const Case cases[] = {
      {"title", SORTK_FIELDS, {Key("Title")}},
      {"title reversed", SORTK_FIELDS, {Key("Title", SORTF_REVERSE)}},
      {"year, empties last", SORTK_FIELDS, {Key("Year", SORTF_EMPTIES_LAST)}},
      {"year reversed, empties first", SORTK_FIELDS, {Key("Year", SORTF_REVERSE)}},
      {"author exploded", SORTK_FIELDS, {Key("Author", SORTF_EXPLODED)}},
      {"author exploded reversed, empties last", SORTK_FIELDS, {Key("Author", SORTF_EXPLODED | SORTF_REVERSE | SORTF_EMPTIES_LAST)}},
      {"author, omitting empties", SORTK_FIELDS_OMIT, {Key("Author")}},
      {"year, author exploded, title reversed", SORTK_FIELDS,
       {Key("Year"), Key("Author", SORTF_EXPLODED), Key("Title", SORTF_REVERSE)}},
      {"shelf (filed otherwise), then title", SORTK_FIELDS, {Key("Shelf", SORTF_EMPTIES_LAST), Key("Title")}},
  };
  // While an update waits the sort makes its keys from the stored values;
  // the record it waits for is not in the set.
  ASSERT_EQ(f.data().setUpdateSetting(UPD_DEFERRED), ST_OK);
  f.Write({{"Title", "Waiting"}});
  std::vector<Sorted> fromValues;
  for (CTBRSet* which : {set.get(), inOrder.get()})
    for (const Case& c : cases) {
      SORTDESC desc;
      desc.kind = c.kind;
      desc.keyCount = static_cast<uint8_t>(c.keys.size());
      std::copy(c.keys.begin(), c.keys.end(), desc.keys.begin());
      fromValues.push_back(Sort(desc, *which));
    }
  ASSERT_EQ(rdxPostDeferredUpdates(f.header(), nullptr), ST_OK);
  size_t i = 0;
  for (CTBRSet* which : {set.get(), inOrder.get()})
    for (const Case& c : cases) {
      SCOPED_TRACE(which == set.get() ? "shuffled" : "in record order");
      SORTDESC desc;
      desc.kind = c.kind;
      desc.keyCount = static_cast<uint8_t>(c.keys.size());
      std::copy(c.keys.begin(), c.keys.end(), desc.keys.begin());
      const Sorted fromIndex = Sort(desc, *which);
      EXPECT_GE(fromIndex.order.size(), c.kind == SORTK_FIELDS_OMIT ? 100u : recnos.size()) << c.what;
      EXPECT_EQ(fromIndex.order, fromValues[i].order) << c.what;
      EXPECT_EQ(fromIndex.index, fromValues[i].index) << c.what;
      ++i;
    }
}

TEST_F(IndexSort, TheSortIndexFollowsRecordsTakenOutOfTheSortedSet) {
  SORTDESC desc;
  desc.keyCount = 1;
  desc.keys[0] = Key("Author", SORTF_EXPLODED);
  const Sorted whole = Sort(desc);
  SORTSETCTX ctx;
  ctx.dbctx = &f.db();
  ctx.set = set.get();
  ctx.desc = desc;
  ASSERT_EQ(rsSortSet(&ctx), ST_OK);
  const int32_t gone = whole.order[5];
  ASSERT_EQ(set->deleteSetRecno(f.db(), gone), ST_OK);
  std::vector<std::string> expected;
  for (size_t i = 0; i < whole.order.size(); ++i)
    if (whole.order[i] != gone) expected.push_back(whole.index[i]);
  ASSERT_EQ(set->getSortSet()->Recnos().size(), expected.size());
  EXPECT_EQ(set->getSortIndex(), expected);
}

}  // namespace
