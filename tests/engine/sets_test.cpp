// Record sets and saved sets: positions and moves, marks and removals,
// the stored form of a set read back without the records deleted since,
// saved queries, private sets, deletion, and stored bodies that are not
// sets.
#include <gtest/gtest.h>

#include "engine/objects.h"
#include "engine/recset.h"
#include "tests/engine/search_fixture.h"

namespace {

using testing_support::SearchFixture;
using Recnos = std::vector<int32_t>;

// Positions count from zero. A position outside the set, or a record number it lacks, gives -1 and
// not an error.
TEST(RecordSets, PositionsMovesAndMarks) {
  CRecSet set(Recnos{7, 3, 9, 5});
  EXPECT_EQ(set.getRecno(2), 9);
  EXPECT_EQ(set.getRecno(4), -1);
  EXPECT_EQ(set.getRecno(-1), -1);
  EXPECT_EQ(set.getRecnoIndex(5), 3);
  EXPECT_EQ(set.getRecnoIndex(4), -1);
  EXPECT_EQ(set.CopySetOrdered()->Recnos(), Recnos({3, 5, 7, 9}));

  // A mark made on the set reaches its copies; removing keeps the original count.
  set.MarkRecno(1, CRecSet::RSF_SKIPPED);
  // The mark also shows in the flags of the set as a whole, and removing the marked records later
  // turns the copy's flags to RSF_REMOVED.
  EXPECT_EQ(set.flags, CRecSet::RSF_SKIPPED);
  std::unique_ptr<CRecSet> ordered = set.CopySetOrdered();
  // MarkRecno took a position: 1 in {7, 3, 9, 5} is record 3. In the ordered copy that record
  // stands at position 0, yet it is the one removed, so the mark follows the record through the
  // reordering.
  ordered->RemoveMarkedRecnos(2);
  EXPECT_EQ(ordered->Recnos(), Recnos({5, 7, 9}));
  EXPECT_EQ(ordered->flags, CRecSet::RSF_REMOVED);
  EXPECT_EQ(ordered->getOrigSetCount(), 4);
  EXPECT_EQ(ordered->getRecnoIndex(9), 2);
  // The removal touched only the ordered copy, so this set still holds four records. The new one
  // goes to the end, at position 4, and raises the original count from 4 to 5.
  set.AddRecno(11);
  EXPECT_EQ(set.getOrigSetCount(), 5);
  EXPECT_EQ(set.getRecnoIndex(11), 4);

  // Moves go through the sort order when there is one.
  CTBRSet tbset(nullptr, "", std::make_unique<CRecSet>(Recnos{1, 2, 3}), nullptr);
  // The sort set holds the same records in another order, so position 0 now means record 3 and
  // position 2 means record 2.
  tbset.setSortSet(std::make_unique<CRecSet>(Recnos{3, 1, 2}));
  struct Move {
    int code;
    int32_t from;
    int32_t recno;
    int32_t index;
  };
  // Each row gives the move, the position it starts from, the record expected and the position
  // afterwards. A move that finds no record answers -1 and leaves the position as it was: next
  // from 2 stays at 2, and a move to 5 stays at 5.
  const Move moves[] = {
      {MOVE_FIRST, 2, 3, 0}, {MOVE_LAST, 0, 2, 2},    {MOVE_NEXT, 0, 1, 1},   {MOVE_NEXT, 2, -1, 2},
      {MOVE_PREVIOUS, 1, 3, 0}, {MOVE_PREVIOUS, 0, -1, 0}, {MOVE_AT, 1, 1, 1}, {MOVE_AT, 5, -1, 5},
  };
  for (const Move& m : moves) {
    int32_t index = m.from;
    EXPECT_EQ(tbset.getSetRecno(m.code, index), m.recno) << m.code << " from " << m.from;
    EXPECT_EQ(index, m.index) << m.code << " from " << m.from;
  }
  SearchFixture f;
  // The argument is a record number, not a position: record 1 leaves both the set and its sort
  // order. The second call finds no record 1 and answers ST_END, though both lists still have a
  // position 1.
  EXPECT_EQ(tbset.deleteSetRecno(f.db(), 1), ST_OK);
  EXPECT_EQ(tbset.getRecSet()->Recnos(), Recnos({2, 3}));
  EXPECT_EQ(tbset.getSortSet()->Recnos(), Recnos({3, 2}));
  EXPECT_EQ(tbset.deleteSetRecno(f.db(), 1), ST_END);
}

TEST(SavedSets, StoredSetReadsBackWithoutDeletedRecords) {
  SearchFixture f;
  Recnos written;
  for (int i = 0; i < 5; ++i) written.push_back(f.Write({{"Title", "Book " + std::to_string(i)}}));
  const std::string query = "find (Title CT book)\r\n or (Year =1900)";
  // The records are deliberately out of numeric order, so that reading them back shows whether the
  // saved order is kept.
  auto set = rsNewRSet(f.db(), query, std::make_unique<CRecSet>(Recnos{written[4], written[1], written[3]}), nullptr,
                       nullptr);
  EXPECT_TRUE(set->info.name.empty());
  std::vector<uint8_t> data;
  ASSERT_EQ(set->EncodeSet(f.data().GetObjFile(OBJF_PRIVATE), data), ST_OK);
  TBOBJINFO info;
  info.name = "Monthly";
  info.flags = OBJF_PRIVATE;
  ASSERT_EQ(tbfSaveObject(f.header(), OBJ_SET, info, data), 0);

  // The body was encoded before this deletion and still lists the record, so it is the read that
  // must leave it out and count it in dropped.
  ASSERT_EQ(f.data().DeleteRecord(written[3], DEL_IMMEDIATE), ST_OK);
  int32_t dropped = -1;
  std::unique_ptr<CTBRSet> read = rsReadSet(f.db(), info, dropped);
  ASSERT_TRUE(read);
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(read->getRecSet()->Recnos(), Recnos({written[4], written[1]}));  // in the saved order
  EXPECT_EQ(read->getQueryStg(), query);
  EXPECT_EQ(read->info.name, "Monthly");
  EXPECT_FALSE(f.db().ErrorDesc().Pending());

  EXPECT_EQ(tbfReadSetQuery(f.header(), info), query);
  TBOBJINFO asPublic = info;
  asPublic.flags = OBJF_PUBLIC;
  EXPECT_EQ(tbfReadSetQuery(f.header(), asPublic), std::nullopt);  // a private set only
  EXPECT_EQ(tbfReadSetQuery(f.tb().ctx(), f.tb().folder(), "search", info), query);

  // Deleting the set takes its records with it.
  ASSERT_EQ(tbfDeleteObject(f.header(), OBJ_SET, info), ST_OK);
  // A set that does not exist gives null with no error pending, unlike a malformed body, which
  // gives null and ERRT_INVALID.
  EXPECT_FALSE(rsReadSet(f.db(), info, dropped));
  EXPECT_FALSE(f.db().ErrorDesc().Pending());
}

TEST(SavedSets, SmallAndLargeSetsDropTheSameRecords) {
  // A set much smaller than the textbase looks its records up one by one,
  // a larger one in a pass over the live records: both keep the same.
  SearchFixture f;
  Recnos written;
  for (int i = 0; i < 40; ++i) written.push_back(f.Write({{"Title", "Book " + std::to_string(i)}}));
  ASSERT_EQ(f.data().DeleteRecord(written[3], DEL_IMMEDIATE), ST_OK);
  f.data().TotRecs();
  Recnos large(written.rbegin(), written.rend());
  large.push_back(written.back() + 100);  // never written
  Recnos largeKept;
  // Of the 41 numbers saved, the deleted record and the one never written drop out, which leaves
  // 39 and a dropped count of 2. The test against written.back() relies on record numbers rising
  // as records are written.
  for (int32_t r : large)
    if (r != written[3] && r <= written.back()) largeKept.push_back(r);
  const struct {
    const char* what;
    Recnos saved, kept;
  } cases[] = {
      {"small", {written[7], written[3], written[1]}, {written[7], written[1]}},
      {"large", large, largeKept},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto set = rsNewRSet(f.db(), "", std::make_unique<CRecSet>(Recnos(c.saved)), nullptr, nullptr);
    std::vector<uint8_t> data;
    ASSERT_EQ(set->EncodeSet(f.data().GetObjFile(OBJF_PRIVATE), data), ST_OK);
    TBOBJINFO info;
    info.name = c.what;
    info.flags = OBJF_PRIVATE;
    ASSERT_EQ(tbfSaveObject(f.header(), OBJ_SET, info, data), 0);
    int32_t dropped = -1;
    std::unique_ptr<CTBRSet> read = rsReadSet(f.db(), info, dropped);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getRecSet()->Recnos(), c.kept);
    EXPECT_EQ(dropped, static_cast<int32_t>(c.saved.size() - c.kept.size()));
  }
}

