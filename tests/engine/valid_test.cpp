// Entry validation: typed entries converted and checked against a field's
// rules (type, range, mask, lists, links, the thesaurus, single and unique
// entries), expansion by substitution lists and the thesaurus, required
// fields, the entries of a value, and the series increments of the edit
// windows (numbers in texts, dates by calendar units).
#include <gtest/gtest.h>

#include <string>

#include "engine/ctx.h"
#include "engine/header.h"
#include "engine/thesaurus.h"
#include "engine/valid.h"
#include "engine/values.h"
#include "engine/xlist.h"
#include "tests/engine/orders_fixture.h"

namespace {

using testing_support::OrdersFixture;

// The orders with lists filled and two records; made by the tests that need them.
class EntryValidation : public ::testing::Test {
 protected:
  void Prepare() {
    ASSERT_TRUE(tb.Make());
    tb.ctx().SetLocale("en_US");
    ASSERT_EQ(tb.OpenOrders(db), ST_OK);
    Fill(XLIST_VALIDATION, "Status", {"Open", "Shipped", "Back-ordered"});
    Fill(XLIST_SUBSTITUTION, "Region", {"TX:Texas", "CA : California"});
    r1 = OrdersFixture::Write(db, {{"Customer", "Ada"}, {"Reference", "AB-1234"}});
    r2 = OrdersFixture::Write(db, {{"Customer", "Bob"}});
  }
  void Fill(int kind, const char* field, std::initializer_list<const char*> entries) {
    CXlist list;
    ASSERT_EQ(list.RedirectList(&H(), kind, Field(field)), ST_OK);
    for (const char* e : entries) ASSERT_EQ(list.InsertListEntry(e), ST_OK);
  }
  CDBHeader& H() { return *db.engPrimaryDBh(); }
  uint16_t Field(const char* name) { return H().FldNameToFldNo(name); }

