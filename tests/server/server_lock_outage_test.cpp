// A record held in the edit window of a server textbase while the server
// ends the holder's connection, or restarts: another user of the record
// is refused throughout, and the holder saves as if nothing had happened.
// A holder away longer than the lock interval finds the record taken, is
// told so in the edit window, and its save asks before going over the
// other's. Beneath the window, the engine's renewals race another
// client's attempts while the server ends the holder's connections.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/window_kinds.h"
#include "editing/editing_view_helper.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/values.h"
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/session_store.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/edit_box.h"
#include "tests/engine/textbase_fixture.h"
#include "tests/server/server_app_fixture.h"
#include "textbase/query/view_report_options_dlg.h"

namespace {

using serverapp::ServerTextbases;
using testing_support::Session;
using testing_support::TextbaseFixture;

// The lock interval of both users: the edit window renews at half of it,
// and a session whose connection is gone holds its locks this long.
constexpr uint32_t kInterval = 8000;

class ServerLockThroughOutage : public ServerTextbases {
 protected:
  void SetUp() override {
    ServerTextbases::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string why;
    ASSERT_TRUE(own.start(why)) << why;
    databaseId = MakeOnServer("served", own.conninfo());
    ASSERT_GT(databaseId, 0);
    app.Context().engineOptions.lockInterval = kInterval;
    doc = Open("served");
    ASSERT_NE(doc, nullptr) << ::testing::PrintToString(Boxes());
    for (const char* title : {"Black cats", "Sea dogs"})
      ASSERT_GT(TextbaseFixture::Write(*doc->GetDBCtx(), {{"Title", title}}), 0);
    // The program opens on no window and no set (the fixture's options):
    // the records are found, as the user finds them, before one is edited.
    Options().AutoReportOpt = RESULTS_DISPLAY;
    doc->OnFindAllRecords();
    Pump();
    const auto* set = doc->GetCurrentSet();
    ASSERT_TRUE(set && set->getRecSet());
    ASSERT_EQ(set->getRecSet()->Recnos(), (std::vector<int32_t>{1, 2}));
    // Ann, another user of the textbase; her connections are not the
    // holder's.
    const std::set<std::string> before = Backends();
    ann = tb.NewUser("ann");
    ann->engineOptions.lockInterval = kInterval;
    ASSERT_EQ(tb.Open(other, 0, "served", {}, ann.get()), ST_OK) << TextbaseFixture::ErrorText(*ann, &other);
    for (const std::string& pid : Backends())
      if (!before.count(pid)) anns.insert(pid);
    ASSERT_FALSE(anns.empty());
  }
  void TearDown() override {
    if (ann) dbCloseTextbase(other);
    if (doc && Alive(doc)) {
      if (CEditingViewHelper* edit = Edit()) edit->DiscardChanges();
      doc->OnFileClose();
    }
    ServerTextbases::TearDown();
  }

