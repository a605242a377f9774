// The server back end's record, list, object, skeleton and held-log tables
// against a real cluster: the store's calls on a PgDb over a database made
// with their tables, as a server textbase has them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "engine/objinfo.h"
#include "engine/records.h"
#include "engine/src/store/file_check.h"
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_tables.h"
#include "tests/server/server_test_support.h"

namespace store = engine::store;
using testing_support::ServerTest;
using testing_support::Session;

namespace {

// Bytes a value may hold: NUL, entry separators, bytes that are no UTF-8.
const std::string kOddBytes = std::string("a\0b\x1f" "c\xff\xfe'; DROP TABLE records; --\\", 32);

class PgRecords : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped()) return;
    static int made = 0;
    database_ = "pg_records_" + std::to_string(++made);
    Session admin(cluster().conninfo());
    ASSERT_TRUE(admin.Exec("DROP DATABASE IF EXISTS " + database_));
    ASSERT_TRUE(admin.Exec("CREATE DATABASE " + database_));
    Session tb(cluster().conninfo(database_));
    // The sessions table stands in for the one the session family makes.
    ASSERT_TRUE(tb.Exec(std::string(store::kPgRecordTables) + "CREATE TABLE sessions (session_id bigint PRIMARY KEY);"));
    db_ = Open(ctx.errorDesc);
    ASSERT_TRUE(db_) << TakeError();
  }

  std::unique_ptr<store::Db> Open(ERRORDESC& err) {
    store::ServerStub stub{cluster().conninfo(database_), 1, database_};
    auto db = store::PgDb::OpenServer("/nonexistent/" + database_ + ".cba", stub, store::Db::Mode::ReadWrite, err);
    // The tables are the current ones (a textbase's open reads their version).
    if (db) store::PgDb::Of(*db).SetTablesVersion(store::kServerTablesVersion);
    return db;
  }
  std::string Scalar(const std::string& sql) { return Session(cluster().conninfo(database_)).Scalar(sql); }

  std::string database_;
  std::unique_ptr<store::Db> db_;
};

int32_t addRecord(store::Db& db, const store::FieldValues& values, uint8_t status = RS_ACTIVE) {
  store::Txn txn(db);
  int32_t recno = 0;
  std::vector<std::pair<uint16_t, std::string_view>> add;
  for (const auto& [f, v] : values) add.emplace_back(f, v);
  if (!txn.Ok() || !store::newRecord(db, status, 1000, recno) || !store::addValues(db, recno, add) || !txn.Commit())
    return 0;
  return recno;
}

}  // namespace

TEST_F(PgRecords, ValuesOfAnyByteComeBackAndNumbersFollowTheHighestGiven) {
  REQUIRE_PG_CLUSTER();
  store::Db& db = *db_;
  EXPECT_EQ(addRecord(db, {{1, "title"}, {3, kOddBytes}}), 1);
  EXPECT_EQ(addRecord(db, {}), 2);
  bool placed = false;
  ASSERT_TRUE(store::newRecordAt(db, RS_ACTIVE, 5, 10, placed)) << TakeError();
  EXPECT_TRUE(placed);
  ASSERT_TRUE(store::newRecordAt(db, RS_ACTIVE, 5, 2, placed));
  EXPECT_FALSE(placed) << "number 2 is taken";
  EXPECT_EQ(addRecord(db, {{2, "after ten"}}), 11);
  int32_t highest = 0;
  ASSERT_TRUE(store::highestRecord(db, highest));
  EXPECT_EQ(highest, 11);

  uint8_t status = 0;
  bool found = false;
  store::FieldValues values;
  ASSERT_TRUE(store::readRecord(db, 1, status, found, values)) << TakeError();
  EXPECT_TRUE(found);
  EXPECT_EQ(values, (store::FieldValues{{1, "title"}, {3, kOddBytes}}));
  ASSERT_TRUE(store::readRecord(db, 2, status, found, values));
  EXPECT_TRUE(found);
  EXPECT_TRUE(values.empty());
  ASSERT_TRUE(store::readRecord(db, 3, status, found, values));
  EXPECT_FALSE(found);

  // Changes: replace, add, remove; the version rises with each timed write.
  {
    store::Txn txn(db);
    ASSERT_TRUE(store::recordStatus(db, 1, status, found) && found);
    ASSERT_TRUE(store::putValue(db, 1, 1, "title", "new title"));
    ASSERT_TRUE(store::putValue(db, 1, 2, "", kOddBytes + "2"));
    ASSERT_TRUE(store::putValue(db, 1, 3, kOddBytes, ""));
    ASSERT_TRUE(store::updateRecord(db, 1, RS_ACTIVE, 2000));
    ASSERT_TRUE(store::noteWriter(db, 1, "\xe9ric", "host;1"));
    ASSERT_TRUE(txn.Commit()) << TakeError();
  }
  ASSERT_TRUE(store::readValues(db, 1, values));
  EXPECT_EQ(values, (store::FieldValues{{1, "new title"}, {2, kOddBytes + "2"}}));
  std::string one;
  ASSERT_TRUE(store::readValue(db, 1, 2, one));
  EXPECT_EQ(one, kOddBytes + "2");
  store::RecordChange change;
  ASSERT_TRUE(store::recordChange(db, 1, change, found));
  EXPECT_EQ(change.version, 2);
  EXPECT_EQ(change.modified, 2000);
  EXPECT_EQ(change.user, "\xe9ric");
  EXPECT_EQ(change.host, "host;1");

  // Batched reads: one statement for the list; a record without values
  // comes once with field 0, a number without a record not at all.
  std::vector<std::tuple<int32_t, uint16_t, std::string>> batch;
  ASSERT_TRUE(store::readRecords(db, {11, 1, 2, 7}, [&](int32_t r, uint8_t, uint16_t f, std::string_view d) {
    batch.emplace_back(r, f, std::string(d));
  }));
  EXPECT_EQ(batch, (decltype(batch){{1, 1, "new title"}, {1, 2, kOddBytes + "2"}, {2, 0, ""}, {11, 2, "after ten"}}));

  // Every live record's values in number order, deleted ones left out.
  ASSERT_TRUE(store::updateRecord(db, 11, RS_DELETED, 0));
  std::vector<std::pair<int32_t, uint16_t>> each;
  ASSERT_TRUE(store::eachValue(db, [&](int32_t r, uint8_t, uint16_t f, std::string_view) {
    each.emplace_back(r, f);
    return true;
  }));
  EXPECT_EQ(each, (decltype(each){{1, 1}, {1, 2}}));
  std::vector<int32_t> live;
  ASSERT_TRUE(store::liveRecords(db, [&](int32_t r) { live.push_back(r); }));
  EXPECT_EQ(live, (std::vector<int32_t>{1, 2, 10}));
}

