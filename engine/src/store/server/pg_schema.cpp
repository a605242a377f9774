// Engine store (internal): the PostgreSQL back end's schema, the stored
// structure (tb_info, fields, passwords, access_groups, as in the SQLite
// file), the rows a structure change moves, and the answers of a back end
// without files to the clean-close mark and the file checks.
//
// A textbase's database is made by CTrlSQLServer::createTextbase, marked
// (textbase_marker with the server schema version) and empty; Db::Open
// with Create makes every family's tables in it in one transaction and
// records in textbase_schema that they are whole. An open checks the mark
// and that row before anything is written.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/header.h"
#include "engine/server.h"
#include "engine/src/header_props.h"
#include "engine/src/raise.h"
#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_index_sql.h"
#include "engine/src/store/server/pg_snapshot.h"
#include "engine/src/store/server/pg_tables.h"
#include "engine/src/store/server/server_internal.h"
#include "engine/src/store/sqlite.h"

namespace engine::store {

// The version of the tables textbase_schema records (the database's mark,
// textbase_marker, has a version of its own: kServerSchemaVersion). 1: the
// term index in two tables, term_keys and term_folds, each with its
// B-tree; 2: one table with both B-trees (pg_terms.cpp); 3: a record's
// values in one row, an array by field number (record_values, where
// field_values had a row a field: pg_records.cpp); 4: the structure kept
// also as one row (pg_snapshot.cpp); 5: the records' insert trigger passed
// over by the statement that counts its own new record (pg_tables.h); 6:
// record locks keep when they were taken (pg_sessions.cpp).
static_assert(kServerTablesVersion > kStructureSnapshotVersion);

// The structure of the textbase, and the mark that the tables were made
// whole (one row: the version of the tables they were made at).
const char* const kPgCoreTables = R"(
CREATE TABLE textbase_schema (version integer NOT NULL);
CREATE TABLE tb_info (key text PRIMARY KEY, value text NOT NULL);
CREATE TABLE fields (
  fno integer PRIMARY KEY,
  name text NOT NULL,
  type integer NOT NULL,
  flags bigint NOT NULL,
  index_flags bigint NOT NULL,
  definition text NOT NULL,
  auto_next bigint);
CREATE TABLE passwords (
  pw_index integer PRIMARY KEY,
  hash text NOT NULL,
  rights integer NOT NULL,
  field_settings bytea NOT NULL);
CREATE TABLE access_groups (
  pw_index integer NOT NULL,
  entry_id bigint NOT NULL,
  flag integer NOT NULL,
  PRIMARY KEY (pw_index, entry_id));
)";

// An Automatic Number field's counter is a sequence of its own, made with
// the field and dropped with it, so that writers take numbers side by
// side: a row of fields updated by each writer stays locked until it
// commits, and writers would take turns on it. The sequence is always
// "called" (its next number is its last value plus its increment, the
// field's), so that pg_sequences shows every counter; its minimum leaves
// room below 0 for a next number of 0. A new record's number is usually
// drawn with the record's own (PgRecordTable::newRecord).
std::string autoSequenceName(uint16_t fno) { return "auto_number_" + std::to_string(fno); }

