// Saved sets on a real textbase: the set text file written and read back
// into another textbase, the lines that stop a reading, the description
// text, and a deletion another session refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/files.h"
#include "engine/objects.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/textfile.h"
#include "tests/textbase/query_fixture.h"
#include "textbase/sets/saved_sets.h"
#include "textbase/sets/set_file.h"

namespace {

using namespace testing_support;

// The tests share one QueryFixture: Save puts sets into its textbase, and WriteFile and ReadFile
// handle text files in its folder. The listing helpers take a header, so they serve whichever
// textbase a test has open.
class SetFile : public ::testing::Test {
 protected:
  // The reserved names that an import must refuse. The case "Basic record FORM" depends on entry 1
  // and on a comparison that ignores letter case.
  void SetUp() override {
    f.app().stdObjectNames[1] = "Basic Record Form";
    f.app().stdObjectNames[3] = "Basic Report Form";
    f.app().stdObjectNames[4] = "Basic Query Screen";
    f.app().stdObjectNames[5] = "<none>";
  }

  // Saves the records of `query` as a set of the textbase.
  TBOBJINFO Save(CDBCtx& db, const std::string& name, const std::string& query, const std::string& description,
                 uint16_t owner = OBJF_PRIVATE) {
    std::unique_ptr<STATEMENT> statement;
    // Starts as a default record set, so a query that does not parse, or whose run gives no
    // result, still yields a set that can be saved.
    std::unique_ptr<CRecSet> records = std::make_unique<CRecSet>();
    if (auto parsed = quParseQuery(db, query, QP_EVALUATE)) {
      CQEvalCtx run(&db, parsed.get());
      quDoQuery(&run);
      if (run.result) records = std::move(run.result);
    }
    // Whatever parsing or running the query left pending is dropped here, because tests later read
    // ErrorDesc() to see what the import itself reported.
    db.ErrorDesc().Clear();
    auto set = rsNewRSet(db, query, std::move(records), nullptr, nullptr);
    TBOBJINFO info;
    info.name = name;
    info.description = description;
    info.flags = owner;
    std::vector<uint8_t> data;
    // The owner flag picks the object file for the encoding and also stands in info.flags for the
    // save, so both steps must use the same value.
    EXPECT_EQ(set->EncodeSet(db.engPrimaryDBh()->Database().GetObjFile(owner), data), ST_OK);
    // The records were moved into the set above, so the count is read through the set, before info
    // goes to tbfSaveObject.
    info.recordCount = static_cast<uint32_t>(set->getRecSet()->getSetCount());
    EXPECT_EQ(tbfSaveObject(*db.engPrimaryDBh(), OBJ_SET, info, data), 0) << name;
    return info;
  }

  // Lists private and public sets together; the description test relies on getting one of each.
  static std::vector<TBOBJINFO> Sets(CDBHeader& header) {
    TBSELOBJ list;
    list.kind = OBJ_SET;
    tbfGetSelectableObjects(header, list, SELOBJ_ALL);
    return list.entries;
  }
  static std::vector<std::string> Names(CDBHeader& header) {
    std::vector<std::string> names;
    for (const TBOBJINFO& set : Sets(header)) names.push_back(set.name);
    return names;
  }
  // Sets returns a vector of its own, so deleting objects does not disturb the loop over it.
  static void DeleteAll(CDBHeader& header) {
    for (const TBOBJINFO& set : Sets(header)) tbfDeleteObject(header, OBJ_SET, set);
  }

