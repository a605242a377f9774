// Engine formulas (internal): evaluating a parsed formula on one record.
//
// Values are numbers or dates (as day numbers, days.h), or empty. The
// evaluator reads field values through a FieldSource, so it runs without a
// textbase; the engine's source reads the record (calc.cpp).
#pragma once

#include <cstdint>

#include "engine/src/calc/expression.h"

namespace engine::calc {

struct Value {
  uint8_t type = CT_NONE;  // CT_NUMBER, CT_DATE (v is a day number), CT_NONE empty
  double v = 0;
  bool Empty() const { return type == CT_NONE; }
};

class FieldSource {
 public:
  virtual ~FieldSource() = default;
  // The value of a field read as `type` (CT_NUMBER or CT_DATE): empty when
  // the field is empty or does not hold such a value. False when the
  // record cannot be read (the source's error is pending).
  virtual bool Read(uint16_t field, uint8_t type, Value& out) = 0;
};

// Evaluates `expression` with `today` as TODAY's day number. Every node is
// evaluated, so each running function takes the record whatever the rest
// of the formula gives. False only when the source failed.
bool evaluate(const CALCEXPR& expression, FieldSource& source, CALCCTX& calc, double today, Value& out);

}  // namespace engine::calc
