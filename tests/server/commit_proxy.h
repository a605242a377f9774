// Server tests: a proxy between the engine and the test cluster that breaks
// a connection at its COMMIT. It listens on a Unix socket of its own (a
// folder that a connection text names as its host, as the cluster's) and
// relays every connection to the cluster's socket, reading the protocol's
// messages as they pass. Armed, it acts on the next COMMIT of a
// transaction one of whose statements holds a marker: it drops that
// COMMIT unsent, or sends it and drops the server's answer once the
// server gave it; either way both ends of that connection are closed, as
// a network that failed there would leave them.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class CommitProxy {
 public:
  enum class Drop {
    kCommit,  // the COMMIT never reaches the server
    kAnswer,  // the server commits; its answer never reaches the client
  };
  // Relays to the server whose socket is in `serverFolder` (port 5432).
  explicit CommitProxy(std::string serverFolder);
  ~CommitProxy();
  CommitProxy(const CommitProxy&) = delete;
  CommitProxy& operator=(const CommitProxy&) = delete;

  // Starts listening; false with the reason.
  bool Start(std::string& why);
  // The folder of its socket: the host of a connection text.
  const std::string& Folder() const { return folder_; }
  // `conninfo` (a connection text to the cluster) through this proxy.
  std::string Through(std::string conninfo) const;

  // Acts once on the next COMMIT after a statement (a query's text) that
  // holds `marker`, in the same transaction. `refuseAfter`: once it acted,
  // every new connection is closed as soon as it comes (a server that
  // cannot be reached again), until Refuse(false).
  void Arm(Drop drop, std::string marker, bool refuseAfter = false);
  // Whether the armed drop happened.
  bool Acted() const { return acted_; }
  void Refuse(bool on) { refuse_ = on; }

 private:
  void Listen();
  void Relay(int client);
  // Whether this COMMIT is the armed one; disarms it.
  bool TakeArm(Drop& drop);

  std::string serverFolder_;
  std::string folder_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};  // written to at the end: every thread stops
  std::thread listening_;
  std::mutex mutex_;
  std::vector<std::thread> relays_;
  bool armed_ = false;
  Drop drop_ = Drop::kAnswer;
  std::string marker_;
  bool refuseAfter_ = false;
  std::atomic<bool> acted_{false};
  std::atomic<bool> refuse_{false};
};

}  // namespace testing_support
