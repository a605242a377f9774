// The rules by which a batch modify operation changes one field value of
// one record: which entries it selects (first, last, all, those matching
// the Old Entry by the field's filing rules), and what it puts there,
// recording every text it puts in as a change range of the value, so that
// validation checks those and nothing else.
//
// Entries end at the separator 0x1F that follows them or at the end of the
// value; positions count characters.
#pragma once

#include <cstdint>
#include <string>

class CBatchModData;
struct BATCHMODDESC;

// Readies the run's texts before the first record, as the worker does: the
// placeholders of the new entry (and of Substitute Text's find text)
// expanded, the Old Entry of a single target field stripped by its filing
// rules (rawFind when nothing is left), replaceLen counted, and the
// separator joined to the new entry of Insert Entry Before (after it) and
// Append Entry After (before it).
void edtPrepareBatchTexts(BATCHMODDESC& desc);

// Applies the operation to the value. `source` is the source field's value
// of the same record for copy and move (an empty source changes nothing).
// The value's field gives the filing rules of Matching.
void edtApplyBatchOperation(const BATCHMODDESC& desc, CBatchModData& value, const std::string& source);

// The first entry at or after `from` (an entry's start) that files as the
// Old Entry in the value's field: true with its character range.
bool edtFindMatchingEntry(const BATCHMODDESC& desc, const CBatchModData& value, int32_t from, int32_t& start,
                          int32_t& end);

// Substitute Entry with "{*}": the text before the mark put before and the
// text after it put after each selected entry.
void edtBatchWrapEntries(const BATCHMODDESC& desc, CBatchModData& value);
