// Textbases on disk: creation from a structure definition, the structure
// and values kept across close and reopen, automatic numbers, and clear
// errors for files that are not (or no longer) textbases.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/src/database_state.h"
#include "engine/src/header_props.h"
#include "engine/src/store/schema.h"
#include "engine/src/store/sqlite.h"
#include "engine/textbase.h"
#include "engine/valid.h"
#include "engine/values.h"
#include "engine/xlist.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::FieldValues;
using testing_support::TextbaseFixture;
namespace store = engine::store;

TEST(Textbase, DefinitionFileRoundTripsTheStructure) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  auto header = dbGetDBh(tb.ctx(), tb.folder(), "books", 0, DBH_READ);
  ASSERT_TRUE(header) << TextbaseFixture::ErrorText(tb.ctx(), nullptr);
  ASSERT_EQ(header->FieldCount(), 6);
  EXPECT_EQ(header->Field(2)->name, "Author");
  EXPECT_EQ(header->Field(3)->type, FT_NUMBER);
  EXPECT_EQ(header->Field(1)->indexFlags, 0x31B);
  EXPECT_EQ(header->Field(4)->indexFlags, IF_WORD | IF_STOP_WORDS);
  EXPECT_EQ(header->FldNameToFldNo("record id"), 5);
  EXPECT_EQ(header->FldNameToFldNo("Nothing"), 0);
  const auto* autoNum = std::get_if<AUTONUMBINFO>(&header->Field(5)->typeInfo);
  ASSERT_TRUE(autoNum);
  EXPECT_EQ(autoNum->next, 100u);
  EXPECT_EQ(autoNum->increment, 5);
  EXPECT_FALSE(header->createdDate.empty());

  // What the engine writes, it reads back the same.
  header->Field(3)->valid = VALIDVAL{VF_USEMIN | VF_SINGLE, {FT_NUMBER, "", 1500, {}, 0}, {}, "####"};
  const std::string cbb = tb.dir().file("copy.cbb");
  tagTFILE* out = tFileOpen(tb.ctx(), cbb, TFO_CREATE);
  ASSERT_EQ(dbBackup(tb.ctx(), *header, out), ST_OK);
  ASSERT_EQ(tclose(out), ST_OK);
  CDBHeader again;
  tagTFILE* in = tFileOpen(tb.ctx(), cbb, TFO_READ);
  ASSERT_EQ(dbRestore(tb.ctx(), again, in, {}), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), nullptr);
  tclose(in);
  EXPECT_EQ(again.fields, header->fields);
  EXPECT_EQ(engine::textbaseProperties(again, false), engine::textbaseProperties(*header, false));
}

TEST(Textbase, DefinitionFileErrorsNameTheLine) {
  TextbaseFixture tb;
  const struct {
    const char* text;
    const char* where;
  } cases[] = {
      {"[textbase]\nformat=1\n[field 2]\nname=A\ntype=1\n", ":3"},            // field numbers start at 1
      {"[textbase]\nformat=1\n[field 1]\nname=A\ntype=2\n", ":5"},            // type 2 is unused
      {"[textbase]\nformat=1\n[field 1]\nname=A\nbogus\n", ":5"},             // not a key=value line
      {"[textbase]\nformat=9\n", ":2"},                                       // a newer format
      {"[textbase]\nformat=1\n[field 1]\nname=A\n[field 2]\nname=a\n", ":7"}, // two fields of one name
      {"[textbase]\nformat=1\n[passwords]\naccess=x:0x0:\n", ":5"},           // passwords need a master one
      {"[textbase]\nformat=1\ndate-order=dym\n", ":3"},                        // no such date order
      {"[textbase]\nformat=1\ndecimal-point=;\n", ":3"},                       // nor decimal point
  };
  for (const auto& c : cases) {
    testing_support::writeFile(tb.dir().file("bad.cbb"), c.text);
    uResetError(tb.ctx(), nullptr);
    CDBHeader h;
    tagTFILE* in = tFileOpen(tb.ctx(), tb.dir().file("bad.cbb"), TFO_READ);
    EXPECT_EQ(dbRestore(tb.ctx(), h, in, {}), ST_FAIL) << c.text;
    tclose(in);
    EXPECT_EQ(tb.ctx().errorDesc.errType, ERRT_INVALID) << c.text;
    EXPECT_NE(TextbaseFixture::ErrorText(tb.ctx(), nullptr).find(std::string("bad.cbb") + c.where), std::string::npos)
        << c.text << " -> " << TextbaseFixture::ErrorText(tb.ctx(), nullptr);
  }
}

