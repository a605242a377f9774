// Sessions between contexts and processes: record locks, exclusive access,
// what a dead process leaves behind, and a writer killed mid-transaction.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/header.h"
#include "engine/objects.h"
#include "engine/record_lock_holder.h"
#include "engine/records.h"
#include "engine/src/database_state.h"
#include "engine/src/intl_locale.h"
#include "engine/src/store/schema.h"
#include "engine/src/store/session_store.h"
#include "engine/values.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::TextbaseFixture;

CFVDatabase& data(CDBCtx& db) { return db.engPrimaryDBh()->Database(); }

// The file's bytes and modification time.
struct FileState {
  std::string bytes;
  int64_t modifiedNs = 0;
  bool operator==(const FileState&) const = default;
};
FileState fileState(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return {testing_support::readFile(path), info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

// A value of tb_info read with SQLite itself ("" when there is none).
std::string infoValue(const std::string& path, const std::string& key) {
  sqlite3* raw = nullptr;
  std::string value;
  if (sqlite3_open(path.c_str(), &raw) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, "SELECT value FROM tb_info WHERE key = ?", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(stmt) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(raw);
  return value;
}

// A session that only read leaves the file byte for byte as the last close
// left it, with its time (and so its mark of a clean close), and nothing
// beside it; whatever was written meanwhile, by it or by another session,
// is kept. (The next open's trust in such a file, and a reader killed with
// the file open: DamagedFiles.)
TEST(Sessions, ASessionThatWroteNothingLeavesTheFileAsItWas) {
  if (testing_support::ServerStore()) GTEST_SKIP() << "a file's bytes";
  struct Case {
    const char* what;
    std::function<void(TextbaseFixture&)> session;
    bool unchanged;    // the file's bytes and time
    const char* kept;  // a title written meanwhile, there afterwards
  };
  const Case cases[] = {
      {"read and closed",
       [](TextbaseFixture& tb) {
         CDBCtx db;
         ASSERT_EQ(tb.Open(db), ST_OK);
         EXPECT_EQ(TextbaseFixture::Value(db, 1, "Title"), "First");
       },
       true, nullptr},
      {"wrote a record",
       [](TextbaseFixture& tb) {
         CDBCtx db;
         ASSERT_EQ(tb.Open(db), ST_OK);
         TextbaseFixture::Write(db, {{"Title", "Its own"}});
       },
       false, "Its own"},
      {"read while another session wrote and closed first",
       [](TextbaseFixture& tb) {
         CDBCtx reader, writer;
         ASSERT_EQ(tb.Open(reader), ST_OK);
         ASSERT_EQ(tb.Open(writer), ST_OK);
         TextbaseFixture::Write(writer, {{"Title", "The other's"}});
         dbCloseTextbase(writer);
         EXPECT_EQ(TextbaseFixture::Value(reader, 1, "Title"), "First");
       },
       false, "The other's"},
      // Not the last to close (a plain reader has the file open): the
      // close must leave the file open to the next session.
      {"read beside a plain reader, and a session opening after",
       [](TextbaseFixture& tb) {
         sqlite3* reader = nullptr;
         ASSERT_EQ(sqlite3_open(tb.path().c_str(), &reader), SQLITE_OK);
         {
           CDBCtx first;
           ASSERT_EQ(tb.Open(first), ST_OK);
           ASSERT_EQ(sqlite3_exec(reader, "SELECT count(*) FROM records", nullptr, nullptr, nullptr), SQLITE_OK);
         }
         CDBCtx next;
         ASSERT_EQ(tb.Open(next), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &next);
         EXPECT_EQ(TextbaseFixture::Value(next, 1, "Title"), "First");
         sqlite3_close(reader);
       },
       false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextbaseFixture tb;
    ASSERT_TRUE(tb.Create());
    {
      CDBCtx db;
      ASSERT_EQ(tb.Open(db), ST_OK);
      TextbaseFixture::Write(db, {{"Title", "First"}});
    }
    const FileState before = fileState(tb.path());
    c.session(tb);
    EXPECT_EQ(fileState(tb.path()) == before, c.unchanged);
    EXPECT_FALSE(std::filesystem::exists(tb.path() + "-wal")) << "a log was left beside it";
    EXPECT_FALSE(std::filesystem::exists(tb.path() + "-shm")) << "shared memory was left beside it";
    if (c.kept) {
      CDBCtx db;
      ASSERT_EQ(tb.Open(db), ST_OK);
      EXPECT_EQ(TextbaseFixture::Value(db, 2, "Title"), c.kept);
    }
  }
}

// The same, with a write committed by another connection while the
// session is open, before or after its end, and before its connection
// closed: the write is kept, and the session is ended (the next open finds
// no session left and checks nothing).
TEST(Sessions, AWriteBetweenASessionsEndAndItsCloseIsKept) {
  if (testing_support::ServerStore()) GTEST_SKIP() << "a SQLite connection";
  for (const bool beforeTheEnd : {false, true}) {
    SCOPED_TRACE(beforeTheEnd ? "before the end" : "after the end");
    TextbaseFixture tb;
    ASSERT_TRUE(tb.Create());
    {
      CDBCtx db;
      ASSERT_EQ(tb.Open(db), ST_OK);
    }
    ERRORDESC err;
    std::unique_ptr<engine::store::Db> conn =
        engine::store::Db::Open(tb.path(), engine::store::Db::Mode::ReadWrite, err);
    ASSERT_TRUE(conn && engine::store::configure(*conn));
    int64_t session = 0;
    int sem = 0;
    ASSERT_EQ(engine::store::openSession(*conn, engine::store::thisProcess("reader"), false, 0, session, sem),
              engine::store::LockResult::Taken);
    const auto write = [&tb] {
      sqlite3* raw = nullptr;
      ASSERT_EQ(sqlite3_open(tb.path().c_str(), &raw), SQLITE_OK);
      ASSERT_EQ(
          sqlite3_exec(raw, "INSERT INTO tb_info (key, value) VALUES ('between', 'kept')", nullptr, nullptr, nullptr),
          SQLITE_OK);
      sqlite3_close(raw);  // not the last: its frames stay in the log
    };
    if (beforeTheEnd) write();
    ASSERT_TRUE(engine::store::closeSession(*conn, session));
    if (!beforeTheEnd) write();
    conn.reset();
    EXPECT_EQ(infoValue(tb.path(), "between"), "kept");
    EXPECT_FALSE(std::filesystem::exists(tb.path() + "-wal")) << "the log was copied and removed";
    EXPECT_EQ(testing_support::StoreRow(tb.path(), "SELECT count(*) FROM sessions"), std::vector<std::string>{"0"});
    EXPECT_NE(infoValue(tb.path(), "clean-close"), "");
  }
}

// Readers in other processes that open, read and close again and again,
// each often the last to close, beside a writer whose sessions each write
// a record: every record is kept and the file stays whole.
TEST(Sessions, ReadersComingAndGoingBesideAWriterLoseNothing) {
  if (testing_support::ServerStore()) GTEST_SKIP() << "a SQLite file";
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    TextbaseFixture::Write(db, {{"Title", "First"}});
  }
  constexpr int kRounds = 40;
  pid_t readers[2];
  for (pid_t& reader : readers) {
    reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
      for (int i = 0; i < kRounds; ++i) {
        CDBCtx db;
        if (tb.Open(db) != ST_OK) _exit(1);
        if (TextbaseFixture::Value(db, 1, "Title") != "First") _exit(2);
      }
      _exit(0);
    }
  }
  for (int i = 0; i < kRounds; ++i) {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    TextbaseFixture::Write(db, {{"Title", "Written " + std::to_string(i)}});
  }
  for (pid_t reader : readers) {
    int status = 0;
    waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK);
  for (int i = 0; i < kRounds; ++i) ASSERT_EQ(TextbaseFixture::Value(db, i + 2, "Title"), "Written " + std::to_string(i));
  dbCloseTextbase(db);
  EXPECT_EQ(testing_support::StoreRow(tb.path(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

TEST(Sessions, RecordLockIsRefusedToOthersUntilFreed) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  CDBCtx a, b;
  ASSERT_EQ(tb.Open(a), ST_OK);
  ASSERT_EQ(tb.Open(b), ST_OK);
  const int32_t r = TextbaseFixture::Write(a, {{"Title", "Shared"}});

  ASSERT_EQ(data(a).LockRecord(r), ST_OK);
  EXPECT_EQ(data(a).LockRecord(r), ST_OK);  // one's own lock again
  EXPECT_EQ(data(b).LockRecord(r), ST_LOCKED);
  EXPECT_FALSE(b.ErrorDesc().Pending());  // an answer, not an error
  EXPECT_TRUE(data(b).IsLockedRecord(r));
  EXPECT_TRUE(data(a).IsLockedRecord(r));
  CFValueList values;
  values.Initialize(b);
  values.AddValue(1)->setData("Changed by b");
  int32_t recno = r;
  EXPECT_EQ(data(b).WriteRecord(values, recno, 0, 1), ST_LOCKED);
  EXPECT_EQ(b.ErrorDesc().errType, ERRT_LOCK_HELD);
  uResetError(tb.ctx(), &b);
  EXPECT_EQ(data(b).DeleteRecord(r, DEL_IMMEDIATE), ST_LOCKED);
  uResetError(tb.ctx(), &b);
  EXPECT_EQ(data(a).LockedRecordCount(), 1);

  ASSERT_EQ(data(a).UnlockRecord(r), ST_OK);
  ASSERT_EQ(data(b).LockRecord(r), ST_OK);
  EXPECT_EQ(data(b).WriteRecord(values, recno, 1, 1), ST_OK);
  EXPECT_EQ(data(a).LockRecord(r), ST_LOCKED);
  dbCloseTextbase(b);  // closing frees what the session held
  EXPECT_EQ(data(a).LockRecord(r), ST_OK);
  EXPECT_EQ(TextbaseFixture::Value(a, r, "Title"), "Changed by b");
}

// Another session asking about a record held names the holder: the user
// of its "computer:user" (someone else when it has none), its machine, and
// since when it holds the lock, which the holder taking it again keeps.
TEST(Sessions, ARecordHeldIsNamedWithItsHoldersUserMachineAndTime) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  CDBCtx asking;
  ASSERT_EQ(tb.Open(asking), ST_OK);
  const int32_t r = TextbaseFixture::Write(asking, {{"Title", "Held"}});
  const struct {
    const char* computerUser;  // the holder's program context
    const char* named;
  } cases[] = {{"desk7:ann", "ann"}, {"bob", "bob"}, {"desk7:", "someone else"}};
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.computerUser);
    std::unique_ptr<CTX> user = tb.NewUser("holder");
    user->computerUser = c.computerUser;
    CDBCtx holder;
    ASSERT_EQ(tb.Open(holder, 0, "books", {}, user.get()), ST_OK);
    std::string who, machine, since;
    EXPECT_FALSE(dbRecordLockHolder(data(asking), r, who, machine, since)) << "nobody holds it yet";
    const int64_t before = engine::store::nowMs() / 1000;
    ASSERT_EQ(data(holder).LockRecord(r), ST_OK);
    const int64_t after = engine::store::nowMs() / 1000;
    ASSERT_TRUE(dbRecordLockHolder(data(asking), r, who, machine, since));
    EXPECT_EQ(who, c.named);
    EXPECT_EQ(machine, host);
    std::set<std::string> moments;
    for (int64_t t = before; t <= after; ++t) moments.insert(engine::localMoment(tb.ctx(), t));
    EXPECT_TRUE(moments.count(since)) << since;
    const std::string first = since;
    EXPECT_FALSE(dbRecordLockHolder(data(holder), r, who, machine, since)) << "its own lock is no other's";

    // Taken again a minute later by its clock (within its interval), the
    // lock is still held since it was first taken.
    data(holder).State().db->SetClockOffset(60 * 1000);
    ASSERT_EQ(data(holder).LockRecord(r), ST_OK);
    ASSERT_TRUE(dbRecordLockHolder(data(asking), r, who, machine, since));
    EXPECT_EQ(since, first);
    ASSERT_EQ(data(holder).UnlockRecord(r), ST_OK);
    EXPECT_FALSE(dbRecordLockHolder(data(asking), r, who, machine, since)) << "let go";
  }
}

TEST(Sessions, RecordLocksExpireUnlessRefreshed) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  tb.ctx().engineOptions.lockInterval = 300;
  CDBCtx a, b;
  ASSERT_EQ(tb.Open(a), ST_OK);
  ASSERT_EQ(tb.Open(b), ST_OK);
  const int32_t r1 = TextbaseFixture::Write(a, {{"Title", "One"}});
  const int32_t r2 = TextbaseFixture::Write(a, {{"Title", "Two"}});
  ASSERT_EQ(data(a).LockRecord(r1), ST_OK);
  ASSERT_EQ(data(a).LockRecord(r2), ST_OK);
  for (int i = 0; i < 4; ++i) {  // refreshed at half the interval, r2 stays locked
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_EQ(data(a).RefreshLockedRecord(r2), ST_OK);
  }
  EXPECT_FALSE(data(b).IsLockedRecord(r1));
  EXPECT_EQ(data(b).LockRecord(r1), ST_OK);
  EXPECT_EQ(data(b).LockRecord(r2), ST_LOCKED);
  // a's lock on r1 ran out and b has it now: a cannot renew it.
  EXPECT_EQ(data(a).RefreshLockedRecord(r1), ST_LOCKED);
}

TEST(Sessions, ExclusiveAccessNeedsTheTextbaseToItself) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  CDBCtx a, b, c;
  ASSERT_EQ(tb.Open(a), ST_OK);
  ASSERT_EQ(tb.Open(b), ST_OK);
  EXPECT_EQ(acfGetUserCount(data(a)), 2);

  EXPECT_EQ(tb.Open(c, OPENF_EXCLUSIVE), ST_FAIL);
  EXPECT_EQ(c.ErrorDesc().errType, ERRT_LOCK_REFUSED);
  EXPECT_NE(TextbaseFixture::ErrorText(tb.ctx(), &c).find("Exclusive access to the textbase is not available"),
            std::string::npos);
  EXPECT_EQ(data(a).setUpdateSetting(UPD_EXCLUSIVE), ST_LOCKED);
  EXPECT_TRUE(data(a).testUpdateSetting(UPD_SHARED));  // the old mode stays
  uResetError(tb.ctx(), &a);

  dbCloseTextbase(b);
  ASSERT_EQ(data(a).setUpdateSetting(UPD_EXCLUSIVE), ST_OK);
  uResetError(tb.ctx(), &c);
  EXPECT_EQ(tb.Open(c), ST_FAIL);  // nobody comes in while a is exclusive
  EXPECT_NE(TextbaseFixture::ErrorText(tb.ctx(), &c).find("someone else has exclusive access"), std::string::npos);
  ASSERT_EQ(data(a).setUpdateSetting(UPD_SHARED), ST_OK);
  uResetError(tb.ctx(), &c);
  EXPECT_EQ(tb.Open(c), ST_OK);

  // The structure lock is exclusive too.
  EXPECT_EQ(data(a).GrabSemaphore(SEM_DBDEF, 0), ST_LOCKED);
  dbCloseTextbase(c);
  EXPECT_EQ(data(a).GrabSemaphore(SEM_DBDEF, 0), ST_OK);
  EXPECT_EQ(tb.Open(b), ST_FAIL);
  data(a).UngrabSemaphore(SEM_DBDEF);
}

