// Engine formulas: the parser from formula text to a typed tree.
//
// Recursive descent over the characters of the text (positions count
// characters). Each node gets its type as it is built, so a formula that
// mixes dates and numbers wrongly is refused where it is written, never
// when a record happens to be evaluated.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/src/calc/expression.h"
#include "engine/src/utf8.h"

namespace engine::calc {

namespace {

constexpr char32_t kEnd = 0x110000;  // past the text

bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0; }
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool isLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isWordChar(char32_t c) { return isLetter(c) || isDigit(c) || c == '_' || c == '.'; }

// Thrown inside the parser only; parseFormula turns it into a ParseError.
struct Failure {
  ParseError error;
};

class Parser {
 public:
  Parser(std::string_view text, FieldNames& fields, int mode) : fields_(fields), mode_(mode) {
    for (size_t at = 0; at < text.size();) {
      starts_.push_back(at);
      chars_.push_back(utf8Next(text, at));
    }
    starts_.push_back(text.size());
    text_ = text;
  }

  std::unique_ptr<CALCEXPR> Formula() {
    SkipBlanks();
    if (AtEnd()) Fail(CE_EMPTY, pos_);
    auto expression = std::make_unique<CALCEXPR>();
    expression->root = Sum();
    SkipBlanks();
    if (!AtEnd()) Fail(CE_UNEXPECTED, pos_, WordAt(pos_));
    expression->runningCount = slots_;
    return expression;
  }

 private:
  // --- Characters ---------------------------------------------------------------
  bool AtEnd() const { return pos_ >= chars_.size(); }
  char32_t At(size_t i) const { return i < chars_.size() ? chars_[i] : kEnd; }
  char32_t Peek() const { return At(pos_); }
  void SkipBlanks() {
    while (isBlank(Peek())) ++pos_;
  }
  std::string Slice(size_t from, size_t to) const { return std::string(text_.substr(starts_[from], starts_[to] - starts_[from])); }
  // The word or sign at `from`, for a message.
  std::string WordAt(size_t from) const {
    size_t to = from;
    while (isWordChar(At(to))) ++to;
    return Slice(from, std::max(to, std::min(from + 1, chars_.size())));
  }

  [[noreturn]] static void Fail(uint16_t id, size_t position, std::string text = {}) {
    throw Failure{ParseError{id, static_cast<uint32_t>(position), std::move(text)}};
  }

  // --- Nodes --------------------------------------------------------------------
  static std::unique_ptr<Node> Make(Op op, uint8_t type, size_t position) {
    auto node = std::make_unique<Node>();
    node->op = op;
    node->type = type;
    node->position = static_cast<uint32_t>(position);
    return node;
  }
  static void Adopt(Node& parent, std::unique_ptr<Node> child) {
    parent.height = std::max<uint16_t>(parent.height, static_cast<uint16_t>(child->height + 1));
    parent.args.push_back(std::move(child));
    if (parent.height > kMaxDepth) Fail(CE_TOO_DEEP, parent.position);
  }

  // The type an operator gives its operands' types; CT_NONE when they do
  // not fit: date + days and days + date are dates, date - date is days.
  static uint8_t OperatorType(Op op, uint8_t left, uint8_t right) {
    const bool leftDate = left == CT_DATE;
    const bool rightDate = right == CT_DATE;
    switch (op) {
      case Op::Add: return leftDate && rightDate ? CT_NONE : (leftDate || rightDate ? CT_DATE : CT_NUMBER);
      case Op::Subtract: return rightDate ? uint8_t{leftDate ? CT_NUMBER : CT_NONE} : left;
      default: return leftDate || rightDate ? CT_NONE : CT_NUMBER;
    }
  }

  std::unique_ptr<Node> Binary(Op op, size_t at, std::unique_ptr<Node> left, std::unique_ptr<Node> right) {
    const uint8_t type = OperatorType(op, left->type, right->type);
    if (type == CT_NONE) Fail(CE_TYPE, at, Slice(at, at + 1));
    if (std::max(left->height, right->height) >= kMaxDepth) Fail(CE_TOO_DEEP, at);
    auto node = Make(op, type, left->position);
    Adopt(*node, std::move(left));
    Adopt(*node, std::move(right));
    return node;
  }

