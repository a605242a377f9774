// The server objects when the server fails them: unreachable, stopped and
// back, or too slow; never a hang, never a password shown. Textbases on the
// server when the server stops in a write batch, when clients write the
// same records at once or die holding locks, and with hostile names and
// values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/header.h"
#include "engine/import.h"
#include "engine/objects.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/server.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "engine/write_batch_tally.h"
#include "tests/engine/textbase_fixture.h"
#include "tests/server/server_test_support.h"

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::PgCluster;
using testing_support::ServerTest;
using testing_support::Session;
using testing_support::TextbaseFixture;

class ServerFaults : public ServerTest {};

TEST_F(ServerFaults, AnUnreachableServerIsNamedWithoutItsPassword) {
  // No server listening is told in the program's words, with what to
  // check; an instance that cannot be read, or a service that is not
  // defined, gives the client library's reason.
  const struct {
    std::string instance;
    std::string named;  // what the error shows of the server
    const char* says;
  } cases[] = {
      {"host=/nonexistent/socket port=5432 user=ann password=Sekr1tPw", "host=/nonexistent/socket port=5432 user=ann",
       "' does not answer. Check that the server is running"},
      {"postgresql://ann:Sekr1tPw@/db?host=/nonexistent/socket", "host=/nonexistent/socket dbname=db user=ann",
       "' does not answer. Check that the server is running"},
      {"host=/nonexistent/socket password = 'Sekr1tPw' junk", "host=/nonexistent/socket password = **** junk",
       "' cannot be reached: missing \"=\" after \"junk\""},
      {"no-such-service-here", "service=no-such-service-here", "' cannot be reached: "},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(cache.VerifyServer(ctx, nullptr, c.instance, 1)) << c.instance;
    const std::string error = TakeError();
    EXPECT_THAT(error, HasSubstr("SQL server '" + c.named + c.says)) << c.instance;
    EXPECT_THAT(error, Not(HasSubstr("\t"))) << error;
    EXPECT_THAT(error, Not(HasSubstr("Sekr1t"))) << error;
  }
  EXPECT_FALSE(cache.VerifyServer(ctx, nullptr, kEmbeddedInstance, 1));
  EXPECT_THAT(TakeError(), HasSubstr("is the embedded instance, not a SQL server"));
}

TEST_F(ServerFaults, AStoppedServerGivesAClearErrorAndIsReconnectedWhenBack) {
  CTrlSQLServer* server = Server();
  ASSERT_TRUE(server);
  int32_t id = 0;
  ASSERT_EQ(server->createTextbase(ctx, nullptr, "steady", "/srv/", id), ST_OK) << TakeError();
  ASSERT_TRUE(cluster().stopServer());

  // The connection in use, which the server ended, is found so before the
  // call's statement goes: the call connects again at once and says the
  // server does not answer, as does the next.
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(server->checkConflictExists(ctx, nullptr, "steady", "/srv/"), -1);
    const std::string error = TakeError();
    EXPECT_THAT(error, HasSubstr("SQL server '" + server->DisplayName() + "' does not answer")) << call;
  }
  EXPECT_FALSE(cache.VerifyServer(ctx, nullptr, cluster().conninfo(), 1));
  EXPECT_THAT(TakeError(), HasSubstr("does not answer"));

  std::string why;
  ASSERT_TRUE(cluster().start(why)) << why;
  EXPECT_EQ(cache.VerifyServer(ctx, nullptr, cluster().conninfo(), 1), server) << TakeError();
  EXPECT_EQ(server->checkConflictExists(ctx, nullptr, "steady", "/srv/"), 1) << TakeError();
  EXPECT_EQ(server->deleteTextbase(ctx, nullptr, id), ST_OK) << TakeError();
}

