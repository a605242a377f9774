// Dump Textbase and Load New Textbase as the user runs them: records of
// every field type dumped and loaded into a textbase made from the same
// definition come back byte for byte under their numbers.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "admin/dump_read_ahead.h"
#include "admin/textbase_creation_dlg.h"
#include "admin/textbase_dump.h"
#include "app/sql_server_dlg.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/import.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/worker.h"
#include "exchange/export_run.h"
#include "exchange/fast_load_dlg.h"
#include "platform/framework/file_dialog.h"
#include "tests/support/kill_child.h"
#include "tests/admin/maintenance_fixture.h"
#include "tests/engine/dump_load_fixture.h"

namespace maintest {
namespace {

using testing_support::TextbaseFixture;

constexpr UINT kExceptionKind = 146;

// Every field type a record stores: the engine's, with a date formula, a
// group and a link field.
const std::string kAllTypes = dumptest::AllTypesDefinition(
    {dumptest::kTitle, dumptest::kCount, dumptest::kWhen, dumptest::kTwice, "name=Later\ntype=6\nformula=[When] + 30\n",
     dumptest::kPicture, dumptest::kClass, dumptest::kCode, dumptest::kRecordId, dumptest::kAdded, dumptest::kIdent,
     dumptest::kShelf, dumptest::kBody, dumptest::kNotes, "name=Group\ntype=14\n",
     "name=Borrowed\ntype=9\nlink-textbase=books\nlink-field=1\n"});

// The engine's records, with a link and a title beyond ASCII.
const std::vector<dumptest::Record> kRecords = [] {
  std::vector<dumptest::Record> records = dumptest::kRecords;
  records[3].emplace_back("Borrowed", "Black cats");
  records[5][0].second = "Rich Übersicht ünïcödé";
  return records;
}();

class DumpLoadRoundTrip : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(tb.Create("source", kAllTypes));
    ASSERT_TRUE(tb.Create("target", kAllTypes));
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "source"), ST_OK);
    dumptest::FillSource(db, kRecords);
  }

  // Every stored value of every record, by record number.
  dumptest::StoredValues Contents(const std::string& name) {
    CDBCtx db;
    EXPECT_EQ(tb.Open(db, 0, name), ST_OK);
    return dumptest::Stored(db);
  }
};

TEST_F(DumpLoadRoundTrip, EveryTypeComesBackUnderItsNumberAndNumbersGoOn) {
  const std::string dump = tb.dir().file("all.dmp");
  EXPECT_EQ(Dump("source", dump), "The Dump Textbase operation successfully dumped 5 records to file '" + dump + "'.");
  const std::string text = testing_support::readFile(dump);
  EXPECT_NE(text.find("$record 7\r\n"), std::string::npos);
  EXPECT_NE(text.find(":::\r\nIAB 1\r\n"), std::string::npos);

  const std::string said = Load("target", dump);
  EXPECT_EQ(said.rfind("Load of '" + dump + "' complete.\n\n5 added, 0 rejected", 0), 0u) << said;
  EXPECT_EQ(WindowsOfKind(kExceptionKind), 0u);
  EXPECT_EQ(Current(), nullptr);

  const auto before = Contents("source"), after = Contents("target");
  EXPECT_EQ(after, before);
  EXPECT_EQ(after.count(2), 0u);
  EXPECT_EQ(after.count(5), 0u);
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "target"), ST_OK);
  EXPECT_EQ(db.engPrimaryDBh()->Database().IATableCount(), 2);
  // Automatic numbers go on past the highest loaded.
  const int32_t next = TextbaseFixture::Write(db, {{"Title", "After the load"}});
  EXPECT_EQ(next, 8);
  EXPECT_EQ(TextbaseFixture::Value(db, next, "Record ID"), std::to_string(std::stoi(before.at(7).at("Record ID")) + 5));
}

