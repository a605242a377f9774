// Sessions and locks of a server textbase: clients on connections of their
// own, one of them a child process that is killed with its locks held.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "engine/records.h"
#include "engine/server.h"
#include "engine/src/store/admin_store.h"
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_tables.h"
#include "engine/src/store/session_store.h"
#include "tests/server/server_test_support.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using testing_support::ServerTest;
using testing_support::Session;
namespace store = engine::store;
using store::LockResult;

namespace {

// Lock intervals are given in milliseconds, so this is 3,600,000. It is far longer than a test
// runs: where a lock taken with it changes hands, something other than its expiry must have freed
// it.
constexpr int64_t kHour = 3600 * 1000;

// Kills and reaps a child process however the test ends.
struct ChildGuard {
  // Zero or below means there is no child left to end. The check matters because kill() reads 0
  // and negative numbers as process groups, which would take in the test itself.
  pid_t pid;
  ~ChildGuard() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

// One client of the textbase: a connection, the identity it locks under and the session it opened.
// The connection reports its failures into `err`, which is declared first so that it is destroyed
// after `db`. Clients live on the heap behind a pointer, so `err` stays at one address.
struct Client {
  ERRORDESC err;
  std::unique_ptr<store::Db> db;
  store::SessionOwner me;
  // Stays 0 until openSession fills it in, so a test can tell a session that was never opened.
  int64_t session = 0;
};

}  // namespace

// Gives each test a textbase of its own on the server, reached through a stub file in a temporary
// directory. Clients opened on that stub have separate connections, so they meet only through the
// rows and locks kept in the server's database. Admin sessions go round the store to look at the
// server or to end a connection.
class PgSessions : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function, so it has to be
    // asked for here before the server is touched.
    if (IsSkipped() || HasFatalFailure()) return;
    CTrlSQLServer* server = Server();
    ASSERT_TRUE(server);
    // Counts through the whole run of the program, giving sessions1, sessions2 and so on, so that
    // no two tests ask for the same textbase name.
    static int serial = 0;
    name_ = "sessions" + std::to_string(++serial);
    // Fills in `id_`, which is the oid of the new database: the next steps look up its name by
    // that number, and TearDown takes a nonzero `id_` as the sign that there is a database to
    // tidy.
    ASSERT_EQ(server->createTextbase(ctx, nullptr, name_, "/srv/", id_), ST_OK) << TakeError();
    Session admin(cluster().conninfo());
    store::ServerStub stub;
    stub.instance = cluster().conninfo();
    stub.databaseId = id_;
    stub.database = admin.Scalar("SELECT datname FROM pg_database WHERE oid = $1", std::to_string(id_).c_str());
    ASSERT_FALSE(stub.database.empty());
    database_ = stub.database;
    ERRORDESC err;
    // From here on tb.cba stands for the database on the server: opening this path leads to the
    // connection named in the stub, so it must be written before the first Db::Open.
    ASSERT_TRUE(store::writeServerStub(dir_.file("tb.cba"), stub, err));
    // The textbase's tables, made as a new textbase makes them.
    auto made = store::Db::Open(dir_.file("tb.cba"), store::Db::Mode::Create, err);
    ASSERT_TRUE(made && store::createSchema(*made, store::FileKind::Textbase)) << uErrorText(ctx, err);
  }

  void TearDown() override {
    // Still 0 when SetUp skipped or failed before the textbase was made; then there is nothing to
    // disconnect and perhaps no server to ask.
    if (id_) {
      Session admin(cluster().conninfo());
      // Ends whatever connections to this test's database are left. The admin's own backend is
      // excepted, so the statement cannot end the connection it runs on.
      admin.Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + database_ +
                 "' AND pid <> pg_backend_pid()");
    }
  }

  // A client on its own connection; `host` plays another machine.
  std::unique_ptr<Client> Open(const std::string& user, const std::string& host = "") {
    // The lease is handed over while opening, so a test must set `lease_` before it opens its
    // clients; a later change does not reach those already open.
    auto c = std::make_unique<Client>();
    c->db = store::Db::Open(dir_.file("tb.cba"), store::Db::Mode::ReadWrite, c->err);
    if (!c->db) ADD_FAILURE() << "open failed";
    else c->db->SetLeaseMs(lease_);
    c->me = store::thisProcess(user);
    // Only the name changes, the process is still this one. It is enough to keep the rules for
    // clients of one machine, which look at its processes and its clock, from judging this client.
    if (!host.empty()) c->me.host = host;
    return c;
  }
  // Opens a client and a session on it. A failure is recorded but does not end the test, and the
  // client comes back with session 0, so a test that depends on the number checks it.
  std::unique_ptr<Client> OpenSession(const std::string& user, const std::string& host = "",
                                      bool exclusive = false) {
    auto c = Open(user, host);
    int sem = 0;
    if (c->db) {
      // The 0 after `exclusive` sets no limit on the number of sessions; with 1 there, a second
      // open is answered Full.
      EXPECT_EQ(store::openSession(*c->db, c->me, exclusive, 0, c->session, sem), LockResult::Taken) << Error(*c);
    }
    return c;
  }
  // Takes the pending error out of the client as text, or gives an empty string if there is none.
  // Clearing it keeps an old message from being shown for a later call.
  std::string Error(Client& c) {
    std::string text = c.err.Pending() ? uErrorText(ctx, c.err) : std::string();
    c.err.Clear();
    return text;
  }
  // The backend serving a client's connection.
  static int BackendPid(Client& c) {
    engine::pg::Result r;
    return store::PgDb::Of(*c.db).Run("SELECT pg_backend_pid()", {}, &r) ? static_cast<int>(r.Int(0, 0)) : 0;
  }
  // Waits until the server has ended a backend (it notices a client gone).
  bool BackendGone(int pid) {
    Session admin(cluster().conninfo());
    for (int i = 0; i < 500; ++i) {
      if (admin.Scalar("SELECT count(*) FROM pg_stat_activity WHERE pid = $1", std::to_string(pid).c_str()) == "0")
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // The server ends a client's connection, as an administrator does.
  bool EndBackend(Client& c) {
    const int backend = BackendPid(c);
    Session admin(cluster().conninfo());
    admin.Scalar("SELECT pg_terminate_backend($1)", std::to_string(backend).c_str());
    return backend && BackendGone(backend);
  }
  // A client's heartbeat once its broken connection has reported (a call
  // may find it broken, the next makes it again).
  bool Heartbeat(Client& c, bool& exists) {
    if (store::heartbeat(*c.db, c.session, exists)) return true;
    c.err.Clear();
    return store::heartbeat(*c.db, c.session, exists);
  }
  static void Sleep(int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  // How long a client waits before it takes another session whose
  // connection is gone for gone itself (Open sets it).
  int64_t lease_ = 300000;

  testing_support::TempDir dir_;
  // `name_` is the textbase's name as the server was asked for it, `database_` the name of the
  // PostgreSQL database behind it, used for direct connections and to find its backends.
  std::string name_, database_;
  int32_t id_ = 0;
};

// Both clients run in this process under the real host name, so expiry is judged by the local
// clock, which the last part moves instead of sleeping.
TEST_F(PgSessions, ARecordLockHeldByAnotherClientIsRefusedUntilItIsLetGo) {
  auto a = OpenSession("ann"), b = OpenSession("bob");
  ASSERT_TRUE(a->session && b->session);
  EXPECT_NE(a->session, b->session);
  int32_t live = 0;
  ASSERT_TRUE(store::liveSessionCount(*a->db, a->me, live));
  EXPECT_EQ(live, 2);

  ASSERT_EQ(store::lockRecord(*a->db, a->me, a->session, 5, kHour), LockResult::Taken) << Error(*a);
  EXPECT_EQ(store::lockRecord(*a->db, a->me, a->session, 5, kHour), LockResult::Taken) << "its own lock again";
  EXPECT_EQ(store::lockRecord(*b->db, b->me, b->session, 5, kHour), LockResult::Held);
  EXPECT_EQ(store::lockRecord(*b->db, b->me, b->session, 6, kHour), LockResult::Taken);
  // Two answers from one call: whether a session other than the asking one holds the lock, and
  // whether any does. For record 5, bob gets true and true, ann, who holds it, false and true.
  bool byOther = false, byAnyone = false;
  ASSERT_TRUE(store::recordLock(*b->db, b->me, b->session, 5, kHour, byOther, byAnyone));
  EXPECT_TRUE(byOther && byAnyone);
  ASSERT_TRUE(store::recordLock(*a->db, a->me, a->session, 5, kHour, byOther, byAnyone));
  EXPECT_TRUE(!byOther && byAnyone);
  bool held = false;
  // The return value says only that the call worked; whether the lock is the session's own comes
  // back in `held`. A caller must look at both.
  ASSERT_TRUE(store::refreshRecordLock(*b->db, b->session, 5, kHour, held));
  EXPECT_FALSE(held) << "another's lock is not renewed";
  int32_t count = 0;
  ASSERT_TRUE(store::countRecordLocks(*a->db, count));
  // Record 5 held by ann and record 6 by bob. Taking 5 a second time added no row, and bob's
  // refused try left none.
  EXPECT_EQ(count, 2);

  std::vector<store::LockRow> rows;
  ASSERT_TRUE(store::lockedRecords(*a->db, rows)) << Error(*a);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].recno, 5);
  EXPECT_EQ(rows[0].sessionId, a->session);
  EXPECT_THAT(rows[0].holder, HasSubstr("ann@" + a->me.host + " "));

  ASSERT_TRUE(store::unlockRecord(*a->db, a->session, 5));
  EXPECT_EQ(store::lockRecord(*b->db, b->me, b->session, 5, kHour), LockResult::Taken);

  // A lock that lapsed (not renewed within its interval) is taken over; on
  // one machine its expiry is read by that machine's clock.
  ASSERT_EQ(store::lockRecord(*a->db, a->me, a->session, 9, 50), LockResult::Taken);
  EXPECT_EQ(store::lockRecord(*b->db, b->me, b->session, 9, kHour), LockResult::Held);
  // Puts bob's clock one second ahead, well past the 50 ms interval of ann's lock, so the lock has
  // lapsed for him without any waiting.
  b->db->SetClockOffset(1000);
  EXPECT_EQ(store::lockRecord(*b->db, b->me, b->session, 9, kHour), LockResult::Taken);
  // Once taken over, the lock cannot be won back by a refresh: ann's late renewal succeeds as a
  // call but finds the lock is no longer hers.
  ASSERT_TRUE(store::refreshRecordLock(*a->db, a->session, 9, 50, held));
  EXPECT_FALSE(held);
}

