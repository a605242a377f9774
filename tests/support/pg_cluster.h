// A real PostgreSQL cluster for the server tests: made in a temporary folder
// with the server programs (initdb, pg_ctl), listening on a Unix socket in
// that folder only (no TCP), run by "nobody" when the tests run as root (the
// server refuses to run as root), stopped and removed with the object.
//
// One cluster per test executable is kept by PgClusterEnvironment (a
// GoogleTest environment: started by the first test that asks for it, so
// that executables whose tests may run on either back end start none when
// they run on SQLite; stopped after the last test); a test that needs
// a second server makes a PgCluster of its own. A machine without the
// server programs has no cluster: the tests skip, saying so.
//
// Under CTest the suites that only make databases of their own share one
// cluster for the whole run: a setup test starts it (pg_cluster_tool) and
// writes its folder into the file that QUILLON_TEST_PG_CLUSTER names, a
// cleanup test stops and removes it, and PgClusterEnvironment then uses
// that cluster in place of starting one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

class PgCluster {
 public:
  // The superuser initdb makes, and a role with a password (SCRAM) that
  // only its password lets in: the tests of texts that must never show it.
  static constexpr char kSuperuser[] = "tbadmin";
  static constexpr char kPasswordRole[] = "tbsecret";
  static constexpr char kPassword[] = "Pw;'s3cr\\et";

  PgCluster() = default;
  ~PgCluster();
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  // The folder of the server programs (the newest version installed under
  // /usr/lib/postgresql, or where initdb is found on PATH); empty when the
  // server programs are not installed.
  static std::string serverBinDir();

  // Makes and starts the cluster; false with the reason in `why`.
  bool start(std::string& why);
  // Takes the running cluster in the folder `root` (one that start() made
  // in another process). An owner stops and removes it at its end; a user
  // leaves it as it is. False, with the reason, when `root` is not such a
  // cluster or does not answer.
  bool adopt(const std::string& root, bool owner, std::string& why);
  // Leaves the cluster running and its folder in place at this object's end.
  void keep() { owner_ = false; }
  const std::string& root() const { return root_; }
  // The most connections the server takes (before start()).
  void setMaxConnections(int n) { maxConnections_ = n; }
  // Whether the server vacuums and analyses on its own (before start()).
  // Tests turn it off: an analysis commits a transaction of its own at a
  // moment of its choosing, which a test of what other transactions
  // change would take for another client's.
  void setAutovacuum(bool on) { autovacuum_ = on; }
  // Stops the server (fast shutdown), keeping its data; start() again
  // brings it back on the same socket.
  bool stopServer();
  bool running() const { return running_; }

  // A libpq connection string for `role` (the superuser by default) to
  // database `db` on this cluster's socket.
  std::string conninfo(const std::string& db = "postgres", const std::string& role = kSuperuser) const;
  // The server's log (for a failing test's message).
  std::string log() const;

 private:
  bool run(const std::vector<std::string>& args, std::string& why) const;

  std::string root_;  // the temporary folder: data/, the socket, the log
  bool made_ = false;
  bool running_ = false;
  bool owner_ = true;  // stops the server and removes the folder at the end
  int maxConnections_ = 40;
  bool autovacuum_ = true;
};

// The executable's cluster, started at the first call.
class PgClusterEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
  // The cluster (started at the first call), or null when there is none
  // (the reason in skipReason()).
  static PgCluster* cluster();
  static const std::string& skipReason();
  // The run's shared cluster: the folder named in the file that
  // QUILLON_TEST_PG_CLUSTER names; empty when there is none.
  static std::string sharedRoot();
};

}  // namespace testing_support

// Skips the test when this machine has no server programs, saying so; a
// cluster that the installed programs could not start fails the test.
#define REQUIRE_PG_CLUSTER()                                                          \
  do {                                                                                \
    if (!::testing_support::PgClusterEnvironment::cluster()) {                        \
      if (::testing_support::PgCluster::serverBinDir().empty())                       \
        GTEST_SKIP() << ::testing_support::PgClusterEnvironment::skipReason();        \
      GTEST_FAIL() << ::testing_support::PgClusterEnvironment::skipReason();          \
    }                                                                                 \
  } while (0)
