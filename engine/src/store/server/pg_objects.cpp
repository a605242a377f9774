// Engine store (internal): the PostgreSQL back end's lists, stored objects,
// current forms, skeleton values and the held log (their tables are made by
// kPgRecordTables, pg_records.cpp).
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_index_sql.h"
#include "engine/src/store/server/pg_tables.h"

namespace engine::store {

namespace {

using pgindex::intArray;
using pgindex::num;

// Carries the calls for lists, stored objects, current forms, skeletons and held log lines to the
// server as SQL with bound parameters, on the connection PgDb::Of finds behind the caller's Db.
// Byte strings go out through PgDb::Bytea and come back through FromBytea. False means that a
// statement failed; whether a row was there is told apart from that, in `found`. Changes that take
// several statements (listReplace, replaceAllLists, skeletonWrite) run in a Txn and hold only once
// Commit succeeds. Two reads keep their SQL text apart from the function that takes the rows, so
// their column orders must change together.
std::string bytes(std::span<const uint8_t> b) {
  return PgDb::Bytea(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

// Goes through a string because that is what FromBytea gives; an empty bytea ends as an empty
// vector.
std::vector<uint8_t> blob(const pg::Result& r, int row, int col) {
  const std::string b = PgDb::FromBytea(r.Text(row, col));
  return std::vector<uint8_t>(b.begin(), b.end());
}

// Sends all the slots in one statement as six parallel arrays, where element i of each array
// belongs to row i. If fold "a" of one list comes with entry 7 and later with entry 9, their
// ordinals n are 1 and 2, n DESC puts 9 first and DISTINCT ON keeps it. Without that step
// PostgreSQL would refuse the statement, as ON CONFLICT DO UPDATE may not touch one row twice.
bool insertListRows(PgDb& db, const std::vector<const ListSlot*>& slots) {
  if (slots.empty()) return true;
  std::vector<int> fnos, kinds, ids;
  std::vector<std::string> folds, keys, texts;
  for (const ListSlot* s : slots) {
    // Each pass must add to all six arrays: unnest fills a shorter one up with NULLs, and values
    // would slide to other rows.
    fnos.push_back(s->fno);
    kinds.push_back(s->kind);
    ids.push_back(s->row.entryId);
    folds.push_back(PgDb::Bytea(s->row.fold));
    keys.push_back(PgDb::Bytea(s->row.sortkey));
    texts.push_back(PgDb::Bytea(s->row.text));
  }
  // A fold given twice keeps its last row, as one replacing insert after
  // another does.
  return db.Run("INSERT INTO lists (fno, kind, fold, sortkey, text, entry_id) "
                "SELECT DISTINCT ON (f, k, fo) f, k, fo, s, t, e "
                "FROM unnest($1::int[], $2::int[], $3::bytea[], $4::bytea[], $5::bytea[], $6::int[]) "
                "WITH ORDINALITY AS u(f, k, fo, s, t, e, n) ORDER BY f, k, fo, n DESC "
                "ON CONFLICT (fno, kind, fold) DO UPDATE SET sortkey = excluded.sortkey, text = excluded.text, "
                "entry_id = excluded.entry_id",
                {intArray(fnos), intArray(kinds), PgDb::TextArray(folds), PgDb::TextArray(keys), PgDb::TextArray(texts),
                 intArray(ids)});
}

// `col` is where fold stands in the result; sortkey, text and entry_id must follow it in that
// order. listRows passes 0, and allLists passes 2 because fno and kind come first there.
ListRow listRow(const pg::Result& r, int i, int col) {
  return ListRow{PgDb::FromBytea(r.Text(i, col)), PgDb::FromBytea(r.Text(i, col + 1)),
                 PgDb::FromBytea(r.Text(i, col + 2)), static_cast<int32_t>(r.Int(i, col + 3))};
}

// Deletes the marker row of field 0 along with the values, so skeletonRead then reports the
// address as not found.
bool freeValues(PgDb& db, uint32_t address) {
  return db.Run("DELETE FROM skeleton_values WHERE address = $1", {num(address)});
}

}  // namespace

// --- lists ---------------------------------------------------------------

bool PgListTable::listRows(Db& dbAny, uint16_t fno, int kind, std::vector<ListRow>& out) {
  PgDb& db = PgDb::Of(dbAny);
  // Cleared before the query, so a failed read leaves an empty list and not the caller's old rows.
  out.clear();
  pg::Result r;
  // Fold settles the order of rows with equal sort keys; it is unique within one fno and kind, so
  // the order is the same at each read.
  if (!db.Run("SELECT fold, sortkey, text, entry_id FROM lists WHERE fno = $1 AND kind = $2 ORDER BY sortkey, fold",
              {num(fno), num(kind)}, &r))
    return false;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(listRow(r, i, 0));
  return true;
}

// A batch of one: a row with the same fold is overwritten, sort key, text and entry id alike.
bool PgListTable::listPut(Db& dbAny, uint16_t fno, int kind, const ListRow& row) {
  const ListSlot slot{fno, kind, row};
  return insertListRows(PgDb::Of(dbAny), {&slot});
}

// Removing a fold that is not in the list succeeds too; the caller is not told the difference.
bool PgListTable::listRemove(Db& dbAny, uint16_t fno, int kind, const std::string& fold) {
  PgDb& db = PgDb::Of(dbAny);
  return db.Run("DELETE FROM lists WHERE fno = $1 AND kind = $2 AND fold = $3",
                {num(fno), num(kind), PgDb::Bytea(fold)});
}

bool PgListTable::listClear(Db& dbAny, uint16_t fno, int kind) {
  PgDb& db = PgDb::Of(dbAny);
  return db.Run("DELETE FROM lists WHERE fno = $1 AND kind = $2", {num(fno), num(kind)});
}

bool PgListTable::listReplace(Db& dbAny, uint16_t fno, int kind, const std::vector<ListRow>& rows) {
  PgDb& db = PgDb::Of(dbAny);
  std::vector<ListSlot> slots;
  slots.reserve(rows.size());
  for (const ListRow& row : rows) slots.push_back({fno, kind, row});
  // Pointers are taken only after `slots` has its final size, since growing the vector would leave
  // them dangling.
  std::vector<const ListSlot*> put;
  for (const ListSlot& s : slots) put.push_back(&s);
  // The old rows go and the new ones come in one transaction, so other sessions never see the list
  // half replaced. The first step that fails stops the chain before Commit. With no rows given,
  // the list is simply emptied.
  Txn txn(db);
  return txn.Ok() && listClear(db, fno, kind) && insertListRows(db, put) && txn.Commit();
}

bool PgListTable::allLists(Db& dbAny, std::vector<ListSlot>& out) {
  PgDb& db = PgDb::Of(dbAny);
  out.clear();
  pg::Result r;
  // The columns from the third on are laid out as listRow expects them.
  if (!db.Run("SELECT fno, kind, fold, sortkey, text, entry_id FROM lists ORDER BY fno, kind, sortkey", {}, &r))
    return false;
  for (int i = 0; i < r.Rows(); ++i)
    out.push_back(ListSlot{static_cast<uint16_t>(r.Int(i, 0)), static_cast<int>(r.Int(i, 1)), listRow(r, i, 2)});
  return true;
}

bool PgListTable::replaceAllLists(Db& dbAny, const std::vector<ListSlot>& slots) {
  PgDb& db = PgDb::Of(dbAny);
  std::vector<const ListSlot*> put;
  for (const ListSlot& s : slots) put.push_back(&s);
  Txn txn(db);
  // The DELETE has no condition: a list with no slot in `slots` is gone after the commit.
  return txn.Ok() && db.Run("DELETE FROM lists") && insertListRows(db, put) && txn.Commit();
}

bool PgListTable::anyList(Db& dbAny, int kind, bool& any) {
  PgDb& db = PgDb::Of(dbAny);
  pg::Result r;
  // Kind 0 stands for every kind, and EXISTS lets the server stop at the first row that fits.
  if (!db.Run("SELECT EXISTS (SELECT 1 FROM lists WHERE $1 = 0 OR kind = $1)", {num(kind)}, &r)) return false;
  any = r.Rows() > 0 && r.Bool(0, 0);
  return true;
}

// --- objects -------------------------------------------------------------

bool PgObjectTable::findObject(Db& dbAny, int kind, const std::string& foldName, bool withData, ObjectRow& row,
                               bool& found) {
  PgDb& db = PgDb::Of(dbAny);
  pg::Result r;
  // The data column is asked for only when wanted, which spares sending it; without it row.data
  // keeps what the caller had there.
  if (!db.Run(withData ? "SELECT obj_id, info, data FROM objects WHERE kind = $1 AND fold_name = $2"
                       : "SELECT obj_id, info FROM objects WHERE kind = $1 AND fold_name = $2",
              {num(kind), PgDb::Bytea(foldName)}, &r))
    return false;
  // No such object is still a successful call: `found` is false and `row` is left as it was.
  found = r.Rows() > 0;
  if (found) {
    row.id = r.Int(0, 0);
    row.info = blob(r, 0, 1);
    if (withData) row.data = blob(r, 0, 2);
  }
  return true;
}

bool PgObjectTable::listObjects(Db& dbAny, int kind, std::vector<ObjectRow>& rows) {
  PgDb& db = PgDb::Of(dbAny);
  pg::Result r;
  // Kind 0 lists the objects of every kind, as in anyList.
  if (!db.Run("SELECT obj_id, info FROM objects WHERE $1 = 0 OR kind = $1 ORDER BY fold_name, obj_id", {num(kind)},
              &r))
    return false;
  // Rows are added behind what `rows` already holds, with their data left empty.
  for (int i = 0; i < r.Rows(); ++i) rows.push_back({r.Int(i, 0), blob(r, i, 1), {}});
  return true;
}

bool PgObjectTable::listObjectHeads(Db& dbAny, int kind, size_t past, std::vector<ObjectRow>& rows) {
  PgDb& db = PgDb::Of(dbAny);
  pg::Result r;
  // Cuts each object's data on the server to its first zero byte and `past` bytes after it. With
  // data 41 42 00 43 44 45 and `past` 2, position gives 3, so the first 3 + 2 = 5 bytes come back.
  // Where there is no zero byte position gives 0, and just the first `past` bytes come.
  if (!db.Run("SELECT obj_id, info, substring(data from 1 for position('\\x00'::bytea in data) + $2) FROM objects "
              "WHERE $1 = 0 OR kind = $1 ORDER BY fold_name, obj_id",
              {num(kind), num(static_cast<int64_t>(past))}, &r))
    return false;
  for (int i = 0; i < r.Rows(); ++i) rows.push_back({r.Int(i, 0), blob(r, i, 1), blob(r, i, 2)});
  return true;
}

bool PgObjectTable::saveObject(Db& dbAny, int kind, const std::string& name, const std::string& foldName,
                               std::span<const uint8_t> info, std::span<const uint8_t> data, int64_t& id) {
  PgDb& db = PgDb::Of(dbAny);
  pg::Result r;
  // An object of the same kind and folded name is overwritten in its row and keeps its obj_id;
  // RETURNING gives the id in either case.
  if (!db.Run("INSERT INTO objects (kind, name, fold_name, info, data) VALUES ($1, $2, $3, $4, $5) "
              "ON CONFLICT (kind, fold_name) DO UPDATE SET name = excluded.name, info = excluded.info, "
              "data = excluded.data RETURNING obj_id",
              {num(kind), PgDb::Bytea(name), PgDb::Bytea(foldName), bytes(info), bytes(data)}, &r))
    return false;
  id = r.Int(0, 0);
  return true;
}

bool PgObjectTable::deleteObject(Db& dbAny, int kind, const std::string& foldName, bool& found) {
  PgDb& db = PgDb::Of(dbAny);
  pg::Result r;
  // RETURNING yields a row only if one was deleted, which is how `found` is known without a query
  // beforehand.
  if (!db.Run("DELETE FROM objects WHERE kind = $1 AND fold_name = $2 RETURNING obj_id",
              {num(kind), PgDb::Bytea(foldName)}, &r))
    return false;
  found = r.Rows() > 0;
  return true;
}

bool PgObjectTable::renameObject(Db& dbAny, int kind, const std::string& oldFold, const std::string& name,
                                 const std::string& foldName, std::span<const uint8_t> info, bool& found) {
  PgDb& db = PgDb::Of(dbAny);
  pg::Result r;
  // Only the names and info are set, so the object keeps its obj_id and data. Kind and folded name
  // are unique together: a new name that another object of the kind holds makes the statement
  // fail, and the call returns false instead of clearing `found`.
  if (!db.Run("UPDATE objects SET name = $1, fold_name = $2, info = $3 WHERE kind = $4 AND fold_name = $5 "
              "RETURNING obj_id",
              {PgDb::Bytea(name), PgDb::Bytea(foldName), bytes(info), num(kind), PgDb::Bytea(oldFold)}, &r))
    return false;
  found = r.Rows() > 0;
  return true;
}

bool PgObjectTable::readCurrentForm(Db& dbAny, int cls, std::vector<uint8_t>& info, bool& found) {
  PgDb& db = PgDb::Of(dbAny);
  pg::Result r;
  if (!db.Run("SELECT info FROM current_forms WHERE class = $1", {num(cls)}, &r)) return false;
  found = r.Rows() > 0;
  // With no row for the class, `info` keeps the caller's bytes.
  if (found) info = blob(r, 0, 0);
  return true;
}

// takeCurrentForms reads these columns by position: class, then info.
const char kCurrentFormsSql[] = "SELECT class, info FROM current_forms ORDER BY class";

bool PgObjectTable::readCurrentForms(Db& dbAny, CurrentForms& out) {
  PgDb& db = PgDb::Of(dbAny);
  pg::Result r;
  if (!db.Run(kCurrentFormsSql, {}, &r)) return false;
  takeCurrentForms(r, out);
  return true;
}

// Replaces what `out` held, unlike takeOrphanedLog, which adds to it.
void takeCurrentForms(const pg::Result& r, CurrentForms& out) {
  out.clear();
  for (int i = 0, n = r.Rows(); i < n; ++i) out.emplace_back(static_cast<int>(r.Int(i, 0)), blob(r, i, 1));
}

bool PgObjectTable::writeCurrentForm(Db& dbAny, int cls, std::span<const uint8_t> info) {
  PgDb& db = PgDb::Of(dbAny);
  return db.Run("INSERT INTO current_forms (class, info) VALUES ($1, $2) "
                "ON CONFLICT (class) DO UPDATE SET info = excluded.info",
                {num(cls), bytes(info)});
}

// --- skeletons -------------------------------------------------------------

bool PgSkeletonTable::skeletonWrite(Db& dbAny, uint32_t& address, const FieldValues& values) {
  PgDb& db = PgDb::Of(dbAny);
  // Taking or emptying the address and writing its rows must hold together; the table lock below
  // also lasts only as long as a transaction.
  Txn txn(db);
  if (!txn.Ok()) return false;
  // Worked on as a copy, so that a failure leaves the caller's `address` as it was.
  uint32_t at = address;
  if (at == 0) {
    // Two writers of new skeletons take turns, so that they never take the
    // same address (readers are not held up).
    pg::Result r;
    if (!db.Run("LOCK TABLE skeleton_values IN SHARE ROW EXCLUSIVE MODE") ||
        !db.Run("SELECT coalesce(max(address), 0) + 1 FROM skeleton_values", {}, &r))
      return false;
    // With 41 the highest address in use the new one is 42; an empty table gives 1, so 0 stays
    // free to mean "no skeleton yet".
    at = static_cast<uint32_t>(r.Int(0, 0));
  } else if (!freeValues(db, at)) {
    return false;
  }
  // The row of field 0 marks the address taken, values or not.
  std::vector<int> fnos{0};
  std::vector<std::string> data;
  // Pairs with the 0 already in `fnos`; the two arrays must stay the same length.
  data.push_back(PgDb::Bytea(""));
  for (const auto& [fno, value] : values) {
    // An empty value gets no row, so a later read leaves that field out.
    if (value.empty()) continue;
    fnos.push_back(fno);
    data.push_back(PgDb::Bytea(value));
  }
  // The one address is repeated for each unnested pair: address 42 with field 5 "ab" and field 7
  // empty stores the rows (42, 0) and (42, 5).
  if (!db.Run("INSERT INTO skeleton_values (address, fno, data) "
              "SELECT $1, f, d FROM unnest($2::int[], $3::bytea[]) AS u(f, d)",
              {num(at), intArray(fnos), PgDb::TextArray(data)}) ||
      !txn.Commit())
    return false;
  // Handed out only after the commit, when the address is really taken.
  address = at;
  return true;
}

bool PgSkeletonTable::skeletonRead(Db& dbAny, uint32_t address, FieldValues& out, bool& found) {
  PgDb& db = PgDb::Of(dbAny);
  out.clear();
  pg::Result r;
  if (!db.Run("SELECT fno, data FROM skeleton_values WHERE address = $1 ORDER BY fno", {num(address)}, &r))
    return false;
  // Counts the marker row too, so a skeleton without values is found, with `out` empty.
  found = r.Rows() > 0;
  // Leaves out the marker of field 0, which is no value of the skeleton.
  for (int i = 0; i < r.Rows(); ++i)
    if (r.Int(i, 0) > 0) out.emplace_back(static_cast<uint16_t>(r.Int(i, 0)), PgDb::FromBytea(r.Text(i, 1)));
  return true;
}

bool PgSkeletonTable::skeletonFree(Db& dbAny, uint32_t address) {
  // Address 0 is no stored skeleton, so there is nothing to delete and the call succeeds without a
  // statement.
  return address == 0 || freeValues(PgDb::Of(dbAny), address);
}

bool PgSkeletonTable::saveSkeletonObject(Db& db, const std::string& name, const std::string& foldName,
                                         std::span<const uint8_t> info, std::span<const uint8_t> data, int64_t& id) {
  return saveSkeletonObjectFreeing(db, name, foldName, info, data, id);
}

bool PgSkeletonTable::deleteSkeletonObject(Db& db, const std::string& foldName, bool& found) {
  return deleteSkeletonObjectFreeing(db, foldName, found);
}

// --- the held log ------------------------------------------------------------

bool PgLogTable::holdLogLines(Db& dbAny, int64_t sessionId, int64_t logOffset, std::string_view lines, int64_t& seq) {
  PgDb& db = PgDb::Of(dbAny);
  pg::Result r;
  // The server gives the row its seq, the handle by which dropHeldLines later deletes it.
  if (!db.Run("INSERT INTO held_log (session_id, log_offset, lines) VALUES ($1, $2, $3) RETURNING seq",
              {num(sessionId), num(logOffset), PgDb::Bytea(lines)}, &r))
    return false;
  seq = r.Int(0, 0);
  return true;
}

bool PgLogTable::dropHeldLines(Db& dbAny, std::span<const int64_t> seqs) {
  PgDb& db = PgDb::Of(dbAny);
  // Nothing to drop counts as done, without a round trip.
  if (seqs.empty()) return true;
  // One statement: inside an open transaction it goes with it, else it is
  // a transaction of its own. Quiet, as the caller retries later.
  std::string why;
  // All the numbers go as one array such as {4,9}; a number whose row is already gone matches
  // nothing and does no harm.
  return db.Try("DELETE FROM held_log WHERE seq = ANY ($1::bigint[])", {intArray(std::vector<int64_t>(seqs.begin(), seqs.end()))}, nullptr, why);
}

// Picks the lines whose session has no row in `sessions` any more, in the order of their seq.
// takeOrphanedLog reads the three columns by position.
const char kOrphanedLogSql[] =
    "SELECT seq, log_offset, lines FROM held_log h "
    "WHERE NOT EXISTS (SELECT 1 FROM sessions s WHERE s.session_id = h.session_id) ORDER BY seq";

bool PgLogTable::orphanedLogLines(Db& dbAny, std::vector<HeldLines>& out) {
  PgDb& db = PgDb::Of(dbAny);
  pg::Result r;
  if (!db.Run(kOrphanedLogSql, {}, &r)) return false;
  takeOrphanedLog(r, out);
  return true;
}

// Adds to `out` without clearing it, so a caller that wants only these lines passes an empty
// vector.
void takeOrphanedLog(const pg::Result& r, std::vector<HeldLines>& out) {
  for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Int(i, 0), r.Int(i, 1), PgDb::FromBytea(r.Text(i, 2))});
}

}  // namespace engine::store
