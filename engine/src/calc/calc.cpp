// Engine formulas: the calls the program makes (engine/calc.h) on the
// parser and evaluator, with field names resolved against a textbase's
// header and field values read from the record.
#include "engine/calc.h"

#include <cmath>

#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/strip.h"
#include "engine/values.h"
#include "engine/src/calc/days.h"
#include "engine/src/calc/evaluator.h"
#include "engine/src/calc/record_eval.h"
#include "engine/src/entry_values.h"
#include "engine/src/database_state.h"
#include "engine/src/raise.h"
#include "engine/src/store/record_store.h"
#include "engine/src/value_reader.h"

using engine::calc::Value;

namespace {

// Field names of a header. A computed field's formula sees every field; a
// form calculation does not see the fields the password hides.
class HeaderFields : public engine::calc::FieldNames {
 public:
  HeaderFields(const CDBHeader& header, bool withHidden) : header_(header), withHidden_(withHidden) {}

  uint16_t Field(std::string_view name, uint8_t& type) override {
    const uint16_t fno = header_.FldNameToFldNo(name);
    const FLDDEF* f = header_.Field(fno);
    if (!f || (!withHidden_ && (f->flags & FF_HIDDEN))) return 0;
    type = engine::isDateType(f->type) ? CT_DATE : CT_NUMBER;
    return fno;
  }

 private:
  const CDBHeader& header_;
  bool withHidden_;
};

// Field values of a record: the value list's first, then the stored ones.
// A field's value is its first entry, read as its filing text (formatting
// left out, blanks gathered) by the textbase's rules, as the term index
// files it: a formula gives every user the same result. The record is read
// whole on the first stored value wanted, so a formula costs one query
// however many fields it names, or how often.
class RecordFields : public engine::calc::FieldSource {
 public:
  RecordFields(CDBHeader* header, ERRORDESC& err, const CFValueList* values, int32_t recno)
      : err_(err), header_(header), values_(values), recno_(recno),
        reader_(header_ ? engine::ValueReader::Stored(*header_) : engine::ValueReader()) {}

  bool Read(uint16_t field, uint8_t type, Value& out) override {
    out = Value{};
    const FLDDEF* f = header_ ? header_->Field(field) : nullptr;
    std::string_view value;
    if (const CFormattedValue* v = values_ ? values_->FindField(header_, field) : nullptr) {
      value = v->getData();
    } else if (recno_ > 0) {
      if (!f) {
        engine::raiseError(err_, 16453, ERRSEV_INPUT, std::to_string(field));  // unknown field
        return false;
      }
      if (!LoadRecord()) return false;
      value = engine::store::valueOf(stored_, field);
    }
    value = value.substr(0, value.find(kEntrySeparator));
    strip_.setStrip(nullptr, f ? f->type : uint8_t{FT_TEXT}, IF_WORD_BY_WORD);
    const std::string entry = uStripStr(strip_, value);
    if (entry.empty()) return true;
    if (type == CT_DATE) {
      VDATE d;
      VTIME t;
      if (reader_.Date(entry, d, t) && engine::calc::dayNumber(d, out.v)) out.type = CT_DATE;
    } else if (reader_.Number(entry, out.v)) {
      out.type = CT_NUMBER;
    }
    return true;
  }

 private:
  // The record's stored values, read once; false (with the error raised)
  // when the record is not there.
  bool LoadRecord() {
    if (loaded_) return true;
    engine::DatabaseState& st = header_->Database().State();
    uint8_t status = 0;
    bool found = false;
    if (!st.db || !engine::store::readRecord(*st.db, recno_, status, found, stored_)) return false;
    if (!found || (status & (RS_DELETED | RS_GONE))) {
      engine::raiseError(st.Err(), 16411, ERRSEV_INPUT);  // "No record found."
      return false;
    }
    loaded_ = true;
    return true;
  }

