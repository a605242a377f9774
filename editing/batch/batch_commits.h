// Which records of a batch run are stored. Under a write batch a record the
// engine accepted is stored only once the group that holds it commits, and
// is lost with it when the commit fails (engine/records.h): a worker counts
// a record changed or deleted when its group has committed, never before.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

class CFVDatabase;

class CBatchCommits {
 public:
  explicit CBatchCommits(CFVDatabase& database);

  // A record the engine accepted (its write or delete answered ST_OK).
  void Accepted(int32_t recno) { m_pending.push_back(recno); }

  // The accepted records whose fate the engine has settled since the last
  // call, in the order they were accepted; call it after every write or
  // delete, whatever it answered, and after EndWriteBatch.
  struct Settled {
    std::vector<int32_t> stored;
    std::vector<int32_t> lost;
  };
  Settled Settle();

 private:
  CFVDatabase& m_database;
  std::deque<int32_t> m_pending;  // accepted, their group not ended yet
  int64_t m_committed = 0;        // the engine's counts at the last Settle
  int64_t m_lost = 0;
};
