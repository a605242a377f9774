// Engine formulas (internal): the tree of a parsed formula, the functions
// it may call, and the parser's contract.
//
// The parser knows the textbase only through FieldNames, and the evaluator
// reads records only through a FieldSource (evaluator.h), so both run (and
// are fuzzed) without a textbase.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/calc.h"

namespace engine::calc {

// What a node does.
enum class Op : uint8_t {
  Number,    // a number written in the formula
  Field,     // a field's value: [Name]
  Negate,    // - operand
  Add,       // left + right
  Subtract,  // left - right
  Multiply,  // left * right
  Divide,    // left / right
  Call,      // a function with its arguments
};

// The functions. Running functions keep a CALCFUNCSTATE each.
enum class Fn : uint8_t { Today, Date, Year, Month, Day, Round, Abs, Sum, Count, Avg, Min, Max };

struct FunctionDef {
  std::string_view name;  // upper case; matched without regard to case
  Fn fn;
  uint8_t minArgs;
  uint8_t maxArgs;
  bool running;           // keeps state across records
};

// The function of that name (any case), null when there is none.
const FunctionDef* findFunction(std::string_view name);

struct Node {
  Op op = Op::Number;
  uint8_t type = CT_NUMBER;   // what the node gives: CT_NUMBER or CT_DATE
  double number = 0;          // Op::Number
  uint16_t field = 0;         // Op::Field
  const FunctionDef* function = nullptr;  // Op::Call
  uint16_t slot = 0;          // Op::Call of a running function: its index in CALCCTX::funcs
  std::vector<std::unique_ptr<Node>> args;  // operands in order; a call's arguments
  uint32_t position = 0;      // character offset in the formula where the node starts
  uint16_t height = 1;        // levels of the tree from this node down (kMaxDepth at most)
};

}  // namespace engine::calc

struct CALCEXPR {
  std::unique_ptr<engine::calc::Node> root;
  uint16_t runningCount = 0;  // running functions, numbered by their slots
};

namespace engine::calc {

// Parse-error string ids (the texts are in resources/strings/en/engine.txt).
enum : uint16_t {
  CE_UNKNOWN_FIELD = 16579,
  CE_UNEXPECTED = 16580,
  CE_MISSING_VALUE = 16581,
  CE_UNCLOSED_PAREN = 16582,
  CE_UNCLOSED_BRACKET = 16583,
  CE_UNKNOWN_FUNCTION = 16584,
  CE_ARGUMENT_COUNT = 16585,
  CE_TYPE = 16586,
  CE_RUNNING_IN_FIELD = 16587,
  CE_EMPTY = 16588,
  CE_TOO_DEEP = 16589,
  CE_BAD_NUMBER = 16590,
};

struct ParseError {
  uint16_t stringId = 0;   // CE_*
  uint32_t position = 0;   // character offset in the formula (0-based)
  std::string text;        // the offending name or word; empty when none
};

// Field names of the textbase a formula is parsed for.
class FieldNames {
 public:
  virtual ~FieldNames() = default;
  // The number of the field of that name (without regard to case) that the
  // formula may use, with the type its value is read as (CT_DATE for date
  // fields, else CT_NUMBER); 0 when there is none.
  virtual uint16_t Field(std::string_view name, uint8_t& type) = 0;
};

// The deepest tree a formula may give (operands chained by operators count).
constexpr int kMaxDepth = 200;

// Parses `text` in `mode` (CP_*). Null on failure, with `error` filled.
std::unique_ptr<CALCEXPR> parseFormula(std::string_view text, FieldNames& fields, int mode, ParseError& error);

}  // namespace engine::calc
