// The change recorders: each records its node and applies the change to
// the edited header (or the field's working definition) at once.
#include <gtest/gtest.h>

#include <fstream>

#include "admin/structure_changes.h"
#include "engine/sortdesc.h"
#include "tests/admin/structure_fixture.h"

namespace {

using admtest::StructureTest;

// Checks the functions that record a structure change: a call that is accepted adds a node to the
// edit's list and carries the change out on the header returned by H() at once, so results are
// read straight after it. Field() and Password() fill in the arguments that seldom vary. Count()
// walks the list to its null end and gives 0 for an empty one; tests compare it with the number of
// calls made, which also shows that a refused change adds no node.
size_t Count(const DBCHG* list) {
  size_t n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

class ChangeRecorders : public StructureTest {
 protected:
  void SetUp() override {
    StructureTest::SetUp();
    ASSERT_TRUE(OpenStructure(3));
    edit = BeginEdit();
    ASSERT_TRUE(edit);
  }
  CDBHeader& H() { return *edit->header; }
  int Field(uint16_t fno, uint16_t code, uint32_t value, const std::string* text = nullptr,
            const void* record = nullptr, uint8_t subKind = CHG_CHANGE) {
    return admRecordFieldChange(Ctx(), H(), fno, subKind, code, value, 0, text, record, nullptr, &edit->changes);
  }
  // index picks an access password by position or the silent one through kSilentPassword; fno
  // matters for the settings kept per field.
  int Password(uint16_t code, uint8_t subKind, uint16_t index, int kind, const std::string& text = "",
               uint16_t fno = 0) {
    return admRecordPasswordChange(H(), fno, subKind, code, index, kind, text, &edit->changes);
  }

  std::unique_ptr<DBEDIT> edit;
};

TEST_F(ChangeRecorders, ATypeChangeStartsTheFieldAfreshForItsNewTypeKeepingTheIndexesItAllows) {
  struct Case {
    uint8_t type;
    uint16_t index;
    uint16_t valid;
    size_t info;  // the FLDTYPEINFO alternative
  };
  const Case cases[] = {
      {FT_LINK, 0x03, VF_SINGLE, 4},
      {FT_ACCESS_CONTROL, 0x0B, VF_SINGLE | VF_USEVLIST, 0},
      {FT_COMP_NUMBER, 0x03, 0, 1},
      {FT_AUTO_NUMBER, 0x03, 0, 2},
      {FT_AUTO_DATE, 0x03, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    FLDDEF& author = *H().Field(2);
    // The case before has left another type and its info here, so the field is made a text field
    // again each time.
    author.type = FT_TEXT;
    author.typeInfo = std::monostate();
    // Term indexed, filed word by word without leading articles.
    author.indexFlags = IF_TERM | IF_WORD_BY_WORD | IF_LEADING_ARTICLES;
    author.flags |= FF_SUBSTITUTION | FF_TRAILING_TEXT | FF_STRICT_TYPE;
    author.valid = VALIDVAL{VF_UNIQUE | VF_USEVLIST | VF_OVERRIDE, {}, {}, "AA"};
    EXPECT_EQ(Field(2, CHGC_TYPE, c.type), 0);
    EXPECT_EQ(author.type, c.type);
    EXPECT_EQ(author.indexFlags, c.index);
    EXPECT_EQ(author.flags & (FF_SUBSTITUTION | FF_TRAILING_TEXT | FF_STRICT_TYPE), 0);
    ASSERT_TRUE(author.valid);
    // Starting from unique, list and override, the list survives only for access control, and
    // single is set there and for a link.
    EXPECT_EQ(author.valid->flags, c.valid);
    EXPECT_TRUE(author.valid->mask.empty());
    EXPECT_EQ(author.typeInfo.index(), c.info);
    // The access control row is followed by a computed number, so this also checks that the header
    // lets go of the field when its type moves on.
    EXPECT_EQ(H().acFieldNo, c.type == FT_ACCESS_CONTROL ? 2 : 0);
  }
  // The comma operator records the change first and then hands over the new type info. 66 is 0x42.
  EXPECT_EQ(std::get<CALCINFO>((Field(1, CHGC_TYPE, FT_COMP_NUMBER), H().Field(1)->typeInfo)).format, 66);
  // Field 2 still has the type of the last row, so the auto date case has to stay at the end.
  EXPECT_EQ(std::get<AUTODATEINFO>(H().Field(2)->typeInfo), (AUTODATEINFO{0x221, 1, 1}));
  EXPECT_EQ(Count(edit->changes), 6u);
}

TEST_F(ChangeRecorders, SwitchesOffClearWhatDependsOnThem) {
  struct Case {
    const char* name;
    uint16_t code;
    uint16_t flagsBefore, indexBefore, validBefore;
    uint16_t flagsAfter, indexAfter, validAfter;
  };
  const uint16_t pre = FF_PRE_EXISTING;
  // Worked in bits: term off takes 0x09 from 0x31B and leaves 0x312. Without the word bits 0x300,
  // the same switch takes 0x1B down to 0. Word off removes 0x300 alone and leaves 0x1B.
  const Case cases[] = {
      {"term off clears unique and articles", CHGC_TERM, pre, 0x31B, VF_UNIQUE | VF_FLDREQ, pre, 0x312, VF_FLDREQ},
      {"term off without words clears all", CHGC_TERM, pre, 0x1B, VF_UNIQUE, pre, 0, 0},
      {"word off clears stop words", CHGC_WORD, pre, 0x31B, 0, pre, 0x1B, 0},
      {"strict off clears trailing text", CHGC_STRICT, pre | FF_STRICT_TYPE | FF_TRAILING_TEXT, 0x13, 0, pre, 0x13, 0},
      {"validation list off clears override", CHGC_VALIDATION_LIST, pre, 0x13, VF_USEVLIST | VF_OVERRIDE | VF_UPDVLIST,
       pre, 0x13, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FLDDEF& f = *H().Field(1);
    f.flags = c.flagsBefore;
    f.indexFlags = c.indexBefore;
    f.valid = VALIDVAL{c.validBefore, {}, {}, {}};
    Field(1, c.code, 0);
    EXPECT_EQ(f.flags, c.flagsAfter);
    EXPECT_EQ(f.indexFlags, c.indexAfter);
    EXPECT_EQ(f.valid->flags, c.validAfter);
  }
}

TEST_F(ChangeRecorders, PasswordsChangeTheirBitsAndGroups) {
  Password(CHGC_MASTER_PASSWORD, CHG_CHANGE, 0, 0, "master");
  Password(CHGC_SILENT_PASSWORD, CHG_CHANGE, kSilentPassword, 1);
  Password(CHGC_ACCESS_PASSWORD, CHG_ADD, 0, 0, "first");
  Password(CHGC_ACCESS_PASSWORD, CHG_ADD, 0, 0, "second");
  ASSERT_EQ(H().accessPasswords.size(), 2u);
  EXPECT_TRUE(uPasswordMatches("master", H().masterHash));
  EXPECT_EQ(H().silentExists, 1);
  EXPECT_EQ(H().silent.rights, PWR_EDIT_LISTS | PWR_SAVE_ELEMENTS);
  EXPECT_EQ(H().accessPasswords[0].rights, PWR_EDIT_LISTS | PWR_SAVE_ELEMENTS);
  struct Case {
    uint16_t code;
    int kind;
    uint8_t rightsBefore, rightsAfter;
  };
  // Read only on drops 0x1A and sets 0x21; off drops 0x21 and gives back 0x0A, the rights a new
  // password starts with. Annotate works the other way round: switching it off sets 0x20 and
  // switching it on clears it.
  const Case rights[] = {
      {CHGC_READ_ONLY, 1, 0x1A, 0x21},
      {CHGC_READ_ONLY, 0, 0x21, 0x0A},
      {CHGC_EDIT_LISTS, 0, 0x0A, 0x08},
      {CHGC_SAVE_ELEMENTS, 1, 0x00, 0x08},
      {CHGC_PERMIT_EXCLUSIVE, 1, 0x00, 0x10},
      {CHGC_ANNOTATE, 0, 0x00, 0x20},
      {CHGC_ANNOTATE, 1, 0x20, 0x00},
  };
  for (const Case& c : rights) {
    SCOPED_TRACE(c.code * 10 + c.kind);
    H().accessPasswords[1].rights = c.rightsBefore;
    Password(c.code, CHG_CHANGE, 1, c.kind);
    EXPECT_EQ(H().accessPasswords[1].rights, c.rightsAfter);
  }
  struct Setting {
    uint16_t code;
    int kind;
    uint8_t before, after;
  };
  // One byte holds two settings: field access in the bits 0x03 and link access in 0x0C. Each
  // change must leave the other pair alone: 0x0A with field access 1 becomes 0x09, and 0x0B with
  // link access 1 becomes 0x07.
  const Setting settings[] = {
      {CHGC_FIELD_ACCESS, 1, 0x0A, 0x09}, {CHGC_FIELD_ACCESS, 2, 0x09, 0x0A}, {CHGC_FIELD_ACCESS, 0, 0x0F, 0x0C},
      {CHGC_LINK_ACCESS, 1, 0x0B, 0x07},  {CHGC_LINK_ACCESS, 2, 0x04, 0x08},  {CHGC_LINK_ACCESS, 0, 0x0F, 0x03},
  };
  for (const Setting& s : settings) {
    SCOPED_TRACE(s.code * 10 + s.kind);
    H().silent.fieldSettings.assign(6, 0);
    H().silent.fieldSettings[3] = s.before;
    Password(s.code, CHG_CHANGE, kSilentPassword, s.kind, "", 3);
    EXPECT_EQ(H().silent.FieldSetting(3), s.after);
  }
  // Deleting an access password takes its record-level group with it.
  H().acFieldNo = 1;
  H().acGroups.Resize(2);
  // The mark goes on the second group. Deleting password 0 must remove group 0, so the marked one
  // moves down to position 0.
  H().acGroups.Group(1)->setDefaultPermission(RAC_READ_ONLY);
  Password(CHGC_ACCESS_PASSWORD, CHG_DELETE, 0, 0);
  ASSERT_EQ(H().accessPasswords.size(), 1u);
  EXPECT_TRUE(uPasswordMatches("second", H().accessPasswords[0].hash));
  ASSERT_EQ(H().acGroups.Count(), 1u);
  EXPECT_EQ(H().acGroups.Group(0)->getDefaultPermission(), RAC_READ_ONLY);
  // Deleting the master password takes the silent and every access password.
  Password(CHGC_MASTER_PASSWORD, CHG_DELETE, 0, 0);
  EXPECT_TRUE(H().masterHash.empty());
  EXPECT_EQ(H().silentExists, 0);
  EXPECT_TRUE(H().accessPasswords.empty());
  EXPECT_EQ(Count(edit->changes), 4u + 7u + 6u + 2u);
}

TEST_F(ChangeRecorders, AMergedWordFileCountsTheLinesTheListRefuses) {
  const std::string path = tb.dir().file("words.txt");
  const std::string longWord(300, 'x');
  // The temporary stream is closed at the end of the statement, so the file is complete when the
  // merge reads it.
  std::ofstream(path) << "  alpha  \n\nbad word!\nthe\n" << longWord << "\nbeta\n";
  const int rejected = admRecordListChange(H(), CHG_MERGE_FILE, CHGC_STOP_WORDS, path, "", &edit->changes);
  // Only "bad word!" counts. The empty line and the repeated word are passed over, the spaces
  // around alpha are trimmed, and the word of 300 letters is cut to 250.
  EXPECT_EQ(rejected, 1);
  EXPECT_EQ(H().stopWords, (SLLIST{"the", "of", "alpha", std::string(250, 'x'), "beta"}));
  EXPECT_EQ(Ctx().msgOutMode, MSGOUT_BOX);
  // The editor's single changes.
  admRecordListChange(H(), CHG_CHANGE, CHGC_ARTICLES, "an", "a", &edit->changes);
  admRecordListChange(H(), CHG_ADD, CHGC_ARTICLES, "le", "", &edit->changes);
  admRecordListChange(H(), CHG_DELETE, CHGC_STOP_WORDS, "of", "", &edit->changes);
  // In a change the new text comes first and the old one second, so "a" has become "an".
  EXPECT_EQ(H().leadingArticles, (SLLIST{"an", "le"}));
  EXPECT_EQ(H().stopWords.size(), 4u);
  admRecordListChange(H(), CHG_CLEAR, CHGC_STOP_WORDS, "", "", &edit->changes);
  EXPECT_TRUE(H().stopWords.empty());
  EXPECT_EQ(Count(edit->changes), 5u);
}

TEST_F(ChangeRecorders, MovingAFieldCarriesItsSortKeysLogFieldsAndPasswordSettings) {
  SORTDESC sort;
  sort.keyCount = 2;
  sort.keys[0].field = 1;
  sort.keys[1].field = 3;
  sort.interfileCount = 1;
  sort.interfile[0].field = 2;
  sort.alternateCount = 1;
  sort.alternates[0] = {7, 2, 0};  // a field of a linked textbase, reached through field 2
  admRecordHeaderChange(H(), CHG_CHANGE, CHGC_SORT_ORDER, 0, &sort, &edit->changes);
  admRecordLogFileChange(H(), CHG_CHANGE, CHGC_LOG_FIELD2, 2, &edit->changes);
  Password(CHGC_MASTER_PASSWORD, CHG_CHANGE, 0, 0, "master");
  Password(CHGC_SILENT_PASSWORD, CHG_CHANGE, kSilentPassword, 1);
  Password(CHGC_ACCESS_PASSWORD, CHG_ADD, 0, 0, "first");
  Password(CHGC_FIELD_ACCESS, CHG_CHANGE, kSilentPassword, 1, "", 1);
  Password(CHGC_FIELD_ACCESS, CHG_CHANGE, 0, 2, "", 2);
  // Author up: fields 1 and 2 change places.
  EXPECT_EQ(Field(2, CHGC_FIELD_TABLE, 0, nullptr, nullptr, CHG_MOVE_UP), 0);
  EXPECT_EQ(H().Field(1)->name, "Author");
  SORTDESC moved;
  ASSERT_TRUE(moved.Unpack(H().defaultSort));
  EXPECT_EQ(moved.keys[0].field, 2);
  EXPECT_EQ(moved.keys[1].field, 3);
  EXPECT_EQ(moved.interfile[0].field, 1);
  // The 7 is a number in the linked textbase and stays; only the link field 2 has become 1.
  EXPECT_EQ(moved.alternates[0], (SORTFLDID{7, 1, 0}));
  EXPECT_EQ(H().logField1, 2);
  EXPECT_EQ(H().logField2, 1);
  EXPECT_EQ(H().silent.FieldSetting(2), PWF_HIDDEN);
  EXPECT_EQ(H().silent.FieldSetting(1), 0);
  EXPECT_EQ(H().accessPasswords[0].FieldSetting(1), PWF_READ_ONLY);
  // And down again: everything back where it was.
  EXPECT_EQ(Field(1, CHGC_FIELD_TABLE, 0, nullptr, nullptr, CHG_MOVE_DOWN), 0);
  ASSERT_TRUE(moved.Unpack(H().defaultSort));
  EXPECT_EQ(moved, sort);
  EXPECT_EQ(H().logField1, 1);
  EXPECT_EQ(H().silent.FieldSetting(1), PWF_HIDDEN);
  // Moves at the ends are refused and recorded nowhere.
  const size_t before = Count(edit->changes);
  // Field 1 has nothing above it and field 5 nothing below, and a refused move returns 1.
  EXPECT_EQ(Field(1, CHGC_FIELD_TABLE, 0, nullptr, nullptr, CHG_MOVE_UP), 1);
  EXPECT_EQ(Field(5, CHGC_FIELD_TABLE, 0, nullptr, nullptr, CHG_MOVE_DOWN), 1);
  EXPECT_EQ(Count(edit->changes), before);
}

}  // namespace