TEST_F(PgRecords, AWalkOverManyRecordsGoesStatementByStatementInOrder) {
  REQUIRE_PG_CLUSTER();
  Session tb(cluster().conninfo(database_));
  ASSERT_TRUE(tb.Exec("INSERT INTO records SELECT n, 1, 1, 0, 0 FROM generate_series(1, 4500) n;"
                      "INSERT INTO record_values SELECT n, ARRAY[int4send(n), int4send(n)] FROM generate_series(1, 4500) n "
                      "WHERE n % 3 <> 0"));
  int32_t rows = 0, last = 0;
  bool ordered = true;
  ASSERT_TRUE(store::eachValue(*db_, [&](int32_t r, uint8_t, uint16_t, std::string_view d) {
    ordered = ordered && r >= last && d.size() == 4;
    last = r;
    return ++rows < 5000;  // stops inside the third statement
  })) << TakeError();
  EXPECT_TRUE(ordered);
  EXPECT_EQ(rows, 5000);
}

TEST_F(PgRecords, CountsAddUpAcrossWritersWithoutMakingThemWait) {
  REQUIRE_PG_CLUSTER();
  store::Db& db = *db_;
  for (int i = 0; i < 4; ++i) ASSERT_GT(addRecord(db, {{1, "x"}}), 0) << TakeError();
  {
    store::Txn txn(db);
    ASSERT_TRUE(store::updateRecord(db, 1, RS_DELETED, 0));
    ASSERT_TRUE(store::updateRecord(db, 2, RS_ACTIVE | RS_PENDING | RS_DEFERRED_DELETE, 0));
    ASSERT_TRUE(store::updateRecord(db, 3, RS_GONE, 0));
    ASSERT_TRUE(txn.Commit());
  }
  // A writer with its transaction open does not hold up another.
  ERRORDESC otherErr;
  auto other = Open(otherErr);
  ASSERT_TRUE(other);
  store::Txn open(db);
  int32_t mine = 0;
  ASSERT_TRUE(store::newRecord(db, RS_ACTIVE, 1, mine));
  EXPECT_EQ(addRecord(*other, {}), mine + 1) << "a number past the one taken, without waiting";
  int32_t held = 0, live = 0, rowsHeld = 0, rowsLive = 0;
  ASSERT_TRUE(store::countRecords(*other, held, live));
  EXPECT_EQ(held, 3);  // 2 (deferred delete), 4, and the other's
  EXPECT_EQ(live, 2);
  ASSERT_TRUE(open.Commit());
  ASSERT_TRUE(store::countRecords(db, held, live));
  ASSERT_TRUE(store::countRecordRows(db, rowsHeld, rowsLive));
  EXPECT_EQ(held, 4);
  EXPECT_EQ(live, 3);
  EXPECT_EQ(held, rowsHeld);
  EXPECT_EQ(live, rowsLive);

  // Many writers leave many rows; a count read outside a transaction folds
  // them, the sums unchanged.
  for (int i = 0; i < 40; ++i) {
    ERRORDESC err;
    auto writer = Open(err);
    ASSERT_TRUE(writer && addRecord(*writer, {}) > 0);
  }
  EXPECT_GT(std::stoi(Scalar("SELECT count(*) FROM record_counts")), 32);
  ASSERT_TRUE(store::countRecords(db, held, live));
  EXPECT_EQ(held, 44);
  EXPECT_LE(std::stoi(Scalar("SELECT count(*) FROM record_counts")), 2);
  ASSERT_TRUE(store::countRecords(db, held, live));
  ASSERT_TRUE(store::countRecordRows(db, rowsHeld, rowsLive));
  EXPECT_EQ(held, rowsHeld);
  EXPECT_EQ(live, rowsLive);
  bool any = false;
  ASSERT_TRUE(store::anyRecord(db, true, any));
  EXPECT_TRUE(any);

  // Counts that went wrong are repaired to the records' own.
  ASSERT_TRUE(Session(cluster().conninfo(database_)).Exec("UPDATE record_counts SET held = held + 5 WHERE writer = 0"));
  store::RecordCountCheck check;
  ASSERT_TRUE(store::checkRecordCounts(db, true, check)) << TakeError();
  EXPECT_TRUE(check.Differ());
  ASSERT_TRUE(store::countRecords(db, held, live));
  EXPECT_EQ(held, rowsHeld);
  EXPECT_EQ(live, rowsLive);
  EXPECT_EQ(addRecord(db, {}) > 0 && store::countRecords(db, held, live), true);
  EXPECT_EQ(held, rowsHeld + 1) << "writers count on after a repair";
}

