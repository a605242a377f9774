// Server objects: copying a textbase's database to a new textbase on the
// same or another server (CTrlSQLServer::copyTextbase).
//
// The server's own copy (CREATE DATABASE ... TEMPLATE) is refused while
// anyone is connected to the source, which for a textbase in use is always.
// So the copy is logical: one REPEATABLE READ, READ ONLY transaction on the
// source reads the definitions and every table's rows from one snapshot (a
// consistent copy while others write, and no one waits for it), and one
// transaction on the new database makes them again: functions, sequences,
// tables, the rows (binary COPY from connection to connection), then
// constraints, indexes, views and triggers (after the rows, so that no
// trigger fires on them), and last the sequences' positions. The new
// database gets its own marker (its new textbase's name and folder). The
// copy starts with no one in it, as a local copy does: the rows of the
// source's sessions and what they hold (semaphores, record and object
// locks) are not copied, so the copy never shows another textbase's
// sessions and its first open finds no session to clear.
//
// What the public schema may hold beyond that (types of its own, other
// schemas, extensions, partitioned or foreign tables, materialised views,
// aggregates, row security policies) refuses the copy before anything is
// made, rather than copying part of it. Grants and comments are not copied:
// the new database is its maker's.
#include "engine/ctx.h"
#include "engine/server.h"
#include "engine/src/store/server/pg_connection.h"
#include "engine/src/store/server/server_internal.h"

using namespace engine::server;
using engine::pg::Connection;
using engine::pg::Result;