// The dump's read failing part way (a failing disk, made to happen on the
// reading thread through its fault hook): the records read before it are
// loaded, the error is shown, and the load says it stopped on it, not that
// it completed with a short dump.
TEST_F(DumpLoadRoundTrip, AReadErrorOfTheReadAheadStopsTheLoadAndIsShown) {
  const std::string dump = tb.dir().file("all.dmp");
  Dump("source", dump);
  const std::string text = testing_support::readFile(dump);
  const size_t at = text.find("$record 6\r\n");
  ASSERT_NE(at, std::string::npos) << text;
  // The hook counts the bytes of the lines read, which a byte-order mark is not.
  const int64_t failFrom = static_cast<int64_t>(at) - (text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  std::string failure;
  admSetDumpReadFault([&](ERRORDESC& errors, int64_t read) {
    if (read < failFrom) return false;
    errors.SetSysError(ERRT_READ, 5, dump);  // EIO
    if (failure.empty()) failure = uErrorText(app.Context(), errors);
    return true;
  });
  boxes.answer(IDOK);  // the read's error, before the load's report
  const std::string said = Load("target", dump);
  admSetDumpReadFault({});
  ASSERT_FALSE(failure.empty());
  const std::vector<std::string> boxes = Boxes();
  EXPECT_NE(std::find_if(boxes.begin(), boxes.end(),
                         [&](const std::string& box) { return box.find(failure) != std::string::npos; }),
            boxes.end())
      << "the read's error is shown: " << testing::PrintToString(boxes);
  EXPECT_EQ(said.rfind("Load of '" + dump + "' stopped after an error.\n\n3 added, 0 rejected", 0), 0u) << said;
  EXPECT_EQ(said.find("may not be whole"), std::string::npos) << said;
  std::set<int32_t> loaded;
  for (const auto& [recno, values] : Contents("target")) loaded.insert(recno);
  EXPECT_EQ(loaded, (std::set<int32_t>{1, 3, 4}));
}

TEST_F(DumpLoadRoundTrip, ARecordDeletedUnderDeferredIndexingIsLeftOutAndNamed) {
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "source"), ST_OK);
    ASSERT_EQ(db.engPrimaryDBh()->Database().DeleteRecord(3, DEL_DEFERRED), ST_OK);
  }
  const std::string dump = tb.dir().file("left-out.dmp");
  const std::string said = Dump("source", dump);
  EXPECT_EQ(said.rfind("The Dump Textbase operation successfully dumped 4 records", 0), 0u) << said;
  EXPECT_NE(said.find("\n\n1 record could not be read and was left out."), std::string::npos) << said;
  const std::string text = testing_support::readFile(dump);
  EXPECT_EQ(text.find("$record 3\r\n"), std::string::npos);
  EXPECT_NE(text.find("$record 4\r\n"), std::string::npos);
  EXPECT_NE(text.find("$end 4\r\n"), std::string::npos);
}

TEST_F(DumpLoadRoundTrip, TheAnnotationPartFollowsOnlyKeysOfACompletePass) {
  // No keys: no ":::".
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "source"), ST_OK);
    ASSERT_EQ(db.engPrimaryDBh()->Database().IATableClear(), ST_OK);
  }
  const std::string dump = tb.dir().file("records.dmp");
  Dump("source", dump);
  std::string text = testing_support::readFile(dump);
  EXPECT_EQ(text.find(":::"), std::string::npos);
  EXPECT_NE(text.find("$record 7\r\n"), std::string::npos);
  // An empty textbase: no records and no ":::".
  ASSERT_TRUE(tb.Create("empty", kAllTypes));
  const std::string empty = tb.dir().file("empty.dmp");
  EXPECT_EQ(Dump("empty", empty), "The Dump Textbase operation successfully dumped 0 records to file '" + empty + "'.");
  text = testing_support::readFile(empty);
  EXPECT_EQ(text.find("$record"), std::string::npos);
  EXPECT_EQ(text.find(":::"), std::string::npos);
  EXPECT_TRUE(text.ends_with("$end 0\r\n")) << text;
}