TEST(Sessions, AnOpenThatWaitsInVainOnAWriterSaysSoAsAnOpen) {
  SKIP_ON_SERVER("a writer on a server keeps no one from opening: only the SQLite file's write lock does");
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  // Another program in the middle of a long write.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(tb.path().c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  CDBCtx db;
  EXPECT_EQ(tb.Open(db), ST_FAIL);
  const std::string text = TextbaseFixture::ErrorText(tb.ctx(), &db);
  EXPECT_EQ(text, "Textbase " + tb.path() +
                      " cannot be opened now because someone else is updating records. Please try again later.");
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  uResetError(tb.ctx(), &db);
  EXPECT_EQ(tb.Open(db), ST_OK);
}

TEST(Sessions, MaximumUsers) {
  TextbaseFixture tb;
  std::string definition = testing_support::kBooksDefinition;
  definition.insert(definition.find("log-field1"), "max-users=2\n");
  ASSERT_TRUE(tb.Create("books", definition));
  CDBCtx a, b, c;
  ASSERT_EQ(tb.Open(a), ST_OK);
  ASSERT_EQ(tb.Open(b), ST_OK);
  EXPECT_EQ(tb.Open(c), ST_FAIL);
  EXPECT_EQ(c.ErrorDesc().stringId, 16409);
  dbCloseTextbase(a);
  uResetError(tb.ctx(), &c);
  EXPECT_EQ(tb.Open(c), ST_OK);
}

