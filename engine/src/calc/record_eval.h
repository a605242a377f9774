// Engine formulas (internal): evaluating a parsed formula on a record of a
// textbase given by its header, for the engine's own callers that have no
// textbase context of the header's (the computed fields of a write).
#pragma once

#include <cstdint>

#include "engine/calc.h"
#include "engine/errors.h"

class CDBHeader;
class CFValueList;

namespace engine::calc {

// cEvalExpression on `header`'s textbase, leaving a failure in `err`.
STATUS evalOnRecord(CDBHeader* header, ERRORDESC& err, const CFValueList* values, const CALCEXPR& expression,
                    CALCCTX& calc, CALCVALUE& entry, int32_t recno);

}  // namespace engine::calc
