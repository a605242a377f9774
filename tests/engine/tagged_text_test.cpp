// The tagged record format: what the reader makes of its input (bad lines
// included), what the writer writes, and the sample data read whole.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/tagged_text.h"
#include "engine/textfile.h"
#include "engine/values.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Parses the text with a fresh reader and returns each record as name and value pairs in the order
// the reader gave them, so comparing results checks field order too. Problems are handed over only
// after the last record, so they cover the whole input.
std::vector<Fields> readAll(const std::string& text, std::vector<TAGGEDPROBLEM>* problems = nullptr) {
  CTaggedRecordReader reader(tagLinesOf(text));
  std::vector<Fields> out;
  TAGGEDRECORD rec;
  // One `rec` serves all the calls, so its fields are copied out before the next record is read.
  while (reader.ReadRecord(rec)) {
    Fields f;
    for (const auto& field : rec.fields) f.emplace_back(field.name, field.value);
    out.push_back(f);
  }
  if (problems) *problems = reader.Problems();
  return out;
}

TEST(TaggedText, ReaderCases) {
  const struct {
    const char* what;
    std::string input;
    // Entries of a repeated field are joined by \x1F and continuation lines by CR LF. A $ with no
    // fields before it yields no record: the fourth case has two in a row, yet expects two
    // records, not three.
    std::vector<Fields> records;
    std::vector<uint32_t> badLines;
  } cases[] = {
      {"entries of one field join",
       "Title=A\nAuthor=X\nAuthor=Y\n$\nTitle=B\n$\n",
       {{{"Title", "A"}, {"Author", "X\x1FY"}}, {{"Title", "B"}}},
       {}},
      {"quoted names, both quotes, CR LF and CR ends",
       "\"Shelf Mark\"=SC 1\r\n'Series Number'=3\r$\r\n",
       {{{"Shelf Mark", "SC 1"}, {"Series Number", "3"}}},
       {}},
      {"continuations and escapes",
       "Notes=\\$24.95\n+=\\+ map\n+=\\\\scans\\x\n+=plain \\$ inside\nTitle=\"Quoted\" title\n$\n",
       {{{"Notes", "$24.95\r\n+ map\r\n\\scans\\x\r\nplain \\$ inside"}, {"Title", "\"Quoted\" title"}}},
       {}},
      {"empty entries and a record without its $",
       "Notes=\nNotes=second\nTitle=\n$\n$\nTitle=last",
       {{{"Notes", "\x1Fsecond"}, {"Title", ""}}, {{"Title", "last"}}},
       {}},
      {"bad lines are passed over, the rest kept",
       "Title=Kept\nno equals sign\n\"Unclosed=x\n+=goes on Title\n$\n+=nothing to continue\nTitle=Next\n",
       {{{"Title", "Kept\r\ngoes on Title"}}, {{"Title", "Next"}}},
       {2, 3, 6}},
  };
  for (const auto& c : cases) {
    std::vector<TAGGEDPROBLEM> problems;
    EXPECT_EQ(readAll(c.input, &problems), c.records) << c.what;
    std::vector<uint32_t> lines;
    for (const auto& p : problems) lines.push_back(p.line);
    EXPECT_EQ(lines, c.badLines) << c.what;
  }
}

TEST(TaggedText, WriterOutputReadsBack) {
  const struct {
    // The exact output expected. The mark before a continuation's equals sign keeps the kind of
    // break: += for CR LF, +n= for a lone LF, +r= for a lone CR.
    std::string name, value, lines;
  } cases[] = {
      {"Title", "Plain", "Title=Plain\r\n"},
      {"Shelf Mark", "SC 1", "\"Shelf Mark\"=SC 1\r\n"},
      {"Author", "X\x1FY", "Author=X\r\nAuthor=Y\r\n"},
      {"Notes", "$5\r\n+ more\n\\end", "Notes=\\$5\r\n+=\\+ more\r\n+n=\\\\end\r\n"},
      {"Notes", "\rlone\r", "Notes=\r\n+r=lone\r\n+r=\r\n"},
      {"Notes", "\x1F" "b\x1F", "Notes=\r\nNotes=b\r\nNotes=\r\n"},
      {"+odd", "v", "\"+odd\"=v\r\n"},
      {"a\"=b c", "v", "'a\"=b c'=v\r\n"},
  };
  for (const auto& c : cases) {
    const std::string text = tagFormatField(c.name, c.value);
    EXPECT_EQ(text, c.lines) << c.name;
    // Every value reads back byte for byte, lone line breaks too.
    EXPECT_EQ(readAll(text + "$\r\n"), (std::vector<Fields>{{{c.name, c.value}}})) << c.name;
  }
}