// Runs `child` in a forked process that then dies by SIGKILL (a crash);
// the parent has no connection open while it forks.
template <class F>
void inDyingChild(F child) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    child();
    kill(getpid(), SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
}

TEST(Sessions, WhatADeadProcessHeldIsCleared) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  int32_t r = 0;
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    r = TextbaseFixture::Write(db, {{"Title", "Locked by the dead"}});
  }
  inDyingChild([&] {
    CDBCtx db;
    if (tb.Open(db, OPENF_EXCLUSIVE) != ST_OK) _exit(1);
    if (data(db).LockRecord(r) != ST_OK) _exit(2);
    TBOBJINFO form;
    form.name = "Being designed";
    if (acfLockObject(*db.engPrimaryDBh(), form, OBJLOCK_DESIGN) != ST_OK) _exit(3);
  });
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, OPENF_EXCLUSIVE, "books", {}, nullptr, OPENMODE_CLEAR_LOCKS), ST_OK)
      << TextbaseFixture::ErrorText(tb.ctx(), &db);
  EXPECT_EQ(acfGetUserCount(data(db)), 1);
  EXPECT_EQ(data(db).LockedRecordCount(), 0);
  EXPECT_EQ(data(db).LockRecord(r), ST_OK);
  TBOBJINFO form;
  form.name = "Being designed";
  EXPECT_FALSE(acfIsLockedObject(*db.engPrimaryDBh(), form));
}