namespace {
// Its next number in pg_sequences (s), null where the role may not read it.
constexpr const char* kSequenceNext = "s.last_value + s.increment_by";
constexpr const char* kSequenceMin = "-65536";

constexpr int64_t kMasterIndex = -2;
constexpr int64_t kSilentIndex = -1;

bool invalid(PgDb& db) {
  raiseSysError(db.ErrorSink(), ERRT_INVALID, 0, db.Path());
  return false;
}

Props extraFieldProperties(const FLDDEF& f) {
  Props all = fieldProperties(f);
  all.erase(all.begin(), all.begin() + 4);
  return all;
}

// The database's name as the stub gives it, for messages.
const std::string& databaseName(PgDb& db) { return db.Stub().database; }

// An Automatic Number's counter as the structure stored it (auto_next):
// its sequence is not read at the open (a new connection's first look at
// the sequence, its catalogue and the functions that read it costs more
// than the rest of the structure), so the header may hold an older number
// than the sequence's; what shows or saves the counter reads the sequence
// first (readAutoNext, CDBHeader::NextAutoNumbVal), and a structure's save
// never lowers a sequence (saveAutoSequences).
constexpr const char* kFieldsSql =
    "SELECT f.fno, f.name, f.type, f.flags, f.index_flags, f.definition, f.auto_next FROM fields f ORDER BY f.fno";

// The loaders take the tables' rows or the snapshot's (pgsnapshot::TextRows).
template <class Rows>
bool loadFields(PgDb& db, CDBHeader& h, const Rows& r) {
  for (int i = 0; i < r.Rows(); ++i) {
    if (r.Int(i, 0) != static_cast<int64_t>(h.fields.size()) + 1) return invalid(db);
    FLDDEF f;
    f.name = r.Text(i, 1);
    Props extra;
    if (!setFieldProperty(f, "type", r.Text(i, 2)) || !setFieldProperty(f, "flags", r.Text(i, 3)) ||
        !setFieldProperty(f, "index", r.Text(i, 4)) || !textToProps(r.Text(i, 5), extra))
      return invalid(db);
    for (const auto& [key, value] : extra)
      if (!setFieldProperty(f, key, value)) return invalid(db);
    if (auto* n = std::get_if<AUTONUMBINFO>(&f.typeInfo); n && !r.Null(i, 6))
      n->next = static_cast<uint32_t>(r.Int(i, 6));
    h.fields.push_back(std::move(f));
  }
  return true;
}

template <class Rows>
bool loadPasswords(PgDb& db, CDBHeader& h, const Rows& r) {
  for (int i = 0; i < r.Rows(); ++i) {
    const int64_t index = r.Int(i, 0);
    FLDPASSWD p;
    p.hash = r.Text(i, 1);
    p.rights = static_cast<uint8_t>(r.Int(i, 2));
    const std::string settings = PgDb::FromBytea(r.Text(i, 3));
    p.fieldSettings.assign(settings.begin(), settings.end());
    if (index == kMasterIndex) {
      h.masterHash = p.hash;
    } else if (index == kSilentIndex) {
      h.silentExists = 1;
      h.silent = std::move(p);
    } else if (index == static_cast<int64_t>(h.accessPasswords.size())) {
      h.accessPasswords.push_back(std::move(p));
    } else {
      return invalid(db);
    }
  }
  return true;
}

template <class Rows>
bool loadGroups(PgDb& db, CDBHeader& h, const Rows& r) {
  for (int i = 0; i < r.Rows(); ++i) {
    const int64_t index = r.Int(i, 0);
    const int64_t entry = r.Int(i, 1);
    const auto flag = static_cast<uint8_t>(r.Int(i, 2));
    AccCtrlGroup* g = nullptr;
    if (index == kSilentIndex) {
      g = &h.silentGroup;
    } else if (index >= 0 && index < static_cast<int64_t>(h.accessPasswords.size())) {
      if (static_cast<size_t>(index) >= h.acGroups.Count()) h.acGroups.Resize(static_cast<size_t>(index) + 1);
      g = h.acGroups.Group(static_cast<size_t>(index));
    }
    if (!g || entry < 0 || entry > INT32_MAX) return invalid(db);
    if (entry == 0) g->setDefaultPermission(flag);
    else g->setItemACFlag(static_cast<int32_t>(entry), flag);
  }
  return true;
}

// Columns of many rows, sent as arrays and unnested by the server: one
// statement for a whole table.
struct Columns {
  std::vector<std::vector<std::string>> cols;
  explicit Columns(size_t n) : cols(n) {}
  void Row(std::initializer_list<std::string> values) {
    size_t i = 0;
    for (const std::string& v : values) cols[i++].push_back(v);
  }
  bool Empty() const { return cols.empty() || cols[0].empty(); }
  pg::Params Params() const {
    pg::Params p;
    for (const auto& c : cols) p.emplace_back(PgDb::TextArray(c));
    return p;
  }
};

void addGroup(Columns& rows, int64_t index, const AccCtrlGroup& g) {
  rows.Row({std::to_string(index), "0", std::to_string(g.getDefaultPermission())});
  for (const auto& [entry, flag] : g.Items()) rows.Row({std::to_string(index), std::to_string(entry), std::to_string(flag)});
}

std::string hexOf(const std::vector<uint8_t>& bytes) { return PgDb::Bytea(std::string(bytes.begin(), bytes.end())).substr(2); }

// The Automatic Number fields' sequences as the structure has them (inside
// the structure's transaction): one made for a new field, one dropped for a
// field that is no longer one, and each raised to the structure's counter
// where that is higher (a counter never goes back, another session having
// taken numbers meanwhile). A sequence that changes is altered first: that
// waits for the writers that took a number from it to commit and keeps new
// ones waiting until this transaction ends, so that its next number read
// and set here is not taken meanwhile, and makes its new position part of
// this transaction.
bool saveAutoSequences(PgDb& db, const CDBHeader& h) {
  struct Stored {
    int64_t next, increment;
  };
  std::unordered_map<uint16_t, Stored> stored;
  pg::Result r;
  if (!db.Run("SELECT substr(s.sequencename, 13)::integer, coalesce(" + std::string(kSequenceNext) +
                  ", s.start_value), s.increment_by FROM pg_catalog.pg_sequences s WHERE s.schemaname = current_schema() "
                  "AND s.sequencename ~ '^auto_number_[0-9]+$'",
              {}, &r))
    return false;
  for (int i = 0; i < r.Rows(); ++i)
    stored[static_cast<uint16_t>(r.Int(i, 0))] = {r.Int(i, 1), r.Int(i, 2)};
  std::string ddl;
  Columns set(4);  // quoted name, plain name, the increment its next number is counted by now, the least next
  for (const auto& [fno, s] : stored) {
    const FLDDEF* f = fno >= 1 && fno <= h.fields.size() ? &h.fields[fno - 1] : nullptr;
    if (!f || !std::holds_alternative<AUTONUMBINFO>(f->typeInfo))
      ddl += "DROP SEQUENCE " + db.Conn().QuoteIdent(autoSequenceName(fno)) + ";\n";
  }
  for (size_t i = 0; i < h.fields.size(); ++i) {
    const auto* n = std::get_if<AUTONUMBINFO>(&h.fields[i].typeInfo);
    if (!n) continue;
    const auto fno = static_cast<uint16_t>(i + 1);
    const int64_t increment = std::max<uint16_t>(n->increment, 1);
    const std::string name = db.Conn().QuoteIdent(autoSequenceName(fno));
    const auto it = stored.find(fno);
    if (it == stored.end()) {
      ddl += "CREATE SEQUENCE " + name + " AS bigint MINVALUE " + kSequenceMin + " INCREMENT " +
             std::to_string(increment) + ";\n";
    } else if (it->second.increment != increment || it->second.next < n->next) {
      ddl += "ALTER SEQUENCE " + name + " INCREMENT " + std::to_string(increment) + ";\n";
    } else {
      continue;
    }
    set.Row({name, autoSequenceName(fno), std::to_string(it == stored.end() ? increment : it->second.increment),
             std::to_string(n->next)});
  }
  if (ddl.empty()) return true;
  // Read again under the alteration's lock: the next number counted by
  // the increment it had, the new position counted by the new one.
  return db.Exec(ddl) &&
         (set.Empty() ||
          db.Run("SELECT pg_catalog.setval(x.q::regclass, greatest(coalesce(s.last_value + x.i, s.start_value), x.n) "
                 "- s.increment_by, true) FROM unnest($1::text[], $2::text[], $3::bigint[], $4::bigint[]) AS x(q, p, i, n) "
                 "JOIN pg_catalog.pg_sequences s ON s.schemaname = current_schema() AND s.sequencename = x.p",
                 set.Params()));
}

}  // namespace

// --- The stored structure -----------------------------------------------------

