// Indexes: how entries file (strip rules and key order), the term and word
// indexes following writes, deletes and updates, deferred indexing and its
// posting, reindexing, and dropping a field's indexes.
#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/recset.h"
#include "engine/reindex.h"
#include "engine/strip.h"
#include "engine/textfile.h"
#include "engine/worker.h"
#include "engine/xlist.h"
#include "tests/engine/search_fixture.h"

namespace {

using testing_support::SearchFixture;
using Recnos = std::vector<int32_t>;

// Every entry of a browsing list, in order.
std::vector<std::string> wholeList(CDBHeader& header, int kind, uint16_t fno) {
  CXListScroll list;
  std::vector<std::string> out;
  // A failure comes back as a marker entry, not as an empty list, so a test that expects no
  // entries at all cannot pass on a list that failed to open.
  if (list.RedirectList(&header, kind, fno) != ST_OK || list.LoadFromStart() != ST_OK) return {"<no list>"};
  for (;;) {
    // Positions count from 0 and each window overlaps the one before, so an entry is taken only
    // when its position reaches the number already held. With ten entries taken (0 to 9) and a
    // window starting at 9, its first row (9 < 10) is skipped and its second (10) is added.
    for (int32_t i = 0; i < list.LoadedCount(); ++i)
      if (out.empty() || list.FirstPosition() + i >= static_cast<int32_t>(out.size())) out.push_back(list.Entry(i).text);
    // Tested after the copy, so the rows of the last window are taken before returning.
    if (list.State() & XLS_AT_END) return out;
    if (list.ScrollList(list.LoadedCount() - 1, 1) != ST_OK) return {"<scroll failed>"};
  }
}

// Stripping settles which characters count for filing. Case and accents stay in the stripped text,
// as the expected "Black cats and dogs" shows; it is the key comparison that sets them aside.
TEST(Filing, EntriesStripByTheirFieldsRules) {
  SearchFixture f;
  struct Case {
    const char* field;
    const char* entry;
    const char* filing;
  };
  // Some literals are split because a hex escape takes in every hex digit after it: "\xA0" "cats"
  // unsplit would swallow the c and the a. In the RTF smile, the signed values -10179 and -8704
  // are the 16-bit units D83D and DE00, which join into the one character U+1F600. The question
  // mark after each is the fallback for readers without Unicode and must not reach the result.
  const Case cases[] = {
      {"Title", "The Age of Canals", "Age of Canals"},
      {"Title", "Theatre Royal", "Theatre Royal"},          // an article only before a blank
      {"Title", "The", "The"},                              // nothing would be left
      {"Title", "L\xE2\x80\x99\xC3\x89tranger", "\xC3\x89tranger"},  // an elided article
      {"Title", "  Black\xC2\xA0" "cats \r\n and  dogs ", "Black cats and dogs"},
      {"Title", "a\x1B" "@0000000000000000000000\x1C" "b", "ab"},  // formatting sequences are not text
      {"Shelf", "SC 823.8 STE", "SC823.8STE"},             // letter by letter
      {"Summary", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 Caf\\'e9 \\b au\\b0  lait\\par Paris}", "Caf\xC3\xA9 au lait Paris"},
      {"Summary", "{\\rtf1 smile \\u-10179?\\u-8704?\\par}", "smile \xF0\x9F\x98\x80"},  // a surrogate pair
      {"Year", " 1886 ", "1886"},
  };
  for (const Case& c : cases) {
    const FLDDEF& field = *f.header().Field(f.Field(c.field));
    STRIPSPEC strip;
    // The rules come from the field's own type and index flags in the fixture's textbase, so
    // changing a field there can change what these cases expect.
    strip.setStrip(&f.header(), field.type, field.indexFlags);
    EXPECT_EQ(uStripStr(strip, c.entry), c.filing) << c.field << ": " << c.entry;
  }
}

// The comparison answers 1, 2 or 3, not a negative, zero or positive number, so a result must
// never be tested for its sign. Rows that repeat a pair with other flags isolate one bit: 0x10
// makes digits count by value, and 0x02 files word by word.
TEST(Filing, KeysOrderAndMatchByTypeAndFlags) {
  CTX ctx;
  // The date rows need a locale that puts the day first. Under en_GB "05/03/2024" is 5 March and
  // equals 2024-03-05; read month first it would be 3 May, and the pair would no longer be the
  // same term.
  ctx.SetLocale("en_GB");
  struct Case {
    const char* a;
    const char* b;
    uint16_t flags;
    uint8_t type;
    int expected;  // 1 a first, 2 the same term, 3 b first
  };
  const Case cases[] = {
      {"Part 9", "Part 10", 0x13, FT_TEXT, 1},      // digits by value
      {"Part 9", "Part 10", 0x03, FT_TEXT, 3},      // digits as characters
      {"\xC3\x89mile", "EMILE", 0x03, FT_TEXT, 2},  // case and accents aside
      {"New York", "Newark", 0x03, FT_TEXT, 1},     // word by word: the blank first
      {"New York", "Newark", 0x01, FT_TEXT, 3},     // letter by letter
      {"9", "10", 0x13, FT_NUMBER, 1},
      {"1e3", "1000", 0x13, FT_NUMBER, 2},
      {"-2", "1", 0x13, FT_NUMBER, 1},
      {"c. 1850", "1850", 0x13, FT_NUMBER, 3},      // a text after every number
      {"2024-03-05", "05/03/2024", 0x13, FT_DATE, 2},
      {"1999-12-31", "01/01/2000", 0x13, FT_DATE, 1},
      {"2024-03-05 10:00:00", "2024-03-05", 0x13, FT_AUTO_DATE, 2},  // the same day
  };
  for (const Case& c : cases)
    EXPECT_EQ(idxKeyComp(ctx, c.a, c.b, 1, c.flags, c.type, 0), c.expected) << c.a << " / " << c.b;
}

TEST(Indexes, FollowWritesUpdatesAndDeletes) {
  SearchFixture f;
  // The character 0x1F separates the entries of one field, so this record has two authors, each
  // filed as a term of its own.
  const int32_t r1 = f.Write({{"Title", "The Age of Canals"},
                              {"Author", "Hatherley, Stanley\x1F" "Bront\xC3\xAB, Emily"},
                              {"Year", "1886"},
                              {"Acquired", "16/05/1948"},
                              {"Notes", "Canals of England and Wales"}});
  // The same author and year as in the first record, written in other forms: lower case, and
  // 1886.0 for 1886. Both must join the existing terms, so the searches below expect the two
  // records under one term.
  const int32_t r2 = f.Write({{"Title", "Age of Steam"}, {"Author", "bront\xC3\xAB, emily"}, {"Year", "1886.0"},
                              {"Acquired", "2000-02-29"}});
  // The searched term is stripped like an entry, so it finds the record with or without its
  // leading article.
  EXPECT_EQ(f.Exact("Title", "age of canals"), Recnos({r1}));
  EXPECT_EQ(f.Exact("Title", "The Age of Canals"), Recnos({r1}));
  EXPECT_EQ(f.Exact("Author", "BRONTE, EMILY"), Recnos({r1, r2}));
  EXPECT_EQ(f.Exact("Year", "1886"), Recnos({r1, r2}));
  EXPECT_EQ(f.Exact("Acquired", "1948-05-16"), Recnos({r1}));
  EXPECT_EQ(f.Exact("Acquired", "29/02/2000"), Recnos({r2}));
  // Words are listed in lower case and in order; "of" and "and" from the note are left out of the
  // index.
  EXPECT_EQ(wholeList(f.header(), XLIST_WORDS, f.Field("Notes")), std::vector<std::string>({"canals", "england", "wales"}));

  // Given a record number, the write changes that record and leaves the fields it doesn't name
  // alone: the year 1886 is still found for it further down.
  f.Write({{"Author", "Tran, Mai"}, {"Notes", "Wales only"}}, r1);
  // Only the first record leaves this term. The term itself stays, because the second record still
  // has it.
  EXPECT_EQ(f.Exact("Author", "Bronte, Emily"), Recnos({r2}));
  EXPECT_EQ(f.Exact("Author", "Tran, Mai"), Recnos({r1}));
  EXPECT_EQ(wholeList(f.header(), XLIST_WORDS, f.Field("Notes")), std::vector<std::string>({"only", "wales"}));
  // A word in several entries is listed once and leaves with the last of them.
  f.Write({{"Notes", "Wales only\x1F" "only the coast\x1F" "coast"}}, r1);
  EXPECT_EQ(wholeList(f.header(), XLIST_WORDS, f.Field("Notes")), std::vector<std::string>({"coast", "only", "wales"}));
  f.Write({{"Notes", "the coast"}}, r1);
  EXPECT_EQ(wholeList(f.header(), XLIST_WORDS, f.Field("Notes")), std::vector<std::string>({"coast"}));

  ASSERT_EQ(f.data().DeleteRecord(r2, DEL_IMMEDIATE), ST_OK);
  EXPECT_EQ(f.Exact("Year", "1886"), Recnos({r1}));
  // The deleted record was the last one under the Brontë term, so the term goes from the list and
  // not just the record from the term.
  EXPECT_EQ(wholeList(f.header(), XLIST_TERMS, f.Field("Author")), std::vector<std::string>({"Tran, Mai"}));

  // With accents counting, the accents of a term must agree too.
  f.Write({{"Author", "Bront\xC3\xAB, Emily"}}, r1);
  // Switched after the write and with no reindexing, so the option must act when terms are
  // compared at search time. Case is still set aside, as the last search shows.
  f.tb().ctx().engineOptions.accentInsensitive = 0;
  EXPECT_EQ(f.Exact("Author", "Bronte, Emily"), Recnos());
  EXPECT_EQ(f.Exact("Author", "bront\xC3\xAB, EMILY"), Recnos({r1}));
}

TEST(Indexes, TermListsShowTheTextsOfTheEntries) {
  SearchFixture f;
  const int32_t canals = f.Write({{"Title", "The  Age of Canals "}, {"Author", "Hatherley, Stanley\x1F" "Bront\xC3\xAB, Emily"}});
  const int32_t steam = f.Write({{"Title", "Age of Steam"}});
  // Order comes from the filing text and display from the entry: "The Age of Canals" stands first
  // because it files as "Age of Canals", yet it is shown with its article.
  const std::vector<std::string> titles{"The Age of Canals", "Age of Steam"};  // blanks tidied
  EXPECT_EQ(wholeList(f.header(), XLIST_TERMS, f.Field("Title")), titles);
  EXPECT_EQ(wholeList(f.header(), XLIST_TERMS, f.Field("Author")),
            std::vector<std::string>({"Bront\xC3\xAB, Emily", "Hatherley, Stanley"}));
  // While an update waits the list shows what the index holds.
  ASSERT_EQ(f.data().setUpdateSetting(UPD_DEFERRED), ST_OK);
  f.Write({{"Title", "Zebras"}}, steam);
  f.Write({{"Author", "Tran, Mai"}}, canals);
  EXPECT_EQ(wholeList(f.header(), XLIST_TERMS, f.Field("Title")), titles);
  EXPECT_EQ(wholeList(f.header(), XLIST_TERMS, f.Field("Author")),
            std::vector<std::string>({"Bront\xC3\xAB, Emily", "Hatherley, Stanley"}));
  ASSERT_EQ(rdxPostDeferredUpdates(f.header(), nullptr), ST_OK);
  EXPECT_EQ(wholeList(f.header(), XLIST_TERMS, f.Field("Title")),
            std::vector<std::string>({"The Age of Canals", "Zebras"}));
  EXPECT_EQ(wholeList(f.header(), XLIST_TERMS, f.Field("Author")), std::vector<std::string>({"Tran, Mai"}));
  // A row that keeps its text (as every row did before version 4) shows it.
  testing_support::StoreRow(f.tb().path("search"), "UPDATE term_keys SET display = 'Tran, Mai (kept)' WHERE display = ''");
  // A text stored in the row takes precedence over the one the list would otherwise show, "Tran,
  // Mai".
  EXPECT_EQ(wholeList(f.header(), XLIST_TERMS, f.Field("Author")), std::vector<std::string>({"Tran, Mai (kept)"}));
}

TEST(Indexes, DeferredUpdatesWaitUntilPosted) {
  SearchFixture f;
  // Written before updates are deferred, so its title and the word "river" are in the index from
  // the start.
  const int32_t r1 = f.Write({{"Title", "Kept Title"}, {"Notes", "river"}});
  ASSERT_EQ(f.data().setUpdateSetting(UPD_DEFERRED), ST_OK);
  const int32_t r2 = f.Write({{"Title", "Deferred Title"}});
  // A second write while the first still waits. Posting must index only the latest text, so
  // "Deferred Title" is never found.
  f.Write({{"Title", "Deferred Again"}}, r2);
  ASSERT_EQ(f.data().DeleteRecord(r1, DEL_BY_MODE), ST_OK);
  EXPECT_TRUE(f.db().TestState(COND_DEFERRED_PENDING));
  EXPECT_EQ(f.Exact("Title", "Deferred Again"), Recnos());
  EXPECT_EQ(f.Exact("Title", "Kept Title"), Recnos());  // deleted, though still indexed
  // The set is built from record numbers, not from a search, since a search finds neither record
  // at this point.
  CTBRSet set(&f.db(), "", std::make_unique<CRecSet>(Recnos{r1, r2}), nullptr);
  // Two records wait, one deleted and one written; the two writes to the same record count once.
  EXPECT_EQ(set.countPendingUpdates(), 2);

  // An immediate write to a waiting record first posts what waits.
  const int32_t r3 = f.Write({{"Title", "One"}});
  ASSERT_EQ(f.data().setUpdateSetting(UPD_SHARED), ST_OK);
  f.Write({{"Title", "Two"}}, r3);
  EXPECT_EQ(f.Exact("Title", "One"), Recnos());
  EXPECT_EQ(f.Exact("Title", "Two"), Recnos({r3}));

  WORKSTATUS status;
  ASSERT_EQ(rdxPostDeferredUpdates(f.header(), &status), ST_OK);
  EXPECT_FLOAT_EQ(status.fraction.load(), 1.0f);
  EXPECT_FALSE(f.db().TestState(COND_DEFERRED_PENDING));
  EXPECT_EQ(f.Exact("Title", "Deferred Again"), Recnos({r2}));
  EXPECT_EQ(f.Exact("Title", "Deferred Title"), Recnos());
  uint8_t st = 0;
  ASSERT_EQ(f.data().GetRecordStatus(r1, st), ST_OK);
  EXPECT_EQ(st, RS_DELETED);
  // The deleted record held the only note, so posting its deletion empties the word list.
  EXPECT_EQ(wholeList(f.header(), XLIST_WORDS, f.Field("Notes")), std::vector<std::string>());
  // The set was made before the posting, so its count follows the records' present state and is
  // not fixed when the set is built.
  EXPECT_EQ(set.countPendingUpdates(), 0);
}

TEST(Indexes, ReindexRebuildsWhatWritesBuilt) {
  SearchFixture f;
  // The remainders fix how often terms repeat: 13 titles, 7 authors and 3 editors over 40 records.
  // The author field therefore has 7 + 3 = 10 terms, the size checked below.
  for (int i = 0; i < 40; ++i)
    f.Write({{"Title", "Volume " + std::to_string(i % 13)},
             {"Author", "Author " + std::to_string(i % 7) + "\x1F" "Editor " + std::to_string(i % 3)},
             {"Notes", "note " + std::to_string(i) + " canal river"}});
  const uint16_t title = f.Field("Title"), author = f.Field("Author"), notes = f.Field("Notes");
  // These lists, built by the writes alone, are the yardstick for each rebuild below, so they must
  // be read before the first one.
  const auto terms = wholeList(f.header(), XLIST_TERMS, author);
  const auto titleWords = wholeList(f.header(), XLIST_WORDS, title);
  const auto noteWords = wholeList(f.header(), XLIST_WORDS, notes);
  ASSERT_EQ(terms.size(), 10u);

  // A stopped reindex changes nothing.
  WORKSTATUS stop;
  // Set before the call, so the reindex meets the stop request as it starts; it answers ST_END,
  // not an error.
  stop.state = WS_STOP;
  EXPECT_EQ(rdxReindexTextbase(f.header(), 0, RDX_ALL, &stop), ST_END);
  EXPECT_EQ(wholeList(f.header(), XLIST_TERMS, author), terms);

  WORKSTATUS status;
  ASSERT_EQ(rdxReindexTextbase(f.header(), 0, RDX_ALL, &status), ST_OK);
  EXPECT_FLOAT_EQ(status.fraction.load(), 1.0f);
  EXPECT_EQ(wholeList(f.header(), XLIST_TERMS, author), terms);
  EXPECT_EQ(wholeList(f.header(), XLIST_WORDS, title), titleWords);
  EXPECT_EQ(wholeList(f.header(), XLIST_WORDS, notes), noteWords);
  // Checks the records under a term, which the lists of texts don't show. Editor 2 belongs to i =
  // 2, 5, ... 38, which makes 13 records.
  EXPECT_EQ(f.Exact("Author", "editor 2").size(), 13u);

  // One field's terms alone: that field rebuilt, the others left as they were.
  const auto titleTerms = wholeList(f.header(), XLIST_TERMS, title);
  WORKSTATUS oneField;
  ASSERT_EQ(rdxReindexTextbase(f.header(), author, RDX_TERMS, &oneField), ST_OK);
  EXPECT_EQ(wholeList(f.header(), XLIST_TERMS, author), terms);
  EXPECT_EQ(wholeList(f.header(), XLIST_TERMS, title), titleTerms);
  EXPECT_EQ(wholeList(f.header(), XLIST_WORDS, notes), noteWords);
  EXPECT_EQ(f.Exact("Author", "editor 2").size(), 13u);
  EXPECT_FLOAT_EQ(oneField.fraction.load(), 1.0f);
  WORKSTATUS stopOneField;
  stopOneField.state = WS_STOP;
  EXPECT_EQ(rdxReindexTextbase(f.header(), author, RDX_TERMS, &stopOneField), ST_END);
  EXPECT_EQ(wholeList(f.header(), XLIST_TERMS, author), terms);

  // Dropping a field's word index, then its data.
  ASSERT_EQ(f.data().removeTextbaseIndex(notes, CFVDatabase::INDEX_WORDS), ST_OK);
  // Loaded step by step, because a field without a word index must still open and load as an empty
  // list and not fail.
  CXlist list;
  ASSERT_EQ(list.RedirectList(&f.header(), XLIST_WORDS, notes), ST_OK);
  ASSERT_EQ(list.LoadFromStart(), ST_OK);
  EXPECT_EQ(list.LoadedCount(), 0);
  EXPECT_EQ(wholeList(f.header(), XLIST_WORDS, title), titleWords);
  ASSERT_EQ(f.data().removeTextbaseField(author), ST_OK);
  // The field's terms must go together with its data, or a search would still find records by
  // values they no longer hold.
  EXPECT_EQ(f.Exact("Author", "editor 2"), Recnos());
  EXPECT_EQ(testing_support::TextbaseFixture::Value(f.db(), 1, "Author"), "");
  // The whole word index still reads back consistently after the drops.
  ASSERT_EQ(rdxReindexTextbase(f.header(), 0, RDX_ALL, nullptr), ST_OK);
  EXPECT_EQ(wholeList(f.header(), XLIST_WORDS, title), titleWords);
}

}  // namespace
