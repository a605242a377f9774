// The files of a textbase: listed, renamed and deleted all together or not
// at all, and copied online while another session writes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/maintenance.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/textfile.h"
#include "tests/engine/textbase_fixture.h"

using testing_support::TextbaseFixture;
using testing_support::writeFile;

namespace {

namespace fs = std::filesystem;

// The names of the files in the textbase folder and the user folder.
std::set<std::string> filesIn(const TextbaseFixture& tb, const CTX& ctx) {
  // Names from both folders go into one set without their folder, so a test sees the textbase's
  // files and the user's files side by side. The .cbb definition that Create writes is left out;
  // any other leftover, such as a journal, shows up and breaks the comparison.
  std::set<std::string> out;
  for (const std::string& folder : {tb.folder(), ctx.userFilePath})
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file() && e.path().extension() != ".cbb") out.insert(e.path().filename().string());
  return out;
}

class TextbaseFileSet : public ::testing::Test {
 protected:
  // Leaves a closed textbase with five records, "Book 1" to "Book 5", plus an .ini beside it and a
  // .tbs in the user folder, so that there is a file of several kinds to move. A failing ASSERT
  // here returns from Make only; the calling test goes on.
  void Make(const std::string& name) {
    ASSERT_TRUE(tb.Create(name));
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, name), ST_OK);  // makes the user file
    for (int i = 1; i <= 5; ++i) TextbaseFixture::Write(db, {{"Title", "Book " + std::to_string(i)}});
    dbCloseTextbase(db);
    writeFile(tb.folder() + name + ".ini", "[x]\n");
    writeFile(tb.ctx().userFilePath + name + ".tbs", "[settings]\n");
  }

  // Source and target folder are the same, so a rename changes names only. Deletes pass a newName
  // too, mostly an empty one.
  TBCOPYRENAME Request(const std::string& name, const std::string& newName) {
    TBCOPYRENAME r;
    r.folder = r.newFolder = tb.folder();
    r.name = name;
    r.newName = newName;
    r.removalTries = 2;
    return r;
  }

  TextbaseFixture tb;
};

TEST_F(TextbaseFileSet, TheEnumerationListsEveryKindInOrder) {
  EnumTBFiles files;
  ASSERT_EQ(files.Initialize("books", "/data/", "/users/me/"), ST_OK);
  std::vector<int> kinds;
  int kind = 0, required = 0;
  std::string path;
  // The walk ends only on ST_END, and each step before it must be ST_OK, since both user folder
  // and textbase folder were given.
  for (STATUS st; (st = dbGetNextTBAFileName(files, kind, path, required)) != ST_END;) {
    ASSERT_EQ(st, ST_OK);
    kinds.push_back(kind);
    EXPECT_EQ(required, kind == FK_TEXTBASE ? 1 : 0);
    if (kind == FK_TEXTBASE) {
      EXPECT_EQ(path, "/data/books.cba");
    }
    if (kind == FK_USER_FILE) {
      EXPECT_EQ(path, "/users/me/books.cbu");
    }
  }
  EXPECT_EQ(kinds, tbFileKinds());
  // Without a user file directory its files are passed over.
  files.Initialize("books", "/data/");
  // Initialize is called again on the same object and has to start the walk afresh. Each
  // ST_PASSED_OVER adds 1, so the sum counts the kinds that live in the user file directory.
  int passed = 0;
  for (STATUS st; (st = dbGetNextTBAFileName(files, kind, path, required)) != ST_END;) passed += st == ST_PASSED_OVER;
  EXPECT_EQ(passed, 3);
}

TEST_F(TextbaseFileSet, RenameMovesEveryFileAndTheTextbaseOpensUnderItsNewName) {
  Make("books");
  CDBCtx db;
  db.Init(tb.ctx());
  ASSERT_EQ(db.doTextbaseRename(Request("books", "novels")), 1) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  // The user's .cbu and .tbs move along although the request never sets alsoUserFile.
  EXPECT_EQ(filesIn(tb, tb.ctx()), (std::set<std::string>{"novels.cba", "novels.ini", "novels.cbu", "novels.tbs"}));
  ASSERT_EQ(tb.Open(db, 0, "novels"), ST_OK);
  EXPECT_EQ(TextbaseFixture::Value(db, 5, "Title"), "Book 5");
}

