// Engine store (internal): what maintenance asks of a server textbase
// (admin_store.h), as the server answers it: the textbase's own tables
// where the SQLite store reads its file, the server's catalogues where it
// reads SQLite's (table names, sizes, indexes).
#include <fstream>
#include <optional>

#include "engine/records.h"
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_tables.h"

namespace engine::store {

namespace {

// The textbase's tables in the order they were made (the server's own
// catalogues left out).
constexpr const char* kOwnTables =
    "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
    "WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p') ORDER BY c.oid";

bool count64(PgDb& db, const char* sql, int64_t& count) {
  pg::Result r;
  if (!db.Run(sql, {}, &r)) return false;
  count = r.Int(0, 0);
  return true;
}

// Rows in record order, a batch at a time, in one read snapshot: `sql`
// takes the last record number as $1, `extra` as $2 (null when none) and
// the rows of a batch as $3, and gives the record number first. `row`
// false stops.
constexpr int kBatchRows = 2000;
bool walkRecords(PgDb& db, const char* sql, std::optional<std::string> extra,
                 const std::function<bool(const pg::Result&, int)>& row) {
  ReadScope snapshot(db);
  int64_t after = 0;
  for (;;) {
    pg::Result r;
    if (!db.Run(sql, {std::to_string(after), extra, std::to_string(kBatchRows)}, &r)) return false;
    for (int i = 0; i < r.Rows(); ++i)
      if (!row(r, i)) return true;
    if (r.Rows() < kBatchRows) return true;
    after = r.Int(r.Rows() - 1, 0);
  }
}

// The distinct field numbers of a table, each found by one seek of its
// index (the table's key starts with fno). `table` is one of the
// textbase's own.
// A field's values, kBatchRows records a statement after record $1.
constexpr const char* kValuesOfField =
    "SELECT recno, vals[$2::integer] FROM record_values WHERE vals[$2::integer] IS NOT NULL AND recno > $1 "
    "ORDER BY recno LIMIT $3";

bool fieldNumbers(PgDb& db, const char* table, std::vector<uint16_t>& out) {
  out.clear();
  const std::string t(table);
  pg::Result r;
  if (!db.Run("WITH RECURSIVE f(fno) AS (SELECT min(fno) FROM " + t + " UNION ALL SELECT (SELECT min(fno) FROM " + t +
                  " WHERE fno > f.fno) FROM f WHERE f.fno IS NOT NULL) SELECT fno FROM f WHERE fno IS NOT NULL",
              {}, &r))
    return false;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(static_cast<uint16_t>(r.Int(i, 0)));
  return true;
}

bool words(PgDb& db, const char* sql, uint16_t fno, std::vector<std::string>& out) {
  out.clear();
  pg::Result r;
  if (!db.Run(sql, {std::to_string(fno)}, &r)) return false;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(PgDb::FromBytea(r.Text(i, 0)));
  return true;
}

}  // namespace

bool PgAdminTables::iaLookup(Db& db, std::string_view key, std::string& path, bool& found) {
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT path FROM ia_table WHERE key = $1", {std::string(key)}, &r)) return false;
  found = r.Rows() > 0;
  if (found) path = r.Text(0, 0);
  return true;
}

bool PgAdminTables::iaPut(Db& db, std::string_view key, std::string_view path) {
  return PgDb::Of(db).Run("INSERT INTO ia_table (key, path) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET path = $2",
                          {std::string(key), std::string(path)});
}

bool PgAdminTables::iaDelete(Db& db, std::string_view key) {
  return PgDb::Of(db).Run("DELETE FROM ia_table WHERE key = $1", {std::string(key)});
}

bool PgAdminTables::iaCount(Db& db, int64_t& count) {
  return count64(PgDb::Of(db), "SELECT count(*) FROM ia_table", count);
}

bool PgAdminTables::iaClear(Db& db) {
  return PgDb::Of(db).Run("DELETE FROM ia_table");
}

bool PgAdminTables::iaEach(Db& db, const std::function<bool(std::string_view key, std::string_view path)>& sink) {
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT key, path FROM ia_table ORDER BY key", {}, &r)) return false;
  for (int i = 0; i < r.Rows(); ++i)
    if (!sink(r.Text(i, 0), r.Text(i, 1))) break;
  return true;
}

bool PgAdminTables::highestStoredNumber(Db& db, uint16_t fno, uint32_t& highest) {
  highest = 0;
  return walkRecords(PgDb::Of(db), kValuesOfField,
                     {std::to_string(fno)}, [&](const pg::Result& r, int i) {
                       // An entry as a reload wrote it may carry thousands separators.
                       uint64_t n = 0;
                       bool digits = false;
                       for (char c : PgDb::FromBytea(r.Text(i, 1))) {
                         if (c == '\x1F') break;
                         if (c < '0' || c > '9') continue;
                         digits = true;
                         n = n * 10 + static_cast<uint64_t>(c - '0');
                         if (n > UINT32_MAX) break;
                       }
                       if (digits && n <= UINT32_MAX && n > highest) highest = static_cast<uint32_t>(n);
                       return true;
                     });
}

bool PgAdminTables::tableNames(Db& db, std::vector<std::string>& out) {
  out.clear();
  pg::Result r;
  if (!PgDb::Of(db).Run(kOwnTables, {}, &r)) return false;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(r.Text(i, 0));
  return true;
}

bool PgAdminTables::checkTable(Db& db, const std::string& table, std::vector<std::string>& problems) {
  // The server keeps its own storage whole (its checksums and its log);
  // what is checked from here is that every row of the table can be read
  // and that each of its indexes is usable. A table the server cannot read
  // gives the server's reason.
  PgDb& pg = PgDb::Of(db);
  problems.clear();
  const std::string quoted = pg.Conn().QuoteIdent(table);
  if (quoted.empty()) return pg.Fail("the table name cannot be quoted");
  // Inside a read snapshot (the whole check reads one), a table that
  // cannot be read would end the transaction for every table after it: it
  // is read in a savepoint, undone when it fails.
  const bool inSnapshot = db.InTransaction();
  if (inSnapshot && !pg.Run("SAVEPOINT table_check")) return false;
  std::string why;
  if (!pg.Try("SELECT count(*) FROM ONLY public." + quoted, {}, nullptr, why)) {
    problems.push_back(why);
    if (inSnapshot) pg.Run("ROLLBACK TO SAVEPOINT table_check");
    return true;
  }
  if (inSnapshot && !pg.Run("RELEASE SAVEPOINT table_check")) return false;
  pg::Result r;
  if (!pg.Run("SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
              "WHERE i.indrelid = ('public.' || $1)::regclass AND NOT (i.indisvalid AND i.indisready AND i.indislive) "
              "ORDER BY c.relname",
              {quoted}, &r))
    return false;
  for (int i = 0; i < r.Rows(); ++i) problems.push_back("index " + r.Text(i, 0) + " is not usable");
  return true;
}

bool PgAdminTables::eachObject(Db& db, const std::function<bool(int kind, std::string_view name, std::string_view info, std::string_view data)>& sink) {
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT kind, name, info, data FROM objects ORDER BY kind, fold_name", {}, &r)) return false;
  for (int i = 0; i < r.Rows(); ++i)
    if (!sink(static_cast<int>(r.Int(i, 0)), PgDb::FromBytea(r.Text(i, 1)), PgDb::FromBytea(r.Text(i, 2)),
              PgDb::FromBytea(r.Text(i, 3))))
      break;
  return true;
}

bool PgAdminTables::valueFields(Db& db, std::vector<uint16_t>& out) {
  // Each record's array is read once: the fields that have a value in any.
  PgDb& pg = PgDb::Of(db);
  out.clear();
  pg::Result r;
  if (!pg.Run("SELECT DISTINCT x.fno FROM record_values v "
              "CROSS JOIN LATERAL unnest(v.vals) WITH ORDINALITY AS x(data, fno) WHERE x.data IS NOT NULL ORDER BY 1",
              {}, &r))
    return false;
  for (int i = 0; i < r.Rows(); ++i) out.push_back(static_cast<uint16_t>(r.Int(i, 0)));
  return true;
}

bool PgAdminTables::valuesOfField(Db& db, uint16_t fno, const std::function<bool(int32_t recno, std::string_view data)>& sink) {
  return walkRecords(PgDb::Of(db), kValuesOfField,
                     {std::to_string(fno)}, [&](const pg::Result& r, int i) {
                       return sink(static_cast<int32_t>(r.Int(i, 0)), PgDb::FromBytea(r.Text(i, 1)));
                     });
}

bool PgAdminTables::eachStoredValue(Db& db,
                                    const std::function<bool(int32_t, uint16_t, std::string_view)>& sink) {
  // A batch of whole records at a time, each with a value (a batch has at
  // least as many rows as records, so a short one is the last); a value's
  // field number is its subscript (arrays start at 1).
  return walkRecords(PgDb::Of(db),
                     "SELECT v.recno, x.fno, x.data FROM (SELECT recno, vals FROM record_values "
                     "WHERE recno > $1 AND $2::int IS NULL AND cardinality(array_remove(vals, NULL)) > 0 "
                     "ORDER BY recno LIMIT $3) v "
                     "CROSS JOIN LATERAL unnest(v.vals) WITH ORDINALITY AS x(data, fno) "
                     "WHERE x.data IS NOT NULL ORDER BY v.recno, x.fno",
                     {}, [&](const pg::Result& r, int i) {
                       return sink(static_cast<int32_t>(r.Int(i, 0)), static_cast<uint16_t>(r.Int(i, 1)),
                                   PgDb::FromBytea(r.Text(i, 2)));
                     });
}

bool PgAdminTables::termFields(Db& db, std::vector<uint16_t>& out) {
  return fieldNumbers(PgDb::Of(db), "term_keys", out);
}

bool PgAdminTables::wordListFields(Db& db, std::vector<uint16_t>& out) {
  return fieldNumbers(PgDb::Of(db), "word_list", out);
}

bool PgAdminTables::termTableCounts(Db& db, uint16_t fno, int64_t& keys, int64_t& folds) {
  // Both orders are one table's B-trees: one row an entry in each.
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT count(*) FROM term_keys WHERE fno = $1", {std::to_string(fno)}, &r)) return false;
  keys = folds = r.Int(0, 0);
  return true;
}

bool PgAdminTables::termTableRows(Db& db, uint16_t fno, bool folds,
                                  const std::function<void(int32_t, uint32_t, std::string_view)>& sink) {
  pg::Result r;
  if (!PgDb::Of(db).Run(folds ? "SELECT recno, entry, fold FROM term_keys WHERE fno = $1"
                              : "SELECT recno, entry, sortkey FROM term_keys WHERE fno = $1",
                        {std::to_string(fno)}, &r))
    return false;
  for (int i = 0, n = r.Rows(); i < n; ++i)
    sink(static_cast<int32_t>(r.Int(i, 0)), static_cast<uint32_t>(r.Int(i, 1)), PgDb::FromBytea(r.Text(i, 2)));
  return true;
}

bool PgAdminTables::wordListWords(Db& db, uint16_t fno, std::vector<std::string>& out) {
  // In the words' byte order, as SQLite orders its text.
  return words(PgDb::Of(db), "SELECT word FROM word_list WHERE fno = $1 ORDER BY word", fno, out);
}

bool PgAdminTables::removePendingUpdates(Db& db, const std::vector<int64_t>& seqs) {
  std::string list = "{";
  for (size_t i = 0; i < seqs.size(); ++i) list += (i ? "," : "") + std::to_string(seqs[i]);
  return PgDb::Of(db).Run("DELETE FROM pending_updates WHERE seq = ANY ($1::bigint[])", {list + "}"});
}

bool PgAdminTables::rebuildSqlIndexes(Db& db) {
  // Each of the textbase's tables has its indexes built again by the
  // server (REINDEX wants the tables' owner).
  PgDb& pg = PgDb::Of(db);
  std::vector<std::string> names;
  if (!tableNames(db, names)) return false;
  Txn txn(pg);
  if (!txn.Ok() || !pg.Run("SET LOCAL client_min_messages = warning")) return false;
  for (const std::string& name : names) {
    const std::string quoted = pg.Conn().QuoteIdent(name);
    if (quoted.empty() || !pg.Run("REINDEX TABLE public." + quoted)) return false;
  }
  return txn.Commit();
}

bool PgAdminTables::eachRecordStatus(Db& db, const std::function<bool(int32_t recno, uint8_t status)>& sink) {
  return walkRecords(PgDb::Of(db), "SELECT recno, status FROM records WHERE recno > $1 AND $2::int IS NULL ORDER BY recno LIMIT $3",
                     {}, [&](const pg::Result& r, int i) {
                       return sink(static_cast<int32_t>(r.Int(i, 0)), static_cast<uint8_t>(r.Int(i, 1)));
                     });
}

bool PgAdminTables::strayPendingUpdates(Db& db, std::vector<std::pair<int64_t, int32_t>>& out) {
  out.clear();
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT p.seq, p.recno FROM pending_updates p LEFT JOIN records r ON r.recno = p.recno "
                        "WHERE r.recno IS NULL OR (r.status & $1) = 0 ORDER BY p.seq",
                        {std::to_string(RS_PENDING)}, &r))
    return false;
  for (int i = 0; i < r.Rows(); ++i) out.emplace_back(r.Int(i, 0), static_cast<int32_t>(r.Int(i, 1)));
  return true;
}