namespace {

struct Table {
  std::string oid;
  std::string name;
  std::vector<std::string> columns;      // column definitions
  std::vector<std::string> copyColumns;  // quoted names of the columns COPY carries
};

struct Definitions {
  std::vector<std::string> before;  // functions, sequences
  std::vector<Table> tables;
  std::vector<std::string> after;   // constraints, indexes, views, triggers
  std::vector<std::pair<std::string, std::string>> positions;  // quoted sequence, last value
};

// The tables of the sessions and what they hold: made, never filled.
bool sessionTable(const std::string& name) {
  return name == "sessions" || name == "semaphores" || name == "record_locks" || name == "object_locks";
}

constexpr char kPublic[] =
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public' ";

// What a copy cannot take, as "kind name" texts; empty when nothing.
bool refusals(Connection& from, std::string& found, std::string& why) {
  Result r;
  if (!from.Exec(
          "SELECT string_agg(what, ', ') FROM ("
          "SELECT 'type ' || t.typname AS what FROM pg_catalog.pg_type t JOIN pg_catalog.pg_namespace n "
          "ON n.oid = t.typnamespace WHERE n.nspname = 'public' AND (t.typtype IN ('e', 'd', 'r', 'm') OR "
          "(t.typtype = 'c' AND (SELECT relkind FROM pg_catalog.pg_class WHERE oid = t.typrelid) = 'c')) "
          "UNION ALL SELECT 'relation ' || c.relname FROM pg_catalog.pg_class c " +
              std::string(kPublic) +
              "AND c.relkind IN ('m', 'p', 'f') "
              "UNION ALL SELECT 'aggregate ' || p.proname FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n "
              "ON n.oid = p.pronamespace WHERE n.nspname = 'public' AND p.prokind IN ('a', 'w') "
              "UNION ALL SELECT 'schema ' || nspname FROM pg_catalog.pg_namespace WHERE nspname NOT IN "
              "('public', 'information_schema') AND nspname NOT LIKE 'pg\\_%' "
              "UNION ALL SELECT 'extension ' || extname FROM pg_catalog.pg_extension WHERE extname <> 'plpgsql' "
              "UNION ALL SELECT 'policy ' || polname FROM pg_catalog.pg_policy) x",
          {}, &r, why))
    return false;
  found = r.Rows() == 1 ? r.Text(0, 0) : std::string();
  return true;
}

bool readDefinitions(Connection& from, Connection& to, Definitions& d, std::string& why) {
  Result r;
  if (!from.Exec("SELECT pg_catalog.pg_get_functiondef(p.oid) FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace "
                 "n ON n.oid = p.pronamespace WHERE n.nspname = 'public' AND p.prokind IN ('f', 'p') ORDER BY p.oid",
                 {}, &r, why))
    return false;
  for (int i = 0; i < r.Rows(); ++i) d.before.push_back(r.Text(i, 0));
  // Sequences of their own (an identity column's comes with its column).
  if (!from.Exec("SELECT c.relname, pg_catalog.format_type(s.seqtypid, NULL), s.seqstart, s.seqincrement, s.seqmin, "
                 "s.seqmax, s.seqcycle FROM pg_catalog.pg_sequence s JOIN pg_catalog.pg_class c ON c.oid = s.seqrelid " +
                     std::string(kPublic) +
                     "AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d WHERE d.objid = c.oid AND d.deptype = 'i') "
                     "ORDER BY c.oid",
                 {}, &r, why))
    return false;
  for (int i = 0; i < r.Rows(); ++i)
    d.before.push_back("CREATE SEQUENCE " + to.QuoteIdent(r.Text(i, 0)) + " AS " + r.Text(i, 1) + " START " +
                       r.Text(i, 2) + " INCREMENT " + r.Text(i, 3) + " MINVALUE " + r.Text(i, 4) + " MAXVALUE " +
                       r.Text(i, 5) + (r.Bool(i, 6) ? " CYCLE" : " NO CYCLE"));
  if (!from.Exec("SELECT c.relname, pg_catalog.pg_sequence_last_value(c.oid) FROM pg_catalog.pg_class c " +
                     std::string(kPublic) + "AND c.relkind = 'S' ORDER BY c.oid",
                 {}, &r, why))
    return false;
  for (int i = 0; i < r.Rows(); ++i)
    if (!r.Null(i, 1)) d.positions.emplace_back(to.QuoteIdent(r.Text(i, 0)), r.Text(i, 1));
  if (!from.Exec("SELECT c.oid, c.relname FROM pg_catalog.pg_class c " + std::string(kPublic) +
                     "AND c.relkind = 'r' AND c.relname <> 'textbase_marker' ORDER BY c.oid",
                 {}, &r, why))
    return false;
  for (int i = 0; i < r.Rows(); ++i) d.tables.push_back({r.Text(i, 0), r.Text(i, 1), {}, {}});
  for (Table& t : d.tables) {
    Result c;
    if (!from.Exec("SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                   "pg_catalog.pg_get_expr(ad.adbin, ad.adrelid), a.attidentity, a.attgenerated, "
                   "CASE WHEN a.attcollation <> ty.typcollation THEN co.collname END "
                   "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type ty ON ty.oid = a.atttypid "
                   "LEFT JOIN pg_catalog.pg_attrdef ad ON ad.adrelid = a.attrelid AND ad.adnum = a.attnum "
                   "LEFT JOIN pg_catalog.pg_collation co ON co.oid = a.attcollation "
                   "WHERE a.attrelid = $1 AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
                   {t.oid}, &c, why))
      return false;
    for (int i = 0; i < c.Rows(); ++i) {
      const std::string name = to.QuoteIdent(c.Text(i, 0));
      std::string def = name + " " + c.Text(i, 1);
      if (!c.Null(i, 6)) def += " COLLATE " + to.QuoteIdent(c.Text(i, 6));
      const std::string identity = c.Text(i, 4), generated = c.Text(i, 5);
      if (identity == "a") def += " GENERATED ALWAYS AS IDENTITY";
      if (identity == "d") def += " GENERATED BY DEFAULT AS IDENTITY";
      if (generated == "s") def += " GENERATED ALWAYS AS (" + c.Text(i, 3) + ") STORED";
      else if (!c.Null(i, 3)) def += " DEFAULT " + c.Text(i, 3);
      if (c.Bool(i, 2)) def += " NOT NULL";
      t.columns.push_back(def);
      if (generated.empty()) t.copyColumns.push_back(name);
    }
  }
  // Constraints (foreign keys last), then the indexes no constraint made.
  if (!from.Exec("SELECT t.relname, k.conname, pg_catalog.pg_get_constraintdef(k.oid) FROM pg_catalog.pg_constraint k "
                 "JOIN pg_catalog.pg_class t ON t.oid = k.conrelid JOIN pg_catalog.pg_namespace n ON n.oid = "
                 "t.relnamespace WHERE n.nspname = 'public' AND t.relname <> 'textbase_marker' AND k.contype IN "
                 "('p', 'u', 'c', 'x', 'f') ORDER BY k.contype = 'f', k.oid",
                 {}, &r, why))
    return false;
  for (int i = 0; i < r.Rows(); ++i)
    d.after.push_back("ALTER TABLE " + to.QuoteIdent(r.Text(i, 0)) + " ADD CONSTRAINT " + to.QuoteIdent(r.Text(i, 1)) +
                      " " + r.Text(i, 2));
  if (!from.Exec("SELECT pg_catalog.pg_get_indexdef(i.indexrelid) FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class "
                 "c ON c.oid = i.indrelid " +
                     std::string(kPublic) +
                     "AND c.relname <> 'textbase_marker' AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint k "
                     "WHERE k.conindid = i.indexrelid AND k.conrelid = i.indrelid AND k.contype IN ('p', 'u', 'x')) "
                     "ORDER BY i.indexrelid",
                 {}, &r, why))
    return false;
  for (int i = 0; i < r.Rows(); ++i) d.after.push_back(r.Text(i, 0));
  if (!from.Exec("SELECT c.relname, pg_catalog.pg_get_viewdef(c.oid) FROM pg_catalog.pg_class c " +
                     std::string(kPublic) + "AND c.relkind = 'v' ORDER BY c.oid",
                 {}, &r, why))
    return false;
  for (int i = 0; i < r.Rows(); ++i) d.after.push_back("CREATE VIEW " + to.QuoteIdent(r.Text(i, 0)) + " AS " + r.Text(i, 1));
  if (!from.Exec("SELECT pg_catalog.pg_get_triggerdef(g.oid) FROM pg_catalog.pg_trigger g JOIN pg_catalog.pg_class c "
                 "ON c.oid = g.tgrelid " +
                     std::string(kPublic) + "AND NOT g.tgisinternal ORDER BY g.oid",
                 {}, &r, why))
    return false;
  for (int i = 0; i < r.Rows(); ++i) d.after.push_back(r.Text(i, 0));
  return true;
}

bool copyRows(Connection& from, Connection& to, const Table& t, std::string& why) {
  if (t.copyColumns.empty() || sessionTable(t.name)) return true;
  std::string list;
  for (const std::string& c : t.copyColumns) list += (list.empty() ? "" : ", ") + c;
  const std::string table = to.QuoteIdent(t.name);
  if (!to.CopyInBegin("COPY " + table + " (" + list + ") FROM STDIN (FORMAT binary)", why)) return false;
  std::string sinkWhy;
  const bool read = from.CopyOut("COPY " + table + " (" + list + ") TO STDOUT (FORMAT binary)",
                                 [&](const char* data, int size) { return to.CopyInPut(data, size, sinkWhy); }, why);
  if (!read) {
    if (!sinkWhy.empty()) why = sinkWhy;
    return false;
  }
  return to.CopyInEnd(why);
}

}  // namespace