// A session opens beside another whose log holds pages past the end of
// the file (records not yet copied into it): the file is whole, whether the
// textbase is named with its extension or without.
TEST(Sessions, AnOpenBesideAWriterWhoseLogGrewTheFileFindsItWhole) {
  if (testing_support::ServerStore()) GTEST_SKIP() << "a SQLite file and its log";
  for (const std::string name : {"books", "books.cba"}) {
    SCOPED_TRACE(name);
    TextbaseFixture tb;
    ASSERT_TRUE(tb.Create());
    CDBCtx writer;
    ASSERT_EQ(tb.Open(writer), ST_OK);
    const auto fileBytes = std::filesystem::file_size(tb.path());
    int32_t last = 0;
    for (int i = 0; i < 20; ++i)
      last = TextbaseFixture::Write(writer, {{"Title", "Long"}, {"Notes", std::string(20000, 'n')}});
    ASSERT_EQ(std::filesystem::file_size(tb.path()), fileBytes) << "copied into the file already";
    CDBCtx reader;
    ASSERT_EQ(tb.Open(reader, 0, name), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &reader);
    EXPECT_EQ(TextbaseFixture::Value(reader, last, "Title"), "Long");
  }
}

TEST(Sessions, AKilledWriterLeavesEveryCommittedRecord) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipeFds[0]);
    CDBCtx db;
    if (tb.Open(db) != ST_OK) _exit(1);
    const std::string notes(20000, 'n');  // long writes: the kill lands inside one
    for (int i = 1;; ++i) {
      CFValueList values;
      values.Initialize(db);
      values.AddValue(1)->setData("Record " + std::to_string(i));
      values.AddValue(4)->setData(notes);
      int32_t recno = 0;
      if (data(db).WriteRecord(values, recno, 0, 1) != ST_OK) _exit(2);
      const std::string line = std::to_string(recno) + "\n";
      if (write(pipeFds[1], line.data(), line.size()) < 0) _exit(3);
    }
  }
  close(pipeFds[1]);
  FILE* in = fdopen(pipeFds[0], "r");
  std::set<int32_t> committed;
  int recno = 0;
  while (committed.size() < 200 && fscanf(in, "%d", &recno) == 1) committed.insert(recno);
  kill(pid, SIGKILL);
  while (fscanf(in, "%d", &recno) == 1) committed.insert(recno);  // what it reported before it died
  fclose(in);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
  ASSERT_GE(committed.size(), 200u);
  // On a server the killed writer's session lasts until its server process
  // has seen the connection close: waited for here, as an exclusive open a
  // moment later is rightly refused while it lasts.
  if (testing_support::ServerStore())
    testing_support::StoreRow(tb.path(), "SELECT 1",
                              "SELECT count(*) FILTER (WHERE pg_terminate_backend(pid, 10000)) FROM pg_stat_activity "
                              "WHERE datname = current_database() AND pid <> pg_backend_pid()");

  CDBCtx db;
  ASSERT_EQ(tb.Open(db, OPENF_EXCLUSIVE), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  for (int32_t r : committed) {
    ASSERT_EQ(TextbaseFixture::Value(db, r, "Title"), "Record " + std::to_string(r));
    ASSERT_EQ(TextbaseFixture::Value(db, r, "Notes").size(), 20000u);
  }
  data(db).TotRecs();
  // At most the record being written when the kill came may have committed unreported.
  EXPECT_LE(static_cast<size_t>(data(db).getRecordTotal(0)), committed.size() + 1);
  const int32_t next = TextbaseFixture::Write(db, {{"Title", "After the crash"}});
  EXPECT_GT(next, *committed.rbegin());
}

}  // namespace

namespace {

// Two processes add one to the same record, each under the record's lock:
// no increment is lost.
TEST(Sessions, TwoProcessesIncrementingOneRecordLoseNothing) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  int32_t r = 0;
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    r = TextbaseFixture::Write(db, {{"Year", "0"}});
  }
  constexpr int kEach = 150;
  const auto incrementer = [&] {
    CDBCtx db;
    if (tb.Open(db) != ST_OK) return 1;
    for (int done = 0; done < kEach;) {
      const STATUS lock = data(db).LockRecord(r);
      if (lock == ST_LOCKED) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      if (lock != ST_OK) return 2;
      const int value = std::stoi(TextbaseFixture::Value(db, r, "Year"));
      if (TextbaseFixture::Write(db, {{"Year", std::to_string(value + 1)}}, r) != r) return 3;
      if (data(db).UnlockRecord(r) != ST_OK) return 4;
      ++done;
    }
    return 0;
  };
  pid_t pids[2];
  for (pid_t& pid : pids) {
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(incrementer());
  }
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK);
  EXPECT_EQ(TextbaseFixture::Value(db, r, "Year"), std::to_string(2 * kEach));
}

}  // namespace
