// What the engine does with text that is not UTF-8, with a large damaged
// file that was not closed cleanly, with a foreign file opened to be
// upgraded, with record counts that no longer match the records, and with
// a file that lost its mark of a clean close.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/errors.h"
#include "engine/files.h"
#include "engine/tagged_text.h"
#include "engine/header.h"
#include "engine/maintenance.h"
#include "engine/records.h"
#include "engine/reindex.h"
#include "engine/state.h"
#include "engine/textbase.h"
#include "engine/util.h"
#include "engine/values.h"
#include "engine/src/database_state.h"
#include "engine/src/store/file_check.h"
#include "engine/src/store/schema.h"
#include "engine/src/store/session_store.h"
#include "tests/engine/textbase_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TextbaseFixture;
using testing_support::writeFile;

constexpr size_t kFilePage = 4096;

CFVDatabase& checkedData(CDBCtx& db) { return db.engPrimaryDBh()->Database(); }

void runSqlOnFile(const std::string& path, const std::string& sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  sqlite3_close(raw);
}

// The numbers of the leaf pages of a table, from SQLite's page statistics.
std::vector<int64_t> leafPages(const std::string& path, const char* table) {
  std::vector<int64_t> pages;
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno", -1,
                       &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, table, -1, SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW) pages.push_back(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(raw);
  return pages;
}

// A stored value written past the engine, as an older engine let it be.
void storeRaw(const std::string& path, int32_t recno, uint16_t fno, const std::string& bytes) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "INSERT OR REPLACE INTO field_values (recno, fno, data) VALUES (?, ?, ?)", -1,
                               &stmt, nullptr),
            SQLITE_OK);
  sqlite3_bind_int(stmt, 1, recno);
  sqlite3_bind_int(stmt, 2, fno);
  sqlite3_bind_text(stmt, 3, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
}

std::string storedBytes(const std::string& path, int32_t recno, uint16_t fno) {
  sqlite3* raw = nullptr;
  std::string out = "<none>";
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, "SELECT data FROM field_values WHERE recno = ? AND fno = ?", -1, &stmt, nullptr);
    sqlite3_bind_int(stmt, 1, recno);
    sqlite3_bind_int(stmt, 2, fno);
    if (sqlite3_step(stmt) == SQLITE_ROW)
      out.assign(static_cast<const char*>(sqlite3_column_blob(stmt, 0)), static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(raw);
  return out;
}

// The limits of the check of a file not closed cleanly, made small for a
// test and put back after it.
struct SmallFileCheckLimits {
  engine::store::FileCheckLimits saved = engine::store::fileCheckLimits();
  SmallFileCheckLimits(int64_t fullCheckBytes, int openCheckMs) {
    engine::store::fileCheckLimits() = {fullCheckBytes, openCheckMs};
  }
  ~SmallFileCheckLimits() { engine::store::fileCheckLimits() = saved; }
};