TEST_F(DumpLoadRoundTrip, AStoppedDumpSaysSoAndWritesNoKeys) {
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "source"), ST_OK);
    CFVDatabase& data = db.engPrimaryDBh()->Database();
    ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
    for (int i = 0; i < 4000; ++i) TextbaseFixture::Write(db, {{"Title", "Filler " + std::to_string(i)}});
    ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  }
  const std::string dump = tb.dir().file("stopped.dmp");
  boxes.answer(IDYES);  // "Stop processing?"
  const std::string said = Dump("source", dump, [this](CDumpTBStatus& status) {
    platform::Press(status, IDC_STATUS_STOP);
    PumpUntil([&] { return !status.IsWindowVisible(); });
  });
  EXPECT_EQ(said.rfind("The Dump Textbase operation was stopped after dumping ", 0), 0u) << said;
  // With no earlier file of its name the part is kept, and said not to be whole.
  EXPECT_NE(said.find("to file '" + dump + "'. The dump is not whole: it has no end line"), std::string::npos) << said;
  const std::string text = testing_support::readFile(dump);
  EXPECT_EQ(text.find(":::"), std::string::npos);
  EXPECT_EQ(text.find("$end"), std::string::npos);  // not whole: its load will say so
  EXPECT_EQ(text.find("$record 4005\r\n"), std::string::npos);
}

TEST_F(DumpLoadRoundTrip, RejectedRecordsGoToTheExceptionWindow) {
  const std::string dump = tb.dir().file("odd.dmp");
  Dump("source", dump);
  // A field the target does not have.
  std::string text = testing_support::readFile(dump);
  const size_t at = text.find("$record 3\r\n");
  ASSERT_NE(at, std::string::npos);
  text.insert(at + 11, "Nonesuch=value\r\n");
  testing_support::writeFile(dump, text);
  const std::string said = Load("target", dump);
  EXPECT_NE(said.find("4 added, 1 rejected"), std::string::npos) << said;
  EXPECT_NE(said.find("See your exception file"), std::string::npos) << said;
  ASSERT_EQ(WindowsOfKind(kExceptionKind), 1u);
  EXPECT_NE(TextOfKind(kExceptionKind).find("'Nonesuch' is not a field of this textbase"), std::string::npos)
      << TextOfKind(kExceptionKind);
}

// A load stopped part way, its dump read ahead of its writes: the records
// it counts as added are in the textbase, each whole and under its number,
// and no others; the reader, held at its full queue, ends with the run.
TEST_F(DumpLoadRoundTrip, ALoadStoppedPartWayHoldsWhatItCountsAndNoMore) {
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "source"), ST_OK);
    CFVDatabase& data = db.engPrimaryDBh()->Database();
    ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
    for (int i = 0; i < 3000; ++i)
      TextbaseFixture::Write(db, {{"Title", "Volume " + std::to_string(i)}, {"Notes", std::string(300, 'n')}});
    ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  }
  const std::string dump = tb.dir().file("many.dmp");
  Dump("source", dump);
  uint32_t added = 0;
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, OPENF_EXCLUSIVE, "target", {}, nullptr, 4), ST_OK);
    IMPDESC desc;
    desc.Init(db, 0, 1);
    desc.importFile = dump;
    desc.exceptionFile = tb.dir().file("target.x00");
    desc.maxBufferedRecords = 100;
    tagTFILE* file = tFileOpen(tb.ctx(), dump, 4);
    ASSERT_NE(file, nullptr);
    std::atomic<int32_t> complete{-1};
    std::thread worker([&] { admLoadWorker(&db, &desc, file, &complete); });
    // Stopped once its first group is in, with most of the dump to come.
    while (desc.added.load() == 0 && complete.load() < 0) std::this_thread::yield();
    desc.status.state.store(WS_STOP);
    worker.join();
    tclose(file);
    EXPECT_EQ(complete.load(), 0);
    added = desc.added.load();
  }
  const dumptest::StoredValues source = Contents("source"), loaded = Contents("target");
  EXPECT_GE(added, 100u);
  EXPECT_LT(added, source.size());
  ASSERT_EQ(loaded.size(), added);
  auto from = source.begin();
  for (const auto& [recno, values] : loaded) {
    ASSERT_EQ(recno, from->first);
    EXPECT_EQ(values, from->second) << "record " << recno;
    ++from;
  }
}

// Load New Textbase as a new user meets it: the first question says what
// it asks for, a dump picked first is taken as the dump, and a textbase
// that does not exist yet is offered to be made with File > New (a dump
// holds the records, not the structure of their fields).
class LoadNewTextbase : public DumpLoadRoundTrip {
 protected:
  // The next file dialog chooses `path`, and its title is kept.
  void ChooseNoting(const std::string& path) {
    files.answer<CFileDialog>([this, path](CFileDialog& dlg) {
      titles.push_back(dlg.m_ofn.title.toStdString());
      dlg.SetChosenFiles({QString::fromStdString(path)});
      return IDOK;
    });
  }
  std::vector<std::string> titles;
};