// /dev/full opens normally but refuses written data for want of space, so the failure shows only
// once output really reaches the device.
TEST(TaggedText, TheWriterAnswersAFailedWriteFromThenOn) {
  testing_support::TextbaseFixture tb;
  tagTFILE* file = tFileOpen(tb.ctx(), "/dev/full", TFO_CREATE);
  ASSERT_NE(file, nullptr);
  TPLCTX writer;
  ASSERT_EQ(writer.Initialize(nullptr, file), ST_OK);
  const std::string value(64 * 1024, 'v');
  STATUS st = ST_OK;
  // Buffering may hide the first failures, so up to 64 values of 64 KiB, 4 MiB in all, are pushed
  // until a flush reports one.
  for (int i = 0; i < 64 && st == ST_OK; ++i) {
    writer.putFieldName("Notes");
    writer.putField(value);
    st = writer.flushLine();
  }
  EXPECT_NE(st, ST_OK) << "the full disk is told";
  EXPECT_NE(writer.putFieldName("Notes"), ST_OK);
  EXPECT_NE(writer.putField("x"), ST_OK);
  EXPECT_NE(writer.putRecordEnd(), ST_OK);
  EXPECT_NE(tclose(file), ST_OK);
}

TEST(TaggedText, TextbaseRecordsRoundTripThroughAFile) {
  testing_support::TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  CDBCtx db;
  ASSERT_EQ(tb.Open(db), ST_OK);
  CDBHeader& h = *db.engPrimaryDBh();
  // The values cover non-ASCII text, a field of two entries, and lines starting with $ and \,
  // which the writer must escape.
  const testing_support::FieldValues record = {
      {"Title", "Ἰλιάς"}, {"Author", "Homer\x1F" "Pope, Alexander"}, {"Notes", "$ first\r\n\\ second"}};
  const int32_t r = testing_support::TextbaseFixture::Write(db, record);

  const std::string path = tb.dir().file("dump.dmp");
  tagTFILE* out = tFileOpen(tb.ctx(), path, TFO_CREATE);
  txtfInitOutput(out, TextFileEncodingOption::eUTF8, TXTBOM_UNICODE);
  TPLCTX writer;
  ASSERT_EQ(writer.Initialize(&h.Database(), out), ST_OK);
  CFldVal reader;
  reader.Initialize(db);
  for (uint16_t fno = 1; fno <= h.FieldCount(); ++fno) {
    if (reader.InitField(r, fno) != ST_OK || !reader.len) continue;
    writer.putFieldName(h.Field(fno)->name);
    // InitField has already loaded the first piece, hence do-while. A long value comes in several
    // pieces, all put under the one field name before the line is flushed.
    do writer.putField(std::string_view(reader.data, reader.len));
    while (reader.continued && reader.MoreField() == 0);
    writer.flushLine();
  }
  writer.putRecordEnd();
  // The close must succeed before the file is read back, as buffered output may reach it only now.
  ASSERT_EQ(tclose(out), ST_OK);

  tagTFILE* in = tFileOpen(tb.ctx(), path, TFO_READ);
  CTaggedRecordReader back(in);
  TAGGEDRECORD rec;
  ASSERT_TRUE(back.ReadRecord(rec));
  tclose(in);
  // Fields are matched by name, whatever their order; one missing from the dump leaves `found`
  // false.
  for (const auto& [field, value] : record) {
    bool found = false;
    for (const auto& f : rec.fields)
      if (f.name == field) found = f.value == value;
    EXPECT_TRUE(found) << field;
  }
  EXPECT_TRUE(back.Problems().empty());
}

TEST(TaggedText, TheSampleReadsWhole) {
  const std::string path = std::string(QUILLON_SOURCE_DIR) + "/samples/catalogue.dmp";
  const std::string text = testing_support::readFile(path);
  ASSERT_FALSE(text.empty()) << path;
  std::vector<TAGGEDPROBLEM> problems;
  const std::vector<Fields> records = readAll(text, &problems);
  EXPECT_EQ(records.size(), 363u);
  EXPECT_TRUE(problems.empty());
  size_t escaped = 0;
  for (const auto& r : records)
    for (const auto& [name, value] : r) escaped += name == "Notes" && value.rfind("$24.95", 0) == 0;
  // Exactly one Notes value starts with $24.95 once its escape is removed; rfind from position 0
  // tests the prefix only.
  EXPECT_EQ(escaped, 1u);
}

}  // namespace