TEST(InvalidText, TheWriteRefusesItNamingTheFieldAndReadersShowWhatAnOlderFileHolds) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK);
  const uint16_t title = db.engPrimaryDBh()->FldNameToFldNo("Title");
  const uint16_t author = db.engPrimaryDBh()->FldNameToFldNo("Author");

  // Through the engine's write: refused, naming the field; nothing stored.
  for (const std::string& bad : {std::string("Caf\xE9"), std::string("\xFF\xFE"), std::string("ok\xC3")}) {
    CFValueList values;
    values.Initialize(db);
    values.AddValue(title)->setData("Walden");
    values.AddValue(author)->setData(bad);
    int32_t recno = 0;
    EXPECT_EQ(checkedData(db).WriteRecord(values, recno, 0, 1), ST_FAIL);
    EXPECT_EQ(db.ErrorDesc().fieldNo, author);
    const std::string text = TextbaseFixture::ErrorText(tb.ctx(), &db);
    EXPECT_NE(text.find("Field 'Author' holds bytes that are not text"), std::string::npos) << text;
    uResetError(tb.ctx(), &db);
  }
  EXPECT_EQ(checkedData(db).getHighestRecordID(), 0);

  // A record holding such a value from an older file: read with U+FFFD,
  // never as nothing, and kept as stored through a save of another field.
  const int32_t r = TextbaseFixture::Write(db, {{"Title", "Walden"}, {"Author", "Thoreau"}});
  dbCloseTextbase(db);
  const std::string older = "Caf\xE9 \xFF au lait";
  storeRaw(tb.path(), r, author, older);
  ASSERT_EQ(tb.Open(db), ST_OK);
  // Indexed as the older engine filed it.
  ASSERT_EQ(rdxReindexTextbase(*db.engPrimaryDBh(), 0, RDX_ALL, nullptr), ST_OK);
  CFValueList values;
  values.Initialize(db);
  ASSERT_EQ(checkedData(db).GetRecord(r, GETREC_ALL, values), ST_OK);
  CFormattedValue shown;
  shown.appendData(values.FindField(db.engPrimaryDBh(), author)->getData());
  EXPECT_EQ(shown.getData(), "Caf\uFFFD \uFFFD au lait");
  EXPECT_EQ(uRepairUtf8("Caf\uFFFD"), "Caf\uFFFD") << "a replacement character written as such is text";
  // The edit window's list holds what it showed.
  values.FindField(db.engPrimaryDBh(), author)->setData(shown.getData());
  values.FindField(db.engPrimaryDBh(), title)->setData("Walden; or, Life in the Woods");
  int32_t recno = r;
  ASSERT_EQ(checkedData(db).WriteRecord(values, recno, 1, 1), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  dbCloseTextbase(db);
  EXPECT_EQ(storedBytes(tb.path(), r, author), older);
  EXPECT_EQ(storedBytes(tb.path(), r, title), "Walden; or, Life in the Woods");

  // Changed by the user, the value is stored as typed.
  ASSERT_EQ(tb.Open(db), ST_OK);
  TextbaseFixture::Write(db, {{"Author", "Caf\u00E9"}}, r);
  dbCloseTextbase(db);
  EXPECT_EQ(storedBytes(tb.path(), r, author), "Caf\u00E9");
}

TEST(InvalidText, TheLoaderConvertsStrayBytes) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  const std::string input = tb.folder() + "books.txt";
  writeFile(input, "Title=Caf\xE9 society\r\nAuthor=Smith\r\n$\r\n");
  // Read as the loader reads its input, and written.
  tagTFILE* in = tFileOpen(tb.ctx(), input, TFO_READ);
  ASSERT_NE(in, nullptr);
  CTaggedRecordReader reader(in);
  TAGGEDRECORD record;
  ASSERT_TRUE(reader.ReadRecord(record));
  tclose(in);
  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK);
  testing_support::FieldValues values;
  for (const auto& field : record.fields) values.emplace_back(field.name, field.value);
  const int32_t r = TextbaseFixture::Write(db, values);
  EXPECT_EQ(TextbaseFixture::Value(db, r, "Title"), "Caf\u00E9 society");
}

// A textbase of 400 records with three damaged pages of record data in the
// middle of its file, which only SQLite's consistency check finds.
void writeDamagedFile(TextbaseFixture& tb) {
  ASSERT_TRUE(tb.Create());
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    ASSERT_EQ(checkedData(db).BeginWriteBatch(), ST_OK);
    for (int i = 0; i < 400; ++i)
      TextbaseFixture::Write(db, {{"Title", "Record " + std::to_string(i) + " " + std::string(1500, 'a' + i % 26)}});
    ASSERT_EQ(checkedData(db).EndWriteBatch(), ST_OK);
  }
  const std::vector<int64_t> pages = leafPages(tb.path(), "field_values");
  ASSERT_GT(pages.size(), 30u);
  std::string bytes = readFile(tb.path());
  for (size_t k : {pages.size() / 3, pages.size() / 2, 2 * pages.size() / 3})
    bytes.replace(static_cast<size_t>(pages[k] - 1) * kFilePage + 8, 16, std::string(16, '\xA5'));
  writeFile(tb.path(), bytes);
}