// A single write's new record counts itself and the insert trigger passes
// over it; every other insert, in the same transaction or not, the trigger
// counts. Whichever counts, the counts stay the records' own.
TEST_F(PgRecords, ANewRecordIsCountedOnceWhoeverCountsIt) {
  REQUIRE_PG_CLUSTER();
  store::Db& db = *db_;
  const auto inTxn = [&](const std::function<bool()>& work, bool commit = true) {
    store::Txn txn(db);
    if (!txn.Ok() || !work()) return false;
    return !commit || txn.Commit();
  };
  int32_t recno = 0;
  bool placed = false;
  const auto newOne = [&](uint8_t status) { return store::newRecord(db, status, 1, recno); };
  struct Case {
    const char* what;
    std::function<bool()> write;
    int held, live;  // what it adds
  };
  int32_t at = 1000;
  const Case cases[] = {
      {"one in a write", [&] { return inTxn([&] { return newOne(RS_ACTIVE); }); }, 1, 1},
      {"one, then one placed, in a write",
       [&] { return inTxn([&] { return newOne(RS_ACTIVE) && store::newRecordAt(db, RS_ACTIVE, 1, ++at, placed); }); },
       2, 2},
      {"two in a write", [&] { return inTxn([&] { return newOne(RS_ACTIVE) && newOne(RS_ACTIVE); }); }, 2, 2},
      {"one outside a transaction", [&] { return newOne(RS_ACTIVE); }, 1, 1},
      {"one in a savepoint", [&] { return inTxn([&] { return inTxn([&] { return newOne(RS_ACTIVE); }); }); }, 1, 1},
      {"one deleted", [&] { return inTxn([&] { return newOne(RS_DELETED); }); }, 0, 0},
      {"one deleted under deferred indexing",
       [&] { return inTxn([&] { return newOne(RS_ACTIVE | RS_PENDING | RS_DEFERRED_DELETE); }); }, 1, 0},
      {"one rolled back", [&] { return inTxn([&] { return newOne(RS_ACTIVE); }, false); }, 0, 0},
      {"one rolled back after one placed",
       [&] {
         return inTxn([&] { return store::newRecordAt(db, RS_ACTIVE, 1, ++at, placed) && newOne(RS_ACTIVE); }, false);
       },
       0, 0},
  };
  int32_t held = 0, live = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t heldBefore = 0, liveBefore = 0, rowsHeld = 0, rowsLive = 0;
    ASSERT_TRUE(store::countRecords(db, heldBefore, liveBefore));
    ASSERT_TRUE(c.write()) << TakeError();
    ASSERT_TRUE(store::countRecords(db, held, live));
    ASSERT_TRUE(store::countRecordRows(db, rowsHeld, rowsLive));
    EXPECT_EQ(held - heldBefore, c.held);
    EXPECT_EQ(live - liveBefore, c.live);
    EXPECT_EQ(held, rowsHeld);
    EXPECT_EQ(live, rowsLive);
  }
  // Tables made before the trigger could be passed over: it counts them all.
  ASSERT_TRUE(Session(cluster().conninfo(database_))
                  .Exec("DROP TRIGGER records_added ON records; CREATE TRIGGER records_added AFTER INSERT ON records "
                        "REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION count_records()"));
  store::PgDb::Of(db).SetTablesVersion(store::kCountedInsertVersion - 1);
  ASSERT_GT(addRecord(db, {{1, "older"}}), 0) << TakeError();
  int32_t rowsHeld = 0, rowsLive = 0;
  ASSERT_TRUE(store::countRecords(db, held, live));
  ASSERT_TRUE(store::countRecordRows(db, rowsHeld, rowsLive));
  EXPECT_EQ(held, rowsHeld);
  EXPECT_EQ(live, rowsLive);
}

