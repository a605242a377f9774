// Engine index: rebuilding a textbase's indexes and posting the index
// updates that deferred indexing queued.
//
// Both are long operations: they take the shared worker record (may be
// null), poll its state word between records, write the progress and leave
// the done flag to the caller (the program's thread procedure sets it as
// its last act). The textbase must be open for writing. Failures return a
// status with the error pending in the textbase context.
#pragma once

#include <cstdint>

#include "engine/errors.h"

class CDBHeader;
struct WORKSTATUS;

// What a reindex rebuilds.
enum : uint8_t {
  RDX_TERMS = 0x1,   // term index (one field, or every field)
  RDX_WORDS = 0x2,   // word index and word lists (always of every field)
  RDX_ALL = RDX_TERMS | RDX_WORDS,
};

// Rebuilds the indexes from the stored values in one transaction, after
// posting what deferred indexing queued: the term index of field `fno`
// (0: of every field) and, with RDX_WORDS, the whole word index. A stop
// through the state word rolls everything back and answers ST_END with
// nothing pending.
STATUS rdxReindexTextbase(CDBHeader& header, uint16_t fno, uint8_t what, WORKSTATUS* status);

// Posts the queued index updates of records written or deleted under
// deferred indexing, a few hundred records per transaction; a stop keeps
// what was posted and answers ST_END.
STATUS rdxPostDeferredUpdates(CDBHeader& header, WORKSTATUS* status);
