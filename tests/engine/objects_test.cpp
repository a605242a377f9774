// Stored objects: the packed reference, saving and finding objects in the
// textbase and the user file, current forms, and object locks.
#include <gtest/gtest.h>

#include "engine/bytes.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::TextbaseFixture;

TBOBJINFO named(const std::string& name, uint16_t flags = OBJF_PUBLIC) {
  TBOBJINFO info;
  info.name = name;
  info.flags = flags;
  return info;
}

std::vector<std::string> names(const TBSELOBJ& sel) {
  std::vector<std::string> out;
  for (const auto& e : sel.entries) out.push_back(e.name);
  return out;
}

TEST(ObjInfo, PackedLayout) {
  TBOBJINFO info;
  info.name = "Display Form";
  info.description = "The form for display";
  info.createdDate = "12/05/2024";
  info.createdTime = "10:31:02 AM";
  info.flags = OBJF_PUBLIC | OBJF_DISPLAY;
  info.labelSheet = 3;
  info.startCode = 2;
  const std::vector<uint8_t> bytes = info.Pack();
  ASSERT_EQ(bytes.size(), 284u);
  CByteReader r(bytes);
  EXPECT_EQ(r.Text(0, 51), "Display Form");
  EXPECT_EQ(r.Text(51, 201), "The form for display");
  EXPECT_EQ(r.Text(252, 12), "12/05/2024");
  EXPECT_EQ(r.Text(264, 12), "10:31:02 AM");
  EXPECT_EQ(r.U16(276), OBJF_PUBLIC | OBJF_DISPLAY);
  EXPECT_EQ(r.U8(278), 3);
  EXPECT_EQ(r.U8(280), 2);
  TBOBJINFO back;
  ASSERT_TRUE(back.Unpack(bytes));
  EXPECT_EQ(back.Pack(), bytes);
  EXPECT_TRUE(back.Equal(named("DISPLAY form")));
  EXPECT_FALSE(back.Equal(named("Display Form", OBJF_PRIVATE)));
  EXPECT_FALSE(back.Unpack(std::span(bytes).first(134)));

  // A name of 50 characters that needs more than 50 bytes is cut whole.
  const std::string cyrillic = "Форма";  // 10 bytes
  std::string longName;
  for (int i = 0; i < 10; ++i) longName += cyrillic;
  EXPECT_EQ(TBOBJINFO::FitName(longName).size(), 50u);
  info.name = longName;
  ASSERT_TRUE(back.Unpack(info.Pack()));
  EXPECT_EQ(back.name, longName.substr(0, 50));
}

class ObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb.Create());
    ASSERT_EQ(tb.Open(a), ST_OK);
  }
  CDBHeader& h() { return *a.engPrimaryDBh(); }

  TextbaseFixture tb;
  CDBCtx a;
  const std::vector<uint8_t> body{7, 0, 0, 1, 2, 3};
};