// A new record's Automatic Numbers are drawn by the statement that makes
// its row, whichever form it takes: each field's next number once, after
// a try that met a number placed meanwhile drew none; a field without a
// sequence (an older textbase's) is left undrawn; and a number drawn for a
// record rolled back is not given again.
TEST_F(PgRecords, ANewRecordDrawsItsAutomaticNumbersWithItsRow) {
  REQUIRE_PG_CLUSTER();
  store::Db& db = *db_;
  Session s(cluster().conninfo(database_));
  // Fields 2 and 3 count by their sequences, as pg_schema.cpp makes them;
  // field 4 has none.
  ASSERT_TRUE(s.Exec("CREATE SEQUENCE auto_number_2 AS bigint MINVALUE -65536 INCREMENT 5 START 100; "
                     "CREATE SEQUENCE auto_number_3 AS bigint MINVALUE -65536 START 1"));
  std::vector<store::AutoDraw> draws;
  int32_t recno = 0;
  const auto newOne = [&] {
    draws = {{2, 5}, {3, 1}, {4, 1}};
    return store::newRecord(db, RS_ACTIVE, 1, recno, draws);
  };
  const auto inTxn = [&](const std::function<bool()>& work, bool commit = true) {
    store::Txn txn(db);
    return txn.Ok() && work() && (!commit || txn.Commit());
  };
  struct Case {
    const char* what;
    std::function<bool()> write;
    uint32_t id, serial;  // what fields 2 and 3 draw
  };
  const Case cases[] = {
      {"in a write", [&] { return inTxn(newOne); }, 100, 1},
      {"rolled back", [&] { return inTxn(newOne, false); }, 105, 2},
      {"outside a transaction", newOne, 110, 3},
      {"in a savepoint", [&] { return inTxn([&] { return inTxn(newOne); }); }, 115, 4},
      {"after a number placed meanwhile",
       [&] { return s.Exec("SELECT setval('record_numbers', max(recno) - 1) FROM records") && inTxn(newOne); }, 120, 5},
      {"on tables whose trigger counts every insert",
       [&] {
         store::PgDb::Of(db).SetTablesVersion(store::kCountedInsertVersion - 1);
         return inTxn(newOne);
       },
       125, 6},
  };
  int32_t highest = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.write()) << TakeError();
    EXPECT_GT(recno, highest);
    highest = recno;
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_TRUE(draws[0].drawn && draws[1].drawn);
    EXPECT_EQ(draws[0].value, c.id);
    EXPECT_EQ(draws[1].value, c.serial);
    EXPECT_FALSE(draws[2].drawn) << "a field without a sequence";
  }
  EXPECT_EQ(Scalar("SELECT last_value FROM auto_number_2"), "125") << "nothing drawn beside what was given";
  int32_t held = 0, live = 0, rowsHeld = 0, rowsLive = 0;
  ASSERT_TRUE(store::countRecords(db, held, live));
  ASSERT_TRUE(store::countRecordRows(db, rowsHeld, rowsLive));
  EXPECT_EQ(held, rowsHeld);
  EXPECT_EQ(live, rowsLive);
}

TEST_F(PgRecords, TwoClientsWritingOneRecordLoseNoUpdate) {
  REQUIRE_PG_CLUSTER();
  const int32_t recno = addRecord(*db_, {{1, "0"}});
  ASSERT_EQ(recno, 1);
  constexpr int kRounds = 25;
  std::atomic<int> failed{0};
  // One client reads the status first, the other the whole record.
  auto client = [&](bool whole) {
    ERRORDESC err;
    auto db = Open(err);
    if (!db) return ++failed, void();
    for (int i = 0; i < kRounds; ++i) {
      // As a record write goes: the status first, then what is stored.
      store::Txn txn(*db);
      uint8_t status = 0;
      bool found = false;
      std::string before;
      store::FieldValues values;
      const bool read = whole ? store::readRecord(*db, recno, status, found, values)
                              : store::recordStatus(*db, recno, status, found);
      if (!txn.Ok() || !read || !store::readValue(*db, recno, 1, before) ||
          !store::putValue(*db, recno, 1, before, std::to_string(std::stoi(before) + 1)) ||
          !store::updateRecord(*db, recno, status, 5) || !txn.Commit())
        ++failed;
    }
  };
  std::thread a(client, false), b(client, true);
  a.join();
  b.join();
  EXPECT_EQ(failed, 0);
  std::string value;
  ASSERT_TRUE(store::readValue(*db_, recno, 1, value));
  EXPECT_EQ(value, std::to_string(2 * kRounds));
  store::RecordChange change;
  bool found = false;
  ASSERT_TRUE(store::recordChange(*db_, recno, change, found));
  EXPECT_EQ(change.version, 1 + 2 * kRounds);
}