TEST_F(LoadNewTextbase, ADumpPickedFirstIsTheDumpAndTheTextbaseIsAskedNext) {
  const std::string dump = tb.dir().file("all.dmp");
  Dump("source", dump);
  ChooseNoting(dump);
  ChooseNoting(tb.path("target"));
  dialogs.then<CAskFastLoadOptDlg>([](CAskFastLoadOptDlg& dlg) { platform::Press(dlg, IDOK); });
  WaitFor<CReloadTBStatus>();
  boxes.answer(IDOK);
  Run(32844);
  EXPECT_EQ(files.pending(), 0u);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0], "Load New Textbase: Choose or Name the Textbase to Load Into, or Pick the Dump");
  EXPECT_EQ(titles[1], titles[0]);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back().rfind("Load of '" + dump + "' complete.\n\n5 added, 0 rejected", 0), 0u) << Boxes().back();
  EXPECT_EQ(Contents("target"), Contents("source"));
}

// Load's question of the textbase, then File > New on the name given: one
// file dialog in all, the name not asked for again. The dialogs are
// counted from the command on (the responder lists every dialog of the
// test, a dump's made before included).
TEST_F(LoadNewTextbase, ANameNotMadeYetIsOfferedToFileNewAndNothingElseHappens) {
  const std::string fresh = tb.dir().file("fresh.cba");
  ChooseNoting(fresh);
  boxes.answer(IDYES);  // make it with File > New
  // File > New goes on with the name: where it goes, then the source of
  // its structure, which is left.
  std::string making;
  dialogs.then<CSQLServerDlg>([](CSQLServerDlg& dlg) { platform::Press(dlg, IDOK); });
  dialogs.then<AskDBStrucSourceDlg>([this, &making](AskDBStrucSourceDlg& dlg) {
    if (CFvarTNGDoc* doc = Current()) making = doc->GetPathName().toStdString();
    platform::Press(dlg, IDCANCEL);
  });
  const size_t before = files.shown().size();
  Run(32844);
  EXPECT_EQ(files.pending(), 0u);
  EXPECT_EQ(dialogs.pending(), 0u);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().back().find("'" + fresh + "' does not exist"), std::string::npos) << Boxes().back();
  EXPECT_NE(Boxes().back().find("File > New"), std::string::npos) << Boxes().back();
  // Load asked once for the textbase; File > New took that name.
  EXPECT_EQ(files.shown().size() - before, 1u);
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "Load New Textbase: Choose or Name the Textbase to Load Into, or Pick the Dump");
  EXPECT_EQ(making, fresh);
  EXPECT_FALSE(std::filesystem::exists(fresh));
  EXPECT_EQ(Current(), nullptr);
}

// Load into a name not made yet, its structure copied from the dump's
// textbase: what is said is the question of File > New and the load's
// result. The new textbase is not opened for use on the way, so nothing
// offers to enter its first records (the load is what fills it).
TEST_F(LoadNewTextbase, ATextbaseMadeForTheLoadIsLoadedWithoutSayingItWillBeEdited) {
  const std::string dump = tb.dir().file("all.dmp");
  Dump("source", dump);
  Options().EmptyTBNotify = 1;  // an empty textbase opened for use says so
  const std::string fresh = tb.path("fresh");
  ChooseNoting(fresh);
  dialogs.then<CSQLServerDlg>([](CSQLServerDlg& dlg) { platform::Press(dlg, IDOK); });
  dialogs.then<AskDBStrucSourceDlg>([](AskDBStrucSourceDlg& dlg) {
    platform::Press(dlg, AskDBStrucSourceDlg::IDC_COPY);
    platform::Press(dlg, IDOK);
  });
  ChooseNoting(tb.path("source"));
  ChooseNoting(dump);
  dialogs.then<CAskFastLoadOptDlg>([](CAskFastLoadOptDlg& dlg) { platform::Press(dlg, IDOK); });
  WaitFor<CReloadTBStatus>();
  const size_t before = Boxes().size();
  boxes.answer(IDYES).answer(IDOK).answer(IDOK);  // the last one spare
  Run(32844);
  EXPECT_EQ(files.pending(), 0u);
  EXPECT_EQ(dialogs.pending(), 0u);
  const std::vector<std::string> all = Boxes();
  const std::vector<std::string> said(all.begin() + static_cast<long>(std::min(before, all.size())), all.end());
  ASSERT_EQ(said.size(), 2u) << (said.size() > 1 ? said[1] : std::string());
  EXPECT_EQ(said[0].rfind("The textbase '" + fresh + "' does not exist yet.", 0), 0u) << said[0];
  EXPECT_EQ(said[1].rfind("Load of '" + dump + "' complete.\n\n5 added, 0 rejected", 0), 0u) << said[1];
  EXPECT_EQ(boxes.pending(), 1u);
  EXPECT_EQ(Contents("fresh"), Contents("source"));
  Options().EmptyTBNotify = 0;
}

