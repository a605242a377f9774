// The batch runs as the user starts them: Records > Batch Modify and
// Records > Batch Delete on the document's current set, and the run over a
// validation list's update lines that the list editor's Update Records
// starts. Each asks first, runs its worker on a thread of its own under its
// status dialog, then logs and shows its summary.
#pragma once

#include <cstdint>
#include <string>

class CDBCtx;
class CFvarTNGDoc;
struct BATCHMODDESC;

// Records > Batch Modify.
void edtBatchModify(CFvarTNGDoc& document);
// Records > Batch Delete.
void edtBatchDelete(CFvarTNGDoc& document);

// Changes the entries of one field by a value list: `text` holds lines
// ended by a line feed, "old|new" substituting the entries equal to old
// (after stripping) by new and "old" deleting them; text after the last
// line feed is not used. The records are those each line's query finds in
// the textbase of the current document. Reports its totals itself.
void edtBatchModifyFromList(CDBCtx& dbctx, uint16_t fieldNo, const std::string& text);
// The value-list worker: each line's query, then the batch modify run on
// its records, on the same thread; the done flag at the end. 1 when the
// text held no further line, else 0 (stopped).
int edtBatchModifyListThread(BATCHMODDESC* desc);

// Makes the document's commands and the list editor's Update Records run
// these (and takes them away).
void edtInstallBatchCommands();
void edtRemoveBatchCommands();