TEST(LargeDamagedFiles, ACheckBesideTheSessionTurnsItReadOnlyBeforeAnyWriteCommits) {
  TextbaseFixture tb;
  writeDamagedFile(tb);
  if (HasFatalFailure()) return;

  // The file is larger than the open may check in its time: the open
  // checks nothing of it, and the rest is checked beside the session.
  SmallFileCheckLimits limits(1, 0);
  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK);
  EXPECT_FALSE(db.TestState(STATE_READ_ONLY));
  CFValueList values;
  values.Initialize(db);
  values.AddValue(db.engPrimaryDBh()->FldNameToFldNo("Title"))->setData("Written into a damaged file");
  int32_t recno = 0;
  EXPECT_NE(checkedData(db).WriteRecord(values, recno, 0, 1), ST_OK);
  EXPECT_EQ(db.ErrorDesc().errType, ERRT_INVALID);
  const std::string text = TextbaseFixture::ErrorText(tb.ctx(), &db);
  EXPECT_NE(text.find("Invalid information found in file"), std::string::npos) << text;
  uResetError(tb.ctx(), &db);
  EXPECT_TRUE(db.TestState(STATE_READ_ONLY));
  EXPECT_TRUE(checkedData(db).testAccess(ACC_READ_ONLY));
  recno = 0;
  EXPECT_EQ(checkedData(db).WriteRecord(values, recno, 0, 1), ST_NO_WRITE_ACCESS);
  uResetError(tb.ctx(), &db);
  EXPECT_EQ(checkedData(db).DeleteRecord(1, DEL_IMMEDIATE), ST_NO_WRITE_ACCESS);
  uResetError(tb.ctx(), &db);
  EXPECT_NE(checkedData(db).BeginWriteBatch(), ST_OK);
  uResetError(tb.ctx(), &db);
  EXPECT_EQ(checkedData(db).getHighestRecordID(), 400);
  dbCloseTextbase(db);

  // With the usual limits the open refuses the file, as it always did.
  engine::store::fileCheckLimits() = limits.saved;
  CDBCtx again;
  EXPECT_EQ(tb.Open(again), ST_FAIL);
  EXPECT_EQ(again.ErrorDesc().errType, ERRT_INVALID);
}

// A session's close cannot write its end into a file the check beside it
// found damaged, and its row stays behind, though the session is gone.
// Check Textbase, where the damage sends the user, still has the file to
// itself later in the same run; a session of the run still open keeps it
// out.
TEST(LargeDamagedFiles, CheckTextbaseOpensOnceTheSessionsThatFoundTheDamageClosed) {
  TextbaseFixture tb;
  writeDamagedFile(tb);
  if (HasFatalFailure()) return;
  SmallFileCheckLimits limits(1, 0);
  // A write waits for the check, which finds the damage.
  auto damageFound = [&tb](CDBCtx& db) {
    EXPECT_NE(checkedData(db).DeleteRecord(1, DEL_IMMEDIATE), ST_OK);
    EXPECT_EQ(db.ErrorDesc().errType, ERRT_INVALID);
    uResetError(tb.ctx(), &db);
  };
  auto checkOpen = [&tb](CDBCtx& check) { return tb.Open(check, 0, "books", {}, nullptr, OPENMODE_CHECK_REPAIR); };
  CDBCtx first, second;
  ASSERT_EQ(tb.Open(first), ST_OK);
  ASSERT_EQ(tb.Open(second), ST_OK);
  damageFound(first);
  damageFound(second);
  dbCloseTextbase(first);
  {
    CDBCtx check;
    EXPECT_EQ(checkOpen(check), ST_FAIL);
    EXPECT_EQ(check.ErrorDesc().errType, ERRT_LOCK_REFUSED);
  }
  dbCloseTextbase(second);
  EXPECT_EQ(testing_support::StoreRow(tb.path(), "SELECT count(*) FROM sessions"), std::vector<std::string>{"2"})
      << "the closes wrote into the damaged file";
  CDBCtx check;
  EXPECT_EQ(checkOpen(check), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &check);
  EXPECT_EQ(testing_support::StoreRow(tb.path(), "SELECT count(*) FROM sessions"), std::vector<std::string>{"1"});
}

