// Check Textbase on textbases damaged in known ways: one report line for
// each damage, a repair of what is derived, and the values left alone.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/maintenance.h"
#include "engine/records.h"
#include "engine/textfile.h"
#include "engine/src/database_state.h"
#include "engine/src/index/indexer.h"
#include "engine/src/index/words.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/schema.h"
#include "tests/engine/textbase_fixture.h"

using testing_support::readFile;
using testing_support::TextbaseFixture;

namespace {

void runCheckSql(const std::string& path, const std::string& sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  sqlite3_close(raw);
}

int64_t sqlInt(const std::string& path, const std::string& sql) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr);
  const int64_t v = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
  return v;
}

// Garbles the cells of the first page of an SQLite index of the file: the
// rows the index keeps, which SQLite can rebuild from its table.
void damageIndexPage(const std::string& path, const std::string& index) {
  const int64_t page = sqlInt(path, "SELECT rootpage FROM sqlite_schema WHERE name = '" + index + "'");
  const int64_t size = sqlInt(path, "PRAGMA page_size");
  ASSERT_GT(page, 1);
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(page * size - 400);
  const std::string garbage(300, '\x07');
  file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

// A busy disk: while it lives, SQLite's reads of files (through its system
// layer, which the engine's own file layer passes every read to) each wait
// `delayMs` once slowing is on, and `onRead` is told of each read slowed.
class SlowReads {
 public:
  using Pread = ssize_t (*)(int, void*, size_t, off_t);
  static_assert(sizeof(off_t) == 8, "pread64 takes a 64-bit offset");

  explicit SlowReads(int delayMs) {
    delay_ = delayMs;
    system_ = sqlite3_vfs_find(nullptr);
    real_ = reinterpret_cast<Pread>(system_->xGetSystemCall(system_, "pread64"));
    if (real_) system_->xSetSystemCall(system_, "pread64", reinterpret_cast<sqlite3_syscall_ptr>(&Slow));
  }
  ~SlowReads() {
    if (real_) system_->xSetSystemCall(system_, "pread64", reinterpret_cast<sqlite3_syscall_ptr>(real_));
    on_.store(false);
    onRead_ = {};
  }
  bool Installed() const { return real_ != nullptr; }
  void Start(std::function<void(int read)> onRead) {
    onRead_ = std::move(onRead);
    reads_.store(0);
    on_.store(true);
  }

 private:
  static ssize_t Slow(int fd, void* buffer, size_t bytes, off_t at) {
    if (on_.load()) {
      if (onRead_) onRead_(++reads_);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_));
    }
    return real_(fd, buffer, bytes, at);
  }

  sqlite3_vfs* system_ = nullptr;
  static inline Pread real_ = nullptr;
  static inline int delay_ = 0;
  static inline std::atomic<bool> on_{false};
  static inline std::atomic<int> reads_{0};
  static inline std::function<void(int)> onRead_;
};

struct Outcome {
  STATUS status;
  int32_t checked, problems, repairs;
  bool stopped;
  std::string report;
};

class TextbaseCheck : public ::testing::Test {
 protected:
  void SetUp() override { Make("books"); }

  void Make(const std::string& name) {
    ASSERT_TRUE(tb.Create(name));
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, name), ST_OK);
    for (int i = 1; i <= 12; ++i)
      TextbaseFixture::Write(db, {{"Title", "Title number " + std::to_string(i)},
                                  {"Author", "Writer " + std::to_string(i % 4) + "\x1FSecond Hand"},
                                  {"Year", std::to_string(1990 + i)},
                                  {"Notes", "notes about volume " + std::to_string(i) + " and quiet words"}});
  }

  Outcome Check(uint8_t mode, bool repair, int32_t stopAt = 0, const std::string& name = "books") {
    CDBCtx db;
    Outcome out{};
    out.status = tb.Open(db, 0, name, {}, nullptr, mode);
    if (out.status != ST_OK) {
      out.report = TextbaseFixture::ErrorText(tb.ctx(), &db);
      return out;
    }
    CHKTBCTX check;
    check.Initialize(db, repair ? 1 : 0, 0, 1, mode == OPENMODE_CHECK_USER_FILE);
    const std::string path = tb.dir().file("check.chk");
    check.report = tFileOpen(tb.ctx(), path, TFO_CREATE);
    txtfInitOutput(check.report, TextFileEncodingOption::eUTF8, TXTBOM_NONE);
    if (stopAt) check.status.state.store(WS_STOP);
    out.status = ckDoCheckTextbase(check);
    EXPECT_TRUE(check.status.Done());
    tclose(check.report);
    out.checked = check.recordsChecked;
    out.problems = check.problems;
    out.repairs = check.repairs;
    out.stopped = check.stopped != 0;
    out.report = readFile(path);
    return out;
  }

  TextbaseFixture tb;
};

