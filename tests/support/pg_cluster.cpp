/*
 * Makes, starts, stops and removes a PostgreSQL server in a temporary folder by running its own
 * programs, and hands one such server to the tests of a process. start() or adopt() must succeed
 * before conninfo() leads anywhere; both set root_, from which the data folder, socket, log and
 * command output paths are built. run() carries out each server command in a forked child and
 * turns a failure into a reason text. The environment class at the end picks between adopting the
 * run's shared cluster and starting its own, and remembers the outcome.
 */
#include "tests/support/pg_cluster.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// A file that can't be opened gives an empty string, which callers treat as no text.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The version folders under /usr/lib/postgresql, newest first.
std::vector<fs::path> versionFolders() {
  std::vector<fs::path> found;
  // With an error code, a missing folder gives an empty list in place of an exception.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (fs::exists(entry.path() / "bin" / "pg_ctl")) found.push_back(entry.path() / "bin");
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    // Compared as numbers: as text, "9" would come before "16".
    return std::atoi(a.parent_path().filename().c_str()) > std::atoi(b.parent_path().filename().c_str());
  });
  return found;
}

}  // namespace

std::string PgCluster::serverBinDir() {
  const auto folders = versionFolders();
  if (!folders.empty()) return folders.front().string();
  if (const char* path = std::getenv("PATH")) {
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':'))
      if (!dir.empty() && ::access((fs::path(dir) / "initdb").c_str(), X_OK) == 0 &&
          ::access((fs::path(dir) / "pg_ctl").c_str(), X_OK) == 0)
        return dir;
  }
  return {};
}

// Only an owner cleans up. The server is stopped before its folder goes; "immediate" skips the
// orderly shutdown, as the data is thrown away anyway.
PgCluster::~PgCluster() {
  if (!owner_) return;
  if (running_) {
    std::string why;
    run({serverBinDir() + "/pg_ctl", "-D", root_ + "/data", "-m", "immediate", "-s", "stop"}, why);
  }
  if (!root_.empty()) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
}

// Needs root_ to be set, since the command's output goes to a file there. That file is overwritten
// by each command and quoted in `why` on failure.
bool PgCluster::run(const std::vector<std::string>& args, std::string& why) const {
  const std::string out = root_ + "/command.out";
  const pid_t child = ::fork();
  if (child < 0) {
    why = "fork failed";
    return false;
  }
  if (child == 0) {
    // The server refuses to run as root; the cluster belongs to "nobody".
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0))
      ::_exit(126);
    // Opened after the change of user, so the file is made by the same user that runs the command.
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  // Exit codes 126 (user not changed) and 127 (program not run) from the child count as failures
  // here like the command's own.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why = fs::path(args[0]).filename().string() + " failed: " + slurp(out);
    return false;
  }
  return true;
}

// The first call makes the folder, the data and the password role; a later one, with made_ set,
// only starts the server on the data that is there.
bool PgCluster::start(std::string& why) {
  const std::string bin = serverBinDir();
  if (bin.empty()) {
    why = "the PostgreSQL server programs (initdb, pg_ctl) are not installed (scripts/install-deps installs them)";
    return false;
  }
  if (!made_) {
    // The socket's path must stay short (the system's limit is 107 bytes):
    // makeRunFolder keeps the base short.
    try {
      root_ = makeRunFolder("pg-");
    } catch (const std::exception&) {
      why = "no temporary folder";
      return false;
    }
    // Comes before initdb, which run() starts as nobody and which must create the data folder
    // inside.
    if (::geteuid() == 0 && ::chown(root_.c_str(), kNobody, kNogroup) != 0) {
      why = "cannot hand the cluster's folder to nobody";
      return false;
    }
    if (!run({bin + "/initdb", "-D", root_ + "/data", "-U", kSuperuser, "-A", "trust", "-E", "UTF8", "--locale=C",
              "-N"},
             why))
      return false;
    // Only the password role needs its password; everyone else is trusted
    // on the socket, which no one outside this folder can reach.
    std::ofstream(root_ + "/data/pg_hba.conf", std::ios::trunc)
        << "local all " << kPasswordRole << " scram-sha-256\nlocal all all trust\n";
    // Appended to initdb's file: where a setting occurs twice, the server takes the last. The
    // fixed port only names the socket file in this cluster's own folder, so clusters don't
    // collide.
    std::ofstream(root_ + "/data/postgresql.conf", std::ios::app)
        << "listen_addresses = ''\nunix_socket_directories = '" << root_ << "'\nport = 5432\n"
        << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\nshared_buffers = 16MB\n"
        << "max_connections = " << maxConnections_ << "\n"
        << "autovacuum = " << (autovacuum_ ? "on" : "off") << "\n";
    if (::geteuid() == 0) {
      ::chown((root_ + "/data/pg_hba.conf").c_str(), kNobody, kNogroup);
      ::chown((root_ + "/data/postgresql.conf").c_str(), kNobody, kNogroup);
    }
  }
  // With -w, pg_ctl returns once the server is ready or 60 seconds have passed, so a connection
  // can be made straight after.
  if (!run({bin + "/pg_ctl", "-D", root_ + "/data", "-w", "-t", "60", "-s", "-l", root_ + "/server.log", "start"},
           why))
    return false;
  running_ = true;
  if (made_) return true;
  made_ = true;
  PGconn* conn = PQconnectdb(conninfo().c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    why = std::string("cannot connect to the new cluster: ") + PQerrorMessage(conn);
    PQfinish(conn);
    return false;
  }
  // The password holds a quote and a backslash; PQescapeLiteral escapes them and adds the
  // surrounding quotes, so none are written in the statement.
  char* password = PQescapeLiteral(conn, kPassword, std::char_traits<char>::length(kPassword));
  const std::string sql = std::string("CREATE ROLE ") + kPasswordRole + " LOGIN CREATEDB PASSWORD " + password;
  PQfreemem(password);
  PGresult* res = PQexec(conn, sql.c_str());
  const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
  if (!ok) why = std::string("cannot make the password role: ") + PQerrorMessage(conn);
  PQclear(res);
  PQfinish(conn);
  return ok;
}

