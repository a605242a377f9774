// Dumping a textbase's records and annotation keys and loading the dump
// into a new textbase: the engine's half of Dump, Load and Recover.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/tagged_text.h"
#include "engine/textfile.h"
#include "engine/values.h"
#include "tests/engine/dump_load_fixture.h"
#include "tests/engine/textbase_fixture.h"

using testing_support::readFile;
using testing_support::TextbaseFixture;
using testing_support::writeFile;

namespace {

// Every field type a record stores.
const std::string kAllTypes = dumptest::AllTypesDefinition(
    {dumptest::kTitle, dumptest::kCount, dumptest::kWhen, dumptest::kTwice, dumptest::kPicture, dumptest::kClass,
     dumptest::kCode, dumptest::kRecordId, dumptest::kAdded, dumptest::kIdent, dumptest::kShelf, dumptest::kBody,
     dumptest::kNotes});

std::map<std::string, std::string> annotations(CFVDatabase& data, TextbaseFixture& tb) {
  const std::string path = tb.dir().file("keys.iab");
  tagTFILE* file = tFileOpen(tb.ctx(), path, TFO_CREATE);
  EXPECT_EQ(data.IATableDumpKeys(file, 0), ST_OK);
  tclose(file);
  std::map<std::string, std::string> out;
  const std::string text = readFile(path);
  CTaggedRecordReader::LineSource lines = tagLinesOf(text);
  std::string line;
  lines(line);
  EXPECT_EQ(line, "IAB 1");
  while (lines(line)) out[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
  return out;
}

// The dump as the program's dump loop writes it: each record, then ":::"
// and the annotation keys when there are any.
void dumpTextbase(CFVDatabase& data, tagTFILE* file) {
  txtfInitOutput(file, TextFileEncodingOption::eDefault, TXTBOM_UNICODE);
  for (int32_t recno = 1; recno <= data.getHighestRecordID(); ++recno)
    if (data.IsValidRecord(recno)) {
      ASSERT_EQ(data.DumpRecord(file, recno), ST_OK) << recno;
    }
  if (data.IATableCount() > 0) {
    txtfPutS(":::\r\n", file);
    ASSERT_EQ(data.IATableDumpKeys(file, 0), ST_OK);
  }
}

// The load's engine calls: the records under their numbers in a write
// batch, the annotation keys, the counters.
void loadTextbase(CDBCtx& db, tagTFILE* file) {
  CDBHeader& header = *db.engPrimaryDBh();
  CFVDatabase& data = header.Database();
  CTaggedRecordReader reader(file);
  ASSERT_EQ(data.BeginWriteBatch(), ST_OK);
  TAGGEDRECORD rec;
  while (reader.ReadRecord(rec)) {
    CFValueList values;
    values.Initialize(db);
    for (const auto& f : rec.fields) values.AddValue(header.FldNameToFldNo(f.name))->setData(f.value);
    int32_t recno = rec.recno;
    ASSERT_EQ(data.WriteRecord(values, recno, 0, 0), ST_OK) << TextbaseFixture::ErrorText(*db.Ctx(), &db);
    EXPECT_EQ(recno, rec.recno);
  }
  ASSERT_EQ(data.EndWriteBatch(), ST_OK);
  EXPECT_TRUE(reader.Problems().empty());
  if (reader.AtAnnotations()) {
    ASSERT_EQ(data.IATableRestoreKeys(file, 0, 1), ST_OK);
  }
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    ASSERT_EQ(data.ResetAutoNumb(fno), ST_OK);
  }
}

class DumpLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    tb.ctx().SetLocale("en_GB");
    ASSERT_TRUE(tb.Create("source", kAllTypes));
    ASSERT_TRUE(tb.Create("target", kAllTypes));
    ASSERT_EQ(tb.Open(source, 0, "source"), ST_OK);
    dumptest::FillSource(source, dumptest::kRecords);
  }

  TextbaseFixture tb;
  CDBCtx source, target;
};

TEST_F(DumpLoad, RecordsNumbersAndAnnotationsComeBackEqual) {
  CFVDatabase& from = source.engPrimaryDBh()->Database();
  const std::string dumpPath = tb.dir().file("all.dmp");
  tagTFILE* out = tFileOpen(tb.ctx(), dumpPath, TFO_CREATE);
  dumpTextbase(from, out);
  ASSERT_EQ(tclose(out), ST_OK);

  ASSERT_EQ(tb.Open(target, 0, "target"), ST_OK);
  tagTFILE* in = tFileOpen(tb.ctx(), dumpPath, TFO_READ);
  loadTextbase(target, in);
  tclose(in);

  CFVDatabase& to = target.engPrimaryDBh()->Database();
  const auto before = dumptest::Stored(source), after = dumptest::Stored(target);
  EXPECT_EQ(after, before);
  EXPECT_EQ(before.size(), 5u);
  EXPECT_EQ(after.count(2), 0u);
  EXPECT_EQ(after.at(6).at("Notes"), "\r\nleading break\n");
  EXPECT_EQ(annotations(to, tb), annotations(from, tb));
  EXPECT_EQ(to.IATableCount(), 2);

  // New records go on past the loaded numbers and counters.
  const int32_t next = TextbaseFixture::Write(target, {{"Title", "After the load"}});
  EXPECT_EQ(next, 8);
  const int highestId = std::stoi(before.at(7).at("Record ID"));
  EXPECT_EQ(TextbaseFixture::Value(target, next, "Record ID"), std::to_string(highestId + 5));
}