// The suite that runs on a server textbase too (its damage is made
// through SQLite, so the rest runs on files only).
class TextbaseCheckEitherStore : public TextbaseCheck {
 protected:
  void TearDown() override { ckSetCheckLookHookForTesting({}); }

  // The looks at the state word of a whole check, phase by phase in the
  // order they came.
  std::vector<std::pair<int, int>> LooksByPhase(uint8_t mode, bool repair) {
    std::vector<std::pair<int, int>> looks;
    ckSetCheckLookHookForTesting([&](CHKTBCTX&, int phase) {
      if (looks.empty() || looks.back().first != phase) looks.emplace_back(phase, 0);
      ++looks.back().second;
    });
    const Outcome whole = Check(mode, repair);
    ckSetCheckLookHookForTesting({});
    EXPECT_FALSE(whole.stopped);
    EXPECT_EQ(whole.report.find("Check stopped"), std::string::npos) << whole.report;
    return looks;
  }

  // A check stopped at look `at` (counted from 1) of phase `phase`: it
  // ends there, with no look in any later phase, and says it stopped.
  void StopsWithinItsPhase(uint8_t mode, bool repair, int phase, int at) {
    SCOPED_TRACE("phase " + std::to_string(phase) + ", look " + std::to_string(at));
    int seen = 0, later = 0;
    ckSetCheckLookHookForTesting([&](CHKTBCTX& check, int in) {
      if (in > phase) ++later;
      if (in == phase && ++seen == at) check.status.state.store(WS_STOP);
    });
    const Outcome o = Check(mode, repair);
    ckSetCheckLookHookForTesting({});
    ASSERT_EQ(o.status, ST_OK) << o.report;
    EXPECT_EQ(seen, at) << "the check went on looking after the stop";
    EXPECT_EQ(later, 0) << "a later phase ran after the stop";
    EXPECT_TRUE(o.stopped);
    EXPECT_EQ(o.problems, 0) << o.report;
    EXPECT_EQ(o.repairs, 0) << o.report;
    const size_t said = o.report.find("Check stopped by the user.");
    EXPECT_NE(said, std::string::npos) << o.report;
    EXPECT_NE(o.report.find("Records checked: ", said), std::string::npos) << o.report;
    if (phase < CKPHASE_VALUES || (phase == CKPHASE_VALUES && at == 1)) {
      EXPECT_EQ(o.checked, 0);
    } else if (phase > CKPHASE_VALUES) {
      EXPECT_EQ(o.checked, 12);
    }
  }
};

TEST_F(TextbaseCheckEitherStore, AWholeTextbaseHasNoProblems) {
  const Outcome o = Check(OPENMODE_CHECK, false);
  ASSERT_EQ(o.status, ST_OK) << o.report;
  EXPECT_EQ(o.problems, 0) << o.report;
  EXPECT_EQ(o.repairs, 0);
  EXPECT_EQ(o.checked, 12);
  EXPECT_NE(o.report.find("Records checked: 12. Problems found: 0. Repairs made: 0."), std::string::npos) << o.report;
  // Every line ends in CR LF.
  for (size_t at = o.report.find('\n'); at != std::string::npos; at = o.report.find('\n', at + 1))
    EXPECT_EQ(o.report[at - 1], '\r');
}