namespace {

template <class Rows>
bool loadStructure(PgDb& db, CDBHeader& h, const Rows& info, const Rows& fields, const Rows& passwords,
                   const Rows& groups) {
  for (int i = 0; i < info.Rows(); ++i)
    if (!setTextbaseProperty(h, info.Text(i, 0), info.Text(i, 1))) return invalid(db);
  if (!loadFields(db, h, fields) || !loadPasswords(db, h, passwords) || !loadGroups(db, h, groups)) return false;
  h.setACFldNo();
  return true;
}

}  // namespace

bool PgHeaderTable::loadHeader(Db& dbAny, CDBHeader& h) {
  PgDb& db = PgDb::Of(dbAny);
  // The snapshot's row the schema check read with the marks (one
  // statement: one state of it), else read now.
  std::vector<std::string> row = std::exchange(db.StructureRead(), {});
  bool snapshotMissing = false;
  {
    // One state of the structure, even while another session saves it:
    // its snapshot's row, else its four tables in one round trip.
    ReadScope read(db);
    if (row.empty() && pgsnapshot::Kept(db)) {
      static const std::string kRead = pgsnapshot::ReadSql("true");
      pg::Result r;
      if (!db.Run(kRead, {}, &r)) return false;
      snapshotMissing = !pgsnapshot::TakeRow(r, 1, row);
    }
    if (!row.empty()) {
      const pgsnapshot::Structure snapshot = pgsnapshot::Parse(row);
      return loadStructure(db, h, snapshot.info, snapshot.fields, snapshot.passwords, snapshot.groups);
    }
    std::vector<PgDb::Statement> read4 =
        PgDb::Statements({"SELECT key, value FROM tb_info", kFieldsSql,
                          "SELECT pw_index, hash, rights, field_settings FROM passwords ORDER BY pw_index",
                          "SELECT pw_index, entry_id, flag FROM access_groups ORDER BY pw_index, entry_id"});
    if (!db.RunEach(read4) || !loadStructure(db, h, read4[0].rows, read4[1].rows, read4[2].rows, read4[3].rows))
      return false;
  }
  // The structure changed since the row was written: the next open reads
  // one again.
  if (snapshotMissing) pgsnapshot::Remake(db);
  return true;
}

bool PgHeaderTable::saveHeader(Db& dbAny, const CDBHeader& h) {
  PgDb& db = PgDb::Of(dbAny);
  Columns props(2), fields(7), passwords(4), groups(3);
  for (const auto& [key, value] : textbaseProperties(h, true)) props.Row({key, value});
  for (size_t i = 0; i < h.fields.size(); ++i) {
    const FLDDEF& f = h.fields[i];
    const auto* n = std::get_if<AUTONUMBINFO>(&f.typeInfo);
    fields.Row({std::to_string(i + 1), f.name, std::to_string(f.type), std::to_string(f.flags & ~FF_ACCESS_MASK),
                std::to_string(f.indexFlags), propsToText(extraFieldProperties(f)), n ? std::to_string(n->next) : ""});
  }
  if (!h.masterHash.empty()) passwords.Row({std::to_string(kMasterIndex), h.masterHash, "0", ""});
  if (h.silentExists)
    passwords.Row({std::to_string(kSilentIndex), h.silent.hash, std::to_string(h.silent.rights),
                   hexOf(h.silent.fieldSettings)});
  for (size_t i = 0; i < h.accessPasswords.size(); ++i) {
    const FLDPASSWD& p = h.accessPasswords[i];
    passwords.Row({std::to_string(i), p.hash, std::to_string(p.rights), hexOf(p.fieldSettings)});
  }
  if (h.silentExists) addGroup(groups, kSilentIndex, h.silentGroup);
  for (size_t i = 0; i < h.acGroups.Count() && i < h.accessPasswords.size(); ++i)
    addGroup(groups, static_cast<int64_t>(i), *h.acGroups.Group(i));

  Txn txn(db);
  if (!txn.Ok()) return false;
  // Automatic-number counters never go back: the stored one is kept where
  // it is higher (another session took numbers meanwhile).
  const pg::Params fieldParams = fields.Params();
  // Two sessions saving at once take turns, as SQLite's write lock makes
  // them (each replaces every row of the properties); readers go on. Any
  // other writer of the four tables waits too, so that the snapshot
  // written last is the tables' as this transaction commits them.
  return db.Run("LOCK TABLE tb_info, passwords, access_groups, fields IN SHARE ROW EXCLUSIVE MODE") &&
         db.Run("DELETE FROM tb_info") &&
         (props.Empty() || db.Run("INSERT INTO tb_info (key, value) SELECT * FROM unnest($1::text[], $2::text[])",
                                  props.Params())) &&
         db.Run("DELETE FROM fields WHERE fno > $1", {std::to_string(h.fields.size())}) &&
         (fields.Empty() ||
          db.Run("INSERT INTO fields (fno, name, type, flags, index_flags, definition, auto_next) "
                 "SELECT f, n, t, fl, ix, d, nullif(a, '')::bigint "
                 "FROM unnest($1::integer[], $2::text[], $3::integer[], $4::bigint[], $5::bigint[], $6::text[], "
                 "$7::text[]) AS x(f, n, t, fl, ix, d, a) "
                 "ON CONFLICT (fno) DO UPDATE SET name = excluded.name, type = excluded.type, flags = excluded.flags, "
                 "index_flags = excluded.index_flags, definition = excluded.definition, "
                 "auto_next = CASE WHEN excluded.auto_next IS NULL THEN NULL "
                 "ELSE greatest(coalesce(fields.auto_next, 0), excluded.auto_next) END",
                 fieldParams)) &&
         db.Run("DELETE FROM passwords") &&
         (passwords.Empty() ||
          db.Run("INSERT INTO passwords (pw_index, hash, rights, field_settings) "
                 "SELECT i, h, r, decode(s, 'hex') FROM unnest($1::integer[], $2::text[], $3::integer[], $4::text[]) "
                 "AS x(i, h, r, s)",
                 passwords.Params())) &&
         db.Run("DELETE FROM access_groups") &&
         (groups.Empty() ||
          db.Run("INSERT INTO access_groups (pw_index, entry_id, flag) "
                 "SELECT * FROM unnest($1::integer[], $2::bigint[], $3::integer[])",
                 groups.Params())) &&
         pgsnapshot::Write(db) && saveAutoSequences(db, h) && txn.Commit();
}