bool PgCluster::adopt(const std::string& root, bool owner, std::string& why) {
  // Only a folder that start() made: its name and its data folder say so
  // (an owner removes it).
  const fs::path path(root);
  const std::string name = path.filename().string();
  if (name.rfind("quillon-test-", 0) != 0 || name.find("-pg-") == std::string::npos ||
      !fs::exists(path / "data" / "PG_VERSION")) {
    why = "'" + root + "' is not a test cluster's folder";
    return false;
  }
  // Set before the connection is tried, as conninfo() builds the socket's folder from root_.
  root_ = root;
  made_ = true;
  running_ = true;
  owner_ = owner;
  PGconn* conn = PQconnectdb(conninfo().c_str());
  const bool answers = PQstatus(conn) == CONNECTION_OK;
  if (!answers) why = std::string("the cluster in ") + root + " does not answer: " + PQerrorMessage(conn);
  PQfinish(conn);
  return answers;
}

bool PgCluster::stopServer() {
  if (!running_) return true;
  std::string why;
  // On failure running_ stays true, so an owner's destructor still tries to stop the server.
  if (!run({serverBinDir() + "/pg_ctl", "-D", root_ + "/data", "-m", "fast", "-w", "-s", "stop"}, why)) return false;
  running_ = false;
  return true;
}

std::string PgCluster::conninfo(const std::string& db, const std::string& role) const {
  // A database name with blanks, quotes or backslashes is quoted as libpq
  // reads a value.
  std::string name = db;
  // The name a'b becomes 'a\'b'. An empty name needs quotes too: libpq skips blanks after "=" and
  // would take the next word as the value.
  if (db.empty() || db.find_first_of(" '\\\t") != std::string::npos) {
    name = "'";
    for (char c : db) {
      if (c == '\'' || c == '\\') name += '\\';
      name += c;
    }
    name += "'";
  }
  return "host=" + root_ + " port=5432 dbname=" + name + " user=" + role;
}

std::string PgCluster::log() const { return slurp(root_ + "/server.log"); }

namespace {

PgCluster* g_cluster = nullptr;
// Kept apart from g_cluster, so that a failed attempt is remembered as well and not repeated for
// each test.
bool g_tried = false;
std::string g_reason;

}  // namespace

void PgClusterEnvironment::SetUp() {}

void PgClusterEnvironment::TearDown() {
  // Does nothing when no test asked for a cluster; an adopted one is left running, as this process
  // is not its owner.
  delete g_cluster;
  g_cluster = nullptr;
}

// An unset variable and an empty or unreadable file all give an empty string, which makes
// cluster() start its own server.
std::string PgClusterEnvironment::sharedRoot() {
  const char* file = std::getenv("QUILLON_TEST_PG_CLUSTER");
  if (!file || !*file) return {};
  std::string root = slurp(file);
  while (!root.empty() && (root.back() == '\n' || root.back() == '\r')) root.pop_back();
  return root;
}

PgCluster* PgClusterEnvironment::cluster() {
  if (g_tried) return g_cluster;
  g_tried = true;
  auto* cluster = new PgCluster;
  // Must come before start(), which writes the setting into the configuration; an adopted cluster
  // keeps the one it was started with.
  cluster->setAutovacuum(false);
  std::string why;
  const std::string shared = sharedRoot();
  // The run's cluster when there is one (this process leaves it running);
  // otherwise one of this process's own.
  if (shared.empty() ? cluster->start(why) : cluster->adopt(shared, false, why)) {
    g_cluster = cluster;
  } else {
    g_reason = "no PostgreSQL cluster for the server tests: " + why;
    delete cluster;
  }
  return g_cluster;
}
const std::string& PgClusterEnvironment::skipReason() { return g_reason; }

// Registered when a test executable links the fixture; it stops the cluster
// at the end of the run.
[[maybe_unused]] static ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new PgClusterEnvironment);

}  // namespace testing_support