// Kills a client that holds a record lock, an object lock and a semaphore, and follows when
// another client gets each of them. The locks are taken for an hour, so only the end of the
// session can free them.
TEST_F(PgSessions, AKilledClientLosesItsRecordLocksAfterTheLeaseAndTheRestAtOnce) {
  lease_ = 500;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // Forked before this test opens a client, so the parent and the child each make their own
  // connection and killing the child breaks only the child's.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another machine's client (so that no rule of this machine's
    // processes or clocks can free its locks): it takes a record lock for
    // an hour, an object lock and a semaphore, says so, and waits.
    ::close(ready[0]);
    auto c = Open("carl", "elsewhere");
    int sem = 0, pid = 0;
    // The chain stops at the first step that fails and leaves `pid` at 0. It is written to the
    // pipe either way, so the parent learns of the failure instead of waiting.
    if (c->db && store::openSession(*c->db, c->me, false, 0, c->session, sem) == LockResult::Taken &&
        store::lockRecord(*c->db, c->me, c->session, 7, kHour) == LockResult::Taken &&
        store::lockObject(*c->db, c->me, c->session, "", "form", 1) == LockResult::Taken &&
        store::takeSemaphore(*c->db, c->me, c->session, SEM_RECDATA) == LockResult::Taken)
      pid = BackendPid(*c);
    (void)!::write(ready[1], &pid, sizeof pid);
    // The child must never return from the test body: that would run destructors, which let go of
    // the connection, and then the rest of the test program a second time.
    for (;;) ::pause();
  }
  // From here on a failing ASSERT, which returns from the test, still ends the child.
  ChildGuard guard{child};
  ::close(ready[1]);
  int backend = 0;
  // Blocks until the child has its locks. As the parent has closed its own write end, a child that
  // dies early makes this read return 0 bytes and fail rather than hang.
  ASSERT_EQ(::read(ready[0], &backend, sizeof backend), static_cast<ssize_t>(sizeof backend));
  ::close(ready[0]);
  ASSERT_NE(backend, 0) << "the child could not take its locks";
  auto b = OpenSession("bob");
  EXPECT_EQ(store::lockRecord(*b->db, b->me, b->session, 7, kHour), LockResult::Held);
  EXPECT_EQ(store::lockObject(*b->db, b->me, b->session, "", "form", 1), LockResult::Held);
  EXPECT_EQ(store::takeSemaphore(*b->db, b->me, b->session, SEM_RECDATA), LockResult::Held);
  int32_t count = 0;
  std::string holder;
  ASSERT_TRUE(store::semaphoreHolders(*b->db, SEM_RECDATA, count, holder));
  EXPECT_EQ(count, 1);
  EXPECT_THAT(holder, HasSubstr("carl@elsewhere"));

  ASSERT_EQ(::kill(child, SIGKILL), 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  // The child is already reaped, so its pid may be given to another process; 0 keeps the guard
  // from killing that one.
  guard.pid = 0;
  // Bob's next tries only mean something once the server has dropped the connection; before that
  // the dead client still looks alive.
  ASSERT_TRUE(BackendGone(backend)) << "the server did not end the killed client's connection";
  // Its record lock is a lease: kept until its heartbeat has been seen
  // standing still for the lease (a live client would have come back).
  EXPECT_EQ(store::lockRecord(*b->db, b->me, b->session, 7, kHour), LockResult::Held) << Error(*b);
  // The lease runs from when bob first saw the session without its connection, which was the
  // refused try just above. So one try must come before the sleep; 50 ms more makes sure the 500
  // ms are over.
  Sleep(lease_ + 50);
  // No lock expiry waited for: the try after the lease gets it.
  EXPECT_EQ(store::lockRecord(*b->db, b->me, b->session, 7, kHour), LockResult::Taken) << Error(*b);
  // Starts as true so that the false expected below must come from the call. The same is done with
  // the -1 in `cleared`.
  bool locked = true;
  ASSERT_TRUE(store::objectLockedByOther(*b->db, b->me, b->session, "", "form", locked));
  EXPECT_FALSE(locked);
  EXPECT_EQ(store::lockObject(*b->db, b->me, b->session, "", "form", 1), LockResult::Taken);
  EXPECT_EQ(store::takeSemaphore(*b->db, b->me, b->session, SEM_RECDATA), LockResult::Taken);
  int32_t live = 0;
  ASSERT_TRUE(store::liveSessionCount(*b->db, b->me, live));
  EXPECT_EQ(live, 1);
  // Its rows went with the first purge; nothing is left to clear.
  int32_t cleared = -1;
  ASSERT_TRUE(store::clearDeadSessions(*b->db, b->me, cleared));
  EXPECT_EQ(cleared, 0);
  ASSERT_TRUE(store::semaphoreHolders(*b->db, SEM_RECDATA, count, holder));
  EXPECT_EQ(count, 1);
  EXPECT_THAT(holder, HasSubstr("bob@"));
}

