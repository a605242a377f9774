// Damaged and hostile files where a textbase should be: each is refused
// with its own message (or opened read-only where it may only be read),
// and none of them is changed by having been opened: the bytes are the
// same afterwards, and no log or shared-memory file is left beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "engine/errors.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/state.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "tests/engine/textbase_fixture.h"
#include "tests/support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TextbaseFixture;
using testing_support::writeFile;

constexpr size_t kPage = 4096;

// Runs SQL on a file with SQLite itself.
void runSql(const std::string& path, const std::string& sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  sqlite3_close(raw);
}

// The number of a page of `name` (a table or an index) of the kind asked
// ("leaf" or "internal"), from SQLite's page statistics.
int64_t pageOf(const std::string& path, const std::string& name, const char* kind) {
  sqlite3* raw = nullptr;
  int64_t page = 0;
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = ? ORDER BY pageno LIMIT 1", -1,
                       &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, kind, -1, SQLITE_STATIC);
    if (sqlite3_step(stmt) == SQLITE_ROW) page = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(raw);
  return page;
}

// Changes bytes of the file in place.
void patch(const std::string& path, size_t at, const std::string& bytes) {
  std::string all = readFile(path);
  ASSERT_LE(at + bytes.size(), all.size());
  all.replace(at, bytes.size(), bytes);
  writeFile(path, all);
}

// Changes the first "needle" inside page `page` to "change" (same length).
void patchInPage(const std::string& path, int64_t page, const std::string& needle, const std::string& change) {
  ASSERT_GT(page, 0);
  const std::string all = readFile(path);
  const size_t start = static_cast<size_t>(page - 1) * kPage;
  const size_t at = all.find(needle, start);
  ASSERT_TRUE(at != std::string::npos && at < start + kPage) << needle << " not in page " << page;
  patch(path, at, change);
}

// What an open answered: 0 opened for writing, 1 opened read-only, else
// the type of the error pending (with its text when asked).
int openOutcome(TextbaseFixture& tb, std::string* text = nullptr) {
  CDBCtx db;
  if (tb.Open(db) == ST_OK) return db.TestState(STATE_READ_ONLY) ? 1 : 0;
  if (text) *text = TextbaseFixture::ErrorText(tb.ctx(), &db);
  return db.ErrorDesc().errType ? db.ErrorDesc().errType : 1000;
}

constexpr int kOpened = 0;
constexpr int kReadOnly = 1;

struct Case {
  const char* what;
  std::function<void(TextbaseFixture& tb, const std::string& path)> damage;
  int outcome;        // kOpened, kReadOnly or the error type
  bool unprivileged;  // opened where permissions hold (see runUnprivileged)
};