bool PgHeaderTable::keepProperties(Db& dbAny, std::vector<std::pair<std::string, std::string>>& props) {
  PgDb& db = PgDb::Of(dbAny);
  if (props.empty()) return true;
  Columns rows(2);
  for (const auto& [key, value] : props) rows.Row({key, value});
  pg::Params params = rows.Params();
  // What another session stored first stays: the insert skips it (waiting
  // for a session that is storing it now), and the stored values are read
  // by a statement of their own, which sees what that session committed.
  pg::Result r;
  if (!db.Run("INSERT INTO tb_info (key, value) SELECT * FROM unnest($1::text[], $2::text[]) "
              "ON CONFLICT (key) DO NOTHING",
              params) ||
      !db.Run("SELECT key, value FROM tb_info WHERE key = ANY ($1::text[])", {params[0]}, &r))
    return false;
  std::unordered_map<std::string, std::string> stored;
  for (int i = 0; i < r.Rows(); ++i) stored[r.Text(i, 0)] = r.Text(i, 1);
  for (auto& [key, value] : props)
    if (auto it = stored.find(key); it != stored.end()) value = it->second;
  return true;
}

bool PgHeaderTable::updateBindings(Db& dbAny, const std::vector<Binding>& bindings) {
  PgDb& db = PgDb::Of(dbAny);
  Txn txn(db);
  if (!txn.Ok()) return false;
  std::vector<std::string> fnos;
  for (const Binding& b : bindings) fnos.push_back(std::to_string(b.fno));
  pg::Result r;
  // The rows are locked for the rewrite: a concurrent binding waits.
  if (!db.Run("SELECT fno, definition FROM fields WHERE fno = ANY($1::integer[]) FOR UPDATE",
              {PgDb::TextArray(fnos)}, &r))
    return false;
  std::unordered_map<int64_t, std::string> stored;
  for (int i = 0; i < r.Rows(); ++i) stored[r.Int(i, 0)] = r.Text(i, 1);
  Columns rows(2);
  for (const Binding& b : bindings) {
    auto it = stored.find(b.fno);
    if (it == stored.end()) continue;  // a field not stored yet has nothing to bind
    Props props;
    if (!textToProps(it->second, props)) return invalid(db);
    std::erase_if(props, [](const auto& p) { return p.first == "thes-folder" || p.first == "thes-name"; });
    if (!b.name.empty()) {
      props.emplace_back("thes-folder", b.folder);
      props.emplace_back("thes-name", b.name);
    }
    it->second = propsToText(props);
    rows.Row({std::to_string(b.fno), it->second});
  }
  return (rows.Empty() ||
          db.Run("UPDATE fields SET definition = x.d FROM unnest($1::integer[], $2::text[]) AS x(f, d) WHERE fno = x.f",
                 rows.Params())) &&
         txn.Commit();
}

bool PgHeaderTable::readProperty(Db& dbAny, const std::string& key, std::string& value, bool& found) {
  PgDb& db = PgDb::Of(dbAny);
  pg::Result r;
  if (!db.Run("SELECT value FROM tb_info WHERE key = $1", {key}, &r)) return false;
  found = r.Rows() > 0;
  if (found) value = r.Text(0, 0);
  return true;
}

bool PgHeaderTable::writeProperty(Db& dbAny, const std::string& key, const std::string& value) {
  return PgDb::Of(dbAny).Run(
      "INSERT INTO tb_info (key, value) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET value = excluded.value",
      {key, value});
}

bool PgHeaderTable::readAutoNext(Db& dbAny, uint16_t fno, uint32_t& next) {
  PgDb& db = PgDb::Of(dbAny);
  pg::Result r;
  if (!db.Run("SELECT CASE WHEN f.auto_next IS NOT NULL THEN coalesce(" + std::string(kSequenceNext) +
                  ", f.auto_next) END FROM fields f LEFT JOIN pg_catalog.pg_sequences s "
                  "ON s.schemaname = current_schema() AND s.sequencename = $2 WHERE f.fno = $1",
              {std::to_string(fno), autoSequenceName(fno)}, &r) ||
      r.Rows() == 0 || r.Null(0, 0))
    return false;
  next = static_cast<uint32_t>(r.Int(0, 0));
  return true;
}

bool PgHeaderTable::raiseAutoNext(Db& dbAny, uint16_t fno, uint32_t next) {
  PgDb& db = PgDb::Of(dbAny);
  const std::string plain = autoSequenceName(fno);
  pg::Result r;
  if (!db.Run("SELECT " + std::string(kSequenceNext) +
                  ", s.increment_by FROM pg_catalog.pg_sequences s WHERE s.schemaname = current_schema() "
                  "AND s.sequencename = $1",
              {plain}, &r))
    return false;
  if (r.Rows() == 0)  // a textbase made before its fields had sequences
    return db.Run("UPDATE fields SET auto_next = $1 WHERE fno = $2 AND auto_next IS NOT NULL AND auto_next < $1",
                  {std::to_string(next), std::to_string(fno)});
  if (!r.Null(0, 0) && r.Int(0, 0) >= next) return true;
  // Altered first (saveAutoSequences says why), then read again and set.
  std::optional<Txn> own;
  if (!db.InTransaction()) {
    own.emplace(db);
    if (!own->Ok()) return false;
  }
  const std::string name = db.Conn().QuoteIdent(plain);
  return db.Exec("ALTER SEQUENCE " + name + " INCREMENT " + std::to_string(r.Int(0, 1))) &&
         db.Run("SELECT pg_catalog.setval($1::regclass, greatest(" + std::string(kSequenceNext) +
                    ", $3) - s.increment_by, true) FROM pg_catalog.pg_sequences s "
                    "WHERE s.schemaname = current_schema() AND s.sequencename = $2",
                {name, plain, std::to_string(next)}) &&
         (!own || own->Commit());
}