// A client that goes silent but does not die: its session is cleared by another client, then it
// comes back and has to find out what it lost.
TEST_F(PgSessions, AClientAwayLongerThanTheLeaseIsClearedAndHearsSo) {
  // The network gone: the server ends the connection, and the client says
  // nothing for longer than the lease.
  lease_ = 400;
  auto a = OpenSession("ann", "elsewhere"), b = OpenSession("bob");
  ASSERT_EQ(store::lockRecord(*a->db, a->me, a->session, 3, kHour), LockResult::Taken);
  ASSERT_TRUE(EndBackend(*a));
  int32_t cleared = -1;
  // This first look is what starts the lease for ann's session, so it must clear nothing. The
  // second look, 450 ms later with a lease of 400 ms, clears it.
  ASSERT_TRUE(store::clearDeadSessions(*b->db, b->me, cleared)) << Error(*b);
  EXPECT_EQ(cleared, 0) << "first seen without its connection: not gone yet";
  Sleep(lease_ + 50);
  ASSERT_TRUE(store::clearDeadSessions(*b->db, b->me, cleared)) << Error(*b);
  EXPECT_EQ(cleared, 1);
  // The lock was taken for an hour and is free after half a second, so it went with the session
  // and not by its own expiry.
  EXPECT_EQ(store::lockRecord(*b->db, b->me, b->session, 3, kHour), LockResult::Taken);
  // The client's connection made again renews its session (under its
  // number, so that what it takes from now on is held again) and says so;
  // the lock it lost is another's.
  bool exists = false;
  ASSERT_TRUE(Heartbeat(*a, exists)) << Error(*a);
  EXPECT_TRUE(exists);
  EXPECT_TRUE(a->db->TakeSessionRenewed());
  // Reading the notice resets it, so whoever asks first has to act on it; a second reader would
  // learn nothing.
  EXPECT_FALSE(a->db->TakeSessionRenewed()) << "told once";
  bool held = true;
  ASSERT_TRUE(store::refreshRecordLock(*a->db, a->session, 3, kHour, held));
  EXPECT_FALSE(held);
  EXPECT_EQ(store::lockRecord(*a->db, a->me, a->session, 3, kHour), LockResult::Held);
  // Shows that the renewed session is a full one: a new lock under the old session number is kept
  // from bob like any other.
  ASSERT_EQ(store::lockRecord(*a->db, a->me, a->session, 4, kHour), LockResult::Taken);
  EXPECT_EQ(store::lockRecord(*b->db, b->me, b->session, 4, kHour), LockResult::Held);
  int32_t live = 0;
  ASSERT_TRUE(store::liveSessionCount(*b->db, b->me, live));
  EXPECT_EQ(live, 2);
}

