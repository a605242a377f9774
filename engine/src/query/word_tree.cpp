// Engine queries: word trees, parts of statements that the word index
// answers as one word-index query (word_tree.h).
#include "engine/src/query/word_tree.h"

#include "engine/header.h"
#include "engine/src/database_state.h"
#include "engine/src/index/indexer.h"
#include "engine/src/query/word_match.h"

namespace engine::query {

namespace {

// Nothing when a proximity's check would not hold the answer to what the
// word index finds: a part with a check is kept only where the expression
// narrows it (AND, the left of NOT).
std::optional<WordExpression> join(SetOp op, const WordExpression& a, const WordExpression& b) {
  // An empty set joins as sets do: AND or NOT with it before is empty,
  // OR with it and NOT with it after leave the other.
  const auto both = [&](store::WordQuery::Op word) {
    WordExpression out{store::wordJoin(word, a.query, b.query), a.checks};
    out.checks.insert(out.checks.end(), b.checks.begin(), b.checks.end());
    return out;
  };
  switch (op) {
    case SetOp::And:
      if (a.Nothing() || b.Nothing()) return WordExpression{};
      return both(store::WordQuery::Op::And);
    case SetOp::Or:
      if (a.Nothing()) return b;
      if (b.Nothing()) return a;
      if (!a.checks.empty() || !b.checks.empty()) return std::nullopt;
      return both(store::WordQuery::Op::Or);
    case SetOp::Not:
      if (a.Nothing() || b.Nothing()) return a;
      if (!b.checks.empty()) return std::nullopt;
      return both(store::WordQuery::Op::Not);
  }
  return WordExpression{};
}

bool termLike(const QTERM& n) { return n.kind == QK_TERM || n.kind == QK_TRUNCATED || n.kind == QK_SEQUENCE; }

}  // namespace

SetOp setOpOf(uint16_t token) {
  switch (token) {
    case QT_OR:
    case QT_TERM_OR:
    case QT_TERM_OR_ALT:
      return SetOp::Or;
    case QT_NOT:
    case QT_TERM_NOT:
      return SetOp::Not;
    default:
      return SetOp::And;
  }
}

bool WordTrees::Answers(uint16_t fno, bool exact) const {
  const FLDDEF* f = header_.Field(fno);
  if (!f || f->Gone() || !(f->indexFlags & IF_WORD)) return false;
  return !exact || !(f->indexFlags & IF_TERM);  // an exact term goes to the term index when there is one
}

std::optional<WordExpression> WordTrees::Leaf(const QTERM& n, const std::vector<uint16_t>& fields, bool exact) {
  const Phrase p = phraseOf(n);
  if (p.truncated && p.text.empty()) return std::nullopt;  // "*" alone: any entry
  WordExpression out;
  for (uint16_t fno : fields) {
    if (!Answers(fno, exact)) return std::nullopt;
    if (indexer_.TokensOf(fno, p.text, false).empty()) continue;  // only stop words: nothing is indexed
    out = *join(SetOp::Or, out, {wordPhrase(fno, p), {}});
  }
  return out;
}

std::optional<WordExpression> WordTrees::Near(const QTERM& n, const std::vector<uint16_t>& fields) {
  if (!n.left || !n.right || !termLike(*n.left) || !termLike(*n.right)) return std::nullopt;  // the evaluator says why
  NearCheck check{{}, phraseOf(*n.left), phraseOf(*n.right), n.distance, n.op == QT_WITHIN};
  if ((check.a.truncated && check.a.text.empty()) || (check.b.truncated && check.b.text.empty())) return std::nullopt;
  // A back end that answers the proximity itself makes it a part like any
  // other; else its NEAR offers records that the entries then decide.
  const bool exact = store::wordNearIsExact(*header_.Database().State().db);
  const uint16_t most = check.distance ? check.distance : 1;
  WordExpression out;
  for (uint16_t fno : fields) {
    if (!Answers(fno, false)) return std::nullopt;
    // A phrase of stop words only is near nothing.
    if (indexer_.TokensOf(fno, check.a.text, false).empty() || indexer_.TokensOf(fno, check.b.text, false).empty())
      continue;
    const store::WordQueryPtr near =
        exact ? store::wordNearExact(fno, wordPhrase(fno, check.a), wordPhrase(fno, check.b), most, check.ordered)
              : wordNear(fno, check.a, check.b, most);
    out = *join(SetOp::Or, out, {near, {}});
    check.fields.push_back(fno);
  }
  if (!out.Nothing() && !exact) out.checks.push_back(std::move(check));
  return out;
}

std::optional<WordExpression> WordTrees::OfTerms(const QTERM& n, const std::vector<uint16_t>& fields, bool exact) {
  exact = exact || (n.flags & QTF_EQUALS);
  switch (n.kind) {
    case QK_TERM:
    case QK_TRUNCATED:
    case QK_SEQUENCE:
      return Leaf(n, fields, exact);
    case QK_PROXIMITY:
      return Near(n, fields);
    case QK_BINARY: {
      if (!n.left || !n.right) return std::nullopt;
      const auto a = OfTerms(*n.left, fields, exact);
      const auto b = a ? OfTerms(*n.right, fields, exact) : std::nullopt;
      if (!b) return std::nullopt;
      return join(setOpOf(n.op), *a, *b);
    }
    case QK_LIST: {
      std::optional<WordExpression> out;
      for (const auto& m : n.members) {
        const auto next = OfTerms(*m, fields, exact);
        if (!next) return std::nullopt;
        out = out ? join(setOpOf(m->precedingToken), *out, *next) : *next;
        if (!out) return std::nullopt;
      }
      return out;
    }
    case QK_UNARY:
      if (!n.left) return std::nullopt;
      if (n.op == QT_CONTAINS) return OfTerms(*n.left, fields, false);
      if (n.op == QT_EQUAL) return OfTerms(*n.left, fields, true);
      return std::nullopt;  // "!" alone, comparisons
    default:
      return std::nullopt;  // ranges, saved sets
  }
}

std::optional<WordExpression> WordTrees::OfStatement(const STATEMENT& s) {
  switch (s.kind) {
    case SK_FIELD_CLAUSE: {
      if (!s.terms || s.fields.empty()) return std::nullopt;
      std::vector<uint16_t> fields;
      for (const QFIELD& f : s.fields) {
        if (f.linkFieldNo) return std::nullopt;  // the evaluator says why not
        fields.push_back(f.fieldNo);
      }
      if (inclusive_ || fields.size() == 1) return OfTerms(*s.terms, fields, false);
      // The whole expression must hold in one of the fields.
      WordExpression out;
      for (uint16_t fno : fields) {
        const auto one = OfTerms(*s.terms, {fno}, false);
        if (!one) return std::nullopt;
        const auto joined = join(SetOp::Or, out, *one);
        if (!joined) return std::nullopt;
        out = *joined;
      }
      return out;
    }
    case SK_PAIR: {
      if (!s.left || !s.right) return std::nullopt;
      const auto a = OfStatement(*s.left);
      const auto b = a ? OfStatement(*s.right) : std::nullopt;
      if (!b) return std::nullopt;
      return join(setOpOf(s.token), *a, *b);
    }
    case SK_LIST: {
      std::optional<WordExpression> out;
      for (const auto& m : s.members) {
        const auto next = OfStatement(*m);
        if (!next) return std::nullopt;
        out = out ? join(setOpOf(m->token), *out, *next) : *next;
        if (!out) return std::nullopt;
      }
      return out;
    }
    default:
      return std::nullopt;  // every record, deferred updates, saved sets
  }
}

}  // namespace engine::query