bool PgAdminTables::wordTokenCounts(Db& db, const std::function<bool(std::string_view token, int64_t records)>& sink) {
  // The server's own statistics of the word rows: each lexeme (a token as
  // the cutter filed it) with the rows holding it. The entry boundaries'
  // lexemes (the boundary and a run of places: no word's lexeme starts
  // with it) are where the rows keep the boundaries, not tokens.
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT word, ndoc FROM ts_stat('SELECT vec FROM words') WHERE left(word, 1) <> chr(29) "
                        "ORDER BY word",
                        {}, &r))
    return false;
  for (int i = 0; i < r.Rows(); ++i)
    if (!sink(r.Text(i, 0), r.Int(i, 1))) break;
  return true;
}

bool PgAdminTables::wordTokenRecords(Db& db, std::string_view token, std::vector<int64_t>& recnos) {
  // Found through the GIN index by the token as one quoted lexeme.
  recnos.clear();
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT rowid FROM words WHERE vec @@ ('''' || replace(replace($1, chr(92), chr(92) || chr(92)), "
                        "'''', '''''') || '''')::tsquery AND $1 = ANY (tsvector_to_array(vec)) ORDER BY rowid",
                        {std::string(token)}, &r))
    return false;
  for (int i = 0; i < r.Rows(); ++i) recnos.push_back(r.Int(i, 0));
  return true;
}