// A holder whose connection the server ends keeps its record lock while it
// comes back within the lease, however often: the other client is refused
// throughout, even past the lease, since the holder's first statement on
// each new connection renews its session and locks.
TEST_F(PgSessions, ARecordLockOutlivesItsHoldersConnection) {
  lease_ = 600;
  auto a = OpenSession("ann", "elsewhere"), b = OpenSession("bob");
  // Taken for 600 ms, the length of the lease, and not for an hour, so that both the lock and the
  // session would run out if the holder did not renew them.
  ASSERT_EQ(store::lockRecord(*a->db, a->me, a->session, 3, lease_), LockResult::Taken);
  bool exists = false, held = false;
  // More than one round, because each ended connection must start the lease afresh; time from
  // earlier rounds must not add up against the holder.
  for (int round = 0; round < 3; ++round) {
    // Its program renews the lock within each interval (the edit window's
    // timer), as a holder must.
    ASSERT_TRUE(store::refreshRecordLock(*a->db, a->session, 3, lease_, held)) << Error(*a);
    ASSERT_TRUE(held) << "round " << round;
    ASSERT_TRUE(EndBackend(*a));
    EXPECT_EQ(store::lockRecord(*b->db, b->me, b->session, 3, lease_), LockResult::Held) << "round " << round;
    Sleep(lease_ / 2);
    EXPECT_EQ(store::lockRecord(*b->db, b->me, b->session, 3, lease_), LockResult::Held) << "round " << round;
    ASSERT_TRUE(Heartbeat(*a, exists)) << Error(*a);
    EXPECT_TRUE(exists);
    EXPECT_TRUE(a->db->TakeSessionRenewed()) << "round " << round;
    // By now 300 + 400 = 700 ms have passed since the connection ended and since the lock was last
    // refreshed, more than the 600 of either. Only about 400 ms have passed since the heartbeat,
    // so the lock still stands only if the reconnect renewed it.
    Sleep(lease_ / 2 + 100);  // past the lease since the connection ended
    EXPECT_EQ(store::lockRecord(*b->db, b->me, b->session, 3, lease_), LockResult::Held) << "round " << round;
  }
  ASSERT_TRUE(store::refreshRecordLock(*a->db, a->session, 3, lease_, held)) << Error(*a);
  EXPECT_TRUE(held);
  int32_t cleared = -1;
  ASSERT_TRUE(store::clearDeadSessions(*b->db, b->me, cleared));
  EXPECT_EQ(cleared, 0);
}

// An open clears what the dead left (a session whose connection ended, a
// lock of this process that ran out) before it counts who is open, and
// clears nothing of the living.
TEST_F(PgSessions, AnOpenClearsWhatTheDeadLeftAndOnlyThat) {
  lease_ = 0;  // a session whose connection is gone is gone at once
  auto gone = OpenSession("gil", "elsewhere"), a = OpenSession("ann");
  ASSERT_EQ(store::lockRecord(*gone->db, gone->me, gone->session, 3, kHour), LockResult::Taken);
  ASSERT_EQ(store::lockRecord(*a->db, a->me, a->session, 4, kHour), LockResult::Taken);
  // Ran out as it was taken (this process's clock judges it).
  ASSERT_EQ(store::lockRecord(*a->db, a->me, a->session, 5, 0), LockResult::Taken);
  const int backend = BackendPid(*gone);
  // Connected to the textbase's own database, unlike the other admin sessions, because its
  // `sessions` and `record_locks` tables are read directly below.
  Session admin(cluster().conninfo(database_));
  admin.Scalar("SELECT pg_terminate_backend($1)", std::to_string(backend).c_str());
  ASSERT_TRUE(BackendGone(backend));

  // This open does the clearing. With a lease of 0, gil's session needs no earlier look to start a
  // wait.
  auto b = OpenSession("bob");
  EXPECT_EQ(admin.Scalar("SELECT count(*) FROM sessions"), "2") << "the dead session went, the living stay";
  // One string shows both how many locks are left and which. Of 3, 4 and 5 only 4 remains: 3 went
  // with gil's session and 5 had run out.
  EXPECT_EQ(admin.Scalar("SELECT string_agg(recno::text, ',' ORDER BY recno) FROM record_locks"), "4");
  int32_t live = 0;
  ASSERT_TRUE(store::liveSessionCount(*b->db, b->me, live)) << Error(*b);
  EXPECT_EQ(live, 2);
  // No session dead, a lock run out alone: it goes, and every session stays.
  ASSERT_EQ(store::lockRecord(*a->db, a->me, a->session, 6, 0), LockResult::Taken);
  // The case with no dead session is tried by itself, since an open that cleared lapsed locks only
  // along with dead sessions would leave record 6 behind.
  auto c = OpenSession("cat");
  EXPECT_EQ(admin.Scalar("SELECT count(*) FROM sessions"), "3");
  EXPECT_EQ(admin.Scalar("SELECT string_agg(recno::text, ',' ORDER BY recno) FROM record_locks"), "4");
}