  // --- Grammar ------------------------------------------------------------------
  // sum := product (('+' | '-') product)*
  std::unique_ptr<Node> Sum() {
    auto left = Product();
    for (;;) {
      SkipBlanks();
      const char32_t c = Peek();
      if (c != '+' && c != '-') return left;
      const size_t at = pos_++;
      left = Binary(c == '+' ? Op::Add : Op::Subtract, at, std::move(left), Product());
    }
  }

  // product := unary (('*' | '/') unary)*
  std::unique_ptr<Node> Product() {
    auto left = Unary();
    for (;;) {
      SkipBlanks();
      const char32_t c = Peek();
      if (c != '*' && c != '/') return left;
      const size_t at = pos_++;
      left = Binary(c == '*' ? Op::Multiply : Op::Divide, at, std::move(left), Unary());
    }
  }

  // unary := ('-' | '+') unary | primary. Every level of nesting passes
  // here, so the depth of the parser's own calls is bounded here too.
  std::unique_ptr<Node> Unary() {
    SkipBlanks();
    if (++nesting_ > kMaxDepth) Fail(CE_TOO_DEEP, pos_);
    std::unique_ptr<Node> node;
    const size_t at = pos_;
    if (Peek() == '-' || Peek() == '+') {
      const bool negate = Peek() == '-';
      ++pos_;
      node = Unary();
      if (negate) {
        if (node->type != CT_NUMBER) Fail(CE_TYPE, at, Slice(at, at + 1));
        auto parent = Make(Op::Negate, CT_NUMBER, at);
        Adopt(*parent, std::move(node));
        node = std::move(parent);
      }
    } else {
      node = Primary();
    }
    --nesting_;
    return node;
  }

  // primary := number | '[' name ']' | function | '(' sum ')'
  std::unique_ptr<Node> Primary() {
    const size_t at = pos_;
    const char32_t c = Peek();
    if (c == kEnd) Fail(CE_MISSING_VALUE, at);
    if (isDigit(c) || c == '.') return Number();
    if (c == '[') return FieldRef();
    if (isLetter(c)) return Call();
    if (c == '(') {
      ++pos_;
      auto inner = Sum();
      SkipBlanks();
      if (Peek() != ')') {
        if (AtEnd()) Fail(CE_UNCLOSED_PAREN, at);
        Fail(CE_UNEXPECTED, pos_, WordAt(pos_));
      }
      ++pos_;
      return inner;
    }
    if (c == ')' || c == '+' || c == '-' || c == '*' || c == '/' || c == ',' || c == ';') Fail(CE_MISSING_VALUE, at);
    Fail(CE_UNEXPECTED, at, WordAt(at));
  }

  // Digits with an optional decimal point; the point is always '.', so a
  // stored formula means the same in every locale.
  std::unique_ptr<Node> Number() {
    const size_t at = pos_;
    while (isWordChar(Peek())) ++pos_;
    const std::string written = Slice(at, pos_);
    double value = 0;
    const auto r = std::from_chars(written.data(), written.data() + written.size(), value, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != written.data() + written.size() || !std::isfinite(value))
      Fail(CE_BAD_NUMBER, at, written);
    auto node = Make(Op::Number, CT_NUMBER, at);
    node->number = value;
    return node;
  }

  // '[' name ']': the name without its outer blanks.
  std::unique_ptr<Node> FieldRef() {
    const size_t at = pos_++;
    size_t close = pos_;
    while (close < chars_.size() && chars_[close] != ']') ++close;
    if (close >= chars_.size()) Fail(CE_UNCLOSED_BRACKET, at);
    size_t from = pos_;
    size_t to = close;
    while (from < to && isBlank(At(from))) ++from;
    while (to > from && isBlank(At(to - 1))) --to;
    const std::string name = Slice(from, to);
    uint8_t type = CT_NUMBER;
    const uint16_t fno = name.empty() ? 0 : fields_.Field(name, type);
    if (fno == 0) Fail(CE_UNKNOWN_FIELD, at, name);
    pos_ = close + 1;
    auto node = Make(Op::Field, type == CT_DATE ? CT_DATE : CT_NUMBER, at);
    node->field = fno;
    return node;
  }

