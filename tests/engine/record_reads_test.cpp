// Reading records beyond one at a time: which version a read gave and the
// statuses of records deleted or not writable (RecordVersions), a set read
// in batches (BatchedReads), and record skeletons kept in the textbase
// and the user file (SkeletonStore).
#include <gtest/gtest.h>


#include "engine/header.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/values.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::TextbaseFixture;

class RecordFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb.Create());
    ASSERT_EQ(tb.Open(db), ST_OK);
  }
  CFVDatabase& data() { return db.engPrimaryDBh()->Database(); }
  int32_t Write(const char* title, int32_t recno = 0) { return TextbaseFixture::Write(db, {{"Title", title}}, recno); }
  // Reads a title with the field reader, as boxes and reports do.
  std::string Read(int32_t recno) {
    CFldVal reader;
    reader.Initialize(db);
    return reader.InitField(recno, 1) == ST_OK ? reader.LoadField() : "<" + std::to_string(db.ErrorDesc().stringId) + ">";
  }

  TextbaseFixture tb;
  CDBCtx db;
};

using RecordVersions = RecordFixture;

TEST_F(RecordVersions, DeferredIndexingGivesNewAndOldVersions) {
  const int32_t plain = Write("Plain");
  const int32_t doomed = Write("Doomed");
  ASSERT_EQ(data().setUpdateSetting(UPD_DEFERRED), ST_OK);
  const int32_t fresh = Write("Fresh");
  ASSERT_EQ(data().DeleteRecord(doomed, DEL_BY_MODE), ST_OK);

  EXPECT_EQ(Read(plain), "Plain");
  EXPECT_EQ(data().GetReadRecordFlags(), 0);
  EXPECT_EQ(Read(fresh), "Fresh");
  EXPECT_EQ(data().GetReadRecordFlags(), READF_NEW_VERSION);
  EXPECT_EQ(Read(doomed), "Doomed");  // still read, as it was
  EXPECT_EQ(data().GetReadRecordFlags(), READF_OLD_VERSION);

  CFValueList values;
  values.Initialize(db);
  ASSERT_EQ(data().GetRecord(fresh, GETREC_ALL, values), ST_OK);
  EXPECT_EQ(data().GetReadRecordFlags(), READF_NEW_VERSION);
  EXPECT_EQ(data().GetRecord(doomed, GETREC_ALL, values), ST_DEFERRED_DELETED);
  EXPECT_EQ(db.ErrorDesc().stringId, 16684);
  EXPECT_EQ(data().GetReadRecordFlags(), READF_OLD_VERSION);
  db.ErrorDesc().Clear();
  int32_t recno = doomed;
  EXPECT_EQ(data().WriteRecord(values, recno, 1, 1), ST_DEFERRED_DELETED);
  EXPECT_EQ(data().DeleteRecord(doomed, DEL_DEFERRED), ST_DEFERRED_DELETED);
  db.ErrorDesc().Clear();

  // Deleted for good: since the search.
  ASSERT_EQ(data().DeleteRecord(doomed, DEL_IMMEDIATE), ST_OK);
  EXPECT_EQ(data().GetRecord(doomed, GETREC_ALL, values), ST_FIELD_KILLED);
  EXPECT_EQ(TextbaseFixture::ErrorText(tb.ctx(), &db), "Record " + std::to_string(doomed) + " has been deleted.");
  db.ErrorDesc().Clear();
  EXPECT_EQ(data().GetRecord(9999, GETREC_ALL, values), ST_NO_RECORD);
  db.ErrorDesc().Clear();

  // Read-only access: no write access to any record.
  dbCloseTextbase(db);
  ASSERT_EQ(tb.Open(db, OPENF_READ_ONLY), ST_OK);
  recno = plain;
  EXPECT_EQ(data().WriteRecord(values, recno, 1, 1), ST_NO_WRITE_ACCESS);
  EXPECT_EQ(data().DeleteRecord(plain, DEL_BY_MODE), ST_NO_WRITE_ACCESS);
}

using BatchedReads = RecordFixture;

