// Records: what writes store and delete, record status under immediate
// and deferred indexing, read-only access, value editing by characters,
// the piecewise field reader, and the textbase log.
#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/src/utf8.h"
#include "engine/values.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::TextbaseFixture;

// Gives each test its own new textbase, opened in db; a failed ASSERT in SetUp keeps the test body
// from running.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb.Create());
    ASSERT_EQ(tb.Open(db), ST_OK);
  }
  // Looked up on each call rather than kept, so it also holds after a test closes db and opens it
  // again.
  CFVDatabase& data() { return db.engPrimaryDBh()->Database(); }

  TextbaseFixture tb;
  // Declared after tb, so the context is destroyed before the fixture that holds the textbase.
  CDBCtx db;
};

TEST_F(RecordsTest, WritesStoreOnlyTheListedValues) {
  const int32_t r = TextbaseFixture::Write(db, {{"Title", "Emma"}, {"Author", "Austen, Jane"}});
  // Passing r changes that record instead of adding one. Title is not listed here and must survive
  // the write.
  TextbaseFixture::Write(db, {{"Notes", "A note"}}, r);
  EXPECT_EQ(TextbaseFixture::Value(db, r, "Title"), "Emma");
  EXPECT_EQ(TextbaseFixture::Value(db, r, "Notes"), "A note");
  TextbaseFixture::Write(db, {{"Author", ""}}, r);  // an empty value removes the field's data
  EXPECT_EQ(TextbaseFixture::Value(db, r, "Author"), "");

  CDBHeader& h = *db.engPrimaryDBh();
  CFValueList values;
  values.Initialize(db);
  // The list names field 1 alone, so GETREC_LISTED fills that value and leaves the record's Notes
  // out.
  values.AddValue(1);
  ASSERT_EQ(data().GetRecord(r, GETREC_LISTED, values), ST_OK);
  EXPECT_EQ(values.Count(), 1u);  // only what the list held
  EXPECT_FALSE(data().IsFieldModified(values, r, 1));
  // This edits the list's value only; nothing in this test writes it back. The change must show
  // both on the list and when the field is compared for record r.
  values.FindField(&h, 1)->appendData(" (second edition)");
  EXPECT_TRUE(values.IsModified());
  EXPECT_TRUE(data().IsFieldModified(values, r, 1));
  EXPECT_EQ(data().GetRecord(9999, GETREC_ALL, values), ST_NO_RECORD);
  EXPECT_EQ(db.ErrorDesc().stringId, 16411);
}

TEST_F(RecordsTest, DeletedRecordsKeepTheirNumbers) {
  const int32_t r1 = TextbaseFixture::Write(db, {{"Title", "One"}});
  const int32_t r2 = TextbaseFixture::Write(db, {{"Title", "Two"}});
  ASSERT_EQ(data().DeleteRecord(r2, DEL_IMMEDIATE), ST_OK);
  EXPECT_FALSE(data().IsValidRecord(r2));
  uint8_t status = 0;
  ASSERT_EQ(data().GetRecordStatus(r2, status), ST_OK);
  EXPECT_EQ(status, RS_DELETED);
  EXPECT_EQ(TextbaseFixture::Value(db, r2, "Title"), "<no record>");
  // r2 was the highest number when it was deleted, so this is where reuse would show: with r2 as
  // 2, the new record must be 3, not 2.
  const int32_t r3 = TextbaseFixture::Write(db, {{"Title", "Three"}});
  EXPECT_EQ(r3, r2 + 1);  // never reused
  // A deleted number answers ST_FIELD_KILLED, while a number that never existed gives
  // ST_NO_RECORD.
  EXPECT_EQ(data().DeleteRecord(r2, DEL_IMMEDIATE), ST_FIELD_KILLED);  // deleted since
  CFValueList values;
  values.Initialize(db);
  values.AddValue(1)->setData("resurrected");
  // WriteRecord takes the number by reference, so it needs a variable. A deleted number must not
  // be brought back by writing to it.
  int32_t target = r2;
  EXPECT_EQ(data().WriteRecord(values, target, 0, 1), ST_FIELD_KILLED);
  data().TotRecs();
  // Three records were written and r2 deleted, which leaves r1 and r3.
  EXPECT_EQ(data().getRecordTotal(0), 2);
  EXPECT_FALSE(data().isTextbaseEmpty(1));
  ASSERT_EQ(data().DeleteRecord(r1, DEL_IMMEDIATE), ST_OK);
  // With the update setting the textbase opened with, DEL_BY_MODE removes the record at once;
  // under UPD_DEFERRED it only marks it.
  ASSERT_EQ(data().DeleteRecord(r3, DEL_BY_MODE), ST_OK);
  EXPECT_TRUE(data().isTextbaseEmpty(0));
  // The highest number stays at r3 although no record is left, so numbering goes on from there.
  EXPECT_EQ(data().getHighestRecordID(), r3);
}

