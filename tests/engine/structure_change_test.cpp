// Structure changes applied to a textbase of 30 records: each change of
// the table leaves the values under their new numbers with indexes that
// agree with a scan; the same change stopped after some records, or
// failing, leaves every stored row as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/recset.h"
#include "engine/files.h"
#include "engine/maintenance.h"
#include "engine/textfile.h"
#include "engine/structure_edit.h"
#include "engine/textbase.h"
#include "tests/engine/structure_change_fixture.h"

namespace {

using testing_support::ApplyOptions;
using testing_support::TextbaseFixture;

constexpr int kRecords = 30;

// The records tiQuery finds ({-1} when it cannot look).
std::vector<int32_t> terms(CDBCtx& db, uint16_t fno, const std::string& text) {
  const std::unique_ptr<CRecSet> found = db.engPrimaryDBh()->Database().tiQuery(fno, text);
  return found ? found->Recnos() : std::vector<int32_t>{-1};
}

struct ChangeCase {
  const char* name;
  std::function<void(DBEDIT&)> edit;      // changes the copy and the update map
  std::function<void(CDBCtx&)> check;     // what holds after the commit
};

class StructureChange : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb_.Create("change", testing_support::kChangeDefinition));
    OpenTb();
    testing_support::writeChangeRecords(db_, kRecords);
  }
  void TearDown() override { dbCloseTextbase(db_); }
  void OpenTb() { ASSERT_EQ(tb_.Open(db_, 0, "change"), ST_OK) << TextbaseFixture::ErrorText(tb_.ctx(), &db_); }
  void Reopen() {
    dbCloseTextbase(db_);
    OpenTb();
  }
  std::string Path() { return tb_.path("change"); }
  std::string Value(int32_t recno, const std::string& field) { return TextbaseFixture::Value(db_, recno, field); }
  CDBHeader& Header() { return *db_.engPrimaryDBh(); }
  // Check Textbase on the committed textbase, opened as the check opens
  // it: its report when it finds anything, else "".
  std::string CheckReport() {
    dbCloseTextbase(db_);
    CDBCtx check;
    EXPECT_EQ(tb_.Open(check, 0, "change", {}, nullptr, OPENMODE_CHECK), ST_OK);
    CHKTBCTX run;
    run.Initialize(check, 0, 0, 1, 0);
    const std::string path = tb_.path("change") + ".chk";
    run.report = tFileOpen(tb_.ctx(), path, TFO_CREATE);
    txtfInitOutput(run.report, TextFileEncodingOption::eUTF8, TXTBOM_NONE);
    const STATUS status = ckDoCheckTextbase(run);
    tclose(run.report);
    dbCloseTextbase(check);
    OpenTb();
    std::ifstream in(path, std::ios::binary);
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return status == ST_OK && run.problems == 0 ? "" : report;
  }

  TextbaseFixture tb_;
  CDBCtx db_;
};

