// Engine store (internal): express loading. While a load runs on a back end
// that loads in bulk (a server: records, term rows and word rows go in with
// `COPY ... FROM STDIN`), the records written inside a write batch's group
// are held by the connection and sent together when the group commits, at
// most `rowsPerCopy` records a COPY. A back end without such a load (SQLite)
// answers false to beginExpressLoad and writes as in any write batch.
//
// The write batch brackets each record (expressMark before it, expressUndo
// when its savepoint was undone, so that what it held goes too) and sends
// what is held before the group commits (expressFlush). `phase` is told
// what the flush is doing (1 records, 2 the term index, 3 the word index);
// it stays at its last value after the flush; `seen` gathers each phase
// told as a bit (1 << phase).
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/src/store/db.h"

namespace engine::store {

// Starts holding record writes on `db`; false (nothing changed) when its
// back end has no bulk load.
bool beginExpressLoad(Db& db, std::atomic<int>* phase, std::atomic<int>* seen, uint32_t rowsPerCopy);
// Stops holding (what is held must have been flushed: a group's commit
// does that; anything left is dropped, as the group it belonged to). A
// server then vacuums the term rows its last write batches left, unless
// the last lost a group (pg_express.h).
void endExpressLoad(Db& db);
bool expressLoading(Db& db);
// The record boundary of the write batch (see above); all do nothing when
// no express load runs on `db`.
// expressMark may send what is held (a COPY is full): false with the error
// raised.
bool expressMark(Db& db);
void expressUndo(Db& db);
// Sends what is held: false with the error raised.
bool expressFlush(Db& db);
// The group was given up: what it held goes with it.
void expressDrop(Db& db);
// The records an express group holds before it commits (0: no express load).
uint32_t expressGroupRecords(Db& db);

}  // namespace engine::store
