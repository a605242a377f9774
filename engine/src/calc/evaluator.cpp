// Engine formulas: evaluating a formula's tree on one record.
#include "engine/src/calc/evaluator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/src/calc/days.h"

namespace engine::calc {

namespace {

Value number(double v) { return std::isfinite(v) ? Value{CT_NUMBER, v} : Value{}; }

// A day number as a date, empty outside the years a date may have.
Value date(double day) {
  VDATE d;
  return dateOfDay(day, d) ? Value{CT_DATE, std::trunc(day)} : Value{};
}

// Half away from zero at `decimals` places (-15 to 15). The nudge of one
// part in 10^12 takes a half that binary cannot hold exactly (1.005 is
// 1.00499999...) for the half the user wrote.
double roundTo(double x, double decimals) {
  const double places = std::clamp(std::trunc(decimals), -15.0, 15.0);
  const double scale = std::pow(10.0, places);
  const double scaled = x * scale;
  if (!std::isfinite(scaled) || std::abs(scaled) >= 0x1p53) return x;  // no fraction left to round at that place
  return std::round(scaled + std::copysign(std::abs(scaled) * 1e-12, scaled)) / scale;
}

// An operator on two values that are not empty; the parser has checked
// their types. A date and a number: the number's whole days.
Value arithmetic(Op op, const Value& a, const Value& b) {
  const bool aDate = a.type == CT_DATE;
  const bool bDate = b.type == CT_DATE;
  switch (op) {
    case Op::Negate: return number(-a.v);
    case Op::Add:
      if (aDate) return date(a.v + std::trunc(b.v));
      if (bDate) return date(b.v + std::trunc(a.v));
      return number(a.v + b.v);
    case Op::Subtract:
      if (aDate && !bDate) return date(a.v - std::trunc(b.v));
      return number(a.v - b.v);  // numbers, or days between two dates
    case Op::Multiply: return number(a.v * b.v);
    case Op::Divide: return b.v == 0 ? Value{} : number(a.v / b.v);
    default: return Value{};
  }
}

// A date's part (YEAR, MONTH, DAY).
Value datePart(Fn fn, const Value& day) {
  VDATE d;
  if (!dateOfDay(day.v, d)) return Value{};
  return number(fn == Fn::Year ? d.year : fn == Fn::Month ? d.month : d.day);
}

// Whether `v` is a whole number from `low` to `high`: checked before any
// conversion to a narrower type, which is undefined outside its range.
bool wholeIn(double v, double low, double high) { return v == std::trunc(v) && v >= low && v <= high; }

// DATE(year, month, day): whole numbers naming a day that exists.
Value makeDate(const std::vector<Value>& a) {
  if (!wholeIn(a[0].v, 0, 9999) || !wholeIn(a[1].v, 0, 12) || !wholeIn(a[2].v, 0, 31)) return Value{};
  double day = 0;
  const VDATE d{static_cast<uint16_t>(a[0].v), static_cast<uint8_t>(a[1].v), static_cast<uint8_t>(a[2].v)};
  if (!dayNumber(d, day)) return Value{};
  return Value{CT_DATE, day};
}

// A running function takes the record's value (an empty one only counts
// as a record) and gives what it holds so far; nothing taken is empty,
// except for COUNT.
Value running(Fn fn, const std::vector<Value>& a, CALCFUNCSTATE& s, uint8_t type) {
  ++s.records;
  if (!a.empty() && !a[0].Empty()) {
    const double v = a[0].v;
    s.low = s.count == 0 ? v : std::min(s.low, v);
    s.high = s.count == 0 ? v : std::max(s.high, v);
    s.total += v;
    ++s.count;
  }
  if (fn == Fn::Count) return number(a.empty() ? s.records : s.count);
  if (s.count == 0) return Value{};
  switch (fn) {
    case Fn::Sum: return number(s.total);
    case Fn::Avg: return number(s.total / s.count);
    case Fn::Min: return Value{type, s.low};
    default: return Value{type, s.high};
  }
}

class Evaluator {
 public:
  Evaluator(FieldSource& source, CALCCTX& calc, double today) : source_(source), calc_(calc), today_(today) {}

  bool Eval(const Node& node, Value& out) {
    // Every argument first: a running function further on must take the
    // record even when an operand before it is empty.
    std::vector<Value> args(node.args.size());
    for (size_t i = 0; i < node.args.size(); ++i)
      if (!Eval(*node.args[i], args[i])) return false;
    out = Value{};
    switch (node.op) {
      case Op::Number: out = number(node.number); return true;
      case Op::Field: return source_.Read(node.field, node.type, out);
      case Op::Call: out = Call(node, args); return true;
      default: break;
    }
    if (std::none_of(args.begin(), args.end(), [](const Value& v) { return v.Empty(); }))
      out = arithmetic(node.op, args[0], args.size() > 1 ? args[1] : Value{});
    return true;
  }

 private:
  Value Call(const Node& node, const std::vector<Value>& a) {
    const Fn fn = node.function->fn;
    if (node.function->running) {
      if (calc_.funcs.size() <= node.slot) calc_.funcs.resize(node.slot + 1);
      return running(fn, a, calc_.funcs[node.slot], node.type);
    }
    if (fn == Fn::Today) return date(today_);
    if (std::any_of(a.begin(), a.end(), [](const Value& v) { return v.Empty(); })) return Value{};
    switch (fn) {
      case Fn::Date: return makeDate(a);
      case Fn::Year:
      case Fn::Month:
      case Fn::Day: return datePart(fn, a[0]);
      case Fn::Round: return number(roundTo(a[0].v, a.size() > 1 ? a[1].v : 0));
      case Fn::Abs: return number(std::abs(a[0].v));
      default: return Value{};
    }
  }

  FieldSource& source_;
  CALCCTX& calc_;
  double today_;
};

}  // namespace

bool evaluate(const CALCEXPR& expression, FieldSource& source, CALCCTX& calc, double today, Value& out) {
  out = Value{};
  if (!expression.root) return true;
  return Evaluator(source, calc, today).Eval(*expression.root, out);
}

}  // namespace engine::calc
