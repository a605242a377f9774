// Engine store (internal): the PostgreSQL back end: placeholder.
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_tables.h"

namespace engine::store {

bool PgListTable::listRows(Db& db, uint16_t fno, int kind, std::vector<ListRow>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("listRows is not built on a server yet");
}

bool PgListTable::listPut(Db& db, uint16_t fno, int kind, const ListRow& row) {
  // Unbuilt
  return PgDb::Of(db).Fail("listPut is not built on a server yet");
}

bool PgListTable::listRemove(Db& db, uint16_t fno, int kind, const std::string& fold) {
  // Unbuilt
  return PgDb::Of(db).Fail("listRemove is not built on a server yet");
}

bool PgListTable::listClear(Db& db, uint16_t fno, int kind) {
  // Unbuilt
  return PgDb::Of(db).Fail("listClear is not built on a server yet");
}

bool PgListTable::listReplace(Db& db, uint16_t fno, int kind, const std::vector<ListRow>& rows) {
  // Unbuilt
  return PgDb::Of(db).Fail("listReplace is not built on a server yet");
}

bool PgListTable::allLists(Db& db, std::vector<ListSlot>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("allLists is not built on a server yet");
}

bool PgListTable::replaceAllLists(Db& db, const std::vector<ListSlot>& slots) {
  // Unbuilt
  return PgDb::Of(db).Fail("replaceAllLists is not built on a server yet");
}

bool PgListTable::anyList(Db& db, int kind, bool& any) {
  // Unbuilt
  return PgDb::Of(db).Fail("anyList is not built on a server yet");
}

bool PgObjectTable::findObject(Db& db, int kind, const std::string& foldName, bool withData, ObjectRow& row, bool& found) {
  // Unbuilt
  return PgDb::Of(db).Fail("findObject is not built on a server yet");
}

bool PgObjectTable::listObjects(Db& db, int kind, std::vector<ObjectRow>& rows) {
  // Unbuilt
  return PgDb::Of(db).Fail("listObjects is not built on a server yet");
}

bool PgObjectTable::listObjectHeads(Db& db, int kind, size_t past, std::vector<ObjectRow>& rows) {
  // Unbuilt
  return PgDb::Of(db).Fail("listObjectHeads is not built on a server yet");
}

bool PgObjectTable::saveObject(Db& db, int kind, const std::string& name, const std::string& foldName, std::span<const uint8_t> info, std::span<const uint8_t> data, int64_t& id) {
  // Unbuilt
  return PgDb::Of(db).Fail("saveObject is not built on a server yet");
}

bool PgObjectTable::deleteObject(Db& db, int kind, const std::string& foldName, bool& found) {
  // Unbuilt
  return PgDb::Of(db).Fail("deleteObject is not built on a server yet");
}

bool PgObjectTable::renameObject(Db& db, int kind, const std::string& oldFold, const std::string& name, const std::string& foldName, std::span<const uint8_t> info, bool& found) {
  // Unbuilt
  return PgDb::Of(db).Fail("renameObject is not built on a server yet");
}

bool PgObjectTable::readCurrentForm(Db& db, int cls, std::vector<uint8_t>& info, bool& found) {
  // Unbuilt
  return PgDb::Of(db).Fail("readCurrentForm is not built on a server yet");
}

bool PgObjectTable::writeCurrentForm(Db& db, int cls, std::span<const uint8_t> info) {
  // Unbuilt
  return PgDb::Of(db).Fail("writeCurrentForm is not built on a server yet");
}

bool PgSkeletonTable::skeletonWrite(Db& db, uint32_t& address, const FieldValues& values) {
  // Unbuilt
  return PgDb::Of(db).Fail("skeletonWrite is not built on a server yet");
}

bool PgSkeletonTable::skeletonRead(Db& db, uint32_t address, FieldValues& out, bool& found) {
  // Unbuilt
  return PgDb::Of(db).Fail("skeletonRead is not built on a server yet");
}

bool PgSkeletonTable::skeletonFree(Db& db, uint32_t address) {
  // Unbuilt
  return PgDb::Of(db).Fail("skeletonFree is not built on a server yet");
}

bool PgSkeletonTable::saveSkeletonObject(Db& db, const std::string& name, const std::string& foldName, std::span<const uint8_t> info, std::span<const uint8_t> data, int64_t& id) {
  // Unbuilt
  return PgDb::Of(db).Fail("saveSkeletonObject is not built on a server yet");
}

bool PgSkeletonTable::deleteSkeletonObject(Db& db, const std::string& foldName, bool& found) {
  // Unbuilt
  return PgDb::Of(db).Fail("deleteSkeletonObject is not built on a server yet");
}

bool PgLogTable::holdLogLines(Db& db, int64_t sessionId, int64_t logOffset, std::string_view lines, int64_t& seq) {
  // Unbuilt
  return PgDb::Of(db).Fail("holdLogLines is not built on a server yet");
}

bool PgLogTable::dropHeldLines(Db& db, std::span<const int64_t> seqs) {
  // Unbuilt
  return PgDb::Of(db).Fail("dropHeldLines is not built on a server yet");
}

bool PgLogTable::orphanedLogLines(Db& db, std::vector<HeldLines>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("orphanedLogLines is not built on a server yet");
}

}  // namespace engine::store
