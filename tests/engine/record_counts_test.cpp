// Record counts: the row that keeps a textbase's counts agrees with a count
// of its records after writes, deletes (immediate and deferred), posting,
// a failed record in a write batch and a writer killed part way; opening
// reads the row instead of counting.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/header.h"
#include "engine/records.h"
#include "engine/reindex.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "tests/engine/tbload_child.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::TextbaseFixture;

struct Counts {
  int64_t held = -1, live = -1;
  bool operator==(const Counts&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Counts& c) { return out << c.held << " held, " << c.live << " live"; }

// The counts the rows keep, and the counts of the records themselves, read
// with the back end itself (`serverSql` on a server).
Counts countsBy(const std::string& path, const char* sql, const char* serverSql) {
  if (testing_support::ServerStore()) {
    const std::vector<std::string> row = testing_support::StoreRow(path, sql, serverSql);
    return row.size() == 2 ? Counts{std::stoll(row[0]), std::stoll(row[1])} : Counts{};
  }
  sqlite3* raw = nullptr;
  Counts c;
  // Read-write, so that it may recover the log a killed writer left.
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      c = {sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1)};
    sqlite3_finalize(stmt);
  }
  sqlite3_close(raw);
  return c;
}
Counts kept(const std::string& path) {
  // On a server each writer keeps its own row of changes: their sum.
  return countsBy(path, "SELECT held, live FROM record_counts",
                  "SELECT sum(held), sum(live) FROM record_counts");
}
Counts counted(const std::string& path) {
  return countsBy(path, "SELECT count(*), coalesce(sum((status & 64) = 0), 0) FROM records WHERE (status & 136) = 0",
                  "SELECT count(*), count(*) FILTER (WHERE status & 64 = 0) FROM records WHERE status & 136 = 0");
}

Counts engineCounts(CDBCtx& db) {
  CFVDatabase& data = db.engPrimaryDBh()->Database();
  data.TotRecs();
  return {data.getRecordTotal(0), data.getRecordTotal(1)};
}

TEST(RecordCounts, TheKeptCountsAgreeWithTheRecordsThroughEveryChange) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK);
  CFVDatabase& data = db.engPrimaryDBh()->Database();
  const auto check = [&](const char* after, Counts expected) {
    EXPECT_EQ(kept(tb.path()), expected) << after;
    EXPECT_EQ(counted(tb.path()), expected) << after;
    EXPECT_EQ(engineCounts(db), expected) << after;
  };
  int32_t r[6] = {};
  for (int i = 1; i <= 5; ++i) r[i] = TextbaseFixture::Write(db, {{"Title", "Book " + std::to_string(i)}});
  check("writes", {5, 5});
  TextbaseFixture::Write(db, {{"Title", "Book one again"}}, r[1]);
  check("a rewrite", {5, 5});
  ASSERT_EQ(data.DeleteRecord(r[2], DEL_IMMEDIATE), ST_OK);
  check("an immediate delete", {4, 4});
  ASSERT_EQ(data.DeleteRecord(r[3], DEL_DEFERRED), ST_OK);
  check("a deferred delete", {4, 3});
  ASSERT_EQ(data.setUpdateSetting(UPD_DEFERRED), ST_OK);
  TextbaseFixture::Write(db, {{"Title", "Written while deferred"}});
  check("a deferred write", {5, 4});
  ASSERT_EQ(rdxPostDeferredUpdates(*db.engPrimaryDBh(), nullptr), ST_OK);
  check("posting", {4, 4});
  // A record that fails inside a write batch counts for nothing.
  ASSERT_EQ(data.setUpdateSetting(UPD_SHARED), ST_OK);
  ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
  TextbaseFixture::Write(db, {{"Title", "In a batch"}});
  CFValueList values;
  values.Initialize(db);
  values.AddValue(1)->setData("No such record");
  int32_t missing = 999;
  EXPECT_NE(data.WriteRecord(values, missing, 0, 1), ST_OK);
  db.ErrorDesc().Clear();
  ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  check("a batch with a failed record", {5, 5});
}

// A load that finishes before the kill lands shows nothing: it is tried
// again with twice the records, and the test fails when no kill lands at
// all, rather than pass having killed nothing.
TEST(RecordCounts, AWriterKilledPartWayLeavesCountsThatAgree) {
  SKIP_ON_SERVER("tbload loads a local textbase file; Sessions.AKilledWriterLeavesEveryCommittedRecord kills a server writer");
  constexpr int kTries = 4;
  int records = 30000;
  for (int attempt = 1; attempt <= kTries; ++attempt, records *= 2) {
    TextbaseFixture tb;
    const std::string cbb = tb.dir().file("books.cbb");
    testing_support::writeFile(cbb, testing_support::kBooksDefinition);
    std::string text;
    for (int i = 1; i <= records; ++i) text += "Title=Book " + std::to_string(i) + "\n$\n";
    const std::string dump = tb.dir().file("books.dmp");
    testing_support::writeFile(dump, text);
    const pid_t pid = testing_support::startTbload({cbb, dump, tb.path()});
    const std::string scratch = tb.folder() + "books.loading-" + std::to_string(pid) + ".cba";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (kept(scratch).held < 2000 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(pid, SIGKILL);
    if (testing_support::waitForExit(pid) != -SIGKILL) continue;  // the load finished before it was killed
    const Counts after = counted(scratch);  // recovers the log, as any open would
    EXPECT_GE(after.held, 2000);
    EXPECT_EQ(kept(scratch), after);
    return;
  }
  FAIL() << "no kill landed in " << kTries << " loads: each finished before it was killed";
}

}  // namespace
