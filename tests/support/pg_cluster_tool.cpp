// The PostgreSQL cluster that a CTest run shares among its server suites
// (tests/support/pg_cluster.h):
//
//   pg_cluster_tool start <file>   makes and starts a cluster in a temporary
//                                  folder and writes that folder into <file>
//   pg_cluster_tool stop <file>    stops the cluster <file> names, removes
//                                  its folder and <file>
//
// start first stops a cluster that <file> still names (a run that was
// interrupted before its cleanup), so that none is left behind for long.
// Without the server programs start writes no file and says so: the suites
// then skip as they do without a shared cluster.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/support/pg_cluster.h"

namespace {

using testing_support::PgCluster;

std::string readRoot(const std::string& file) {
  std::ifstream in(file);
  std::string root;
  std::getline(in, root);
  return root;
}

// Stops and removes the cluster that `file` names, and the file.
bool stop(const std::string& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;
  const std::string root = readRoot(file);
  bool ok = true;
  if (!root.empty() && std::filesystem::exists(root, ec)) {
    PgCluster cluster;
    std::string why;
    // A cluster that no longer answers is still removed with its folder.
    if (!cluster.adopt(root, true, why)) {
      std::cerr << "pg_cluster_tool: " << why << "\n";
      ok = why.find("not a test cluster") == std::string::npos;
    }
  }
  std::filesystem::remove(file, ec);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "start" && std::string(argv[1]) != "stop")) {
    std::cerr << "usage: pg_cluster_tool start|stop <file>\n";
    return 2;
  }
  const std::string file = argv[2];
  if (!stop(file)) return 1;
  if (std::string(argv[1]) == "stop") return 0;

  PgCluster cluster;
  // Every server suite of a run connects to it, several clients each.
  cluster.setMaxConnections(200);
  cluster.setAutovacuum(false);
  std::string why;
  if (!cluster.start(why)) {
    std::cout << why << "\n";
    return PgCluster::serverBinDir().empty() ? 0 : 1;
  }
  std::ofstream(file, std::ios::trunc) << cluster.root() << "\n";
  if (readRoot(file) != cluster.root()) {
    std::cerr << "pg_cluster_tool: cannot write " << file << "\n";
    return 1;
  }
  cluster.keep();
  std::cout << "cluster in " << cluster.root() << "\n";
  return 0;
}
