// Engine records: what became of the records a write batch wrote or
// deleted (CFVDatabase::BeginWriteBatch in records.h), for a caller that
// counts a record done only once it is stored.
#pragma once

#include <cstdint>

class CFVDatabase;

// Each record counted is one whose write or delete answered ST_OK under a
// batch. `committed` counts those whose group committed and `lost` those
// whose group could not commit (their changes are gone), both since the
// database opened; `pending` those of the group still open. Groups end
// whole and in the order they began, so a caller that keeps its records in
// the order it wrote them knows each one's fate from how the counts moved
// across a call. A record written outside a batch is never pending: it was
// stored at once. `lostGroups` counts the groups lost, a group that could
// not begin among them (it lost no record: the write that would have begun
// it failed with the group's error); a write that failed while it moved
// failed with its group, not for a reason of the record's own. `unknown`
// counts those of `lost` whose group's commit went out to a server whose
// answer was lost and who could not be asked since: their changes may be
// stored (the group's error says so); `lost` without them are gone.
struct WRITEBATCHTALLY {
  int64_t committed = 0;
  int64_t lost = 0;
  int32_t pending = 0;
  int64_t lostGroups = 0;
  int64_t unknown = 0;
};
WRITEBATCHTALLY dbGetWriteBatchTally(CFVDatabase& database);