TEST(Textbase, MultiEntryValuesSurviveCloseAndReopen) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  const FieldValues first = {{"Title", "Mrs Dalloway"},
                             {"Author", "Woolf, Virginia\x1F" "Bell, Vanessa\x1F" "Čapek, Karel"},
                             {"Year", "1925"},
                             {"Notes", "First paragraph.\r\nSecond — with a dash.\x1F\x1F" "after an empty entry"}};
  int32_t r1 = 0, r2 = 0;
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    EXPECT_TRUE(db.TestState(COND_TEXTBASE_OPEN));
    r1 = TextbaseFixture::Write(db, first);
    r2 = TextbaseFixture::Write(db, {{"Title", "Ἰλιάς"}, {"Author", "Homer"}});
    EXPECT_GT(r2, r1);
  }
  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK);
  CDBHeader& h = *db.engPrimaryDBh();
  CFValueList values;
  values.Initialize(db);
  ASSERT_EQ(h.Database().GetRecord(r1, GETREC_ALL, values), ST_OK);
  for (const auto& [field, value] : first) {
    const CFormattedValue* v = values.FindField(&h, h.FldNameToFldNo(field));
    ASSERT_TRUE(v) << field;
    EXPECT_EQ(v->getData(), value) << field;
    EXPECT_FALSE(v->IsModified());
  }
  EXPECT_EQ(values.FindField(&h, h.FldNameToFldNo("Author"))->EntryCount(), 3u);
  EXPECT_EQ(TextbaseFixture::Value(db, r2, "Title"), "Ἰλιάς");
  h.Database().TotRecs();
  EXPECT_EQ(h.Database().getRecordTotal(0), 2);
  EXPECT_EQ(h.Database().getHighestRecordID(), r2);
}

// What a session runs once at its open (the file's checks, the structure,
// the registration) is let go after it ran: the connections keep only
// statements that run again. One left prepared would also keep the
// connection from closing, and with it the close's copy of the log and
// its mark of a clean close.
TEST(Textbase, AnOpenKeepsNoStatementItRanOnce) {
  if (testing_support::ServerStore()) GTEST_SKIP() << "statements of a SQLite connection";
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  engine::DatabaseState& st = db.engPrimaryDBh()->Database().State();
  ASSERT_TRUE(st.UserDb()) << "the user file opens when first needed";
  const std::vector<std::string> once = {"PRAGMA application_id", "PRAGMA user_version",
                                         "SELECT key, value FROM tb_info", "FROM fields", "FROM passwords",
                                         "FROM access_groups", "INSERT INTO sessions", "DELETE FROM tb_info",
                                         "FROM held_log"};
  for (store::Db* conn : {st.db.get(), st.userDb.get()}) {
    sqlite3* handle = store::SqliteDb::Of(*conn).Handle();
    int kept = 0;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(handle, nullptr); stmt; stmt = sqlite3_next_stmt(handle, stmt)) {
      ++kept;
      const std::string sql = sqlite3_sql(stmt);
      for (const std::string& text : once) {
        EXPECT_EQ(sql.find(text), std::string::npos) << "still prepared: " << sql;
      }
    }
    if (conn == st.db.get()) {
      EXPECT_GT(kept, 0) << "the statements that run again stay prepared";
    }
  }
}

