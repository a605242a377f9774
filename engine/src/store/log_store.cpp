// Engine store: the held log (log_store.h).
#include "engine/src/store/log_store.h"

#include "engine/src/store/sqlite.h"
#include "engine/src/store/sqlite_tables.h"

namespace engine::store {

bool SqliteLogTable::holdLogLines(Db& dbAny, int64_t sessionId, int64_t logOffset, std::string_view lines,
                                  int64_t& seq) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "INSERT INTO held_log (session_id, log_offset, lines) VALUES (?, ?, ?)");
  q.Bind(1, sessionId).Bind(2, logOffset).BindKept(3, lines);
  if (!q.Run()) return false;
  seq = sqlite3_last_insert_rowid(db.Handle());
  return true;
}

bool SqliteLogTable::dropHeldLines(Db& dbAny, std::span<const int64_t> seqs) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  if (seqs.empty()) return true;
  sqlite3* h = db.Handle();
  // Inside a transaction already open the rows go with it; else in one of
  // their own, which waits for the check of the whole file as every write.
  const bool own = !db.InTransaction();
  if (own && (!db.PassWholeCheck() || sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK))
    return false;
  sqlite3_stmt* stmt = nullptr;
  bool ok = sqlite3_prepare_v2(h, "DELETE FROM held_log WHERE seq = ?", -1, &stmt, nullptr) == SQLITE_OK;
  for (size_t i = 0; ok && i < seqs.size(); ++i) {
    sqlite3_bind_int64(stmt, 1, seqs[i]);
    ok = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  if (!own) return ok;
  if (ok && sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

bool SqliteLogTable::orphanedLogLines(Db& dbAny, std::vector<HeldLines>& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db,
          "SELECT seq, log_offset, lines FROM held_log "
          "WHERE session_id NOT IN (SELECT session_id FROM sessions) ORDER BY seq",
          Query::Once{});
  while (q.Next()) out.push_back({q.Int(0), q.Int(1), q.Text(2)});
  return !q.Failed();
}

}  // namespace engine::store