// Dumps and exports killed at random moments over an earlier file of the
// same name, and dumps that are not whole.
class DumpKill : public DumpLoadRoundTrip {
 protected:
  // Adds `count` records to "books" in one write batch.
  void AddBooks(int from, int count) {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "books"), ST_OK);
    CFVDatabase& data = db.engPrimaryDBh()->Database();
    ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
    for (int i = from; i < from + count; ++i)
      TextbaseFixture::Write(db, {{"Title", "Volume " + std::to_string(i)}, {"Notes", std::string(200, 'n')}});
    ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  }

  // Dump Textbase of "books" into `path` as the command writes it (its
  // file, its worker, its close), a step told for each record dumped and
  // two more around the close; in a child process killed at step `killAt`.
  // `fileLimit`, when not 0, is the largest file the child may write once
  // the textbase is open (a write past it fails, EFBIG, as on a full
  // disk). `exitCode` as runKilledAtStep gives it.
  bool DumpKilledAt(const std::string& path, int killAt, rlim_t fileLimit = 0, int* exitCode = nullptr) {
    return testing_support::runKilledAtStep(
        [&](const std::function<void()>& step) {
          CDBCtx db;
          if (tb.Open(db, OPENF_SALVAGE, "books", {}, nullptr, 3) != ST_OK) throw 1;
          if (fileLimit) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileLimit, fileLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw 4;
          }
          DUMPTBCTX run;
          run.dbctx = &db;
          run.file = admOpenDumpFile(tb.ctx(), path);
          if (!run.file) throw 2;
          std::atomic<bool> done{false};
          std::thread worker([&] {
            admDumpWorker(&run);
            done.store(true);
          });
          ReportSteps(run.status, done, step);
          worker.join();
          step();
          if (!admCloseDumpFile(run)) throw 3;
          step();
        },
        killAt, exitCode);
  }

  // A dump into `path` killed while it writes: held (paused) once it has
  // dumped some records, then killed.
  void DumpKilledWhileWriting(const std::string& path) {
    ASSERT_TRUE(testing_support::runKilledAtStep(
        [&](const std::function<void()>& step) {
          CDBCtx db;
          if (tb.Open(db, OPENF_SALVAGE, "books", {}, nullptr, 3) != ST_OK) throw 1;
          DUMPTBCTX run;
          run.dbctx = &db;
          run.file = admOpenDumpFile(tb.ctx(), path);
          if (!run.file) throw 2;
          std::atomic<bool> done{false};
          std::thread worker([&] {
            admDumpWorker(&run);
            done.store(true);
          });
          while (run.status.processed.load() < 100 && !done.load()) std::this_thread::yield();
          if (done.load()) throw 3;
          run.status.state.store(WS_PAUSED);
          step();
          ::pause();
        },
        1));
  }

  // The hidden files that writers of `target` have aside.
  static std::vector<std::string> Asides(const std::string& target) {
    const std::filesystem::path named(target);
    const std::string prefix = "." + named.filename().string() + ".tmp";
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(named.parent_path()))
      if (entry.path().filename().string().starts_with(prefix)) out.push_back(entry.path().string());
    return out;
  }

  // File > Export of every record of "books" in the tagged format into
  // `path` (its file, its loop, its close), a step for each record.
  bool ExportKilledAt(const std::string& path, int killAt) {
    return testing_support::runKilledAtStep(
        [&](const std::function<void()>& step) {
          CDBCtx db;
          if (tb.Open(db, 0, "books") != ST_OK) throw 1;
          EXPDESC run;
          run.Attach(nullptr, db);
          run.options.allRecords = 1;
          run.options.format = EXPFMT_TAGGED;
          run.options.fileName = path;
          int ran = 0;
          std::atomic<bool> done{false};
          std::thread worker([&] {
            ran = run.RunInline();
            done.store(true);
          });
          ReportSteps(run.status, done, step);
          worker.join();
          step();
          if (ran != 1 || run.errorCode) throw 2;
        },
        killAt);
  }

  // Tells a step each time the run's count moves, until it is done.
  static void ReportSteps(WORKSTATUS& status, const std::atomic<bool>& done, const std::function<void()>& step) {
    uint32_t told = 0;
    for (bool last = false; !last;) {
      last = done.load();
      const uint32_t now = status.processed.load();
      for (; told < now; ++told) step();
      if (!last) std::this_thread::yield();
    }
  }

  // Kills `run` at random steps over an earlier file of the target's name
  // each time: the file is then the earlier one byte for byte, or the
  // whole new one; and most kills fall before the end.
  void KillOverEarlier(const std::function<bool(const std::string&, int)>& run, int steps) {
    const std::string earlier = tb.dir().file("earlier.out"), whole = tb.dir().file("whole.out");
    const std::string target = tb.dir().file("target.out");
    ASSERT_FALSE(run(earlier, 1 << 30));
    AddBooks(3000, 600);
    ASSERT_FALSE(run(whole, 1 << 30));
    const std::string before = testing_support::readFile(earlier), after = testing_support::readFile(whole);
    ASSERT_FALSE(before.empty());
    ASSERT_GT(after.size(), before.size());
    std::random_device seed;
    const unsigned used = seed();
    SCOPED_TRACE("seed " + std::to_string(used));
    std::mt19937 random(used);
    std::uniform_int_distribution<int> at(1, steps + 1);
    int cut = 0;
    for (int round = 0; round < 8; ++round) {
      testing_support::writeFile(target, before);
      const int killAt = at(random);
      const bool killed = run(target, killAt);
      const std::string left = testing_support::readFile(target);
      EXPECT_TRUE(left == before || left == after)
          << "killed at step " << killAt << ": " << left.size() << " bytes, earlier " << before.size() << ", whole "
          << after.size();
      if (killed && left == before) ++cut;
    }
    EXPECT_GT(cut, 0) << "no kill fell inside the run";
  }
};