TEST_F(PgRecords, ConcurrentWriteGroupsTakeDistinctNumbers) {
  REQUIRE_PG_CLUSTER();
  constexpr int kEach = 200;
  std::atomic<int> failed{0};
  auto loader = [&] {
    ERRORDESC err;
    auto db = Open(err);
    if (!db || !db->BeginGroup()) return ++failed, void();
    for (int i = 0; i < kEach; ++i) {
      store::Txn txn(*db);  // each record a savepoint of the group
      int32_t recno = 0;
      if (!txn.Ok() || !store::newRecord(*db, RS_ACTIVE, 1, recno) || !store::addValues(*db, recno, {{1, "v"}}) ||
          !txn.Commit())
        ++failed;
    }
    if (!db->CommitGroup()) ++failed;
  };
  std::thread a(loader), b(loader), c(loader);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(Scalar("SELECT count(*) FROM record_values"), std::to_string(3 * kEach));
  int32_t held = 0, live = 0;
  ASSERT_TRUE(store::countRecords(*db_, held, live));
  EXPECT_EQ(held, 3 * kEach);
}

TEST_F(PgRecords, DeferredQueueKeepsTheFirstValueAndItsOrder) {
  REQUIRE_PG_CLUSTER();
  store::Db& db = *db_;
  for (int32_t r : {5, 3, 5, 9}) ASSERT_TRUE(store::queuePending(db, r, 1));
  bool any = false;
  ASSERT_TRUE(store::anyPending(db, any));
  EXPECT_TRUE(any);
  ASSERT_TRUE(store::pendingKeepValue(db, 5, 2, kOddBytes));
  ASSERT_TRUE(store::pendingKeepValue(db, 5, 2, "later"));
  ASSERT_TRUE(store::pendingKeepValue(db, 5, 1, "one"));
  std::vector<int32_t> queued;
  ASSERT_TRUE(store::pendingRecords(db, queued));
  EXPECT_EQ(queued, (std::vector<int32_t>{5, 3, 9}));
  std::vector<std::pair<uint16_t, std::string>> kept;
  ASSERT_TRUE(store::pendingKept(db, 5, kept));
  EXPECT_EQ(kept, (decltype(kept){{1, "one"}, {2, kOddBytes}}));
  ASSERT_TRUE(store::pendingClear(db, 5));
  ASSERT_TRUE(store::pendingKept(db, 5, kept));
  EXPECT_TRUE(kept.empty());
  queued.clear();
  ASSERT_TRUE(store::pendingRecords(db, queued));
  EXPECT_EQ(queued, (std::vector<int32_t>{3, 9}));
}

