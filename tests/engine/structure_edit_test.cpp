// The structure edit's model: removing field entries from an edited copy,
// word lists, SQL identifiers, typed values, the XML match fields stored
// and in definition files, the edited copy's binding, counts, and the
// transaction's own refusals.
#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/objects.h"
#include "engine/structure_edit.h"
#include "engine/textbase.h"
#include "engine/textfile.h"
#include "tests/engine/structure_change_fixture.h"

namespace {

using testing_support::TextbaseFixture;

class StructureEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb_.Create("edit", testing_support::kChangeDefinition));
    ASSERT_EQ(tb_.Open(db_, 0, "edit"), ST_OK) << TextbaseFixture::ErrorText(tb_.ctx(), &db_);
  }
  void TearDown() override { dbCloseTextbase(db_); }
  CDBHeader& Header() { return *db_.engPrimaryDBh(); }

  TextbaseFixture tb_;
  CDBCtx db_;
};

TEST_F(StructureEdit, KillFieldRemovesANewEntryOutrightAndMarksAPreExistingOne) {
  CDBHeader copy;
  copy.Copy(Header(), tb_.ctx(), 1);
  copy.logField1 = 5;
  copy.logField2 = 3;
  copy.matchFields.fields = {3, 5, 6, 0, 0};
  FLDPASSWD pw;
  pw.fieldSettings = {0, 1, 2, 3, 4, 5, 6, 7};
  copy.accessPasswords.push_back(pw);

  EXPECT_EQ(copy.KillField(3, 1), ST_FIELD_KILLED);
  EXPECT_EQ(copy.FieldCount(), 6);
  EXPECT_EQ(copy.Field(3)->name, "Notes");
  EXPECT_EQ(copy.logField1, 4);  // Code moved down
  EXPECT_EQ(copy.logField2, 0);  // the field itself went
  EXPECT_EQ(copy.matchFields.Count(), 2u);
  EXPECT_EQ(copy.matchFields.fields[0], 4);
  EXPECT_EQ(copy.matchFields.fields[1], 5);
  EXPECT_EQ(copy.accessPasswords[0].fieldSettings, (std::vector<uint8_t>{0, 1, 2, 4, 5, 6, 7}));

  EXPECT_EQ(copy.KillField(1, 0), ST_OK);
  EXPECT_EQ(copy.FieldCount(), 6);
  EXPECT_TRUE(copy.Field(1)->flags & FF_DELETED_DATA);
  EXPECT_EQ(copy.KillField(40, 1), ST_FAIL);

  copy.ResetLogF();
  EXPECT_EQ(copy.logField1, 2);  // the first live Text field
  EXPECT_EQ(copy.logField2, 0);
}

