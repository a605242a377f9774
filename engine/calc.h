// Engine formulas: parsing and evaluating the formula language of computed
// fields and form calculations.
//
// A formula ("[Price] * [Quantity]", "TODAY() - [Date Added]",
// "SUM([Year])") is parsed once against a textbase's fields into a
// CALCEXPR, whose result type is fixed when it parses: a number or a date.
// It is then evaluated on records, each evaluation leaving a CALCVALUE.
// Running functions (SUM, COUNT, AVG, MIN, MAX) keep their state in the
// calculation context (CALCCTX) from one record to the next until it is
// cleared (cClearFuncs). The language is described in engine/README.md
// ("Our formula language").
//
// A parsed expression is owned by the caller through CALCEXPRPTR: moving
// it is cheap, copying is not offered; its inside is the engine's own.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/intl.h"

class CDBCtx;
class CDBHeader;
class CFValueList;

// Result types of an expression (cGetCalcType) and of a value. The numbers
// are those of the Number and Date field types.
enum : uint8_t {
  CT_NONE = 0,    // a value: empty (could not be computed)
  CT_NUMBER = 3,  // a number
  CT_DATE = 4,    // a date
};

// Parse modes of cParseExpression.
enum : int {
  CP_COMPUTED_FIELD = 0,  // a computed field's formula: every field is known, running functions are refused
  CP_FORM = 1,            // a form calculation: fields the password hides are unknown
};

// The state of one running function: what it took since the last clear.
struct CALCFUNCSTATE {
  uint32_t records = 0;  // evaluations (COUNT with no value counts these)
  uint32_t count = 0;    // values taken (empty values are passed over)
  double total = 0;      // their sum (SUM, AVG)
  double low = 0;        // the smallest (MIN); valid when count > 0
  double high = 0;       // the largest (MAX); valid when count > 0
};

// The calculation context of one expression, kept by the caller from one
// evaluation to the next.
struct CALCCTX {
  std::vector<CALCFUNCSTATE> funcs;  // one per running function of the expression, in the order written
  VDATE today;                       // the date TODAY() gives; empty: the day of the evaluation
};

// The result of one evaluation.
struct CALCVALUE {
  uint8_t type = CT_NONE;  // CT_NUMBER, CT_DATE; CT_NONE when it could not be computed
  double number = 0;       // with CT_NUMBER
  VDATE date;              // with CT_DATE
  bool Empty() const { return type == CT_NONE; }
};

// A parsed expression (its inside is the engine's).
struct CALCEXPR;
struct CalcExprDeleter {
  void operator()(CALCEXPR* expression) const;
};
using CALCEXPRPTR = std::unique_ptr<CALCEXPR, CalcExprDeleter>;

// Parses a formula against the fields of `header` in `mode` (CP_*). On
// success `calc` gets one cleared state per running function. Null on
// failure, with one error pending in `dbctx` (severity ERRSEV_INPUT; arg1
// the 1-based character position, arg2 the offending name or word when
// there is one); `calc` is then left alone.
CALCEXPRPTR cParseExpression(CDBCtx& dbctx, const CDBHeader& header, int mode, std::string_view text, CALCCTX& calc);

// The result type of a parsed expression: CT_NUMBER or CT_DATE.
uint8_t cGetCalcType(const CALCEXPR& expression);

// Evaluates an expression on record `recno` (values of `values` are taken
// before the stored ones; with recno 0, a new record, a field the list does
// not hold is empty) and puts the result in `entry`. A result that cannot
// be computed (a field empty or not a number or date, division by zero, a
// date out of range) is an empty entry and ST_OK. Every running function of
// the expression takes the record, whatever the rest gives. A failure is a
// record that cannot be read: the error is pending in `dbctx` and `entry`
// is empty. `calc` must be the context the expression was parsed with.
STATUS cEvalExpression(CDBCtx& dbctx, const CFValueList* values, const CALCEXPR& expression, CALCCTX& calc,
                       CALCVALUE& entry, int32_t recno);

// Clears the state of every running function of a calculation: the next
// evaluation starts new totals.
void cClearFuncs(CALCCTX& calc);

// Whether field `fno` takes part in a parsed expression.
bool cFldInExpression(uint16_t fno, const CALCEXPR& expression);
// Whether field `fno` takes part in the formula of the computed field
// `computedFno` (Computed Number or Computed Date), or of any live computed
// field when `computedFno` is 0. A formula that does not parse uses no
// field. Costs a parse of each formula looked at.
bool cFldInExpression(const CDBHeader& header, uint16_t fno, uint16_t computedFno);