TEST_F(ObjectsTest, SaveListLoadRenameDelete) {
  TBOBJINFO display = named("Display Form");
  TBOBJINFO report = named("report form");
  ASSERT_EQ(tbfSaveObject(h(), OBJ_FORM, display, body), 0);
  ASSERT_EQ(tbfSaveObject(h(), OBJ_FORM, report, body), 0);
  TBOBJINFO screen = named("Query");
  ASSERT_EQ(tbfSaveObject(h(), OBJ_QUERY_SCREEN, screen, body), 0);
  EXPECT_FALSE(display.createdDate.empty());
  EXPECT_FALSE(h().fresh);

  const std::vector<uint8_t> block = tbfGetObject(h(), OBJ_FORM, named("DISPLAY FORM"));
  ASSERT_EQ(block.size(), kObjectHeaderSize + body.size());
  CByteReader r(block);
  EXPECT_EQ(r.Text(0, 51), "Display Form");
  EXPECT_EQ(r.U8(284), OBJ_FORM);
  EXPECT_EQ(r.U32(285), body.size());
  EXPECT_EQ(r.U32(289), display.objectId);
  EXPECT_TRUE(std::equal(body.begin(), body.end(), block.begin() + kObjectHeaderSize));
  EXPECT_TRUE(tbfGetObject(h(), OBJ_QUERY_SCREEN, display).empty());  // kinds apart
  EXPECT_FALSE(a.ErrorDesc().Pending());

  TBSELOBJ sel;
  sel.kind = OBJ_FORM;
  ASSERT_EQ(tbfGetSelectableObjects(h(), sel, SELOBJ_ALL), ST_OK);
  EXPECT_EQ(names(sel), (std::vector<std::string>{"Display Form", "report form"}));
  EXPECT_EQ(tbfObjectCount(h(), {OBJ_FORM, OBJ_QUERY_SCREEN}), 3);

  EXPECT_EQ(tbfRenameObject(h(), OBJ_FORM, "Display Form", named("Report Form")), ST_FAIL);
  EXPECT_EQ(a.ErrorDesc().stringId, 16995);  // the name is taken
  uResetError(tb.ctx(), &a);
  ASSERT_EQ(tbfRenameObject(h(), OBJ_FORM, "display form", named("Record Form")), ST_OK);
  EXPECT_TRUE(tbfObjectExists(h(), OBJ_FORM, named("record form")));
  EXPECT_FALSE(tbfObjectExists(h(), OBJ_FORM, named("Display Form")));
  TBOBJINFO copy = named("Record Form");
  ASSERT_EQ(tbfGetUniqueName(h(), copy, OBJ_FORM), ST_OK);
  EXPECT_EQ(copy.name, "Record Form (2)");

  ASSERT_EQ(tbfDeleteObject(h(), OBJ_FORM, named("Record Form")), ST_OK);
  ASSERT_EQ(tbfDeleteObject(h(), OBJ_FORM, named("report form")), ST_OK);
  sel.kind = OBJ_FORM;
  EXPECT_EQ(tbfGetSelectableObjects(h(), sel, SELOBJ_ALL), ST_END);
  EXPECT_FALSE(a.ErrorDesc().Pending());
}

TEST_F(ObjectsTest, PrivateObjectsStayWithTheirUser) {
  TBOBJINFO mine = named("My Report", OBJF_PRIVATE);
  TBOBJINFO shared = named("Shared Report");
  ASSERT_EQ(tbfSaveObject(h(), OBJ_FORM, mine, body), 0);
  ASSERT_EQ(tbfSaveObject(h(), OBJ_FORM, shared, body), 0);

  auto other = tb.NewUser("user-b");
  CDBCtx b;
  ASSERT_EQ(tb.Open(b, 0, "books", {}, other.get()), ST_OK);
  TBSELOBJ sel;
  sel.kind = OBJ_FORM;
  ASSERT_EQ(tbfGetSelectableObjects(*b.engPrimaryDBh(), sel, SELOBJ_ALL), ST_OK);
  EXPECT_EQ(names(sel), std::vector<std::string>{"Shared Report"});
  EXPECT_TRUE(tbfGetObject(*b.engPrimaryDBh(), OBJ_FORM, mine).empty());
  EXPECT_EQ(tbfObjectCount(*b.engPrimaryDBh(), {OBJ_FORM}), 1);

  // The owner sees both, also after reopening; public first, then private.
  dbCloseTextbase(a);
  ASSERT_EQ(tb.Open(a), ST_OK);
  ASSERT_EQ(tbfGetSelectableObjects(h(), sel, SELOBJ_ALL), ST_OK);
  EXPECT_EQ(names(sel), (std::vector<std::string>{"Shared Report", "My Report"}));
  ASSERT_EQ(tbfGetSelectableObjects(h(), sel, SELOBJ_PUBLIC), ST_OK);
  EXPECT_EQ(names(sel), std::vector<std::string>{"Shared Report"});
  EXPECT_FALSE(tbfGetObject(h(), OBJ_FORM, mine).empty());
}

TEST_F(ObjectsTest, PublicObjectsNeedTheRightToSaveThem) {
  dbCloseTextbase(a);
  ASSERT_EQ(tb.Open(a, OPENF_READ_ONLY), ST_OK);
  EXPECT_FALSE(tbfPublicOK(h()));
  TBOBJINFO form = named("Not Allowed");
  EXPECT_EQ(tbfSaveObject(h(), OBJ_FORM, form, body), -1);
  EXPECT_EQ(a.ErrorDesc().errType, ERRT_NOT_WRITEABLE);
  uResetError(tb.ctx(), &a);
  TBOBJINFO mine = named("Allowed", OBJF_PRIVATE);
  EXPECT_EQ(tbfSaveObject(h(), OBJ_FORM, mine, body), 0);  // the user file is the user's own
  TBSELOBJ sel;
  sel.kind = OBJ_FORM;
  ASSERT_EQ(tbfGetSelectableObjects(h(), sel, SELOBJ_CHANGEABLE), ST_OK);
  EXPECT_EQ(names(sel), std::vector<std::string>{"Allowed"});
}

