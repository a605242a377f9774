// The structure edit's model: removing field entries from an edited copy,
// word lists, SQL identifiers, typed values, the XML match fields stored
// and in definition files, the edited copy's binding, counts, and the
// transaction's own refusals.
#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/objects.h"
#include "engine/sortdesc.h"
#include "engine/structure_edit.h"
#include "engine/textbase.h"
#include "engine/textfile.h"
#include "engine/xlist.h"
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
  // The default sort: on field 3 (which goes), then on Code (5), then on a
  // linked field reached through field 6; a lone sort on field 3 is none.
  SORTDESC sort;
  sort.keyCount = 3;
  sort.keys[0] = {3, 0, 0};
  sort.keys[1] = {5, 0, SORTF_REVERSE};
  sort.keys[2] = {3, 6, 0};
  sort.alternateCount = 1;
  sort.alternates[0] = {2, 0, 0};
  copy.defaultSort = sort.Pack();

  EXPECT_EQ(copy.KillField(3, 1), ST_FIELD_KILLED);
  EXPECT_EQ(copy.FieldCount(), 6);
  EXPECT_EQ(copy.Field(3)->name, "Notes");
  EXPECT_EQ(copy.logField1, 4);  // Code moved down
  EXPECT_EQ(copy.logField2, 0);  // the field itself went
  EXPECT_EQ(copy.matchFields.Count(), 2u);
  EXPECT_EQ(copy.matchFields.fields[0], 4);
  EXPECT_EQ(copy.matchFields.fields[1], 5);
  EXPECT_EQ(copy.accessPasswords[0].fieldSettings, (std::vector<uint8_t>{0, 1, 2, 4, 5, 6, 7}));
  SORTDESC after;
  ASSERT_TRUE(after.Unpack(copy.defaultSort));
  EXPECT_EQ(after.keyCount, 2);
  EXPECT_EQ(after.keys[0], (SORTFLDID{4, 0, SORTF_REVERSE}));  // still Code
  EXPECT_EQ(after.keys[1], (SORTFLDID{3, 5, 0}));              // the linked field, through the same link field
  EXPECT_EQ(after.alternates[0], (SORTFLDID{2, 0, 0}));
  CDBHeader lone;
  lone.Copy(Header(), tb_.ctx(), 1);
  sort = SORTDESC();
  sort.keyCount = 1;
  sort.keys[0] = {3, 0, 0};
  lone.defaultSort = sort.Pack();
  EXPECT_EQ(lone.KillField(3, 1), ST_FIELD_KILLED);
  EXPECT_TRUE(lone.defaultSort.empty());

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

// The texts of a field's validation list.
std::vector<std::string> listOf(CDBHeader& header, uint16_t fno) {
  CXlist list;
  if (list.RedirectList(&header, XLIST_VALIDATION, fno) != ST_OK || list.LoadFromStart() != ST_OK) return {"<none>"};
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.LoadedCount(); ++i) out.push_back(list.Entry(i).text);
  return out;
}

TEST_F(StructureEdit, ListEditsThroughTheCopyWaitForTheChange) {
  std::unique_ptr<DBEDIT> edit = testing_support::beginEdit(db_);
  CDBHeader& copy = *edit->header;
  CFVDatabase& staged = copy.Database();
  CBackupXList outer, inner;
  ASSERT_EQ(staged.BackupXLists(outer), ST_OK);
  CXListEdit list;
  ASSERT_EQ(list.RedirectList(&copy, XLIST_VALIDATION, 5), ST_OK);
  ASSERT_EQ(list.InsertListEntry("42"), ST_OK);
  // The field dialog's own backup, inside the structure dialog's: Cancel
  // All takes back its edits alone.
  ASSERT_EQ(staged.BackupXLists(inner), ST_OK);
  ASSERT_EQ(list.InsertListEntry("43"), ST_OK);
  ASSERT_EQ(staged.RestoreXLists(inner, 1), ST_OK);
  EXPECT_EQ(listOf(copy, 5), std::vector<std::string>{"42"});
  EXPECT_TRUE(listOf(Header(), 5).empty()) << "nothing reaches the textbase before the change";

  // A field inserted before it: its list moves with it.
  FLDDEF inserted;
  inserted.name = "Inserted";
  copy.fields.insert(copy.fields.begin() + 1, inserted);
  ASSERT_EQ(staged.XListAddField(2), ST_OK);
  for (uint16_t fno = 2; fno <= 7; ++fno) edit->updMap[fno].after = static_cast<uint16_t>(fno + 1);
  EXPECT_EQ(listOf(copy, 6), std::vector<std::string>{"42"});
  ASSERT_EQ(staged.RestoreXLists(outer, 0), ST_OK);
  ASSERT_EQ(testing_support::applyEdit(db_, *edit), ST_OK) << TextbaseFixture::ErrorText(tb_.ctx(), &db_);
  EXPECT_EQ(Header().FldNameToFldNo("Code"), 6);
  EXPECT_EQ(listOf(Header(), 6), std::vector<std::string>{"42"});
  EXPECT_TRUE(listOf(Header(), 5).empty());
}

