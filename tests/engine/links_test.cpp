// Links: the secondary textbase reached through a link field, its linked
// records and their fields, link keys, linked field names and access,
// searching fields of the linked textbase ("City@Publisher"), the
// secondary's password, the secondary-record state of a context, and a
// secondary that cannot be reached.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/header.h"
#include "engine/links.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/sort.h"
#include "engine/values.h"
#include "engine/xlist.h"
#include "tests/engine/orders_fixture.h"

namespace {

using testing_support::OrdersFixture;
using Recnos = std::vector<int32_t>;

class Links : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb.Make());
    ASSERT_EQ(tb.OpenOrders(db), ST_OK);
    r[1] = OrdersFixture::Write(db, {{"Customer", "Ada"}, {"Publisher", "PEN"}});
    r[2] = OrdersFixture::Write(db, {{"Customer", "Bob"}, {"Publisher", "HAR\x1F" "oup"}});
    r[3] = OrdersFixture::Write(db, {{"Customer", "Cy"}, {"Publisher", "OUP"}});
    r[4] = OrdersFixture::Write(db, {{"Customer", "Di"}});
    r[5] = OrdersFixture::Write(db, {{"Customer", "Ed"}, {"Publisher", "XXX\x1FPEN"}});  // XXX finds nothing
  }
  uint16_t Field(const char* name) { return db.engPrimaryDBh()->FldNameToFldNo(name); }
  uint16_t Publisher() { return Field("Publisher"); }
  uint16_t Secondary(const char* name) {
    CDBHeader* h = lnkGetLinkedTB(db, Publisher());
    return h ? h->FldNameToFldNo(name) : 0;
  }
  // A field of a record's n-th linked record.
  std::string Linked(int32_t recno, const char* field, int32_t entry, const CFValueList* pending = nullptr) {
    CFldVal reader;
    reader.Initialize(db);
    if (reader.InitField(recno, Secondary(field), Publisher(), entry, pending) != ST_OK) return "<failed>";
    return reader.LoadField();
  }

  OrdersFixture tb;
  CDBCtx db;
  int32_t r[6] = {};
};

TEST_F(Links, LinkedRecordsAreFoundByTheirKeys) {
  EXPECT_EQ(lnkGetLinkEntryCnt(db, r[1], Publisher()), 1);
  EXPECT_EQ(lnkGetLinkEntryCnt(db, r[2], Publisher()), 2);
  EXPECT_EQ(lnkGetLinkEntryCnt(db, r[4], Publisher()), 0);
  EXPECT_EQ(lnkGetLinkEntryCnt(db, r[5], Publisher()), 1);  // the key that finds nothing links nothing
  EXPECT_EQ(Linked(r[2], "City", 0), "New York");
  EXPECT_EQ(Linked(r[2], "City", 1), "Oxford");  // "oup" files as OUP
  EXPECT_EQ(Linked(r[2], "City", 2), "");
  EXPECT_EQ(Linked(r[5], "Name", 0), "Penguin");
  EXPECT_EQ(Linked(-2, "City", 0), "City");

  // The list's value of the link field comes before the stored one.
  CFValueList pending;
  pending.Initialize(db);
  pending.AddValue(Publisher())->setData("OUP");
  EXPECT_EQ(Linked(r[1], "City", 0, &pending), "Oxford");
  EXPECT_EQ(lnkGetLinkEntryCnt(db, r[1], Publisher(), &pending), 1);

  EXPECT_EQ(lnkGetLinkKey(db, r[2], Publisher()), "HAR");
  EXPECT_EQ(lnkGetLinkKey(db, r[4], Publisher()), "");
  EXPECT_EQ(lnkGetLinkedRecnoByKey(db, Publisher(), "har"), 2);
  EXPECT_EQ(lnkGetLinkedRecnoByKey(db, Publisher(), "Nobody"), 0);
  EXPECT_FALSE(db.ErrorDesc().Pending());

  // A list of the linked textbase gives a record's key.
  CXListScroll list;
  ASSERT_EQ(list.RedirectList(lnkGetLinkedTB(db, Publisher()), XLIST_TERMS, Secondary("Name")), ST_OK);
  std::string key;
  ASSERT_EQ(list.GetLinkTBLinkFieldValue(3, Secondary("Code"), key), ST_OK);
  EXPECT_EQ(key, "OUP");
}

