// The server objects when the server fails them: unreachable, stopped and
// back, or too slow; never a hang, never a password shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/server.h"
#include "tests/server/server_test_support.h"

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::ServerTest;
using testing_support::Session;

class ServerFaults : public ServerTest {};

TEST_F(ServerFaults, AnUnreachableServerIsNamedWithoutItsPassword) {
  const struct {
    std::string instance;
    std::string named;  // what the error shows of the server
  } cases[] = {
      {"host=/nonexistent/socket port=5432 user=ann password=Sekr1tPw", "host=/nonexistent/socket port=5432 user=ann"},
      {"postgresql://ann:Sekr1tPw@/db?host=/nonexistent/socket", "host=/nonexistent/socket dbname=db user=ann"},
      {"host=/nonexistent/socket password = 'Sekr1tPw' junk", "host=/nonexistent/socket password = **** junk"},
      {"no-such-service-here", "service=no-such-service-here"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(cache.VerifyServer(ctx, nullptr, c.instance, 1)) << c.instance;
    const std::string error = TakeError();
    EXPECT_THAT(error, HasSubstr("SQL server '" + c.named + "' cannot be reached: ")) << c.instance;
    EXPECT_THAT(error, Not(HasSubstr("Sekr1t"))) << error;
  }
  EXPECT_FALSE(cache.VerifyServer(ctx, nullptr, kEmbeddedInstance, 1));
  EXPECT_THAT(TakeError(), HasSubstr("is the embedded instance, not a SQL server"));
}

TEST_F(ServerFaults, AStoppedServerGivesAClearErrorAndIsReconnectedWhenBack) {
  CTrlSQLServer* server = Server();
  ASSERT_TRUE(server);
  int32_t id = 0;
  ASSERT_EQ(server->createTextbase(ctx, nullptr, "steady", "/srv/", id), ST_OK) << TakeError();
  ASSERT_TRUE(cluster().stopServer());

  EXPECT_EQ(server->checkConflictExists(ctx, nullptr, "steady", "/srv/"), -1);
  const std::string first = TakeError();
  EXPECT_THAT(first, HasSubstr("SQL server '" + server->DisplayName() + "'")) << first;
  EXPECT_THAT(first, HasSubstr("failed: ")) << "the connection in use broke: " << first;
  EXPECT_THAT(first, Not(HasSubstr("cannot be reached")));
  // The next call tries to connect again, and says the server is gone.
  EXPECT_EQ(server->checkConflictExists(ctx, nullptr, "steady", "/srv/"), -1);
  EXPECT_THAT(TakeError(), HasSubstr("cannot be reached"));
  EXPECT_FALSE(cache.VerifyServer(ctx, nullptr, cluster().conninfo(), 1));
  EXPECT_THAT(TakeError(), HasSubstr("cannot be reached"));

  std::string why;
  ASSERT_TRUE(cluster().start(why)) << why;
  EXPECT_EQ(cache.VerifyServer(ctx, nullptr, cluster().conninfo(), 1), server) << TakeError();
  EXPECT_EQ(server->checkConflictExists(ctx, nullptr, "steady", "/srv/"), 1) << TakeError();
  EXPECT_EQ(server->deleteTextbase(ctx, nullptr, id), ST_OK) << TakeError();
}

TEST_F(ServerFaults, AStatementThatWaitsTooLongEndsWithTheOptionsTimeout) {
  ctx.engineOptions.serverStatementTimeout = 500;
  CTrlServerCache quick;
  CTrlSQLServer* server = quick.VerifyServer(ctx, nullptr, cluster().conninfo(), 1);
  ASSERT_TRUE(server) << TakeError();
  int32_t id = 0;
  ASSERT_EQ(server->createTextbase(ctx, nullptr, "blocked", "/srv/", id), ST_OK) << TakeError();
  // Another session holds the marker table locked: reading it waits, until
  // the statement timeout ends the wait.
  Session other(cluster().conninfo(trlMakeSQLExternalName("blocked", "/srv/")));
  ASSERT_TRUE(other.Exec("BEGIN; LOCK TABLE textbase_marker IN ACCESS EXCLUSIVE MODE"));
  std::string database;
  EXPECT_EQ(server->verifyTextbase(ctx, nullptr, id, database), ST_FAIL);
  EXPECT_THAT(TakeError(), HasSubstr("statement timeout"));
  ASSERT_TRUE(other.Exec("ROLLBACK"));
  EXPECT_EQ(server->verifyTextbase(ctx, nullptr, id, database), ST_OK) << TakeError();
}
