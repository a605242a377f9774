// Dump Textbase and Load New Textbase as the user runs them: records of
// every field type dumped and loaded into a textbase made from the same
// definition come back byte for byte under their numbers.
#include <gtest/gtest.h>

#include <map>

#include "admin/textbase_dump.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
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
  EXPECT_EQ(text.find("$"), std::string::npos);
  EXPECT_EQ(text.find(":::"), std::string::npos);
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
  const std::string text = testing_support::readFile(dump);
  EXPECT_EQ(text.find(":::"), std::string::npos);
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

}  // namespace
}  // namespace maintest
