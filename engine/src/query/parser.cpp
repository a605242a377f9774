// Engine queries (internal): the parser from query text to a STATEMENT.
//
// Recursive descent over the grammar of engine/README.md. Clause level:
// an optional lead or all word, clauses joined by connector words (or set
// side by side before a parenthesis). Term level, from the loosest: "/",
// then "&" and "!", then proximity, then prefixes ("!", relations, "="),
// then terms, word sequences, ranges, set references and parentheses.
#include "engine/src/query/parser.h"

#include <utility>
#include <vector>

#include "engine/src/query/limits.h"

namespace engine::query {

namespace {

constexpr int kMaxDepth = 100;      // nesting of parentheses and prefixes
constexpr size_t kMaxNameWords = 16; // a field name has at most 30 characters

struct Span {
  size_t from;
  size_t to;
};

// Counts the nesting of the recursive calls so that no text can exhaust
// the stack.
class DepthGuard {
 public:
  DepthGuard(int& depth, const Lexer& lex) : depth_(depth) {
    if (++depth_ > kMaxDepth) lex.Fail(QE_TOO_DEEP, lex.Pos());
  }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

std::unique_ptr<QTERM> makeNode(uint8_t kind, uint16_t op, size_t position) {
  auto node = std::make_unique<QTERM>();
  node->kind = kind;
  node->op = op;
  node->position = static_cast<uint32_t>(position);
  return node;
}

// Operands joined by operators of one level: a binary node for two, a list
// (each member after its operator) for more.
std::unique_ptr<QTERM> chain(std::unique_ptr<QTERM> first,
                             std::vector<std::pair<uint16_t, std::unique_ptr<QTERM>>> rest) {
  if (rest.empty()) return first;
  if (rest.size() == 1) {
    auto node = makeNode(QK_BINARY, rest[0].first, first->position);
    node->left = std::move(first);
    node->right = std::move(rest[0].second);
    return node;
  }
  auto list = makeNode(QK_LIST, QT_NONE, first->position);
  list->members.push_back(std::move(first));
  for (auto& [op, member] : rest) {
    member->precedingToken = op;
    list->members.push_back(std::move(member));
  }
  return list;
}

class Parser {
 public:
  Parser(std::string_view text, const KeywordTable& keywords, FieldResolver& fields, int mode)
      : lex_(text, keywords), keywords_(keywords), fields_(fields), mode_(mode) {}

  std::unique_ptr<STATEMENT> Query();

 private:
  void SkipWord() { lex_.Seek(lex_.TermWordEnd(lex_.Pos())); }
  bool Lenient() const { return mode_ == QP_SET_REFS; }

  std::unique_ptr<STATEMENT> Clause(uint16_t token);
  std::unique_ptr<STATEMENT> SetsClause(uint16_t token, size_t start);
  std::unique_ptr<STATEMENT> FieldClause(uint16_t token, size_t start);
  QFIELD FieldName();
  void LinkPart(QFIELD& field);
  std::vector<Span> NameWords(size_t from) const;
  std::string Joined(const std::vector<Span>& words, size_t count) const {
    return lex_.Slice(words.front().from, words[count - 1].to);
  }

  std::unique_ptr<QTERM> OrExpr(bool sets);
  std::unique_ptr<QTERM> AndExpr(bool sets);
  std::unique_ptr<QTERM> ProximityExpr(bool sets);
  std::unique_ptr<QTERM> Prefixed(bool sets);
  std::unique_ptr<QTERM> Relation();
  std::unique_ptr<QTERM> Primary(bool sets);
  std::unique_ptr<QTERM> WordsOrRange();
  std::unique_ptr<QTERM> Sequence();
  bool StartsPrimaryTerm(size_t at) const;
  // Fails where a term should start: missing at the end or before ")".
  [[noreturn]] void MissingTerm(size_t at) const {
    if (lex_.At(at) == ')') lex_.Fail(QE_MISSING_TERM, at);
    lex_.FailAt(at);
  }

