/*
 * Gives server tests a direct libpq connection and a fixture around the engine. Failures are
 * recorded in the running test as well as returned, so callers may ignore the result. SetUp must
 * load the language library before a test uses the context.
 */
#include "tests/server/server_test_support.h"

#include "engine/errors.h"

namespace testing_support {

Session::Session(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {}
Session::~Session() { PQfinish(conn_); }

bool Session::Exec(const std::string& sql) {
  PGresult* res = PQexec(conn_, sql.c_str());
  // A connection that failed to open yields a null result, which reads as PGRES_FATAL_ERROR, so it
  // surfaces here.
  const ExecStatusType status = PQresultStatus(res);
  const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  PQclear(res);
  if (!ok) ADD_FAILURE() << sql << ": " << PQerrorMessage(conn_);
  return ok;
}

std::string Session::Scalar(const std::string& sql, const char* param) {
  const char* params[] = {param};
  // With no parameter the count is 0 and the array is ignored; the final 0 requests text results,
  // so a count arrives as "1".
  PGresult* res = PQexecParams(conn_, sql.c_str(), param ? 1 : 0, nullptr, params, nullptr, nullptr, 0);
  std::string out;
  if (PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) > 0 && !PQgetisnull(res, 0, 0))
    out = PQgetvalue(res, 0, 0);
  else if (PQresultStatus(res) != PGRES_TUPLES_OK)
    ADD_FAILURE() << sql << ": " << PQerrorMessage(conn_);
  PQclear(res);
  return out;
}

void ServerTest::SetUp() {
  REQUIRE_PG_CLUSTER();
  ASSERT_EQ(ctx.LoadLangDLL(), ST_OK);
}

std::string ServerTest::TakeError() {
  // The text is built first because Clear discards the error it comes from.
  std::string text = ctx.errorDesc.Pending() ? uErrorText(ctx, ctx.errorDesc) : std::string();
  ctx.errorDesc.Clear();
  return text;
}

CTrlSQLServer* ServerTest::Server() {
  CTrlSQLServer* server = cache.VerifyServer(ctx, nullptr, cluster().conninfo(), 1);
  if (!server) ADD_FAILURE() << "the test cluster cannot be verified: " << TakeError();
  return server;
}

bool ServerTest::DatabaseExists(const std::string& name) {
  Session admin(cluster().conninfo());
  // A failed query gives "", so it returns false besides recording a failure.
  return admin.Scalar("SELECT count(*) FROM pg_database WHERE datname = $1", name.c_str()) == "1";
}

}  // namespace testing_support
