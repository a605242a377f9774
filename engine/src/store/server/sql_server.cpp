// Server objects: a PostgreSQL server instance and its textbase databases
// (engine/server.h). Every value goes to the server as a bound parameter;
// database and role names only as quoted identifiers.
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/server.h"
#include "engine/src/raise.h"
#include "engine/src/store/server/pg_connection.h"
#include "engine/src/store/server/server_internal.h"
#include "engine/strings.h"
#include "engine/textfile.h"
#include "engine/util.h"

namespace engine::server {

ERRORDESC& errorOf(CTX& ctx, CDBCtx* dbctx) { return dbctx ? dbctx->ErrorDesc() : ctx.errorDesc; }

// The return value is ST_FAIL whatever the message, so a STATUS function can end with `return
// raise(...)`. Callers with another return type, such as VerifyServer, drop it and return their
// own failure value.
STATUS raise(CTX& ctx, CDBCtx* dbctx, uint16_t id, FmtArg a1, FmtArg a2) {
  engine::raiseError(errorOf(ctx, dbctx), id, ERRSEV_ERROR, std::move(a1), std::move(a2));
  return ST_FAIL;
}

}  // namespace engine::server

using namespace engine::server;
using engine::pg::Connection;
using engine::pg::Result;

namespace {

// The database holding a textbase: its comment is this text (read by the
// listing, which sees every database's comment from one connection), and
// it has the marker table.
constexpr char kMarkComment[] = "quillon textbase";

// UTF-8 text cut to at most `max` bytes at a character boundary.
std::string cutUtf8(std::string text, size_t max) {
  if (text.size() <= max) return text;
  // `end` is the first byte to go. While it is a continuation byte (10xxxxxx) the cut would split
  // a character, so it moves back to that character's lead byte. With max 50 and a three-byte
  // character in bytes 49 to 51, the text is cut to 49 bytes and the whole character is dropped.
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// Filled from the right, so the result is padded with zeros and holds just the lowest `digits`
// digits: hex(0x1234, 3) gives "234".
std::string hex(uint64_t value, int digits) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out(digits, '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[i] = kDigits[value & 0xF];
  return out;
}

}  // namespace

// The database name is derived from name and folder alone. Checking for a conflict, creating,
// renaming and copying each call this to arrive at the same name, so a change here would cut
// existing textbases off from the names computed for them.
std::string trlMakeSQLExternalName(std::string_view name, std::string_view folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A relative folder is taken from the process's current directory. If that cannot be resolved,
  // the folder is used as it was given.
  fs::path where = fs::absolute(fs::path(std::string(folder)), ec);
  if (ec) where = fs::path(std::string(folder));
  // Normalising works on the text and does not touch the disk: the folders /data/b, /data/b/ and
  // /data/a/../b give one path, and so one database name, while a symbolic link is not followed.
  std::string whole = (where.lexically_normal() / std::string(name)).string();
  // The hash covers the folder too, so textbases of one name in different folders do not meet
  // merely because their readable part is the same. Twelve hex digits keep the low 48 bits: the
  // second hash, with the low 16 bits of the first above it.
  const uint64_t hash = (static_cast<uint64_t>(uHash(whole)) << 32) | uHash(whole + '\x1f');
  // Control characters are replaced in the readable part only. The hash was taken from the
  // unchanged name, so two names that look alike after this still hash differently as a rule.
  std::string readable(name);
  for (char& c : readable)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  // 63 bytes at most: the name, "_", twelve hex digits.
  return cutUtf8(std::move(readable), 63 - 13) + "_" + hex(hash, 12);
}

std::string trlServerDisplayName(std::string_view instance) { return engine::pg::displayName(instance); }

// --- CTrlSQLServer -----------------------------------------------------------

CTrlSQLServer::CTrlSQLServer(std::string instance, int connectSeconds, int statementMs)
    : instance_(std::move(instance)),
      display_(engine::pg::displayName(instance_)),
      connectSeconds_(connectSeconds),
      statementMs_(statementMs) {}

CTrlSQLServer::~CTrlSQLServer() = default;

// Each call makes a connection object of its own, closed when the caller lets go of it. A negative
// statementMs takes this server object's limit; any other value is passed on, 0 included, which is
// how copyTextbase asks for none. Callers test no result here: they handle a failed connection
// where their first statement fails.
std::unique_ptr<Connection> CTrlSQLServer::Connect(const std::string& database, int statementMs) const {
  return std::make_unique<Connection>(instance_, database,
                                      engine::pg::Timeouts{connectSeconds_, statementMs < 0 ? statementMs_ : statementMs});
}

// Made at first use and then shared by the methods of this object. Because they share it,
// sqlState() has to be read right after the statement it belongs to, before another one runs here.
Connection& CTrlSQLServer::Main() {
  if (!main_) main_ = Connect({});
  return *main_;
}

// Turns a failed statement into one of three messages, judged by the state of the connection it
// ran on. Without `conn` the main connection decides; main_ is read directly so that reporting an
// error does not create a connection.
STATUS CTrlSQLServer::Fail(CTX& ctx, CDBCtx* dbctx, const std::string& why, const Connection* conn) {
  if (!conn) conn = main_.get();
  // Tested first, since silence is neither a refused connection nor a failed statement. This
  // message takes no `why`.
  if (conn && conn->NoAnswer()) return raise(ctx, dbctx, kServerNoAnswer, display_);
  return raise(ctx, dbctx, conn && conn->ConnectFailed() ? kServerUnreachable : kServerFailed, display_, why);
}

// Returns the number of sessions in the database, or -1 with `why` when the server cannot be
// asked. It can block: the count is taken up to 21 times with 20 pauses of 100 ms between, so
// about two seconds pass before a database that stays in use is reported.
int64_t CTrlSQLServer::OtherSessions(int32_t databaseId, std::string& why) {
  // A backend outlives its client's close by a moment; the program closes
  // its own textbase just before it deletes it.
  for (int tries = 0;; ++tries) {
    Result r;
    // An oid is an unsigned 32-bit number kept here in an int32_t. The cast restores the upper
    // half of the range: 3000000000 is held as -1294967296 and goes out as 3000000000 again. The
    // other lookups by id do the same.
    if (!Main().Exec("SELECT count(*) FROM pg_catalog.pg_stat_activity WHERE datid = $1",
                     {std::to_string(static_cast<uint32_t>(databaseId))}, &r, why))
      return -1;
    if (r.Int(0, 0) == 0 || tries == 20) return r.Int(0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

STATUS CTrlSQLServer::Verify(CTX& ctx, CDBCtx* dbctx) {
  std::string why;
  if (!Main().Ensure(why)) return Fail(ctx, dbctx, why, &Main());
  if (Main().ServerVersion() < kMinServerVersionNum) {
    Result r;
    // The numeric form is the fallback, shown in the message if the server does not give its
    // readable version.
    std::string version = std::to_string(Main().ServerVersion());
    if (Main().Exec("SHOW server_version", {}, &r, why) && r.Rows() == 1) version = r.Text(0, 0);
    return raise(ctx, dbctx, kServerTooOld, display_, version);
  }
  return ST_OK;
}

// Returns 1 when the name is taken, 0 when it is free and -1 with the error already raised, so the
// result must not be used as a plain bool. A 0 holds only for the moment: createTextbase still
// handles a database that appears in between.
int CTrlSQLServer::checkConflictExists(CTX& ctx, CDBCtx* dbctx, std::string_view name, std::string_view folder) {
  Result r;
  std::string why;
  if (!Main().Exec("SELECT 1 FROM pg_catalog.pg_database WHERE datname = $1",
                   {trlMakeSQLExternalName(name, folder)}, &r, why)) {
    Fail(ctx, dbctx, why);
    return -1;
  }
  return r.Rows() > 0 ? 1 : 0;
}

// Best effort, with no result: a login that may not create roles leaves at the first test, and a
// textbase is complete without the role. getIsAVAdmin and readPermissionsOn then simply find no
// membership.
void CTrlSQLServer::EnsureAdminRole() {
  Result r;
  std::string why;
  if (!Main().Exec("SELECT rolsuper OR rolcreaterole FROM pg_catalog.pg_roles WHERE rolname = current_user", {}, &r,
                   why) ||
      r.Rows() != 1 || !r.Bool(0, 0))
    return;
  if (!Main().Exec("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = $1", {std::string(kTextbaseAdminRole)}, &r,
                   why) ||
      r.Rows() > 0)
    return;
  // Another session may make it at the same moment: a role that exists by
  // now is as good.
  Main().Exec("CREATE ROLE " + Main().QuoteIdent(kTextbaseAdminRole) + " NOLOGIN", why);
}

// CREATE DATABASE cannot run inside a transaction, so the steps are undone by hand: once the
// database exists, any failure leads to the drop near the end. The database counts as a textbase
// only when it has both the comment and a filled marker table, which is what verifyTextbase tests.
STATUS CTrlSQLServer::createTextbase(CTX& ctx, CDBCtx* dbctx, std::string_view name, std::string_view folder,
                                     int32_t& databaseId) {
  databaseId = 0;
  if (Verify(ctx, dbctx) != ST_OK) return ST_FAIL;
  const std::string database = trlMakeSQLExternalName(name, folder);
  const std::string quoted = Main().QuoteIdent(database);
  if (quoted.empty()) return Fail(ctx, dbctx, "the name is not UTF-8");
  std::string why;
  // Our own collation-free byte order: the engine sorts by its own keys.
  if (!Main().Exec("CREATE DATABASE " + quoted + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'",
                   why)) {
    // 42P04 is PostgreSQL's duplicate_database. Both returns here must come before the cleanup
    // below: the database of that name was not made by this call, and dropping it would destroy
    // another textbase.
    if (Main().sqlState() == "42P04") return raise(ctx, dbctx, kDatabaseExists, database, display_);
    return Fail(ctx, dbctx, why);
  }
  Result r;
  bool ok = Main().Exec("SELECT oid FROM pg_catalog.pg_database WHERE datname = $1", {database}, &r, why) &&
            r.Rows() == 1;
  if (ok) databaseId = static_cast<int32_t>(r.Int(0, 0));
  // COMMENT takes no bound parameters, so the text is put into the statement. That works because
  // kMarkComment is a constant without a quote character.
  ok = ok && Main().Exec("COMMENT ON DATABASE " + quoted + " IS '" + kMarkComment + "'", why);
  if (ok) {
    // The connection lives only in this block. It must be closed before the cleanup, as the server
    // refuses to drop a database that still has a session in it.
    auto conn = Connect(database);
    ok = conn->Exec(
             "CREATE TABLE textbase_marker (schema_version integer NOT NULL, textbase_name text NOT NULL, "
             "textbase_folder text NOT NULL, created timestamptz NOT NULL DEFAULT now())",
             why) &&
         conn->Exec("INSERT INTO textbase_marker (schema_version, textbase_name, textbase_folder) VALUES ($1, $2, $3)",
                    {std::to_string(kServerSchemaVersion), std::string(name), std::string(folder)}, nullptr, why) &&
         // Whoever may connect may see that the database is a textbase.
         conn->Exec("GRANT SELECT ON textbase_marker TO PUBLIC", why);
  }
  if (!ok) {
    // The drop's own message goes to `ignored`, so that `why` still tells what made the creation
    // fail.
    std::string ignored;
    Main().Exec("DROP DATABASE IF EXISTS " + quoted, ignored);
    databaseId = 0;
    return Fail(ctx, dbctx, why);
  }
  EnsureAdminRole();
  return ST_OK;
}

// The name is looked up by id on each call because a rename changes the name and keeps the oid.
// `database` is set only on success.
STATUS CTrlSQLServer::DatabaseOf(CTX& ctx, CDBCtx* dbctx, int32_t databaseId, std::string& database) {
  Result r;
  std::string why;
  if (!Main().Exec("SELECT datname FROM pg_catalog.pg_database WHERE oid = $1",
                   {std::to_string(static_cast<uint32_t>(databaseId))}, &r, why))
    return Fail(ctx, dbctx, why);
  if (r.Rows() != 1) return raise(ctx, dbctx, kNoSuchDatabase, display_, static_cast<int64_t>(databaseId));
  database = r.Text(0, 0);
  return ST_OK;
}

// Tests from cheap to dear: the comment is read over the main connection, and only a database that
// carries it gets a connection of its own for the marker table. `database` may already be set when
// a later test fails. That connection closes on return, so it does not stay behind as a session
// that blocks a drop or rename.
STATUS CTrlSQLServer::verifyTextbase(CTX& ctx, CDBCtx* dbctx, int32_t databaseId, std::string& database) {
  if (DatabaseOf(ctx, dbctx, databaseId, database) != ST_OK) return ST_FAIL;
  Result r;
  std::string why;
  if (!Main().Exec("SELECT pg_catalog.shobj_description($1, 'pg_database')",
                   {std::to_string(static_cast<uint32_t>(databaseId))}, &r, why))
    return Fail(ctx, dbctx, why);
  if (r.Rows() != 1 || r.Text(0, 0) != kMarkComment) return raise(ctx, dbctx, kNotATextbase, database);
  auto conn = Connect(database);
  // to_regclass gives null for a missing table instead of an error, so a database without the
  // marker is reported as not being a textbase rather than as a server failure.
  if (!conn->Exec("SELECT to_regclass('textbase_marker') IS NOT NULL", {}, &r, why))
    return Fail(ctx, dbctx, why, conn.get());
  if (r.Rows() != 1 || !r.Bool(0, 0)) return raise(ctx, dbctx, kNotATextbase, database);
  // An aggregate without GROUP BY returns one row even for an empty table, with null in it. The
  // null test below is therefore what catches a marker table with no row.
  if (!conn->Exec("SELECT max(schema_version) FROM textbase_marker", {}, &r, why))
    return Fail(ctx, dbctx, why, conn.get());
  if (r.Rows() != 1 || r.Null(0, 0)) return raise(ctx, dbctx, kNotATextbase, database);
  // The version must match exactly; tables of an older and of a newer version are both refused.
  if (r.Int(0, 0) != kServerSchemaVersion) return raise(ctx, dbctx, kUnknownSchema, database, r.Int(0, 0));
  return ST_OK;
}

STATUS CTrlSQLServer::deleteTextbase(CTX& ctx, CDBCtx* dbctx, int32_t databaseId) {
  std::string database;
  if (verifyTextbase(ctx, dbctx, databaseId, database) != ST_OK) return ST_FAIL;
  std::string why;
  const int64_t others = OtherSessions(databaseId, why);
  if (others < 0) return Fail(ctx, dbctx, why);
  if (others > 0) return raise(ctx, dbctx, kDatabaseInUse, database, others);
  // Without FORCE: a session that connects after the count above makes the
  // drop fail, and the textbase stays.
  if (!Main().Exec("DROP DATABASE " + Main().QuoteIdent(database), why)) {
    // 55006 is PostgreSQL's object_in_use. The number of sessions is not known at this point, so
    // the message says 1.
    if (Main().sqlState() == "55006") return raise(ctx, dbctx, kDatabaseInUse, database, int64_t{1});
    return Fail(ctx, dbctx, why);
  }
  return ST_OK;
}

// Two changes that no single transaction covers: the database's name, then the marker inside it.
// If the second fails, the first is taken back where possible. From the verification on,
// `database` holds the name the database really has, on failure too, so callers should read it in
// both cases.
STATUS CTrlSQLServer::renameTextbase(CTX& ctx, CDBCtx* dbctx, int32_t databaseId, std::string_view name,
                                     std::string_view folder, std::string& database) {
  std::string old;
  if (verifyTextbase(ctx, dbctx, databaseId, old) != ST_OK) return ST_FAIL;
  database = old;
  const std::string wanted = trlMakeSQLExternalName(name, folder);
  const std::string quotedOld = Main().QuoteIdent(old), quotedNew = Main().QuoteIdent(wanted);
  if (quotedOld.empty() || quotedNew.empty()) return Fail(ctx, dbctx, "the name is not UTF-8");
  std::string why;
  // Takes names that are already quoted. The error text lands in `why` and the state on the main
  // connection, where the caller reads it.
  const auto renameTo = [&](const std::string& from, const std::string& to) {
    return Main().Exec("ALTER DATABASE " + from + " RENAME TO " + to, why);
  };
  // The names can be equal although the arguments differ, for instance when the folder is only
  // spelled another way. Then the database needs no rename and may stay in use; only the marker is
  // rewritten.
  if (wanted != old) {
    Result r;
    if (!Main().Exec("SELECT 1 FROM pg_catalog.pg_database WHERE datname = $1", {wanted}, &r, why))
      return Fail(ctx, dbctx, why);
    if (r.Rows() > 0) return raise(ctx, dbctx, kDatabaseExists, wanted, display_);
    // The server renames only a database no one is connected to; a session
    // that connects after the count makes the rename fail, and nothing
    // changes.
    const int64_t others = OtherSessions(databaseId, why);
    if (others < 0) return Fail(ctx, dbctx, why);
    if (others > 0) return raise(ctx, dbctx, kRenameInUse, old, others);
    if (!renameTo(quotedOld, quotedNew)) {
      // Both states can still come up after the tests above, when another session connects or
      // takes the name in between.
      if (Main().sqlState() == "55006") return raise(ctx, dbctx, kRenameInUse, old, int64_t{1});
      if (Main().sqlState() == "42P04") return raise(ctx, dbctx, kDatabaseExists, wanted, display_);
      return Fail(ctx, dbctx, why);
    }
    database = wanted;
  }
  // The marker names the textbase as the listing shows it.
  bool marked;
  {
    auto conn = Connect(database);
    marked = conn->Exec("UPDATE textbase_marker SET textbase_name = $1, textbase_folder = $2",
                        {std::string(name), std::string(folder)}, nullptr, why);
    // Raised while `conn` still exists, because Fail reads the connection's state to choose the
    // message. The return waits until the rename has been undone.
    if (!marked) Fail(ctx, dbctx, why, conn.get());
  }
  if (marked) return ST_OK;
  // The database takes its name back once the marker's connection is gone
  // (where it cannot, `database` says the name it has).
  if (database != old) {
    std::string ignored;
    // A count of -1 also fails this test, so the name is taken back only when the server confirms
    // that no one is connected.
    if (OtherSessions(databaseId, ignored) == 0 && renameTo(quotedNew, quotedOld)) database = old;
  }
  return ST_FAIL;
}

STATUS CTrlSQLServer::getInfoStr(CTX& ctx, CDBCtx* dbctx, int /*which*/, std::string& text) {
  if (Verify(ctx, dbctx) != ST_OK) return ST_FAIL;
  Result r;
  std::string why;
  // Over a Unix socket inet_server_addr() is null, which makes the whole concatenation null and
  // then ''; the socket's directory is shown instead. The collation is template1's, not that of
  // the textbases, which createTextbase makes with 'C'.
  if (!Main().Exec("SELECT current_setting('server_version'), current_setting('lc_messages'), "
                   "(SELECT datcollate FROM pg_catalog.pg_database WHERE datname = 'template1'), "
                   "current_setting('server_version_num'), "
                   "coalesce(host(inet_server_addr()) || ':' || inet_server_port(), ''), "
                   "current_setting('lock_timeout')",
                   {}, &r, why) ||
      r.Rows() != 1)
    return Fail(ctx, dbctx, why);
  std::string machine = r.Text(0, 4);
  if (machine.empty()) machine = "local socket in " + Main().Host();
  const int64_t number = r.Int(0, 3);
  std::string line;
  // The major version is the number divided by 10000: 160003 gives "16". The finished line is
  // appended, so what `text` already holds stays.
  wuLoadString(ctx, line, kServerInfo, display_, r.Text(0, 0), r.Text(0, 1), r.Text(0, 2), "PostgreSQL", number,
               std::to_string(number / 10000), machine, r.Text(0, 5));
  text += engine::pg::cutPassword(line, instance_);
  return ST_OK;
}

// Reads the server's catalogue over the main connection without connecting to the database or
// testing that it is a textbase, so it also describes one the login may not enter.
STATUS CTrlSQLServer::getDatabaseInfoStr(CTX& ctx, CDBCtx* dbctx, int32_t databaseId, std::string& text) {
  Result r;
  std::string why;
  if (!Main().Exec("SELECT d.datname, pg_catalog.pg_get_userbyid(d.datdba), d.datcollate "
                   "FROM pg_catalog.pg_database d WHERE d.oid = $1",
                   {std::to_string(static_cast<uint32_t>(databaseId))}, &r, why))
    return Fail(ctx, dbctx, why);
  if (r.Rows() != 1) return raise(ctx, dbctx, kNoSuchDatabase, display_, static_cast<int64_t>(databaseId));
  std::string line;
  wuLoadString(ctx, line, kDatabaseInfo, r.Text(0, 0), r.Text(0, 1), r.Text(0, 2));
  text += line;
  return ST_OK;
}

// The right to create databases is enough here. False means either "no" or that the server could
// not be asked; in the second case an error has been raised.
bool CTrlSQLServer::getIsSysAdmin(CTX& ctx, CDBCtx* dbctx) {
  Result r;
  std::string why;
  if (!Main().Exec("SELECT rolsuper OR rolcreatedb FROM pg_catalog.pg_roles WHERE rolname = current_user", {}, &r,
                   why)) {
    Fail(ctx, dbctx, why);
    return false;
  }
  return r.Rows() == 1 && r.Bool(0, 0);
}

// True for a superuser or a member of the administrators' role. Where that role does not exist the
// inner select yields null, which coalesce turns into false. As above, false with an error raised
// means the question failed.
bool CTrlSQLServer::getIsAVAdmin(CTX& ctx, CDBCtx* dbctx) {
  Result r;
  std::string why;
  if (!Main().Exec("SELECT (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = current_user) OR "
                   "coalesce((SELECT pg_catalog.pg_has_role(current_user, oid, 'MEMBER') "
                   "FROM pg_catalog.pg_roles WHERE rolname = $1), false)",
                   {std::string(kTextbaseAdminRole)}, &r, why)) {
    Fail(ctx, dbctx, why);
    return false;
  }
  return r.Rows() == 1 && r.Bool(0, 0);
}

int engine::server::readPermissionsOn(Connection& conn, int32_t databaseId, const std::string& database,
                                      uint32_t& privileges, std::string& why) {
  privileges = 0;
  // One statement: the roles and databases are the whole server's
  // catalogues, seen from any of its databases, and the record permissions
  // (what the login may do to every table of the textbase; a textbase
  // without tables yet allows what its owner may) are the database's own.
  // The id must still name that database. The administrators' role is
  // looked up by name (none: not a member) rather than in pg_roles a second
  // time, which costs a new connection more than the rest.
  Result r;
  // Login and database give at most one row each and the subquery exactly one, so the cross joins
  // yield one row or none. bool_and grants a right only if it holds on every table: UPDATE on nine
  // tables of ten does not count. quote_ident is needed because to_regrole reads its text as an
  // identifier and would fold capitals.
  if (!conn.Exec("SELECT d.datname, u.rolsuper OR u.rolcreatedb, u.rolsuper OR "
                 "coalesce(pg_catalog.pg_has_role(current_user, pg_catalog.to_regrole(pg_catalog.quote_ident($2::text)), "
                 "'MEMBER'), false), "
                 "pg_catalog.pg_has_role(current_user, d.datdba, 'MEMBER'), t.up, t.ins, t.del "
                 "FROM pg_catalog.pg_database d CROSS JOIN pg_catalog.pg_roles u CROSS JOIN "
                 "(SELECT coalesce(bool_and(has_table_privilege(c.oid, 'UPDATE')), true) AS up, "
                 "coalesce(bool_and(has_table_privilege(c.oid, 'INSERT')), true) AS ins, "
                 "coalesce(bool_and(has_table_privilege(c.oid, 'DELETE')), true) AS del "
                 "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                 "WHERE n.nspname = 'public' AND c.relkind = 'r' AND c.relname <> 'textbase_marker') t "
                 "WHERE d.oid = $1::oid AND u.rolname = current_user",
                 {std::to_string(static_cast<uint32_t>(databaseId)), std::string(kTextbaseAdminRole)}, &r, why))
    return -1;
  // No row means that the id is gone; another name means that the id and the name the caller holds
  // no longer belong together.
  if (r.Rows() != 1 || r.Text(0, 0) != database) return 0;
  if (r.Bool(0, 1)) privileges |= SQLPRIV_SYSADMIN;
  if (r.Bool(0, 2)) privileges |= SQLPRIV_TB_ADMIN;
  if (r.Bool(0, 3)) privileges |= SQLPRIV_DB_OWNER;
  if (r.Bool(0, 4)) privileges |= SQLPRIV_UPDATE;
  if (r.Bool(0, 5)) privileges |= SQLPRIV_INSERT | SQLPRIV_EXPRESS_LOAD;
  if (r.Bool(0, 6)) privileges |= SQLPRIV_DELETE;
  // Backup is no right of the server's but follows from two bits set above. Membership in the
  // administrators' role alone does not bring it.
  if (privileges & (SQLPRIV_SYSADMIN | SQLPRIV_DB_OWNER)) privileges |= SQLPRIV_BACKUP;
  return 1;
}

// For callers that know only the id. The overload below saves this lookup when the name is known,
// since readPermissionsOn compares name and id anyway.
STATUS CTrlSQLServer::readPermissions(CTX& ctx, CDBCtx* dbctx, int32_t databaseId, uint32_t& privileges) {
  privileges = 0;
  std::string database;
  if (DatabaseOf(ctx, dbctx, databaseId, database) != ST_OK) return ST_FAIL;
  return readPermissions(ctx, dbctx, databaseId, database, privileges);
}

STATUS CTrlSQLServer::readPermissions(CTX& ctx, CDBCtx* dbctx, int32_t databaseId, const std::string& database,
                                      uint32_t& privileges) {
  std::string why;
  // Table privileges are visible only from inside their database, so the main connection will not
  // do.
  auto conn = Connect(database);
  const int read = readPermissionsOn(*conn, databaseId, database, privileges, why);
  if (read < 0) return Fail(ctx, dbctx, why);
  if (read == 0) return raise(ctx, dbctx, kNoSuchDatabase, display_, static_cast<int64_t>(databaseId));
  return ST_OK;
}

// The two lists run in parallel: databases[i] holds textbases[i], and both grow only once the
// marker has been read. Reading it takes one connection for each marked database, opened and
// closed in turn, so the time grows with their number.
STATUS CTrlSQLServer::listTextbases(CTX& ctx, CDBCtx* dbctx, std::vector<std::string>& textbases,
                                    std::vector<std::string>& databases) {
  textbases.clear();
  databases.clear();
  if (Verify(ctx, dbctx) != ST_OK) return ST_FAIL;
  Result r;
  std::string why;
  if (!Main().Exec("SELECT datname FROM pg_catalog.pg_database WHERE datallowconn AND "
                   "pg_catalog.shobj_description(oid, 'pg_database') = $1 ORDER BY datname",
                   {std::string(kMarkComment)}, &r, why))
    return Fail(ctx, dbctx, why);
  for (int i = 0; i < r.Rows(); ++i) {
    // The name and folder kept with each textbase; a database the login
    // cannot read, or whose marker is gone, is left out.
    const std::string database = r.Text(i, 0);
    auto conn = Connect(database);
    Result m;
    if (!conn->Exec("SELECT textbase_folder, textbase_name FROM textbase_marker LIMIT 1", {}, &m, why) ||
        m.Rows() != 1)
      continue;
    textbases.push_back((std::filesystem::path(m.Text(0, 0)) / m.Text(0, 1)).string());
    databases.push_back(database);
  }
  return ST_OK;
}

// Only a failure of getInfoStr ends the dump. After that, a query that fails leaves its heading
// with nothing below it, so a login with few rights still gets the rest.
STATUS CTrlSQLServer::dumpDebugInfo(CTX& ctx, CDBCtx* dbctx, tagTFILE* file) {
  std::string text;
  if (getInfoStr(ctx, dbctx, 1, text) != ST_OK) return ST_FAIL;
  Result r;
  std::string why;
  text += "\r\nLogin: ";
  if (Main().Exec("SELECT current_user, rolsuper, rolcreatedb, rolcreaterole FROM pg_catalog.pg_roles "
                  "WHERE rolname = current_user",
                  {}, &r, why) &&
      r.Rows() == 1)
    text += r.Text(0, 0) + (r.Bool(0, 1) ? " superuser" : "") + (r.Bool(0, 2) ? " createdb" : "") +
            (r.Bool(0, 3) ? " createrole" : "");
  text += "\r\nMember of:";
  if (Main().Exec("SELECT rolname FROM pg_catalog.pg_roles WHERE pg_catalog.pg_has_role(current_user, oid, 'MEMBER') "
                  "AND rolname <> current_user ORDER BY rolname",
                  {}, &r, why))
    for (int i = 0; i < r.Rows(); ++i) text += " " + r.Text(i, 0);
  text += "\r\n\r\nSettings:\r\n";
  // The names travel as one array literal in a single parameter. A setting the server does not
  // know just gives no row, where SHOW would fail.
  if (Main().Exec("SELECT name, setting, coalesce(unit, '') FROM pg_catalog.pg_settings WHERE name = ANY($1) "
                  "ORDER BY name",
                  {std::string("{max_connections,statement_timeout,lock_timeout,idle_in_transaction_session_timeout,"
                               "default_transaction_isolation,server_encoding,client_encoding,lc_collate,lc_ctype,"
                               "shared_buffers,work_mem,maintenance_work_mem,max_locks_per_transaction,"
                               "deadlock_timeout,ssl,password_encryption}")},
                  &r, why))
    for (int i = 0; i < r.Rows(); ++i) text += "  " + r.Text(i, 0) + " = " + r.Text(i, 1) + r.Text(i, 2) + "\r\n";
  text += "\r\nTextbases:\r\n";
  std::vector<std::string> textbases, databases;
  if (listTextbases(ctx, dbctx, textbases, databases) == ST_OK)
    for (size_t i = 0; i < textbases.size(); ++i) text += "  " + databases[i] + ": " + textbases[i] + "\r\n";
  return txtfPutS(engine::pg::cutPassword(text, instance_), file);
}

// Replaces the whole table rather than merging. DDL is transactional in PostgreSQL, so the drop,
// the new table and the rows take effect together at COMMIT, and a failure before it, such as two
// rows with the same fno, leaves the former table as it was. An empty `rows` gives an empty table.
STATUS CTrlSQLServer::writeFieldParameters(CTX& ctx, CDBCtx* dbctx, int32_t databaseId,
                                           const std::vector<FieldParameterRow>& rows) {
  std::string database;
  if (verifyTextbase(ctx, dbctx, databaseId, database) != ST_OK) return ST_FAIL;
  auto conn = Connect(database);
  std::string why;
  bool ok = conn->Exec("BEGIN", why) && conn->Exec("DROP TABLE IF EXISTS field_parameters", why) &&
            conn->Exec("CREATE TABLE field_parameters (fno integer PRIMARY KEY, name text NOT NULL, type integer NOT "
                       "NULL, flags bigint NOT NULL, index_flags bigint NOT NULL, definition text NOT NULL)",
                       why);
  for (size_t i = 0; ok && i < rows.size(); ++i) {
    const FieldParameterRow& f = rows[i];
    // The statement names no columns, so the values must keep the order of the CREATE TABLE above.
    ok = conn->Exec("INSERT INTO field_parameters VALUES ($1, $2, $3, $4, $5, $6)",
                    {std::to_string(f.fno), f.name, std::to_string(f.type), std::to_string(f.flags),
                     std::to_string(f.indexFlags), f.definition},
                    nullptr, why);
  }
  ok = ok && conn->Exec("COMMIT", why);
  if (!ok) {
    std::string ignored;
    conn->Exec("ROLLBACK", ignored);
    return Fail(ctx, dbctx, why);
  }
  return ST_OK;
}

// --- CTrlServerCache ---------------------------------------------------------

CTrlServerCache::CTrlServerCache() = default;
CTrlServerCache::~CTrlServerCache() = default;

// Returns the one server object kept for this instance string, making it at first use, or nullptr
// with the error raised. The cache keeps ownership. With `verify` 0 the server is not contacted,
// so the object may stand for one that cannot be reached.
CTrlSQLServer* CTrlServerCache::VerifyServer(CTX& ctx, CDBCtx* dbctx, const std::string& name, int verify) {
  if (name.empty() || name == kEmbeddedInstance) {
    raise(ctx, dbctx, kNotAServer, name.empty() ? std::string(kEmbeddedInstance) : name);
    return nullptr;
  }
  CTrlSQLServer* server = nullptr;
  {
    // The lock covers the map only. Verify below may wait for the network, and holding the lock
    // there would stall lookups of other servers too.
    std::lock_guard<std::mutex> lock(mutex_);
    auto& slot = servers_[name];
    // The timeouts come from the context that asks first. Later callers get the same object,
    // whatever their own options say.
    if (!slot)
      slot = std::make_unique<CTrlSQLServer>(name, ctx.engineOptions.serverConnectTimeout,
                                             static_cast<int>(ctx.engineOptions.serverStatementTimeout));
    // The pointer stays good while the map grows, since the map holds only a unique_ptr to the
    // object; it ends with Clear().
    server = slot.get();
  }
  // A server that fails here stays in the map, and the next call verifies it again.
  if (verify && server->Verify(ctx, dbctx) != ST_OK) return nullptr;
  return server;
}

STATUS CTrlServerCache::GetAVTextbaseTBNames(CTX& ctx, CDBCtx* dbctx, CTrlSQLServer& server,
                                             std::vector<std::string>& textbases, std::vector<std::string>& databases) {
  return server.listTextbases(ctx, dbctx, textbases, databases);
}

// Destroys the server objects together with their main connections, so no pointer from
// VerifyServer may be used afterwards.
void CTrlServerCache::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  servers_.clear();
}
