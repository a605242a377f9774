// Dump Textbase and Load New Textbase as the user runs them: records of
// every field type dumped and loaded into a textbase made from the same
// definition come back byte for byte under their numbers.
#include <gtest/gtest.h>

#include <map>

#include "admin/textbase_dump.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "exchange/fast_load_dlg.h"
#include "tests/admin/maintenance_fixture.h"

namespace maintest {
namespace {

using testing_support::TextbaseFixture;

constexpr UINT ID_DUMP = 32843;
constexpr UINT ID_LOAD = 32844;
constexpr UINT kExceptionKind = 146;

// Every field type a record stores.
const char* const kAllTypes = R"([textbase]
format=1
description=Every type
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Count
type=3
index=0x13
[field 3]
name=When
type=4
index=0x13
[field 4]
name=Twice
type=5
index=0x13
formula=[Count] * 2
[field 5]
name=Later
type=6
formula=[When] + 30
[field 6]
name=Picture
type=7
[field 7]
name=Class
type=8
index=0x1
[field 8]
name=Code
type=12
index=0x1
[field 9]
name=Record ID
type=10
index=0x13
auto-next=100
auto-increment=5
[field 10]
name=Added
type=11
index=0x13
date-when=1
date-what=2
[field 11]
name=Ident
type=13
[field 12]
name=Shelf
type=15
index=0x1
[field 13]
name=Body
type=16
index=0x100
[field 14]
name=Notes
type=1
index=0x300
[field 15]
name=Group
type=14
[field 16]
name=Borrowed
type=9
link-textbase=books
link-field=1
)";

using Record = testing_support::FieldValues;

// Values a line could lose: lone CR and LF, CR LF, tabs, end blanks,
// formatting sequences, empty entries, leading "$", "+" and "\", rich text,
// non-ASCII.
const std::vector<Record> kRecords = {
    {{"Title", "Plain"}, {"Count", "12"}, {"When", "2024-03-05"}, {"Notes", "one\rtwo\nthree\r\nfour"}},
    {{"Title", "Gone later"}},
    {{"Title", "  end blanks  "}, {"Notes", "tab\there\x1F\x1F" "after two"}, {"Code", "$dollar\x1F+plus\x1F\\back"}},
    {{"Title", "Formatting \x1B" "b\x1C" "bold\x1B" "B\x1C"}, {"Picture", "img/a.png\x1Fimg/b.png"},
     {"Class", "025.3"}, {"Shelf", "QA 76.9 .D3"}, {"Borrowed", "Black cats"}},
    {{"Title", "Gone too"}},
    {{"Title", "Rich Übersicht ünïcödé"}, {"Body", "{\\rtf1\\ansi Hello \\b bold\\b0\\par\r\nsecond\\par\n}"},
     {"Notes", "\r\nleading break\n"}},
    {{"Title", "Last"}, {"Count", "7"}, {"Notes", "\x1F"}},
};

class DumpLoadRoundTrip : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(tb.Create("source", kAllTypes));
    ASSERT_TRUE(tb.Create("target", kAllTypes));
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "source"), ST_OK);
    for (const Record& r : kRecords) ASSERT_NE(TextbaseFixture::Write(db, r), 0);
    CFVDatabase& data = db.engPrimaryDBh()->Database();
    ASSERT_EQ(data.DeleteRecord(2, DEL_IMMEDIATE), ST_OK);
    ASSERT_EQ(data.DeleteRecord(5, DEL_IMMEDIATE), ST_OK);
    ASSERT_EQ(data.IATableAdd("C:/images/a.png|2048", "ann/a.ann"), ST_OK);
    ASSERT_EQ(data.IATableAdd("b.png|17", "b.ann"), ST_OK);
  }

  // Every stored value of every record, by record number.
  std::map<int32_t, std::map<std::string, std::string>> Contents(const std::string& name) {
    CDBCtx db;
    EXPECT_EQ(tb.Open(db, 0, name), ST_OK);
    CDBHeader& header = *db.engPrimaryDBh();
    CFVDatabase& data = header.Database();
    std::map<int32_t, std::map<std::string, std::string>> out;
    for (int32_t recno = 1; recno <= data.getHighestRecordID(); ++recno) {
      if (!data.IsValidRecord(recno)) continue;
      auto& fields = out[recno];
      for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
        const std::string value = TextbaseFixture::Value(db, recno, header.Field(fno)->name);
        if (!value.empty()) fields[header.Field(fno)->name] = value;
      }
    }
    return out;
  }

  // Runs Dump Textbase of `name` into `dump`; `during` acts in the status
  // dialog. Answers the closing message.
  std::string Dump(const std::string& name, const std::string& dump,
                   std::function<void(CDumpTBStatus&)> during = {}) {
    ChooseFile(tb.path(name));
    ChooseFile(dump);
    if (during)
      dialogs.then<CDumpTBStatus>([during](CDumpTBStatus& status) { during(status); });
    else
      WaitFor<CDumpTBStatus>();
    boxes.answer(IDOK);
    Run(ID_DUMP);
    EXPECT_EQ(Current(), nullptr);
    return Boxes().empty() ? std::string() : Boxes().back();
  }

  // Runs Load New Textbase of `dump` into `name`. Answers the closing message.
  std::string Load(const std::string& name, const std::string& dump) {
    ChooseFile(tb.path(name));
    ChooseFile(dump);
    dialogs.then<CAskFastLoadOptDlg>([](CAskFastLoadOptDlg& dlg) { platform::Press(dlg, IDOK); });
    WaitFor<CReloadTBStatus>();
    boxes.answer(IDOK);
    Run(ID_LOAD);
    EXPECT_EQ(files.pending(), 0u);
    return Boxes().empty() ? std::string() : Boxes().back();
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