TEST_F(DumpLoad, AnEmptyAnnotationTableWritesNoKeysPart) {
  CFVDatabase& from = source.engPrimaryDBh()->Database();
  ASSERT_EQ(from.IATableClear(), ST_OK);
  EXPECT_EQ(from.IATableCount(), 0);
  const std::string dumpPath = tb.dir().file("records.dmp");
  tagTFILE* out = tFileOpen(tb.ctx(), dumpPath, TFO_CREATE);
  dumpTextbase(from, out);
  tclose(out);
  const std::string text = readFile(dumpPath);
  EXPECT_EQ(text.find(":::"), std::string::npos);
  EXPECT_NE(text.find("$record 7\r\n"), std::string::npos);
  EXPECT_NE(text.find("Notes=one\r\n+r=two\r\n+n=three\r\n+=four\r\n"), std::string::npos);
}

TEST_F(DumpLoad, ARecordThatCannotBeReadAnswersWithTheErrorPending) {
  CFVDatabase& from = source.engPrimaryDBh()->Database();
  tagTFILE* out = tFileOpen(tb.ctx(), tb.dir().file("x.dmp"), TFO_CREATE);
  for (int32_t recno : {2, 99}) {
    EXPECT_NE(from.DumpRecord(out, recno), ST_OK) << recno;
    EXPECT_NE(TextbaseFixture::ErrorText(tb.ctx(), &source), "") << recno;
    uResetError(tb.ctx(), &source);
  }
  tclose(out);
}

TEST_F(DumpLoad, ALoadNeverOverwritesARecord) {
  // A number already used goes to the next new record instead.
  CFVDatabase& data = source.engPrimaryDBh()->Database();
  for (int32_t used : {1, 2}) {
    CFValueList values;
    values.Initialize(source);
    values.AddValue(1)->setData("Loaded over " + std::to_string(used));
    int32_t recno = used;
    ASSERT_EQ(data.WriteRecord(values, recno, 0, 0), ST_OK);
    EXPECT_GT(recno, 7);
    EXPECT_EQ(TextbaseFixture::Value(source, recno, "Title"), "Loaded over " + std::to_string(used));
  }
  EXPECT_EQ(TextbaseFixture::Value(source, 1, "Title"), "Plain");
  // A number never given is taken as it is.
  CFValueList values;
  values.Initialize(source);
  values.AddValue(1)->setData("Far ahead");
  int32_t recno = 500;
  ASSERT_EQ(data.WriteRecord(values, recno, 0, 0), ST_OK);
  EXPECT_EQ(recno, 500);
}

TEST_F(DumpLoad, AnnotationBackupsReadBackAndRefuseBadFiles) {
  CFVDatabase& data = source.engPrimaryDBh()->Database();
  // The printed list: the key, the path indented on the next line.
  const std::string printed = tb.dir().file("keys.txt");
  tagTFILE* file = tFileOpen(tb.ctx(), printed, TFO_CREATE);
  ASSERT_EQ(data.IATableDumpKeys(file, 1), ST_OK);
  tclose(file);
  EXPECT_EQ(readFile(printed), "C:/images/a.png|2048\r\n    ann/a.ann\r\nb.png|17\r\n    b.ann\r\n");

  struct Case {
    const char* name;
    std::string text;
    int replace;
    STATUS status;
    std::map<std::string, std::string> table;
    std::string message;  // part of the error's text
  };
  const std::map<std::string, std::string> kept = {{"C:/images/a.png|2048", "ann/a.ann"}, {"b.png|17", "b.ann"}};
  const std::vector<Case> cases = {
      {"merge", "IAB 1\r\nb.png|17\tnew.ann\r\nc.png|1\tc.ann\r\n", 0, ST_OK,
       {{"C:/images/a.png|2048", "ann/a.ann"}, {"b.png|17", "new.ann"}, {"c.png|1", "c.ann"}}, ""},
      {"replace", "IAB 1\r\nc.png|1\tc.ann\r\n", 1, ST_OK, {{"c.png|1", "c.ann"}}, ""},
      {"wrong first line", "IAB 2\r\nc.png|1\tc.ann\r\n", 1, ST_FAIL, kept, "not an image annotation backup"},
      {"empty file", "", 1, ST_FAIL, kept, "not an image annotation backup"},
      {"no tab", "IAB 1\r\nc.png|1\tc.ann\r\nbroken line\r\n", 1, ST_FAIL, kept, "Line 3 of file"},
      {"empty key", "IAB 1\r\n\tc.ann\r\n", 0, ST_FAIL, kept, "Line 2 of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(data.IATableClear(), ST_OK);
    for (const auto& [key, path] : kept) ASSERT_EQ(data.IATableAdd(key, path), ST_OK);
    const std::string path = tb.dir().file("in.iab");
    writeFile(path, c.text);
    tagTFILE* in = tFileOpen(tb.ctx(), path, TFO_READ);
    EXPECT_EQ(data.IATableRestoreKeys(in, 0, c.replace), c.status);
    tclose(in);
    EXPECT_NE(TextbaseFixture::ErrorText(tb.ctx(), &source).find(c.message), std::string::npos)
        << TextbaseFixture::ErrorText(tb.ctx(), &source);
    uResetError(tb.ctx(), &source);
    EXPECT_EQ(annotations(data, tb), c.table);
  }
  std::string found;
  EXPECT_EQ(data.IATableLookup("b.png|17", found), ST_OK);
  EXPECT_EQ(found, "b.ann");
  EXPECT_NE(data.IATableAdd("", "x.ann"), ST_OK);
  EXPECT_NE(TextbaseFixture::ErrorText(tb.ctx(), &source).find("needs a key"), std::string::npos);
  uResetError(tb.ctx(), &source);
  EXPECT_EQ(data.IATableDel("b.png|17"), ST_OK);
  EXPECT_NE(data.IATableLookup("b.png|17", found), ST_OK);
  EXPECT_EQ(TextbaseFixture::ErrorText(tb.ctx(), &source), "");
}

}  // namespace