TEST_F(Links, LinkedFieldsHaveNamesAndAccess) {
  std::string name;
  ASSERT_TRUE(lnkGetLinkFieldName(db, Secondary("City"), Publisher(), name));
  EXPECT_EQ(name, "City@Publisher");
  ASSERT_TRUE(lnkGetLinkFieldNameXML(db, Secondary("City"), Publisher(), name));
  EXPECT_EQ(name, "City.Publisher");
  ASSERT_TRUE(lnkGetLinkFieldNameXML(db, Field("Order No"), 0, name));
  EXPECT_EQ(name, "Order_No");
  EXPECT_FALSE(lnkGetLinkFieldName(db, 99, Publisher(), name));
  db.ErrorDesc().Clear();

  EXPECT_EQ(lnkTestFieldAccess(db, Secondary("City"), Publisher()), 1);
  EXPECT_EQ(lnkTestFieldAccess(db, Field("Customer"), 0), 1);
  db.engPrimaryDBh()->Field(Publisher())->flags |= FF_LINK_HIDDEN;  // as a password's settings do
  EXPECT_EQ(lnkTestFieldAccess(db, Secondary("City"), Publisher()), 0);
  EXPECT_EQ(lnkTestFieldAccess(db, 99, 0), 0);
  EXPECT_EQ(lnkGetLinkCount(db), 1);
  EXPECT_EQ(lnkGetLinkNumber(db, Publisher()), 1);
  EXPECT_NE(lnkGetOpenLinkedTB(db, 1), nullptr);
  EXPECT_EQ(lnkGetLinkNumber(db, Field("Customer")), 0);
}

TEST_F(Links, QueriesSearchTheLinkedTextbasesFields) {
  struct Case {
    const char* query;
    std::vector<int> found;  // the fixture's record letters
  };
  const Case cases[] = {
      {"find City@Publisher CT london", {1, 5}},
      {"find City@Publisher CT oxford", {2, 3}},
      {"find Name@Publisher CT \"university press\"", {2, 3}},
      {"find City@Publisher CT york / london", {1, 2, 5}},
      {"find (City@Publisher CT oxford) and (Customer CT bob)", {2}},
      {"find Customer / City@Publisher CT york / cy", {2, 3}},
      {"find City@Publisher =*", {1, 2, 3, 5}},
      {"findall not (City@Publisher CT oxford)", {1, 4, 5}},
      {"find Code@Publisher =pen", {1, 5}},
      {"find City@Publisher CT paris", {}},
  };
  for (const Case& c : cases) {
    Recnos expected;
    for (int i : c.found) expected.push_back(r[i]);
    EXPECT_EQ(OrdersFixture::Find(db, c.query), expected) << c.query;
  }
  // The values a linked field is searched for, to mark its hits.
  auto statement = quParseQuery(db, "find (City@Publisher CT london) and (Customer CT ada)", QP_EVALUATE);
  ASSERT_TRUE(statement);
  EXPECT_EQ(qGetFldSrchValList(*statement, Secondary("City"), Publisher()), (std::vector<FLDSRCHVAL>{{"london", 0}}));
  EXPECT_TRUE(qGetFldSrchValList(*statement, Secondary("City"), 0).empty());
}