// A session that closes at once stops the check beside it while it reads
// the file's contents (or, had it ended, it found the damage): the close
// leaves no mark of a clean close, and the next open checks the file again.
TEST(LargeDamagedFiles, ASessionClosedWhileTheContentsAreCheckedLeavesNoMark) {
  TextbaseFixture tb;
  writeDamagedFile(tb);
  if (HasFatalFailure()) return;
  {
    SmallFileCheckLimits limits(64 << 20, 0);
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    EXPECT_EQ(checkedData(db).State().wholeCheck, engine::WholeCheck::Contents);
  }
  EXPECT_EQ(testing_support::StoreRow(tb.path(), "SELECT count(*) FROM tb_info WHERE key = 'clean-close'"),
            std::vector<std::string>{"0"});
  CDBCtx again;
  EXPECT_EQ(tb.Open(again), ST_FAIL);
  EXPECT_EQ(again.ErrorDesc().errType, ERRT_INVALID);
}

TEST(LargeDamagedFiles, AForeignFileOpenedToBeUpgradedIsLeftByteForByte) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  const struct {
    const char* what;
    const char* sql;
  } cases[] = {
      {"another program's database", "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes "
                                     "VALUES (1, 'hello');"},
      {"marked as a textbase of version 0",
       "PRAGMA application_id = 1363955284; PRAGMA user_version = 0; CREATE TABLE notes (body TEXT);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = tb.folder() + "/foreign.cba";
    fs::remove(path);
    runSqlOnFile(path, c.sql);
    const std::string before = readFile(path);
    CDBCtx db;
    EXPECT_EQ(tb.Open(db, OPENF_EXCLUSIVE | OPENF_UPGRADE, "foreign", {}, nullptr, OPENMODE_UPGRADE), ST_FAIL);
    EXPECT_EQ(db.ErrorDesc().errType, ERRT_UNREADABLE);
    uResetError(tb.ctx(), &db);
    EXPECT_TRUE(readFile(path) == before) << "the file was written";
    EXPECT_FALSE(fs::exists(path + "-wal"));
    EXPECT_FALSE(fs::exists(path + "-shm"));
  }
}

TEST(LargeDamagedFiles, ACountRowMadeWrongIsFoundRepairedAndLogged) {
  TextbaseFixture tb;
  std::string definition = testing_support::kBooksDefinition;
  definition.insert(definition.find("log-field1"), "log=1\n");
  ASSERT_TRUE(tb.Create("logged", definition));
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "logged"), ST_OK);
    for (int i = 0; i < 5; ++i) TextbaseFixture::Write(db, {{"Title", "Record " + std::to_string(i)}});
    ASSERT_EQ(checkedData(db).DeleteRecord(2, DEL_IMMEDIATE), ST_OK);
  }
  size_t notes = 0;
  for (const bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "checked beside the session" : "checked whole by the open");
    // Changed by hand: the file is no longer as its last close left it.
    runSqlOnFile(tb.path("logged"), "UPDATE record_counts SET held = 9, live = 7");
    SmallFileCheckLimits limits(64 << 20, beside ? 0 : 50);  // beside: the full integrity check on its own connection
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "logged"), ST_OK);
    CFVDatabase& d = checkedData(db);
    const int32_t r = TextbaseFixture::Write(db, {{"Title", "One more"}});
    ASSERT_NE(r, 0);
    EXPECT_EQ(d.getRecordTotal(0), 5);
    EXPECT_EQ(d.getRecordTotal(1), 5);
    engine::store::RecordCountCheck counts;
    ASSERT_TRUE(engine::store::checkRecordCounts(*d.State().db, false, counts));
    EXPECT_FALSE(counts.Differ()) << counts.keptHeld << " " << counts.held;
    ASSERT_EQ(d.DeleteRecord(r, DEL_IMMEDIATE), ST_OK);
    const std::string path = d.LogFile()->path;
    dbCloseTextbase(db);
    const std::string log = readFile(path);
    const std::string line =
        ": The record counts kept in the textbase did not match its records and were repaired: 4 records held "
        "(kept: 9), 4 not deleted (kept: 7).";
    size_t found = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++found;
    EXPECT_EQ(found, ++notes) << log;
  }
}

