// Engine store (internal): the PostgreSQL back end: placeholder.
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_tables.h"

namespace engine::store {

// Answers each call of the record table, the index feed and the batch reader by handing PgDb::Fail
// a message that names the method, and returns what Fail returns. No statement is sent and no
// output parameter is written. This constant is the part createSchema joins into its one SQL
// batch, after the structure snapshot's text and before the index and session tables.
const char* const kPgRecordTables = "";

// `status` and `found` keep whatever the caller put there, so the return value has to be looked at
// before either of them.
bool PgRecordTable::recordStatus(Db& db, int32_t recno, uint8_t& status, bool& found) {
  // Unbuilt
  return PgDb::Of(db).Fail("recordStatus is not built on a server yet");
}

// `out` is not cleared here: values from an earlier read stay in it.
bool PgRecordTable::readValues(Db& db, int32_t recno, FieldValues& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("readValues is not built on a server yet");
}

bool PgRecordTable::readRecord(Db& db, int32_t recno, uint8_t& status, bool& found, FieldValues& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("readRecord is not built on a server yet");
}

bool PgRecordTable::readValue(Db& db, int32_t recno, uint16_t fno, std::string& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("readValue is not built on a server yet");
}

bool PgRecordTable::recordChange(Db& db, int32_t recno, RecordChange& out, bool& found) {
  // Unbuilt
  return PgDb::Of(db).Fail("recordChange is not built on a server yet");
}

// Neither the user nor the host is kept anywhere by this call.
bool PgRecordTable::noteWriter(Db& db, int32_t recno, const std::string& user, const std::string& host) {
  // Unbuilt
  return PgDb::Of(db).Fail("noteWriter is not built on a server yet");
}

// `recno` is not set, so the caller holds no new record number after this call.
bool PgRecordTable::newRecord(Db& db, uint8_t status, int64_t now, int32_t& recno) {
  // Unbuilt
  return PgDb::Of(db).Fail("newRecord is not built on a server yet");
}

// `placed` is left alone, so it cannot be read as "the number was taken already".
bool PgRecordTable::newRecordAt(Db& db, uint8_t status, int64_t now, int32_t recno, bool& placed) {
  // Unbuilt
  return PgDb::Of(db).Fail("newRecordAt is not built on a server yet");
}

bool PgRecordTable::putValue(Db& db, int32_t recno, uint16_t fno, const std::string& before, const std::string& data) {
  // Unbuilt
  return PgDb::Of(db).Fail("putValue is not built on a server yet");
}

// The values are views of the caller's memory; nothing here keeps them past the call.
bool PgRecordTable::addValues(Db& db, int32_t recno, const std::vector<std::pair<uint16_t, std::string_view>>& values) {
  // Unbuilt
  return PgDb::Of(db).Fail("addValues is not built on a server yet");
}

bool PgRecordTable::removeValues(Db& db, int32_t recno) {
  // Unbuilt
  return PgDb::Of(db).Fail("removeValues is not built on a server yet");
}

bool PgRecordTable::updateRecord(Db& db, int32_t recno, uint8_t status, int64_t now) {
  // Unbuilt
  return PgDb::Of(db).Fail("updateRecord is not built on a server yet");
}

bool PgRecordTable::queuePending(Db& db, int32_t recno, int op) {
  // Unbuilt
  return PgDb::Of(db).Fail("queuePending is not built on a server yet");
}

// `any` stays as it was, which must not be taken for "nothing is pending".
bool PgRecordTable::anyPending(Db& db, bool& any) {
  // Unbuilt
  return PgDb::Of(db).Fail("anyPending is not built on a server yet");
}

// Both counts are left untouched; a caller that set them to 0 beforehand would still see 0.
bool PgRecordTable::countRecords(Db& db, int32_t& held, int32_t& live) {
  // Unbuilt
  return PgDb::Of(db).Fail("countRecords is not built on a server yet");
}

bool PgRecordTable::countRecordRows(Db& db, int32_t& held, int32_t& live) {
  // Unbuilt
  return PgDb::Of(db).Fail("countRecordRows is not built on a server yet");
}

bool PgRecordTable::anyRecord(Db& db, bool liveOnly, bool& any) {
  // Unbuilt
  return PgDb::Of(db).Fail("anyRecord is not built on a server yet");
}

bool PgRecordTable::highestRecord(Db& db, int32_t& recno) {
  // Unbuilt
  return PgDb::Of(db).Fail("highestRecord is not built on a server yet");
}

// The sink is not called, so a caller that gathers through it ends with nothing gathered and
// learns why only from the return value.
bool PgIndexFeed::eachValue(Db& db, const RecordSink& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("eachValue is not built on a server yet");
}

bool PgIndexFeed::fieldValues(Db& db, uint16_t fno, const ValueSink& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("fieldValues is not built on a server yet");
}

bool PgIndexFeed::recordsWithField(Db& db, uint16_t fno, const RecnoSink& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("recordsWithField is not built on a server yet");
}

bool PgIndexFeed::liveRecords(Db& db, const RecnoSink& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("liveRecords is not built on a server yet");
}

bool PgIndexFeed::removeFieldValues(Db& db, uint16_t fno) {
  // Unbuilt
  return PgDb::Of(db).Fail("removeFieldValues is not built on a server yet");
}

bool PgIndexFeed::pendingKeepValue(Db& db, int32_t recno, uint16_t fno, std::string_view data) {
  // Unbuilt
  return PgDb::Of(db).Fail("pendingKeepValue is not built on a server yet");
}

// `recnos` is neither cleared nor added to.
bool PgIndexFeed::pendingRecords(Db& db, std::vector<int32_t>& recnos) {
  // Unbuilt
  return PgDb::Of(db).Fail("pendingRecords is not built on a server yet");
}

bool PgIndexFeed::pendingKept(Db& db, int32_t recno, std::vector<std::pair<uint16_t, std::string>>& kept) {
  // Unbuilt
  return PgDb::Of(db).Fail("pendingKept is not built on a server yet");
}

// Nothing is deleted, so what is pending for the record stays as it is.
bool PgIndexFeed::pendingClear(Db& db, int32_t recno) {
  // Unbuilt
  return PgDb::Of(db).Fail("pendingClear is not built on a server yet");
}

bool PgIndexFeed::recordsWithStatus(Db& db, uint8_t bits, const RecnoSink& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("recordsWithStatus is not built on a server yet");
}

// The sink gets no record, even for an empty `recnos`, which takes the same path as a full one.
bool PgBatchTable::readRecords(Db& db, const std::vector<int32_t>& recnos, const BatchSink& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("readRecords is not built on a server yet");
}

}  // namespace engine::store
