// Browsing lists over large term and word lists: loading from the start,
// the end and around a text, scrolling both ways, positions and counts,
// estimates for a scroll-bar position, the saved-set list and the dump.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/files.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "engine/xlist.h"
#include "tests/engine/search_fixture.h"

namespace {

using testing_support::SearchFixture;

constexpr int kTerms = 1500;

std::string padded(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "w%04d", n);
  return buf;
}

class LargeLists : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    f = new SearchFixture;
    // "Item 1" ... "Item 1500" file by the value of their digits; each
    // record's note holds its own word and a word all records share.
    for (int i = 1; i <= kTerms; ++i)
      f->Write({{"Shelf", "Item " + std::to_string(i)}, {"Notes", padded(i) + " shared"}});
  }
  static void TearDownTestSuite() {
    delete f;
    f = nullptr;
  }
  static SearchFixture* f;

  // Checks that every loaded entry is the one its position names.
  static void ExpectInPlace(const CXlist& list) {
    for (int32_t i = 0; i < list.LoadedCount(); ++i)
      ASSERT_EQ(list.Entry(i).text, "Item " + std::to_string(list.FirstPosition() + i + 1)) << i;
  }
};
SearchFixture* LargeLists::f = nullptr;

TEST_F(LargeLists, TermListLoadsScrollsAndFinds) {
  CXListScroll list;
  ASSERT_EQ(list.RedirectList(&f->header(), XLIST_TERMS, f->Field("Shelf")), ST_OK);
  ASSERT_EQ(list.LoadFromStart(), ST_OK);
  EXPECT_EQ(list.LoadedCount(), CXlist::kLoadSize);
  EXPECT_EQ(list.State(), XLS_AT_START);
  EXPECT_EQ(list.WholeCount(), kTerms);
  EXPECT_EQ(list.Entry(0).number, 1);
  ExpectInPlace(list);

  // Down to the end, a load at a time, each keeping the entry it started at.
  int loads = 0;
  while (!(list.State() & XLS_AT_END)) {
    const int32_t last = list.LoadedCount() - 1;
    const std::string text = list.Entry(last).text;
    ASSERT_EQ(list.ScrollList(last, 1), ST_OK);
    ASSERT_GE(list.FindEntryByStg(text), 0);
    ExpectInPlace(list);
    ASSERT_LT(++loads, 20);
  }
  EXPECT_EQ(list.Entry(list.LoadedCount() - 1).text, "Item 1500");

  ASSERT_EQ(list.LoadEnd(), ST_OK);
  EXPECT_EQ(list.State(), XLS_AT_END);
  EXPECT_EQ(list.FirstPosition(), kTerms - CXlist::kLoadSize);
  ExpectInPlace(list);

  ASSERT_EQ(list.LoadAround("item 700"), ST_OK);
  int32_t at = list.FindEntryByStgEx("item 700", false);
  ASSERT_GE(at, 0);
  EXPECT_EQ(list.FirstPosition() + at, 699);
  EXPECT_EQ(list.Entry(list.FindEntryByStgEx("Item 700a", false)).text, "Item 701");  // the next that follows
  ExpectInPlace(list);
  ASSERT_EQ(list.ScrollList(at, 0), ST_OK);
  EXPECT_GE(list.FindEntryByStg("Item 700"), 0);
  ExpectInPlace(list);

  std::string text;
  ASSERT_TRUE(list.GetEstKeyString(1000, text));
  EXPECT_EQ(text, "Item 1001");
  EXPECT_FALSE(list.GetEstKeyString(kTerms, text));
  EXPECT_TRUE(list.EntryInList("ITEM 42"));
  EXPECT_FALSE(list.EntryInList("Item 4200"));
}

TEST_F(LargeLists, WordListCountsEntriesPerWord) {
  CXListScroll list;
  ASSERT_EQ(list.RedirectList(&f->header(), XLIST_WORDS, f->Field("Notes")), ST_OK);
  ASSERT_EQ(list.LoadAround("W0750"), ST_OK);
  const int32_t at = list.FindEntryByStgEx("w0750", false);
  ASSERT_GE(at, 0);
  EXPECT_EQ(list.Entry(at).text, "w0750");
  EXPECT_EQ(list.Entry(at).number, 1);
  EXPECT_EQ(list.FirstPosition() + at, 750);  // after "shared" and w0001 to w0749
  ASSERT_EQ(list.LoadEnd(), ST_OK);
  EXPECT_EQ(list.WholeCount(), kTerms + 1);
  EXPECT_EQ(list.Entry(list.LoadedCount() - 1).text, "w1500");  // "shared" sorts before "w"
  ASSERT_EQ(list.LoadAround("shared"), ST_OK);
  EXPECT_EQ(list.Entry(list.FindEntryByStg("shared")).number, kTerms);
}

