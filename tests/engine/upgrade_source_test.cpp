// A textbase of the older format read as the source of an upgrade: its
// lists, element directories, element-file header and records, copied into
// a new textbase under the same record numbers.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/maintenance.h"
#include "engine/objects.h"
#include "engine/older_textbase.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "engine/xlist.h"
#include "tests/engine/orders_fixture.h"

using testing_support::OrdersFixture;
using testing_support::TextbaseFixture;

namespace {

void setVersion(const std::string& path, int version) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, ("PRAGMA user_version = " + std::to_string(version)).c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
}

// Builds a textbase with the current engine, gives it a validation list, records with a gap and a
// form, then closes it and stamps it as version 0. A test therefore starts with an older textbase
// that is closed.
class UpgradeSource : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb.MakeOne("orders"));
    CDBCtx db;
    ASSERT_EQ(tb.OpenOrders(db), ST_OK);
    CDBHeader& h = *db.engPrimaryDBh();
    CXListEdit list;
    ASSERT_EQ(list.RedirectList(&h, XLIST_VALIDATION, h.FldNameToFldNo("Status")), ST_OK);
    // Added out of order and in mixed case; the upgrade test expects them back sorted without
    // regard to case.
    for (const char* e : {"open", "Shipped", "Cancelled"}) ASSERT_EQ(list.InsertListEntry(e), ST_OK);
    for (int i = 1; i <= 4; ++i)
      TextbaseFixture::Write(db, {{"Customer", "Customer " + std::to_string(i)}, {"Status", "open"}});
    // Leaves records 1, 3 and 4, so a copy that numbered its records afresh would show.
    ASSERT_EQ(h.Database().DeleteRecord(2, DEL_IMMEDIATE), ST_OK);
    TBOBJINFO form;
    // Longer than 30 characters, so that the cut made by the older layout can be seen.
    form.name = "A rather long form name for the older layout's thirty";
    form.flags = OBJF_PUBLIC;
    ASSERT_EQ(tbfSaveObject(h, OBJ_FORM, form, body), 0);
    dbCloseTextbase(db);
    // Comes last: from here on the ordinary open refuses the textbase, and the engine has let go
    // of the file.
    setVersion(tb.path("orders"), 0);
  }

  OrdersFixture tb;
  // Holds zero bytes in the middle, so a copy that stopped at the first zero would differ.
  const std::vector<uint8_t> body{7, 0, 0, 1, 2, 3};
};