  Lexer lex_;
  const KeywordTable& keywords_;
  FieldResolver& fields_;
  int mode_;
  int depth_ = 0;
};

std::unique_ptr<STATEMENT> Parser::Query() {
  lex_.SkipBlanks();
  if (lex_.AtEnd()) lex_.Fail(QE_EMPTY, 0);
  std::vector<std::unique_ptr<STATEMENT>> items;
  const size_t start = lex_.Pos();
  switch (lex_.KeywordAt(start)) {
    case Keyword::Deferred: {
      SkipWord();
      lex_.SkipBlanks();
      if (!lex_.AtEnd()) lex_.FailAt(lex_.Pos());
      auto node = std::make_unique<STATEMENT>();
      node->kind = SK_DEFERRED;
      node->position = static_cast<uint32_t>(start);
      return node;
    }
    case Keyword::All: {
      SkipWord();
      auto node = std::make_unique<STATEMENT>();
      node->kind = SK_ALL_RECORDS;
      node->position = static_cast<uint32_t>(start);
      items.push_back(std::move(node));
      break;
    }
    case Keyword::Lead:
      SkipWord();
      items.push_back(Clause(QT_LEAD));
      break;
    default:
      items.push_back(Clause(QT_NONE));
      break;
  }
  for (;;) {
    lex_.SkipBlanks();
    if (lex_.AtEnd()) break;
    uint16_t token = QT_NONE;
    switch (lex_.KeywordAt(lex_.Pos())) {
      case Keyword::And:
        token = QT_AND;
        break;
      case Keyword::Or:
        token = QT_OR;
        break;
      case Keyword::Not:
        token = QT_NOT;
        break;
      default:
        // Clauses side by side: only before a parenthesis.
        if (lex_.Peek() != '(') lex_.FailAt(lex_.Pos());
        break;
    }
    if (token != QT_NONE) SkipWord();
    items.push_back(Clause(token));
  }
  if (items.size() == 1) return std::move(items.front());
  auto node = std::make_unique<STATEMENT>();
  node->position = items.front()->position;
  if (items.size() == 2) {
    node->kind = SK_PAIR;
    node->token = items[1]->token;
    node->left = std::move(items[0]);
    node->right = std::move(items[1]);
  } else {
    node->kind = SK_LIST;
    node->members = std::move(items);
  }
  return node;
}

std::unique_ptr<STATEMENT> Parser::Clause(uint16_t token) {
  lex_.SkipBlanks();
  const size_t start = lex_.Pos();
  const char32_t c = lex_.Peek();
  if (c == '{' || c == '!') return SetsClause(token, start);
  if (c != '(') return FieldClause(token, start);
  // A parenthesis: a sets expression ("({A} / {B}) & {C}" too), else a
  // field clause in parentheses.
  const char32_t first = lex_.At(lex_.AfterBlanks(start + 1));
  if (first == '{' || first == '(' || first == '!') return SetsClause(token, start);
  lex_.Seek(start + 1);
  auto clause = FieldClause(token, start);
  lex_.SkipBlanks();
  if (lex_.Peek() != ')') {
    if (lex_.AtEnd()) lex_.Fail(QE_UNCLOSED_PAREN, start);
    lex_.FailAt(lex_.Pos());
  }
  lex_.Seek(lex_.Pos() + 1);
  clause->parenthesised = true;
  return clause;
}

std::unique_ptr<STATEMENT> Parser::SetsClause(uint16_t token, size_t start) {
  lex_.Seek(start);
  auto clause = std::make_unique<STATEMENT>();
  clause->kind = SK_SETS_CLAUSE;
  clause->token = token;
  clause->position = static_cast<uint32_t>(start);
  clause->terms = OrExpr(true);
  // Parentheses around the whole expression are the clause's own.
  if (clause->terms->flags & QTF_PARENS) {
    clause->terms->flags &= static_cast<uint8_t>(~QTF_PARENS);
    clause->parenthesised = true;
  }
  return clause;
}

std::unique_ptr<STATEMENT> Parser::FieldClause(uint16_t token, size_t start) {
  auto clause = std::make_unique<STATEMENT>();
  clause->kind = SK_FIELD_CLAUSE;
  clause->token = token;
  clause->position = static_cast<uint32_t>(start);
  for (;;) {
    clause->fields.push_back(FieldName());
    const size_t after = lex_.AfterBlanks(lex_.Pos());
    if (lex_.At(after) != '/') break;
    lex_.Seek(after + 1);
  }
  // The relation word between the fields and the terms is the default
  // relation (word search): it leaves no node.
  lex_.SkipBlanks();
  if (lex_.KeywordAt(lex_.Pos()) == Keyword::Relation) SkipWord();
  clause->terms = OrExpr(false);
  return clause;
}

// The words that may make a field name from `from`: runs of name
// characters separated by blanks, up to a query word, a special character
// or an "@" right after a word.
std::vector<Span> Parser::NameWords(size_t from) const {
  std::vector<Span> words;
  size_t i = from;
  while (words.size() < kMaxNameWords) {
    const size_t end = lex_.NameWordEnd(i);
    if (end == i) break;
    std::u32string word;
    for (size_t j = i; j < end; ++j) word.push_back(lex_.At(j));
    if (keywords_.Find(word) != Keyword::None) break;
    words.push_back({i, end});
    if (lex_.At(end) == '@') break;
    i = lex_.AfterBlanks(end);
  }
  return words;
}

QFIELD Parser::FieldName() {
  lex_.SkipBlanks();
  const size_t start = lex_.Pos();
  QFIELD field;
  field.position = static_cast<uint32_t>(start);
  if (lex_.Peek() == '\'') {
    field.name = lex_.ReadApostropheName();
    if (lex_.Peek() == '@') {
      lex_.Seek(lex_.Pos() + 1);
      LinkPart(field);
      return field;
    }
    field.fieldNo = fields_.Field(field.name);
    if (!field.fieldNo && !Lenient()) lex_.Fail(QE_UNKNOWN_FIELD, start, field.name);
    return field;
  }
  const std::vector<Span> words = NameWords(start);
  if (words.empty()) {
    if (lex_.KeywordAt(start) != Keyword::None) lex_.FailAt(start);
    lex_.Fail(QE_MISSING_FIELD, start);
  }
  if (lex_.At(words.back().to) == '@') {
    // Every word before the "@" names the field of the linked textbase.
    field.name = Joined(words, words.size());
    lex_.Seek(words.back().to + 1);
    LinkPart(field);
    return field;
  }
  // The longest run of words that names a field.
  for (size_t n = words.size(); n > 0; --n) {
    const std::string name = Joined(words, n);
    if (const uint16_t fno = fields_.Field(name)) {
      field.name = name;
      field.fieldNo = fno;
      lex_.Seek(words[n - 1].to);
      return field;
    }
  }
  // No run of words names a field: the first word is the one named as
  // unknown (the words after it are most likely terms, as in
  // "find Priority optional" once Priority has gone).
  if (!Lenient()) lex_.Fail(QE_UNKNOWN_FIELD, start, Joined(words, 1));
  field.name = Joined(words, words.size());
  lex_.Seek(words.back().to);
  return field;
}

// After "@": the link field of the open textbase, then the field's number
// in the textbase it leads to.
void Parser::LinkPart(QFIELD& field) {
  const size_t start = lex_.Pos();
  if (lex_.Peek() == '\'') {
    field.linkName = lex_.ReadApostropheName();
    field.linkFieldNo = fields_.Field(field.linkName);
  } else {
    const std::vector<Span> words = NameWords(start);
    if (words.empty()) lex_.Fail(QE_MISSING_FIELD, start);
    // The longest run of words naming a link field; failing that, the
    // longest naming any field (refused below as no link field).
    size_t best = 0;
    for (size_t n = words.size(); n > 0; --n) {
      const uint16_t fno = fields_.Field(Joined(words, n));
      if (fno && (!best || fields_.IsLinkField(fno))) best = n;
      if (fno && fields_.IsLinkField(fno)) break;
    }
    const size_t taken = best ? best : words.size();
    field.linkName = Joined(words, taken);
    field.linkFieldNo = best ? fields_.Field(field.linkName) : 0;
    lex_.Seek(words[taken - 1].to);
  }
  if (!field.linkFieldNo) {
    if (!Lenient()) lex_.Fail(QE_UNKNOWN_FIELD, start, field.linkName);
    return;
  }
  if (!fields_.IsLinkField(field.linkFieldNo)) {
    if (!Lenient()) lex_.Fail(QE_NOT_LINK, start, field.linkName);
    field.linkFieldNo = 0;
    return;
  }
  field.fieldNo = fields_.LinkedField(field.linkFieldNo, field.name);
  if (!field.fieldNo && !Lenient()) lex_.Fail(QE_NOT_LINKED_FIELD, field.position, field.name);
}

std::unique_ptr<QTERM> Parser::OrExpr(bool sets) {
  auto first = AndExpr(sets);
  std::vector<std::pair<uint16_t, std::unique_ptr<QTERM>>> rest;
  for (;;) {
    const size_t after = lex_.AfterBlanks(lex_.Pos());
    if (lex_.At(after) != '/') break;
    lex_.Seek(after + 1);
    rest.emplace_back(QT_TERM_OR, AndExpr(sets));
  }
  return chain(std::move(first), std::move(rest));
}

std::unique_ptr<QTERM> Parser::AndExpr(bool sets) {
  auto first = ProximityExpr(sets);
  std::vector<std::pair<uint16_t, std::unique_ptr<QTERM>>> rest;
  for (;;) {
    const size_t after = lex_.AfterBlanks(lex_.Pos());
    const char32_t c = lex_.At(after);
    const uint16_t op = c == '&' ? QT_TERM_AND : c == '!' ? QT_TERM_NOT : QT_NONE;
    if (op == QT_NONE) break;
    lex_.Seek(after + 1);
    rest.emplace_back(op, ProximityExpr(sets));
  }
  return chain(std::move(first), std::move(rest));
}

std::unique_ptr<QTERM> Parser::ProximityExpr(bool sets) {
  auto node = Prefixed(sets);
  while (!sets) {
    const size_t after = lex_.AfterBlanks(lex_.Pos());
    if (!lex_.ProximityOperatorAt(after)) break;
    lex_.Seek(after);
    auto prox = makeNode(QK_PROXIMITY, lex_.ReadProximity(), node->position);
    prox->distance = lex_.LastDistance();
    prox->left = std::move(node);
    prox->right = Prefixed(false);
    node = std::move(prox);
  }
  return node;
}

std::unique_ptr<QTERM> Parser::Prefixed(bool sets) {
  DepthGuard guard(depth_, lex_);
  lex_.SkipBlanks();
  if (lex_.Peek() != '!') return sets ? Primary(true) : Relation();
  auto node = makeNode(QK_UNARY, QT_TERM_NOT, lex_.Pos());
  lex_.Seek(lex_.Pos() + 1);
  node->left = Prefixed(sets);
  return node;
}

// A term with its relation: "<", "<=", ">", ">=", "#", the relation word,
// or "=" (exact: a flag on the term, a node before a parenthesis).
std::unique_ptr<QTERM> Parser::Relation() {
  lex_.SkipBlanks();
  const size_t start = lex_.Pos();
  const char32_t c = lex_.Peek();
  const bool orEqual = lex_.At(start + 1) == '=';
  uint16_t op = QT_NONE;
  size_t length = 1;
  if (c == '<') {
    op = orEqual ? QT_LESS_EQUAL : QT_LESS;
    length = orEqual ? 2 : 1;
  } else if (c == '>') {
    op = orEqual ? QT_GREATER_EQUAL : QT_GREATER;
    length = orEqual ? 2 : 1;
  } else if (c == '#') {
    op = QT_NOT_EQUAL;
  } else if (lex_.KeywordAt(start) == Keyword::Relation) {
    op = QT_CONTAINS;
    length = lex_.TermWordEnd(start) - start;
  } else if (c == '=') {
    lex_.Seek(start + 1);
    if (lex_.At(lex_.AfterBlanks(start + 1)) == '(') op = QT_EQUAL;
    else {
      auto term = Primary(false);
      term->flags |= QTF_EQUALS;
      term->position = static_cast<uint32_t>(start);
      return term;
    }
  }
  if (op == QT_NONE) return Primary(false);
  auto node = makeNode(QK_UNARY, op, start);
  lex_.Seek(start + length);
  node->left = Primary(false);
  return node;
}

bool Parser::StartsPrimaryTerm(size_t at) const {
  const char32_t c = lex_.At(at);
  if (c == '"' || c == '\'' || c == '*') return true;
  if (c == Lexer::kEnd || c == '=' || c == '<' || c == '>' || c == '#') return false;
  return lex_.TermWordEnd(at) > at && lex_.KeywordAt(at) == Keyword::None;
}

std::unique_ptr<QTERM> Parser::Primary(bool sets) {
  DepthGuard guard(depth_, lex_);
  lex_.SkipBlanks();
  const size_t start = lex_.Pos();
  const char32_t c = lex_.Peek();
  if (c == '(') {
    lex_.Seek(start + 1);
    auto node = OrExpr(sets);
    lex_.SkipBlanks();
    if (lex_.Peek() != ')') {
      if (lex_.AtEnd()) lex_.Fail(QE_UNCLOSED_PAREN, start);
      lex_.FailAt(lex_.Pos());
    }
    lex_.Seek(lex_.Pos() + 1);
    node->flags |= QTF_PARENS;
    node->position = static_cast<uint32_t>(start);
    return node;
  }
  if (c == '{') return lex_.ReadSetRef();
  if (sets) {
    if (lex_.AtEnd() || c == ')') lex_.Fail(QE_MISSING_SET_NAME, start);
    lex_.FailAt(start);
  }
  if (!StartsPrimaryTerm(start)) MissingTerm(start);
  return WordsOrRange();
}

// Terms side by side, or two of them joined by ":" (a range).
std::unique_ptr<QTERM> Parser::WordsOrRange() {
  auto node = Sequence();
  const size_t after = lex_.AfterBlanks(lex_.Pos());
  if (lex_.At(after) != ':') return node;
  const size_t bound = lex_.AfterBlanks(after + 1);
  if (!StartsPrimaryTerm(bound)) MissingTerm(bound);
  lex_.Seek(bound);
  auto range = makeNode(QK_RANGE, QT_RANGE, node->position);
  range->left = std::move(node);
  range->right = Sequence();
  return range;
}

std::unique_ptr<QTERM> Parser::Sequence() {
  auto first = lex_.ReadTerm();
  std::vector<std::unique_ptr<QTERM>> members;
  for (;;) {
    const size_t after = lex_.AfterBlanks(lex_.Pos());
    if (!lex_.StartsTerm(after)) break;
    lex_.Seek(after);
    members.push_back(lex_.ReadTerm());
  }
  if (members.empty()) return first;
  auto sequence = makeNode(QK_SEQUENCE, QT_SEQUENCE, first->position);
  sequence->members.push_back(std::move(first));
  for (auto& m : members) sequence->members.push_back(std::move(m));
  return sequence;
}

}  // namespace

std::unique_ptr<STATEMENT> parseQuery(std::string_view text, const KeywordTable& keywords, FieldResolver& fields,
                                      int mode, ParseError& error) {
  try {
    checkQueryText(text);
    Parser parser(text, keywords, fields, mode);
    auto statement = parser.Query();
    checkQuerySize(*statement);
    return statement;
  } catch (const QueryFailure& failure) {
    error = failure.error;
    return nullptr;
  }
}

}  // namespace engine::query