TEST_F(RecordsTest, DeferredIndexingMarksRecordsPending) {
  // Written before the switch to deferred indexing, so it starts out with no work pending.
  const int32_t kept = TextbaseFixture::Write(db, {{"Title", "Before"}});
  EXPECT_FALSE(db.TestState(COND_DEFERRED_PENDING));
  ASSERT_EQ(data().setUpdateSetting(UPD_DEFERRED), ST_OK);
  EXPECT_TRUE(data().testUpdateSetting(UPD_DEFERRED));
  EXPECT_FALSE(data().testUpdateSetting(UPD_SHARED));
  const int32_t r = TextbaseFixture::Write(db, {{"Title", "Deferred"}});
  uint8_t status = 0;
  ASSERT_EQ(data().GetRecordStatus(r, status), ST_OK);
  EXPECT_EQ(status, RS_ACTIVE | RS_PENDING);
  EXPECT_TRUE(db.TestState(COND_DEFERRED_PENDING));

  // Under UPD_DEFERRED this adds two flags to the status and leaves the record in place: it is
  // still active, valid and readable.
  ASSERT_EQ(data().DeleteRecord(kept, DEL_BY_MODE), ST_OK);
  ASSERT_EQ(data().GetRecordStatus(kept, status), ST_OK);
  EXPECT_EQ(status, RS_ACTIVE | RS_PENDING | RS_DEFERRED_DELETE);
  EXPECT_TRUE(data().IsValidRecord(kept));  // held until the index work is posted
  EXPECT_EQ(TextbaseFixture::Value(db, kept, "Title"), "Before");
  data().TotRecs();
  // Both kept and r are still stored, so total 0 is 2; total 1 is 1 because kept is marked for
  // deletion.
  EXPECT_EQ(data().getRecordTotal(0), 2);
  EXPECT_EQ(data().getRecordTotal(1), 1);
  // An immediate delete removes it after all.
  ASSERT_EQ(data().DeleteRecord(kept, DEL_IMMEDIATE), ST_OK);
  EXPECT_FALSE(data().IsValidRecord(kept));
}

TEST_F(RecordsTest, ReadOnlyAccessRefusesWrites) {
  // The record has to exist before the textbase is closed and opened again read-only, since
  // nothing can be added after that.
  const int32_t r = TextbaseFixture::Write(db, {{"Title", "Kept"}});
  dbCloseTextbase(db);
  ASSERT_EQ(tb.Open(db, OPENF_READ_ONLY), ST_OK);
  EXPECT_TRUE(db.TestState(STATE_READ_ONLY));
  EXPECT_TRUE(data().testAccess(ACC_READ_ONLY));
  EXPECT_EQ(data().GetRecordACLevel(r), RAC_READ_ONLY);
  EXPECT_FALSE(data().testUpdateSetting(UPD_WRITE_MODES));
  CFValueList values;
  values.Initialize(db);
  values.AddValue(1)->setData("Changed");
  int32_t recno = r;
  EXPECT_EQ(data().WriteRecord(values, recno, 1, 1), ST_NO_WRITE_ACCESS);
  // Checked straight after the refused write, before the calls below can set the error description
  // again.
  EXPECT_EQ(db.ErrorDesc().errType, ERRT_NOT_WRITEABLE);
  EXPECT_EQ(data().DeleteRecord(r, DEL_IMMEDIATE), ST_NO_WRITE_ACCESS);
  EXPECT_EQ(data().setUpdateSetting(UPD_SHARED), ST_FAIL);
  EXPECT_EQ(TextbaseFixture::Value(db, r, "Title"), "Kept");

  // A refusal after an unreported failure leaves that failure as the cause.
  db.ErrorDesc().SetSysError(ERRT_LOCK_HELD, 0, "cause", ERRSEV_ERROR);
  // Both refusals must return ST_FAIL without overwriting the ERRT_LOCK_HELD error set above.
  EXPECT_EQ(data().setUpdateSetting(UPD_SHARED), ST_FAIL);
  EXPECT_EQ(data().ClearLockedRecords(), ST_FAIL);
  EXPECT_EQ(db.ErrorDesc().errType, ERRT_LOCK_HELD);
}