  // The backends of the textbase's database, by pid.
  std::set<std::string> Backends() {
    Session admin(own.conninfo());
    std::set<std::string> pids;
    const std::string all = admin.Scalar(
        "SELECT string_agg(pid::text, ',') FROM pg_stat_activity WHERE datname = (SELECT datname FROM "
        "pg_database WHERE oid = $1) AND pid <> pg_backend_pid()",
        std::to_string(databaseId).c_str());
    for (size_t at = 0; at < all.size();) {
      const size_t comma = std::min(all.find(',', at), all.size());
      pids.insert(all.substr(at, comma - at));
      at = comma + 1;
    }
    return pids;
  }
  // The server ends the holder's connections (Ann's stay).
  void EndHolder() {
    Session admin(own.conninfo());
    for (const std::string& pid : Backends())
      if (!anns.count(pid)) admin.Scalar("SELECT pg_terminate_backend($1::int4)", pid.c_str());
  }
  CDBHeader& Header() { return *doc->GetDBCtx()->engPrimaryDBh(); }
  CFVDatabase& Anns() { return other.engPrimaryDBh()->Database(); }
  CEditingViewHelper* Edit() const {
    return doc ? dynamic_cast<CEditingViewHelper*>(doc->EditWindowOfKind(KIND_EDIT)) : nullptr;
  }
  CEditBox* TitleBox(CEditingViewHelper& edit) {
    const uint16_t title = Header().FldNameToFldNo("Title");
    for (const auto& box : edit.Context().recordBoxes.Boxes())
      if (!box->IsDeleted() && box->GetEditFieldNumber() == title) return dynamic_cast<CEditBox*>(box.get());
    return nullptr;
  }
  std::string Stored() { return TextbaseFixture::Value(other, held, "Title"); }
  // The holder's program goes on for `ms` as it does when the user does
  // nothing: its timers run (the edit window's renewal among them), and
  // the main frame's connection check runs often (every 30 seconds of a
  // 300-second interval); Ann tries for the record all along and is
  // refused each time.
  void AnnRefusedFor(int64_t ms, const char* while_) {
    QElapsedTimer clock;
    clock.start();
    int tries = 0;
    for (int64_t next = 0; clock.elapsed() < ms; ++tries) {
      EXPECT_EQ(Anns().LockRecord(held), ST_LOCKED) << while_ << ", " << clock.elapsed() << " ms after";
      if (clock.elapsed() >= next) {
        doc->CheckNetworkConnection();
        next += kInterval / 10;
      }
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GT(tries, 10) << while_;
  }

  testing_support::PgCluster own;
  CFvarTNGDoc* doc = nullptr;
  std::unique_ptr<CTX> ann;
  CDBCtx other;
  std::set<std::string> anns;
  int32_t held = 1;
  int32_t databaseId = 0;
};

TEST_F(ServerLockThroughOutage, TheSecondUserIsRefusedThroughoutAndTheHolderSavesWithoutAQuestion) {
  doc->ActivateView(KIND_DISPLAY);
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  Pump();
  CEditingViewHelper* edit = Edit();
  ASSERT_NE(edit, nullptr);
  held = edit->EditRecno();
  ASSERT_GT(held, 0);
  const struct {
    const char* what;
    std::function<void()> happen;
  } outages[] = {
      {"the holder's backend ended", [this] { EndHolder(); }},
      {"the server restarted",
       [this] {
         std::string why;
         ASSERT_TRUE(own.stopServer());
         ASSERT_TRUE(own.start(why)) << why;
       }},
      {"the server stopped a while",
       [this] {
         std::string why;
         ASSERT_TRUE(own.stopServer());
         std::this_thread::sleep_for(std::chrono::milliseconds(kInterval / 4));
         ASSERT_TRUE(own.start(why)) << why;
       }},
  };
  for (const auto& outage : outages) {
    SCOPED_TRACE(outage.what);
    const size_t from = Boxes().size();
    // The window's timer has just renewed the lock (both users' programs
    // run in this process, whose own clock judges its locks' expiry).
    edit->RefreshRecordLock();
    ASSERT_NO_FATAL_FAILURE(outage.happen());
    // Refused at once and past the interval since the outage.
    AnnRefusedFor(kInterval + 1000, outage.what);
    CEditBox* title = TitleBox(*edit);
    ASSERT_NE(title, nullptr);
    const std::string mine = std::string("Cats after ") + outage.what;
    title->SetValueText(mine);
    ASSERT_EQ(doc->SaveEditedRecord(*edit, SAVE_WRITE), 0) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Stored(), mine);
    EXPECT_EQ(Boxes().size(), from) << "no question, no message: " << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Anns().LockRecord(held), ST_LOCKED);
  }
}