// The query watchdog sees the memory a statement takes while it runs, on
// whichever thread runs it (a search may run on a worker): the measure
// that stops a query past its cap.
TEST(Textbase, TheQueryWatchSeesTheMemoryAStatementTakes) {
  if (testing_support::ServerStore()) GTEST_SKIP() << "a SQLite connection";
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  store::SqliteDb& conn = store::SqliteDb::Of(*db.engPrimaryDBh()->Database().State().db);
  struct Largest final : store::QueryWatch {
    int64_t growth = 0;
    bool Stop(int64_t memoryGrowth) override {
      growth = std::max(growth, memoryGrowth);
      return false;
    }
  };
  const auto sortInMemory = [&conn](Largest& watch) {
    const store::WatchScope watching(conn, &watch);
    // 100,000 rows of 200 bytes each, sorted: some 20 MB held at once.
    store::Query q(conn,
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                   "SELECT count(*) FROM (SELECT randomblob(200) AS b FROM n ORDER BY b)",
                   store::Query::Once{});
    return q.Next() ? q.Int(0) : 0;
  };
  Largest here, onWorker;
  EXPECT_EQ(sortInMemory(here), 100000);
  std::thread([&] { EXPECT_EQ(sortInMemory(onWorker), 100000); }).join();
  EXPECT_GT(here.growth, int64_t{10} << 20);
  EXPECT_GT(onWorker.growth, int64_t{10} << 20);
}

// The user file is opened when first needed: an open that never needs it
// leaves it alone (no connection, no log beside it), and one that cannot
// be read says so then, with the text an open gave for it before, the
// textbase staying open.
TEST(Textbase, TheUserFileIsOpenedWhenFirstNeeded) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  const std::string userFile = tb.ctx().userFilePath + "books.cbu";
  int32_t recno = 0;
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);  // makes the user file
    recno = TextbaseFixture::Write(db, {{"Title", "Kept"}});
  }
  ASSERT_TRUE(std::filesystem::exists(userFile));
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    const engine::DatabaseState& st = db.engPrimaryDBh()->Database().State();
    EXPECT_FALSE(st.userDb) << "not opened by the open";
    EXPECT_FALSE(std::filesystem::exists(userFile + "-wal"));
    db.engPrimaryDBh()->CurrentForms();
    EXPECT_TRUE(st.userDb) << "opened for the user's own current forms";
  }
  testing_support::writeFile(userFile, std::string(4096, 'x'));
  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  EXPECT_FALSE(db.ErrorDesc().Pending());
  db.engPrimaryDBh()->CurrentForms();  // the textbase's own choices: the user's cannot be read
  EXPECT_EQ(TextbaseFixture::ErrorText(tb.ctx(), &db), "File '" + userFile + "' cannot be read by the software.");
  db.ErrorDesc().Clear();
  EXPECT_EQ(TextbaseFixture::Value(db, recno, "Title"), "Kept");
}

TEST(Textbase, AutomaticValuesAreGivenAtWriteAndNumbersSurviveReopen) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  {
    CDBCtx a, b;
    ASSERT_EQ(tb.Open(a), ST_OK);
    ASSERT_EQ(tb.Open(b), ST_OK);  // a second session writing between the first's writes
    const int32_t r1 = TextbaseFixture::Write(a, {{"Title", "One"}});
    const int32_t r2 = TextbaseFixture::Write(b, {{"Title", "Two"}});
    const int32_t r3 = TextbaseFixture::Write(a, {{"Title", "Three"}, {"Record ID", "7"}});  // a given number stays
    EXPECT_EQ(TextbaseFixture::Value(a, r1, "Record ID"), "100");
    EXPECT_EQ(TextbaseFixture::Value(a, r2, "Record ID"), "105");
    EXPECT_EQ(TextbaseFixture::Value(a, r3, "Record ID"), "7");
    const std::string added = TextbaseFixture::Value(a, r1, "Date Added");
    ASSERT_EQ(added.size(), 10u) << added;  // yyyy-mm-dd: date only
    EXPECT_EQ(added[4], '-');
    // A change keeps the number and the creation date.
    TextbaseFixture::Write(a, {{"Title", "One, again"}}, r1);
    EXPECT_EQ(TextbaseFixture::Value(a, r1, "Record ID"), "100");
    EXPECT_EQ(TextbaseFixture::Value(a, r1, "Date Added"), added);
  }
  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK);
  const int32_t r4 = TextbaseFixture::Write(db, {{"Title", "Four"}});
  EXPECT_EQ(TextbaseFixture::Value(db, r4, "Record ID"), "110");
  uint32_t next = 0;
  ASSERT_EQ(db.engPrimaryDBh()->NextAutoNumbVal(5, 1, &next), ST_OK);
  EXPECT_EQ(next, 115u);
}