STATUS CTrlSQLServer::copyTextbase(CTX& ctx, CDBCtx* dbctx, int32_t databaseId, CTrlSQLServer& target,
                                   std::string_view name, std::string_view folder, int32_t& newDatabaseId,
                                   const std::string& /*tempFolder*/) {
  newDatabaseId = 0;
  std::string source;
  if (verifyTextbase(ctx, dbctx, databaseId, source) != ST_OK) return ST_FAIL;
  if (target.Verify(ctx, dbctx) != ST_OK) return ST_FAIL;
  // Whole tables take as long as they take: no statement limit on the copy's
  // own connections (the client still gives up on a server gone silent).
  auto from = Connect(source, 0);
  std::string why, found;
  if (!from->Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", why) || !refusals(*from, found, why))
    return raise(ctx, dbctx, kCopyFailed, source, why);
  if (!found.empty()) return raise(ctx, dbctx, kCopyRefused, source, found);
  if (target.createTextbase(ctx, dbctx, name, folder, newDatabaseId) != ST_OK) return ST_FAIL;
  const std::string made = trlMakeSQLExternalName(name, folder);
  bool ok;
  {
    auto to = target.Connect(made, 0);
    Definitions d;
    ok = to->Exec("BEGIN", why) && to->Exec("SET LOCAL check_function_bodies = false", why) &&
         readDefinitions(*from, *to, d, why);
    for (size_t i = 0; ok && i < d.before.size(); ++i) ok = to->Exec(d.before[i], why);
    for (size_t i = 0; ok && i < d.tables.size(); ++i) {
      std::string columns;
      for (const std::string& c : d.tables[i].columns) columns += (columns.empty() ? "" : ", ") + c;
      ok = to->Exec("CREATE TABLE " + to->QuoteIdent(d.tables[i].name) + " (" + columns + ")", why);
    }
    for (size_t i = 0; ok && i < d.tables.size(); ++i) ok = copyRows(*from, *to, d.tables[i], why);
    for (size_t i = 0; ok && i < d.after.size(); ++i) ok = to->Exec(d.after[i], why);
    for (size_t i = 0; ok && i < d.positions.size(); ++i)
      ok = to->Exec("SELECT pg_catalog.setval($1::regclass, $2, true)", {d.positions[i].first, d.positions[i].second},
                    nullptr, why);
    ok = ok && to->Exec("COMMIT", why);
  }
  std::string ignored;
  from->Exec("COMMIT", ignored);
  if (!ok) {
    // Nothing of a failed copy stays: its connection is closed above, so
    // the new database can go.
    target.Main().Exec("DROP DATABASE IF EXISTS " + target.Main().QuoteIdent(made), ignored);
    newDatabaseId = 0;
    return raise(ctx, dbctx, kCopyFailed, source, why);
  }
  return ST_OK;
}