TEST_F(TextbaseFileSet, RenameAndDeleteAreRefusedWhileAnotherSessionHasTheTextbase) {
  Make("books");
  const std::set<std::string> before = filesIn(tb, tb.ctx());
  // The second user's context is declared before the CDBCtx that uses it, so it is destroyed after
  // it.
  auto other = tb.NewUser("user-b");
  CDBCtx open;
  ASSERT_EQ(tb.Open(open, 0, "books", {}, other.get()), ST_OK);
  CDBCtx db;
  db.Init(tb.ctx());
  EXPECT_EQ(db.doTextbaseRename(Request("books", "novels")), 0);
  EXPECT_NE(TextbaseFixture::ErrorText(tb.ctx(), &db).find("open in another session"), std::string::npos);
  // Clears the error the refused rename left, so that the delete starts without one pending.
  uResetError(tb.ctx(), &db);
  EXPECT_EQ(db.doTextbaseDelete(Request("books", "")), 0);
  // The listing before was taken with no session open, so this one is closed before the two are
  // compared.
  dbCloseTextbase(open);
  EXPECT_EQ(filesIn(tb, tb.ctx()), before);
}

TEST_F(TextbaseFileSet, ARenameOrDeleteFailingMidwayPutsEverythingBack) {
  // A name the file system takes for the textbase but not for its longer
  // journal name makes the second move fail.
  const std::string pid = std::to_string(::getpid());
  // The length shrinks as the process id grows, which keeps name plus id at a constant 234
  // characters. With the id 12345 there are 229 letters: the .cba name has 233 characters and the
  // journal name 241, both still valid as they stand.
  const std::string deleteName(234 - pid.size(), 'd');
  struct Case {
    const char* name;
    std::string textbase;
    bool rename;
  } cases[] = {{"rename", "books", true}, {"delete", deleteName, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.textbase);
    // This empty file is the one whose move has to fail, after the textbase file itself has
    // already been moved.
    writeFile(tb.folder() + c.textbase + ".cba-journal", "");
    const std::set<std::string> before = filesIn(tb, tb.ctx());
    CDBCtx db;
    db.Init(tb.ctx());
    // For the rename, 249 letters plus ".cba" make 253, within the usual limit of 255 bytes for a
    // file name, while ".cba-journal" makes 261 and is refused.
    TBCOPYRENAME r = Request(c.textbase, std::string(249, 'n'));
    r.alsoUserFile = 1;
    EXPECT_EQ(c.rename ? db.doTextbaseRename(r) : db.doTextbaseDelete(r), 0);
    EXPECT_NE(TextbaseFixture::ErrorText(tb.ctx(), &db), "");
    uResetError(tb.ctx(), &db);
    EXPECT_EQ(filesIn(tb, tb.ctx()), before);
    // The journal was only a prop for the failure; it goes before the textbase is opened again,
    // and before the next case.
    fs::remove(tb.folder() + c.textbase + ".cba-journal");
    ASSERT_EQ(tb.Open(db, 0, c.textbase), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    EXPECT_EQ(TextbaseFixture::Value(db, 3, "Title"), "Book 3");
  }
}

TEST_F(TextbaseFileSet, DeleteRemovesTheUserFileOnlyWhenAsked) {
  for (int alsoUserFile : {0, 1}) {
    SCOPED_TRACE(alsoUserFile);
    Make("books");
    CDBCtx db;
    db.Init(tb.ctx());
    TBCOPYRENAME r = Request("books", "");
    r.alsoUserFile = alsoUserFile;
    ASSERT_EQ(db.doTextbaseDelete(r), 1) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    // The .ini in the textbase folder goes in both rounds; only the two files in the user folder
    // depend on the flag.
    const std::set<std::string> kept = alsoUserFile ? std::set<std::string>{}
                                                    : std::set<std::string>{"books.cbu", "books.tbs"};
    EXPECT_EQ(filesIn(tb, tb.ctx()), kept);
    // Clears what the first round kept, so that the second Make starts from empty folders.
    for (const auto& f : kept) fs::remove(tb.ctx().userFilePath + f);
  }
}

TEST_F(TextbaseFileSet, AnOnlineCopyIsWholeWhileAnotherSessionWrites) {
  Make("books");
  auto other = tb.NewUser("user-b");
  CDBCtx writer, reader;
  ASSERT_EQ(tb.Open(writer, 0, "books", {}, other.get()), ST_OK);
  ASSERT_EQ(tb.Open(reader), ST_OK);
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  // From here until the join, the writer context belongs to this thread alone; the main thread
  // touches only the reader and the two atomics.
  std::thread writes([&] {
    while (!stop) {
      TextbaseFixture::Write(writer, {{"Title", "Written meanwhile " + std::to_string(written)},
                                      {"Notes", std::string(2000, 'x')}});
      ++written;
    }
  });
  while (written < 20) std::this_thread::yield();
  const std::string copy = tb.folder() + "copy.cba";
  const STATUS copied = reader.engPrimaryDBh()->Database().copyTextbase(copy);
  // Read after the copy has returned, so it counts at least every write that was counted before
  // the copy ended.
  const int writtenByCopy = written;
  stop = true;
  // The thread is joined before the next ASSERT, because a failing ASSERT leaves the function, and
  // destroying a thread that is still joinable ends the whole program.
  writes.join();
  ASSERT_EQ(copied, ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &reader);

  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "copy", {}, nullptr, OPENMODE_CHECK), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  CHKTBCTX check;
  check.Initialize(db, 0, 0, 1, 0);
  ASSERT_EQ(ckDoCheckTextbase(check), ST_OK);
  EXPECT_EQ(check.problems, 0);
  const int32_t records = db.engPrimaryDBh()->Database().getRecordTotal(0);
  // Five records come from Make, and at least 20 more were written before the copy began, so a
  // copy with fewer than 25 has lost some.
  EXPECT_GE(records, 5 + 20);
  // The extra 1 is for a write already committed but not yet counted when written was read. If
  // that read gave 40, the copy may hold up to 46 records.
  EXPECT_LE(records, 5 + writtenByCopy + 1);
  EXPECT_EQ(acfGetUserCount(db.engPrimaryDBh()->Database()), 1) << "the copy starts with no other session";
  // A name taken is refused.
  EXPECT_NE(reader.engPrimaryDBh()->Database().copyTextbase(copy), ST_OK);
}