  // name ['(' [sum (',' sum)*] ')']: a function with no arguments may be
  // written without its parentheses ("TODAY").
  std::unique_ptr<Node> Call() {
    const size_t at = pos_;
    while (isLetter(Peek()) || isDigit(Peek()) || Peek() == '_') ++pos_;
    const std::string name = Slice(at, pos_);
    const FunctionDef* def = findFunction(name);
    if (!def) Fail(CE_UNKNOWN_FUNCTION, at, name);
    if (def->running && mode_ == CP_COMPUTED_FIELD) Fail(CE_RUNNING_IN_FIELD, at, std::string(def->name));
    auto node = Make(Op::Call, CT_NUMBER, at);
    node->function = def;
    SkipBlanks();
    if (Peek() == '(') {
      const size_t open = pos_++;
      SkipBlanks();
      if (Peek() != ')') {
        for (;;) {
          Adopt(*node, Sum());
          SkipBlanks();
          if (Peek() != ',' && Peek() != ';') break;
          ++pos_;
        }
      }
      if (Peek() != ')') {
        if (AtEnd()) Fail(CE_UNCLOSED_PAREN, open);
        Fail(CE_UNEXPECTED, pos_, WordAt(pos_));
      }
      ++pos_;
    }
    if (node->args.size() < def->minArgs || node->args.size() > def->maxArgs)
      Fail(CE_ARGUMENT_COUNT, at, std::string(def->name));
    node->type = CallType(*node);
    if (node->type == CT_NONE) Fail(CE_TYPE, at, std::string(def->name));
    if (def->running) node->slot = slots_++;
    return node;
  }

  // The type a function gives its arguments; CT_NONE when they do not fit.
  static uint8_t CallType(const Node& call) {
    auto all = [&](uint8_t type) {
      return std::all_of(call.args.begin(), call.args.end(), [&](const auto& a) { return a->type == type; });
    };
    switch (call.function->fn) {
      case Fn::Today: return CT_DATE;
      case Fn::Date: return all(CT_NUMBER) ? CT_DATE : CT_NONE;
      case Fn::Year:
      case Fn::Month:
      case Fn::Day: return all(CT_DATE) ? CT_NUMBER : CT_NONE;
      case Fn::Count: return CT_NUMBER;
      case Fn::Min:
      case Fn::Max: return call.args.front()->type;
      default: return all(CT_NUMBER) ? CT_NUMBER : CT_NONE;
    }
  }

  FieldNames& fields_;
  int mode_;
  std::string_view text_;
  std::u32string chars_;
  std::vector<size_t> starts_;  // byte offset of each character, and the end
  size_t pos_ = 0;
  int nesting_ = 0;
  uint16_t slots_ = 0;
};

constexpr FunctionDef kFunctions[] = {
    {"TODAY", Fn::Today, 0, 0, false}, {"DATE", Fn::Date, 3, 3, false},  {"YEAR", Fn::Year, 1, 1, false},
    {"MONTH", Fn::Month, 1, 1, false}, {"DAY", Fn::Day, 1, 1, false},    {"ROUND", Fn::Round, 1, 2, false},
    {"ABS", Fn::Abs, 1, 1, false},     {"SUM", Fn::Sum, 1, 1, true},     {"COUNT", Fn::Count, 0, 1, true},
    {"AVG", Fn::Avg, 1, 1, true},      {"MIN", Fn::Min, 1, 1, true},     {"MAX", Fn::Max, 1, 1, true},
};

}  // namespace

const FunctionDef* findFunction(std::string_view name) {
  for (const FunctionDef& def : kFunctions) {
    if (def.name.size() != name.size()) continue;
    if (std::equal(name.begin(), name.end(), def.name.begin(),
                   [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a) == b; }))
      return &def;
  }
  return nullptr;
}

std::unique_ptr<CALCEXPR> parseFormula(std::string_view text, FieldNames& fields, int mode, ParseError& error) {
  try {
    return Parser(text, fields, mode).Formula();
  } catch (const Failure& failure) {
    error = failure.error;
    return nullptr;
  }
}

}  // namespace engine::calc
