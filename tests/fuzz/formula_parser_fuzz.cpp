// Fuzz target: the formula parser and evaluator on arbitrary text. Neither
// may crash or hang; a refusal names a formula error at a position inside
// the text; a formula accepted evaluates, record after record, to a value
// of its own type or to nothing, and its running functions have their
// states.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/src/calc/evaluator.h"
#include "engine/src/utf8.h"

namespace {

using namespace engine::calc;

// Price (number), Bought (date), Notes (always empty).
class Fields : public FieldNames {
 public:
  uint16_t Field(std::string_view name, uint8_t& type) override {
    for (uint16_t i = 0; i < 3; ++i) {
      if (name != kNames[i]) continue;
      type = i == 1 ? CT_DATE : CT_NUMBER;
      return i + 1;
    }
    return 0;
  }

 private:
  static constexpr std::string_view kNames[] = {"Price", "Bought", "Notes"};
};

// Values that change from record to record, with the extremes a stored
// value may hold.
class Records : public FieldSource {
 public:
  bool Read(uint16_t field, uint8_t type, Value& out) override {
    static constexpr double kPrices[] = {12.5, 0, -1e308, 1e308, 3};
    static constexpr double kDays[] = {19737, -719162, 2932896, 0, 19782};  // 2024-01-15, year 1, year 9999
    out = Value{};
    if (field == 3) return true;
    out.type = type;
    out.v = type == CT_DATE ? kDays[record % 5] : kPrices[record % 5];
    return true;
  }
  int record = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Fields fields;
  for (int mode : {CP_COMPUTED_FIELD, CP_FORM}) {
    ParseError error;
    auto parsed = parseFormula(text, fields, mode, error);
    if (!parsed) {
      if (error.stringId < CE_UNKNOWN_FIELD || error.stringId > CE_BAD_NUMBER) __builtin_trap();
      if (error.position > engine::utf8Length(text)) __builtin_trap();
      continue;
    }
    const uint8_t type = parsed->root ? parsed->root->type : CT_NONE;
    if (type != CT_NUMBER && type != CT_DATE) __builtin_trap();
    if (mode == CP_COMPUTED_FIELD && parsed->runningCount != 0) __builtin_trap();
    CALCCTX calc;
    calc.funcs.resize(parsed->runningCount);
    Records records;
    for (; records.record < 6; ++records.record) {
      Value out;
      if (!evaluate(*parsed, records, calc, 19737, out)) __builtin_trap();
      if (!out.Empty() && out.type != type) __builtin_trap();
    }
    if (calc.funcs.size() != parsed->runningCount) __builtin_trap();
  }
  return 0;
}
