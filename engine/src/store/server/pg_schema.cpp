// Engine store (internal): the PostgreSQL back end: placeholder.
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_tables.h"

namespace engine::store {

const char* const kPgCoreTables = "";

bool PgHeaderTable::loadHeader(Db& db, CDBHeader& h) {
  // Unbuilt
  return PgDb::Of(db).Fail("loadHeader is not built on a server yet");
}

bool PgHeaderTable::saveHeader(Db& db, const CDBHeader& h) {
  // Unbuilt
  return PgDb::Of(db).Fail("saveHeader is not built on a server yet");
}

bool PgHeaderTable::keepProperties(Db& db, std::vector<std::pair<std::string, std::string>>& props) {
  // Unbuilt
  return PgDb::Of(db).Fail("keepProperties is not built on a server yet");
}

bool PgHeaderTable::updateBindings(Db& db, const std::vector<Binding>& bindings) {
  // Unbuilt
  return PgDb::Of(db).Fail("updateBindings is not built on a server yet");
}

bool PgHeaderTable::readProperty(Db& db, const std::string& key, std::string& value, bool& found) {
  // Unbuilt
  return PgDb::Of(db).Fail("readProperty is not built on a server yet");
}

bool PgHeaderTable::writeProperty(Db& db, const std::string& key, const std::string& value) {
  // Unbuilt
  return PgDb::Of(db).Fail("writeProperty is not built on a server yet");
}

bool PgHeaderTable::readAutoNext(Db& db, uint16_t fno, uint32_t& next) {
  // Unbuilt
  return PgDb::Of(db).Fail("readAutoNext is not built on a server yet");
}

bool PgHeaderTable::raiseAutoNext(Db& db, uint16_t fno, uint32_t next) {
  // Unbuilt
  return PgDb::Of(db).Fail("raiseAutoNext is not built on a server yet");
}

bool PgHeaderTable::takeAutoNumber(Db& db, uint16_t fno, uint32_t increment, uint32_t& value) {
  // Unbuilt
  return PgDb::Of(db).Fail("takeAutoNumber is not built on a server yet");
}

bool PgStructureTable::renumberFields(Db& db, const std::vector<std::pair<uint16_t, uint16_t>>& moves) {
  // Unbuilt
  return PgDb::Of(db).Fail("renumberFields is not built on a server yet");
}

bool PgStructureTable::removeFieldRows(Db& db, uint16_t fno) {
  // Unbuilt
  return PgDb::Of(db).Fail("removeFieldRows is not built on a server yet");
}

bool PgStructureTable::deferredCounts(Db& db, int32_t& records, int32_t& updates) {
  // Unbuilt
  return PgDb::Of(db).Fail("deferredCounts is not built on a server yet");
}

bool PgStructureTable::objectCount(Db& db, int32_t& count) {
  // Unbuilt
  return PgDb::Of(db).Fail("objectCount is not built on a server yet");
}

bool PgStructureTable::copyObjectTables(Db& to, const std::string& fromPath) {
  // Unbuilt
  return PgDb::Of(to).Fail("copyObjectTables is not built on a server yet");
}

bool PgStructureTable::copyDatabase(Db& from, const std::string& toPath) {
  // Unbuilt
  return PgDb::Of(from).Fail("copyDatabase is not built on a server yet");
}

bool PgSchemaTable::createSchema(Db& db, FileKind kind) {
  // Unbuilt
  return PgDb::Of(db).Fail("createSchema is not built on a server yet");
}

SchemaState PgSchemaTable::checkSchema(Db& db, FileKind kind, int* version) {
  // Unbuilt
  PgDb::Of(db).Fail("checkSchema is not built on a server yet");
  return SchemaState::Foreign;
}

bool PgSchemaTable::upgradeSchema(Db& db, FileKind kind, int* from) {
  // Unbuilt
  return PgDb::Of(db).Fail("upgradeSchema is not built on a server yet");
}

bool PgSchemaTable::standInSchema(Db& db, FileKind kind, int from) {
  // Unbuilt
  return PgDb::Of(db).Fail("standInSchema is not built on a server yet");
}

bool PgSchemaTable::configure(Db& db) {
  // Unbuilt
  return PgDb::Of(db).Fail("configure is not built on a server yet");
}

bool PgCleanClose::closedClean(Db& db, const std::string& walPath) {
  // Unbuilt
  return PgDb::Of(db).Fail("closedClean is not built on a server yet");
}

bool PgCleanClose::forgetCleanClose(Db& db) {
  // Unbuilt
  return PgDb::Of(db).Fail("forgetCleanClose is not built on a server yet");
}

bool PgCleanClose::markSessionLost(Db& db) {
  // Unbuilt
  return PgDb::Of(db).Fail("markSessionLost is not built on a server yet");
}

bool PgCleanClose::markCleanClose(Db& db, int64_t& stamp) {
  // Unbuilt
  return PgDb::Of(db).Fail("markCleanClose is not built on a server yet");
}

SchemaTables PgFileCheck::checkSchemaTables(Db& db, FileKind kind, int version) {
  // Unbuilt
  PgDb::Of(db).Fail("checkSchemaTables is not built on a server yet");
  return SchemaTables::Damaged;
}

bool PgFileCheck::cutShort(Db& db, const std::string& walPath) {
  // Unbuilt
  return PgDb::Of(db).Fail("cutShort is not built on a server yet");
}

Consistency PgFileCheck::checkConsistency(Db& db, int64_t fileBytes, int limitMs) {
  // Unbuilt
  PgDb::Of(db).Fail("checkConsistency is not built on a server yet");
  return Consistency::Damaged;
}

bool PgFileCheck::checkRecordCounts(Db& db, bool repair, RecordCountCheck& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("checkRecordCounts is not built on a server yet");
}

}  // namespace engine::store