TEST_F(DumpKill, ADumpKilledAtRandomMomentsLeavesTheEarlierDumpOrTheWholeNewOne) {
  AddBooks(0, 2400);
  KillOverEarlier([this](const std::string& path, int killAt) { return DumpKilledAt(path, killAt); }, 3000);
}

TEST_F(DumpKill, AStoppedOrFailedDumpLeavesTheEarlierDumpByteForByte) {
  AddBooks(0, 2400);
  const std::string target = tb.dir().file("books.dmp");
  Dump("books", target);
  const std::string earlier = testing_support::readFile(target);
  ASSERT_NE(earlier.rfind("\r\n$end "), std::string::npos) << "the earlier dump is whole";
  AddBooks(2400, 600);

  // Stopped part way, through the command.
  boxes.answer(IDYES);  // "Stop processing?"
  const std::string said = Dump("books", target, StopAtFirstRecord);
  EXPECT_EQ(said.rfind("The Dump Textbase operation was stopped after dumping ", 0), 0u) << said;
  EXPECT_NE(said.find("so its dump was not kept: the file '" + target + "' was left as it was before the dump."),
            std::string::npos)
      << said;
  EXPECT_EQ(testing_support::readFile(target), earlier);
  EXPECT_TRUE(Asides(target).empty());

  // A write that fails part way: the dump knows it failed (its close
  // answers false) and keeps nothing.
  int exitCode = -1;
  EXPECT_FALSE(DumpKilledAt(target, 1 << 30, earlier.size() / 2, &exitCode));
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(testing_support::readFile(target), earlier);
  EXPECT_TRUE(Asides(target).empty());
}

