// Computed values: computed fields stored, indexed and sorted at every
// write and recomputed when a field they use changes; the computed strings
// of a value list (new records' automatic values, recalculation from the
// list's values); the automatic-number counter moved past a number.
#include <gtest/gtest.h>

#include "engine/header.h"
#include "engine/records.h"
#include "engine/values.h"
#include "tests/engine/orders_fixture.h"

namespace {

using testing_support::OrdersFixture;
using Recnos = std::vector<int32_t>;

class ComputedValues : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb.MakeOne("orders"));
    ASSERT_EQ(tb.OpenOrders(db), ST_OK);
  }
  uint16_t Field(const char* name) { return db.engPrimaryDBh()->FldNameToFldNo(name); }
  std::string Value(int32_t recno, const char* field) { return OrdersFixture::Value(db, recno, field); }

  OrdersFixture tb;
  CDBCtx db;
};

TEST_F(ComputedValues, AreStoredSearchedAndSortedAndFollowTheFieldsTheyUse) {
  const int32_t a = OrdersFixture::Write(db, {{"Price", "2.50"}, {"Quantity", "4"}, {"Ordered", "2024-01-31"}});
  // A value given for a computed field counts for nothing.
  const int32_t b = OrdersFixture::Write(db, {{"Price", "1"}, {"Quantity", "3"}, {"Total", "999"}});
  const int32_t c = OrdersFixture::Write(db, {{"Price", "0.1"}, {"Quantity", "3"}});
  EXPECT_EQ(Value(a, "Total"), "10.00");
  EXPECT_EQ(Value(a, "Due"), "2024-03-01");
  EXPECT_EQ(Value(b, "Total"), "3.00");
  EXPECT_EQ(Value(c, "Total"), "0.30");
  EXPECT_EQ(Value(c, "Due"), "");  // no date ordered: nothing to compute

  EXPECT_EQ(OrdersFixture::Find(db, "find Total =10"), Recnos{a});
  EXPECT_EQ(OrdersFixture::Find(db, "find Total >1"), (Recnos{a, b}));
  EXPECT_EQ(OrdersFixture::Find(db, "find Due =2024-03-01"), Recnos{a});
  EXPECT_EQ(OrdersFixture::SortedBy(db, {a, b, c}, "Total"), (Recnos{c, b, a}));

  // A field the formula uses changes: the computed value and its index follow.
  ASSERT_EQ(OrdersFixture::Write(db, {{"Quantity", "40"}}, a), a);
  EXPECT_EQ(Value(a, "Total"), "100.00");
  EXPECT_EQ(OrdersFixture::Find(db, "find Total =10"), Recnos{});
  EXPECT_EQ(OrdersFixture::Find(db, "find Total =100"), Recnos{a});
  EXPECT_EQ(OrdersFixture::SortedBy(db, {a, b, c}, "Total"), (Recnos{c, b, a}));
  ASSERT_EQ(OrdersFixture::Write(db, {{"Price", ""}}, a), a);
  EXPECT_EQ(Value(a, "Total"), "");
  EXPECT_EQ(OrdersFixture::Find(db, "find Total =*"), (Recnos{b, c}));
}

TEST_F(ComputedValues, AValueListShowsANewRecordsComputedAndAutomaticValues) {
  CFValueList list;
  list.Initialize(db);
  list.setUsage(VLU_EDIT);
  list.AddValue(Field("Price"))->setData("3");
  list.AddValue(Field("Quantity"))->setData("5");
  ASSERT_EQ(list.LoadCompStgs(0), ST_OK);
  EXPECT_EQ(list.FieldCompStg(Field("Total")), "15.00");
  EXPECT_EQ(list.FieldCompStg(Field("Order No")), "Automatic Number");
  EXPECT_EQ(list.FieldCompStg(Field("Entered")), "Automatic Date");
  const std::string id = list.ComputedFldVal(0, Field("Tracking"));
  EXPECT_EQ(id.size(), 36u) << id;
  EXPECT_EQ(list.FieldCompStg(Field("Customer")), "");

  // The list's values change: recalculation takes them.
  list.FindField(nullptr, Field("Quantity"))->setData("6");
  ASSERT_EQ(list.RecalcAll(0), ST_OK);
  EXPECT_EQ(list.FieldCompStg(Field("Total")), "18.00");

  // The first write keeps the identifier shown and stores the total.
  int32_t recno = 0;
  ASSERT_EQ(db.engPrimaryDBh()->Database().WriteRecord(list, recno, 1, 1), ST_OK);
  EXPECT_EQ(Value(recno, "Tracking"), id);
  EXPECT_EQ(Value(recno, "Total"), "18.00");
  EXPECT_EQ(Value(recno, "Order No"), "1000");

  // A stored record's strings are its stored and computed values; another
  // record's value is computed from its own.
  CFValueList other;
  other.Initialize(db);
  ASSERT_EQ(other.LoadCompStgs(recno), ST_OK);
  EXPECT_EQ(other.FieldCompStg(Field("Order No")), "1000");
  EXPECT_EQ(other.FieldCompStg(Field("Tracking")), id);
  const int32_t second = OrdersFixture::Write(db, {{"Price", "2"}, {"Quantity", "2"}});
  EXPECT_EQ(other.ComputedFldVal(second, Field("Total")), "4.00");
  EXPECT_EQ(other.ComputedFldVal(second, Field("Customer")), "");

  // A record that is not there leaves its error.
  EXPECT_EQ(other.ComputedFldVal(77, Field("Total")), "");
  EXPECT_TRUE(db.ErrorDesc().Pending());
}

TEST_F(ComputedValues, TheCounterMovesPastANumberTypedAndNeverBack) {
  CDBHeader& h = *db.engPrimaryDBh();
  const uint16_t fno = Field("Order No");
  uint32_t typed = 1500;
  ASSERT_EQ(h.NextAutoNumbVal(fno, CDBHeader::AUTONUM_PAST, &typed), ST_OK);
  typed = 1200;  // lower: the counter stays
  ASSERT_EQ(h.NextAutoNumbVal(fno, CDBHeader::AUTONUM_PAST, &typed), ST_OK);
  uint32_t next = 0;
  ASSERT_EQ(h.NextAutoNumbVal(fno, CDBHeader::AUTONUM_READ, &next), ST_OK);
  EXPECT_EQ(next, 1501u);
  const int32_t recno = OrdersFixture::Write(db, {{"Customer", "Ada"}});
  EXPECT_EQ(Value(recno, "Order No"), "1501");
  EXPECT_EQ(h.NextAutoNumbVal(Field("Customer"), CDBHeader::AUTONUM_PAST, &typed), ST_FAIL);
}

}  // namespace