// The cases of the table. Field numbers: 1 Title, 2 Author, 3 Year, 4
// Notes, 5 Code, 6 Summary, 7 Twice.
std::vector<ChangeCase> changeCases() {
  return {
      {"add a field",
       [](DBEDIT& e) {
         FLDDEF f;
         f.name = "Extra";
         f.indexFlags = 0x31B;
         e.header->fields.push_back(f);
       },
       [](CDBCtx& db) {
         EXPECT_EQ(db.engPrimaryDBh()->FldNameToFldNo("Extra"), 8);
         EXPECT_EQ(TextbaseFixture::Value(db, 5, "Extra"), "");
         EXPECT_EQ(TextbaseFixture::Value(db, 5, "Title"), "The river book 5");
       }},
      {"delete a field with data",
       [](DBEDIT& e) {
         ASSERT_EQ(e.header->KillField(4, 0), ST_OK);
         e.updMap[4].markDeleted();
         e.fieldDataDeletion = 1;
       },
       [](CDBCtx& db) {
         const FLDDEF& f = *db.engPrimaryDBh()->Field(4);
         EXPECT_EQ(f.flags & (FF_DELETED | FF_DELETED_DATA), FF_DELETED);
         EXPECT_EQ(db.engPrimaryDBh()->FldNameToFldNo("Notes"), 0);
         EXPECT_EQ(TextbaseFixture::Value(db, 5, "Title"), "The river book 5");
       }},
      {"move a field that holds data",
       [](DBEDIT& e) {
         std::swap(e.header->fields[0], e.header->fields[1]);
         e.updMap[1].after = 2;
         e.updMap[2].after = 1;
         e.updMap[1].setFlag(UPDF_MOVED);
         e.updMap[2].setFlag(UPDF_MOVED);
       },
       [](CDBCtx& db) {
         EXPECT_EQ(db.engPrimaryDBh()->FldNameToFldNo("Author"), 1);
         EXPECT_EQ(TextbaseFixture::Value(db, 4, "Author"), "Smith\x1FJones 1");
         EXPECT_EQ(terms(db, 1, "Smith").size(), size_t{kRecords});
         EXPECT_EQ(terms(db, 2, "The river book 5"), std::vector<int32_t>{5});
       }},
      {"rename a field",
       [](DBEDIT& e) {
         e.header->Field(5)->name = "Reference";
         e.updMap[5].markRenamed();
       },
       [](CDBCtx& db) {
         EXPECT_EQ(db.engPrimaryDBh()->FldNameToFldNo("Reference"), 5);
         EXPECT_EQ(TextbaseFixture::Value(db, 3, "Reference"), "21");
       }},
      {"Text to Number",
       [](DBEDIT& e) {
         e.header->Field(5)->type = FT_NUMBER;
         e.header->Field(5)->indexFlags = dbDefaultIndexFlags(FT_NUMBER);
         e.updMap[5].setFlag(UPDF_TYPE_CHANGED | UPDF_RECREATE_TERMS);
       },
       [](CDBCtx& db) {
         // Filed by value now: "21.0" is the term "21".
         EXPECT_EQ(terms(db, 5, "21.0"), std::vector<int32_t>{3});
       }},
      {"Text to Rich Text",
       [](DBEDIT& e) {
         e.header->Field(6)->type = FT_RICH_TEXT;
         e.header->Field(6)->indexFlags = 0x100;
         e.updMap[6].setFlag(UPDF_TYPE_CHANGED | UPDF_RICH_TEXT | UPDF_ADD_WORDS);
         e.richTextRewrite = 1;
       },
       [](CDBCtx& db) {
         const std::string v = TextbaseFixture::Value(db, 2, "Summary");
         EXPECT_EQ(v.rfind("{\\rtf1", 0), 0u) << v;
         EXPECT_NE(v.find("Summary of harbour 2"), std::string::npos) << v;
       }},
      {"term and word index on",
       [](DBEDIT& e) {
         e.header->Field(6)->indexFlags = 0x31B;
         e.updMap[6].setFlag(UPDF_ADD_TERMS | UPDF_ADD_WORDS);
       },
       [](CDBCtx& db) {
         EXPECT_EQ(terms(db, 6, "summary of forest 3"), std::vector<int32_t>{3});
       }},
      {"term and word index off",
       [](DBEDIT& e) {
         e.header->Field(1)->indexFlags = 0;
         e.updMap[1].setFlag(UPDF_REMOVE_TERMS | UPDF_REMOVE_WORDS);
       },
       [](CDBCtx& db) { EXPECT_NE(terms(db, 1, "The river book 5"), std::vector<int32_t>{5}); }},
      {"word by word",
       [](DBEDIT& e) {
         e.header->Field(1)->indexFlags ^= IF_WORD_BY_WORD;
         e.updMap[1].setFlag(UPDF_SPECIAL_INDEXING | UPDF_RECREATE_TERMS);
       },
       [](CDBCtx& db) {
         EXPECT_EQ(db.engPrimaryDBh()->Field(1)->indexFlags & IF_WORD_BY_WORD, 0);
       }},
      {"stop words changed",
       [](DBEDIT& e) { e.header->stopWords = {"river"}; },
       [](CDBCtx& db) {
         EXPECT_EQ(db.engPrimaryDBh()->stopWords, SLLIST{"river"});
       }},
      {"recompute a field",
       [](DBEDIT& e) {
         std::get<CALCINFO>(e.header->Field(7)->typeInfo).formula = "[Year] + 1";
         e.updMap[7].setFlag(UPDF_TYPE_DEFS);
         e.recomputeField = 7;
       },
       [](CDBCtx& db) {
         EXPECT_EQ(TextbaseFixture::Value(db, 4, "Twice"), "1905");
         EXPECT_EQ(terms(db, 7, "1905"), std::vector<int32_t>{4});
       }},
      {"description only",
       [](DBEDIT& e) { e.header->description = "Changed"; },
       [](CDBCtx& db) { EXPECT_EQ(db.engPrimaryDBh()->description, "Changed"); }},
  };
}

