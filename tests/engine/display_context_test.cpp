// The display context: search hits found in one entry by the indexes'
// rules (words, truncation, folding, phrases, stop words, whole entries,
// numbers, "not" terms, fields with one index only), counted in
// characters; the rich-text helper.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/display.h"
#include "engine/query.h"
#include "engine/rich_text.h"
#include "engine/src/bytes16.h"
#include "engine/util.h"
#include "tests/engine/orders_fixture.h"
#include "tests/engine/search_fixture.h"

namespace {

using testing_support::SearchFixture;
using Hits = std::vector<DISPHIT>;

class DisplayContext : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { f = new SearchFixture; }
  static void TearDownTestSuite() {
    delete f;
    f = nullptr;
  }
  void TearDown() override { f->tb().ctx().engineOptions = CTrlEngineOptions(); }

  // The values a query searches in `field`.
  static std::vector<FLDSRCHVAL> ValuesOf(const std::string& query, const std::string& field) {
    std::unique_ptr<STATEMENT> statement = quParseQuery(f->db(), query, QP_EVALUATE);
    EXPECT_TRUE(statement) << query;
    return statement ? qGetFldSrchValList(*statement, f->Field(field), 0) : std::vector<FLDSRCHVAL>{};
  }

  // The hits of a query's values for `field` in the entry.
  static Hits Find(const std::string& query, const std::string& field, const std::string& entry) {
    CDispDCtx& d = f->db().DisplayContext();
    EXPECT_EQ(d.BindField(f->Field(field), 0), ST_OK);
    d.hitValues = ValuesOf(query, field);
    d.hlBuffer = entry;
    const size_t count = d.doFindHilites();
    EXPECT_EQ(count, d.hits.size());
    return d.hits;
  }

  static inline SearchFixture* f = nullptr;
};

constexpr uint16_t kWhole = kWholeEntryHit;

