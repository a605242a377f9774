// Engine store (internal): the PostgreSQL back end: placeholder.
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_tables.h"

namespace engine::store {

const char* const kPgIndexTables = "";

bool PgTermIndex::termAdd(Db& db, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey, std::string_view fold, std::string_view display) {
  // Unbuilt
  return PgDb::Of(db).Fail("termAdd is not built on a server yet");
}

bool PgTermIndex::termRemoveEntry(Db& db, uint16_t fno, int32_t recno, uint32_t entry, std::string_view sortkey, std::string_view fold) {
  // Unbuilt
  return PgDb::Of(db).Fail("termRemoveEntry is not built on a server yet");
}

bool PgTermIndex::termRemoveField(Db& db, uint16_t fno) {
  // Unbuilt
  return PgDb::Of(db).Fail("termRemoveField is not built on a server yet");
}

bool PgTermIndex::termWriteHeld(Db& db) {
  // Unbuilt
  return PgDb::Of(db).Fail("termWriteHeld is not built on a server yet");
}

bool PgTermIndex::termWriteHeldOf(Db& db, int32_t recno) {
  // Unbuilt
  return PgDb::Of(db).Fail("termWriteHeldOf is not built on a server yet");
}

bool PgTermIndex::termMatch(Db& db, uint16_t fno, std::string_view fold, bool prefix, const RecnoSink& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("termMatch is not built on a server yet");
}

bool PgTermIndex::termMatchEntries(Db& db, uint16_t fno, std::string_view fold, bool prefix, const EntrySink& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("termMatchEntries is not built on a server yet");
}

bool PgTermIndex::termRange(Db& db, uint16_t fno, std::string_view from, std::string_view to, const RecnoSink& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("termRange is not built on a server yet");
}

bool PgTermIndex::termAll(Db& db, uint16_t fno, const RecnoSink& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("termAll is not built on a server yet");
}

bool PgTermIndex::termOther(Db& db, uint16_t fno, std::string_view fold, const RecnoSink& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("termOther is not built on a server yet");
}

std::unique_ptr<TermCursor> PgTermIndex::termWalk(Db& db, uint16_t fno, bool withoutKeys) {
  // Unbuilt
  PgDb::Of(db).Fail("termWalk is not built on a server yet");
  return nullptr;
}

bool PgTermIndex::termKeysByRecord(Db& db, uint16_t fno, const TermKeySink& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("termKeysByRecord is not built on a server yet");
}

bool PgTermIndex::termEntries(Db& db, uint16_t fno, const TermEntrySink& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("termEntries is not built on a server yet");
}

bool PgTermIndex::termRows(Db& db, uint16_t fno, std::string_view key, bool inclusive, bool backward, int32_t limit, std::vector<TermRow>& out, bool visibleOnly) {
  // Unbuilt
  return PgDb::Of(db).Fail("termRows is not built on a server yet");
}

bool PgTermIndex::termKeyCount(Db& db, uint16_t fno, int64_t& count, bool visibleOnly) {
  // Unbuilt
  return PgDb::Of(db).Fail("termKeyCount is not built on a server yet");
}

bool PgTermIndex::termKeysBefore(Db& db, uint16_t fno, std::string_view key, int64_t& count, bool visibleOnly) {
  // Unbuilt
  return PgDb::Of(db).Fail("termKeysBefore is not built on a server yet");
}

bool PgTermIndex::termKeyAt(Db& db, uint16_t fno, int64_t position, std::string& key) {
  // Unbuilt
  return PgDb::Of(db).Fail("termKeyAt is not built on a server yet");
}

}  // namespace engine::store