bool PgAdminTables::wordVocabularyDone(Db& db) {
  // Nothing was made for the reading.
  (void)db;
  return true;
}

bool PgAdminTables::tableRowCounts(Db& db, std::vector<TableRows>& out) {
  PgDb& pg = PgDb::Of(db);
  std::vector<std::string> names;
  if (!tableNames(db, names)) return false;
  out.clear();
  for (const std::string& name : names) {
    const std::string quoted = pg.Conn().QuoteIdent(name);
    pg::Result r;
    std::string why;
    const bool counted = !quoted.empty() && pg.Try("SELECT count(*) FROM ONLY public." + quoted, {}, &r, why);
    out.push_back({name, counted ? r.Int(0, 0) : -1});
  }
  return true;
}

bool PgAdminTables::pageCounts(Db& db, int64_t& pageSize, int64_t& pages, int64_t& freePages) {
  // The database's size on the server in the server's blocks; the server
  // reuses its free space itself and does not say how much there is.
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT current_setting('block_size')::int8, pg_database_size(current_database())", {}, &r))
    return false;
  pageSize = r.Int(0, 0);
  pages = pageSize > 0 ? (r.Int(0, 1) + pageSize - 1) / pageSize : 0;
  freePages = 0;
  return true;
}

bool PgAdminTables::dataFolder(Db& db, std::string& folder) {
  // The server's data folder, where the server runs on this machine (a
  // Unix socket or a loopback address) and shows the login its setting
  // (superusers and pg_read_all_settings); the folder counts as the
  // server's only when it holds the server's version file. Where the data
  // lies on another machine, nothing here can tell the room it has.
  folder.clear();
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT (SELECT setting FROM pg_catalog.pg_settings WHERE name = 'data_directory'), "
                        "coalesce(inet_server_addr() <<= '127.0.0.0/8'::inet OR inet_server_addr() = '::1'::inet, "
                        "true), "
                        "current_setting('server_version_num')::int / 10000",
                        {}, &r))
    return false;
  if (r.Null(0, 0) || !r.Bool(0, 1)) return true;
  const std::string candidate = r.Text(0, 0);
  std::ifstream version(candidate + "/PG_VERSION");
  std::string major;
  if (version >> major && major == r.Text(0, 2)) folder = candidate;
  return true;
}