TEST_F(ServerFaults, AStatementThatWaitsTooLongEndsWithTheOptionsTimeout) {
  // Made under the usual timeout: making a database can itself take longer
  // than half a second on a busy machine.
  int32_t id = 0;
  ASSERT_TRUE(Server());
  ASSERT_EQ(Server()->createTextbase(ctx, nullptr, "blocked", "/srv/", id), ST_OK) << TakeError();
  ctx.engineOptions.serverStatementTimeout = 500;
  CTrlServerCache quick;
  CTrlSQLServer* server = quick.VerifyServer(ctx, nullptr, cluster().conninfo(), 1);
  ASSERT_TRUE(server) << TakeError();
  // Another session holds the marker table locked: reading it waits, until
  // the statement timeout ends the wait.
  Session other(cluster().conninfo(trlMakeSQLExternalName("blocked", "/srv/")));
  ASSERT_TRUE(other.Exec("BEGIN; LOCK TABLE textbase_marker IN ACCESS EXCLUSIVE MODE"));
  std::string database;
  EXPECT_EQ(server->verifyTextbase(ctx, nullptr, id, database), ST_FAIL);
  EXPECT_THAT(TakeError(), HasSubstr("statement timeout"));
  ASSERT_TRUE(other.Exec("ROLLBACK"));
  EXPECT_EQ(server->verifyTextbase(ctx, nullptr, id, database), ST_OK) << TakeError();
}

// --- textbases on the server when the server or its clients fail ---------

namespace {

CFVDatabase& data(CDBCtx& db) { return db.engPrimaryDBh()->Database(); }

// The records a query finds ({-1} when it cannot run).
std::vector<int32_t> found(CDBCtx& db, const std::string& query) {
  std::unique_ptr<STATEMENT> statement = quParseQuery(db, query, QP_EVALUATE);
  if (!statement) return {-1};
  CQEvalCtx eval(&db, statement.get());
  quDoQuery(&eval);
  return eval.result ? eval.result->Recnos() : std::vector<int32_t>{-1};
}

// Starts the stopped cluster again however the test ends, so that the
// next test has its server.
struct RestartAtEnd {
  PgCluster& cluster;
  ~RestartAtEnd() {
    std::string why;
    if (!cluster.running() && !cluster.start(why)) ADD_FAILURE() << why;
  }
};

// Waits for a child process; its exit code, or -1 when it died by a signal.
int exitCodeOf(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(ServerFaults, AServerStoppedInAWriteBatchLosesTheOpenGroupOnlyAndTheTextbaseOpensWhenItIsBack) {
  TextbaseFixture tb;
  tb.KeepOnServer();
  ASSERT_TRUE(tb.Create());
  RestartAtEnd restart{cluster()};
  CDBCtx writer;
  ASSERT_EQ(tb.Open(writer), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &writer);
  std::vector<int32_t> kept;
  ASSERT_EQ(data(writer).BeginWriteBatch(), ST_OK);
  for (const char* title : {"One", "Two", "Three"}) kept.push_back(TextbaseFixture::Write(writer, {{"Title", title}}));
  ASSERT_EQ(data(writer).EndWriteBatch(), ST_OK);
  ASSERT_EQ(data(writer).BeginWriteBatch(), ST_OK);
  const int32_t four = TextbaseFixture::Write(writer, {{"Title", "Four"}});
  TextbaseFixture::Write(writer, {{"Title", "Five"}});
  ASSERT_EQ(dbGetWriteBatchTally(data(writer)).pending, 2);

  ASSERT_TRUE(cluster().stopServer());
  // The group cannot commit: its records count as lost, the error names
  // the server, and what the first group committed stays.
  EXPECT_EQ(data(writer).EndWriteBatch(), ST_FAIL);
  const WRITEBATCHTALLY tally = dbGetWriteBatchTally(data(writer));
  EXPECT_EQ(tally.committed, 3);
  EXPECT_EQ(tally.lost, 2);
  EXPECT_EQ(tally.pending, 0);
  const std::string error = TextbaseFixture::ErrorText(tb.ctx(), &writer);
  EXPECT_THAT(error, HasSubstr("SQL server '")) << error;
  uResetError(tb.ctx(), &writer);
  // Further writes fail at once, each with its error; the close ends.
  CFValueList values;
  values.Initialize(writer);
  values.AddValue(1)->setData("Six");
  int32_t recno = 0;
  EXPECT_NE(data(writer).WriteRecord(values, recno, 0, 1), ST_OK);
  EXPECT_THAT(TextbaseFixture::ErrorText(tb.ctx(), &writer), HasSubstr("SQL server '"));
  uResetError(tb.ctx(), &writer);
  dbCloseTextbase(writer);
  uResetError(tb.ctx(), &writer);

  std::string why;
  ASSERT_TRUE(cluster().start(why)) << why;
  CDBCtx reader;
  ASSERT_EQ(tb.Open(reader), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &reader);
  data(reader).TotRecs();
  EXPECT_EQ(data(reader).getRecordTotal(0), 3);
  EXPECT_EQ(TextbaseFixture::Value(reader, kept[0], "Title"), "One");
  EXPECT_EQ(TextbaseFixture::Value(reader, kept[2], "Title"), "Three");
  EXPECT_EQ(TextbaseFixture::Value(reader, four, "Title"), "<no record>");
  EXPECT_EQ(found(reader, "find (Title CT four / five)"), std::vector<int32_t>{});
  EXPECT_GT(TextbaseFixture::Write(reader, {{"Title", "After the stop"}}), kept[2]);
}

// An import whose server goes away: it ends at once with the server's
// error pending (the program then says it stopped, with the error), and
// its added count is what the server kept, every record whole.
TEST_F(ServerFaults, AnImportWhoseServerStopsEndsWithTheErrorAndCountsWhatWasStored) {
  TextbaseFixture tb;
  tb.KeepOnServer();
  ASSERT_TRUE(tb.Create());
  const std::string file = tb.folder() + "many.txt";
  {
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 3000; ++i) out << "Title=Imported " << i << "\r\nYear=" << 1900 + i % 100 << "\r\n$\r\n";
  }
  RestartAtEnd restart{cluster()};
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, OPENF_EXCLUSIVE), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  IMPDESC d;
  d.Init(db, 0, 1);
  d.importFile = file;
  // Groups of 100 records, one a step, so that the server stops between two.
  d.method = IMPMETHOD_EXPRESS;
  d.maxBufferedRecords = 100;
  CImportCtx import;
  ASSERT_EQ(import.Initialize(db, d, 1), ST_OK);
  ASSERT_EQ(import.InitializeImport(), 0) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  int more = 0;
  while ((more = import.ContinueImport()) == 0 && d.added.load() < 200) {
  }
  ASSERT_EQ(more, 0) << "the import ended before the server was stopped";
  ASSERT_TRUE(cluster().stopServer());
  int chunks = 0;
  while (import.ContinueImport() == 0) ++chunks;
  import.FinishImport();
  EXPECT_EQ(chunks, 0) << "the import went on without its server";
  ASSERT_TRUE(db.ErrorDesc().Pending()) << "the import ended as if it had finished";
  EXPECT_THAT(TextbaseFixture::ErrorText(tb.ctx(), &db), HasSubstr("SQL server '"));
  const uint32_t added = d.added.load();
  EXPECT_LT(added, 3000u);
  EXPECT_EQ(d.rejected.load(), 0u);
  uResetError(tb.ctx(), &db);
  dbCloseTextbase(db);
  uResetError(tb.ctx(), &db);

