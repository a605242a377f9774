// Batch modify and batch delete, which record editing installs: the
// document's Records > Batch Modify (32854) and Records > Batch Delete
// (32855) run them on the document. Until they are installed both commands
// stay off.
#pragma once

#include <functional>

class CFvarTNGDoc;

using DOCBATCHCOMMAND = std::function<void(CFvarTNGDoc& document)>;
// Installs the two runs (empty ones take them away).
void docSetBatchCommands(DOCBATCHCOMMAND modify, DOCBATCHCOMMAND remove);
bool docHasBatchCommands();
void docRunBatchModify(CFvarTNGDoc& document);
void docRunBatchDelete(CFvarTNGDoc& document);