// With the default lease of five minutes nobody clears ann's row while she is away, so her session
// is simply taken up again and the other client never counts her as gone.
TEST_F(PgSessions, AReconnectedClientTakesItsSessionLockAgainWhileItsRowIsThere) {
  auto a = OpenSession("ann"), b = OpenSession("bob");
  const int backend = BackendPid(*a);
  Session admin(cluster().conninfo());
  admin.Scalar("SELECT pg_terminate_backend($1)", std::to_string(backend).c_str());
  ASSERT_TRUE(BackendGone(backend));
  bool exists = false;
  // The result is ignored on purpose: this call only finds the connection broken. The next one
  // makes it again, and that one must succeed.
  store::heartbeat(*a->db, a->session, exists);  // the broken connection reports
  a->err.Clear();
  ASSERT_TRUE(store::heartbeat(*a->db, a->session, exists)) << Error(*a);
  EXPECT_TRUE(exists);
  int32_t live = 0;
  ASSERT_TRUE(store::liveSessionCount(*b->db, b->me, live));
  EXPECT_EQ(live, 2);
  int32_t cleared = -1;
  ASSERT_TRUE(store::clearDeadSessions(*b->db, b->me, cleared));
  EXPECT_EQ(cleared, 0);
}

// Follows the two ways an open or a structure lock is turned down. Refused comes when other
// sessions are open, Held when another session has the semaphore in the way, and `sem` names the
// semaphore concerned.
TEST_F(PgSessions, ExclusiveOpensAndTheStructureLockWaitForOtherSessions) {
  auto a = OpenSession("ann");
  auto x = Open("xena");
  // Receives the session number of the tries that are meant to fail, so that x->session is set
  // only by the open that succeeds and is later closed.
  int64_t id = 0;
  int sem = 0;
  EXPECT_EQ(store::openSession(*x->db, x->me, true, 0, id, sem), LockResult::Refused);
  EXPECT_EQ(sem, SEM_EXCLUSIVE);
  // A limit of 1 with ann already in: the open would make two sessions, so it is Full.
  EXPECT_EQ(store::openSession(*x->db, x->me, false, 1, id, sem), LockResult::Full);
  EXPECT_EQ(store::takeSemaphore(*a->db, a->me, a->session, SEM_DBDEF), LockResult::Taken) << "alone";
  // Ann holds the structure lock, so even an ordinary open has to wait until she releases it.
  ASSERT_EQ(store::openSession(*x->db, x->me, false, 0, id, sem), LockResult::Held);
  EXPECT_EQ(sem, SEM_DBDEF);
  ASSERT_TRUE(store::releaseSemaphore(*a->db, a->session, SEM_DBDEF));
  bool held = true;
  ASSERT_TRUE(store::semaphoreHeld(*a->db, a->session, SEM_DBDEF, held));
  EXPECT_FALSE(held);

  ASSERT_EQ(store::openSession(*x->db, x->me, false, 0, x->session, sem), LockResult::Taken);
  // The same call that succeeded while ann was alone is now turned down, because xena's session is
  // open.
  EXPECT_EQ(store::takeSemaphore(*a->db, a->me, a->session, SEM_DBDEF), LockResult::Refused);
  // Both sessions have to be closed before the next step, as an exclusive open is refused while
  // any other session is there.
  ASSERT_TRUE(store::closeSession(*x->db, x->session)) << Error(*x);
  ASSERT_TRUE(store::closeSession(*a->db, a->session)) << Error(*a);

  // An exclusive session keeps every other open out.
  auto e = OpenSession("eve", "", true);
  ASSERT_TRUE(e->session);
  EXPECT_EQ(store::openSession(*x->db, x->me, false, 0, id, sem), LockResult::Held);
  EXPECT_EQ(sem, SEM_EXCLUSIVE);
}

// A lock is a row like any other, so one taken inside a group shares the group's fate. After a
// rollback the caller must not count on a lock it was told it had.
TEST_F(PgSessions, ALockRowRolledBackWithItsGroupIsNoLockAndTheSessionLives) {
  auto a = OpenSession("ann"), b = OpenSession("bob");
  ASSERT_TRUE(a->db->BeginGroup());
  ASSERT_EQ(store::lockRecord(*a->db, a->me, a->session, 4, kHour), LockResult::Taken);
  a->db->RollbackGroup();
  EXPECT_EQ(store::lockRecord(*b->db, b->me, b->session, 4, kHour), LockResult::Taken);
  EXPECT_EQ(store::lockRecord(*a->db, a->me, a->session, 4, kHour), LockResult::Held);
  // Both sessions were opened before the group began, so the rollback takes back the lock row but
  // leaves ann's session alone.
  int32_t live = 0;
  ASSERT_TRUE(store::liveSessionCount(*b->db, b->me, live));
  EXPECT_EQ(live, 2);
}

