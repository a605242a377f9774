// Engine records (internal): computed fields. The formulas of a textbase's
// Computed Number and Computed Date fields are parsed once per header and
// kept (ComputedFormulas, in the database state); a field's value is its
// formula evaluated on the record, the value list's values first, then the
// stored ones, and written the way the textbase stores numbers and dates.
// Every write computes and stores them (storeComputedValues), so computed
// fields are indexed, searched and sorted like any other.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/calc.h"
#include "engine/errors.h"

class CDBHeader;
class CFValueList;

namespace engine {

struct FieldChange;
namespace store {
class Db;
}

// Whether a field type is computed from a formula (Computed Number, Computed Date).
bool isComputedType(uint8_t fieldType);

class ComputedFormulas {
 public:
  // The parsed formula of a computed field and its calculation context;
  // null when the field has none or it does not parse (it then computes
  // nothing). A formula changed since it was parsed is parsed again.
  const CALCEXPR* Formula(const CDBHeader& header, uint16_t fno, CALCCTX*& calc);

 private:
  struct Parsed {
    std::string text;
    CALCEXPRPTR expression;
    CALCCTX calc;
  };
  std::map<uint16_t, Parsed> parsed_;
};

// The value of computed field `fno` on record `recno` (0: a new record, of
// which only the list's values count) as it is stored: a number at the
// field's decimals with the textbase's decimal point, a date as ISO; empty
// when it cannot be computed. False with the error in `err` when the
// record cannot be read.
bool computeField(CDBHeader& header, ERRORDESC& err, const CFValueList* values, uint16_t fno, int32_t recno,
                  std::string& out);

// Inside a write's transaction, after the list's and the automatic values
// are stored: computes every computed field of `recno` from what is stored
// now, stores the values that changed, puts them into the list's values of
// those fields and appends them to `changes`. False with the error raised.
bool storeComputedValues(CDBHeader& header, store::Db& db, int32_t recno, CFValueList& values,
                         std::vector<FieldChange>& changes);

}  // namespace engine