bool PgHeaderTable::takeAutoNumber(Db& dbAny, uint16_t fno, uint32_t increment, uint32_t& value) {
  PgDb& db = PgDb::Of(dbAny);
  // A field counting by 0 gives every record the same number, as on SQLite.
  if (increment == 0) return readAutoNext(db, fno, value);
  // The sequence gives each writer its own number without a lock held
  // until the writer commits; unlike SQLite's counter, a number taken by a
  // record that rolled back is not given again.
  pg::Result r;
  if (!db.Run("SELECT pg_catalog.nextval(pg_catalog.to_regclass($1))",
              {db.Conn().QuoteIdent(autoSequenceName(fno))}, &r) ||
      r.Rows() == 0)
    return false;
  if (r.Null(0, 0)) {
    // A textbase made before its fields had sequences: the field's row,
    // locked until the caller's transaction ends.
    if (!db.Run("UPDATE fields SET auto_next = auto_next + $2 WHERE fno = $1 AND auto_next IS NOT NULL "
                "RETURNING auto_next - $2",
                {std::to_string(fno), std::to_string(increment)}, &r) ||
        r.Rows() == 0)
      return false;
  }
  value = static_cast<uint32_t>(r.Int(0, 0));
  return true;
}

// --- Structure changes --------------------------------------------------------

namespace {

// The tables that hold rows by field number (the families' own tables,
// named as in the SQLite file).
// A record's values are elements of its row's array (valuesMoved).
constexpr const char* kFieldTables[] = {"pending_values", "term_keys", "lists", "word_list", "skeleton_values"};

// SQL: each record's values as one array from subscript 1 (NULL for a
// field without a value), from the rows (recno, fno, data) of `rows`.
#define VALUE_ARRAYS(rows)                                                                    \
  "SELECT t.recno, array_agg(p.data ORDER BY g.fno) AS vals "                                 \
  "FROM (SELECT recno, max(fno) AS top FROM " rows " GROUP BY recno) t "                      \
  "CROSS JOIN generate_series(1, t.top) AS g(fno) "                                           \
  "LEFT JOIN " rows " p ON p.recno = t.recno AND p.fno = g.fno GROUP BY t.recno"

// Moves each record's values of fields `from[i]` to `to[i]` (all at once,
// so that two fields may swap): the arrays that hold any of them are made
// again with each value at its new subscript.
bool valuesMoved(PgDb& db, const std::vector<std::string>& from, const std::vector<std::string>& to) {
  return db.Run(
      "WITH m AS (SELECT * FROM unnest($1::integer[], $2::integer[]) AS m(f, t)), "
      "placed AS (SELECT v.recno, coalesce(m.t, x.fno::integer) AS fno, x.data "
      "FROM (SELECT * FROM record_values v WHERE EXISTS (SELECT 1 FROM m WHERE v.vals[m.f] IS NOT NULL)) v "
      "CROSS JOIN LATERAL unnest(v.vals) WITH ORDINALITY AS x(data, fno) LEFT JOIN m ON m.f = x.fno "
      "WHERE x.data IS NOT NULL), "
      "arrays AS (" VALUE_ARRAYS("placed") ") "
      "UPDATE record_values v SET vals = a.vals FROM arrays a WHERE a.recno = v.recno",
      {PgDb::TextArray(from), PgDb::TextArray(to)});
}

// Field numbers are below 65536: a move goes through a number above them
// first, so that two fields may swap.
constexpr int64_t kAside = 0x10000;

// Moves every table's rows of each field `from[i]` to `to[i]` in one
// statement.
bool moveAll(PgDb& db, const std::vector<std::string>& from, const std::vector<std::string>& to) {
  std::string sql = "WITH m AS (SELECT * FROM unnest($1::integer[], $2::integer[]) AS m(f, t))";
  int n = 0;
  for (const char* table : kFieldTables)
    sql += std::string(", u") + std::to_string(n++) + " AS (UPDATE " + table +
           " SET fno = m.t FROM m WHERE fno = m.f RETURNING 1)";
  sql += " SELECT 1";
  return db.Run(sql, {PgDb::TextArray(from), PgDb::TextArray(to)});
}

// Which of the fields `fnos` have a sequence.
bool autoSequencesOf(PgDb& db, const std::vector<std::string>& fnos, std::set<uint16_t>& out) {
  pg::Result r;
  if (!db.Run("SELECT f FROM unnest($1::integer[]) AS x(f) JOIN pg_catalog.pg_sequences s "
              "ON s.schemaname = current_schema() AND s.sequencename = 'auto_number_' || x.f",
              {PgDb::TextArray(fnos)}, &r))
    return false;
  for (int i = 0; i < r.Rows(); ++i) out.insert(static_cast<uint16_t>(r.Int(i, 0)));
  return true;
}

}  // namespace

bool PgStructureTable::renumberFields(Db& dbAny, const std::vector<std::pair<uint16_t, uint16_t>>& moves) {
  PgDb& db = PgDb::Of(dbAny);
  if (moves.empty()) return true;
  std::vector<std::string> from, aside, to;
  for (const auto& [f, t] : moves) {
    from.push_back(std::to_string(f));
    aside.push_back(std::to_string(kAside + t));
    to.push_back(std::to_string(t));
  }
  // Automatic Number fields' sequences move with their fields.
  std::set<uint16_t> sequences;
  if (!moveAll(db, from, aside) || !moveAll(db, aside, to) || !valuesMoved(db, from, to) ||
      !autoSequencesOf(db, from, sequences))
    return false;
  std::string toAside, fromAside;
  for (const auto& [f, t] : moves) {
    if (!sequences.count(f)) continue;
    const std::string parked = db.Conn().QuoteIdent("auto_number_moved_" + std::to_string(t));
    toAside += "ALTER SEQUENCE " + db.Conn().QuoteIdent(autoSequenceName(f)) + " RENAME TO " + parked + ";\n";
    fromAside += "ALTER SEQUENCE " + parked + " RENAME TO " + db.Conn().QuoteIdent(autoSequenceName(t)) + ";\n";
  }
  return toAside.empty() || db.Exec(toAside + fromAside);
}