TEST_F(PgSessions, MaintenanceReadsTheServersOwnStorage) {
  auto a = OpenSession("ann");
  store::Db& db = *a->db;
  // The image-annotation table, in key order.
  ASSERT_TRUE(store::iaPut(db, "b.png", "notes/b.xml")) << Error(*a);
  ASSERT_TRUE(store::iaPut(db, "a.png", "a.xml"));
  // A second put under the same key replaces the path: the lookup gives b2.xml, and the walk below
  // meets b.png once.
  ASSERT_TRUE(store::iaPut(db, "b.png", "b2.xml"));
  std::string path;
  bool found = false;
  ASSERT_TRUE(store::iaLookup(db, "b.png", path, found));
  EXPECT_TRUE(found);
  EXPECT_EQ(path, "b2.xml");
  std::vector<std::string> keys;
  ASSERT_TRUE(store::iaEach(db, [&](std::string_view k, std::string_view) {
    keys.emplace_back(k);
    return true;
  }));
  EXPECT_EQ(keys, (std::vector<std::string>{"a.png", "b.png"}));
  ASSERT_TRUE(store::iaDelete(db, "a.png"));
  int64_t count = 0;
  ASSERT_TRUE(store::iaCount(db, count));
  EXPECT_EQ(count, 1);
  ASSERT_TRUE(store::iaClear(db));
  // A missing key is not an error: the call returns true and only `found` says there was nothing.
  ASSERT_TRUE(store::iaLookup(db, "b.png", path, found));
  EXPECT_FALSE(found);

  // The outside tools' field table, made again each time.
  ASSERT_TRUE(store::writeFieldParameters(db, {{1, "Title", 1, 2, 3, "T"}, {2, "Na'me;", 4, 5, 6, ""}}))
      << Error(*a);
  ASSERT_TRUE(store::writeFieldParameters(db, {{2, "Na'me;", 4, 5, 6, "x"}}));
  Session tb(cluster().conninfo(database_));
  // Field number, name and definition run together, joined by commas between rows. A single entry
  // with the new definition "x" shows that the second write replaced both rows of the first.
  EXPECT_EQ(tb.Scalar("SELECT string_agg(fno || name || definition, ',') FROM field_parameters"), "2Na'me;x");

  // The tables, each read whole and its indexes usable; their rows.
  std::vector<std::string> tables, problems;
  ASSERT_TRUE(store::tableNames(db, tables));
  EXPECT_THAT(tables, ::testing::IsSupersetOf({"sessions", "record_locks", "ia_table", "field_parameters"}));
  // Goes through the tables found on the server and not a fixed list, so a table added to the
  // schema later is checked as well.
  for (const std::string& t : tables) {
    ASSERT_TRUE(store::checkTable(db, t, problems));
    EXPECT_THAT(problems, ::testing::IsEmpty()) << t;
  }
  std::vector<store::TableRows> rows;
  ASSERT_TRUE(store::tableRowCounts(db, rows));
  const auto sessions = std::find_if(rows.begin(), rows.end(), [](const auto& t) { return t.name == "sessions"; });
  ASSERT_NE(sessions, rows.end());
  EXPECT_EQ(sessions->rows, 1);
  int64_t pageSize = 0, pages = 0, freePages = -1;
  ASSERT_TRUE(store::pageCounts(db, pageSize, pages, freePages));
  // PostgreSQL's usual block size; a server built with another one would give a different number
  // here.
  EXPECT_EQ(pageSize, 8192);
  EXPECT_GT(pages, 100) << "the database's whole size";
  EXPECT_EQ(freePages, 0);
  ASSERT_TRUE(store::rebuildSqlIndexes(db)) << Error(*a);
  EXPECT_TRUE(store::checkpoint(db));

  // A copy into a local file has no meaning for a server textbase.
  EXPECT_FALSE(store::onlineCopy(db, dir_.file("copy.cba")));
  EXPECT_THAT(Error(*a), HasSubstr("a textbase on a server is copied into a database on a server"));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("copy.cba")));
}

