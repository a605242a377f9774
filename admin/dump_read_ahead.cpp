// Textbase administration: a dump's records read ahead of the load
// (dump_read_ahead.h).
#include "admin/dump_read_ahead.h"

#include <string>
#include <utility>

#include "engine/files.h"
#include "engine/textfile.h"

namespace {

std::function<bool(ERRORDESC&, int64_t)>& ReadFault() {
  static std::function<bool(ERRORDESC&, int64_t)> hook;
  return hook;
}

}  // namespace

void admSetDumpReadFault(std::function<bool(ERRORDESC& errors, int64_t read)> hook) { ReadFault() = std::move(hook); }

CDumpReadAhead::CDumpReadAhead(tagTFILE* dump)
    : dump_(dump),
      fileErrors_(dump->errors),
      reader_([this](std::string& line) {
        if (ReadFault() && ReadFault()(*dump_->errors, read_)) {
          line.clear();
          return false;
        }
        const bool more = txtfReadS(line, 0, dump_) >= 0;
        read_ += static_cast<int64_t>(line.size()) + 2;
        return more;
      }) {
  // A failure of the file is not left in the load's context while the load
  // uses it on its own thread.
  dump_->errors = &readErrors_;
  thread_ = std::thread([this] { Run(); });
}

void CDumpReadAhead::Run() {
  for (;;) {
    Read next;
    const int64_t before = read_;
    const bool more = reader_.ReadRecord(next.record);
    next.readTo = read_;
    next.bytes = read_ - before;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
      return stopping_ || waiting_.empty() ||
             (waiting_.size() < kMostWaiting && waitingBytes_ + next.bytes <= kMostWaitingBytes);
    });
    if (stopping_) return;
    if (!more) {
      ended_ = true;
      changed_.notify_all();
      return;
    }
    waitingBytes_ += next.bytes;
    waiting_.push_back(std::move(next));
    changed_.notify_all();
  }
}

bool CDumpReadAhead::Next(TAGGEDRECORD& out, int64_t& read) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !waiting_.empty() || ended_; });
  if (waiting_.empty()) return false;
  Read& next = waiting_.front();
  out = std::move(next.record);
  read = next.readTo;
  waitingBytes_ -= next.bytes;
  waiting_.pop_front();
  changed_.notify_all();
  return true;
}

void CDumpReadAhead::Finish() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
  waiting_.clear();
  dump_->errors = fileErrors_;
  // As the file would have raised it: an error pending and not yet shown
  // stays the one pending.
  if (readErrors_.Pending() && fileErrors_ && (!fileErrors_->Pending() || fileErrors_->reported))
    *fileErrors_ = readErrors_;
}