  std::string why;
  ASSERT_TRUE(cluster().start(why)) << why;
  CDBCtx reader;
  ASSERT_EQ(tb.Open(reader), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &reader);
  data(reader).TotRecs();
  EXPECT_EQ(data(reader).getRecordTotal(0), static_cast<int32_t>(added));
}

// A write batch's held rows go to the server in parts while its next
// records are written, each part's answer read later: a part the server
// refuses loses its whole group, reported by the write or the end that
// reads the refusal, and the groups committed before it stay.
TEST_F(ServerFaults, APartOfAGroupThatTheServerRefusesLosesThatGroupOnly) {
  TextbaseFixture tb;
  tb.KeepOnServer();
  ASSERT_TRUE(tb.Create());
  CDBCtx writer;
  ASSERT_EQ(tb.Open(writer), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &writer);
  ASSERT_EQ(data(writer).BeginWriteBatch(), ST_OK);
  for (const char* title : {"One", "Two", "Three"}) TextbaseFixture::Write(writer, {{"Title", title}});
  ASSERT_EQ(data(writer).EndWriteBatch(), ST_OK);
  Session direct(cluster().conninfo(trlMakeSQLExternalName("books", tb.folder())));
  ASSERT_TRUE(direct.Exec(
      "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'refused here'; END$$;"
      "CREATE TRIGGER refuse BEFORE INSERT ON record_values FOR EACH ROW "
      "WHEN (position(encode(convert_to('Refused', 'UTF8'), 'hex') IN array_to_string(NEW.vals, ',')) > 0) "
      "EXECUTE FUNCTION refuse()"));

  constexpr int kRecords = 6000, kRefused = 2100;
  int failed = 0;
  std::string error;
  ASSERT_EQ(data(writer).BeginWriteBatch(), ST_OK);
  for (int i = 0; i < kRecords; ++i) {
    CFValueList values;
    values.Initialize(writer);
    values.AddValue(1)->setData(i == kRefused ? std::string("Refused") : "Title " + std::to_string(i));
    int32_t recno = 0;
    if (data(writer).WriteRecord(values, recno, 0, 1) != ST_OK) {
      ++failed;
      if (error.empty()) error = TextbaseFixture::ErrorText(tb.ctx(), &writer);
      uResetError(tb.ctx(), &writer);
    }
  }
  if (data(writer).EndWriteBatch() != ST_OK) {
    ++failed;
    if (error.empty()) error = TextbaseFixture::ErrorText(tb.ctx(), &writer);
    uResetError(tb.ctx(), &writer);
  }
  EXPECT_GE(failed, 1);
  EXPECT_THAT(error, HasSubstr("refused here"));
  const WRITEBATCHTALLY tally = dbGetWriteBatchTally(data(writer));
  EXPECT_GE(tally.lost, 1);
  EXPECT_EQ(tally.pending, 0);
  // Every record of the batch was either committed, lost with its group or
  // refused by its own write.
  EXPECT_LE(tally.committed + tally.lost, kRecords + 3);
  EXPECT_GE(tally.committed + tally.lost + failed, kRecords + 3);
  dbCloseTextbase(writer);

  // What the server holds is the committed records whole: rows, values,
  // term rows and word rows, none of a lost group.
  const std::string committed = std::to_string(tally.committed);
  EXPECT_EQ(direct.Scalar("SELECT count(*) FROM records"), committed);
  EXPECT_EQ(direct.Scalar("SELECT count(*) FROM record_values"), committed);
  EXPECT_EQ(direct.Scalar("SELECT count(DISTINCT recno) FROM term_keys WHERE fold <> ''"), committed);
  EXPECT_EQ(direct.Scalar("SELECT count(DISTINCT recno) FROM term_keys"), committed);
  EXPECT_EQ(direct.Scalar("SELECT count(*) FROM words"), committed);
  EXPECT_EQ(direct.Scalar("SELECT count(*) FROM record_values "
                              "WHERE position(encode(convert_to('Refused', 'UTF8'), 'hex') IN array_to_string(vals, ',')) > 0"),
            "0");
}