TEST_F(DumpKill, AFailureAtTheLastMomentLeavesTheEarlierDumpAndIsToldSo) {
  AddBooks(0, 2400);
  const std::string target = tb.dir().file("books.dmp");
  Dump("books", target);
  const std::string earlier = testing_support::readFile(target);
  AddBooks(2400, 600);
  // A failure at the last moment, the new dump whole and about to take
  // the earlier one's place.
  // Only the dump's own write fails: the settings written meanwhile go on.
  tSetReplaceHookForTesting(
      [](const std::string& temp) { return temp.find(".books.dmp.tmp") == std::string::npos; });
  const size_t boxesBefore = Boxes().size();
  Dump("books", target);
  tSetReplaceHookForTesting({});
  const std::vector<std::string> after = Boxes();
  bool toldFailed = false;
  for (size_t i = boxesBefore; i < after.size(); ++i) {
    EXPECT_EQ(after[i].find("The Dump Textbase operation successfully dumped"), std::string::npos) << after[i];
    if (after[i].find(target) != std::string::npos && after[i].find("did not complete successfully") != std::string::npos)
      toldFailed = true;
  }
  EXPECT_TRUE(toldFailed) << "no message names the dump's file as not written";
  EXPECT_EQ(testing_support::readFile(target), earlier);
  EXPECT_TRUE(Asides(target).empty());
}

TEST_F(DumpKill, WhatKilledDumpsLeftAsideGoesWithTheNextDump) {
  AddBooks(0, 2400);
  const std::string target = tb.dir().file("books.dmp");
  // Each killed dump leaves its hidden file; the next removes it.
  for (int round = 0; round < 3; ++round) {
    DumpKilledWhileWriting(target);
    EXPECT_EQ(Asides(target).size(), 1u) << "round " << round;
  }
  // A file being written by a process that runs is no leftover.
  tagTFILE* writing = admOpenDumpFile(tb.ctx(), target);
  ASSERT_NE(writing, nullptr);
  const std::vector<std::string> ours = Asides(target);
  ASSERT_EQ(ours.size(), 1u);
  EXPECT_FALSE(DumpKilledAt(target, 1 << 30));
  EXPECT_EQ(Asides(target), ours);
  tdiscard(writing);
  EXPECT_TRUE(Asides(target).empty());
  EXPECT_NE(testing_support::readFile(target).rfind("\r\n$end "), std::string::npos) << "the new dump is whole";
}

TEST_F(DumpKill, AnExportKilledAtRandomMomentsLeavesTheEarlierFileOrTheWholeNewOne) {
  AddBooks(0, 2400);
  KillOverEarlier([this](const std::string& path, int killAt) { return ExportKilledAt(path, killAt); }, 3000);
}

TEST_F(DumpKill, ADumpWithoutItsEndLineOrWithAnotherCountLoadsWithAWarning) {
  const std::string dump = tb.dir().file("whole.dmp");
  Dump("source", dump);
  const std::string text = testing_support::readFile(dump);
  ASSERT_TRUE(text.ends_with("$end 5\r\n")) << text;
  const std::string cut = text.substr(0, text.size() - std::string("$end 5\r\n").size());
  // Without the annotation keys the end line follows the records.
  std::string noKeys = text;
  noKeys.erase(noKeys.find(":::\r\n"), noKeys.find("$end 5\r\n") - noKeys.find(":::\r\n"));
  struct Case {
    const char* name;
    std::string dump;
    const char* warning;  // "" none
  };
  const Case cases[] = {
      {"whole", text, ""},
      {"without its end line", cut, "the dump has no end line, so it may not be whole"},
      {"with another count", cut + "$end 9\r\n", "records its end line gives: 9; records read from it: 5"},
      {"keys left out, another count", noKeys.substr(0, noKeys.size() - 8) + "$end 4\r\n",
       "records its end line gives: 4; records read from it: 5"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "loaded" + std::to_string(++n), file = tb.dir().file(name + ".dmp");
    ASSERT_TRUE(tb.Create(name, kAllTypes));
    testing_support::writeFile(file, c.dump);
    const std::string said = Load(name, file);
    EXPECT_NE(said.find("5 added, 0 rejected"), std::string::npos) << said;
    if (*c.warning)
      EXPECT_NE(said.find(c.warning), std::string::npos) << said;
    else
      EXPECT_EQ(said.find("Warning"), std::string::npos) << said;
    EXPECT_EQ(Contents(name), Contents("source"));
  }
}

}  // namespace
}  // namespace maintest