// A stamp on every change replaces what the list gave, also where the
// record had no value of the field yet (its first values and the stamp go
// out together).
TEST(Textbase, AStampOnEveryChangeReplacesAValueTheListGave) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create("stamped", std::string(testing_support::kBooksDefinition) +
                                       "[field 7]\nname=Changed\ntype=11\nindex=0x13\ndate-when=2\ndate-what=2\n"));
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "stamped"), ST_OK);
  const int32_t fresh = TextbaseFixture::Write(db, {{"Title", "New"}, {"Changed", "1999-01-01"}});
  const int32_t plain = TextbaseFixture::Write(db, {{"Title", "Plain"}});
  for (const int32_t recno : {fresh, plain}) {
    const std::string stamp = TextbaseFixture::Value(db, recno, "Changed");
    EXPECT_EQ(stamp.size(), 10u) << stamp;
    EXPECT_NE(stamp, "1999-01-01");
  }
  EXPECT_EQ(TextbaseFixture::Value(db, fresh, "Title"), "New");
  // A later write over a stored stamp.
  TextbaseFixture::Write(db, {{"Title", "Again"}, {"Changed", "1999-01-01"}}, fresh);
  EXPECT_NE(TextbaseFixture::Value(db, fresh, "Changed"), "1999-01-01");
  EXPECT_EQ(TextbaseFixture::Value(db, fresh, "Title"), "Again");
}

// Changes the user_version of a textbase file with SQLite itself.
void setSchemaVersion(const std::string& path, int version) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, ("PRAGMA user_version = " + std::to_string(version)).c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
}

TEST(Textbase, FilesThatAreNoTextbaseGiveAClearError) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> damage;
    uint16_t errType;
  };
  const Case cases[] = {
      {"missing", [](const std::string& p) { fs::remove(p); }, ERRT_OPEN},
      {"a text file", [](const std::string& p) { testing_support::writeFile(p, "Title=not a textbase\n$\n"); },
       ERRT_UNREADABLE},
      {"empty", [](const std::string& p) { testing_support::writeFile(p, ""); }, ERRT_UNREADABLE},
      {"truncated", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }, ERRT_INVALID},
      {"damaged",
       [](const std::string& p) {
         std::string bytes = testing_support::readFile(p);
         for (size_t i = 100; i < 4096 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
         testing_support::writeFile(p, bytes);
       },
       ERRT_INVALID},
      {"a newer schema", [](const std::string& p) { setSchemaVersion(p, 99); }, ERRT_UNREADABLE},
  };
  for (const auto& c : cases) {
    TextbaseFixture tb;
    ASSERT_TRUE(tb.Create());
    {
      CDBCtx db;  // some records, so that the file has pages past its header
      ASSERT_EQ(tb.Open(db), ST_OK);
      for (int i = 0; i < 50; ++i) TextbaseFixture::Write(db, {{"Title", std::string(200, 'x')}});
    }
    c.damage(tb.path());
    CDBCtx db;
    EXPECT_NE(tb.Open(db), ST_OK) << c.what;
    EXPECT_EQ(db.engPrimaryDBh(), nullptr) << c.what;
    EXPECT_FALSE(db.TestState(COND_TEXTBASE_OPEN)) << c.what;
    EXPECT_EQ(db.ErrorDesc().errType, c.errType) << c.what << ": " << TextbaseFixture::ErrorText(tb.ctx(), &db);
    const std::string text = TextbaseFixture::ErrorText(tb.ctx(), &db);
    EXPECT_NE(text.find("books.cba"), std::string::npos) << c.what << ": " << text;
  }
}

