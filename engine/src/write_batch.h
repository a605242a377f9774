// Engine records (internal): write batches. Between BeginWriteBatch and
// EndWriteBatch the record writes and deletes of a database join one write
// transaction, the group, each inside a savepoint of its own; the group
// commits once it holds kGroupRecords records or is kGroupMs old (a writer
// alone on the textbase: kAloneGroupRecords, kAloneGroupMs) or its held
// index rows reach the back end's limit of held text, at the end of the batch, after a
// record that failed, and when the textbase closes. Log lines wait for the
// commit of the group they were written in.
//
// The record calls bracket each record with joinWriteBatch and
// leaveWriteBatch; without a batch both do nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/errors.h"

class CFVDatabase;

namespace engine {

struct DatabaseState;

constexpr int32_t kGroupRecords = 1000;  // records per group
constexpr int64_t kGroupMs = 250;        // the age at which a group commits
// While no other session has the textbase open nobody waits for the write
// lock a group holds, and groups grow: a group's index rows land all over
// the term index (titles, subjects and numbers in no order of their
// records), so that a commit writes most of its pages however few records
// the group holds, and the number of commits decides what a large load
// costs (at 300,000 records groups of 10,000 made it a fifth slower). A
// session that opens meanwhile waits for the lock (at most SQLite's busy
// timeout, 5 s): the age bounds the group's record writing; its commit,
// which writes the held index rows, took up to twice as long again.
constexpr int32_t kAloneGroupRecords = 50000;
constexpr int64_t kAloneGroupMs = 2000;
// Whatever their number, the held rows keep no more text than the back
// end's limit (store::Db::HeldBytesLimit): on SQLite 4 MB, which with the
// bookkeeping and the 16 MB bulk cache keeps a load's memory the same from
// 10,000 records to 100,000.

// Before a record's write or delete (`recno` 0: a new record): under a
// batch, opens the group's transaction when none is open, or writes what
// the group holds of the record's index rows, before the record's
// savepoint begins. ST_FAIL with the error raised (a group that cannot
// begin, or cannot write what it holds, is lost, as at a failed commit).
STATUS joinWriteBatch(CFVDatabase& db, int32_t recno);
// After it, with what it answered: counts a record written and commits the
// group when it is due; after a failure commits what was written before it.
// A group that cannot commit, or that SQLite rolled back on a failure of
// the file, is lost: its records' log lines are dropped, the totals
// recounted, and ST_FAIL answered with the error pending.
STATUS leaveWriteBatch(CFVDatabase& db, STATUS status);
// Commits the open group now (the end of the batch, a close).
STATUS commitWriteGroup(CFVDatabase& db);

}  // namespace engine