TEST_F(PgSessions, MaintenanceReadsTheRecordsAndIndexTablesOnTheServer) {
  auto a = OpenSession("ann");
  store::Db& db = *a->db;
  int32_t r1 = 0, r2 = 0;
  ASSERT_TRUE(store::newRecord(db, 0, 1000, r1)) << Error(*a);
  ASSERT_TRUE(store::newRecord(db, RS_PENDING, 2000, r2));
  // The length of 13 is given because the value holds a zero byte, where a plain string would end.
  // The literal is split after \x1F since the nines are hex digits and would be read as part of
  // the escape.
  const std::string odd("1,234\x1F" "99999\0x", 13);
  ASSERT_TRUE(store::addValues(db, r1, {{1, "Title one"}, {3, odd}}));
  ASSERT_TRUE(store::addValues(db, r2, {{3, "No. 77"}}));
  ASSERT_TRUE(store::termAdd(db, 3, r1, 0, "k1", "f1", "1,234"));
  ASSERT_TRUE(store::termAdd(db, 3, r2, 0, "k0", "f0", "No. 77"));
  // Added as beta, then alpha, so that the two ways of reading the list differ: wordListWords
  // gives them by alphabet, wordListInOrder gives beta first.
  ASSERT_TRUE(store::wordListAdd(db, 5, "beta", "a"));
  ASSERT_TRUE(store::wordListAdd(db, 5, "alpha", "b"));
  Session tb(cluster().conninfo(database_));
  // These rows are written by plain SQL, past the store. Record 99 does not exist, which makes its
  // pending update a stray one. Inside the $$ quotes, it''s is the tsvector spelling of the word
  // it's.
  ASSERT_TRUE(tb.Exec("INSERT INTO words VALUES (" + std::to_string(r1) + ", $$'1:two':1 '1:it''s':2$$), (" +
                      std::to_string(r2) + ", $$'1:two':1$$);"
                      "INSERT INTO pending_updates (recno, op) VALUES (" + std::to_string(r2) + ", 1), (99, 1);"
                      "INSERT INTO lists VALUES (2, 1, '\\x61', '\\x61', '\\x61', 1), (2, 2, '\\x62', '\\x62', '\\x62', 2)"));

  uint32_t highest = 0;
  ASSERT_TRUE(store::highestStoredNumber(db, 3, highest)) << Error(*a);
  // From the value "1,234", \x1F, "99999..." only the part before the separator byte counts, and
  // its comma is skipped: 1234. Record r2 gives 77, so the highest is 1234 and not 99999.
  EXPECT_EQ(highest, 1234u) << "the first entry's digits, separators passed over";
  std::vector<uint16_t> fields;
  ASSERT_TRUE(store::valueFields(db, fields));
  EXPECT_EQ(fields, (std::vector<uint16_t>{1, 3}));
  std::vector<std::pair<int32_t, std::string>> values;
  ASSERT_TRUE(store::valuesOfField(db, 3, [&](int32_t recno, std::string_view data) {
    values.emplace_back(recno, data);
    return true;
  }));
  EXPECT_EQ(values, (std::vector<std::pair<int32_t, std::string>>{{r1, odd}, {r2, "No. 77"}}));
  ASSERT_TRUE(store::termFields(db, fields));
  EXPECT_EQ(fields, (std::vector<uint16_t>{3}));
  ASSERT_TRUE(store::wordListFields(db, fields));
  EXPECT_EQ(fields, (std::vector<uint16_t>{5}));
  int64_t keys = 0, folds = 0;
  ASSERT_TRUE(store::termTableCounts(db, 3, keys, folds));
  EXPECT_EQ(keys, 2);
  EXPECT_EQ(folds, 2);
  std::vector<std::string> words;
  ASSERT_TRUE(store::wordListWords(db, 5, words));
  EXPECT_EQ(words, (std::vector<std::string>{"alpha", "beta"}));
  ASSERT_TRUE(store::wordListInOrder(db, 5, words));
  EXPECT_EQ(words, (std::vector<std::string>{"beta", "alpha"}));
  std::vector<std::string> listing;
  // Rows come by fold, so f0 of the second record precedes f1 of the first. The data is the
  // record's stored value and not the text given to termAdd: its sixth byte is the \x1F, which
  // only the stored value has.
  ASSERT_TRUE(store::termListing(db, 3, [&](std::string_view fold, int32_t recno, uint32_t, std::string_view data) {
    listing.push_back(std::string(fold) + " " + std::to_string(recno) + " " + std::string(data.substr(0, 6)));
  }));
  EXPECT_EQ(listing, (std::vector<std::string>{"f0 " + std::to_string(r2) + " No. 77",
                                               "f1 " + std::to_string(r1) + " 1,234\x1F"}));

  std::vector<std::pair<int32_t, uint8_t>> statuses;
  ASSERT_TRUE(store::eachRecordStatus(db, [&](int32_t recno, uint8_t status) {
    statuses.emplace_back(recno, status);
    return true;
  }));
  EXPECT_EQ(statuses, (std::vector<std::pair<int32_t, uint8_t>>{{r1, 0}, {r2, RS_PENDING}}));
  store::RecordRow row;
  bool found = false;
  ASSERT_TRUE(store::recordRow(db, r2, row, found));
  EXPECT_TRUE(found);
  EXPECT_EQ(row.status, RS_PENDING);
  std::vector<std::pair<int64_t, int32_t>> stray;
  ASSERT_TRUE(store::strayPendingUpdates(db, stray));
  // Only the update for record 99 is stray, as r2 has a record. The first half of the pair is the
  // row's own id, which is what the removal takes.
  ASSERT_EQ(stray.size(), 1u);
  EXPECT_EQ(stray[0].second, 99);
  ASSERT_TRUE(store::removePendingUpdates(db, {stray[0].first}));
  ASSERT_TRUE(store::strayPendingUpdates(db, stray));
  EXPECT_TRUE(stray.empty());

  std::map<std::string, int64_t> tokens;
  ASSERT_TRUE(store::wordTokenCounts(db, [&](std::string_view token, int64_t docs) {
    tokens[std::string(token)] = docs;
    return true;
  })) << Error(*a);
  // Counts are of records: 1:two is in both and gives 2, 1:it's in one. The tokens come back
  // without the quoting used to write them.
  EXPECT_EQ(tokens, (std::map<std::string, int64_t>{{"1:it's", 1}, {"1:two", 2}}));
  std::vector<int64_t> recnos;
  ASSERT_TRUE(store::wordTokenRecords(db, "1:it's", recnos)) << Error(*a);
  EXPECT_EQ(recnos, (std::vector<int64_t>{r1}));
  ASSERT_TRUE(store::wordTokenRecords(db, "1:two", recnos));
  EXPECT_EQ(recnos, (std::vector<int64_t>{r1, r2}));
  EXPECT_TRUE(store::wordVocabularyDone(db));

  std::vector<std::pair<uint16_t, int>> kinds;
  ASSERT_TRUE(store::listKinds(db, kinds));
  EXPECT_EQ(kinds, (std::vector<std::pair<uint16_t, int>>{{2, 1}, {2, 2}}));
  int version = 0;
  ASSERT_TRUE(store::schemaVersion(db, version));
  // Compared with what the table itself says, so a new schema version does not break the test.
  EXPECT_EQ(version, std::stoi(tb.Scalar("SELECT version FROM textbase_schema")));
  int32_t next = 0;
  ASSERT_TRUE(store::nextObjectId(db, next)) << Error(*a);
  // With no objects yet the first number is 1; after the two inserts below, which take 1 and 2, it
  // is 3.
  EXPECT_EQ(next, 1);
  ASSERT_TRUE(tb.Exec("INSERT INTO objects (kind, name, fold_name, info, data) VALUES "
                      "(4, 'Bee', 'bee', '\\x01', '\\x00ff'), (4, 'Ant', 'ant', '\\x02', '')"));
  ASSERT_TRUE(store::nextObjectId(db, next));
  EXPECT_EQ(next, 3);
  std::vector<std::string> objects;
  ASSERT_TRUE(store::eachObjectOfKind(db, 4, [&](int64_t id, std::string_view info, std::string_view data) {
    objects.push_back(std::to_string(id) + ":" + std::string(info) + ":" + std::string(data));
    return true;
  }));
  // Ant comes first although its id is the higher one, so the walk goes by name and not by id. The
  // second string needs its length of 6, as its data starts with a zero byte.
  EXPECT_EQ(objects, (std::vector<std::string>{"2:\x02:", std::string("1:\x01:\0\xff", 6)}));
  ASSERT_TRUE(store::eachObject(db, [&](int kind, std::string_view name, std::string_view, std::string_view) {
    objects.push_back(std::to_string(kind) + std::string(name));
    return true;
  }));
  EXPECT_EQ(objects.back(), "4Bee");
}