// Every field property the store keeps, escapes in values included, reads
// back the same at the next open; a fields row whose columns or definition
// do not read makes the file invalid.
TEST(Textbase, TheStoredFieldsReadBackAsWrittenOrTheFileIsInvalid) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  std::vector<FLDDEF> written;
  {
    auto header = dbGetDBh(tb.ctx(), tb.folder(), "books", 0, 0);
    ASSERT_TRUE(header) << TextbaseFixture::ErrorText(tb.ctx(), nullptr);
    header->Field(3)->valid = VALIDVAL{VF_USEMIN | VF_USEMAX, {FT_NUMBER, "", -2.5, {}, 0},
                                       {FT_NUMBER, "", 1e6, {}, 0}, "a\\b\nc\r=d"};
    header->Field(2)->thesFolder = "C:\\thes\\";
    header->Field(2)->thesName = "names=\nlist";
    header->Field(4)->flags = FF_TRAILING_TEXT | FF_STRICT_TYPE | FF_HIDDEN;  // the last is the session's alone
    ASSERT_EQ(header->WriteDBh(), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), nullptr);
    written = header->fields;
    for (FLDDEF& f : written) f.flags &= static_cast<uint16_t>(~FF_ACCESS_MASK);
  }
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    EXPECT_EQ(db.engPrimaryDBh()->fields, written);
  }
  const char* damages[] = {
      "UPDATE fields SET type = 2 WHERE fno = 1",        "UPDATE fields SET type = 99 WHERE fno = 1",
      "UPDATE fields SET type = -1 WHERE fno = 1",       "UPDATE fields SET flags = 65536 WHERE fno = 2",
      "UPDATE fields SET index_flags = -1 WHERE fno = 2", "UPDATE fields SET definition = 'valid-mask' WHERE fno = 3",
      "UPDATE fields SET definition = 'no-such=1' WHERE fno = 3",
      "UPDATE fields SET definition = 'auto-increment=70000' WHERE fno = 5",
  };
  const std::string clean = testing_support::readFile(tb.path());
  for (const char* damage : damages) {
    SCOPED_TRACE(damage);
    testing_support::writeFile(tb.path(), clean);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(tb.path().c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, damage, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    CDBCtx db;
    EXPECT_NE(tb.Open(db), ST_OK);
    EXPECT_EQ(db.ErrorDesc().errType, ERRT_INVALID) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  }
}

TEST(Textbase, OlderSchemaNeedsAnUpgrade) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  setSchemaVersion(tb.path(), 0);
  CDBCtx db;
  EXPECT_EQ(tb.Open(db), ST_FAIL);
  EXPECT_EQ(uCheckError(tb.ctx(), &db), ERRSEV_UPGRADE);
  EXPECT_EQ(db.ErrorDesc().errType, ERRT_NEEDS_UPGRADE);
  EXPECT_FALSE(dbGetDBh(tb.ctx(), tb.folder(), "books", 0, DBH_READ));
  uResetError(tb.ctx(), &db);
  // The upgrade opens it all the same.
  EXPECT_EQ(tb.Open(db, OPENF_EXCLUSIVE | OPENF_UPGRADE, "books", {}, nullptr, OPENMODE_UPGRADE), ST_OK);
  EXPECT_TRUE(dbGetDBh(tb.ctx(), tb.folder(), "books", 0, DBH_UPGRADE));
}