TEST_F(Links, SetsSortByTheLinkedTextbasesFields) {
  // Each record by its first linked record's city (Ed's first key links
  // nothing, so Penguin's London is his); Di has none and comes first.
  std::unique_ptr<CTBRSet> set;
  const auto sorted = [&](uint8_t flags) {
    set = rsNewRSet(db, "", std::make_unique<CRecSet>(std::vector<int32_t>{r[1], r[2], r[3], r[4], r[5]}), nullptr,
                    nullptr);
    SORTSETCTX ctx;
    ctx.dbctx = &db;
    ctx.set = set.get();
    ctx.desc.keyCount = 2;
    ctx.desc.keys[0] = SORTFLDID{Secondary("City"), Publisher(), flags};
    ctx.desc.keys[1] = SORTFLDID{Field("Customer"), 0, SORTF_REVERSE};
    EXPECT_EQ(rsSortSet(&ctx), ST_OK);
    return set->getSortSet() ? set->getSortSet()->Recnos() : Recnos();
  };
  EXPECT_EQ(sorted(0), (Recnos{r[4], r[5], r[1], r[2], r[3]}));
  EXPECT_EQ(sorted(SORTF_REVERSE), (Recnos{r[4], r[3], r[2], r[5], r[1]}));
  // Exploded, Bob comes under New York and again under Oxford, after Cy.
  EXPECT_EQ(sorted(SORTF_EXPLODED), (Recnos{r[4], r[5], r[1], r[2], r[3], r[2]}));
  // The sort index (a report's sort breaks) reads each row's linked key:
  // Bob's under New York, then under Oxford.
  const std::vector<std::string>& index = set->getSortIndex();
  ASSERT_EQ(index.size(), 6u);
  const auto city = [](const std::string& text) { return text.substr(0, text.find('\x1A')); };
  EXPECT_EQ(city(index[0]), "");
  EXPECT_EQ(city(index[1]), city(index[2]));
  EXPECT_NE(city(index[2]), city(index[3]));
  EXPECT_NE(city(index[3]), city(index[4]));
  EXPECT_EQ(city(index[4]), city(index[5]));
  EXPECT_NE(city(index[1]), "");
}

TEST_F(Links, ASecondaryThatCannotBeReachedSaysSo) {
  auto statement = quParseQuery(db, "find City@Publisher CT london", QP_EVALUATE);
  ASSERT_TRUE(statement);
  std::filesystem::remove(tb.path("publishers"));

  CQEvalCtx run(&db, statement.get());
  quDoQuery(&run);
  EXPECT_TRUE(run.status.Done());
  EXPECT_FALSE(run.result);  // an error, never an empty result
  EXPECT_TRUE(db.ErrorDesc().Pending());
  EXPECT_NE(OrdersFixture::ErrorText(tb.ctx(), &db).find("publishers"), std::string::npos)
      << OrdersFixture::ErrorText(tb.ctx(), &db);
  db.ErrorDesc().Clear();

  EXPECT_EQ(lnkGetLinkEntryCnt(db, r[1], Publisher()), 0);
  EXPECT_TRUE(db.ErrorDesc().Pending());
  db.ErrorDesc().Clear();
  CFldVal reader;
  reader.Initialize(db);
  EXPECT_EQ(reader.InitField(r[1], 3, Publisher(), 0), ST_FAIL);
  EXPECT_TRUE(db.ErrorDesc().Pending());
  db.ErrorDesc().Clear();
  EXPECT_EQ(lnkTestFieldAccess(db, 3, Publisher()), 0);
  EXPECT_FALSE(db.ErrorDesc().Pending());  // an answer, not a failure
}