TEST_F(StructureEdit, WordListsKeepEachWordOnceWhateverItsCase) {
  SLLIST list;
  EXPECT_TRUE(slInsertListEntry(list, " The "));
  EXPECT_FALSE(slInsertListEntry(list, "the"));
  EXPECT_FALSE(slInsertListEntry(list, "  "));
  EXPECT_EQ(slInitWordListFromBuff(list, "of, and\r\nTHE\ta"), 3);
  EXPECT_EQ(list, (SLLIST{"The", "of", "and", "a"}));
  EXPECT_TRUE(slEntryInList(list, "AND"));
  EXPECT_TRUE(slRemoveListEntry(list, "OF"));
  EXPECT_FALSE(slRemoveListEntry(list, "of"));
  EXPECT_EQ(slPrintList(list), "The\r\nand\r\na\r\n");
  SLLIST copy;
  dbCopyList(copy, list);
  slClearList(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(copy.size(), 3u);
}

TEST_F(StructureEdit, SqlIdentifiersTellApartNamesThatLookAlike) {
  struct Case {
    const char* name;
    const char* identifier;
  };
  const Case cases[] = {
      {"Title", "title"},
      {"Date Added", "date_added"},
      {"Date  -  Added", "date_added"},
      {"date_added", "date_added"},
      {" 2nd Author ", "f_2nd_author"},
      {"\xC3\x89tat", "\xC3\xA9tat"},
      {"--", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(trlMakeSQLIdentifier(c.name), c.identifier) << c.name;
}

TYPEDVAL typed(uint8_t type, double number, const char* text = "", VDATE date = {}) {
  TYPEDVAL v;
  v.type = type;
  v.number = number;
  v.text = text;
  v.date = date;
  return v;
}

TEST_F(StructureEdit, TypedValuesCompareByValueAndPrintAsStored) {
  EXPECT_LT(vValCompare(typed(FT_NUMBER, 9), typed(FT_NUMBER, 10)), 0);
  EXPECT_EQ(vValCompare(typed(FT_NUMBER, 10), typed(FT_NUMBER, 10)), 0);
  const TYPEDVAL early = typed(FT_DATE, 0, "", {1999, 12, 31}), late = typed(FT_DATE, 0, "", {2000, 1, 1});
  EXPECT_LT(vValCompare(early, late), 0);
  EXPECT_EQ(vValCompare(typed(FT_TEXT, 0, "abc"), typed(FT_TEXT, 0, "ABC")), 0);
  EXPECT_EQ(uConvertValueToString(Header(), typed(FT_NUMBER, 2.5)), Header().valueRules.decimalPoint == "," ? "2,5" : "2.5");
  EXPECT_EQ(uConvertValueToString(Header(), late), "2000-01-01");
  EXPECT_EQ(vMaskCharacters(), "#@&?*\\");
}

TEST_F(StructureEdit, MatchFieldsAreStoredAndTravelInDefinitionFiles) {
  std::unique_ptr<DBEDIT> edit = testing_support::beginEdit(db_);
  edit->header->matchFields.fields = {5, 1, 0, 0, 0};
  ASSERT_EQ(edit->header->Database().UpdateDB(Header()), ST_OK) << TextbaseFixture::ErrorText(tb_.ctx(), &db_);
  dbCloseTextbase(db_);
  ASSERT_EQ(tb_.Open(db_, 0, "edit"), ST_OK);
  EXPECT_EQ(Header().matchFields.Count(), 2u);
  EXPECT_EQ(Header().matchFields.fields[0], 5);

  const std::string cbb = tb_.dir().file("copy.cbb");
  tagTFILE* out = tFileOpen(tb_.ctx(), cbb, TFO_CREATE);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(dbBackup(tb_.ctx(), Header(), out), ST_OK);
  tclose(out);
  tagTFILE* in = tFileOpen(tb_.ctx(), cbb, TFO_READ);
  CDBHeader restored;
  ASSERT_EQ(dbRestore(tb_.ctx(), restored, in, {}), ST_OK);
  tclose(in);
  EXPECT_EQ(restored.matchFields, Header().matchFields);
}

TEST_F(StructureEdit, TheEditedCopyStandsForTheOpenTextbase) {
  std::unique_ptr<DBEDIT> edit = testing_support::beginEdit(db_);
  CFVDatabase& copy = edit->header->Database();
  EXPECT_TRUE(copy.IsEditCopy());
  EXPECT_EQ(copy.CloseDBEdit(), ST_OK);
  // Names must stay apart, as the field dialog keeps them.
  edit->header->Field(2)->name = "TITLE";
  EXPECT_EQ(copy.WriteDBSpec(), ST_FAIL);
  edit->header->Field(2)->name = "Summary-";
  EXPECT_EQ(copy.WriteDBSpec(), ST_FAIL);  // the same SQL identifier as Summary's
  edit->header->Field(2)->name = "Writer";
  EXPECT_EQ(copy.WriteDBSpec(), ST_OK);
  uResetError(tb_.ctx(), &db_);

  CDBHeader secured;
  secured.SetMasterPassword("secret");
  secured.silentExists = 1;
  EXPECT_EQ(copy.CopySecurity(secured), ST_OK);
  EXPECT_EQ(edit->header->masterHash, secured.masterHash);
  EXPECT_EQ(edit->header->silentExists, 1);
}

TEST_F(StructureEdit, OneChangeAtATimeAndOnlyInsideOne) {
  CFVDatabase& data = Header().Database();
  DBEDIT a, b;
  EXPECT_EQ(data.EndDBUpdate(1), ST_FAIL);
  EXPECT_EQ(data.rdxReindexRecord(1, nullptr, {}, 0, 0), ST_FAIL);
  uResetError(tb_.ctx(), &db_);
  ASSERT_EQ(data.BeginDBUpdate(a), ST_OK);
  EXPECT_TRUE(data.InDBUpdate());
  EXPECT_EQ(data.BeginDBUpdate(b), ST_FAIL);
  uResetError(tb_.ctx(), &db_);
  EXPECT_EQ(data.EndDBUpdate(0), ST_OK);
  EXPECT_FALSE(data.InDBUpdate());
}

TEST_F(StructureEdit, CountsOfDeferredUpdatesAndStoredElements) {
  testing_support::writeChangeRecords(db_, 3);
  CFVDatabase& data = Header().Database();
  ASSERT_EQ(data.setUpdateSetting(UPD_DEFERRED), ST_OK);
  TextbaseFixture::Write(db_, {{"Title", "Deferred"}}, 2);
  TextbaseFixture::Write(db_, {{"Title", "Deferred again"}}, 2);
  TextbaseFixture::Write(db_, {{"Title", "New"}});
  int32_t counts[2] = {-1, -1};
  ASSERT_EQ(GetDeferredCounts(Header(), counts), ST_OK);
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[1], 3);

  int32_t publicCount = -1;
  bool hasPrivate = true;
  ASSERT_EQ(tbfGetHeaderCounts(Header(), publicCount, hasPrivate), ST_OK);
  EXPECT_EQ(publicCount, 0);
  EXPECT_FALSE(hasPrivate);

  DBCHG* list = new DBCHG{nullptr, 1, CHG_CHANGE, 3};
  list->next = new DBCHG{nullptr, 0, CHG_CHANGE, 46};
  dbFreeChgList(list);
  EXPECT_EQ(list, nullptr);
}

}  // namespace
