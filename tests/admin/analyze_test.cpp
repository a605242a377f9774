// Analyze Textbase as the user runs it: the report of a small textbase
// whose numbers are known, an empty one, and a stopped run.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "admin/textbase_analyze.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/textfile.h"
#include "engine/values.h"
#include "tests/admin/maintenance_fixture.h"

namespace maintest {
namespace {

using testing_support::TextbaseFixture;

// Runs the Analyze Textbase command and checks its report, then compares the worker's figures with
// a count made record by record and with the files on disk. The command tests go through
// Analyze(), which sets up the file choices and box answers before the run and returns the
// report's text; the other two call admAnalyzeWorker on a textbase they hold open. The report
// opener is replaced by one that stores the path in `opened`, where Analyze() expects its own
// report and nothing else.
constexpr UINT ID_ANALYZE = 33216;

// The expected reports list fields 1 to 3 and leave out Gone, the only one with flags. Plain has
// no index setting, so its text counts in the record total but in neither indexed total.
const char* const kMeasured = R"([textbase]
format=1
description=Measured
[field 1]
name=Title
type=1
index=0x1
[field 2]
name=Words
type=1
index=0x100
[field 3]
name=Plain
type=1
[field 4]
name=Gone
type=1
flags=0x100
)";

// Must equal what Masked() leaves of the line: "user file - 1,204KB" becomes "user file - #KB".
// The leading line break makes the blank line after the record length.
const std::string kMaskedSizes =
    "\r\nTotal textbase size: textbase file - #KB; write-ahead log - #KB; shared memory - #KB; user file - #KB\r\n";

class AnalyzeRun : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be tested
    // here before going on.
    if (HasFatalFailure()) return;
    admSetReportOpener([this](const std::string& path) { opened.push_back(path); });
  }
  void TearDown() override {
    // The opener captured this fixture, so it is taken out before the object goes away.
    admSetReportOpener({});
    MaintenanceTest::TearDown();
  }
  // Runs the command on `name`; the report's text.
  std::string Analyze(const std::string& name, std::function<void(CAnalyzeTBStatus&)> during = {}) {
    const std::string report = tb.dir().file(name + "-analysis.txt");
    // The textbase is chosen first, the report file second.
    ChooseFile(tb.path(name));
    ChooseFile(report);
    During<CAnalyzeTBStatus>(during);
    boxes.answer(IDOK);
    Run(ID_ANALYZE);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{report});
    // Emptied so that another call in the same test would again find just its own report.
    opened.clear();
    return testing_support::readFile(report);
  }
  // The sizes line (the files as they are while the textbase is open, its
  // log included: AnalyzeSizes) with its numbers as "#".
  static std::string Masked(const std::string& report) {
    // Only numbers between " - " and "KB" are masked; "Total record data: 2KB" has a colon
    // instead, so its number is still compared.
    return std::regex_replace(report, std::regex(" - [0-9,]+KB"), " - #KB");
  }
  std::vector<std::string> opened;
};

TEST_F(AnalyzeRun, TheReportOfAKnownTextbase) {
  ASSERT_TRUE(tb.Create("measured", kMeasured));
  {
    // The inner block ends the life of db before the command runs on the same textbase.
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "measured"), ST_OK);
    // The \x1F parts Words into entries of 1021 and 3 characters: the longest entry is 1021 and
    // the field 1024, the separator not counted. With Title's one character the record is 1025
    // long. Plain's "z" brings the total to 1026, shown rounded up as 2KB.
    TextbaseFixture::Write(db, {{"Title", "a"}, {"Words", std::string(1021, 'x') + "\x1Fyyy"}});
    const int32_t gone = TextbaseFixture::Write(db, {{"Title", "deleted"}});
    TextbaseFixture::Write(db, {{"Plain", "z"}});
    // Were this record still analysed, the count would be 3 and Title's longest entry 7 instead of
    // 1.
    ASSERT_EQ(db.engPrimaryDBh()->Database().DeleteRecord(gone, DEL_IMMEDIATE), ST_OK);
  }
  const std::string sizes = kMaskedSizes;
  const std::string report = Masked(Analyze("measured"));
  EXPECT_EQ(report,
            tb.path("measured") + "\r\n" +
                "Analyzed 2 records\r\n\r\n"
                "Field                       Max Entries   Max Entry Length   Max Field Length\r\n"
                "  1. Title                      1                 1                  1\r\n"
                "  2. Words                      2              1021               1024\r\n"
                "  3. Plain                      1                 1                  1\r\n"
                "Max record length: 1025\r\n" +
                sizes +
                "Total record data: 2KB\r\n"
                "Total term indexed data: 1 entry; 1KB\r\n"
                "Total word indexed data: 2 entries; 1KB\r\n");
  EXPECT_EQ(Boxes().back(), "The Analyze Textbase operation analyzed 2 records; results are in file '" +
                                tb.dir().file("measured-analysis.txt") + "'.");
}

