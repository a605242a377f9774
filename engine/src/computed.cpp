// Engine records: computed fields (computed.h).
#include "engine/src/computed.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/values.h"
#include "engine/src/auto_values.h"
#include "engine/src/calc/record_eval.h"
#include "engine/src/database_state.h"
#include "engine/src/store/record_store.h"
#include "engine/src/value_reader.h"

namespace engine {

namespace {

// A number at `decimals` places (halves away from zero), with the
// textbase's decimal point and no grouping.
std::string numberText(const VALUERULES& rules, double value, int decimals) {
  decimals = std::min(decimals, 15);  // a double holds no more
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(value * scale) / scale;
  if (!std::isfinite(rounded)) return std::string();
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, rounded == 0 ? 0.0 : rounded, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return storedNumberText(rules, rounded);  // beyond fixed notation
  std::string text(buf, r.ptr);
  if (const size_t dot = text.find('.'); dot != std::string::npos && rules.decimalPoint == ",") text[dot] = ',';
  return text;
}

}  // namespace

bool isComputedType(uint8_t fieldType) { return fieldType == FT_COMP_NUMBER || fieldType == FT_COMP_DATE; }

const CALCEXPR* ComputedFormulas::Formula(const CDBHeader& header, uint16_t fno, CALCCTX*& calc) {
  const FLDDEF* f = header.Field(fno);
  const auto* info = f ? std::get_if<CALCINFO>(&f->typeInfo) : nullptr;
  if (!f || f->Gone() || !isComputedType(f->type) || !info) return nullptr;
  Parsed& p = parsed_[fno];
  if (!p.expression || p.text != info->formula) {
    // A formula that does not parse computes nothing: the structure editor
    // refuses it where it is written, and a write must not fail for it.
    CDBCtx scratch;
    p.text = info->formula;
    p.expression = cParseExpression(scratch, header, CP_COMPUTED_FIELD, info->formula, p.calc);
  }
  calc = &p.calc;
  return p.expression.get();
}

bool computeField(CDBHeader& header, ERRORDESC& err, const CFValueList* values, uint16_t fno, int32_t recno,
                  std::string& out) {
  out.clear();
  DatabaseState& st = header.Database().State();
  if (!st.formulas) st.formulas = std::make_unique<ComputedFormulas>();
  CALCCTX* calc = nullptr;
  const CALCEXPR* formula = st.formulas->Formula(header, fno, calc);
  if (!formula) return true;
  CALCVALUE value;
  if (calc::evalOnRecord(&header, err, values, *formula, *calc, value, recno) != ST_OK) return false;
  const auto& info = std::get<CALCINFO>(header.Field(fno)->typeInfo);
  if (value.type == CT_NUMBER) out = numberText(header.valueRules, value.number, info.decimals);
  else if (value.type == CT_DATE) out = storedDateText(value.date);
  return true;
}

bool storeComputedValues(CDBHeader& header, store::Db& db, int32_t recno, CFValueList& values,
                         std::vector<FieldChange>& changes) {
  ERRORDESC& err = header.Database().State().Err();
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    const FLDDEF& f = *header.Field(fno);
    if (f.Gone() || !isComputedType(f.type)) continue;
    // From what is stored now: the list's values and the automatic ones are
    // written already, and the list's own value of a computed field counts
    // for nothing.
    std::string value, before;
    if (!computeField(header, err, nullptr, fno, recno, value) || !store::readValue(db, recno, fno, before))
      return false;
    CFormattedValue* listed = values.FindField(&header, fno);
    if (value != before) {
      if (!store::putValue(db, recno, fno, before, value)) return false;
      changes.push_back({fno, before, value});
    }
    if (listed) {
      listed->setData(value);
      listed->ClearModified();
    }
  }
  return true;
}

}  // namespace engine
