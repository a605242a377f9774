// Recover Textbase as the user runs it on a textbase with an overwritten
// page: the damaged one goes aside under a free name, a new one of the old
// name holds every record the dump could read, under its number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "admin/textbase_dump.h"
#include "admin/textbase_recover.h"
#include "engine/header.h"
#include "engine/records.h"
#include "exchange/fast_load_dlg.h"
#include "tests/admin/maintenance_fixture.h"

namespace maintest {
namespace {

namespace fs = std::filesystem;
using testing_support::TextbaseFixture;

constexpr UINT ID_RECOVER = 33056;

class RecoverRun : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    if (HasFatalFailure()) return;
    // Numbers with a gap, an INI file, a user file with a choice in it.
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "books", {}, &app.Context()), ST_OK);
    ASSERT_EQ(db.engPrimaryDBh()->Database().DeleteRecord(4, DEL_IMMEDIATE), ST_OK);
    std::ofstream(tb.dir().file("books.ini")) << "[Display]\nFont=Arial\n";
  }
  // Notes the records, then overwrites one page of an index.
  void Damage() {
    before = Contents("books");
    const std::string path = tb.path("books");
    const int64_t page = SqlInt(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'word_order'");
    const int64_t size = SqlInt(path, "PRAGMA page_size");
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(page * size - 400);
    const std::string garbage(300, '\x07');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  std::map<int32_t, std::string> Contents(const std::string& name) {
    CDBCtx db;
    std::map<int32_t, std::string> out;
    if (tb.Open(db, 0, name, {}, &app.Context()) != ST_OK) return out;
    CFVDatabase& data = db.engPrimaryDBh()->Database();
    for (int32_t recno = 1; recno <= data.getHighestRecordID(); ++recno)
      if (data.IsValidRecord(recno))
        out[recno] = TextbaseFixture::Value(db, recno, "Title") + "|" + TextbaseFixture::Value(db, recno, "Author");
    return out;
  }
  // Runs the command; `load` acts in the load's status dialog.
  void Recover(std::function<void(CReloadTBStatus&)> load = {}) {
    ChooseFile(tb.path("books"));
    boxes.answer(IDYES);  // the space question
    dialogs.then<CAskFastLoadOptDlg>([](CAskFastLoadOptDlg& dlg) { platform::Press(dlg, IDOK); });
    WaitFor<CDumpTBStatus>();
    During<CReloadTBStatus>(load);
    boxes.answer(IDOK).answer(IDOK);  // the load's report, the recovery's
    Run(ID_RECOVER);
  }
  std::map<int32_t, std::string> before;
};

TEST_F(RecoverRun, TheDamagedTextbaseGoesAsideAndTheRecordsComeBack) {
  // "books1" is taken by an INI file of that name.
  std::ofstream(tb.dir().file("books1.ini")) << "[Other]\n";
  Damage();
  Recover();
  const auto said = Boxes();
  ASSERT_GE(said.size(), 3u);
  EXPECT_EQ(said.back(), "Recover textbase operation complete.\n\nRecovered textbase is named '" + tb.path("books") +
                             "'.\n\nDo not continue to work in the old textbase, which has been renamed '" +
                             tb.path("books2") + "'.");
  EXPECT_EQ(said[said.size() - 2].rfind("Load of '", 0), 0u) << said[said.size() - 2];
  EXPECT_TRUE(fs::exists(tb.path("books2")));
  EXPECT_TRUE(fs::exists(tb.dir().file("books2.ini")));
  EXPECT_TRUE(fs::exists(tb.dir().file("books.ini")));
  EXPECT_EQ(testing_support::readFile(tb.dir().file("books.ini")), "[Display]\nFont=Arial\n");
  EXPECT_TRUE(fs::exists(app.Context().userFilePath + "books.cbu"));
  EXPECT_EQ(Contents("books"), before);
  EXPECT_EQ(Contents("books").count(4), 0u);
  // The new textbase is sound.
  CDBCtx db;
  EXPECT_EQ(tb.Open(db, 0, "books"), ST_OK) << TextbaseFixture::ErrorText(tb.ctx(), &db);
}

TEST_F(RecoverRun, ALoadThatDoesNotFinishKeepsTheDump) {
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "books"), ST_OK);
    CFVDatabase& data = db.engPrimaryDBh()->Database();
    ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
    for (int i = 0; i < 6000; ++i) TextbaseFixture::Write(db, {{"Title", "Filler " + std::to_string(i)}});
    ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  }
  Damage();
  boxes.answer(IDYES);  // "Stop processing?" of the load
  Recover([](CReloadTBStatus& status) {
    platform::Press(status, IDC_STATUS_STOP);
    PumpUntil([&] { return !status.IsWindowVisible(); });
  });
  const std::string last = Boxes().back();
  EXPECT_EQ(last.rfind("The recovery did not complete: the new textbase '" + tb.path("books") + "'", 0), 0u) << last;
  const size_t kept = last.find("kept in '");
  ASSERT_NE(kept, std::string::npos);
  const std::string dump = last.substr(kept + 9, last.size() - kept - 11);
  EXPECT_TRUE(fs::exists(dump)) << dump;
  EXPECT_TRUE(fs::exists(tb.path("books1")));
  EXPECT_NE(testing_support::readFile(dump).find("$record 15\r\n"), std::string::npos);
  fs::remove(dump);
}

}  // namespace
}  // namespace maintest
