// Engine store (internal): the PostgreSQL back end's structure snapshot.
// The structure (tb_info, fields, passwords, access_groups) is kept also
// as one row of text, so that an open reads one table where it read
// four: a new connection's first look at each table costs it more than
// the rows (the server reads the table's catalogue entries, its indexes'
// and their statistics), and the open is mostly first looks.
//
// The tables stay the truth. Any change of a row of theirs, by whatever
// path (the engine, another program, a hand at the server's prompt),
// deletes the row in the same transaction through a trigger, and an open
// that finds no row reads the four tables. The row is written by the
// structure's save in its own transaction, and made again by an open that
// may write when it is missing; both hold every writer of the four tables
// off while they read them, so that no change can slip in between the read
// and the commit and leave a row behind that is not the tables'.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/src/store/server/pg_snapshot.h"

#include "engine/src/header_props.h"

namespace engine::store {

// The snapshot's table (one row at most, each table's rows as text), its
// trigger function and the triggers.
// The function runs as the tables' owner: a login that may change the
// structure but not this table still makes it stale.
const char* const kPgStructureSnapshot = R"(
CREATE TABLE structure_snapshot (
  info text NOT NULL, fields text NOT NULL, passwords text NOT NULL, groups text NOT NULL);
CREATE FUNCTION structure_snapshot_stale() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
  SET search_path FROM CURRENT AS $$
BEGIN
  DELETE FROM structure_snapshot;
  RETURN NULL;
END $$;
DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['tb_info', 'fields', 'passwords', 'access_groups'] LOOP
    EXECUTE format('CREATE TRIGGER snapshot_stale AFTER INSERT OR UPDATE OR DELETE ON %I '
                   'FOR EACH ROW EXECUTE FUNCTION structure_snapshot_stale()', t);
    EXECUTE format('CREATE TRIGGER snapshot_stale_all AFTER TRUNCATE ON %I '
                   'FOR EACH STATEMENT EXECUTE FUNCTION structure_snapshot_stale()', t);
  END LOOP;
END $$;
)";

namespace pgsnapshot {

namespace {

// A value as the snapshot's text keeps it (TextRows says how).
#define PG_SNAP(x) "replace(replace(replace(" x ", '\\', '\\\\'), E'\\n', '\\n'), E'\\r', '\\r')"
#define PG_SNAP_NULL(x) "coalesce(" PG_SNAP(x) ", '\\N')"

// The row made from the four tables as this transaction sees them.
constexpr const char* kWriteSql =
    "INSERT INTO structure_snapshot (info, fields, passwords, groups) SELECT "
    "(SELECT coalesce(string_agg(" PG_SNAP("key") " || E'\\r' || " PG_SNAP("value") ", E'\\n' ORDER BY key), '') "
    "FROM tb_info), "
    "(SELECT coalesce(string_agg(concat_ws(E'\\r', fno, " PG_SNAP("name") ", type, flags, index_flags, "
    PG_SNAP("definition") ", " PG_SNAP_NULL("auto_next::text") "), E'\\n' ORDER BY fno), '') FROM fields), "
    "(SELECT coalesce(string_agg(concat_ws(E'\\r', pw_index, " PG_SNAP("hash") ", rights, "
    PG_SNAP("'\\x' || encode(field_settings, 'hex')") "), E'\\n' ORDER BY pw_index), '') FROM passwords), "
    "(SELECT coalesce(string_agg(concat_ws(E'\\r', pw_index, entry_id, flag), E'\\n' ORDER BY pw_index, entry_id), '') "
    "FROM access_groups)";

#undef PG_SNAP_NULL
#undef PG_SNAP

std::optional<std::string> unescape(std::string_view v) {
  if (v == "\\N") return std::nullopt;
  return unescapeValue(v);
}

const std::optional<std::string> kNone;

}  // namespace

TextRows::TextRows(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::vector<std::optional<std::string>>& row = rows_.emplace_back();
    const std::string_view line = text.substr(at, end - at);
    for (size_t c = 0;;) {
      const size_t cr = std::min(line.find('\r', c), line.size());
      row.push_back(unescape(line.substr(c, cr - c)));
      if (cr == line.size()) break;
      c = cr + 1;
    }
    at = end + 1;
  }
}

const std::optional<std::string>& TextRows::At(int row, int col) const {
  if (row < 0 || row >= Rows() || col < 0 || static_cast<size_t>(col) >= rows_[row].size()) return kNone;
  return rows_[row][col];
}

int64_t TextRows::Int(int row, int col) const {
  const std::optional<std::string>& v = At(row, col);
  return v ? std::strtoll(v->c_str(), nullptr, 10) : 0;
}

bool Kept(PgDb& db) { return db.TablesVersion() >= kStructureSnapshotVersion; }

bool Write(PgDb& db) {
  // Inside the save's transaction, after its triggers emptied the table.
  return !Kept(db) || (db.Run("DELETE FROM structure_snapshot") && db.Run(kWriteSql));
}

void Remake(PgDb& db) {
  // Not inside someone's transaction (its locks would outlive this), and
  // never waiting: a writer of the structure at work, or another open
  // making the row, leaves it to the next open. Nothing of a failure is
  // reported; the open has read the tables already.
  if (!Kept(db) || db.ReadOnly() || db.InTransaction()) return;
  const bool pending = db.ErrorSink().Pending();
  Txn txn(db);
  std::string why;
  if (txn.Ok() &&
      db.Try("LOCK TABLE tb_info, fields, passwords, access_groups IN SHARE MODE NOWAIT", {}, nullptr, why) &&
      db.Try("LOCK TABLE structure_snapshot IN EXCLUSIVE MODE NOWAIT", {}, nullptr, why) &&
      db.Try("DELETE FROM structure_snapshot", {}, nullptr, why) && db.Try(kWriteSql, {}, nullptr, why))
    txn.Commit();
  // A commit that failed left its error: it is not the open's.
  if (!pending) db.ErrorSink().Clear();
}

std::string ReadSql(std::string_view columns) {
  return "SELECT " + std::string(columns) +
         ", s.info, s.fields, s.passwords, s.groups FROM (SELECT) AS one LEFT JOIN structure_snapshot s ON true";
}

bool TakeRow(const pg::Result& r, int first, std::vector<std::string>& out) {
  out.clear();
  if (r.Rows() != 1 || r.Null(0, first)) return false;
  for (int c = first; c < first + 4; ++c) out.push_back(r.Null(0, c) ? std::string() : r.Text(0, c));
  return true;
}

Structure Parse(const std::vector<std::string>& row) {
  Structure out;
  if (row.size() != 4) return out;
  out.info = TextRows(row[0]);
  out.fields = TextRows(row[1]);
  out.passwords = TextRows(row[2]);
  out.groups = TextRows(row[3]);
  return out;
}

}  // namespace pgsnapshot

}  // namespace engine::store