TEST_F(DisplayContext, FindsWhatTheQueryFoundInTheEntry) {
  struct Case {
    const char* query;
    const char* field;
    const char* entry;
    Hits hits;
  };
  const Case cases[] = {
      // Words, each place they stand.
      {"find (Title CT cats)", "Title", "Black cats and cats", {{6, 4}, {15, 4}}},
      {"find (Title CT dogs)", "Title", "Black cats", {}},
      // Case and accents are folded; offsets count characters.
      {"find (Title CT CAFE)", "Title", "Le caf\xC3\xA9 noir", {{3, 4}}},
      {"find (Title CT cats)", "Title", "\xF0\x9D\x84\x9E caf\xC3\xA9 cats", {{7, 4}}},
      // A truncated word marks each word that starts with it.
      {"find (Title CT cat*)", "Title", "Cats in the catalogue", {{0, 4}, {12, 9}}},
      // A phrase marks its words side by side, from the first to the last;
      // the stop word between them is passed over as the index does.
      {"find (Title CT \"black cats\")", "Title", "Big black cats; black dogs", {{4, 10}}},
      {"find (Title CT \"canals boats\")", "Title", "canals of boats", {{0, 15}}},
      {"find (Title CT black & cats)", "Title", "black cats", {{0, 5}, {6, 4}}},
      // An exact term equal to the whole entry: the entry is the hit.
      {"find (Title =\"Black Cats\")", "Title", "black cats", {{0, kWhole}}},
      {"find (Title =\"Black Cats\")", "Title", "black cats too", {}},
      {"find (Title =black*)", "Title", "Black Beauty", {{0, kWhole}}},
      {"find (Year =1990)", "Year", "1990.0", {{0, kWhole}}},
      // A word search in a field that files entries only looks for the entry.
      {"find (Code CT \"QX 7\")", "Code", "QX 7", {{0, kWhole}}},
      // An exact term in a field with words only looks for the phrase.
      {"find (Notes =\"white animals\")", "Notes", "black and white animals", {{10, 13}}},
      // Terms under "not" are not marked; nor are other fields' terms.
      {"find (Title CT cats) not (Title CT dogs)", "Title", "cats and dogs", {{0, 4}}},
      {"find (Title CT cats & !dogs)", "Title", "cats and dogs", {{0, 4}}},
      {"find (Author CT cats)", "Title", "cats", {}},
      // Ranges mark nothing.
      {"find (Year >1900)", "Year", "1950", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Find(c.query, c.field, c.entry), c.hits) << c.query << " in \"" << c.entry << '"';
}

TEST_F(DisplayContext, AccentsCountWhenTheUserSaysSo) {
  f->tb().ctx().engineOptions.accentInsensitive = 0;
  EXPECT_EQ(Find("find (Title CT cafe)", "Title", "caf\xC3\xA9 cafe"), (Hits{{5, 4}}));
  EXPECT_EQ(Find("find (Title =caf\xC3\xA9)", "Title", "cafe"), Hits{});
}

TEST_F(DisplayContext, AFieldItCannotBindFindsNothing) {
  CDispDCtx& d = f->db().DisplayContext();
  EXPECT_NE(d.BindField(999, 0), ST_OK);
  d.hitValues = {{"cats", 0}};
  d.hlBuffer = "cats";
  EXPECT_EQ(d.doFindHilites(), 0u);
  EXPECT_FALSE(f->db().ErrorDesc().Pending());
}

TEST_F(DisplayContext, ALinkedFieldIsFoundByItsOwnTextbasesIndexes) {
  // City@Publisher lies in the linked textbase "publishers" (field 3 there,
  // as the link field is field 3 of the orders).
  testing_support::OrdersFixture orders;
  ASSERT_TRUE(orders.Make());
  CDBCtx db;
  ASSERT_EQ(orders.OpenOrders(db), ST_OK);
  const uint16_t publisher = db.engPrimaryDBh()->FldNameToFldNo("Publisher");
  const std::string query = "find (City@Publisher CT york)";
  std::unique_ptr<STATEMENT> statement = quParseQuery(db, query, QP_EVALUATE);
  ASSERT_TRUE(statement);
  CDispDCtx& d = db.DisplayContext();
  ASSERT_EQ(d.BindField(3, publisher), ST_OK);
  EXPECT_EQ(d.field->name, "City");
  d.hitValues = qGetFldSrchValList(*statement, 3, publisher);
  d.hlBuffer = "New York";
  EXPECT_EQ(d.doFindHilites(), 1u);
  EXPECT_EQ(d.hits, (Hits{{4, 4}}));
  // A field the linked textbase does not have binds nothing, and leaves
  // no error.
  EXPECT_NE(d.BindField(99, publisher), ST_OK);
  EXPECT_EQ(d.doFindHilites(), 0u);
  EXPECT_FALSE(db.ErrorDesc().Pending());
  dbCloseTextbase(db);
}

// Entries of plain ASCII: joined words, stop words, numbers, capitals and
// punctuation between them.
std::vector<std::string> GeneratedEntries(std::mt19937& random, int count) {
  const char* const words[] = {"cats", "Cat", "CATALOGUE", "the", "of", "black", "Black.Cats", "pl_cats", "x86_64",
                               "o'hagan", "3.14", "cat's", "e.g.", "dogs", "THE", "blackcats", "_"};
  const char* const between[] = {" ", ", ", "-", ".", "_", "'", ";", "  ", ":"};
  const auto pick = [&](const auto& list) { return list[random() % std::size(list)]; };
  std::vector<std::string> entries;
  for (int n = 0; n < count; ++n) {
    std::string entry = pick(words);
    for (int k = random() % 6; k > 0; --k) entry += std::string(pick(between)) + pick(words);
    entries.push_back(entry);
  }
  return entries;
}

TEST_F(DisplayContext, PlainAsciiIsMarkedAsAnyTextIsAndItsPlacesAreFoundAhead) {
  // Generated entries of plain ASCII: joined words, stop words, numbers,
  // capitals and punctuation between them. The hits found in an entry are
  // those found when a word beyond ASCII follows it (the general way of
  // cutting and folding), and every entry with a hit holds one of the
  // places FindHitCandidates finds in the entries joined as a value.
  const char* const queries[] = {"find (Title CT cats)",         "find (Title CT cat*)",
                                 "find (Title CT \"black cats\")", "find (Title CT pl_cats)",
                                 "find (Title CT \"black the cats\")", "find (Title CT o'hagan & x86*)",
                                 "find (Title CT th*)",          "find (Title CT 3.14 | e.g)"};
  std::mt19937 random(25);
  CDispDCtx& d = f->db().DisplayContext();
  ASSERT_EQ(d.BindField(f->Field("Title"), 0), ST_OK);
  size_t found = 0;
  for (const char* query : queries) {
    d.hitValues = ValuesOf(query, "Title");
    const std::vector<std::string> entries = GeneratedEntries(random, 200);
    std::string value;
    for (const std::string& entry : entries) value += (value.empty() ? "" : "\x1F") + entry;
    std::vector<size_t> places;
    ASSERT_TRUE(d.FindHitCandidates(value, places)) << query;
    size_t start = 0;
    for (const std::string& entry : entries) {
      d.hlBuffer = entry;
      d.doFindHilites();
      const Hits ascii = d.hits;
      d.hlBuffer = entry + " \xC3\xA9";
      d.doFindHilites();
      EXPECT_EQ(ascii, d.hits) << query << " in \"" << entry << '"';
      if (!ascii.empty()) {
        ++found;
        EXPECT_TRUE(std::any_of(places.begin(), places.end(),
                                [&](size_t at) { return at >= start && at < start + entry.size(); }))
            << query << " in \"" << entry << '"';
      }
      start += entry.size() + 1;
    }
  }
  EXPECT_GT(found, 200u) << "the entries hold hits";
  // An exact term may be any entry; a run beyond ASCII is a place.
  std::vector<size_t> places;
  d.hitValues = {{"Black Cats", SVF_EXACT}};
  EXPECT_FALSE(d.FindHitCandidates("black cats", places));
  d.hitValues = {{"cats", 0}};
  ASSERT_TRUE(d.FindHitCandidates("dogs\x1F" "caf\xC3\xA9\xC3\xA9\x1F" "CATS", places));
  EXPECT_EQ(places, (std::vector<size_t>{8, 13}));
}

TEST_F(DisplayContext, HitsFoundFromTheirPlacesAreTheHitsOfTheEntry) {
  // FindHilitesAt, given the places FindHitCandidates found in a value,
  // finds in each entry exactly what doFindHilites finds there: generated
  // entries of plain ASCII (where single words are looked for only at
  // their places) and a few beyond ASCII, with ESC or with a word longer
  // than any the index files (where the general way is taken).
  const char* const queries[] = {"find (Title CT cats)",          "find (Title CT cat*)",
                                 "find (Title CT \"black cats\")", "find (Title CT pl_cats)",
                                 "find (Title CT the)",           "find (Title CT o'hagan & x86*)",
                                 "find (Title CT th*) or (Title CT 64)",
                                 "find (Title CT 3.14) or (Title CT e.g) or (Title CT caf\xC3\xA9)",
                                 "find (Title CT cats) not (Title CT dogs)"};
  std::mt19937 random(2525);
  std::vector<std::string> entries = GeneratedEntries(random, 300);
  entries.insert(entries.end(), {"Caf\xC3\xA9 cats", "cats\x1B" "cats", std::string(250, 'c') + "ats cats",
                                 "cats" + std::string(300, 'x'), "CATS.cats_cats", "", "c", "cat"});
  std::string value;
  for (const std::string& entry : entries) value += (value.empty() ? "" : "\x1F") + entry;
  CDispDCtx& d = f->db().DisplayContext();
  ASSERT_EQ(d.BindField(f->Field("Title"), 0), ST_OK);
  size_t found = 0;
  for (const char* query : queries) {
    d.hitValues = ValuesOf(query, "Title");
    std::vector<size_t> places;
    ASSERT_TRUE(d.FindHitCandidates(value, places)) << query;
    // No query here has two values starting with one word: each place once.
    EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end()) << query;
    size_t start = 0;
    for (const std::string& entry : entries) {
      std::vector<size_t> inEntry;
      for (size_t at : places)
        if (at >= start && at < start + entry.size()) inEntry.push_back(at - start);
      d.hlBuffer = entry;
      d.doFindHilites();
      const Hits expected = d.hits;
      d.hlBuffer.clear();
      EXPECT_EQ(d.FindHilitesAt(entry, inEntry), expected.size()) << query << " in \"" << entry << '"';
      EXPECT_EQ(d.hits, expected) << query << " in \"" << entry << '"';
      found += expected.size();
      start += entry.size() + 1;
    }
  }
  EXPECT_GT(found, 500u) << "the entries hold hits";
}