TEST_F(PgSessions, TheCheckReadsEveryValueInRecordOrderAndEachTermTableWhole) {
  auto a = OpenSession("ann");
  store::Db& db = *a->db;
  // More records than one batch of the walk holds, two values each, and a
  // value whose record row is missing.
  Session tb(cluster().conninfo(database_));
  // 4500 records with two values each make 9000 values. Each holds its own address as text, such
  // as "7.2" for record 7, field 2, so a value handed over with the wrong record or field is
  // noticed.
  ASSERT_TRUE(tb.Exec("INSERT INTO record_values (recno, vals) SELECT g, ARRAY[convert_to(g || '.1', 'UTF8'), "
                      "convert_to(g || '.2', 'UTF8')] FROM generate_series(1, 4500) g"));
  std::vector<std::pair<int32_t, uint16_t>> seen;
  bool valuesRight = true;
  ASSERT_TRUE(store::eachStoredValue(db, [&](int32_t recno, uint16_t fno, std::string_view data) {
    seen.emplace_back(recno, fno);
    valuesRight = valuesRight && data == std::to_string(recno) + "." + std::to_string(fno);
    return true;
  })) << Error(*a);
  EXPECT_TRUE(valuesRight);
  ASSERT_EQ(seen.size(), 9000u);
  // Position i stands for record i / 2 + 1 and field i % 2 + 1: 0 is (1, 1), 3 is (2, 2) and 8999
  // is (4500, 2). A record lost, repeated or out of order where two batches meet shifts the pairs
  // from there on.
  for (size_t i = 0; i < seen.size(); ++i)
    ASSERT_EQ(seen[i], std::make_pair(static_cast<int32_t>(i / 2 + 1), static_cast<uint16_t>(i % 2 + 1))) << i;
  size_t stoppedAfter = 0;
  // The callback returns false on its third call, and the walk must end there without a fourth.
  // Stopping early is no failure, so the walk still returns true.
  ASSERT_TRUE(store::eachStoredValue(db, [&](int32_t, uint16_t, std::string_view) { return ++stoppedAfter < 3; }));
  EXPECT_EQ(stoppedAfter, 3u);

  ASSERT_TRUE(store::termAdd(db, 3, 7, 0, "k7", "f7", "seven"));
  ASSERT_TRUE(store::termAdd(db, 3, 9, 2, "k9", "f9", "nine"));
  // A row of field 4, which must not turn up when the table of field 3 is read.
  ASSERT_TRUE(store::termAdd(db, 4, 9, 0, "other", "other", "other"));
  for (const bool folds : {false, true}) {
    // A set, so the test does not depend on the order of the rows; the entry number, 2 for record
    // 9, has to come through with the key.
    std::set<std::string> rows;
    ASSERT_TRUE(store::termTableRows(db, 3, folds, [&](int32_t recno, uint32_t entry, std::string_view key) {
      rows.insert(std::to_string(recno) + "/" + std::to_string(entry) + " " + std::string(key));
    })) << Error(*a);
    const std::set<std::string> want = folds ? std::set<std::string>{"7/0 f7", "9/2 f9"} : std::set<std::string>{"7/0 k7", "9/2 k9"};
    EXPECT_EQ(rows, want);
  }
}


TEST_F(PgSessions, ExclusiveOpensAtTheSameMomentLetOneIn) {
  constexpr int kClients = 6;
  std::vector<std::unique_ptr<Client>> clients;
  // The connections are made beforehand, so that the threads compete over opening the session and
  // not over connecting.
  for (int i = 0; i < kClients; ++i) clients.push_back(Open("user" + std::to_string(i)));
  for (int round = 0; round < 5; ++round) {
    std::vector<LockResult> results(kClients);
    std::vector<std::thread> threads;
    // Each thread counts itself in and waits until all six have, so the calls start as close
    // together as possible and not in the order the threads were made.
    std::atomic<int> ready{0};
    for (int i = 0; i < kClients; ++i)
      threads.emplace_back([&, i] {
        ready.fetch_add(1);
        while (ready.load() < kClients) std::this_thread::yield();
        int sem = 0;
        // Each thread uses its own client and writes its own element of `results`, so the threads
        // need no lock between them; the results are read only after the joins.
        results[i] = store::openSession(*clients[i]->db, clients[i]->me, true, 0, clients[i]->session, sem);
      });
    for (auto& t : threads) t.join();
    int taken = 0;
    for (int i = 0; i < kClients; ++i) {
      // The losers may get any refusal, depending on how far the winner was, but not Failed: a
      // conflict between simultaneous opens must not surface as an error.
      EXPECT_NE(results[i], LockResult::Failed) << Error(*clients[i]);
      if (results[i] != LockResult::Taken) continue;
      ++taken;
      // The winner has to leave, or its exclusive session would keep all six out in the next
      // round.
      ASSERT_TRUE(store::closeSession(*clients[i]->db, clients[i]->session));
    }
    // Exactly one: two would break exclusiveness, and none would mean that the clients had shut
    // each other out.
    EXPECT_EQ(taken, 1) << "round " << round;
  }
}

TEST_F(PgSessions, ClientsLockingOneRecordAtTheSameMomentGetItOnce) {
  constexpr int kClients = 6;
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < kClients; ++i) clients.push_back(OpenSession("user" + std::to_string(i)));
  // A fresh record each round, so the hour-long locks of earlier rounds can stay and nothing has
  // to be released.
  for (int32_t recno = 40; recno < 45; ++recno) {
    std::vector<LockResult> results(kClients);
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int i = 0; i < kClients; ++i)
      threads.emplace_back([&, i] {
        ready.fetch_add(1);
        while (ready.load() < kClients) std::this_thread::yield();
        results[i] = store::lockRecord(*clients[i]->db, clients[i]->me, clients[i]->session, recno, kHour);
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::count(results.begin(), results.end(), LockResult::Taken), 1) << "record " << recno;
    // One Taken and five Held account for all six clients, so none of them failed or got some
    // other answer.
    EXPECT_EQ(std::count(results.begin(), results.end(), LockResult::Held), kClients - 1) << "record " << recno;
  }
}