// A new record's Automatic Numbers, written one record after another: a
// field without a value takes its counter's next number (two counters side
// by side), a value given takes none, a counter moving by 0 gives its
// number to every record. On the server the numbers are drawn with the
// record's own number: a write refused afterwards has used them up (as a
// rollback there does), a number taken meanwhile by a record placed at it
// is passed over without drawing, and a textbase made before its counters
// were sequences counts in its fields' rows.
TEST_F(RecordsTest, NewRecordsTakeTheirAutomaticNumbersOnceEach) {
  // The two sections are appended to the books definition. Serial counts 1, 2, 3; Fixed starts at
  // 7 and moves by 0, so it stays at 7.
  ASSERT_TRUE(tb.Create("numbered", std::string(testing_support::kBooksDefinition) +
                                        "[field 7]\nname=Serial\ntype=10\nindex=0x13\nauto-next=1\nauto-increment=1\n"
                                        "[field 8]\nname=Fixed\ntype=10\nindex=0x13\nauto-next=7\nauto-increment=0\n"));
  CDBCtx numbered;
  ASSERT_EQ(tb.Open(numbered, 0, "numbered"), ST_OK);
  // Used as an index into id and serial below: false picks the embedded result, true the server's.
  const bool server = testing_support::ServerStore();
  struct Case {
    const char* what;
    std::string serverSql;  // run on the server's database first, when given
    testing_support::FieldValues values;
    STATUS status;
    const char* id[2];  // Record ID, Serial, Fixed: embedded, server
    const char* serial[2];
    const char* fixed;
  };
  // The cases share one textbase and build on each other, so their order matters. Record ID moves
  // by 5: 100, then 105 for "Four", as the given 42 and 43 draw nothing. The refused write uses up
  // 110 and Serial 4 on the server only, so "Six" gets 110 and 4 embedded, 115 and 5 there.
  // Setting the sequence to max(recno) - 1 makes the next number drawn one already taken; passing
  // over it must not cost a second Record ID, hence 120 and not 125. The older textbase's rows get
  // last value plus increment, 120 + 5 = 125, before the sequences are dropped.
  const Case cases[] = {
      {"none given", "", {{"Title", "One"}}, ST_OK, {"100", "100"}, {"1", "1"}, "7"},
      {"one given", "", {{"Title", "Two"}, {"Record ID", "42"}}, ST_OK, {"42", "42"}, {"2", "2"}, "7"},
      {"all given", "", {{"Title", "Three"}, {"Record ID", "43"}, {"Serial", "44"}, {"Fixed", "45"}}, ST_OK,
       {"43", "43"}, {"44", "44"}, "45"},
      {"none given again", "", {{"Title", "Four"}}, ST_OK, {"105", "105"}, {"3", "3"}, "7"},
      {"refused after its number", "", {{"Title", "Not \xff text"}}, ST_FAIL, {}, {}, nullptr},
      {"after the refusal", "", {{"Title", "Six"}}, ST_OK, {"110", "115"}, {"4", "5"}, "7"},
      {"a number placed meanwhile", "SELECT setval('record_numbers', max(recno) - 1) FROM records",
       {{"Title", "Seven"}}, ST_OK, {"115", "120"}, {"5", "6"}, "7"},
      {"an older textbase without sequences",
       "UPDATE fields f SET auto_next = s.last_value + s.increment_by FROM pg_sequences s "
       "WHERE s.sequencename = 'auto_number_' || f.fno; DROP SEQUENCE auto_number_5, auto_number_7, auto_number_8",
       {{"Title", "Eight"}}, ST_OK, {"120", "125"}, {"6", "7"}, "7"},
      {"and the next", "", {{"Title", "Nine"}}, ST_OK, {"125", "130"}, {"7", "8"}, "7"},
  };
  CDBHeader& header = *numbered.engPrimaryDBh();
  CFVDatabase& records = header.Database();
  int32_t highest = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (server && !c.serverSql.empty()) testing_support::StoreRow(tb.path("numbered"), "SELECT 1", c.serverSql);
    CFValueList list;
    list.Initialize(numbered);
    for (const auto& [field, value] : c.values) list.AddValue(header.FldNameToFldNo(field))->setData(value);
    // Zero asks for a new record; WriteRecord puts the number it assigned here.
    int32_t recno = 0;
    ASSERT_EQ(records.WriteRecord(list, recno, 0, 1), c.status) << TextbaseFixture::ErrorText(tb.ctx(), &numbered);
    if (c.status != ST_OK) {
      EXPECT_EQ(records.getHighestRecordID(), highest) << "nothing is left of a refused write";
      // Cleared so that this expected failure does not stay pending as the cause of a later one.
      numbered.ErrorDesc().Clear();
      continue;
    }
    // Only greater, not highest + 1, because on the server a refused write also uses up a record
    // number.
    EXPECT_GT(recno, highest);
    highest = recno;
    EXPECT_EQ(TextbaseFixture::Value(numbered, recno, "Record ID"), c.id[server]);
    EXPECT_EQ(TextbaseFixture::Value(numbered, recno, "Serial"), c.serial[server]);
    EXPECT_EQ(TextbaseFixture::Value(numbered, recno, "Fixed"), c.fixed);
  }
  dbCloseTextbase(numbered);
}