// Two clients write different fields of the same records at once, in
// opposite orders, each in a write batch or record by record: every write
// that answered OK is stored, whichever committed first.
TEST_F(ServerFaults, TwoClientsWritingTheSameRecordsAtOnceLoseNoUpdate) {
  constexpr int kRecords = 200;
  for (const bool batch : {true, false}) {
    SCOPED_TRACE(batch ? "in write batches" : "record by record");
    TextbaseFixture tb;
    tb.KeepOnServer();
    ASSERT_TRUE(tb.Create());
    std::vector<int32_t> recnos;
    {
      CDBCtx db;
      ASSERT_EQ(tb.Open(db), ST_OK);
      for (int i = 0; i < kRecords; ++i)
        recnos.push_back(TextbaseFixture::Write(db, {{"Title", "Record " + std::to_string(i)}}));
    }  // closed before the clients fork
    // Both clients open, say so, and start writing together.
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const auto client = [&](bool forwards) {
      CDBCtx db;
      if (tb.Open(db) != ST_OK) return 1;
      char c = 0;
      if (write(ready[1], "r", 1) != 1 || read(go[0], &c, 1) != 1) return 7;
      if (batch && data(db).BeginWriteBatch() != ST_OK) return 2;
      for (int n = 0; n < kRecords; ++n) {
        const int i = forwards ? n : kRecords - 1 - n;
        CFValueList values;
        values.Initialize(db);
        values.AddValue(forwards ? 2 : 4)->setData((forwards ? "Author " : "Notes ") + std::to_string(i));
        int32_t recno = recnos[i];
        if (data(db).WriteRecord(values, recno, 0, 1) != ST_OK) {
          std::fprintf(stderr, "record %d: %s\n", recnos[i], TextbaseFixture::ErrorText(tb.ctx(), &db).c_str());
          return 3;
        }
      }
      if (batch && data(db).EndWriteBatch() != ST_OK) {
        std::fprintf(stderr, "the batch's end: %s\n", TextbaseFixture::ErrorText(tb.ctx(), &db).c_str());
        return 4;
      }
      const WRITEBATCHTALLY tally = dbGetWriteBatchTally(data(db));
      if (tally.lost != 0) return 5;
      if (batch && tally.committed != kRecords) return 6;
      return 0;
    };
    pid_t pids[2];
    for (int k = 0; k < 2; ++k) {
      pids[k] = fork();
      ASSERT_GE(pids[k], 0);
      if (pids[k] == 0) _exit(client(k == 0));
    }
    char c = 0;
    for (int k = 0; k < 2; ++k) EXPECT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(write(go[1], "gg", 2), 2);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
    // 3: a write failed; 4: a group could not commit; 5: a group was lost.
    // (Each says why on its standard error.)
    for (pid_t pid : pids) EXPECT_EQ(exitCodeOf(pid), 0);
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    int whole = 0;
    for (int i = 0; i < kRecords; ++i)
      whole += TextbaseFixture::Value(db, recnos[i], "Title") == "Record " + std::to_string(i) &&
               TextbaseFixture::Value(db, recnos[i], "Author") == "Author " + std::to_string(i) &&
               TextbaseFixture::Value(db, recnos[i], "Notes") == "Notes " + std::to_string(i);
    EXPECT_EQ(whole, kRecords);
    EXPECT_EQ(found(db, "find (Author =Author 7) and (Notes CT notes)"), std::vector<int32_t>{recnos[7]});
  }
}

