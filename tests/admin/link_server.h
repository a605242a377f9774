// tests/admin/link_server.py started on a free loopback port for one test
// (or one benchmark), and ended by its process id when the object goes.
#pragma once

#include <string>
#include <vector>

namespace linktest {

class LinkServer {
 public:
  LinkServer();
  ~LinkServer();
  LinkServer(const LinkServer&) = delete;
  LinkServer& operator=(const LinkServer&) = delete;

  bool Running() const { return port_ != 0; }
  unsigned port() const { return port_; }
  // "http://127.0.0.1:<port><path>".
  std::string Url(const std::string& path) const;
  // The requests read so far, "METHOD PATH" each, in the order received.
  std::vector<std::string> Requests() const;

 private:
  std::string dir_;
  int pid_ = -1;
  unsigned port_ = 0;
};

// A loopback port that nothing listens on (taken and given back).
unsigned ClosedPort();

}  // namespace linktest