TEST_F(LargeLists, DumpWritesTheWholeList) {
  CXListScroll list;
  ASSERT_EQ(list.RedirectList(&f->header(), XLIST_TERMS, f->Field("Shelf")), ST_OK);
  const std::string path = f->tb().dir().file("list.txt");
  tagTFILE* file = tFileOpen(f->tb().ctx(), path, TFO_CREATE);
  ASSERT_TRUE(file);
  ASSERT_EQ(list.DumpList(file, 0x21, 1), ST_OK);
  ASSERT_EQ(tclose(file), ST_OK);
  const std::string text = testing_support::readFile(path);
  EXPECT_EQ(text.substr(0, 26), "Item 1  [1]\r\nItem 2  [1]\r\n");
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, static_cast<size_t>(kTerms));
}

// More distinct words than the writer keeps in memory as listed: each is
// listed once, and a word met again after that is not listed twice.
TEST(Lists, AWordListLargerThanTheWriterKeepsListsEachWordOnce) {
  SearchFixture f;
  constexpr int kRecords = 24, kWordsEach = 1000;  // 24,000 distinct words
  auto words = [](int from, int to) {
    std::string text;
    for (int n = from; n < to; ++n) text += "x" + std::to_string(100000 + n) + " ";
    return text;
  };
  for (int r = 0; r < kRecords; ++r) f.Write({{"Notes", words(r * kWordsEach, (r + 1) * kWordsEach)}});
  ASSERT_GT(f.Write({{"Notes", words(23000, 23500)}}), 0);  // the last ones met, again
  CXListScroll list;
  ASSERT_EQ(list.RedirectList(&f.header(), XLIST_WORDS, f.Field("Notes")), ST_OK);
  ASSERT_EQ(list.LoadEnd(), ST_OK);
  EXPECT_EQ(list.WholeCount(), kRecords * kWordsEach);
  EXPECT_EQ(list.Entry(list.LoadedCount() - 1).text, "x123999");
  ASSERT_EQ(list.LoadAround("x123100"), ST_OK);
  EXPECT_EQ(list.Entry(list.FindEntryByStg("x123100")).number, 2);
}

TEST(Lists, SavedSetsAndListsThatAreNotThere) {
  SearchFixture f;
  // The counts come from the sets' bodies.
  const struct {
    const char* name;
    std::vector<int32_t> recnos;
  } sets[] = {{"Monthly", {1, 2, 3}}, {"Annual", {200, 300}}};
  for (const auto& saved : sets) {
    CTBRSet set(&f.db(), "find (Year =1900)", std::make_unique<CRecSet>(saved.recnos), nullptr);
    std::vector<uint8_t> data;
    ASSERT_EQ(set.EncodeSet(f.data().GetObjFile(OBJF_PUBLIC), data), ST_OK);
    TBOBJINFO info;
    info.name = saved.name;
    info.flags = OBJF_PUBLIC;
    ASSERT_EQ(tbfSaveObject(f.header(), OBJ_SET, info, data), 0);
  }
  CXListScroll list;
  ASSERT_EQ(list.RedirectList(&f.header(), XLIST_SETS, 0), ST_OK);
  ASSERT_EQ(list.LoadFromStart(), ST_OK);
  EXPECT_EQ(list.State() & XLS_WHOLE, XLS_WHOLE);
  ASSERT_EQ(list.LoadedCount(), 2);
  EXPECT_EQ(list.Entry(0).text, "Annual");
  EXPECT_EQ(list.Entry(0).number, 2);
  EXPECT_EQ(list.Entry(1).number, 3);
  EXPECT_TRUE(list.EntryInList("monthly"));

  // A list of a field that is not there, or a field without the index.
  EXPECT_EQ(list.RedirectList(&f.header(), XLIST_VALIDATION, 99), ST_FAIL);
  EXPECT_EQ(f.db().ErrorDesc().stringId, 16480);
  f.db().ErrorDesc().Clear();
  EXPECT_EQ(list.RedirectList(&f.header(), XLIST_WORDS, f.Field("Year")), ST_FAIL);
  EXPECT_EQ(list.RedirectList(nullptr, XLIST_NONE, 0), ST_OK);
}

}  // namespace