TEST_F(ServerLockThroughOutage, AHolderAwayLongerThanTheIntervalIsToldAndItsSaveAsks) {
  doc->ActivateView(KIND_DISPLAY);
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  Pump();
  CEditingViewHelper* edit = Edit();
  ASSERT_NE(edit, nullptr);
  held = edit->EditRecno();
  CEditBox* title = TitleBox(*edit);
  ASSERT_NE(title, nullptr);
  title->SetValueText("Mine");

  // The server restarts while the holder's program does nothing at all
  // for longer than the interval (a machine asleep): Ann watches its
  // session stand still for the interval and then takes the record.
  std::string why;
  ASSERT_TRUE(own.stopServer());
  ASSERT_TRUE(own.start(why)) << why;
  EXPECT_EQ(Anns().LockRecord(held), ST_LOCKED);
  std::this_thread::sleep_for(std::chrono::milliseconds(kInterval + 300));
  ASSERT_EQ(Anns().LockRecord(held), ST_OK) << TextbaseFixture::ErrorText(*ann, &other);

  // The holder's first connection check: told at once, in the window.
  const size_t from = Boxes().size();
  boxes.answer(IDOK);
  doc->CheckNetworkConnection();
  ASSERT_EQ(Boxes().size(), from + 1) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(Boxes().back().rfind("While the connection to the server was away, ", 0), 0u) << Boxes().back();
  EXPECT_NE(Boxes().back().find("ann"), std::string::npos) << Boxes().back();
  // Told once, however often the window asks after its lock.
  edit->RefreshRecordLock();
  EXPECT_EQ(Boxes().size(), from + 1);
  EXPECT_EQ(Anns().LockRecord(held), ST_OK) << "still Ann's alone";
  EXPECT_EQ(Header().Database().LockRecord(held), ST_LOCKED);

  // Ann writes the record and lets it go; the holder's save asks before
  // going over it, and No keeps Ann's.
  int32_t recno = held;
  CFValueList values;
  values.Initialize(other);
  ASSERT_EQ(Anns().GetRecord(held, GETREC_ALL, values), ST_OK);
  values.FindField(other.engPrimaryDBh(), Header().FldNameToFldNo("Title"))->setData("Ann's");
  ASSERT_EQ(Anns().WriteRecord(values, recno, 1, 1), ST_OK);
  ASSERT_EQ(Anns().UnlockRecord(held), ST_OK);
  edit->RefreshRecordLock();  // the window's timer: the lock is its own again
  EXPECT_EQ(Anns().LockRecord(held), ST_LOCKED);
  boxes.answer(IDNO);
  EXPECT_EQ(doc->SaveEditedRecord(*edit, SAVE_WRITE), -1);
  ASSERT_EQ(Boxes().size(), from + 2) << ::testing::PrintToString(Boxes());
  EXPECT_EQ(Boxes().back().rfind("This record was changed by ", 0), 0u) << Boxes().back();
  EXPECT_EQ(Stored(), "Ann's");
}

// The engine beneath the window: a holder renewing its lock as the edit
// window's timer does and another client trying for the record, each on a
// thread of its own, while the server ends the holder's connection again
// and again. The other is never let in, and no renewal finds the lock
// gone. The program's document and Ann stay idle and keep theirs.
TEST_F(ServerLockThroughOutage, RenewalsAcrossEndedConnectionsNeverLetASecondIn) {
  namespace store = engine::store;
  constexpr int64_t kRace = 1500;
  struct Client {
    ERRORDESC err;
    std::unique_ptr<store::Db> db;
    store::SessionOwner me;
    int64_t session = 0;
  };
  const auto open = [this](Client& c, const std::string& user, const std::string& host) {
    c.db = store::Db::Open(tb.path("served"), store::Db::Mode::ReadWrite, c.err);
    ASSERT_TRUE(c.db);
    c.db->SetLeaseMs(kRace);
    c.me = store::thisProcess(user);
    if (!host.empty()) c.me.host = host;
    int sem = 0;
    ASSERT_EQ(store::openSession(*c.db, c.me, false, 0, c.session, sem), store::LockResult::Taken);
  };
  Client a, b;
  ASSERT_NO_FATAL_FAILURE(open(b, "bob", ""));
  const std::set<std::string> spared = Backends();  // the document's, Ann's and Bob's
  ASSERT_NO_FATAL_FAILURE(open(a, "hal", "elsewhere"));
  ASSERT_EQ(store::lockRecord(*a.db, a.me, a.session, held, kRace), store::LockResult::Taken);
  std::atomic<bool> stop{false};
  std::atomic<int> renewed{0}, lost{0}, granted{0}, refused{0};
  std::thread holder([&] {
    while (!stop) {
      bool mine = false;
      if (store::refreshRecordLock(*a.db, a.session, held, kRace, mine)) ++(mine ? renewed : lost);
      else a.err.Clear();  // the connection found broken; the next call makes it again
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  std::thread other([&] {
    while (!stop) {
      const store::LockResult r = store::lockRecord(*b.db, b.me, b.session, held, kRace);
      if (r == store::LockResult::Taken) ++granted;
      if (r == store::LockResult::Held) ++refused;
      if (r == store::LockResult::Failed) b.err.Clear();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  {
    Session admin(own.conninfo());
    for (int i = 0; i < 14; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      for (const std::string& pid : Backends())
        if (!spared.count(pid)) admin.Scalar("SELECT pg_terminate_backend($1::int4)", pid.c_str());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kRace));  // the lease passes after the last end
  }
  stop = true;
  holder.join();
  other.join();
  EXPECT_EQ(granted.load(), 0);
  EXPECT_EQ(lost.load(), 0);
  EXPECT_GT(renewed.load(), 14);
  EXPECT_GT(refused.load(), 14);
  store::closeSession(*a.db, a.session);
  store::closeSession(*b.db, b.session);
}

}  // namespace