TEST_F(BatchedReads, ASetIsReadInItsOrderAndRecordsGoneMeanwhileAnswerTheirStatus) {
  std::vector<int32_t> recnos;
  for (int i = 0; i < 300; ++i) recnos.push_back(Write(("Title " + std::to_string(i)).c_str()));
  std::reverse(recnos.begin(), recnos.end());  // a sorted set reads in its own order
  CRecSet set(recnos);
  ASSERT_EQ(data().BeginBatchedRecordGet(set, 1), ST_OK);
  ASSERT_EQ(data().GetBatchedRecord(0), ST_OK);
  EXPECT_EQ(Read(recnos[0]), "Title 299");

  // Another session deletes one record of the part already read and one
  // of a later part: the first still reads as read, the second is gone.
  CDBCtx other;
  ASSERT_EQ(tb.Open(other), ST_OK);
  ASSERT_EQ(other.engPrimaryDBh()->Database().DeleteRecord(recnos[5], DEL_IMMEDIATE), ST_OK);
  ASSERT_EQ(other.engPrimaryDBh()->Database().DeleteRecord(recnos[280], DEL_IMMEDIATE), ST_OK);
  ASSERT_EQ(other.engPrimaryDBh()->Database().setUpdateSetting(UPD_DEFERRED), ST_OK);
  ASSERT_EQ(TextbaseFixture::Write(other, {{"Title", "Changed"}}, recnos[290]), recnos[290]);

  std::vector<int32_t> skipped;
  int read = 0;
  for (int32_t pos = 0; pos < static_cast<int32_t>(recnos.size()); ++pos) {
    const STATUS st = data().GetBatchedRecord(pos);
    if (st != ST_OK) {
      EXPECT_EQ(st, ST_FIELD_KILLED) << pos;
      skipped.push_back(pos);
      db.ErrorDesc().Clear();
      continue;
    }
    const std::string title = Read(recnos[static_cast<size_t>(pos)]);
    ++read;
    if (pos == 290) {
      EXPECT_EQ(title, "Changed");
      EXPECT_EQ(data().GetReadRecordFlags(), READF_NEW_VERSION);
    } else {
      EXPECT_EQ(title, "Title " + std::to_string(299 - pos)) << pos;
    }
  }
  EXPECT_EQ(skipped, std::vector<int32_t>{280});
  EXPECT_EQ(read, 299);
  EXPECT_EQ(data().GetBatchedRecord(300), ST_NO_RECORD);
  db.ErrorDesc().Clear();
  data().EndBatchedRecordGet();
  EXPECT_EQ(Read(recnos[5]), "<16411>");  // outside the batch, as stored now
}

TEST_F(BatchedReads, AReportAndAWriteJobReadSideBySideEachInItsOwnBatch) {
  std::vector<int32_t> recnos;
  for (int i = 0; i < 300; ++i) recnos.push_back(Write(("Title " + std::to_string(i)).c_str()));
  CRecSet forwards(recnos);
  std::vector<int32_t> reversed(recnos.rbegin(), recnos.rend());
  CRecSet backwards(reversed);
  ASSERT_EQ(data().BeginBatchedRecordGet(forwards, 0, BATCH_REPORT), ST_OK);
  ASSERT_EQ(data().GetBatchedRecord(0, BATCH_REPORT), ST_OK);
  // The write job starts its own batch and ends it: the report's goes on.
  ASSERT_EQ(data().BeginBatchedRecordGet(backwards, 1, BATCH_OUTPUT), ST_OK);
  for (int32_t pos = 0; pos < 300; pos += 37) {
    ASSERT_EQ(data().GetBatchedRecord(pos, BATCH_OUTPUT), ST_OK) << pos;
    EXPECT_EQ(Read(reversed[static_cast<size_t>(pos)]), "Title " + std::to_string(299 - pos)) << pos;
    ASSERT_EQ(data().GetBatchedRecord(pos, BATCH_REPORT), ST_OK) << pos;
    EXPECT_EQ(Read(recnos[static_cast<size_t>(pos)]), "Title " + std::to_string(pos)) << pos;
  }
  data().EndBatchedRecordGet(BATCH_OUTPUT);
  EXPECT_EQ(data().GetBatchedRecord(299, BATCH_REPORT), ST_OK);
  EXPECT_EQ(Read(recnos[299]), "Title 299");
  EXPECT_EQ(data().GetBatchedRecord(0, BATCH_OUTPUT), ST_NO_RECORD);
  db.ErrorDesc().Clear();
  data().EndBatchedRecordGet(BATCH_REPORT);
}

using SkeletonStore = RecordFixture;

// Rows of skeleton_values at an address, read with the back end itself.
int rowsAt(const std::string& path, uint32_t address) {
  const std::vector<std::string> row =
      testing_support::StoreRow(path, "SELECT count(*) FROM skeleton_values WHERE address = " + std::to_string(address));
  return row.empty() ? -1 : std::stoi(row[0]);
}

