// The batch modify worker: it walks the set of the run record, changes each
// record's target fields by the operation rules (batch_operation.h),
// validates what it put in and writes the record, all inside one write
// batch of the engine, and counts and logs every record it leaves alone.
//
// The worker runs on a thread of its own while the status dialog polls the
// record; it uses the textbase context alone (the document's windows that
// show records are closed and the user-interface thread waits in the
// dialog). Its messages go to the textbase log only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/errors.h"

class CBatchModData;
class CDBCtx;
struct BATCHMODDESC;

// The thread procedure: the run over desc.set, then the done flag. 0.
int edtBatchModifyThread(BATCHMODDESC* desc);
// The run without the done flag (the value-list run calls it once per line).
void edtBatchModifyRun(BATCHMODDESC& desc);

// One record: read, each target value loaded whole and changed, a move's
// source emptied. 0, or the status of the read that failed.
STATUS edtBatchModifyRecord(BATCHMODDESC& desc, int32_t recno);
// The stored value of the value's field in the record, read whole piece by
// piece into the value (which is then not modified). The read's status.
STATUS edtLoadStoredFieldValue(CDBCtx& dbctx, int32_t recno, CBatchModData& value);
// A move's source field of the record emptied.
void edtClearSourceField(BATCHMODDESC& desc, int32_t recno);
// The changed record's check before it is written: every changed range of
// every value, then the required fields. 0 when it passes; otherwise the
// error has gone to the log, `reason` holds its text, and an error that
// ends a run has set the state to stop.
int edtValidateBatchRecord(BATCHMODDESC& desc, std::string& reason);
