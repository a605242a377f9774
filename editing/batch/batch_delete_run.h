// The batch delete worker: it deletes every record of the run's set inside
// one write batch of the engine, counting and logging each record it could
// not delete. It runs on a thread of its own while the status dialog polls
// the run record, and uses the textbase context alone meanwhile; its
// messages go to the textbase log only.
#pragma once

struct BATCHDELSTATE;

// The thread procedure: the run over state->set, then the done flag. 0.
int edtBatchDeleteThread(BATCHDELSTATE* state);