bool PgStructureTable::removeFieldRows(Db& dbAny, uint16_t fno) {
  PgDb& db = PgDb::Of(dbAny);
  std::string sql;
  int n = 0;
  for (const char* table : kFieldTables) {
    sql += std::string(n ? ", " : "WITH ") + "d" + std::to_string(n) + " AS (DELETE FROM " + table +
           " WHERE fno = $1 RETURNING 1)";
    ++n;
  }
  sql += ", d" + std::to_string(n) + " AS (UPDATE record_values SET vals[$1::integer] = NULL "
         "WHERE vals[$1::integer] IS NOT NULL RETURNING 1) SELECT 1";
  std::set<uint16_t> sequence;
  return db.Run(sql, {std::to_string(fno)}) && autoSequencesOf(db, {std::to_string(fno)}, sequence) &&
         (sequence.empty() || db.Exec("DROP SEQUENCE " + db.Conn().QuoteIdent(autoSequenceName(fno))));
}

bool PgStructureTable::deferredCounts(Db& dbAny, int32_t& records, int32_t& updates) {
  PgDb& db = PgDb::Of(dbAny);
  pg::Result r;
  if (!db.Run("SELECT count(DISTINCT recno), count(*) FROM pending_updates", {}, &r) || r.Rows() != 1) return false;
  records = static_cast<int32_t>(r.Int(0, 0));
  updates = static_cast<int32_t>(r.Int(0, 1));
  return true;
}

bool PgStructureTable::objectCount(Db& dbAny, int32_t& count) {
  PgDb& db = PgDb::Of(dbAny);
  pg::Result r;
  if (!db.Run("SELECT count(*) FROM objects", {}, &r) || r.Rows() != 1) return false;
  count = static_cast<int32_t>(r.Int(0, 0));
  return true;
}

bool PgStructureTable::copyObjectTables(Db& toAny, const std::string& fromPath) {
  PgDb& to = PgDb::Of(toAny);
  // The source's elements and default forms, whichever back end keeps it
  // (as bytea text: a server's own output, or a file's bytes made so).
  Columns objects(5), forms(2);
  ServerStub stub;
  bool damaged = false;
  if (readServerStub(fromPath, stub, damaged)) {
    auto from = PgDb::OpenServer(fromPath, stub, Db::Mode::ReadOnly, to.ErrorSink());
    if (!from) return false;
    pg::Result r, f;
    {
      ReadScope read(*from);
      if (!from->Run("SELECT kind, name, fold_name, info, data FROM objects", {}, &r) ||
          !from->Run("SELECT class, info FROM current_forms", {}, &f))
        return false;
    }
    for (int i = 0; i < r.Rows(); ++i) objects.Row({r.Text(i, 0), r.Text(i, 1), r.Text(i, 2), r.Text(i, 3), r.Text(i, 4)});
    for (int i = 0; i < f.Rows(); ++i) forms.Row({f.Text(i, 0), f.Text(i, 1)});
  } else if (damaged) {
    raiseSysError(to.ErrorSink(), ERRT_CORRUPT, 0, fromPath);
    return false;
  } else {
    auto from = SqliteDb::OpenFile(fromPath, Db::Mode::ReadOnly, to.ErrorSink(), false);
    if (!from) return false;
    Query q(*from, "SELECT kind, name, fold_name, info, data FROM objects");
    while (q.Next())
      objects.Row({std::to_string(q.Int(0)), PgDb::Bytea(q.TextView(1)), PgDb::Bytea(q.TextView(2)),
                   PgDb::Bytea(q.BlobView(3)), PgDb::Bytea(q.BlobView(4))});
    if (q.Failed()) return false;
    Query c(*from, "SELECT class, info FROM current_forms");
    while (c.Next()) forms.Row({std::to_string(c.Int(0)), PgDb::Bytea(c.BlobView(1))});
    if (c.Failed()) return false;
  }
  // What the source has replaces what the target has of the same name.
  Txn txn(to);
  return txn.Ok() &&
         (objects.Empty() ||
          to.Run("INSERT INTO objects (kind, name, fold_name, info, data) "
                 "SELECT * FROM unnest($1::integer[], $2::bytea[], $3::bytea[], $4::bytea[], $5::bytea[]) "
                 "ON CONFLICT (kind, fold_name) DO UPDATE SET name = excluded.name, info = excluded.info, "
                 "data = excluded.data",
                 objects.Params())) &&
         (forms.Empty() || to.Run("INSERT INTO current_forms (class, info) "
                                  "SELECT * FROM unnest($1::integer[], $2::bytea[]) "
                                  "ON CONFLICT (class) DO UPDATE SET info = excluded.info",
                                  forms.Params())) &&
         txn.Commit();
}

bool PgStructureTable::copyDatabase(Db& from, const std::string& toPath) {
  // A copy of a whole database as a new file is made of user files only,
  // which stay local; a server textbase is copied on a server
  // (CTrlSQLServer::copyTextbase).
  return PgDb::Of(from).Fail("a textbase on a server is not copied into a file (" + toPath +
                             "); copy it on the server instead");
}

// --- The schema ---------------------------------------------------------------

bool PgSchemaTable::createSchema(Db& dbAny, FileKind kind) {
  PgDb& db = PgDb::Of(dbAny);
  if (kind != FileKind::Textbase) return db.Fail("a user file is never kept on a server");
  // The database must be one CTrlSQLServer made for a textbase, and hold
  // no textbase tables yet.
  pg::Result r;
  if (!db.Run("SELECT to_regclass('textbase_marker') IS NOT NULL, to_regclass('textbase_schema') IS NOT NULL", {},
              &r) ||
      r.Rows() != 1)
    return false;
  if (!r.Bool(0, 0) || r.Bool(0, 1)) {
    raiseError(db.ErrorSink(), server::kNotATextbase, ERRSEV_ERROR, databaseName(db));
    return false;
  }
  if (!db.Run("SELECT max(schema_version) FROM textbase_marker", {}, &r) || r.Rows() != 1) return false;
  if (r.Int(0, 0) != kServerSchemaVersion) {
    raiseError(db.ErrorSink(), server::kUnknownSchema, ERRSEV_ERROR, databaseName(db), r.Int(0, 0));
    return false;
  }
  std::string sql =
      std::string(kPgCoreTables) + kPgStructureSnapshot + kPgRecordTables + kPgIndexTables + kPgSessionTables;
  Txn txn(db);
  if (!txn.Ok() || !db.Exec(sql) ||
      !db.Run("INSERT INTO textbase_schema (version) VALUES ($1)", {std::to_string(kServerTablesVersion)}) ||
      !txn.Commit())
    return false;
  db.SetTablesVersion(kServerTablesVersion);
  return true;
}