TEST(SavedSets, BodiesThatAreNotSetsAreRefused) {
  SearchFixture f;
  std::vector<uint8_t> good;
  CTBRSet(&f.db(), "q", std::make_unique<CRecSet>(Recnos{1, 300, 2}), nullptr)
      .EncodeSet(f.data().GetObjFile(OBJF_PUBLIC), good);
  // Each number is stored as its difference from the one before, sign folded into the lowest bit,
  // seven bits to a byte: 1 becomes 2 and takes one byte, +299 becomes 598 and -298 becomes 595,
  // two bytes each. The total is 12.
  ASSERT_EQ(good.size(), 2u + 5u + 1u + 2u + 2u);  // query, count and kept byte, 1, +299, -298
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
  };
  // The last number takes two bytes, so this cut ends the body in the middle of it.
  std::vector<uint8_t> cut(good.begin(), good.end() - 1);
  std::vector<uint8_t> extra = good;
  extra.push_back(0);
  // The count is four bytes, lowest first, and here claims 2147483647 records with no number
  // following.
  std::vector<uint8_t> huge = {'q', 0, 0xFF, 0xFF, 0xFF, 0x7F, 0};
  // Every byte of the number has its top bit set, which says that another byte follows.
  std::vector<uint8_t> runaway = {'q', 0, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::vector<uint8_t> negative = {'q', 0, 1, 0, 0, 0, 0, 3};  // a first number of -2
  const Case cases[] = {{"no terminator", {'q', 'u'}},   {"count cut short", {'q', 0, 1, 0}},
                        {"kept byte unknown", {'q', 0, 0, 0, 0, 0, 9}}, {"numbers cut short", cut},
                        {"bytes left over", extra},       {"count beyond the body", huge},
                        {"number never ends", runaway},   {"not a record number", negative}};
  for (const Case& c : cases) {
    TBOBJINFO info;
    info.name = c.what;
    info.flags = OBJF_PUBLIC;
    // Saving accepts the malformed body as it stands; it is refused only when read as a set.
    ASSERT_EQ(tbfSaveObject(f.header(), OBJ_SET, info, c.body), 0);
    int32_t dropped = 0;
    EXPECT_FALSE(rsReadSet(f.db(), info, dropped)) << c.what;
    EXPECT_EQ(f.db().ErrorDesc().errType, ERRT_INVALID) << c.what;
    // Cleared so that the next case is judged by its own error and not by this one.
    f.db().ErrorDesc().Clear();
  }
}

}  // namespace