// A client dies (killed) holding a record lock and a design lock: another
// client meets ST_LOCKED meanwhile, and gets both once the server has ended
// the dead client's connection, without any clearing of locks.
TEST_F(ServerFaults, AClientKilledWithItsLocksHeldLosesThemToAnother) {
  TextbaseFixture tb;
  tb.KeepOnServer();
  ASSERT_TRUE(tb.Create());
  int32_t held = 0, free = 0;
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    held = TextbaseFixture::Write(db, {{"Title", "Held by the doomed"}});
    free = TextbaseFixture::Write(db, {{"Title", "Nobody's"}});
  }
  TBOBJINFO form;
  form.name = "Being designed";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(ready[0]);
    CDBCtx db;
    if (tb.Open(db) != ST_OK) _exit(1);
    if (data(db).LockRecord(held) != ST_OK) _exit(2);
    if (acfLockObject(*db.engPrimaryDBh(), form, OBJLOCK_DESIGN) != ST_OK) _exit(3);
    if (write(ready[1], "x", 1) != 1) _exit(4);
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  const bool locked = read(ready[0], &c, 1) == 1;
  close(ready[0]);
  if (!locked) {
    kill(pid, SIGKILL);
    FAIL() << "the client could not take its locks: " << exitCodeOf(pid);
  }

  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK);
  EXPECT_EQ(acfGetUserCount(data(db)), 2);
  EXPECT_EQ(data(db).LockRecord(held), ST_LOCKED);
  EXPECT_FALSE(db.ErrorDesc().Pending()) << "an answer, not an error";
  CFValueList values;
  values.Initialize(db);
  values.AddValue(1)->setData("Taken over");
  int32_t recno = held;
  EXPECT_EQ(data(db).WriteRecord(values, recno, 0, 1), ST_LOCKED);
  EXPECT_EQ(db.ErrorDesc().errType, ERRT_LOCK_HELD);
  uResetError(tb.ctx(), &db);
  EXPECT_EQ(data(db).LockRecord(free), ST_OK);
  EXPECT_TRUE(acfIsLockedObject(*db.engPrimaryDBh(), form));

  kill(pid, SIGKILL);
  EXPECT_EQ(exitCodeOf(pid), -1);
  // The server notices the closed socket at once; the dead client's record
  // locks then last the lease, which this user's lock interval sets: a
  // holder whose connection only dropped must be given the time to come
  // back. (An object lock goes at once.)
  tb.ctx().engineOptions.lockInterval = 1000;
  STATUS lock = ST_LOCKED;
  {
    CDBCtx taker;
    ASSERT_EQ(tb.Open(taker), ST_OK);
    for (int i = 0; i < 200 && (lock = data(taker).LockRecord(held)) != ST_OK; ++i) usleep(50 * 1000);
    EXPECT_EQ(data(taker).UnlockRecord(held), ST_OK);
  }
  for (int i = 0; i < 100 && (lock = data(db).LockRecord(held)) != ST_OK; ++i) usleep(50 * 1000);
  EXPECT_EQ(lock, ST_OK);
  EXPECT_FALSE(acfIsLockedObject(*db.engPrimaryDBh(), form));
  EXPECT_EQ(acfLockObject(*db.engPrimaryDBh(), form, OBJLOCK_DESIGN), ST_OK);
  EXPECT_EQ(acfGetUserCount(data(db)), 1);
  recno = held;
  EXPECT_EQ(data(db).WriteRecord(values, recno, 1, 1), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  EXPECT_EQ(TextbaseFixture::Value(db, held, "Title"), "Taken over");
}