namespace {

// A textbase of the current tables, with the indexes a first load builds
// after its rows, answers in one statement: its marks, those indexes, and
// the structure's snapshot (kept for the open's read of the structure),
// all at one state. Anything else (no such tables, another version, the
// indexes away, a failure) is left to the checks that say what it is.
bool currentAtOnce(PgDb& db) {
  static const std::string kSql = pgsnapshot::ReadSql(
      std::string("(SELECT max(schema_version) FROM textbase_marker), (SELECT max(version) FROM textbase_schema), ") +
          pgindex::kBulkIndexesThere);
  pg::Result r;
  std::string why;
  if (!db.Try(kSql, {}, &r, why) || r.Rows() != 1 || r.Null(0, 0) || r.Null(0, 1) ||
      r.Int(0, 0) != kServerSchemaVersion || r.Int(0, 1) != kServerTablesVersion || (!r.Bool(0, 2) && !db.ReadOnly()))
    return false;
  db.SetTablesVersion(kServerTablesVersion);
  pgsnapshot::TakeRow(r, 3, db.StructureRead());
  return true;
}

}  // namespace

SchemaState PgSchemaTable::checkSchema(Db& dbAny, FileKind kind, int* version) {
  PgDb& db = PgDb::Of(dbAny);
  if (kind != FileKind::Textbase) return SchemaState::Foreign;
  db.StructureRead().clear();
  if (currentAtOnce(db)) {
    if (version) *version = kSchemaVersion;
    return SchemaState::Current;
  }
  // Both in one round trip: the second fails where the first finds no
  // tables, and the first answers. The first also says whether the indexes
  // a first load builds after its rows are there, or this login could not
  // build them.
  // (A statement holds a view of its text: the text outlives it.)
  static const std::string kTablesThere =
      std::string("SELECT to_regclass('textbase_marker') IS NOT NULL, to_regclass('textbase_schema') IS NOT NULL, (") +
      pgindex::kBulkIndexesThere +
      ") OR NOT coalesce((SELECT pg_has_role(relowner, 'USAGE') FROM pg_catalog.pg_class "
      "WHERE oid = to_regclass('term_keys')), false)";
  std::vector<PgDb::Statement> both = PgDb::Statements(
      {kTablesThere,
       "SELECT (SELECT max(schema_version) FROM textbase_marker), (SELECT max(version) FROM textbase_schema)"});
  std::string why;
  const bool read = db.RunEach(both, &why);
  if (both[0].rows.Rows() != 1) return db.Fail(why), SchemaState::Foreign;
  const bool bulkIndexes = both[0].rows.Bool(0, 2);
  // A database that is no textbase's, or whose tables were never made
  // whole (a creation that failed), is not opened.
  if (!both[0].rows.Bool(0, 0) || !both[0].rows.Bool(0, 1)) {
    raiseError(db.ErrorSink(), server::kNotATextbase, ERRSEV_ERROR, databaseName(db));
    return SchemaState::Foreign;
  }
  if (!read) return db.Fail(why), SchemaState::Foreign;
  const pg::Result& r = both[1].rows;
  if (r.Rows() != 1) return SchemaState::Foreign;
  if (r.Null(0, 0) || r.Null(0, 1)) {
    raiseError(db.ErrorSink(), server::kNotATextbase, ERRSEV_ERROR, databaseName(db));
    return SchemaState::Foreign;
  }
  const int64_t marked = r.Int(0, 0), made = r.Int(0, 1);
  db.SetTablesVersion(made);
  // Tables of a later version, or a mark of another version, are a
  // program's this one does not know.
  if (marked != kServerSchemaVersion || made > kServerTablesVersion || made < 1) {
    raiseError(db.ErrorSink(), server::kUnknownSchema, ERRSEV_ERROR, databaseName(db),
               marked != kServerSchemaVersion ? marked : made);
    return made > kServerTablesVersion || marked > kServerSchemaVersion ? SchemaState::Newer : SchemaState::Foreign;
  }
  // The engine's schema of the file stands for the server's tables: an
  // earlier version of them is brought up to date in place (upgradeSchema),
  // and so are indexes an express load dropped and did not build (it
  // was cut off, or is still running), by an open that may write; one that
  // may not reads the term and word indexes without them.
  if (version) *version = kSchemaVersion;
  // A reader reads the tables from kCountedInsertVersion on as they are:
  // what came later is a column of the record locks, which it never takes.
  if (made < kServerTablesVersion && !(db.ReadOnly() && made >= kCountedInsertVersion)) return SchemaState::Older;
  return bulkIndexes || db.ReadOnly() ? SchemaState::Current : SchemaState::Older;
}

namespace {

// Version 1 to 2: term_folds's rows go into term_keys as its fold column,
// the table made bare, filled in key order and then given its B-trees
// (built once, packed, where rows added to them one by one leave pages
// half full). A key without a fold row (a damaged textbase) is left out,
// as if never filed: the check finds it missing and files it again.
constexpr const char* kOneTermTable = R"(
ALTER TABLE term_keys RENAME TO term_keys_v1;
ALTER TABLE term_keys_v1 RENAME CONSTRAINT term_keys_pkey TO term_keys_v1_pkey;
CREATE TABLE term_keys (fno integer NOT NULL, sortkey bytea NOT NULL, recno integer NOT NULL,
  entry bigint NOT NULL, display bytea NOT NULL, fold bytea NOT NULL);
INSERT INTO term_keys (fno, sortkey, recno, entry, display, fold)
  SELECT k.fno, k.sortkey, k.recno, k.entry, k.display, f.fold FROM term_keys_v1 k
  CROSS JOIN LATERAL (SELECT fold FROM term_folds f WHERE f.fno = k.fno AND f.recno = k.recno AND f.entry = k.entry
  LIMIT 1) f ORDER BY k.fno, k.sortkey, k.recno, k.entry;
DROP TABLE term_keys_v1, term_folds;
ALTER TABLE term_keys ADD PRIMARY KEY (fno, sortkey, recno, entry);
CREATE INDEX term_keys_fold ON term_keys (fno, fold);
)";