// With no one writing, the copy is taken from the file itself once the log
// is written back; a session reading an older snapshot keeps the log from
// being written back, and the copy must still hold every committed record.
TEST_F(TextbaseFileSet, AnOnlineCopyHoldsEveryCommittedRecord) {
  for (bool olderReader : {false, true}) {
    SCOPED_TRACE(olderReader);
    Make(olderReader ? "held" : "idle");
    const std::string name = olderReader ? "held" : "idle";
    CDBCtx writer;
    ASSERT_EQ(tb.Open(writer, 0, name), ST_OK);
    sqlite3* snapshot = nullptr;
    ASSERT_EQ(sqlite3_open_v2(tb.path(name).c_str(), &snapshot, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // BEGIN alone takes no snapshot in SQLite; the first read does. The SELECT therefore pins the
    // state before the 30 writes below.
    if (olderReader)
      ASSERT_EQ(sqlite3_exec(snapshot, "BEGIN; SELECT count(*) FROM sqlite_schema;", nullptr, nullptr, nullptr),
                SQLITE_OK);
    for (int i = 0; i < 30; ++i) TextbaseFixture::Write(writer, {{"Title", "Kept " + std::to_string(i)}});
    const std::string copy = tb.folder() + name + "-copy.cba";
    ASSERT_EQ(writer.engPrimaryDBh()->Database().copyTextbase(copy), ST_OK)
        << TextbaseFixture::ErrorText(tb.ctx(), &writer);
    // Only the round with the older reader has a transaction to end; in the other round SQLite
    // reports an error here, which is not looked at.
    sqlite3_exec(snapshot, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(snapshot);

    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, name + "-copy", {}, nullptr, OPENMODE_CHECK), ST_OK);
    CHKTBCTX check;
    check.Initialize(db, 0, 0, 1, 0);
    ASSERT_EQ(ckDoCheckTextbase(check), ST_OK);
    EXPECT_EQ(check.problems, 0);
    // The writer is still open, so its live count is the measure: 5 records from Make and 30
    // written here, 35 in both.
    EXPECT_EQ(db.engPrimaryDBh()->Database().getRecordTotal(0),
              writer.engPrimaryDBh()->Database().getRecordTotal(0));
  }
}

TEST_F(TextbaseFileSet, NewUserFilesAndHeadersClosedAlone) {
  Make("books");
  ASSERT_EQ(tbuCreate(tb.ctx(), tb.folder(), "spare"), ST_OK);
  EXPECT_TRUE(fs::exists(tb.folder() + "spare.cbu"));
  EXPECT_NE(tbuCreate(tb.ctx(), tb.folder(), "spare"), ST_OK) << "an existing user file is not replaced";
  uResetError(tb.ctx(), nullptr);

  // This header is opened without a CDBCtx. Once its files are closed it must no longer count as a
  // session, or the rename below would be refused, even though the header object itself is still
  // alive.
  std::unique_ptr<CDBHeader> header = dbGetDBh(tb.ctx(), tb.folder(), "books", 0, DBH_READ);
  ASSERT_TRUE(header);
  header->Database().CloseAllDBFiles();
  CDBCtx db;
  db.Init(tb.ctx());
  EXPECT_EQ(db.doTextbaseRename(Request("books", "moved")), 1) << TextbaseFixture::ErrorText(tb.ctx(), &db);
}

}  // namespace