std::vector<uint8_t> body(uint32_t address) {
  return {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address >> 16),
          static_cast<uint8_t>(address >> 24)};
}

TEST_F(SkeletonStore, ASkeletonsValuesAreWrittenReadAndFreedWithItsObject) {
  const int32_t record = Write("A record");
  CFValueList values;
  values.Initialize(db);
  values.setUsage(VLU_SKELETON);
  values.AddValue(1)->setData("Untitled draft");
  values.AddValue(2)->setData("Anon\x1FUnknown");
  values.AddValue(4)->setData("");
  const CObjFile file = data().GetObjFile(OBJF_PUBLIC);
  uint32_t address = 0;
  ASSERT_EQ(data().WriteRecSkel(values, file, address), ST_OK);
  EXPECT_NE(address, 0u);

  // Read type 2: the record reader reads the skeleton, whatever the number.
  ASSERT_EQ(data().InitReadSkel(file, address), ST_OK);
  EXPECT_EQ(data().GetReadRecordType(), READREC_SKELETON);
  EXPECT_EQ(Read(0), "Untitled draft");
  EXPECT_EQ(Read(record), "Untitled draft");
  CFValueList loaded;
  loaded.Initialize(db);
  ASSERT_EQ(data().GetRecord(0, GETREC_ALL, loaded), ST_OK);
  ASSERT_NE(loaded.FindField(nullptr, 2), nullptr);
  EXPECT_EQ(loaded.FindField(nullptr, 2)->getData(), "Anon\x1FUnknown");
  EXPECT_EQ(loaded.FindField(nullptr, 4), nullptr);  // empty values are not kept
  data().InitReadRecord();
  EXPECT_EQ(Read(record), "A record");

  // Written again at its address: replaced; afresh: another address, also
  // when the first holds nothing.
  values.FindField(nullptr, 1)->setData("Second draft");
  uint32_t again = address;
  ASSERT_EQ(data().WriteRecSkel(values, file, again), ST_OK);
  EXPECT_EQ(again, address);
  CFValueList empty;
  empty.Initialize(db);
  uint32_t blank = 0, next = 0;
  ASSERT_EQ(data().WriteRecSkel(empty, file, blank), ST_OK);
  ASSERT_EQ(data().WriteRecSkel(values, file, next), ST_OK);
  EXPECT_NE(blank, next);

  // The object keeps its address; deleting it frees its values with it.
  TBOBJINFO info;
  info.name = "Draft";
  info.flags = OBJF_PUBLIC;
  ASSERT_EQ(tbfSaveObject(*db.engPrimaryDBh(), OBJ_SKELETON, info, body(address)), 0);
  ASSERT_EQ(data().InitReadSkel(file, address), ST_OK);
  EXPECT_EQ(Read(0), "Second draft");
  data().ClearReadBuffers();
  EXPECT_EQ(Read(0), "");
  data().InitReadRecord();
  // Saved over by a skeleton at another address: the old values go.
  ASSERT_EQ(tbfSaveObject(*db.engPrimaryDBh(), OBJ_SKELETON, info, body(next)), 0);
  EXPECT_EQ(rowsAt(tb.path(), address), 0);
  EXPECT_GT(rowsAt(tb.path(), next), 0);
  ASSERT_EQ(tbfDeleteObject(*db.engPrimaryDBh(), OBJ_SKELETON, info), ST_OK);
  EXPECT_EQ(rowsAt(tb.path(), next), 0);
  EXPECT_EQ(cfFreeCellChain(file, blank), ST_OK);
  EXPECT_EQ(rowsAt(tb.path(), blank), 0);
}

TEST_F(SkeletonStore, APrivateSkeletonLivesInTheUserFile) {
  CFValueList values;
  values.Initialize(db);
  values.AddValue(1)->setData("Mine");
  const CObjFile file = data().GetObjFile(OBJF_PRIVATE);
  uint32_t address = 0;
  ASSERT_EQ(data().WriteRecSkel(values, file, address), ST_OK);
  EXPECT_GT(rowsAt(tb.folder() + "user-a/books.cbu", address), 0);
  EXPECT_EQ(rowsAt(tb.path(), address), 0);
  ASSERT_EQ(data().InitReadSkel(file, address), ST_OK);
  EXPECT_EQ(Read(0), "Mine");
}

}  // namespace