TEST_F(PgRecords, ObjectsListsSkeletonsAndHeldLinesAsTheFileKeepsThem) {
  REQUIRE_PG_CLUSTER();
  store::Db& db = *db_;
  const std::vector<uint8_t> info{1, 0, 2}, body{'h', 'e', 'a', 'd', 0, 'x', 'y', 'z'};
  int64_t id = 0;
  // Folded names order as bytes, never by the server's collation.
  for (const char* fold : {"b", "B", "\xc3\xa9", "a'; --"})
    ASSERT_TRUE(store::saveObject(db, OBJ_FORM, std::string("Name ") + fold, fold, info, body, id)) << TakeError();
  std::vector<store::ObjectRow> rows;
  ASSERT_TRUE(store::listObjectHeads(db, OBJ_FORM, 2, rows));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].data, (std::vector<uint8_t>{'h', 'e', 'a', 'd', 0, 'x', 'y'}));
  std::vector<int64_t> order;
  for (const auto& r : rows) order.push_back(r.id);
  EXPECT_EQ(order, (std::vector<int64_t>{2, 4, 1, 3}));
  int64_t again = 0;
  ASSERT_TRUE(store::saveObject(db, OBJ_FORM, "Name b2", "b", body, info, again));
  EXPECT_EQ(again, 1) << "saved over keeps its id";
  store::ObjectRow row;
  bool found = false;
  ASSERT_TRUE(store::findObject(db, OBJ_FORM, "b", true, row, found));
  EXPECT_TRUE(found);
  EXPECT_EQ(row.data, info);
  ASSERT_TRUE(store::renameObject(db, OBJ_FORM, "b", "C", "c", info, found));
  EXPECT_TRUE(found);
  ASSERT_TRUE(store::deleteObject(db, OBJ_FORM, "b", found));
  EXPECT_FALSE(found);
  ASSERT_TRUE(store::deleteObject(db, OBJ_FORM, "c", found));
  EXPECT_TRUE(found);
  ASSERT_TRUE(store::writeCurrentForm(db, 3, info));
  ASSERT_TRUE(store::writeCurrentForm(db, 3, body));
  std::vector<uint8_t> current;
  ASSERT_TRUE(store::readCurrentForm(db, 3, current, found));
  EXPECT_EQ(current, body);

  // Lists: ordered by sort key, a fold given again replaces its entry.
  using store::ListRow;
  ASSERT_TRUE(store::listReplace(db, 4, 1, {{"b", "\x02", "B", 0}, {"a", "\x01\x00", "A", 0}, {"b", "\x00", "b2", 7}}));
  ASSERT_TRUE(store::listPut(db, 4, 2, {"z", "\x09", "Z", 0}));
  std::vector<ListRow> list;
  ASSERT_TRUE(store::listRows(db, 4, 1, list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].text, "b2");
  EXPECT_EQ(list[0].entryId, 7);
  EXPECT_EQ(list[1].text, "A");
  ASSERT_TRUE(store::listRemove(db, 4, 1, "b"));
  std::vector<store::ListSlot> all;
  ASSERT_TRUE(store::allLists(db, all));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].kind, 2);
  bool any = false;
  ASSERT_TRUE(store::anyList(db, 3, any));
  EXPECT_FALSE(any);
  ASSERT_TRUE(store::replaceAllLists(db, {all[1]}));
  ASSERT_TRUE(store::anyList(db, 1, any));
  EXPECT_FALSE(any);

  // Skeletons: values at an address; a skeleton saved over another frees
  // the other's values.
  uint32_t first = 0, second = 0;
  ASSERT_TRUE(store::skeletonWrite(db, first, {{1, kOddBytes}, {2, ""}}));
  ASSERT_TRUE(store::skeletonWrite(db, second, {}));
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 2u);
  store::FieldValues values;
  ASSERT_TRUE(store::skeletonRead(db, first, values, found));
  EXPECT_TRUE(found);
  EXPECT_EQ(values, (store::FieldValues{{1, kOddBytes}}));
  ASSERT_TRUE(store::skeletonRead(db, second, values, found));
  EXPECT_TRUE(found) << "an empty skeleton is there";
  const std::vector<uint8_t> atFirst{1, 0, 0, 0}, atSecond{2, 0, 0, 0};
  ASSERT_TRUE(store::saveSkeletonObject(db, "Skel", "skel", info, atFirst, id));
  ASSERT_TRUE(store::saveSkeletonObject(db, "Skel", "skel", info, atSecond, id));
  ASSERT_TRUE(store::skeletonRead(db, first, values, found));
  EXPECT_FALSE(found);
  ASSERT_TRUE(store::deleteSkeletonObject(db, "skel", found));
  EXPECT_TRUE(found);
  ASSERT_TRUE(store::skeletonRead(db, second, values, found));
  EXPECT_FALSE(found);

  // Held log lines: a live session's stay, a gone session's are orphaned.
  Session(cluster().conninfo(database_)).Exec("INSERT INTO sessions VALUES (7)");
  int64_t seqLive = 0, seqGone = 0, seqDropped = 0;
  ASSERT_TRUE(store::holdLogLines(db, 7, 10, "live\n", seqLive));
  ASSERT_TRUE(store::holdLogLines(db, 8, 20, kOddBytes + "\n", seqGone));
  ASSERT_TRUE(store::holdLogLines(db, 8, 30, "dropped\n", seqDropped));
  const int64_t drop[] = {seqDropped};
  ASSERT_TRUE(store::dropHeldLines(db, drop));
  std::vector<store::HeldLines> orphans;
  ASSERT_TRUE(store::orphanedLogLines(db, orphans));
  ASSERT_EQ(orphans.size(), 1u);
  EXPECT_EQ(orphans[0].seq, seqGone);
  EXPECT_EQ(orphans[0].logOffset, 20);
  EXPECT_EQ(orphans[0].lines, kOddBytes + "\n");
}

TEST_F(PgRecords, RecordsWrittenByOtherMeansRaiseTheNumbersUpToTheirEnd) {
  REQUIRE_PG_CLUSTER();
  store::Db& db = *db_;
  // As a load's COPY would write it, past the numbers given so far.
  ASSERT_TRUE(Session(cluster().conninfo(database_)).Exec("INSERT INTO records VALUES (2147483646, 8, 1, 0, 0)"));
  int32_t recno = 0;
  {
    store::Txn txn(db);
    ASSERT_TRUE(store::newRecord(db, RS_ACTIVE, 1, recno)) << TakeError();
    EXPECT_EQ(recno, 2147483647);
    ASSERT_TRUE(txn.Commit());
  }
  store::Txn txn(db);
  EXPECT_FALSE(store::newRecord(db, RS_ACTIVE, 1, recno)) << "record numbers are 32-bit";
  EXPECT_TRUE(ctx.errorDesc.Pending());
  ctx.errorDesc.Clear();
}