// A file opened without its mark of a clean close is checked by its open,
// and its record counts beside the session. A session that closes at once
// lets the counts be compared, and repaired, to the end, and leaves the
// mark back: the next open trusts the file.
TEST(NotClosedCleanly, ASessionClosedAtOnceLeavesTheFileTrustedAgain) {
  const struct {
    const char* what;
    const char* sql;
  } cases[] = {
      {"its mark removed", "DELETE FROM tb_info WHERE key = 'clean-close'"},
      {"its record counts made wrong", "UPDATE record_counts SET held = 9, live = 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextbaseFixture tb;
    ASSERT_TRUE(tb.Create());
    {
      CDBCtx db;
      ASSERT_EQ(tb.Open(db), ST_OK);
      for (int i = 0; i < 5; ++i) TextbaseFixture::Write(db, {{"Title", "Record " + std::to_string(i)}});
      ASSERT_EQ(checkedData(db).DeleteRecord(2, DEL_IMMEDIATE), ST_OK);
    }
    runSqlOnFile(tb.path(), c.sql);
    {
      CDBCtx db;
      ASSERT_EQ(tb.Open(db), ST_OK);
      EXPECT_EQ(checkedData(db).State().wholeCheck, engine::WholeCheck::Counts) << "not checked by the open";
    }
    EXPECT_EQ(testing_support::StoreRow(tb.path(), "SELECT held, live FROM record_counts"),
              (std::vector<std::string>{"4", "4"}));
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    EXPECT_EQ(checkedData(db).State().wholeCheck, engine::WholeCheck::None) << "the file was checked again";
    EXPECT_EQ(checkedData(db).getRecordTotal(0), 4);
  }
}

// A check beside the session that ended without reading the file (here its
// connection could not open it) leaves the file unchecked: the session's
// close writes no mark of a clean close, where a check that read the file
// to its end lets it.
TEST(NotClosedCleanly, ACheckThatCouldNotReadTheFileLeavesNoMark) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  for (const bool readable : {true, false}) {
    SCOPED_TRACE(readable ? "the check read the file" : "the check could not open it");
    ERRORDESC err;
    std::unique_ptr<engine::store::Db> conn =
        engine::store::Db::Open(tb.path(), engine::store::Db::Mode::ReadWrite, err);
    ASSERT_TRUE(conn && engine::store::configure(*conn));
    int64_t session = 0;
    int sem = 0;
    ASSERT_EQ(engine::store::openSession(*conn, engine::store::thisProcess("checked"), false, 0, session, sem),
              engine::store::LockResult::Taken);
    conn->SetWholeCheck(
        std::make_unique<engine::store::WholeFileCheck>(readable ? tb.path() : tb.path() + ".gone", false, 0));
    conn->AbandonWholeCheck();  // as the engine's close does first
    ASSERT_TRUE(engine::store::closeSession(*conn, session));
    conn.reset();
    EXPECT_EQ(testing_support::StoreRow(tb.path(), "SELECT count(*) FROM tb_info WHERE key = 'clean-close'"),
              std::vector<std::string>{readable ? "1" : "0"});
  }
}

}  // namespace