// Every phase of the check, in each of its modes, is reachable for a stop,
// and a stop at its first look or at its last (after its long reads) ends
// the check in that phase with a report that says it stopped.
TEST_F(TextbaseCheckEitherStore, AStopInAnyPhaseEndsTheCheckThere) {
  struct Mode {
    const char* name;
    uint8_t mode;
    bool repair;
    std::vector<int> phases;  // the phases it must go through
  };
  const Mode modes[] = {
      {"check", OPENMODE_CHECK, false,
       {CKPHASE_FILE, CKPHASE_ELEMENTS, CKPHASE_VALUES, CKPHASE_TERMS, CKPHASE_WORDS, CKPHASE_WORD_LISTS,
        CKPHASE_COUNTS}},
      {"repairing check", OPENMODE_CHECK_REPAIR, true,
       {CKPHASE_FILE, CKPHASE_ELEMENTS, CKPHASE_VALUES, CKPHASE_TERMS, CKPHASE_WORDS, CKPHASE_WORD_LISTS,
        CKPHASE_COUNTS, CKPHASE_REPAIR}},
      {"user file", OPENMODE_CHECK_USER_FILE, false, {CKPHASE_USER_FILE}},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.name);
    const std::vector<std::pair<int, int>> looks = LooksByPhase(m.mode, m.repair);
    std::vector<int> order;
    for (const auto& [phase, count] : looks) order.push_back(phase);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()) &&
                std::adjacent_find(order.begin(), order.end()) == order.end())
        << ::testing::PrintToString(order);
    for (int phase : m.phases)
      EXPECT_NE(std::find(order.begin(), order.end(), phase), order.end()) << "phase " << phase << " never looked";
    // A server's statements are watched as time passes, so only a file's
    // looks come the same in every run.
    for (const auto& [phase, count] : looks) {
      StopsWithinItsPhase(m.mode, m.repair, phase, 1);
      if (count > 1 && !testing_support::ServerStore()) StopsWithinItsPhase(m.mode, m.repair, phase, count);
    }
  }
}

// A check beside another session that writes a record a transaction
// throughout: the check reads one state of the textbase, so the records
// written meanwhile are no problem of any phase, and real damage planted
// beside the writer is still found, and found alone.
class CheckBesideWriters : public TextbaseCheck {
 protected:
  // Writes records on its own thread, with its own context and session,
  // until it is destroyed.
  class Writer {
   public:
    explicit Writer(TextbaseFixture& tb) : user_(tb.NewUser("writer")) {
      opened_ = tb.Open(db_, 0, "books", {}, user_.get()) == ST_OK;
      if (opened_) thread_ = std::thread([this] { Run(); });
    }
    ~Writer() {
      stop_.store(true);
      if (thread_.joinable()) thread_.join();
    }
    bool Opened() const { return opened_; }
    int Written() const { return written_.load(); }
    // Waits until `more` records more than now are committed (false when
    // the writer does not get that far within seconds).
    bool WaitFor(int more) {
      const int until = written_.load() + more;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (written_.load() < until && !failed_.load()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return !failed_.load();
    }

   private:
    void Run() {
      for (int i = 1; !stop_.load(); ++i) {
        const std::string n = std::to_string(i);
        if (TextbaseFixture::Write(db_, {{"Title", "Written beside " + n},
                                         {"Author", "Writer " + n + "\x1F" "Another " + n},
                                         {"Notes", "fresh words number" + n}}) <= 0) {
          failed_.store(true);
          return;
        }
        written_.fetch_add(1);
      }
    }

    std::unique_ptr<CTX> user_;
    CDBCtx db_;
    bool opened_ = false;
    std::atomic<bool> stop_{false}, failed_{false};
    std::atomic<int> written_{0};
    std::thread thread_;
  };

  void TearDown() override { ckSetCheckLookHookForTesting({}); }