TEST_F(StructureChange, EachChangeCommitsWholeWithIndexesAgreeingWithAScan) {
  ASSERT_EQ(testing_support::indexesAgree(db_, Path()), "");
  for (const ChangeCase& c : changeCases()) {
    SCOPED_TRACE(c.name);
    // A textbase of its own for each case.
    TearDown();
    std::filesystem::remove(Path());
    SetUp();
    std::unique_ptr<DBEDIT> edit = testing_support::beginEdit(db_);
    c.edit(*edit);
    ASSERT_EQ(testing_support::applyEdit(db_, *edit), ST_OK) << TextbaseFixture::ErrorText(tb_.ctx(), &db_);
    c.check(db_);
    EXPECT_EQ(testing_support::indexesAgree(db_, Path()), "");
    // What the next open reads is what was committed.
    Reopen();
    c.check(db_);
    EXPECT_EQ(testing_support::indexesAgree(db_, Path()), "");
    EXPECT_EQ(CheckReport(), "");
  }
}

TEST_F(StructureChange, StoppedOrFailingLeavesEveryRowAsItWas) {
  for (const ChangeCase& c : changeCases()) {
    for (const bool fail : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fail ? ", failing" : ", stopped"));
      const std::string before = testing_support::storedRows(Path());
      const std::vector<FLDDEF> fields = Header().fields;
      std::unique_ptr<DBEDIT> edit = testing_support::beginEdit(db_);
      c.edit(*edit);
      ApplyOptions options;
      (fail ? options.failAfter : options.stopAfter) = 10;
      EXPECT_NE(testing_support::applyEdit(db_, *edit, options), ST_OK);
      EXPECT_EQ(Header().fields, fields);
      EXPECT_EQ(testing_support::storedRows(Path()), before);
      EXPECT_EQ(testing_support::indexesAgree(db_, Path()), "");
      uResetError(tb_.ctx(), &db_);
    }
  }
}

TEST_F(StructureChange, RichTextGoesBackToTheSameText) {
  for (const int16_t type : {FT_RICH_TEXT, FT_TEXT}) {
    std::unique_ptr<DBEDIT> edit = testing_support::beginEdit(db_);
    edit->header->Field(6)->type = static_cast<uint8_t>(type);
    edit->updMap[6].setFlag(UPDF_TYPE_CHANGED | UPDF_RICH_TEXT);
    edit->richTextRewrite = 1;
    ASSERT_EQ(testing_support::applyEdit(db_, *edit), ST_OK) << TextbaseFixture::ErrorText(tb_.ctx(), &db_);
  }
  EXPECT_EQ(Value(7, "Summary"), "Summary of harbour 7");
  EXPECT_EQ(testing_support::indexesAgree(db_, Path()), "");
}

TEST_F(StructureChange, AValueThatCannotBeConvertedStaysAndIsAnswered) {
  TextbaseFixture::Write(db_, {{"Summary", "{\\rtf1 unclosed"}}, 0);
  const int32_t odd = Header().Database().getHighestRecordID();
  // To Rich Text and back: the broken RTF cannot come back to text.
  std::unique_ptr<DBEDIT> edit = testing_support::beginEdit(db_);
  edit->header->Field(6)->type = FT_RICH_TEXT;
  edit->updMap[6].setFlag(UPDF_TYPE_CHANGED | UPDF_RICH_TEXT);
  edit->richTextRewrite = 1;
  ASSERT_EQ(testing_support::applyEdit(db_, *edit), ST_OK);
  edit = testing_support::beginEdit(db_);
  edit->header->Field(6)->type = FT_TEXT;
  edit->updMap[6].setFlag(UPDF_TYPE_CHANGED | UPDF_RICH_TEXT);
  CFVDatabase& data = Header().Database();
  ASSERT_EQ(data.BeginDBUpdate(*edit), ST_OK);
  ASSERT_EQ(edit->header->Database().UpdateDB(Header()), ST_OK);
  EXPECT_EQ(data.RewriteRichTextChanges(1, nullptr, edit->updMap, ""), ST_OK);
  EXPECT_NE(data.RewriteRichTextChanges(odd, nullptr, edit->updMap, ""), ST_OK);
  EXPECT_NE(TextbaseFixture::ErrorText(tb_.ctx(), &db_).find("cannot be converted"), std::string::npos);
  uResetError(tb_.ctx(), &db_);
  ASSERT_EQ(data.EndDBUpdate(1), ST_OK);
  EXPECT_EQ(Value(odd, "Summary"), "{\\rtf1 unclosed");
  EXPECT_EQ(Value(1, "Summary"), "Summary of mountain 1");
}

}  // namespace
