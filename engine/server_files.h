// The file of a textbase on a server: the small `.cba` that names the
// server and the database holding the textbase, made for a database that
// the server objects copied (CTrlSQLServer::copyTextbase). The engine
// writes it itself when it makes a textbase (InitializeDB).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/errors.h"

class CDBCtx;
class CTX;
class CTrlSQLServer;

// Writes the file (a new one) of textbase `name` in `folder` naming the
// database `databaseId` on `server`, once the server has shown that the
// database is a textbase's: any machine that reads the file then opens
// that textbase. 0, or ST_FAIL with the error pending in `dbctx` (else
// `ctx`); nothing is written on failure.
STATUS dbWriteServerTextbaseFile(CTX& ctx, CDBCtx* dbctx, CTrlSQLServer& server, int32_t databaseId,
                                 std::string_view folder, std::string_view name);