  // A check during which the writer commits records at the start of every
  // phase (and so between each two of the reads the phases compare).
  Outcome CheckWhileWriting(Writer& writer) {
    int phase = -1, phases = 0;
    bool waited = true;
    ckSetCheckLookHookForTesting([&](CHKTBCTX&, int in) {
      if (in == phase) return;
      phase = in;
      ++phases;
      waited = writer.WaitFor(2) && waited;
    });
    const Outcome o = Check(OPENMODE_CHECK, false);
    ckSetCheckLookHookForTesting({});
    EXPECT_TRUE(waited) << "the writer stopped writing";
    EXPECT_GE(phases, 7) << "the check went through too few phases";
    return o;
  }
};

TEST_F(CheckBesideWriters, RecordsWrittenMeanwhileAreNoProblems) {
  Writer writer(tb);
  ASSERT_TRUE(writer.Opened());
  ASSERT_TRUE(writer.WaitFor(3));
  const Outcome o = CheckWhileWriting(writer);
  ASSERT_EQ(o.status, ST_OK) << o.report;
  EXPECT_FALSE(o.stopped);
  EXPECT_EQ(o.problems, 0) << o.report;
  EXPECT_GE(o.checked, 15);
}

TEST_F(CheckBesideWriters, DamagePlantedBesideTheWriterIsFoundAlone) {
  Writer writer(tb);
  ASSERT_TRUE(writer.Opened());
  ASSERT_TRUE(writer.WaitFor(3));
  using testing_support::StoreRow;
  // A server keeps the counts as a row and each writer's changes to it.
  StoreRow(tb.path(), "UPDATE record_counts SET held = held + 3",
           "UPDATE record_counts SET held = held + 3 WHERE writer = 0");
  StoreRow(tb.path(), "UPDATE term_keys SET sortkey = x'01' WHERE fno = 1 AND recno = 3",
           "UPDATE term_keys SET sortkey = '\\x01'::bytea WHERE fno = 1 AND recno = 3");
  const Outcome o = CheckWhileWriting(writer);
  ASSERT_EQ(o.status, ST_OK) << o.report;
  EXPECT_EQ(o.problems, 2) << o.report;
  EXPECT_NE(o.report.find("Record 3, field Title, entry 0: filed under other keys than its text gives."),
            std::string::npos)
      << o.report;
  const size_t counts = o.report.find("Record counts: ");
  ASSERT_NE(counts, std::string::npos) << o.report;
  // Whatever the writer added, the counts kept are three more than the
  // records of the same state.
  long keptHeld = 0, keptLive = 0, held = 0, live = 0;
  ASSERT_EQ(std::sscanf(o.report.c_str() + counts,
                        "Record counts: %ld held and %ld live are kept; the records are %ld and %ld.", &keptHeld,
                        &keptLive, &held, &live),
            4)
      << o.report;
  EXPECT_EQ(keptHeld, held + 3);
  EXPECT_EQ(keptLive, live);
}

TEST_F(TextbaseCheck, EachDamageIsReportedAndDerivedDataRepaired) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path, const std::string& name)> damage;
    std::string line;     // part of the report's line for it
    bool derived;         // repaired; else reported again, and left as it is
    std::string kept = "SELECT 0";  // what is left as it is: 1 after the repair
  };
  const std::vector<Case> cases = {
      {"a term row gone",
       [](const std::string& p, const std::string&) {
         runCheckSql(
             p,
             "DELETE FROM term_keys WHERE fno = 1 AND recno = 3; DELETE FROM term_folds WHERE fno = 1 AND recno = 3;");
       },
       "Record 3, field Title, entry 0: missing from the term index.", true},
      {"a term row of no entry",
       [](const std::string& p, const std::string&) {
         runCheckSql(p, "INSERT INTO term_keys VALUES (1, x'01', 3, 5, ''); INSERT INTO term_folds VALUES (1, 'zz', 3, 5);");
       },
       "Record 3, field Title, entry 5: a term index row that no entry files.", true},
      {"a sort key changed",
       [](const std::string& p, const std::string&) { runCheckSql(p, "UPDATE term_keys SET sortkey = x'01' WHERE fno = 1 AND recno = 3;"); },
       "Record 3, field Title, entry 0: filed under other keys than its text gives.", true},
      {"a fold changed",
       [](const std::string& p, const std::string&) { runCheckSql(p, "UPDATE term_folds SET fold = 'zz' WHERE fno = 2 AND recno = 5 AND entry = 1;"); },
       "Record 5, field Author, entry 1: filed under other keys than its text gives.", true},
      {"an orphan word",
       [](const std::string& p, const std::string&) {
         runCheckSql(p, "INSERT INTO word_list (fno, word, sortkey) VALUES (4, 'zzorphan', x'7a7a');");
       },
       "Field Notes: the word list holds 'zzorphan', which no entry has.", true},
      {"a wrong count",
       [](const std::string& p, const std::string&) { runCheckSql(p, "UPDATE record_counts SET held = held + 3;"); },
       "Record counts: 15 held and 12 live are kept; the records are 12 and 12.", true},
      {"a damaged page", [](const std::string& p, const std::string&) { damageIndexPage(p, "word_order"); },
       "Textbase file, table word_list", true},
      {"a word index row of no record",
       [this](const std::string&, const std::string& name) {
         // Written through the engine's own tokenizer, past the word lists.
         CDBCtx db;
         ASSERT_EQ(tb.Open(db, 0, name), ST_OK);
         CDBHeader& h = *db.engPrimaryDBh();
         engine::store::Db& file = *h.Database().State().db;
         file.SetWordRowWatcher(nullptr);
         engine::store::Txn txn(file);
         ASSERT_TRUE(engine::store::wordAdd(file, 99, engine::wordIndexText(4, "phantom")));
         ASSERT_TRUE(txn.Commit());
         file.SetWordRowWatcher(engine::indexerOf(h));
       },
       "Record 99: the word index holds '4:phantom', which no entry of the record has.", true},
      {"a value of an unknown field",
       [](const std::string& p, const std::string&) {
         runCheckSql(p, "INSERT INTO field_values (recno, fno, data) VALUES (2, 77, 'stray');");
       },
       "Record 2: a value of field 77, which is not defined.", false,
       "SELECT count(*) FROM field_values WHERE fno = 77"},
      {"an element that does not decode",
       [](const std::string& p, const std::string&) {
         runCheckSql(p, "INSERT INTO objects (kind, name, fold_name, info, data) "
                        "VALUES (3, 'Broken set', 'broken set', zeroblob(284), x'0102');");
       },
       "Element 'Broken set' (kind 3): its contents cannot be read.", false,
       "SELECT count(*) FROM objects WHERE name = 'Broken set'"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string name = "case" + std::to_string(i);
    Make(name);
    c.damage(tb.path(name), name);
    const Outcome found = Check(OPENMODE_CHECK, false, 0, name);
    ASSERT_EQ(found.status, ST_OK) << found.report;
    EXPECT_EQ(found.problems, 1) << found.report;
    EXPECT_NE(found.report.find(c.line), std::string::npos) << found.report;

    const Outcome repaired = Check(OPENMODE_CHECK_REPAIR, true, 0, name);
    ASSERT_EQ(repaired.status, ST_OK) << repaired.report;
    EXPECT_EQ(repaired.repairs, c.derived ? 1 : 0) << repaired.report;

    const Outcome again = Check(OPENMODE_CHECK, false, 0, name);
    EXPECT_EQ(again.problems, c.derived ? 0 : 1) << again.report;
    EXPECT_EQ(sqlInt(tb.path(name), c.kept), c.derived ? 0 : 1);
    if (c.derived) {
      CDBCtx db;
      EXPECT_EQ(tb.Open(db, 0, name), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    }
  }
}

TEST_F(TextbaseCheck, TheOrdinaryOpenRefusesWhatTheCheckOpens) {
  damageIndexPage(tb.path(), "word_order");
  CDBCtx db;
  EXPECT_NE(tb.Open(db), ST_OK);
  EXPECT_NE(TextbaseFixture::ErrorText(tb.ctx(), &db).find("Check Textbase"), std::string::npos);
  const Outcome o = Check(OPENMODE_CHECK, false);
  EXPECT_EQ(o.status, ST_OK);
  EXPECT_GE(o.problems, 1);
}

TEST_F(TextbaseCheck, TheUserFileAloneLeavesTheTextbaseUnread) {
  runCheckSql(tb.path(), "UPDATE record_counts SET held = held + 3;");
  const Outcome o = Check(OPENMODE_CHECK_USER_FILE, false);
  ASSERT_EQ(o.status, ST_OK);
  EXPECT_EQ(o.problems, 0) << o.report;
  EXPECT_EQ(o.checked, 0);
}

TEST_F(TextbaseCheck, AStopStillWritesTheReport) {
  runCheckSql(tb.path(), "UPDATE record_counts SET held = held + 3;");
  const Outcome o = Check(OPENMODE_CHECK_REPAIR, true, 1);
  EXPECT_EQ(o.status, ST_OK);
  EXPECT_NE(o.report.find("Check stopped by the user."), std::string::npos) << o.report;
  EXPECT_NE(o.report.find("Repairs made: 0."), std::string::npos) << o.report;
  EXPECT_EQ(sqlInt(tb.path(), "SELECT held FROM record_counts"), 15);
}

// SQLite checks all the pages of a table in one step of its statement, with
// no look at the run's state between them: on a busy disk a big table takes
// seconds. A Stop that comes while one is read ends the check at once.
TEST_F(TextbaseCheck, AStopWhileATableIsReadEndsTheCheckWithinASecond) {
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    std::string notes;
    for (int i = 0; i < 500; ++i) notes += "page ";
    for (int i = 0; i < 150; ++i) TextbaseFixture::Write(db, {{"Title", "Long " + std::to_string(i)}, {"Notes", notes}});
  }
  constexpr int kDelayMs = 20;
  const int64_t pages = sqlInt(tb.path(), "PRAGMA page_count");
  ASSERT_GT(pages * kDelayMs, 3000) << "the file is read in well over a second";

  SlowReads disk(kDelayMs);
  ASSERT_TRUE(disk.Installed());
  std::atomic<CHKTBCTX*> running{nullptr};
  std::atomic<int> phase{0};
  int phaseAtStop = 0;
  float fileDoneAtStop = -1;
  std::chrono::steady_clock::time_point stoppedAt;
  ckSetCheckLookHookForTesting([&](CHKTBCTX& check, int in) {
    phase.store(in);
    if (in != CKPHASE_FILE || running.exchange(&check)) return;
    // A dozen reads into the phase, in the middle of a table's pages, the
    // stop is asked as the dialog asks it: by the state word alone.
    disk.Start([&](int read) {
      if (read != 12) return;
      CHKTBCTX* at = running.load();
      phaseAtStop = phase.load();
      fileDoneAtStop = at->fractionFile.load();
      stoppedAt = std::chrono::steady_clock::now();
      at->status.state.store(WS_STOP);
    });
  });
  const Outcome o = Check(OPENMODE_CHECK, false);
  const double late = std::chrono::duration<double>(std::chrono::steady_clock::now() - stoppedAt).count();
  ckSetCheckLookHookForTesting({});
  ASSERT_EQ(o.status, ST_OK) << o.report;
  ASSERT_NE(phaseAtStop, 0) << "no stop came";
  EXPECT_EQ(phaseAtStop, CKPHASE_FILE) << "the stop came while the file was read";
  EXPECT_LT(fileDoneAtStop, 1.0f);
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.problems, 0) << o.report;
  EXPECT_NE(o.report.find("Check stopped by the user."), std::string::npos) << o.report;
  EXPECT_LT(late, 1.0) << "seconds from the stop to the end of the check";
}

TEST_F(TextbaseCheck, StoreDescriptionAndSizes) {
  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK);
  CFVDatabase& data = db.engPrimaryDBh()->Database();
  const std::string info = data.getInfoStr();
  const std::string version = "Schema version: " + std::to_string(engine::store::kSchemaVersion);
  for (const char* part : {"File: ", "Owner: ", version.c_str(), "Page size: ", "Free pages: ", "  field_values: ",
                           "  records: 12 rows", "  ia_table: 0 rows"})
    EXPECT_NE(info.find(part), std::string::npos) << part << "\n" << info;
  int64_t needed = 0, available = 0;
  ASSERT_EQ(data.GetSQLSize(needed, available), ST_OK);
  EXPECT_GT(needed, 0);
  EXPECT_GT(available, 0);
  EXPECT_GE(data.GetDBSize(), needed);
}

}  // namespace