 private:
  ERRORDESC& err_;
  CDBHeader* header_;
  const CFValueList* values_;
  int32_t recno_;
  engine::ValueReader reader_;  // the textbase's stored values
  STRIPSPEC strip_;  // retyped per field; without a header it holds no articles
  bool loaded_ = false;
  engine::store::FieldValues stored_;
};

bool usesField(const engine::calc::Node& node, uint16_t fno) {
  if (node.op == engine::calc::Op::Field && node.field == fno) return true;
  for (const auto& arg : node.args)
    if (usesField(*arg, fno)) return true;
  return false;
}

}  // namespace

void CalcExprDeleter::operator()(CALCEXPR* expression) const { delete expression; }

CALCEXPRPTR cParseExpression(CDBCtx& dbctx, const CDBHeader& header, int mode, std::string_view text, CALCCTX& calc) {
  HeaderFields fields(header, mode == CP_COMPUTED_FIELD);
  engine::calc::ParseError error;
  auto parsed = engine::calc::parseFormula(text, fields, mode, error);
  if (!parsed) {
    FmtArg detail;
    if (!error.text.empty()) detail = FmtArg(error.text);
    engine::raiseError(dbctx.ErrorDesc(), error.stringId, ERRSEV_INPUT, FmtArg(static_cast<int32_t>(error.position + 1)),
                       std::move(detail));
    return nullptr;
  }
  calc.funcs.assign(parsed->runningCount, CALCFUNCSTATE());
  return CALCEXPRPTR(parsed.release());
}

uint8_t cGetCalcType(const CALCEXPR& expression) {
  return expression.root ? expression.root->type : uint8_t{CT_NONE};
}

STATUS cEvalExpression(CDBCtx& dbctx, const CFValueList* values, const CALCEXPR& expression, CALCCTX& calc,
                       CALCVALUE& entry, int32_t recno) {
  return engine::calc::evalOnRecord(dbctx.engPrimaryDBh(), dbctx.ErrorDesc(), values, expression, calc, entry, recno);
}

STATUS engine::calc::evalOnRecord(CDBHeader* header, ERRORDESC& err, const CFValueList* values,
                                  const CALCEXPR& expression, CALCCTX& calc, CALCVALUE& entry, int32_t recno) {
  entry = CALCVALUE();
  double today = std::nan("");  // a today that is no date makes TODAY() empty
  engine::calc::dayNumber(calc.today.Empty() ? intlCurrentDate() : calc.today, today);
  RecordFields fields(header, err, values, recno);
  Value result;
  if (!engine::calc::evaluate(expression, fields, calc, today, result)) return ST_FAIL;
  if (result.type == CT_DATE && engine::calc::dateOfDay(result.v, entry.date)) {
    entry.type = CT_DATE;
  } else if (result.type == CT_NUMBER) {
    entry.type = CT_NUMBER;
    entry.number = result.v;
  }
  return ST_OK;
}

void cClearFuncs(CALCCTX& calc) {
  for (CALCFUNCSTATE& state : calc.funcs) state = CALCFUNCSTATE();
}

bool cFldInExpression(uint16_t fno, const CALCEXPR& expression) {
  return expression.root && usesField(*expression.root, fno);
}

bool cFldInExpression(const CDBHeader& header, uint16_t fno, uint16_t computedFno) {
  for (uint16_t n = 1; n <= header.FieldCount(); ++n) {
    if (computedFno != 0 && n != computedFno) continue;
    const FLDDEF& f = *header.Field(n);
    const auto* info = std::get_if<CALCINFO>(&f.typeInfo);
    if (f.Gone() || !info || (f.type != FT_COMP_NUMBER && f.type != FT_COMP_DATE)) continue;
    HeaderFields fields(header, true);
    engine::calc::ParseError ignored;  // a formula that does not parse uses nothing
    const auto parsed = engine::calc::parseFormula(info->formula, fields, CP_COMPUTED_FIELD, ignored);
    if (parsed && cFldInExpression(fno, *parsed)) return true;
  }
  return false;
}