TEST_F(AnalyzeRun, AnEmptyTextbaseGivesZeros) {
  ASSERT_TRUE(tb.Create("measured", kMeasured));
  const std::string sizes = kMaskedSizes;
  // Zero takes the plural, "0 entries", where the test above has "1 entry", and no data stays 0KB
  // rather than being rounded up to 1KB.
  EXPECT_EQ(Masked(Analyze("measured")), tb.path("measured") + "\r\n" +
                                     "Analyzed 0 records\r\n\r\n"
                                     "Field                       Max Entries   Max Entry Length   Max Field Length\r\n"
                                     "  1. Title                      0                 0                  0\r\n"
                                     "  2. Words                      0                 0                  0\r\n"
                                     "  3. Plain                      0                 0                  0\r\n"
                                     "Max record length: 0\r\n" +
                                     sizes +
                                     "Total record data: 0KB\r\n"
                                     "Total term indexed data: 0 entries; 0KB\r\n"
                                     "Total word indexed data: 0 entries; 0KB\r\n");
}

TEST_F(AnalyzeRun, AStoppedRunStillWritesAndOpensItsReport) {
  constexpr int kFiller = 20000;
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "books"), ST_OK);
    CFVDatabase& data = db.engPrimaryDBh()->Database();
    ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
    // Enough records that the run lasts past a busy machine's pause of
    // the dialog's thread, so that the stop comes while it runs.
    for (int i = 0; i < kFiller; ++i) TextbaseFixture::Write(db, {{"Title", "Filler " + std::to_string(i)}});
    ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  }
  // Given before Analyze() adds its IDOK, so the question about stopping gets Yes and the closing
  // message gets OK.
  boxes.answer(IDYES);  // "Stop processing?"
  const std::string report = Analyze("books", [](CAnalyzeTBStatus& status) { StopAtFirstRecord(status); });
  const size_t at = report.find("Analyzed ");
  ASSERT_NE(at, std::string::npos) << report;
  // "Analyzed " is nine characters long, so the number begins at at + 9; stoi stops at the first
  // character that is no digit.
  const int analysed = std::stoi(report.substr(at + 9));
  // A full run would give 20015, so any smaller count shows that the stop took effect.
  EXPECT_LT(analysed, kFiller + 15);  // the textbase's own 15 besides
  // This is the report's last line, so its presence shows that the stopped run wrote the report to
  // the end.
  EXPECT_NE(report.find("Total word indexed data: "), std::string::npos);
}

// The worker reads its records a set at a time; what it measures must be
// what reading each record alone gives, also where a set ends on a missing
// record and for a record deleted under deferred indexing (neither is
// analysed).
TEST_F(AnalyzeRun, TheWorkerMeasuresWhatReadingEachRecordGives) {
  ASSERT_TRUE(tb.Create("measured", kMeasured));
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "measured"), ST_OK);
  CDBHeader& header = *db.engPrimaryDBh();
  CFVDatabase& data = header.Database();
  ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
  for (int i = 1; i <= 9000; ++i) {
    const std::string n = std::to_string(i);
    // Every seventh record has Plain alone, so the fields' counts differ. Where i is a multiple of
    // 50, as in record 50, the first entry of Words is empty.
    if (i % 7 == 0)
      TextbaseFixture::Write(db, {{"Plain", n}});
    else
      TextbaseFixture::Write(db, {{"Title", "Title " + n}, {"Words", std::string(i % 50, 'w') + "\x1F" + n}});
  }
  ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  // The gaps are the first and last records and both sides of a multiple of 4096, with 4098
  // joining the run of gaps below.
  for (int32_t gone : {1, 4096, 4097, 8192, 9000}) ASSERT_EQ(data.DeleteRecord(gone, DEL_IMMEDIATE), ST_OK);
  ASSERT_EQ(data.setUpdateSetting(UPD_DEFERRED), ST_OK);
  ASSERT_EQ(data.DeleteRecord(4098, DEL_DEFERRED), ST_OK);
  uint8_t status = 0;
  // Record 4098 still has a status, unlike one that is gone, so the test makes sure the deferred
  // mark is really there before relying on it.
  ASSERT_EQ(data.GetRecordStatus(4098, status), ST_OK);
  ASSERT_TRUE(status & RS_DEFERRED_DELETE);

  ANALYZETBCTX run;
  run.dbctx = &db;
  ASSERT_EQ(admAnalyzeWorker(&run), 0);

  ANALYZETBCTX each;
  each.dbctx = &db;
  // Field numbers start at 1, so one slot more than the field count is needed. The worker gets its
  // context without these vectors filled, but admAnalyzeRecord is called directly here and needs
  // them sized first.
  const size_t fieldSlots = static_cast<size_t>(header.FieldCount()) + 1;
  each.maxEntries.assign(fieldSlots, 0);
  each.maxEntryLength.assign(fieldSlots, 0);
  each.maxFieldLength.assign(fieldSlots, 0);
  CFValueList values;
  values.Initialize(db);
  for (int32_t recno = 1; recno <= data.getHighestRecordID(); ++recno) {
    values.Clear(1);
    // A deleted record fails to read and is left out of the count; its error is cleared so that it
    // does not linger into the next read.
    if (data.GetRecord(recno, GETREC_ALL, values) == ST_OK)
      admAnalyzeRecord(each, header, values);
    else
      db.ErrorDesc().Clear();
  }
  // 9000 written, less five deleted at once and one deferred, leaves 8994. The fixed number also
  // catches a mistake that both ways of counting would share.
  EXPECT_EQ(run.status.processed.load(), 8994u);
  EXPECT_EQ(run.status.processed.load(), each.status.processed.load());
  EXPECT_EQ(run.maxEntries, each.maxEntries);
  EXPECT_EQ(run.maxEntryLength, each.maxEntryLength);
  EXPECT_EQ(run.maxFieldLength, each.maxFieldLength);
  EXPECT_EQ(run.maxRecordLength, each.maxRecordLength);
  EXPECT_EQ(run.totalData, each.totalData);
  EXPECT_EQ(run.termData, each.termData);
  EXPECT_EQ(run.wordData, each.wordData);
  EXPECT_EQ(run.termEntries, each.termEntries);
  EXPECT_EQ(run.wordEntries, each.wordEntries);
}