bool PgAdminTables::lockedRecords(Db& db, std::vector<LockRow>& out) {
  out.clear();
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT l.recno, l.session_id, coalesce(s.user_name || '@' || s.host || ' ' || s.pid, ''), "
                        "l.expires FROM record_locks l LEFT JOIN sessions s ON s.session_id = l.session_id "
                        "ORDER BY l.recno",
                        {}, &r))
    return false;
  for (int i = 0; i < r.Rows(); ++i)
    out.push_back({static_cast<int32_t>(r.Int(i, 0)), r.Int(i, 1), r.Text(i, 2), r.Int(i, 3)});
  return true;
}

bool PgAdminTables::semaphoreHolders(Db& db, int sem, int32_t& count, std::string& holder) {
  count = 0;
  holder.clear();
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT coalesce(s.user_name || '@' || s.host || ' ' || s.pid, '') FROM semaphores m "
                        "LEFT JOIN sessions s ON s.session_id = m.session_id WHERE m.sem = $1 ORDER BY m.session_id",
                        {std::to_string(sem)}, &r))
    return false;
  count = r.Rows();
  if (count) holder = r.Text(0, 0);
  return true;
}

bool PgAdminTables::onlineCopy(Db& db, const std::string& path) {
  // A server textbase is copied by the server, into another database of
  // the same or another server (CTrlSQLServer::copyTextbase); a local file
  // cannot hold it.
  return PgDb::Of(db).Fail("a textbase on a server is copied into a database on a server, not into the file " + path);
}

