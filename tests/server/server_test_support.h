// Server tests: the engine's program context, a server cache, and a plain
// libpq session for what the tests do beside the engine (another user's
// connection, tables in a textbase's database, looking at the catalogue).
#pragma once

#include <libpq-fe.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/ctx.h"
#include "engine/server.h"
#include "tests/support/pg_cluster.h"

namespace testing_support {

class Session {
 public:
  explicit Session(const std::string& conninfo);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  bool Ok() const { return PQstatus(conn_) == CONNECTION_OK; }
  // Runs SQL (several statements allowed); false with a test failure.
  bool Exec(const std::string& sql);
  // The first column of the first row ("" when none), with one parameter.
  std::string Scalar(const std::string& sql, const char* param = nullptr);

 private:
  PGconn* conn_;
};

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  PgCluster& cluster() { return *PgClusterEnvironment::cluster(); }
  // The pending error's text; cleared.
  std::string TakeError();
  // The verified server of the executable's cluster.
  CTrlSQLServer* Server();
  bool DatabaseExists(const std::string& name);

  CTX ctx;
  CTrlServerCache cache;
};

}  // namespace testing_support