// Makes a textbase (or user file) of schema version 1 out of a current one:
// what versions 2, 3, 5, 6 and 7 made is taken back (the word index is left as it
// is: opening rebuilds it).
void makeVersionOne(const std::string& path, bool userFile) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  const std::string version3 = R"(
CREATE TABLE term_index (
  fno INTEGER NOT NULL, recno INTEGER NOT NULL, entry INTEGER NOT NULL,
  sortkey BLOB NOT NULL, fold TEXT NOT NULL, display TEXT NOT NULL,
  PRIMARY KEY (fno, recno, entry)) STRICT, WITHOUT ROWID;
INSERT INTO term_index SELECT k.fno, k.recno, k.entry, k.sortkey, f.fold, k.display
  FROM term_keys k JOIN term_folds f USING (fno, recno, entry);
CREATE INDEX term_order ON term_index (fno, sortkey);
CREATE INDEX term_fold ON term_index (fno, fold);
DROP TABLE term_keys; DROP TABLE term_folds;
DROP TRIGGER record_added; DROP TRIGGER record_status; DROP TRIGGER record_removed;
DROP TABLE record_counts; DROP INDEX pending_records;
DROP TABLE lists; DROP TABLE access_groups; DROP TABLE ia_table; DROP TABLE record_writers; DROP TABLE held_log;
ALTER TABLE record_locks DROP COLUMN taken;
)";
  const std::string sql = (userFile ? "" : version3) + "DROP TABLE skeleton_values; PRAGMA user_version = 1;";
  ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
  sqlite3_close(raw);
}

// The schema version and whether a table exists, read with SQLite itself.
std::pair<int, bool> schemaOf(const std::string& path, const char* table) {
  sqlite3* raw = nullptr;
  std::pair<int, bool> out{-1, false};
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &stmt, nullptr);
  if (sqlite3_step(stmt) == SQLITE_ROW) out.first = sqlite3_column_int(stmt, 0);
  sqlite3_finalize(stmt);
  sqlite3_prepare_v2(raw, "SELECT 1 FROM sqlite_schema WHERE name = ?", -1, &stmt, nullptr);
  sqlite3_bind_text(stmt, 1, table, -1, SQLITE_STATIC);
  out.second = sqlite3_step(stmt) == SQLITE_ROW;
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
  return out;
}

TEST(Textbase, VersionOneIsBroughtUpToDateWhenOpened) {
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  int32_t recno = 0;
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    recno = TextbaseFixture::Write(db, {{"Title", "Kept"}});
  }
  const std::string userFile = tb.folder() + "user-a/books.cbu";
  makeVersionOne(tb.path(), false);
  makeVersionOne(userFile, true);

  // A reader that does not write the file (a salvage open reads only)
  // reads it with empty stand-ins and leaves it as it was.
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, OPENF_SALVAGE), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    EXPECT_EQ(TextbaseFixture::Value(db, recno, "Title"), "Kept");
  }
  EXPECT_EQ(schemaOf(tb.path(), "lists"), std::make_pair(1, false));

  // A writer adds the tables in place, keeps the term index in its two
  // orders and rebuilds the word index; the records stay and are found.
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    EXPECT_FALSE(db.TestState(STATE_READ_ONLY));
    EXPECT_EQ(TextbaseFixture::Value(db, recno, "Title"), "Kept");
    CFVDatabase& data = db.engPrimaryDBh()->Database();
    EXPECT_EQ(data.tiQuery(1, "kept")->Recnos(), std::vector<int32_t>{recno});
    data.TotRecs();
    EXPECT_EQ(data.getRecordTotal(0), 1);
    EXPECT_EQ(data.LockRecord(recno), ST_OK) << "a lock keeps its time in the column the file was given";
    CXlist words;
    ASSERT_EQ(words.RedirectList(db.engPrimaryDBh(), XLIST_WORDS, 1), ST_OK);
    ASSERT_EQ(words.LoadFromStart(), ST_OK);
    ASSERT_EQ(words.LoadedCount(), 1);
    EXPECT_EQ(words.Entry(0).text, "kept");
    EXPECT_EQ(words.Entry(0).number, 1) << "the word index holds the record";
    // The user file is brought up to date when it is first read.
    EXPECT_EQ(schemaOf(userFile, "skeleton_values"), std::make_pair(1, false)) << "not read yet";
    db.engPrimaryDBh()->CurrentForms();
  }
  const int current = engine::store::kSchemaVersion;
  EXPECT_EQ(schemaOf(tb.path(), "lists"), std::make_pair(current, true));
  EXPECT_EQ(schemaOf(tb.path(), "skeleton_values"), std::make_pair(current, true));
  EXPECT_EQ(schemaOf(tb.path(), "ia_table"), std::make_pair(current, true));
  EXPECT_EQ(schemaOf(tb.path(), "record_writers"), std::make_pair(current, true));
  EXPECT_EQ(schemaOf(tb.path(), "held_log"), std::make_pair(current, true));
  EXPECT_EQ(schemaOf(tb.path(), "term_index"), std::make_pair(current, false));
  EXPECT_EQ(schemaOf(userFile, "skeleton_values"), std::make_pair(current, true));
}