// The publishers get a master password; the orders are opened with a
// password prompt that counts its calls and types `typed`.
TEST_F(Links, TheSilentPasswordOrThePromptOpensTheSecondary) {
  dbCloseTextbase(db);
  {
    auto h = dbGetDBh(tb.ctx(), tb.folder(), "publishers", 0, DBH_READ);
    ASSERT_TRUE(h);
    h->SetMasterPassword("owner");
    h->AddAccessPassword("reader", PWR_READ_ONLY);
    h->silentExists = 1;
    ASSERT_EQ(h->WriteDBh(), ST_OK);
  }
  int asked = 0;
  uint16_t flagsSeen = 0;
  std::string typed = "wrong";
  ACCESSPROC prompt = [&](CDBHeader& h, uint16_t flags, int32_t) {
    ++asked;
    flagsSeen = flags;
    ASKPASSWD ask;
    ask.header = &h;
    h.matchPsWd(1, typed, ask);
    if (ask.result != 0) return 0;
    h.accessLevel = ask.level;
    h.passwordIndex = ask.index;
    return 1;
  };
  ASSERT_EQ(tb.Open(db, 0, "orders", prompt), ST_OK);
  const uint16_t link = Publisher();

  // Silently, with the silent password.
  CDBHeader* secondary = lnkGetLinkedTB(db, link);
  ASSERT_NE(secondary, nullptr) << OrdersFixture::ErrorText(tb.ctx(), &db);
  EXPECT_EQ(secondary->accessLevel, PWL_SILENT);
  EXPECT_EQ(asked, 0);
  dbCloseTextbase(db);

  // Asked, once: a refusal is not asked again until the password is good.
  tb.ctx().engineOptions.secondaryPasswordPrompt = 1;
  ASSERT_EQ(tb.Open(db, 0, "orders", prompt), ST_OK);
  EXPECT_EQ(lnkGetLinkedTB(db, link), nullptr);
  EXPECT_EQ(db.ErrorDesc().stringId, 16667);
  db.ErrorDesc().Clear();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(flagsSeen & ACCESSF_SECONDARY);
  EXPECT_EQ(lnkGetLinkedTB(db, link), nullptr);
  db.ErrorDesc().Clear();
  EXPECT_EQ(asked, 1);
  typed = "reader";
  dbSetLinkAccess(db);
  secondary = lnkGetLinkedTB(db, link);
  ASSERT_NE(secondary, nullptr);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(secondary->accessLevel, PWL_ACCESS);
  EXPECT_TRUE(secondary->Database().testAccess(ACC_READ_ONLY));
}

TEST_F(Links, ASecondaryIsSharedWhateverItsDefaultMode) {
  {
    CDBCtx publishers;
    ASSERT_EQ(tb.Open(publishers, 0, "publishers"), ST_OK);
    ASSERT_EQ(publishers.engPrimaryDBh()->SetDefaultMode(UPD_EXCLUSIVE), ST_OK);
  }
  CDBHeader* secondary = lnkGetLinkedTB(db, Publisher());
  ASSERT_NE(secondary, nullptr);
  EXPECT_TRUE(secondary->Database().testUpdateSetting(UPD_SHARED));
  CDBCtx user;
  EXPECT_EQ(tb.Open(user, 0, "publishers"), ST_OK) << OrdersFixture::ErrorText(tb.ctx(), &user);
}

TEST_F(Links, TheSecondaryRecordStateAddressesTheSecondary) {
  CDBHeader* orders = db.engPrimaryDBh();
  CDBHeader* publishers = lnkGetLinkedTB(db, Publisher());
  ASSERT_NE(publishers, nullptr);
  db.SetSecondaryRecord(publishers, 2, Publisher());
  EXPECT_EQ(db.engPrimaryDBh(), orders);  // not active yet
  db.SetSecondaryActive(true);
  EXPECT_EQ(db.engPrimaryDBh(), publishers);
  EXPECT_EQ(OrdersFixture::Value(db, 2, "City"), "New York");
  // Its errors reach this context while it is active.
  CFValueList list;
  list.Initialize(db);
  EXPECT_EQ(publishers->Database().GetRecord(77, GETREC_ALL, list), ST_NO_RECORD);
  EXPECT_TRUE(db.ErrorDesc().Pending());
  db.ErrorDesc().Clear();
  db.SetSecondaryActive(false);
  EXPECT_EQ(db.engPrimaryDBh(), orders);
  EXPECT_EQ(publishers->Database().GetRecord(77, GETREC_ALL, list), ST_NO_RECORD);
  EXPECT_FALSE(db.ErrorDesc().Pending());
  EXPECT_TRUE(publishers->DBCtx()->ErrorDesc().Pending());
  EXPECT_EQ(db.SecondaryRecno(), 2);
  db.ResetSecondaryRecord();
  EXPECT_EQ(db.SecondaryHeader(), nullptr);
}

}  // namespace