// A single write's statements that wait for no answer (its values, its
// writer) go out with the next statement that does, its commit at the
// latest. One of them that the server refuses fails that statement with
// its own reason, and the write leaves nothing behind.
TEST_F(PgRecords, AStatementFailingAmongASingleWritesPipelineUndoesTheWholeRecord) {
  REQUIRE_PG_CLUSTER();
  store::Db& db = *db_;
  auto& pg = store::PgDb::Of(db);
  ASSERT_TRUE(Session(cluster().conninfo(database_))
                  .Exec("ALTER TABLE record_values ADD CONSTRAINT no_poison "
                        "CHECK (position('706f69736f6e' IN array_to_string(vals, ',')) = 0)"));
  struct Case {
    const char* failsAt;  // where the failure surfaces
    bool alone;           // the poisoned value is a single put, not a set of values
  };
  const Case cases[] = {{"commit", false}, {"read", false}, {"commit", true}, {"read", true}};
  int32_t expected = addRecord(db, {{1, "first"}}) + 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.failsAt) + (c.alone ? ", a single put" : ", a set of values"));
    int32_t recno = 0;
    {
      store::Txn txn(db);
      ASSERT_TRUE(txn.Ok());
      ASSERT_TRUE(store::newRecord(db, RS_ACTIVE, 1000, recno)) << TakeError();
      ASSERT_EQ(recno, expected);
      const bool queued = c.alone ? store::putValue(db, recno, 2, "", "poison")
                                  : store::addValues(db, recno, {{1, "kept?"}, {2, "poison"}});
      ASSERT_TRUE(queued) << "nothing was sent yet to fail";
      EXPECT_TRUE(pg.Conn().HasQueued());
      ASSERT_TRUE(store::noteWriter(db, recno, "me", "here"));
      if (std::string_view(c.failsAt) == "read") {
        std::string value;
        EXPECT_FALSE(store::readValue(db, recno, 1, value));
      } else {
        EXPECT_FALSE(txn.Commit());
      }
    }
    EXPECT_FALSE(pg.Conn().HasQueued()) << "nothing of the undone write is left to go out";
    EXPECT_THAT(TakeError(), ::testing::HasSubstr("no_poison"));
    const std::string r = std::to_string(recno);
    EXPECT_EQ(Scalar("SELECT count(*) FROM records WHERE recno = " + r), "0");
    EXPECT_EQ(Scalar("SELECT count(*) FROM record_values WHERE recno = " + r), "0");
    EXPECT_EQ(Scalar("SELECT count(*) FROM record_writers WHERE recno = " + r), "0");
    int32_t held = 0, live = 0;
    ASSERT_TRUE(store::countRecords(db, held, live));
    EXPECT_EQ(live, 1);
    // The number the failed write took stays unused, as any rolled-back
    // write's: the next is the one after it.
    expected = recno + 1;
  }
  const int32_t after = addRecord(db, {{1, "after"}});
  EXPECT_EQ(after, expected) << TakeError();
  std::string value;
  ASSERT_TRUE(store::readValue(db, after, 1, value));
  EXPECT_EQ(value, "after");
}