// A textbase and fields whose names, and values, are made to break SQL
// pasted together: each is stored as it is and found again, and nothing
// in them runs.
TEST_F(ServerFaults, HostileNamesAndValuesAreStoredAndFoundAndNothingInThemRuns) {
  TextbaseFixture tb;
  tb.KeepOnServer();
  const std::string executed = tb.dir().file("executed");
  const std::string name = "o'brien; \"drop\" \\ $$x";
  const std::string title = "Ti'tle\"; DROP TABLE records; --";
  const std::string code = "Back\\slash $1 %s";
  // The definition text escapes a backslash.
  const std::string definition = "[textbase]\nformat=1\n[field 1]\nname=" + title +
                                 "\ntype=1\nindex=0x31b\n[field 2]\nname=Back\\\\slash $1 %s" +
                                 "\ntype=1\nindex=0x1\n[field 3]\nname=Notes\ntype=1\nindex=0x300\n";
  ASSERT_TRUE(tb.Create(name, definition));
  const std::vector<std::string> hostile = {
      "Robert'); DROP TABLE records; --",
      "x\\' OR '1'='1",
      "$1 $$ $tag$ %s %n \\x00 \\\\",
      "tab\there\x01\x02\x1b[31m\x7f end",
      "E'\\\\'; SELECT pg_sleep(30); --",
      "caf\xC3\xA9 \xE2\x80\x94 \xE2\x80\x9Cquoted\xE2\x80\x9D",
      "'); CREATE TABLE pwned (a int); COPY pwned FROM PROGRAM 'touch " + executed + "'; --",
  };
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, name), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  std::vector<int32_t> recnos;
  for (const std::string& value : hostile)
    recnos.push_back(TextbaseFixture::Write(db, {{title, value}, {code, value}, {"Notes", value}}));
  dbCloseTextbase(db);

  // Another session reads the names and values back from the server.
  CDBCtx other;
  ASSERT_EQ(tb.Open(other, 0, name), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &other);
  CDBHeader& header = *other.engPrimaryDBh();
  EXPECT_EQ(header.FldNameToFldNo(title), 1);
  EXPECT_EQ(header.FldNameToFldNo(code), 2);
  for (size_t i = 0; i < hostile.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(TextbaseFixture::Value(other, recnos[i], title), hostile[i]);
    EXPECT_EQ(TextbaseFixture::Value(other, recnos[i], code), hostile[i]);
    std::unique_ptr<CRecSet> exact = data(other).tiQuery(2, hostile[i]);
    ASSERT_TRUE(exact) << TextbaseFixture::ErrorText(tb.ctx(), &other);
    EXPECT_EQ(exact->Recnos(), std::vector<int32_t>{recnos[i]});
  }
  EXPECT_EQ(found(other, "find (Notes CT robert)"), std::vector<int32_t>{recnos[0]});
  EXPECT_EQ(found(other, "find (Notes CT \"drop table records\")"), std::vector<int32_t>{recnos[0]});
  EXPECT_EQ(found(other, "find (Notes CT pwned)"), std::vector<int32_t>{recnos[6]});
  data(other).TotRecs();
  EXPECT_EQ(data(other).getRecordTotal(0), static_cast<int32_t>(hostile.size()));

  Session direct(cluster().conninfo(trlMakeSQLExternalName(name, tb.folder())));
  EXPECT_EQ(direct.Scalar("SELECT count(*) FROM pg_tables WHERE tablename = 'pwned'"), "0");
  EXPECT_EQ(direct.Scalar("SELECT count(*) FROM records"), std::to_string(hostile.size()));
  EXPECT_FALSE(std::filesystem::exists(executed));
}