TEST_F(StructureEdit, ANewTextbaseStagesItsListsUntilItIsMade) {
  for (const int discard : {0, 1}) {
    const std::string name = "fresh" + std::to_string(discard);
    CDBHeader h;
    h.Copy(Header(), tb_.ctx(), 1);
    h.Database().BindDBFSpec(tb_.ctx(), tb_.folder(), name);
    ASSERT_EQ(h.Database().InitializeRestore(1, 1), ST_OK);
    CXListEdit list;
    ASSERT_EQ(list.RedirectList(&h, XLIST_VALIDATION, 3), ST_OK);
    ASSERT_EQ(list.InsertListEntry("1999"), ST_OK);
    ASSERT_EQ(h.Database().TerminateRestore(discard), ST_OK);
    ASSERT_EQ(h.Database().InitializeDB(0, 1), ST_OK) << TextbaseFixture::ErrorText(tb_.ctx(), nullptr);
    EXPECT_EQ(listOf(h, 3), discard ? std::vector<std::string>{} : std::vector<std::string>{"1999"});
  }
}

TEST_F(StructureEdit, ACopiedStructureTakesTheSourcesListsAndElements) {
  CXListEdit list;
  ASSERT_EQ(list.RedirectList(&Header(), XLIST_VALIDATION, 5), ST_OK);
  ASSERT_EQ(list.InsertListEntry("77"), ST_OK);
  const std::vector<uint8_t> body = {1, 2, 3};
  for (const uint16_t where : {OBJF_PUBLIC, OBJF_PRIVATE}) {
    TBOBJINFO info;
    info.name = where == OBJF_PUBLIC ? "Public form" : "Private form";
    info.flags = where;
    ASSERT_EQ(tbfSaveObject(Header(), OBJ_FORM, info, body), 0);
  }
  dbCloseTextbase(db_);  // the user file is copied whole
  ASSERT_EQ(tb_.Open(db_, 0, "edit"), ST_OK);

  DBEDIT request;
  request.copyLists = 1;
  CDBHeader made;
  made.Copy(Header(), tb_.ctx(), 1);
  made.Database().BindDBFSpec(tb_.ctx(), tb_.folder(), "copied");
  // Deleted fields go for good when only the lists are copied.
  ASSERT_EQ(made.CopyXLists(Header(), request), ST_OK);
  ASSERT_EQ(made.Database().OpenXLists(1), ST_OK);
  ASSERT_EQ(made.KillField(1, 1), ST_FIELD_KILLED);
  made.Database().CloseXLists();
  ASSERT_EQ(made.Database().InitializeDB(0, 1), ST_OK) << TextbaseFixture::ErrorText(tb_.ctx(), nullptr);
  ASSERT_EQ(tbfCopy(tb_.ctx(), tb_.folder(), "edit", tb_.folder(), "copied", FK_TEXTBASE), 0);
  ASSERT_EQ(tbfCopy(tb_.ctx(), tb_.folder(), "edit", tb_.folder(), "copied", FK_USER_FILE), 0);
  EXPECT_EQ(listOf(made, 4), std::vector<std::string>{"77"});  // Code is field 4 now

  CDBCtx copied;
  ASSERT_EQ(tb_.Open(copied, 0, "copied"), ST_OK) << TextbaseFixture::ErrorText(tb_.ctx(), &copied);
  EXPECT_EQ(tbfObjectCount(*copied.engPrimaryDBh(), {OBJ_FORM}), 2);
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
  // Not while another session has the textbase open.
  CDBCtx other;
  ASSERT_EQ(tb_.Open(other, 0, "edit"), ST_OK);
  EXPECT_EQ(data.BeginDBUpdate(a), ST_FAIL);
  EXPECT_FALSE(data.InDBUpdate());
  uResetError(tb_.ctx(), &db_);
  dbCloseTextbase(other);
  EXPECT_EQ(data.BeginDBUpdate(a), ST_OK);
  EXPECT_EQ(data.EndDBUpdate(0), ST_OK);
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