TEST_F(DisplayContext, PlacesAndControlBytesFoundInOnePassAreThoseOfTheSeparatePasses) {
  // FindHitCandidates with the control bytes answers what uFindBytesBelow
  // and FindHitCandidates answer one after the other: texts of plain
  // ASCII, control bytes and separators at the start, the end and in the
  // middle, runs beyond ASCII, the word in either case across the edges
  // of the blocks of 64 bytes and at the text's end, for each kind of
  // query (one word, truncated, a phrase, two words and an exact term,
  // which take the separate passes, a word beyond ASCII, stop words only).
  const char* const queries[] = {"find (Title CT cats)",          "find (Title CT cat*)",
                                 "find (Title CT \"black cats\")", "find (Title CT cats) or (Title CT dogs)",
                                 "find (Title CT caf\xC3\xA9)",   "find (Title CT the)",
                                 "find (Title CT c)"};
  const std::string filler = "a grey dog sat by the cat's basket, catching flies in the sun all day long.";
  std::vector<std::string> texts = {"", "cats", "CATS", "\x1F", "\x1F" "cats\x1F", "caf\xC3\xA9 cats\x1B\x1C\r\n\t"};
  for (size_t at = 0; at < 140; at += 3) {
    std::string text = filler + filler;
    text.replace(at, 4, at % 2 ? "CaTs" : "cats");
    texts.push_back(text);
    text[std::min(at + 9, text.size() - 1)] = '\x1F';
    text[text.size() - 1 - at % 64] = static_cast<char>(at % 0x20);
    texts.push_back(text);
    texts.push_back(text.substr(0, at + 4));                                  // the word at the end
    texts.push_back(text.substr(0, at) + "\xC3\xA9\xC3\xA9" + text.substr(at));  // a run beyond ASCII
  }
  texts.push_back(std::string(64, '\x01') + std::string(63, 'c') + "ats" + std::string(64, '\xC3') + "cats");
  std::string greek;  // beyond ASCII nearly throughout, a separator and the word among it
  for (int k = 0; k < 150; ++k) greek += k == 70 ? "\x1F" "cats " : k % 9 == 0 ? " " : "\xCE\xB1";
  texts.push_back(greek);
  CDispDCtx& d = f->db().DisplayContext();
  ASSERT_EQ(d.BindField(f->Field("Title"), 0), ST_OK);
  std::vector<std::pair<std::string, std::vector<FLDSRCHVAL>>> searches;
  for (const char* query : queries) searches.emplace_back(query, ValuesOf(query, "Title"));
  searches.emplace_back("exact", std::vector<FLDSRCHVAL>{{"Black Cats", SVF_EXACT}});
  // Both ways of the pass: 32 bytes at a time where the processor
  // allows, and 16.
  for (const bool wide : {true, false}) {
    engine::wideScans() = wide;
    for (const auto& [query, values] : searches) {
      d.hitValues = values;
      for (const std::string& text : texts) {
        std::vector<size_t> controls, places, separateControls, separatePlaces;
        bool ascii = false;
        const bool any = d.FindHitCandidates(text, places, controls, ascii);
        const bool separateAscii = uFindBytesBelow(text, 0x20, separateControls);
        EXPECT_EQ(any, d.FindHitCandidates(text, separatePlaces, separateAscii)) << query << " in \"" << text << '"';
        EXPECT_EQ(ascii, separateAscii) << text;
        EXPECT_EQ(controls, separateControls) << text;
        if (any) {
          EXPECT_EQ(places, separatePlaces) << query << " in \"" << text << '"';
        }
      }
    }
  }
  engine::wideScans() = true;
}

TEST_F(DisplayContext, RichTextHelperStripsToThePlainText) {
  EXPECT_EQ(CRichTextHelper::StripRTF("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}Caf\\'e9\\par society}"), "Caf\xC3\xA9 society");
  EXPECT_EQ(CRichTextHelper::StripRTF("not rich"), "not rich");
}

}  // namespace