TEST(Textbase, OneSessionAtATimeMaintainsAThesaurus) {
  TextbaseFixture tb;
  std::string thesaurus = testing_support::kBooksDefinition;
  thesaurus.replace(thesaurus.find("format=1\n"), 9, "format=1\noptions=0x1\n");
  ASSERT_TRUE(tb.Create("thes", thesaurus));
  ASSERT_TRUE(tb.Create());
  CDBCtx first;
  CDBCtx second;
  ASSERT_EQ(tb.Open(first, 0, "thes"), ST_OK);
  ASSERT_EQ(tb.Open(second, 0, "thes"), ST_OK);
  EXPECT_EQ(first.acquireThesaurusMaintenanceLock(), 0);
  EXPECT_EQ(first.acquireThesaurusMaintenanceLock(), 0) << "the holder may ask again";
  EXPECT_EQ(second.acquireThesaurusMaintenanceLock(), -1);
  EXPECT_FALSE(second.ErrorDesc().Pending());
  // Reading it is no maintenance.
  CDBCtx reader;
  ASSERT_EQ(tb.Open(reader, OPENF_READ_ONLY, "thes"), ST_OK);
  EXPECT_EQ(reader.acquireThesaurusMaintenanceLock(), 0);
  dbCloseTextbase(first);
  EXPECT_EQ(second.acquireThesaurusMaintenanceLock(), 0) << "closing gives the lock back";
  // A textbase that is no thesaurus needs no lock.
  CDBCtx books;
  CDBCtx books2;
  ASSERT_EQ(tb.Open(books), ST_OK);
  ASSERT_EQ(tb.Open(books2), ST_OK);
  EXPECT_EQ(books.acquireThesaurusMaintenanceLock(), 0);
  EXPECT_EQ(books2.acquireThesaurusMaintenanceLock(), 0);
}

TEST(Textbase, AccessChecks) {
  TextbaseFixture tb;
  EXPECT_TRUE(dbCheckAccess(nullptr, DBACC_NONE, tb.folder(), "books"));
  EXPECT_FALSE(dbCheckAccess(nullptr, DBACC_EXISTS, tb.folder(), "books"));
  ASSERT_TRUE(tb.Create());
  std::string path;
  EXPECT_TRUE(dbCheckAccess(nullptr, DBACC_EXISTS, tb.folder(), "books", &path));
  EXPECT_EQ(path, tb.path());
  EXPECT_TRUE(dbCheckAccess(nullptr, DBACC_WRITE, tb.folder(), "books"));
  EXPECT_FALSE(dbCheckAccess(nullptr, DBACC_NONE, tb.folder(), "books"));
  EXPECT_TRUE(tTBWriteable("books", tb.folder()));
  // Creating over an existing textbase is refused and leaves it alone.
  EXPECT_FALSE(::testing::Test::HasFailure());
  CDBHeader h;
  h.fields.emplace_back();
  h.fields.back().name = "Only";
  h.Database().BindDBFSpec(tb.ctx(), tb.folder(), "books");
  EXPECT_EQ(h.Database().InitializeDB(0, 1), ST_FAIL);
  EXPECT_TRUE(dbCheckAccess(nullptr, DBACC_EXISTS, tb.folder(), "books"));
}

}  // namespace

