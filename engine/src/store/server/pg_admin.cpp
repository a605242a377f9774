// Engine store (internal): the PostgreSQL back end: placeholder.
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_tables.h"

namespace engine::store {

bool PgAdminTables::iaLookup(Db& db, std::string_view key, std::string& path, bool& found) {
  // Unbuilt
  return PgDb::Of(db).Fail("iaLookup is not built on a server yet");
}

bool PgAdminTables::iaPut(Db& db, std::string_view key, std::string_view path) {
  // Unbuilt
  return PgDb::Of(db).Fail("iaPut is not built on a server yet");
}

bool PgAdminTables::iaDelete(Db& db, std::string_view key) {
  // Unbuilt
  return PgDb::Of(db).Fail("iaDelete is not built on a server yet");
}

bool PgAdminTables::iaCount(Db& db, int64_t& count) {
  // Unbuilt
  return PgDb::Of(db).Fail("iaCount is not built on a server yet");
}

bool PgAdminTables::iaClear(Db& db) {
  // Unbuilt
  return PgDb::Of(db).Fail("iaClear is not built on a server yet");
}

bool PgAdminTables::iaEach(Db& db, const std::function<bool(std::string_view key, std::string_view path)>& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("iaEach is not built on a server yet");
}

bool PgAdminTables::highestStoredNumber(Db& db, uint16_t fno, uint32_t& highest) {
  // Unbuilt
  return PgDb::Of(db).Fail("highestStoredNumber is not built on a server yet");
}

bool PgAdminTables::tableNames(Db& db, std::vector<std::string>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("tableNames is not built on a server yet");
}

bool PgAdminTables::checkTable(Db& db, const std::string& table, std::vector<std::string>& problems) {
  // Unbuilt
  return PgDb::Of(db).Fail("checkTable is not built on a server yet");
}

bool PgAdminTables::eachObject(Db& db, const std::function<bool(int kind, std::string_view name, std::string_view info, std::string_view data)>& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("eachObject is not built on a server yet");
}

bool PgAdminTables::valueFields(Db& db, std::vector<uint16_t>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("valueFields is not built on a server yet");
}

bool PgAdminTables::valuesOfField(Db& db, uint16_t fno, const std::function<bool(int32_t recno, std::string_view data)>& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("valuesOfField is not built on a server yet");
}

bool PgAdminTables::termFields(Db& db, std::vector<uint16_t>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("termFields is not built on a server yet");
}

bool PgAdminTables::wordListFields(Db& db, std::vector<uint16_t>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordListFields is not built on a server yet");
}

bool PgAdminTables::termTableCounts(Db& db, uint16_t fno, int64_t& keys, int64_t& folds) {
  // Unbuilt
  return PgDb::Of(db).Fail("termTableCounts is not built on a server yet");
}

bool PgAdminTables::wordListWords(Db& db, uint16_t fno, std::vector<std::string>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordListWords is not built on a server yet");
}

bool PgAdminTables::removePendingUpdates(Db& db, const std::vector<int64_t>& seqs) {
  // Unbuilt
  return PgDb::Of(db).Fail("removePendingUpdates is not built on a server yet");
}

bool PgAdminTables::rebuildSqlIndexes(Db& db) {
  // Unbuilt
  return PgDb::Of(db).Fail("rebuildSqlIndexes is not built on a server yet");
}

bool PgAdminTables::eachRecordStatus(Db& db, const std::function<bool(int32_t recno, uint8_t status)>& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("eachRecordStatus is not built on a server yet");
}

bool PgAdminTables::strayPendingUpdates(Db& db, std::vector<std::pair<int64_t, int32_t>>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("strayPendingUpdates is not built on a server yet");
}

bool PgAdminTables::wordTokenCounts(Db& db, const std::function<bool(std::string_view token, int64_t records)>& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordTokenCounts is not built on a server yet");
}

bool PgAdminTables::wordTokenRecords(Db& db, std::string_view token, std::vector<int64_t>& recnos) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordTokenRecords is not built on a server yet");
}

bool PgAdminTables::wordVocabularyDone(Db& db) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordVocabularyDone is not built on a server yet");
}

bool PgAdminTables::tableRowCounts(Db& db, std::vector<TableRows>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("tableRowCounts is not built on a server yet");
}

bool PgAdminTables::pageCounts(Db& db, int64_t& pageSize, int64_t& pages, int64_t& freePages) {
  // Unbuilt
  return PgDb::Of(db).Fail("pageCounts is not built on a server yet");
}

bool PgAdminTables::lockedRecords(Db& db, std::vector<LockRow>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("lockedRecords is not built on a server yet");
}

bool PgAdminTables::semaphoreHolders(Db& db, int sem, int32_t& count, std::string& holder) {
  // Unbuilt
  return PgDb::Of(db).Fail("semaphoreHolders is not built on a server yet");
}

bool PgAdminTables::onlineCopy(Db& db, const std::string& path) {
  // Unbuilt
  return PgDb::Of(db).Fail("onlineCopy is not built on a server yet");
}

bool PgAdminTables::checkpoint(Db& db) {
  // Unbuilt
  return PgDb::Of(db).Fail("checkpoint is not built on a server yet");
}

bool PgAdminTables::writeFieldParameters(Db& db, const std::vector<FieldParameters>& fields) {
  // Unbuilt
  return PgDb::Of(db).Fail("writeFieldParameters is not built on a server yet");
}

bool PgAdminTables::nextObjectId(Db& db, int32_t& next) {
  // Unbuilt
  return PgDb::Of(db).Fail("nextObjectId is not built on a server yet");
}

bool PgAdminTables::eachObjectOfKind( Db& db, int kind, const std::function<bool(int64_t id, std::string_view info, std::string_view data)>& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("eachObjectOfKind is not built on a server yet");
}

bool PgAdminTables::termListing(Db& db, uint16_t fno, const std::function<void(std::string_view fold, int32_t recno, uint32_t entry, std::string_view data)>& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("termListing is not built on a server yet");
}

bool PgAdminTables::wordListInOrder(Db& db, uint16_t fno, std::vector<std::string>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordListInOrder is not built on a server yet");
}

bool PgAdminTables::recordRow(Db& db, int32_t recno, RecordRow& out, bool& found) {
  // Unbuilt
  return PgDb::Of(db).Fail("recordRow is not built on a server yet");
}

bool PgAdminTables::schemaVersion(Db& db, int& version) {
  // Unbuilt
  return PgDb::Of(db).Fail("schemaVersion is not built on a server yet");
}

bool PgAdminTables::listKinds(Db& db, std::vector<std::pair<uint16_t, int>>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("listKinds is not built on a server yet");
}

}  // namespace engine::store
