// A COMMIT whose answer a broken connection took with it: the engine asks
// the server on a new connection what became of the transaction and says
// so, saved or not saved, or that it is not known where the server cannot
// be asked; nothing is sent twice. The connection breaks in a proxy
// between the engine and the cluster (commit_proxy.h), which drops the
// COMMIT or, once the server has committed, its answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/server.h"
#include "engine/src/store/record_store.h"
#include "engine/src/store/server/pg_connection.h"
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_tables.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "engine/write_batch_tally.h"
#include "tests/engine/textbase_fixture.h"
#include "tests/server/commit_proxy.h"
#include "tests/server/server_test_support.h"
#include "tests/support/temp_dir.h"

namespace store = engine::store;
using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::CommitProxy;
using testing_support::ServerTest;
using testing_support::Session;
using testing_support::TextbaseFixture;

namespace {

using Drop = CommitProxy::Drop;

// What the user is told of a write whose COMMIT went astray.
constexpr char kToldNotSaved[] = "was not saved";
constexpr char kToldNotKnown[] = "it is not known whether the change was saved";

// The ways a COMMIT goes astray, and what the writer must be told.
struct DoubtCase {
  const char* what;
  Drop drop;
  bool unreachable;  // the server cannot be reached again afterwards
  bool stored;       // the server has the change
};
constexpr DoubtCase kDoubtCases[] = {
    {"the answer lost after the server committed", Drop::kAnswer, false, true},
    {"the COMMIT lost before it reached the server", Drop::kCommit, false, false},
    {"the answer lost, and the server out of reach since", Drop::kAnswer, true, true},
};

class PgCommitInDoubt : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    proxy_ = std::make_unique<CommitProxy>(cluster().root());
    std::string why;
    ASSERT_TRUE(proxy_->Start(why)) << why;
  }

  // A textbase on the server whose file reaches it through the proxy.
  void MakeTextbase(TextbaseFixture& tb) {
    tb.KeepOnServer();
    ASSERT_TRUE(tb.Create());
    const std::string stub = testing_support::readFile(tb.path());
    const std::string through = proxy_->Through(stub);
    ASSERT_NE(through, stub) << "the textbase's file names the cluster's socket";
    testing_support::writeFile(tb.path(), through);
    database_ = trlMakeSQLExternalName("books", tb.folder());
  }
  // One value of the textbase's database, read beside the proxy.
  std::string Scalar(const std::string& sql) { return Session(cluster().conninfo(database_)).Scalar(sql); }
  // What the writer is told, and whether its write answered success.
  static void ExpectTold(const DoubtCase& c, STATUS status, const std::string& error) {
    if (c.unreachable) {
      EXPECT_EQ(status, ST_FAIL);
      EXPECT_THAT(error, HasSubstr(kToldNotKnown));
      EXPECT_THAT(error, Not(HasSubstr(kToldNotSaved)));
    } else if (c.stored) {
      EXPECT_EQ(status, ST_OK) << error;
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(status, ST_FAIL);
      EXPECT_THAT(error, HasSubstr(kToldNotSaved));
    }
  }

  std::unique_ptr<CommitProxy> proxy_;
  std::string database_;
};

CFVDatabase& recordsOf(CDBCtx& db) { return db.engPrimaryDBh()->Database(); }

STATUS writeTitled(CDBCtx& db, const std::string& title) {
  CFValueList values;
  values.Initialize(db);
  values.AddValue(db.engPrimaryDBh()->FldNameToFldNo("Title"))->setData(title);
  int32_t recno = 0;
  return recordsOf(db).WriteRecord(values, recno, 0, 1);
}

}  // namespace

// The connection's own rule: a pipeline that ends its transaction never
// goes again on a new connection, even one that began it, as the server
// may have carried it out. Its statement fails; the row is there once.
TEST_F(PgCommitInDoubt, APipelineThatEndsItsTransactionIsNeverSentAgain) {
  REQUIRE_PG_CLUSTER();
  database_ = "commit_doubt_pipeline";
  {
    Session admin(cluster().conninfo());
    ASSERT_TRUE(admin.Exec("DROP DATABASE IF EXISTS " + database_));
    ASSERT_TRUE(admin.Exec("CREATE DATABASE " + database_));
  }
  ASSERT_TRUE(Session(cluster().conninfo(database_)).Exec("CREATE TABLE doubt_rows (n int)"));
  engine::pg::Connection conn(proxy_->Through(cluster().conninfo()), database_, {});
  int n = 0;
  for (const DoubtCase& c : kDoubtCases) {
    if (c.unreachable) continue;  // the connection itself never asks
    SCOPED_TRACE(c.what);
    std::string why;
    ASSERT_TRUE(conn.Ensure(why)) << why;  // a new connection forgets what was queued before it
    proxy_->Arm(c.drop, "INTO doubt_rows");
    conn.Queue("BEGIN");
    conn.Queue("INSERT INTO doubt_rows VALUES ($1)", {std::to_string(++n)});
    EXPECT_FALSE(conn.Exec("COMMIT", why));
    EXPECT_TRUE(proxy_->Acted());
    EXPECT_EQ(Scalar("SELECT count(*) FROM doubt_rows WHERE n = " + std::to_string(n)), c.stored ? "1" : "0");
  }
  conn.Close();
  Session(cluster().conninfo()).Exec("DROP DATABASE " + database_);
}