// Version 2 to 3: field_values's rows, one a field, become each record's
// one row of record_values, filled in record order and then given its
// B-tree. An empty value (which no write leaves) is no value.
constexpr const char* kValuesInOneRow =
    "CREATE TABLE record_values (recno integer NOT NULL, vals bytea[] NOT NULL);\n"
    "WITH kept AS (SELECT recno, fno, data FROM field_values WHERE length(data) > 0 AND fno > 0) "
    "INSERT INTO record_values (recno, vals) " VALUE_ARRAYS("kept") " ORDER BY 1;\n"
    "DROP TABLE field_values;\n"
    "ALTER TABLE record_values ADD PRIMARY KEY (recno);\n";

// Version 3 to 4: the snapshot's table and triggers, and its row (the
// upgrade's transaction holds the schema's lock, not the structure's: the
// row is written under the structure's own).
bool addStructureSnapshot(PgDb& db) {
  db.SetTablesVersion(kStructureSnapshotVersion);
  return db.Exec(kPgStructureSnapshot) &&
         db.Run("LOCK TABLE tb_info, passwords, access_groups, fields IN SHARE ROW EXCLUSIVE MODE") &&
         pgsnapshot::Write(db);
}

// Version 4 to 5: the insert trigger made again with its condition.
bool countedInsert(PgDb& db) {
  return db.Exec(std::string("DROP TRIGGER records_added ON records;\n") + kPgRecordsAddedTrigger);
}

// Version 5 to 6: the time each record lock was taken; a lock held across
// the upgrade has 0, not known.
constexpr const char* kLockTaken = "ALTER TABLE record_locks ADD COLUMN IF NOT EXISTS taken bigint NOT NULL DEFAULT 0";

// The steps from the tables of version `made` to the current ones, in the
// caller's transaction.
bool upgradeTables(PgDb& db, int64_t made) {
  return (made >= 2 || db.Exec(kOneTermTable)) && (made >= 3 || db.Exec(kValuesInOneRow)) &&
         (made >= kStructureSnapshotVersion || addStructureSnapshot(db)) &&
         (made >= kCountedInsertVersion || countedInsert(db)) && (made >= kLockTakenVersion || db.Exec(kLockTaken));
}

}  // namespace

bool PgSchemaTable::upgradeSchema(Db& dbAny, FileKind, int* from) {
  PgDb& db = PgDb::Of(dbAny);
  if (from) *from = kSchemaVersion;
  // One transaction: another session waits for it, then finds the tables
  // up to date; a failure leaves them as they were.
  Txn txn(db);
  pg::Result r;
  if (!txn.Ok() || !db.Run("LOCK TABLE textbase_schema IN EXCLUSIVE MODE") ||
      !db.Run("SELECT max(version) FROM textbase_schema", {}, &r) || r.Rows() != 1 || r.Null(0, 0))
    return false;
  const int64_t made = r.Int(0, 0);
  if (made >= kServerTablesVersion) return pgindex::buildBulkIndexes(db) && txn.Commit();
  // Each version's step in turn.
  if (!upgradeTables(db, made) ||
      !db.Run("UPDATE textbase_schema SET version = $1", {std::to_string(kServerTablesVersion)}) || !txn.Commit())
    return false;
  db.SetTablesVersion(kServerTablesVersion);
  return true;
}

bool PgSchemaTable::standInSchema(Db&, FileKind, int) { return true; }

bool PgSchemaTable::configure(Db& dbAny) {
  // The connection's settings are made at each connect (PgDb): nothing is
  // left to set per open.
  return PgDb::Of(dbAny).Connect();
}

// --- A back end without files ---------------------------------------------------

// The server keeps its own integrity (its write-ahead log, its checks of
// pages): there is no file of ours to be left half-written, so a server
// textbase is always as its last transaction left it, and no mark of a
// clean close is kept.
bool PgCleanClose::closedClean(Db&, const std::string&) { return true; }
bool PgCleanClose::forgetCleanClose(Db&) { return true; }
bool PgCleanClose::markSessionLost(Db&) { return true; }
bool PgCleanClose::markCleanClose(Db&, int64_t& stamp) {
  stamp = 0;
  return true;
}

SchemaTables PgFileCheck::checkSchemaTables(Db& dbAny, FileKind kind, int) {
  // checkSchema found textbase_schema's row, which the transaction that
  // made every table wrote: the tables are whole.
  return checkSchema(dbAny, kind, nullptr) == SchemaState::Current ? SchemaTables::Whole : SchemaTables::Differ;
}

bool PgFileCheck::cutShort(Db&, const std::string&) { return false; }

Consistency PgFileCheck::checkConsistency(Db&, int64_t, int) { return Consistency::Sound; }

bool PgFileCheck::checkRecordCounts(Db& dbAny, bool repair, RecordCountCheck& out) {
  PgDb& db = PgDb::Of(dbAny);
  {
    ReadScope read(db);
    if (!countRecords(db, out.keptHeld, out.keptLive) || !countRecordRows(db, out.held, out.live)) return false;
  }
  if (!repair || !out.Differ()) return true;
  // Counted again in the write transaction that repairs them, with every
  // record row locked, so that nothing written meanwhile is missed.
  Txn txn(db);
  return txn.Ok() && db.Run("LOCK TABLE records IN SHARE MODE") && countRecords(db, out.keptHeld, out.keptLive) &&
         countRecordRows(db, out.held, out.live) &&
         (!out.Differ() || (db.Run("DELETE FROM record_counts") &&
                            db.Run("INSERT INTO record_counts (held, live) VALUES ($1, $2)",
                                   {std::to_string(out.held), std::to_string(out.live)}))) &&
         txn.Commit();
}

}  // namespace engine::store
