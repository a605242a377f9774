// The engine's parts of the debug dumps and of Dump Textbase States: list
// dumps, record dumps, the element file's header, the field_parameters
// table, locks and semaphores.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/maintenance.h"
#include "engine/older_textbase.h"
#include "engine/records.h"
#include "engine/tagged_text.h"
#include "engine/textfile.h"
#include "tests/engine/textbase_fixture.h"

using testing_support::readFile;
using testing_support::TextbaseFixture;

namespace {

class DebugDumps : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb.Create());
    ASSERT_EQ(tb.Open(db), ST_OK);
    TextbaseFixture::Write(db, {{"Title", "Zebra Tales"}, {"Notes", "striped\x1F" "ink"}});
    TextbaseFixture::Write(db, {{"Title", "apple orchard"}, {"Author", "Grower, A."}});
  }

  // What a dump call writes, read back.
  template <typename F>
  std::string Dumped(F write) {
    const std::string path = tb.dir().file("out.dmp");
    tagTFILE* file = tOpenDebugFileEx(tb.ctx(), "out.dmp", tb.folder(), 0);
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(write(file), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
    tclose(file);
    return readFile(path);
  }

  CFVDatabase& data() { return db.engPrimaryDBh()->Database(); }

  TextbaseFixture tb;
  CDBCtx db;
};

TEST_F(DebugDumps, ListDumpsWriteAHeaderAndAnEntryPerLine) {
  const uint16_t title = 1, notes = 4;
  EXPECT_EQ(Dumped([&](tagTFILE* f) { return data().DumpListHeader(title, 1, 4, f); }),
            "Field 1 'Title': term index, 2 entries\r\n");
  EXPECT_EQ(Dumped([&](tagTFILE* f) { return data().DumpList(title, 1, 0x21, f, "    "); }),
            "    apple orchard  (record 2, entry 0)\r\n    Zebra Tales  (record 1, entry 0)\r\n")
      << "unstripped: the entries as stored, in the index's order";
  const std::string folds = Dumped([&](tagTFILE* f) { return data().DumpList(title, 1, 0x20, f, ""); });
  EXPECT_NE(folds.find("zebra tales  (record 1, entry 0)"), std::string::npos) << folds;
  EXPECT_EQ(Dumped([&](tagTFILE* f) { return data().DumpList(notes, 2, 0, f, "  "); }), "  ink\r\n  striped\r\n");
  ASSERT_EQ(data().IATableAdd("img|1", "a.ann"), ST_OK);
  EXPECT_EQ(Dumped([&](tagTFILE* f) { return data().DumpList(0, 9, 0, f, ""); }), "img|1 -> a.ann\r\n");
  EXPECT_EQ(Dumped([&](tagTFILE* f) { return data().DumpListHeader(0, 9, 4, f); }),
            "Field 0 '': annotation list, 1 entry\r\n");
}

TEST_F(DebugDumps, RecordDumpsTaggedAndAsStored) {
  const std::string tagged = Dumped([&](tagTFILE* f) {
    TPLCTX out;
    out.Initialize(&data(), f);
    return data().DumpRecordAux(out, 1);
  });
  EXPECT_EQ(tagged.rfind("Title=Zebra Tales\r\nNotes=striped\r\nNotes=ink\r\n\"Record ID\"=100\r\n\"Date Added\"=", 0), 0u)
      << tagged;
  EXPECT_TRUE(tagged.ends_with("\r\n$\r\n")) << tagged;
  const std::string rows = Dumped([&](tagTFILE* f) { return data().DumpRecordDbg(f, 1, 1); });
  EXPECT_EQ(rows.rfind("Record 1: status 0x1, version 1, created ", 0), 0u) << rows;
  EXPECT_NE(rows.find("  field 4 'Notes', 11 bytes, 2 entries: striped<1F>ink\r\n"), std::string::npos) << rows;
  tagTFILE* file = tOpenDebugFileEx(tb.ctx(), "none.dmp", tb.folder(), 0);
  EXPECT_EQ(data().DumpRecordDbg(file, 77, 1), ST_NO_RECORD);
  tclose(file);
  uResetError(tb.ctx(), &db);
}

TEST_F(DebugDumps, TheElementFileHeader) {
  std::unique_ptr<APPFHEADER> appf = tbfReadAppfHeader(*db.engPrimaryDBh(), APPF_TEXTBASE);
  ASSERT_TRUE(appf);
  EXPECT_EQ(appf->name, "books");
  EXPECT_EQ(appf->date, db.engPrimaryDBh()->createdDate);
  std::unique_ptr<APPFHEADER> user = tbfReadAppfHeader(*db.engPrimaryDBh(), APPF_USER_FILE);
  ASSERT_TRUE(user);
  EXPECT_EQ(user->userFName, "books.cbu");
  EXPECT_EQ(user->userPath, tb.ctx().userFilePath);
}

TEST_F(DebugDumps, TheFieldParameterTableIsMadeAndTheTextbaseStillOpensWhole) {
  ASSERT_EQ(data().doUndocumentedSQLFunction(), ST_OK);
  ASSERT_EQ(data().doUndocumentedSQLFunction(), ST_OK) << "made again";
  dbCloseTextbase(db);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(tb.path().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(raw, "SELECT count(*), group_concat(name, '|') FROM field_parameters", -1, &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))),
            "Title|Author|Year|Notes|Record ID|Date Added");
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
  ASSERT_EQ(tb.Open(db), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
  CDBCtx checked;
  dbCloseTextbase(db);
  ASSERT_EQ(tb.Open(checked, 0, "books", {}, nullptr, OPENMODE_CHECK), ST_OK);
  CHKTBCTX check;
  check.Initialize(checked, 0, 0, 1, 0);
  ASSERT_EQ(ckDoCheckTextbase(check), ST_OK);
  EXPECT_EQ(check.problems, 0);
}

TEST_F(DebugDumps, TextbaseStatesListLocksAndSemaphores) {
  ASSERT_EQ(data().LockRecord(2), ST_OK);
  std::vector<LOCKEDRECORD> locks;
  ASSERT_EQ(data().GetLockedRecords(locks), ST_OK);
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_EQ(locks[0].recno, 2);
  EXPECT_NE(locks[0].holder.find("@"), std::string::npos) << locks[0].holder;
  EXPECT_GT(locks[0].expiresMs, 0);
  EXPECT_EQ(data().LockedRecordCount(), 1);

  ASSERT_EQ(data().GrabSemaphore(SEM_XLISTS, 0), ST_OK);
  SEMSTATE sem;
  ASSERT_EQ(acfGetSemaphoreState(data(), SEM_XLISTS, sem), ST_OK);
  EXPECT_EQ(sem.useCount, 1);
  EXPECT_FALSE(sem.holder.empty());
  ASSERT_EQ(acfGetSemaphoreState(data(), SEM_INDEX, sem), ST_OK);
  EXPECT_EQ(sem.useCount, 0);
  EXPECT_EQ(sem.holder, "");

  // A count that cannot be had is -1 with the error pending, never 0.
  std::unique_ptr<CDBHeader> alone = dbGetDBh(tb.ctx(), tb.folder(), "books", 0, DBH_READ);
  ASSERT_TRUE(alone);
  alone->Database().CloseAllDBFiles();
  EXPECT_EQ(alone->Database().LockedRecordCount(), -1);
  EXPECT_NE(uCheckError(tb.ctx(), nullptr), ERRSEV_NONE);
  uResetError(tb.ctx(), nullptr);
}

}  // namespace