TEST(FormattedValue, EntriesAndEditsCountCharacters) {
  CFormattedValue v;
  // \x1F separates entries. In characters: "Brontë" 0 to 5, separator 6, "Čapek" 7 to 11,
  // separators 12 and 13 with an empty entry between them, "Zoë" 14 to 16, 17 in all.
  v.setData("Brontë\x1F" "Čapek\x1F\x1F" "Zoë");
  EXPECT_EQ(v.EntryCount(), 4u);
  EXPECT_EQ(v.getRawDataLength(), 17u);
  const struct {
    // Ends are exclusive, so the empty entry 2 starts and ends at 13. Entry 4 does not exist and
    // gives the value's length for both.
    size_t entry, start, end;
  } entries[] = {{0, 0, 6}, {1, 7, 12}, {2, 13, 13}, {3, 14, 17}, {4, 17, 17}};
  for (const auto& e : entries) {
    EXPECT_EQ(v.getEntryStart(e.entry), e.start) << e.entry;
    EXPECT_EQ(v.getEntryEnd(e.entry), e.end) << e.entry;
  }
  std::string text;
  // Any position inside an entry finds the whole entry: 9 lies within "Čapek".
  EXPECT_EQ(v.getEntryText(9, text), 5u);
  EXPECT_EQ(text, "Čapek");
  EXPECT_EQ(v.getEntryText(13, text), 0u);
  EXPECT_EQ(v.getDataChar(5), U'ë');
  EXPECT_EQ(v.getDataChar(99), 0u);
  v.insertRawData(7, "Karel ", 6);
  EXPECT_EQ(v.getData(), "Brontë\x1F" "Karel Čapek\x1F\x1F" "Zoë");
  // The insert moved "Zoë" from 14 to 20. The last argument counts characters: "Chloé" is 5
  // characters but 6 bytes.
  v.replaceRawData(20, 3, "Chloé", 5);
  // The literal is split before "Chloé" because C is a hex digit and would otherwise be read as
  // part of the \x1F escape.
  EXPECT_EQ(v.getData(), "Brontë\x1F" "Karel Čapek\x1F\x1F" "Chloé");
  EXPECT_EQ(v.appendData(std::string("\xC3", 1)), 0);  // not UTF-8: shown, as U+FFFD
  // 17 + 6 inserted + 2 more from the replacement = 25, and the stray byte counts as one
  // character, at position 25.
  EXPECT_EQ(v.getRawDataLength(), 26u);
  EXPECT_EQ(v.getDataChar(25), U'\uFFFD');
}