TEST_F(ObjectsTest, CurrentFormsTakeTheUsersChoiceThenTheDefault) {
  tb.ctx().stdObjectNames[1] = "Basic Record Form";
  TBOBJINFO fallback;
  ASSERT_EQ(tbGetCurrentFormName(h(), CUR_DISPLAY, fallback, 0), ST_OK);
  EXPECT_EQ(fallback.name, "Basic Record Form");
  EXPECT_TRUE(fallback.flags & OBJF_NONE);

  TBOBJINFO house = named("House Style");
  TBOBJINFO mine = named("Mine", OBJF_PRIVATE);
  ASSERT_EQ(tbfSaveObject(h(), OBJ_FORM, house, body), 0);
  ASSERT_EQ(tbfSaveObject(h(), OBJ_FORM, mine, body), 0);
  ASSERT_EQ(tbfUpdateCurrent(h(), CUR_DISPLAY, house, CURRENT_BY_DEFAULT), ST_OK);
  EXPECT_EQ(h().CurrentForms()[0].name, "House Style");
  ASSERT_EQ(tbfUpdateCurrent(h(), CUR_DISPLAY, mine, CURRENT_BY_USER), ST_OK);
  EXPECT_EQ(h().CurrentForms()[0].name, "Mine");

  FSELEDIT sel;
  ASSERT_EQ(tbfGetCurrent(h(), sel, 1), ST_OK);
  EXPECT_EQ(sel.entries[0].info.name, "House Style");
  ASSERT_EQ(tbfGetCurrent(h(), sel, 0), ST_OK);
  EXPECT_EQ(sel.entries[0].info.name, "Mine");

  auto other = tb.NewUser("user-b");
  CDBCtx b;
  ASSERT_EQ(tb.Open(b, 0, "books", {}, other.get()), ST_OK);
  EXPECT_EQ(b.engPrimaryDBh()->CurrentForms()[0].name, "House Style");

  // A choice whose form is gone falls back when asked to check.
  ASSERT_EQ(tbfDeleteObject(h(), OBJ_FORM, mine), ST_OK);
  TBOBJINFO current;
  ASSERT_EQ(tbGetCurrentFormName(h(), CUR_DISPLAY, current, CURLOOKUP_CHECK_EXISTS), ST_OK);
  EXPECT_EQ(current.name, "House Style");
}

TEST_F(ObjectsTest, ObjectLocksKeepOthersOut) {
  TBOBJINFO form = named("In Design");
  ASSERT_EQ(tbfSaveObject(h(), OBJ_FORM, form, body), 0);
  CDBCtx b;
  ASSERT_EQ(tb.Open(b), ST_OK);
  CDBHeader& hb = *b.engPrimaryDBh();
  ASSERT_EQ(acfLockObject(h(), form, OBJLOCK_DESIGN), ST_OK);
  EXPECT_FALSE(acfIsLockedObject(h(), form));  // not by another
  EXPECT_TRUE(acfIsLockedObject(hb, named("in design")));
  EXPECT_EQ(acfLockObject(hb, form, OBJLOCK_CHANGE), ST_LOCKED);
  EXPECT_EQ(tbfSaveObject(hb, OBJ_FORM, form, body), -1);
  EXPECT_NE(TextbaseFixture::ErrorText(tb.ctx(), &b).find("someone else is modifying elements"), std::string::npos);
  uResetError(tb.ctx(), &b);
  EXPECT_EQ(tbfDeleteObject(hb, OBJ_FORM, form), ST_FAIL);
  uResetError(tb.ctx(), &b);
  EXPECT_EQ(tbfSaveObject(h(), OBJ_FORM, form, body), 0);  // the holder saves
  acfUnlockObject(h(), form);
  EXPECT_EQ(acfLockObject(hb, form, OBJLOCK_CHANGE), ST_OK);
  EXPECT_EQ(tbfDeleteObject(hb, OBJ_FORM, form), ST_OK);
}

}  // namespace
