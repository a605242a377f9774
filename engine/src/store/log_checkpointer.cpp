// Engine store: checkpoints of a textbase's log on a thread of their own
// (log_checkpointer.h).
#include "engine/src/store/log_checkpointer.h"

#include <sqlite3.h>

#include <utility>

namespace engine::store {

LogCheckpointer::LogCheckpointer(std::string path, const char* vfs)
    : path_(std::move(path)), vfs_(vfs), thread_([this] { Run(); }) {}

LogCheckpointer::~LogCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void LogCheckpointer::Request() {
  {
    std::lock_guard lock(mutex_);
    asked_ = true;
  }
  changed_.notify_all();
}

void LogCheckpointer::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !asked_ && !running_; });
}

void LogCheckpointer::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return asked_ || stop_; });
    if (stop_) break;
    asked_ = false;
    running_ = true;
    lock.unlock();
    // A checkpoint that cannot run (the file cannot be opened, another
    // checkpoint is under way, a reader holds the frames) is left to the
    // next request or to the writer: the log is only longer meanwhile.
    // The connection finds the file's log at its first read.
    if (!db_ && (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, vfs_) != SQLITE_OK ||
                 sqlite3_exec(db_, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK)) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
    if (db_) sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
    running_ = false;
    changed_.notify_all();
  }
  lock.unlock();
  if (db_) sqlite3_close(db_);
}

}  // namespace engine::store
