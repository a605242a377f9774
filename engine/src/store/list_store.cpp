// Engine store: the lists of fields (list_store.h).
#include "engine/src/store/list_store.h"

#include "engine/src/store/sqlite.h"
#include "engine/src/store/sqlite_tables.h"

namespace engine::store {

namespace {

bool insertRow(SqliteDb& db, uint16_t fno, int kind, const ListRow& row) {
  return Query(db, "INSERT OR REPLACE INTO lists (fno, kind, fold, sortkey, text, entry_id) VALUES (?, ?, ?, ?, ?, ?)")
      .Bind(1, fno)
      .Bind(2, kind)
      .Bind(3, row.fold)
      .BindBlob(4, row.sortkey)
      .Bind(5, row.text)
      .Bind(6, row.entryId)
      .Run();
}

}  // namespace

bool SqliteListTable::listRows(Db& dbAny, uint16_t fno, int kind, std::vector<ListRow>& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  out.clear();
  Query q(db, "SELECT fold, sortkey, text, entry_id FROM lists WHERE fno = ? AND kind = ? ORDER BY sortkey, fold");
  q.Bind(1, fno).Bind(2, kind);
  while (q.Next())
    out.push_back(ListRow{q.Text(0), std::string(q.BlobView(1)), q.Text(2), static_cast<int32_t>(q.Int(3))});
  return !q.Failed();
}

bool SqliteListTable::listPut(Db& dbAny, uint16_t fno, int kind, const ListRow& row) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return insertRow(db, fno, kind, row);
}

bool SqliteListTable::listRemove(Db& dbAny, uint16_t fno, int kind, const std::string& fold) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "DELETE FROM lists WHERE fno = ? AND kind = ? AND fold = ?").Bind(1, fno).Bind(2, kind).Bind(3, fold).Run();
}

bool SqliteListTable::listClear(Db& dbAny, uint16_t fno, int kind) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  return Query(db, "DELETE FROM lists WHERE fno = ? AND kind = ?").Bind(1, fno).Bind(2, kind).Run();
}

bool SqliteListTable::listReplace(Db& dbAny, uint16_t fno, int kind, const std::vector<ListRow>& rows) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Txn txn(db);
  if (!txn.Ok() || !listClear(db, fno, kind)) return false;
  for (const ListRow& row : rows)
    if (!insertRow(db, fno, kind, row)) return false;
  return txn.Commit();
}

bool SqliteListTable::allLists(Db& dbAny, std::vector<ListSlot>& out) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  out.clear();
  Query q(db, "SELECT fno, kind, fold, sortkey, text, entry_id FROM lists ORDER BY fno, kind, sortkey");
  while (q.Next())
    out.push_back(ListSlot{static_cast<uint16_t>(q.Int(0)), static_cast<int>(q.Int(1)),
                           ListRow{q.Text(2), std::string(q.BlobView(3)), q.Text(4), static_cast<int32_t>(q.Int(5))}});
  return !q.Failed();
}

bool SqliteListTable::replaceAllLists(Db& dbAny, const std::vector<ListSlot>& slots) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Txn txn(db);
  if (!txn.Ok() || !Query(db, "DELETE FROM lists").Run()) return false;
  for (const ListSlot& s : slots)
    if (!insertRow(db, s.fno, s.kind, s.row)) return false;
  return txn.Commit();
}

bool SqliteListTable::anyList(Db& dbAny, int kind, bool& any) {
  SqliteDb& db = SqliteDb::Of(dbAny);
  Query q(db, "SELECT EXISTS (SELECT 1 FROM lists WHERE ?1 = 0 OR kind = ?1)");
  q.Bind(1, kind);
  any = q.Next() && q.Int(0) != 0;
  return !q.Failed();
}

}  // namespace engine::store