  // Binary mode keeps each \r\n as written. The temporary stream closes at the end of its
  // statement, so the file is complete before its path is returned.
  std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = f.tb().dir().file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Reads bytes unchanged, so expected texts must spell out \r\n. A file that cannot be opened
  // reads as an empty string.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  QueryFixture f;
};

TEST_F(SetFile, ExportedSetsComeBackInAnotherTextbaseUnderUniqueNames) {
  const TBOBJINFO cats = Save(f.db(), "Cats", "find (Title CT cats)", "The cats of the catalogue");
  // The second set covers what the first does not: a query that runs over two lines and an empty
  // description.
  const TBOBJINFO smith = Save(f.db(), "Smith", "find (Author =Smith)\r\n or (Title CT dogs)", "");
  const std::string path = f.tb().dir().file("sets.txt");
  tagTFILE* out = tFileOpen(f.app(), path, TFO_CREATE);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(txtfInitOutput(out, TextFileEncodingOption::eDefault, TXTBOM_UNICODE), ST_OK);
  for (const TBOBJINFO& set : {cats, smith}) {
    ASSERT_EQ(docExportSetToFile(f.header(), set, out), 0);
    // Adds a line end after each exported set. In the import's format a blank line ends a query,
    // but a second one in a row stops the reading as a line without a key.
    txtfPutS("\r\n", out);
  }
  // A set that is not in the textbase gives -1, and the two names counted by the import below show
  // that it added no name to the open file.
  TBOBJINFO missing;
  missing.name = "Missing";
  missing.flags = OBJF_PRIVATE;
  EXPECT_EQ(docExportSetToFile(f.header(), missing, out), -1);
  ASSERT_EQ(tclose(out), ST_OK);

  CDBCtx pubs;
  ASSERT_EQ(f.tb().Open(pubs, 0, "pubs", {}, &f.app()), ST_OK);
  CDBHeader& other = *pubs.engPrimaryDBh();
  // Takes the name Cats in the target beforehand, with the same owner as the import, so the
  // imported set has to become "Cats (2)" and this one must stay unchanged.
  Save(pubs, "Cats", "find (Name CT acme)", "Already there", OBJF_PUBLIC);
  uint16_t names = 0;
  EXPECT_EQ(docImportSetsFromFile(other, path, OBJF_PUBLIC, names), 2);
  EXPECT_EQ(names, 2);
  EXPECT_FALSE(pubs.ErrorDesc().Pending());
  struct Expected {
    const char* name;
    uint16_t owner;
    const char* description;
    const char* query;
  };
  // Both sets were exported as private ones, Save's default, yet are looked up as public: the
  // owner comes from the import call and not from the file.
  for (const Expected& e : {Expected{"Cats (2)", OBJF_PUBLIC, "The cats of the catalogue", "find (Title CT cats)"},
                            Expected{"Smith", OBJF_PUBLIC, "", "find (Author =Smith)\r\n or (Title CT dogs)"},
                            Expected{"Cats", OBJF_PUBLIC, "Already there", "find (Name CT acme)"}}) {
    TBOBJINFO info;
    info.name = e.name;
    info.flags = e.owner;
    const std::optional<STOREDSET> stored = docReadStoredSet(other, info);
    ASSERT_TRUE(stored) << e.name;
    EXPECT_EQ(stored->info.description, e.description) << e.name;
    EXPECT_EQ(stored->query, e.query) << e.name;
    // Imported sets hold a count of 0, although Cats finds 2 records in the textbase it came from.
    // The set saved directly has a count of its own and is left out.
    if (std::string(e.name) != "Cats") {
      EXPECT_EQ(stored->count, 0u) << e.name;
    }
  }
  dbCloseTextbase(pubs);
}

TEST_F(SetFile, ReadingStopsAtTheFirstLineItCannotUse) {
  struct Case {
    const char* what;
    const char* file;
    std::vector<std::string> stored;
    // Counts the sname lines met, including a refused or empty one, so it can exceed the number of
    // sets stored.
    uint16_t names;
    uint16_t error;  // left pending, severity 2; 0 none
  };
  // Nothing is rolled back: A stays stored in each case that has it. With "A{b" the bad name is
  // counted before it is refused, giving 2 names and 1 set; after foo=bar the line sname=B is
  // never reached, giving 1.
  const Case cases[] = {
      {"a reserved name in another letter case",
       "sname=A\r\nquery=\r\nq1\r\n\r\nsname=Basic record FORM\r\nquery=\r\nq2\r\n", {"A"}, 2, 16640},
      {"a brace in a name", "sname=A\r\nquery=\r\nq1\r\n\r\nsname=A{b\r\nquery=\r\nq2\r\n", {"A"}, 2, 16555},
      {"an unknown key", "sname=A\r\nfoo=bar\r\nsname=B\r\n", {"A"}, 1, 16599},
      {"a line without a key", "sname=A\r\nquery=\r\nq1\r\n\r\n\r\nsname=B\r\n", {"A"}, 1, 16599},
      {"a blank before the key", "sname=A\r\n sname=B\r\n", {"A"}, 1, 16599},
      {"an empty name: the set read after it is not stored",
       "sname=A\r\nquery=\r\nq1\r\n\r\nsname=\r\nsdesc=d\r\nquery=\r\nq2\r\n", {"A"}, 2, 0},
      {"an empty file", "", {}, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string path = WriteFile("import.txt", c.file);
    // A value no case expects, so the empty file shows that the import itself sets the count to 0.
    uint16_t names = 99;
    const int stored = docImportSetsFromFile(f.header(), path, OBJF_PRIVATE, names);
    EXPECT_EQ(Names(f.header()), c.stored) << c.what;
    EXPECT_EQ(stored, static_cast<int>(c.stored.size())) << c.what;
    EXPECT_EQ(names, c.names) << c.what;
    const ERRORDESC& error = f.db().ErrorDesc();
    EXPECT_EQ(error.Pending() ? error.stringId : 0, c.error) << c.what;
    if (c.error) {
      EXPECT_EQ(error.severity, ERRSEV_INPUT) << c.what;
    }
    // The cases share one textbase. Without this cleaning the next A would meet the old one and be
    // stored under another name, and an old error would still be pending.
    f.db().ErrorDesc().Clear();
    DeleteAll(f.header());
  }
  // A set whose name comes after an empty one keeps what was read before
  // its name; keys are read in any letter case.
  uint16_t names = 0;
  EXPECT_EQ(docImportSetsFromFile(f.header(), WriteFile("b.txt", "sname=\r\nsdesc=d\r\nSNAME=B\r\nQuery=\r\nq2\r\n"),
                                  OBJF_PRIVATE, names),
            1);
  // The empty sname line counts as well as SNAME=B, while only B is stored.
  EXPECT_EQ(names, 2);
  TBOBJINFO b;
  b.name = "B";
  b.flags = OBJF_PRIVATE;
  const std::optional<STOREDSET> stored = docReadStoredSet(f.header(), b);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->info.description, "d");
  EXPECT_EQ(stored->query, "q2");
}

TEST_F(SetFile, ADescriptionLongerThanTheFieldIsCut) {
  // The cut from 250 to 200 characters is no error, as the import still returns 1. The set also
  // has no query line, which does not keep it from being stored.
  const std::string path = WriteFile("long.txt", "sname=A\r\nsdesc=" + std::string(250, 'd') + "\r\n");
  uint16_t names = 0;
  ASSERT_EQ(docImportSetsFromFile(f.header(), path, OBJF_PRIVATE, names), 1);
  TBOBJINFO a;
  a.name = "A";
  a.flags = OBJF_PRIVATE;
  EXPECT_EQ(docReadStoredSet(f.header(), a)->info.description, std::string(200, 'd'));
}

TEST_F(SetFile, TheDescriptionTextTakesTheCountOfTheStoredSet) {
  Save(f.db(), "Cats", "find (Title CT cats)", "The cats", OBJF_PUBLIC);
  Save(f.db(), "Dogs", "find (Title CT dogs)", "", OBJF_PRIVATE);
  const std::string path = f.tb().dir().file("description.txt");
  tagTFILE* out = tFileOpen(f.app(), path, TFO_CREATE);
  // Without a byte order mark the file begins with the first set's text, so it can be compared
  // whole with the expected string.
  ASSERT_EQ(txtfInitOutput(out, TextFileEncodingOption::eUTF8, TXTBOM_NONE), ST_OK);
  std::string expected;
  // The expected text grows in the order of the list, so the test does not depend on which set
  // comes first. The set is a copy because its count is changed below.
  for (TBOBJINFO set : Sets(f.header())) {
    const bool cats = set.name == "Cats";
    set.recordCount = 99;  // a list's copy may be old; the stored set counts
    ASSERT_EQ(docWriteSetDescription(f.header(), set, out), 0);
    expected += "Set Name: '" + set.name + (cats ? "' (public)" : "' (private)") + "\r\n" +
                "  Textbase: cat\r\n" + "  Created: " + set.createdDate + " " + set.createdTime + "\r\n" +
                "  Description: " + set.description + "\r\n" + "  Number of records found: " +
                (cats ? "2" : "1") + "\r\n" + "  Query:\r\n'" + (cats ? "find (Title CT cats)" : "find (Title CT dogs)") +
                "'\r\n\r\n";
  }
  TBOBJINFO missing;
  missing.name = "Missing";
  missing.flags = OBJF_PRIVATE;
  // Besides returning -1, the call must write nothing, which the comparison of the whole file
  // confirms.
  EXPECT_EQ(docWriteSetDescription(f.header(), missing, out), -1);
  ASSERT_EQ(tclose(out), ST_OK);
  EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(SetFile, ADeletionAnotherSessionRefusesLeavesTheSetLoadable) {
  const TBOBJINFO set = Save(f.db(), "Cats", "find (Title CT cats)", "");
  // A second context on the same textbase plays the other session; its change lock on the set is
  // what makes the deletion fail.
  CDBCtx other;
  ASSERT_EQ(f.tb().Open(other, 0, "cat", {}, &f.app()), ST_OK);
  ASSERT_EQ(acfLockObject(*other.engPrimaryDBh(), set, OBJLOCK_CHANGE), ST_OK);
  EXPECT_NE(docDeleteSavedSet(f.header(), set), 0);
  f.db().ErrorDesc().Clear();
  int32_t dropped = 0;
  std::unique_ptr<CTBRSet> loaded = rsReadSet(f.db(), set, dropped);
  ASSERT_TRUE(loaded);
  // Both record numbers still load, so the refused deletion has not removed the set's data before
  // giving up.
  EXPECT_EQ(loaded->getRecSet()->Recnos(), (std::vector<int32_t>{1, 2}));

  acfUnlockObject(*other.engPrimaryDBh(), set);
  dbCloseTextbase(other);
  EXPECT_EQ(docDeleteSavedSet(f.header(), set), 0);
  EXPECT_FALSE(rsReadSet(f.db(), set, dropped));
  // With the lock gone the deletion above succeeds, and repeating it gives -1 because the set no
  // longer exists.
  EXPECT_EQ(docDeleteSavedSet(f.header(), set), -1);
}

}  // namespace