// The sizes Analyze tells of a textbase in a file are its files' own, each
// by what it is, in kilobytes of the size the file system gives: the
// textbase file whole (pages its deleted records left free too), its
// write-ahead log and shared memory while it is open, the user file.
using AnalyzeSizes = AnalyzeRun;

TEST_F(AnalyzeSizes, EachFileIsToldByWhatItIsAtItsSizeOnDisk) {
  // Kept open to the end of the test: SQLite normally removes the -wal and -shm files when the
  // last connection closes, and both are measured below.
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "books"), ST_OK);
  CFVDatabase& data = db.engPrimaryDBh()->Database();
  std::string notes;
  for (int i = 0; i < 400; ++i) notes += "word" + std::to_string(i) + " ";
  std::vector<int32_t> added;
  for (int i = 0; i < 120; ++i)
    added.push_back(TextbaseFixture::Write(db, {{"Title", "Sized " + std::to_string(i)}, {"Notes", notes}}));
  // Each notes text is 3,090 characters long, so deleting 100 of the 120 records releases about
  // 309,000 characters and leaves free pages in the file.
  for (size_t i = 0; i < 100; ++i) ASSERT_EQ(data.DeleteRecord(added[i], DEL_IMMEDIATE), ST_OK);
  int64_t inUse = 0, available = 0;
  ASSERT_EQ(data.GetSQLSize(inUse, available), ST_OK);

  ANALYZETBCTX run;
  run.dbctx = &db;
  ASSERT_EQ(admAnalyzeWorker(&run), 0);
  const std::string path = tb.dir().file("sizes.txt");
  tagTFILE* report = tFileOpen(tb.ctx(), path, TFO_CREATE);
  ASSERT_NE(report, nullptr);
  txtfInitOutput(report, 1, 0);
  ASSERT_EQ(admWriteAnalyzeReport(run, report), ST_OK);
  ASSERT_EQ(tclose(report), ST_OK);

  // The files as they are now, the textbase still open.
  const auto kilobytes = [](const std::string& file) -> int64_t {
    // With an error code file_size does not throw, and a missing file counts as 0. Sizes round up:
    // 1024 bytes give 1, 1025 give 2.
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(file, ec);
    return ec ? 0 : static_cast<int64_t>((bytes + 1023) / 1024);
  };
  std::string userFile;
  ASSERT_EQ(tcatfname("books", tb.ctx().userFilePath, FK_USER_FILE, userFile), ST_OK);
  const int64_t textbase = kilobytes(tb.path("books")), log = kilobytes(tb.path("books") + "-wal"),
                shared = kilobytes(tb.path("books") + "-shm"), user = kilobytes(userFile);
  // If the two were equal, a report of the pages in use could not be told from one of the whole
  // file.
  EXPECT_GT(textbase, inUse) << "the fixture has free pages";
  // A missing file also measures 0, so without these checks the comparisons below could pass with
  // no log, shared memory or user file there.
  EXPECT_GT(log, 0);
  EXPECT_GT(shared, 0);
  EXPECT_GT(user, 0);

  const std::string text = testing_support::readFile(path);
  std::smatch line;
  ASSERT_TRUE(std::regex_search(text, line,
                                std::regex("\r\nTotal textbase size: textbase file - ([0-9,]+)KB; write-ahead log - "
                                           "([0-9,]+)KB; shared memory - ([0-9,]+)KB; user file - ([0-9,]+)KB\r\n")))
      << text;
  // stoll would stop at the comma and read "1,204" as 1, so commas are removed first.
  const auto number = [](std::string digits) {
    std::erase(digits, ',');
    return std::stoll(digits);
  };
  EXPECT_EQ(number(line[1]), textbase);
  EXPECT_EQ(number(line[2]), log);
  EXPECT_EQ(number(line[3]), shared);
  EXPECT_EQ(number(line[4]), user);
  EXPECT_EQ(text.find("other files"), std::string::npos) << text;
}

}  // namespace
}  // namespace maintest
