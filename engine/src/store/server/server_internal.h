// Server objects (internal): the messages of the server objects and how
// they are raised.
#pragma once

#include <cstdint>
#include <string>

#include "engine/errors.h"
#include "engine/format.h"

class CTX;
class CDBCtx;

namespace engine::pg {
class Connection;
}

namespace engine::server {

enum : uint16_t {
  kServerUnreachable = 62900,  // SQL server '%s' cannot be reached: %s
  kServerFailed = 62901,       // SQL server '%s' failed: %s
  kServerNoAnswer = 62960,     // SQL server '%s' does not answer. Check ...
  kServerTooOld = 62902,       // SQL server '%s' runs version %s; ...
  kNotATextbase = 62903,       // Database '%s' is not a textbase ...
  kUnknownSchema = 62904,      // Database '%s' holds textbase tables of version %ld ...
  kDatabaseInUse = 62905,      // Textbase database '%s' is in use by %ld other sessions ...
  kNoSuchDatabase = 62906,     // SQL server '%s' has no database with id %ld.
  kDatabaseExists = 62907,     // A database named '%s' already exists on SQL server '%s'.
  kCopyFailed = 62908,         // Textbase database '%s' could not be copied: %s
  kNotAServer = 62909,         // '%s' is the embedded instance, not a SQL server.
  kCopyRefused = 62910,        // Database '%s' holds objects a copy cannot take (%s) ...
  kServerLost = 62911,         // The connection to SQL server '%s' was lost. Nothing it had saved is lost; ...
  kCommitUnknown = 62912,      // The connection to SQL server '%s' was lost as a change was being saved; ... not known
  kRenameInUse = 62930,        // Textbase database '%s' is in use by %ld other sessions; ... not renamed.
  kServerInfo = 20670,         // the server's description
  kDatabaseInfo = 20671,       // a textbase database's description
};

// Where an error of a call goes: the textbase context when given, else the
// program's.
ERRORDESC& errorOf(CTX& ctx, CDBCtx* dbctx);
// Raises message `id` there; ST_FAIL.
STATUS raise(CTX& ctx, CDBCtx* dbctx, uint16_t id, FmtArg a1 = {}, FmtArg a2 = {});

// The login's privileges (SQLPRIV_*) on the database `database` of id
// `databaseId`, read with one statement on `conn`, a connection to that
// database: 1; 0 when the id names no such database; -1 with `why` when
// the server cannot say.
int readPermissionsOn(pg::Connection& conn, int32_t databaseId, const std::string& database, uint32_t& privileges,
                      std::string& why);

}  // namespace engine::server