namespace {

TEST(Textbase, TheSampleTextbaseIsBuiltWhole) {
  TextbaseFixture tb;
  std::filesystem::copy_file(std::string(QUILLON_BINARY_DIR) + "/samples/catalogue.cba", tb.path("catalogue"));
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, OPENF_READ_ONLY, "catalogue"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  CFVDatabase& data = db.engPrimaryDBh()->Database();
  EXPECT_EQ(data.getRecordTotal(0), 363);
  EXPECT_EQ(TextbaseFixture::Value(db, 1, "Title"), "Strange Case of Dr Jekyll and Mr Hyde");
  EXPECT_EQ(TextbaseFixture::Value(db, 1, "Record ID"), "1");
  EXPECT_EQ(TextbaseFixture::Value(db, 363, "Record ID"), "363");
  EXPECT_EQ(TextbaseFixture::Value(db, 1, "Date Added").size(), 10u);
  EXPECT_EQ(TextbaseFixture::Value(db, 3, "Subject"),
            "Bramley Green (England) -- History -- Periodicals\x1FParish magazines");
  EXPECT_NE(TextbaseFixture::Value(db, 3, "Notes").find("missing.\r\nAwaiting full cataloguing"), std::string::npos);
}

TEST(Textbase, TheSampleNumberAndDateFieldsRefuseWhatIsNoNumberOrDate) {
  TextbaseFixture tb;
  std::filesystem::copy_file(std::string(QUILLON_BINARY_DIR) + "/samples/catalogue.cba", tb.path("catalogue"));
  tb.ctx().SetLocale("en_GB");
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, OPENF_READ_ONLY, "catalogue"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  CDBHeader& header = *db.engPrimaryDBh();
  struct Case {
    const char* field;
    const char* text;
    STATUS status;
  };
  const Case cases[] = {
      {"Pages", "abc", ST_FAIL},      {"Pages", "320", ST_OK},
      {"Year", "19x1", ST_FAIL},      {"Year", "1951", ST_OK},
      {"Copies", "two", ST_FAIL},     {"Series Number", "12", ST_OK},
      {"Acquired", "31/02/1951", ST_FAIL}, {"Acquired", "29/02/2000", ST_OK},
  };
  for (const Case& c : cases) {
    std::string result;
    EXPECT_EQ(vStrToVal(header, nullptr, header.FldNameToFldNo(c.field), c.text, result), c.status)
        << c.field << " " << c.text;
    db.ErrorDesc().Clear();
  }
}

}  // namespace

namespace {

TEST(Textbase, FieldNamesAsXmlNames) {
  // The structure's own names as pages and exports write them.
  CDBHeader header;
  for (const char* name : {"Title", "Record ID", "2nd Author", "Date.Added-1", "Caf\u00E9 &Co", "?"}) {
    FLDDEF field;
    field.name = name;
    header.fields.push_back(field);
  }
  const char* expected[] = {"Title", "Record_ID", "_2nd_Author", "Date.Added-1", "Caf\u00E9__Co", "__"};
  for (uint16_t fno = 1; fno <= 6; ++fno) EXPECT_EQ(header.getFldNameXML(fno), expected[fno - 1]) << fno;
  EXPECT_EQ(header.getFldNameXML(0), "");
  EXPECT_EQ(header.getFldNameXML(7), "");
}

}  // namespace