// A single write, as a record's save makes it: stored once, and told as it is.
TEST_F(PgCommitInDoubt, ASingleWriteIsToldWhatTheServerDid) {
  TextbaseFixture tb;
  MakeTextbase(tb);
  CDBCtx writer;
  ASSERT_EQ(tb.Open(writer), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &writer);
  int stored = 0;
  for (const DoubtCase& c : kDoubtCases) {
    SCOPED_TRACE(c.what);
    const std::string title = std::string("Single ") + c.what;
    proxy_->Arm(c.drop, "INTO record_values", c.unreachable);
    const STATUS status = writeTitled(writer, title);
    EXPECT_TRUE(proxy_->Acted());
    ExpectTold(c, status, TextbaseFixture::ErrorText(tb.ctx(), &writer));
    uResetError(tb.ctx(), &writer);
    proxy_->Refuse(false);
    if (c.stored) ++stored;
    EXPECT_EQ(Scalar("SELECT count(*) FROM records"), std::to_string(stored));
  }
  // The textbase goes on over a new connection.
  EXPECT_EQ(writeTitled(writer, "After"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &writer);
  EXPECT_EQ(Scalar("SELECT count(*) FROM records"), "3");
  dbCloseTextbase(writer);
}

// A write batch's group: its records are counted committed once the server
// says so, lost when it did not commit them, and of unknown fate where it
// cannot be asked.
TEST_F(PgCommitInDoubt, AWriteBatchIsToldWhatTheServerDid) {
  TextbaseFixture tb;
  MakeTextbase(tb);
  CDBCtx writer;
  ASSERT_EQ(tb.Open(writer), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &writer);
  int64_t stored = 0;
  for (const DoubtCase& c : kDoubtCases) {
    SCOPED_TRACE(c.what);
    const WRITEBATCHTALLY before = dbGetWriteBatchTally(recordsOf(writer));
    ASSERT_EQ(recordsOf(writer).BeginWriteBatch(), ST_OK);
    for (int i = 1; i <= 3; ++i)
      ASSERT_EQ(writeTitled(writer, "Batch " + std::to_string(i) + " " + c.what), ST_OK)
          << TextbaseFixture::ErrorText(tb.ctx(), &writer);
    proxy_->Arm(c.drop, "COPY record_values", c.unreachable);
    const STATUS status = recordsOf(writer).EndWriteBatch();
    EXPECT_TRUE(proxy_->Acted());
    ExpectTold(c, status, TextbaseFixture::ErrorText(tb.ctx(), &writer));
    uResetError(tb.ctx(), &writer);
    proxy_->Refuse(false);
    const WRITEBATCHTALLY after = dbGetWriteBatchTally(recordsOf(writer));
    const bool committed = c.stored && !c.unreachable;
    EXPECT_EQ(after.committed - before.committed, committed ? 3 : 0);
    EXPECT_EQ(after.lost - before.lost, committed ? 0 : 3);
    EXPECT_EQ(after.unknown - before.unknown, c.unreachable ? 3 : 0);
    if (c.stored) stored += 3;
    EXPECT_EQ(Scalar("SELECT count(*) FROM records"), std::to_string(stored));
    EXPECT_EQ(Scalar("SELECT count(DISTINCT vals[1]) FROM record_values"), std::to_string(stored));
  }
  dbCloseTextbase(writer);
}

// A transaction that asked the server nothing before its COMMIT (every
// statement of it queued) learns its id first, so that it too is found
// out; its update went once (the record's version rose by one).
TEST_F(PgCommitInDoubt, AWriteOfQueuedStatementsAloneIsFoundOutToo) {
  TextbaseFixture tb;
  MakeTextbase(tb);
  const store::ServerStub stub{proxy_->Through(cluster().conninfo(database_)), 1, database_};
  std::unique_ptr<store::PgDb> db =
      store::PgDb::OpenServer("/nonexistent/books.cba", stub, store::Db::Mode::ReadWrite, ctx.errorDesc);
  ASSERT_TRUE(db) << TakeError();
  db->SetTablesVersion(store::kServerTablesVersion);
  CDBCtx writer;
  ASSERT_EQ(tb.Open(writer), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &writer);
  ASSERT_EQ(writeTitled(writer, "Versioned"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &writer);
  dbCloseTextbase(writer);
  int version = std::stoi(Scalar("SELECT version FROM records WHERE recno = 1"));
  for (const DoubtCase& c : kDoubtCases) {
    SCOPED_TRACE(c.what);
    proxy_->Arm(c.drop, "UPDATE records SET status", c.unreachable);
    bool committed = false;
    {
      store::Txn txn(*db);
      ASSERT_TRUE(txn.Ok()) << TakeError();
      ASSERT_TRUE(store::updateRecord(*db, 1, RS_ACTIVE, 5000));
      EXPECT_TRUE(db->Conn().HasQueued()) << "nothing of it went before its commit";
      committed = txn.Commit();
    }
    EXPECT_TRUE(proxy_->Acted());
    ExpectTold(c, committed ? ST_OK : ST_FAIL, TakeError());
    proxy_->Refuse(false);
    if (c.stored) ++version;
    EXPECT_EQ(Scalar("SELECT version FROM records WHERE recno = 1"), std::to_string(version));
  }
}
