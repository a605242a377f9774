// Which records of a batch run are stored (batch_commits.h).
#include "editing/batch/batch_commits.h"

#include "engine/write_batch_tally.h"

CBatchCommits::CBatchCommits(CFVDatabase& database) : m_database(database) {
  const WRITEBATCHTALLY tally = dbGetWriteBatchTally(m_database);
  m_committed = tally.committed;
  m_lost = tally.lost;
}

CBatchCommits::Settled CBatchCommits::Settle() {
  const WRITEBATCHTALLY tally = dbGetWriteBatchTally(m_database);
  Settled out;
  auto move = [this](int64_t count, std::vector<int32_t>& to) {
    for (; count > 0 && !m_pending.empty(); --count) {
      to.push_back(m_pending.front());
      m_pending.pop_front();
    }
  };
  // Groups end whole and in order: the oldest records are those of the
  // group that ended.
  move(tally.committed - m_committed, out.stored);
  move(tally.lost - m_lost, out.lost);
  // A record accepted outside any group (no batch) was stored at once.
  move(static_cast<int64_t>(m_pending.size()) - tally.pending, out.stored);
  m_committed = tally.committed;
  m_lost = tally.lost;
  return out;
}