TEST_F(UpgradeSource, TheOlderTextbaseIsReadThroughTheHooksAndCopiedUnderItsNumbers) {
  CDBCtx old;
  ASSERT_NE(tb.OpenOrders(old), ST_OK) << "the ordinary open asks for the upgrade";
  EXPECT_EQ(uCheckError(tb.ctx(), &old), ERRSEV_UPGRADE);
  // Clears the refusal, so that the later check for ERRSEV_NONE speaks of the record reads alone.
  uResetError(tb.ctx(), &old);
  ASSERT_EQ(tb.Open(old, OPENF_EXCLUSIVE | OPENF_UPGRADE, "orders", {}, nullptr, OPENMODE_UPGRADE), ST_OK);
  CDBHeader& oh = *old.engPrimaryDBh();
  CFVDatabase& from = oh.Database();

  // The validation list, key by key.
  KEYPARAMS key;
  std::vector<std::string> keys;
  // The search sets key to the first entry and GetNextXListKey moves the same key on, until a
  // status other than ST_OK ends the loop.
  for (STATUS st = from.SearchForXListKey(oh.FldNameToFldNo("Status"), XLIST_VALIDATION, 1, 16, key); st == ST_OK;
       st = from.GetNextXListKey(key))
    keys.push_back(key.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Cancelled", "open", "Shipped"}));
  // No substitution list was filled for Region here, so the first search already answers ST_END.
  EXPECT_EQ(from.SearchForXListKey(oh.FldNameToFldNo("Region"), XLIST_SUBSTITUTION, 1, 16, key), ST_END);

  // The element directories and the element file's header.
  std::unique_ptr<TBOBJDIR_OLD> forms = tbfReadObjDirOld(oh, APPF_TEXTBASE, OBJ_FORM);
  ASSERT_TRUE(forms);
  ASSERT_EQ(forms->entries.size(), 1u);
  TBOBJINFO info;
  // Turns the older entry into the current form. The name arrives as its first 30 characters,
  // ending in "for th", while the flags stay whole.
  info.Copy_old(forms->entries[0].info);
  EXPECT_EQ(info.name, "A rather long form name for th");
  EXPECT_EQ(info.flags, OBJF_PUBLIC);
  EXPECT_EQ(forms->entries[0].data, body);
  // A directory that cannot be given comes back as a null pointer.
  EXPECT_FALSE(tbfReadObjDirOld(oh, APPF_TEXTBASE, 9));
  std::unique_ptr<APPFHEADER> appf = tbfReadAppfHeaderOld(oh, APPF_TEXTBASE);
  ASSERT_TRUE(appf);
  EXPECT_EQ(appf->type, APPF_TEXTBASE);
  EXPECT_EQ(appf->name, "orders");
  EXPECT_GT(appf->nextID, 1);

  // The records into a new textbase under their numbers.
  ASSERT_TRUE(tb.Create("orders_1", OrdersFixture::Definition("orders")));
  CDBCtx fresh;
  ASSERT_EQ(tb.Open(fresh, 0, "orders_1"), ST_OK);
  CFVDatabase& to = fresh.engPrimaryDBh()->Database();
  std::vector<int32_t> copied;
  // Runs up to and including the highest number, 4 here, and meets the gap at 2 on the way.
  for (int32_t recno = 1; recno <= from.getHighestRecordID(); ++recno) {
    CFValueList values;
    // Set up for the new textbase, since the values are written there; both come from the same
    // definition. A list made on every pass keeps one record's values out of the next.
    values.Initialize(fresh);
    const STATUS read = from.DumpOldRecord(values, recno);
    // A gap is normal and is skipped before the ASSERT, which would otherwise end the test at
    // record 2.
    if (read == ST_NO_RECORD) continue;
    ASSERT_EQ(read, ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &old);
    // Goes in as the number wanted and is handed to WriteRecord as a variable. Keeping written,
    // not recno, in copied shows the number the record really got.
    int32_t written = recno;
    ASSERT_EQ(to.WriteRecord(values, written, 0, 0), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &fresh);
    copied.push_back(written);
  }
  EXPECT_EQ(copied, (std::vector<int32_t>{1, 3, 4}));
  EXPECT_EQ(uCheckError(tb.ctx(), &old), ERRSEV_NONE) << "a missing number leaves nothing pending";
  // With renumbering, record 3 would hold "Customer 4".
  EXPECT_EQ(TextbaseFixture::Value(fresh, 3, "Customer"), "Customer 3");
  EXPECT_EQ(TextbaseFixture::Value(fresh, 4, "Status"), "open");
  CFValueList none;
  none.Initialize(old);
  // A deleted number inside the range and one beyond the highest give the same status.
  EXPECT_EQ(from.DumpOldRecord(none, 2), ST_NO_RECORD);
  EXPECT_EQ(from.DumpOldRecord(none, 99), ST_NO_RECORD);
}

TEST_F(UpgradeSource, ANewUserFileIsMadeOpenedAndTheLogCopied) {
  ASSERT_TRUE(tb.Create("fresh", OrdersFixture::Definition("orders")));
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "fresh"), ST_OK);
  ASSERT_EQ(tbuCreate(tb.ctx(), tb.ctx().userFilePath, "fresh_1"), ST_OK);
  // The user file is opened into the context that already holds the textbase, so its header is
  // then read through the primary header.
  ASSERT_EQ(db.OpenDBFile(tb.ctx().userFilePath, "fresh_1", FK_USER_FILE, 1), ST_OK)
      << TextbaseFixture::ErrorText(tb.ctx(), &db);
  std::unique_ptr<APPFHEADER> user = tbfReadAppfHeader(*db.engPrimaryDBh(), APPF_USER_FILE);
  ASSERT_TRUE(user);
  EXPECT_EQ(user->type, APPF_USER_FILE);
  // The counter starts at 1, whereas the textbase with a saved form stands above 1.
  EXPECT_EQ(user->nextID, 1) << "the new user file holds nothing yet";
  EXPECT_NE(db.OpenDBFile(tb.ctx().userFilePath, "missing", FK_USER_FILE, 1), ST_OK);
  uResetError(tb.ctx(), &db);

  const std::string oldLog = tb.dir().file("old.log"), newLog = tb.dir().file("new.log");
  testing_support::writeFile(oldLog, "line one\r\nline two\r\n");
  testing_support::writeFile(newLog, "started\r\n");
  tagTFILE* from = tFileOpen(tb.ctx(), oldLog, TFO_READ);
  // Opened for update, so the line already there stays and the copied data follows it.
  tagTFILE* to = tFileOpen(tb.ctx(), newLog, TFO_UPDATE);
  EXPECT_EQ(tcopyData(from, to), ST_OK);
  // Both files are closed before the new log is read back, so that the copied lines are in it.
  tclose(from);
  tclose(to);
  EXPECT_EQ(testing_support::readFile(newLog), "started\r\nline one\r\nline two\r\n");
}

}  // namespace