TEST(DamagedFiles, EachIsRefusedWithItsMessageAndLeftAsItWas) {
  const auto truncateTo = [](size_t size) {
    return [size](TextbaseFixture&, const std::string& p) { fs::resize_file(p, size); };
  };
  const Case cases[] = {
      {"truncated to half", [](TextbaseFixture&, const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); },
       ERRT_INVALID, false},
      {"truncated to its first page", truncateTo(kPage), ERRT_INVALID, false},
      {"truncated inside a page",
       [](TextbaseFixture&, const std::string& p) { fs::resize_file(p, fs::file_size(p) - kPage - 100); },
       ERRT_INVALID, false},
      {"zero bytes", truncateTo(0), ERRT_UNREADABLE, false},
      {"a text file", [](TextbaseFixture&, const std::string& p) { writeFile(p, "Title=not a textbase\n$\n"); },
       ERRT_UNREADABLE, false},
      {"bad magic", [](TextbaseFixture&, const std::string& p) { patch(p, 0, "QUILLON format 1"); },
       ERRT_UNREADABLE, false},
      {"a wrong page count",
       [](TextbaseFixture&, const std::string& p) { patch(p, 28, std::string("\x00\x00\x10\x00", 4)); },
       ERRT_INVALID, false},
      {"flipped bytes in a data page",
       [](TextbaseFixture&, const std::string& p) {
         const int64_t page = pageOf(p, "field_values", "leaf");
         ASSERT_GT(page, 0);
         patch(p, static_cast<size_t>(page - 1) * kPage + 8, std::string(16, '\xA5'));  // its cell pointers
       },
       ERRT_INVALID, false},
      {"flipped bytes in an index page",
       [](TextbaseFixture&, const std::string& p) {
         // An entry of the word list's order no longer says what its row says.
         patchInPage(p, pageOf(p, "word_order", "leaf"), "title", "titlf");
       },
       ERRT_INVALID, false},
      {"a foreign schema",
       [](TextbaseFixture&, const std::string& p) {
         fs::remove(p);
         runSql(p, "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);");
       },
       ERRT_UNREADABLE, false},
      {"a foreign schema with our application id",
       [](TextbaseFixture&, const std::string& p) {
         fs::remove(p);
         runSql(p, "PRAGMA application_id = 1363955284; PRAGMA user_version = 1;"
                   "CREATE TABLE records (id INTEGER PRIMARY KEY, name TEXT);");
       },
       ERRT_UNREADABLE, false},
      {"a newer version", [](TextbaseFixture&, const std::string& p) { runSql(p, "PRAGMA user_version = 99"); },
       ERRT_UNREADABLE, false},
      {"an older version", [](TextbaseFixture&, const std::string& p) { runSql(p, "PRAGMA user_version = 0"); },
       ERRT_NEEDS_UPGRADE, false},
      {"a folder named like a textbase",
       [](TextbaseFixture&, const std::string& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       ERRT_UNREADABLE, false},
      {"an unreadable file", [](TextbaseFixture&, const std::string& p) { fs::permissions(p, fs::perms::none); },
       ERRT_OPEN, true},
      {"a read-only file",
       [](TextbaseFixture&, const std::string& p) { fs::permissions(p, fs::perms::owner_read | fs::perms::others_read); },
       kReadOnly, true},
      {"a read-only folder",
       [](TextbaseFixture& tb, const std::string&) {
         fs::permissions(tb.folder(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
       },
       kReadOnly, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextbaseFixture tb;
    ASSERT_TRUE(tb.Create());
    {
      CDBCtx db;  // records, so that the file has pages past its first and an index with entries
      ASSERT_EQ(tb.Open(db), ST_OK);
      for (int i = 0; i < 60; ++i)
        TextbaseFixture::Write(db, {{"Title", "Title " + std::to_string(i)}, {"Notes", std::string(300, 'n')}});
    }
    const std::string path = tb.path();
    if (c.unprivileged) {
      fs::permissions(path, fs::perms::all, fs::perm_options::add);
      testing_support::openToOthers(tb.folder());
      fs::permissions(tb.folder(), fs::perms::all, fs::perm_options::add);
    }
    c.damage(tb, path);
    const std::string before = readFile(path);
    std::string text;
    const int outcome = c.unprivileged ? testing_support::runUnprivileged([&] { return openOutcome(tb); })
                                       : openOutcome(tb, &text);
    EXPECT_EQ(outcome, c.outcome) << text;
    if (!c.unprivileged && outcome > kReadOnly) {
      EXPECT_NE(text.find("books.cba"), std::string::npos) << "the message names the file: " << text;
    }
    EXPECT_TRUE(readFile(path) == before) << "the file was changed";
    EXPECT_FALSE(fs::exists(path + "-wal")) << "a log was left beside it";
    EXPECT_FALSE(fs::exists(path + "-shm")) << "shared memory was left beside it";
    fs::permissions(tb.folder(), fs::perms::owner_all, fs::perm_options::add);
  }
}

// Runs `child` in a forked process; false when it did not end as `dies`
// says (killed, or exited with 0). The parent has no connection open.
template <class F>
bool inChild(bool dies, F child) {
  const pid_t pid = fork();
  if (pid == 0) {
    child();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return dies ? WIFSIGNALED(status) : WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An open reads the whole file only when it cannot trust it: a file its
// last session closed cleanly, and that nothing wrote since, is opened
// without SQLite's check. The damage below only that check finds (an
// index entry that no longer says what its row says), and the file's time
// is put back after it, so that only the way the file was left decides.
TEST(DamagedFiles, AnOpenChecksTheFileUnlessItsLastSessionClosedItCleanly) {
  struct LeftCase {
    const char* what;
    std::function<void(TextbaseFixture& tb)> leave;
    int outcome;
  };
  const LeftCase cases[] = {
      {"closed cleanly: trusted", [](TextbaseFixture&) {}, kOpened},
      {"closed cleanly, then opened, read and closed again: trusted",
       [](TextbaseFixture& tb) {
         EXPECT_TRUE(inChild(false, [&] {
           CDBCtx db;
           if (tb.Open(db) != ST_OK || TextbaseFixture::Value(db, 1, "Title") != "Title 0") _exit(1);
         }));
       },
       kOpened},
      {"its process killed with the textbase open",
       [](TextbaseFixture& tb) {
         EXPECT_TRUE(inChild(true, [&] {
           CDBCtx db;
           if (tb.Open(db) != ST_OK) _exit(1);
           kill(getpid(), SIGKILL);
         }));
       },
       ERRT_INVALID},
      {"a session lost while another stayed open and closed last",
       [](TextbaseFixture& tb) {
         int opened[2], go[2];
         ASSERT_EQ(pipe(opened), 0);
         ASSERT_EQ(pipe(go), 0);
         const pid_t stays = fork();
         if (stays == 0) {
           int code = 0;
           {
             CDBCtx db;
             char c = 0;
             if (tb.Open(db) != ST_OK || write(opened[1], "o", 1) != 1 || read(go[0], &c, 1) != 1) _exit(1);
             // A lock clears the dead session; the close comes after.
             if (db.engPrimaryDBh()->Database().LockRecord(1) != ST_OK) code = 2;
             else if (acfGetUserCount(db.engPrimaryDBh()->Database()) != 1) code = 3;
           }
           _exit(code);
         }
         char c = 0;
         ASSERT_EQ(read(opened[0], &c, 1), 1);
         EXPECT_TRUE(inChild(true, [&] {
           CDBCtx db;
           if (tb.Open(db) != ST_OK) _exit(1);
           kill(getpid(), SIGKILL);
         }));
         ASSERT_EQ(write(go[1], "g", 1), 1);
         int status = 0;
         waitpid(stays, &status, 0);
         EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
         for (int fd : {opened[0], opened[1], go[0], go[1]}) close(fd);
       },
       ERRT_INVALID},
      {"closed cleanly, then written by another program",
       [](TextbaseFixture& tb) { runSql(tb.path(), "UPDATE records SET modified = modified + 1 WHERE recno = 1"); },
       ERRT_INVALID},
  };
  for (const LeftCase& c : cases) {
    SCOPED_TRACE(c.what);
    TextbaseFixture tb;
    ASSERT_TRUE(tb.Create());
    {
      CDBCtx db;
      ASSERT_EQ(tb.Open(db), ST_OK);
      for (int i = 0; i < 60; ++i) TextbaseFixture::Write(db, {{"Title", "Title " + std::to_string(i)}});
    }
    c.leave(tb);
    const std::string path = tb.path();
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    patchInPage(path, pageOf(path, "word_order", "leaf"), "title", "titlf");
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    std::string text;
    EXPECT_EQ(openOutcome(tb, &text), c.outcome) << text;
  }
}

TEST(DamagedFiles, TheMessagesSayWhatIsWrong) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  fs::resize_file(tb.path(), kPage);
  std::string text;
  EXPECT_EQ(openOutcome(tb, &text), ERRT_INVALID);
  EXPECT_EQ(text, "Invalid information found in file '" + tb.path() + "'. Please use Check Textbase.");
  fs::remove(tb.path());
  fs::create_directory(tb.path());
  EXPECT_EQ(openOutcome(tb, &text), ERRT_UNREADABLE);
  EXPECT_EQ(text, "File '" + tb.path() + "' cannot be read by the software.") << "not \"Access denied\"";
}

TEST(DamagedFiles, ATextbaseInAFolderTheUserMayNotWriteIsReadAndLeavesNothingBehind) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    TextbaseFixture::Write(db, {{"Title", "Kept"}});
  }
  testing_support::openToOthers(tb.folder());
  fs::permissions(tb.path(), fs::perms::all, fs::perm_options::add);
  // The user's folder is the user's own: the file root's session made there
  // goes, and the user makes it again.
  fs::permissions(tb.ctx().userFilePath, fs::perms::all);
  fs::remove(tb.ctx().userFilePath + "books.cbu");
  fs::permissions(tb.folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  // 0 read-only with the record readable; a write refused as not writable;
  // the user's own set saved in the user's folder all the same.
  const int result = testing_support::runUnprivileged([&] {
    CDBCtx db;
    if (tb.Open(db) != ST_OK) return 10 + db.ErrorDesc().errType;
    if (!db.TestState(STATE_READ_ONLY)) return 2;
    if (TextbaseFixture::Value(db, 1, "Title") != "Kept") return 3;
    CFValueList values;
    values.Initialize(db);
    int32_t recno = 0;
    if (db.engPrimaryDBh()->Database().WriteRecord(values, recno, 0, 1) == ST_OK) return 4;
    if (db.ErrorDesc().errType != ERRT_NOT_WRITEABLE) return 5;
    db.ErrorDesc().Clear();
    TBOBJINFO mine;
    mine.name = "Mine";
    mine.flags = OBJF_PRIVATE;
    const std::vector<uint8_t> data{1, 2, 3};
    if (tbfSaveObject(*db.engPrimaryDBh(), OBJ_SET, mine, data) != 0) return 20 + db.ErrorDesc().errType;
    return tbfGetObject(*db.engPrimaryDBh(), OBJ_SET, mine).empty() ? 6 : 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(fs::exists(tb.path() + "-wal"));
  EXPECT_FALSE(fs::exists(tb.path() + "-shm"));
}

}  // namespace