bool PgAdminTables::checkpoint(Db& db) {
  // The server writes its own log back; nothing lies beside the stub file.
  (void)db;
  return true;
}

bool PgAdminTables::writeFieldParameters(Db& db, const std::vector<FieldParameters>& fields) {
  // The table outside SQL tools read, as CTrlSQLServer::writeFieldParameters
  // makes it: dropped and made again in one transaction.
  PgDb& pg = PgDb::Of(db);
  Txn txn(pg);
  if (!txn.Ok() || !pg.Run("SET LOCAL client_min_messages = warning") ||
      !pg.Run("DROP TABLE IF EXISTS field_parameters") ||
      !pg.Run("CREATE TABLE field_parameters (fno integer PRIMARY KEY, name text NOT NULL, type integer NOT NULL, "
              "flags bigint NOT NULL, index_flags bigint NOT NULL, definition text NOT NULL)"))
    return false;
  for (const FieldParameters& f : fields)
    if (!pg.Run("INSERT INTO field_parameters VALUES ($1, $2, $3, $4, $5, $6)",
                {std::to_string(f.fno), f.name, std::to_string(f.type), std::to_string(f.flags),
                 std::to_string(f.indexFlags), f.definition}))
      return false;
  return txn.Commit();
}

bool PgAdminTables::nextObjectId(Db& db, int32_t& next) {
  // The next value of the objects' identity sequence.
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT coalesce(pg_sequence_last_value(pg_get_serial_sequence('objects', 'obj_id')::regclass), 0) + 1",
                        {}, &r))
    return false;
  next = static_cast<int32_t>(r.Int(0, 0));
  return true;
}