// A new record's first values go in as its row; what follows in the same
// write or a later one merges with it. A row already under a drawn number
// (left by damage) fails the write whole, with the server's reason.
TEST_F(PgRecords, ANewRecordsFirstValuesMakeItsRowAndLaterOnesMergeWithIt) {
  REQUIRE_PG_CLUSTER();
  store::Db& db = *db_;
  int32_t recno = 0;
  {
    store::Txn txn(db);
    ASSERT_TRUE(txn.Ok());
    ASSERT_TRUE(store::newRecord(db, RS_ACTIVE, 1000, recno)) << TakeError();
    ASSERT_TRUE(store::addValues(db, recno, {{1, "one"}, {4, "four"}}));
    ASSERT_TRUE(store::addValues(db, recno, {{3, "three"}}));
    ASSERT_TRUE(store::putValue(db, recno, 4, "four", "FOUR"));
    ASSERT_TRUE(store::noteWriter(db, recno, "first", "here"));
    ASSERT_TRUE(store::noteWriter(db, recno, "second", "here"));
    ASSERT_TRUE(txn.Commit()) << TakeError();
  }
  store::RecordChange change;
  bool found = false;
  ASSERT_TRUE(store::recordChange(db, recno, change, found));
  EXPECT_EQ(change.user, "second");
  {
    store::Txn txn(db);
    ASSERT_TRUE(txn.Ok());
    ASSERT_TRUE(store::addValues(db, recno, {{2, "two"}}));
    ASSERT_TRUE(store::noteWriter(db, recno, "third", "there"));
    ASSERT_TRUE(txn.Commit()) << TakeError();
  }
  store::FieldValues values;
  ASSERT_TRUE(store::readValues(db, recno, values)) << TakeError();
  EXPECT_EQ(values, (store::FieldValues{{1, "one"}, {2, "two"}, {3, "three"}, {4, "FOUR"}}));
  ASSERT_TRUE(store::recordChange(db, recno, change, found));
  EXPECT_EQ(change.user + "@" + change.host, "third@there");

  const std::string next = std::to_string(recno + 1);
  ASSERT_TRUE(Session(cluster().conninfo(database_))
                  .Exec("INSERT INTO record_values VALUES (" + next + ", ARRAY['left'::bytea])"));
  EXPECT_EQ(addRecord(db, {{1, "new"}}), 0);
  EXPECT_THAT(TakeError(), ::testing::HasSubstr("record_values_pkey"));
  EXPECT_EQ(Scalar("SELECT count(*) FROM records WHERE recno = " + next), "0");
  EXPECT_EQ(Scalar("SELECT encode(vals[1], 'escape') FROM record_values WHERE recno = " + next), "left");
  const int32_t after = addRecord(db, {{1, "after"}});
  EXPECT_EQ(after, recno + 2) << TakeError();
}

// A connection that breaks while a single write's pipeline is on its way:
// a write whose transaction had begun on the server is not carried on
// over a new connection (the server rolled it back), a pipeline that
// begins the transaction goes again whole, and reads outside any
// transaction go again.
TEST_F(PgRecords, AConnectionBrokenUnderAPipelineIsMadeAgainOnlyWhereNothingIsLost) {
  REQUIRE_PG_CLUSTER();
  store::Db& db = *db_;
  auto& pg = store::PgDb::Of(db);
  Session admin(cluster().conninfo(database_));
  const auto kill = [&](const std::string& pid) {
    // Waits for the server process to end.
    return admin.Scalar("SELECT pg_terminate_backend($1::int, 10000)", pid.c_str()) == "t";
  };
  const auto backend = [&] {
    engine::pg::Result r;
    std::string why;
    return pg.Conn().Exec("SELECT pg_backend_pid()", {}, &r, why) ? r.Text(0, 0) : std::string();
  };
  ASSERT_EQ(addRecord(db, {{1, "first"}}), 1) << TakeError();

  // Broken after the record's row went: the values, the writer and the
  // commit go nowhere.
  int32_t lost = 0;
  {
    const std::string pid = backend();
    store::Txn txn(db);
    ASSERT_TRUE(store::newRecord(db, RS_ACTIVE, 1000, lost));
    ASSERT_TRUE(store::addValues(db, lost, {{1, "lost"}}));
    ASSERT_TRUE(kill(pid));
    EXPECT_FALSE(store::noteWriter(db, lost, "me", "here") && txn.Commit());
  }
  EXPECT_FALSE(TakeError().empty());
  EXPECT_EQ(Scalar("SELECT count(*) FROM records WHERE recno = " + std::to_string(lost)), "0");
  EXPECT_EQ(Scalar("SELECT count(*) FROM record_values WHERE recno = " + std::to_string(lost)), "0");

  // Broken before anything of the write went: it goes whole, once.
  int32_t made = 0;
  {
    const std::string pid = backend();
    store::Txn txn(db);
    ASSERT_TRUE(txn.Ok());
    ASSERT_TRUE(kill(pid));
    ASSERT_TRUE(store::newRecord(db, RS_ACTIVE, 1000, made)) << TakeError();
    ASSERT_TRUE(store::addValues(db, made, {{1, "made"}}));
    ASSERT_TRUE(txn.Commit()) << TakeError();
  }
  EXPECT_EQ(made, lost + 1);
  EXPECT_EQ(Scalar("SELECT count(*) FROM records WHERE recno >= " + std::to_string(lost)), "1");
  EXPECT_EQ(Scalar("SELECT encode(vals[1], 'escape') FROM record_values WHERE recno = " + std::to_string(made)), "made");

  // Reads outside a transaction, several in one pipeline: they go again.
  const std::string pid = backend();
  ASSERT_TRUE(kill(pid));
  std::vector<store::PgDb::Statement> reads =
      store::PgDb::Statements({"SELECT count(*) FROM records", "SELECT max(recno) FROM records"});
  ASSERT_TRUE(pg.RunEach(reads)) << TakeError();
  EXPECT_EQ(reads[0].rows.Text(0, 0), "2");
  EXPECT_EQ(reads[1].rows.Int(0, 0), made);
  EXPECT_NE(backend(), pid);
}