TEST_F(RecordsTest, FieldReaderGivesLongValuesInWholeCharacters) {
  std::string notes;
  // This makes 120,000 bytes. Each "é" fills the last two of every four bytes, so a cut at a fixed
  // byte count could fall inside one.
  for (int i = 0; i < 60000; ++i) notes += i % 2 ? "é" : "ab";  // pieces must not cut an "é" in two
  const int32_t r = TextbaseFixture::Write(db, {{"Notes", notes}, {"Title", "Short"}});
  CFldVal reader;
  reader.Initialize(db);
  ASSERT_EQ(reader.InitField(r, 4), ST_OK);
  std::string joined;
  int pieces = 0;
  while (true) {
    const std::string_view piece(reader.data, reader.len);
    EXPECT_TRUE(engine::utf8Valid(piece));
    EXPECT_LE(piece.size(), CFldVal::kPieceBytes);
    joined += piece;
    ++pieces;
    // The first piece comes from InitField, each later one from MoreField, which returns nonzero
    // when there is none.
    if (!reader.continued || reader.MoreField() != 0) break;
  }
  EXPECT_EQ(joined, notes);
  // More than two pieces means that at least one had a cut at both ends.
  EXPECT_GT(pieces, 2);
  EXPECT_NE(reader.MoreField(), 0);

  // Values not yet written are read first; record -2 is the field's name.
  CFValueList pending;
  pending.Initialize(db);
  pending.AddValue(1)->setData("Unsaved\x1F" "title");
  // The stored title is "Short"; the unsaved value in the list must win over it.
  ASSERT_EQ(reader.InitField(r, 1, &pending), ST_OK);
  EXPECT_EQ(reader.LoadField(), "Unsaved\x1F" "title");
  size_t offset = 0;
  EXPECT_EQ(reader.NextSubfield(offset), 0);
  // "Unsaved" is 7 characters plus its separator, so the second entry starts at 8. There is no
  // third, so the next call returns nonzero.
  EXPECT_EQ(offset, 8u);
  EXPECT_NE(reader.NextSubfield(offset), 0);
  ASSERT_EQ(reader.InitField(-2, 2), ST_OK);
  EXPECT_EQ(reader.LoadField(), "Author");
}

TEST(Log, RecordAndProgramEventsAreLogged) {
  TextbaseFixture tb;
  std::string definition = testing_support::kBooksDefinition;
  // Inserted right before log-field1, so that the setting lands in the same section.
  definition.insert(definition.find("log-field1"), "log=1\n");
  ASSERT_TRUE(tb.Create("logged", definition));
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "logged"), ST_OK);
  CFVDatabase& data = db.engPrimaryDBh()->Database();
  ASSERT_TRUE(data.LogFile());
  // The title has two entries; the log lines expected below show only the first.
  const int32_t r = TextbaseFixture::Write(db, {{"Title", "Middlemarch\x1Fsecond entry"}});
  TextbaseFixture::Write(db, {{"Year", "1871"}}, r);
  data.LogEvent(LOG_NOTE, 0, "A free note");
  data.LogEvent(LOG_RECORD_NOTE, r, "Record not changed because text not found.");
  data.LogEvent(LOG_BATCH_DELETE_START, 0, nullptr);
  ASSERT_EQ(data.DeleteRecord(r, DEL_IMMEDIATE), ST_OK);
  // Copied before the close, while the context still has its header open. The file is read
  // afterwards so that it includes the closing line.
  const std::string path = data.LogFile()->path;
  dbCloseTextbase(db);
  const std::string log = testing_support::readFile(path);
  for (const char* expected :
       {": Textbase opened using slot", ": Record added 1 (Middlemarch)\r\n", ": Record modified 1 (Middlemarch)\r\n",
        ": A free note\r\n", ": 1 (Middlemarch): Record not changed because text not found.\r\n",
        ": Batch Deletion started\r\n", ": Record deleted 1 (Middlemarch)\r\n", ": Textbase closed freeing slot"})
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;

  // Without a log nothing is written and nothing fails.
  CDBCtx quiet;
  ASSERT_TRUE(tb.Create());
  ASSERT_EQ(tb.Open(quiet), ST_OK);
  EXPECT_EQ(quiet.engPrimaryDBh()->Database().LogFile(), nullptr);
  quiet.engPrimaryDBh()->Database().LogEvent(LOG_NOTE, 0, "nowhere");
  EXPECT_FALSE(quiet.ErrorDesc().Pending());
}

}  // namespace
