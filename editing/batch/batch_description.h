// The description of a batch modify run in words ("In 'Title' field,
// insert entry 'x' before the first entry."), as the dialog's Are you sure
// question and the textbase log show it.
#pragma once

#include <string>

class CDBCtx;
struct BATCHMODDESC;

// The description of the run's settings; empty for a selection code
// without words.
std::string edtDescribeBatchModify(CDBCtx& dbctx, const BATCHMODDESC& desc);