  OrdersFixture tb;
  CDBCtx db;
  int32_t r1 = 0, r2 = 0;
};

TEST_F(EntryValidation, StrToValConvertsAndChecksEachRule) {
  Prepare();
  struct Case {
    const char* field;
    const char* text;
    STATUS status;
    const char* result;   // null: not looked at
    uint16_t refused;     // the check that refused
    uint16_t stringId;    // the error left pending (0: none)
  };
  const Case cases[] = {
      {"Quantity", " 12 ", ST_OK, "12", 0, 0},
      {"Quantity", "twelve", ST_FAIL, nullptr, FVS_TYPE, 16671},             // strict
      {"Quantity", "12 boxes", ST_FAIL, nullptr, FVS_TYPE, 16673},           // no trailing text
      {"Price", "12 approx.", ST_OK, "12 approx.", 0, 0},                    // trailing text allowed
      {"Customer", "12 boxes", ST_OK, "12 boxes", 0, 0},                     // a text field takes any text
      {"Quantity", "0", ST_FAIL, nullptr, FVS_RANGE, 16674},
      {"Quantity", "1,500", ST_FAIL, nullptr, FVS_RANGE, 16675},
      {"Quantity", "500", ST_OK, "500", 0, 0},
      {"Ordered", "2/30/2024", ST_FAIL, nullptr, FVS_TYPE, 16672},
      {"Ordered", "3/5/2024", ST_OK, "2024-03-05", 0, 0},                    // stored as the textbase reads it
      {"Reference", "cd-0042", ST_OK, "cd-0042", 0, 0},
      {"Reference", "CD0042", ST_FAIL, nullptr, FVS_RANGE, 16676},           // the mask
      {"Reference", "ab-1234", ST_FAIL, nullptr, FVS_UNIQUE, 16680},         // record 1 has it
      {"Status", "shipped", ST_OK, "Shipped", 0, 0},                         // the list's spelling
      {"Status", "Lost", ST_NOT_IN_LIST, nullptr, FVS_LIST, 16677},
      {"Status", "   ", ST_NOT_IN_LIST, nullptr, FVS_LIST, 16677},
      {"Publisher", "har", ST_OK, "har", 0, 0},
      {"Publisher", "ZZZ", ST_LINK_NOT_FOUND, nullptr, FVS_LIST, 16678},
      {"Topic", "roses", ST_OK, "Roses", 0, 0},                              // the thesaurus's spelling
      {"Topic", "Tulips", ST_NOT_IN_LIST, nullptr, FVS_LIST, 16681},
  };
  for (const Case& c : cases) {
    std::string result;
    TYPEDVAL typed;
    uint16_t refused = 99;
    const STATUS st = vStrToVal(H(), nullptr, Field(c.field), c.text, result, &typed, &refused);
    const std::string what = std::string(c.field) + " '" + c.text + "'";
    EXPECT_EQ(st, c.status) << what << ": " << OrdersFixture::ErrorText(tb.ctx(), &db);
    if (c.result) { EXPECT_EQ(result, c.result) << what; }
    EXPECT_EQ(refused, c.refused) << what;
    EXPECT_EQ(db.ErrorDesc().stringId, c.stringId) << what;
    if (c.stringId) { EXPECT_EQ(db.ErrorDesc().fieldNo, Field(c.field)) << what; }
    db.ErrorDesc().Clear();
  }
  // The mask characters the field dialog takes are the ones that mean
  // something here.
  EXPECT_EQ(vMaskCharacters(), "#@&?*");
  // The bound is named in the message.
  std::string result;
  vStrToVal(H(), nullptr, Field("Quantity"), "0", result);
  EXPECT_EQ(OrdersFixture::ErrorText(tb.ctx(), &db), "Field 'Quantity': '0' is below the minimum, 1.");
  db.ErrorDesc().Clear();
  TYPEDVAL typed;
  ASSERT_EQ(vStrToVal(H(), nullptr, Field("Quantity"), "12", result, &typed), ST_OK);
  EXPECT_EQ(typed.type, FT_NUMBER);
  EXPECT_EQ(typed.number, 12);
}

TEST_F(EntryValidation, TheListSaysWhichChecksRun) {
  Prepare();
  CFValueList list;
  list.Initialize(db);
  std::string result;
  // The record's own entry is no other record's.
  list.SetRecordNumber(r1);
  EXPECT_EQ(vStrToVal(H(), &list, Field("Reference"), "AB-1234", result), ST_OK);
  // One entry only, when the list's value holds two.
  list.AddValue(Field("Status"))->setData("Open\x1FShipped");
  EXPECT_EQ(vStrToVal(H(), &list, Field("Status"), "Open", result), ST_FAIL);
  EXPECT_EQ(db.ErrorDesc().stringId, 16679);
  db.ErrorDesc().Clear();
  // An entry the record held already needs only the unique check (the edit boxes' 0x100).
  list.SetFieldStatus(Field("Status"), FVS_UNIQUE);
  EXPECT_EQ(vStrToVal(H(), &list, Field("Status"), "Lost", result), ST_OK);
  EXPECT_EQ(list.FieldStatus(Field("Quantity")), FVS_ALL);
  list.SetFieldStatus(0, FVS_TYPE);
  EXPECT_EQ(list.FieldStatus(Field("Status")), FVS_TYPE);
  EXPECT_EQ(vStrToVal(H(), &list, Field("Quantity"), "9999", result), ST_OK);
}

TEST_F(EntryValidation, AMissingOrLockedThesaurusAnswersItsStatus) {
  Prepare();
  std::string result;
  H().Field(Field("Topic"))->addThesaurusBinding(tb.folder(), "nowhere", tb.folder());
  EXPECT_EQ(vStrToVal(H(), nullptr, Field("Topic"), "Roses", result), ST_NO_THESAURUS);
  EXPECT_FALSE(db.ErrorDesc().Pending());
  H().Field(Field("Topic"))->addThesaurusBinding(tb.folder(), "subjects", tb.folder());
  dbCloseTextbase(db);  // the thesaurus opened before goes with it
  {
    auto h = dbGetDBh(tb.ctx(), tb.folder(), "subjects", 0, DBH_READ);
    ASSERT_TRUE(h);
    h->SetMasterPassword("keeper");
    ASSERT_EQ(h->WriteDBh(), ST_OK);
  }
  ASSERT_EQ(tb.OpenOrders(db), ST_OK);
  EXPECT_EQ(vStrToVal(H(), nullptr, Field("Topic"), "Roses", result), ST_NO_SILENT_PW);
  EXPECT_FALSE(db.ErrorDesc().Pending());
  EXPECT_EQ(vExpandEntry(H(), nullptr, Field("Subject"), "Horticulture", result), ST_NO_SILENT_PW);
}

TEST_F(EntryValidation, ExpandEntryTakesSubstitutionsAndPreferredTerms) {
  Prepare();
  std::string result;
  EXPECT_EQ(vExpandEntry(H(), nullptr, Field("Region"), "tx", result), ST_OK);
  EXPECT_EQ(result, "Texas");
  EXPECT_EQ(vExpandEntry(H(), nullptr, Field("Region"), "CA", result), ST_OK);  // blanks around the colon go
  EXPECT_EQ(result, "California");
  EXPECT_EQ(vExpandEntry(H(), nullptr, Field("Region"), "NY", result), VEXP_UNCHANGED);
  EXPECT_EQ(vExpandEntry(H(), nullptr, Field("Subject"), "horticulture", result), ST_OK);
  EXPECT_EQ(result, "Gardening");
  EXPECT_EQ(vExpandEntry(H(), nullptr, Field("Subject"), "Roses", result), VEXP_UNCHANGED);
  H().Field(Field("Subject"))->addThesaurusBinding(tb.folder(), "nowhere", tb.folder());
  EXPECT_EQ(static_cast<uint16_t>(vExpandEntry(H(), nullptr, Field("Subject"), "Roses", result)), 65509);
  EXPECT_TRUE(H().getThesErrorDBCtx()->ErrorDesc().Pending());
}

TEST_F(EntryValidation, RequiredFieldsAndTheEntriesOfAValue) {
  Prepare();
  CFValueList list;
  list.Initialize(db);
  uint16_t field = 0;
  EXPECT_EQ(vValidCheckRequired(H(), list, field), ST_FAIL);  // a new record without a customer
  EXPECT_EQ(field, Field("Customer"));
  EXPECT_EQ(OrdersFixture::ErrorText(tb.ctx(), &db), "Required field 'Customer' cannot be empty.");
  db.ErrorDesc().Clear();
  list.AddValue(Field("Customer"))->setData("  \x1F ");
  EXPECT_EQ(vValidCheckRequired(H(), list, field), ST_FAIL);
  db.ErrorDesc().Clear();
  CFValueList stored;  // an existing record keeps its stored customer
  stored.Initialize(db);
  stored.SetRecordNumber(r2);
  EXPECT_EQ(vValidCheckRequired(H(), stored, field), ST_OK);

  // Entries are checked where they changed, and take their stored form.
  CFormattedValue* status = list.AddValue(Field("Status"));
  status->setData("open\x1FLost");
  list.SetFieldStatus(Field("Status"), FVS_ALL & ~FVS_SINGLE);
  EXPECT_EQ(status->olValidateEntries(0, 4), ST_OK);
  EXPECT_EQ(status->getData(), "Open\x1FLost");
  EXPECT_EQ(status->olValidateEntries(0, status->getFmtValueLen()), ST_NOT_IN_LIST);
  db.ErrorDesc().Clear();
  CFormattedValue* ordered = list.AddValue(Field("Ordered"));
  ordered->setData("3/5/2024");
  EXPECT_EQ(ordered->olValidateEntries(0, ordered->getFmtValueLen()), ST_OK);
  EXPECT_EQ(ordered->getData(), "2024-03-05");
}

TEST_F(EntryValidation, StrIncrStepsTheLastNumberOfTheName) {
  CTX ctx;
  struct Case {
    const char* text;
    int32_t by;
    size_t maxChars;
    const char* expected;  // null: refused, the text unchanged
  };
  const Case cases[] = {
      {"Box 9", 1, 100, "Box 10"},
      {"scan007.tif", 1, 100, "scan008.tif"},
      {"scan099.tif", 1, 100, "scan100.tif"},
      {"Item 10", -1, 100, "Item 9"},
      {"Item 010", -1, 100, "Item 009"},
      {"Box", 1, 100, "Box1"},
      {"Chapter 1 part 3", 2, 100, "Chapter 1 part 5"},
      {"/data/scans2/page.tif", 1, 100, "/data/scans2/page.tif1"},  // the folder's digits are not the name's
      {"C:\\scans\\p12.tif", 3, 100, "C:\\scans\\p15.tif"},
      {"99999999999999999999", 1, 100, "100000000000000000000"},  // longer than any integer
      {"Box 3", -4, 100, nullptr},  // below 0
      {"Box 99", 1, 6, nullptr},    // one character too many
      {"Größe 9", 1, 8, "Größe 10"}, // characters, not bytes
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    const STATUS st = vStrIncr(ctx, text, c.maxChars, c.by);
    if (c.expected) {
      EXPECT_EQ(st, ST_OK) << c.text;
      EXPECT_EQ(text, c.expected) << c.text;
    } else {
      EXPECT_EQ(st, ST_FAIL) << c.text;
      EXPECT_EQ(text, c.text);
    }
    EXPECT_FALSE(ctx.errorDesc.Pending()) << c.text;
  }
}

TEST_F(EntryValidation, DateAddMovesByCalendarUnits) {
  struct Case {
    VDATE from;
    int32_t amount;
    int unit;
    VDATE expected;  // empty: refused
  };
  const Case cases[] = {
      {{2024, 2, 28}, 1, DATEUNIT_DAYS, {2024, 2, 29}},
      {{2024, 3, 1}, -1, DATEUNIT_DAYS, {2024, 2, 29}},
      {{2024, 12, 30}, 2, DATEUNIT_WEEKS, {2025, 1, 13}},
      {{2024, 1, 31}, 1, DATEUNIT_MONTHS, {2024, 2, 29}},  // the month's last day
      {{2024, 3, 31}, -13, DATEUNIT_MONTHS, {2023, 2, 28}},
      {{2024, 2, 29}, 1, DATEUNIT_YEARS, {2025, 2, 28}},
      {{2024, 1, 1}, 2, DATEUNIT_HALF_MONTHS, {2024, 2, 1}},
      {{2024, 1, 1}, 3, DATEUNIT_HALF_MONTHS, {2024, 2, 16}},
      {{2024, 3, 16}, -1, DATEUNIT_HALF_MONTHS, {2024, 3, 1}},
      {{9999, 12, 31}, 1, DATEUNIT_DAYS, {}},
      {{1, 1, 1}, -1, DATEUNIT_MONTHS, {}},
      {{}, 1, DATEUNIT_DAYS, {}},
  };
  for (const Case& c : cases) {
    VDATE date = c.from;
    const STATUS st = vDateAdd(date, c.amount, c.unit);
    if (c.expected.Empty()) {
      EXPECT_EQ(st, ST_FAIL) << c.from.year << "-" << int(c.from.month) << "-" << int(c.from.day);
      EXPECT_EQ(date, c.from);
    } else {
      EXPECT_EQ(st, ST_OK);
      EXPECT_EQ(date, c.expected) << c.from.year << "-" << int(c.from.month) << "-" << int(c.from.day) << " + "
                                  << c.amount << " unit " << c.unit;
    }
  }
}

// The half-month series of the edit windows: odd steps alternate between
// adding 15 days with n / 2 months and taking the days back with n / 2 + 1
// months, so the series stays on the 1st and the 16th.
TEST_F(EntryValidation, HalfMonthSeriesAlternatesBetweenTheFirstAndTheSixteenth) {
  VDATE date{2024, 1, 1};
  const int32_t n = 3;
  std::string seen;
  for (int i = 0; i < 4; ++i) {
    seen += std::to_string(date.month) + "/" + std::to_string(date.day) + " ";
    if (i % 2 == 0) {
      ASSERT_EQ(intlDateAdd(date, 15), ST_OK);
      ASSERT_EQ(vDateAdd(date, n / 2, DATEUNIT_MONTHS), ST_OK);
    } else {
      ASSERT_EQ(intlDateAdd(date, -15), ST_OK);
      ASSERT_EQ(vDateAdd(date, n / 2 + 1, DATEUNIT_MONTHS), ST_OK);
    }
  }
  EXPECT_EQ(seen, "1/1 2/16 4/1 5/16 ");
}

}  // namespace
