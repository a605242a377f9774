// Engine store (internal): checkpoints of a textbase's log on a thread of
// their own while bulk work writes. A load commits a group every few
// thousand records; had each commit that finds the log long copy it into
// the file itself, the writer would wait on the copy and its two syncs
// several times a load. Here a second connection to the same file copies
// what is committed while the writer goes on with the next group.
//
// A checkpoint copies only frames no reader needs, and a log starts again
// from its beginning only once all of it is copied when a writer begins:
// the writer copies what is left itself now and then
// (SqliteDb::LogCommitted), or the log would grow for as long as the load
// runs.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace engine::store {

class LogCheckpointer {
 public:
  // Checkpoints the log of the file at `path`, opened through the file
  // layer `vfs`; its connection is opened on the thread at the first
  // request.
  LogCheckpointer(std::string path, const char* vfs);
  // Waits for a checkpoint that is running, then closes.
  ~LogCheckpointer();
  LogCheckpointer(const LogCheckpointer&) = delete;
  LogCheckpointer& operator=(const LogCheckpointer&) = delete;

  // Asks for a checkpoint of what is committed now; returns at once.
  void Request();
  // Returns once no checkpoint runs or is asked for.
  void Wait();

 private:
  void Run();

  const std::string path_;
  const char* vfs_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool asked_ = false;    // a checkpoint is asked for
  bool running_ = false;  // one runs
  bool stop_ = false;     // the destructor waits for the thread
  sqlite3* db_ = nullptr;  // the thread's own connection
  std::thread thread_;    // last: started once the rest is set
};

}  // namespace engine::store
