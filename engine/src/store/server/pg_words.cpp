// Engine store (internal): the PostgreSQL back end: placeholder.
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_tables.h"

namespace engine::store {

bool PgWordIndex::wordTablesEnsure(Db& db) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordTablesEnsure is not built on a server yet");
}

bool PgWordIndex::wordTablesStandIn(Db& db) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordTablesStandIn is not built on a server yet");
}

bool PgWordIndex::wordAdd(Db& db, int64_t rowid, std::string_view text) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordAdd is not built on a server yet");
}

bool PgWordIndex::wordRemove(Db& db, int64_t rowid, std::string_view text) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordRemove is not built on a server yet");
}

bool PgWordIndex::wordWriteHeld(Db& db) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordWriteHeld is not built on a server yet");
}

bool PgWordIndex::wordMatch(Db& db, const WordQuery& query, const RowidSink& sink) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordMatch is not built on a server yet");
}

bool PgWordIndex::wordMatchAny(Db& db, const WordQuery& query, bool& any) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordMatchAny is not built on a server yet");
}

bool PgWordIndex::wordRemoveAll(Db& db) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordRemoveAll is not built on a server yet");
}

bool PgWordIndex::wordListAdd(Db& db, uint16_t fno, std::string_view word, std::string_view sortkey) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordListAdd is not built on a server yet");
}

bool PgWordIndex::wordListRemove(Db& db, uint16_t fno, std::string_view word) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordListRemove is not built on a server yet");
}

bool PgWordIndex::wordListRemoveField(Db& db, uint16_t fno) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordListRemoveField is not built on a server yet");
}

bool PgWordIndex::wordRows(Db& db, uint16_t fno, std::string_view key, bool inclusive, bool backward, int32_t limit, std::vector<WordRow>& out) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordRows is not built on a server yet");
}

bool PgWordIndex::wordCount(Db& db, uint16_t fno, int64_t& count) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordCount is not built on a server yet");
}

bool PgWordIndex::wordsBefore(Db& db, uint16_t fno, std::string_view key, int64_t& count) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordsBefore is not built on a server yet");
}

bool PgWordIndex::wordKeyAt(Db& db, uint16_t fno, int64_t position, std::string& key) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordKeyAt is not built on a server yet");
}

bool PgWordIndex::wordDocs(Db& db, std::string_view token, int32_t& docs) {
  // Unbuilt
  return PgDb::Of(db).Fail("wordDocs is not built on a server yet");
}

}  // namespace engine::store