bool PgAdminTables::eachObjectOfKind( Db& db, int kind, const std::function<bool(int64_t id, std::string_view info, std::string_view data)>& sink) {
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT obj_id, info, data FROM objects WHERE kind = $1 ORDER BY fold_name",
                        {std::to_string(kind)}, &r))
    return false;
  for (int i = 0; i < r.Rows(); ++i)
    if (!sink(r.Int(i, 0), PgDb::FromBytea(r.Text(i, 1)), PgDb::FromBytea(r.Text(i, 2)))) break;
  return true;
}

bool PgAdminTables::termListing(Db& db, uint16_t fno, const std::function<void(std::string_view fold, int32_t recno, uint32_t entry, std::string_view data)>& sink) {
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT k.fold, k.recno, k.entry, v.vals[k.fno] FROM term_keys k "
                        "LEFT JOIN record_values v ON v.recno = k.recno "
                        "WHERE k.fno = $1 ORDER BY k.sortkey, k.recno, k.entry",
                        {std::to_string(fno)}, &r))
    return false;
  for (int i = 0; i < r.Rows(); ++i)
    sink(PgDb::FromBytea(r.Text(i, 0)), static_cast<int32_t>(r.Int(i, 1)), static_cast<uint32_t>(r.Int(i, 2)),
         PgDb::FromBytea(r.Text(i, 3)));
  return true;
}

bool PgAdminTables::wordListInOrder(Db& db, uint16_t fno, std::vector<std::string>& out) {
  return words(PgDb::Of(db), "SELECT word FROM word_list WHERE fno = $1 ORDER BY sortkey", fno, out);
}

bool PgAdminTables::recordRow(Db& db, int32_t recno, RecordRow& out, bool& found) {
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT status, version, created, modified FROM records WHERE recno = $1",
                        {std::to_string(recno)}, &r))
    return false;
  found = r.Rows() > 0;
  if (found) out = {r.Int(0, 0), r.Int(0, 1), r.Int(0, 2), r.Int(0, 3)};
  return true;
}

bool PgAdminTables::schemaVersion(Db& db, int& version) {
  // The version of the server textbase's tables (textbase_schema).
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT max(version) FROM textbase_schema", {}, &r)) return false;
  if (r.Null(0, 0)) return PgDb::Of(db).Fail("the textbase's tables name no version");
  version = static_cast<int>(r.Int(0, 0));
  return true;
}

bool PgAdminTables::listKinds(Db& db, std::vector<std::pair<uint16_t, int>>& out) {
  out.clear();
  pg::Result r;
  if (!PgDb::Of(db).Run("SELECT DISTINCT fno, kind FROM lists ORDER BY fno, kind", {}, &r)) return false;
  for (int i = 0; i < r.Rows(); ++i) out.emplace_back(static_cast<uint16_t>(r.Int(i, 0)), static_cast<int>(r.Int(i, 1)));
  return true;
}

}  // namespace engine::store
