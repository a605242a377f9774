// Engine queries (internal): word trees. A part of a statement made only of
// words, phrases and truncated words over word-indexed fields, with AND, OR
// and NOT between them (and, at the top, the clauses such parts fill), is
// one word-index query (store::WordQuery): the word index holds a row per
// record, so the store evaluates the whole part inside its index and returns just the records
// that match, where looking each term up alone would bring every record of
// every term to be intersected and united here.
//
// The expression means exactly what the evaluator's own lookups and set
// operations would give: a term in several fields is an OR of its phrase in
// each (or, when the whole expression must hold in one field, an OR of the
// whole expression in each field); a phrase of stop words only finds
// nothing, and drops out of the expression as an empty set would. A
// proximity of two words or phrases is a near node of the expression: where
// the back end answers proximities by the engine's own rule
// (store::wordNearIsExact: order, distance, one entry, no overlap), under
// AND, OR and NOT alike. Where it does not, the near node offers every
// record where they stand close enough (and some where they stand in
// different entries or the wrong order), the evaluator checks in the
// offered records' entries what the term-by-term path checks, and a
// proximity is taken in only where the expression narrows (under AND, on
// the left of NOT, at the top). What the word index cannot answer alone
// stays with the evaluator: proximity elsewhere on such a back end,
// accents that must agree, "*" alone, "!" before a term (every record but), comparisons,
// ranges, saved sets, and fields without a word index (or an exact term in
// a field that has a term index).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/query.h"
#include "engine/src/query/word_match.h"

class CDBHeader;

namespace engine {
class Indexer;
}

namespace engine::query {

// How the connector or operator token joins two sets of records.
enum class SetOp { And, Or, Not };
SetOp setOpOf(uint16_t token);

// A proximity taken into an expression as NEAR: the records the
// expression finds must also have the two phrases that close in one entry
// of one of the fields.
struct NearCheck {
  std::vector<uint16_t> fields;
  Phrase a, b;
  uint16_t distance = 0;
  bool ordered = false;
};

// The word-index query of a part; none matches no record.
struct WordExpression {
  store::WordQueryPtr query;
  std::vector<NearCheck> checks;
  bool Nothing() const { return !query; }
};

class WordTrees {
 public:
  WordTrees(CDBHeader& header, Indexer& indexer, bool inclusive) : header_(header), indexer_(indexer), inclusive_(inclusive) {}

  // The expression of a term sub-tree over `fields` (`exact`: under "="),
  // when it is a word tree.
  std::optional<WordExpression> OfTerms(const QTERM& n, const std::vector<uint16_t>& fields, bool exact);
  // The expression of a statement (a clause, or clauses joined by "and",
  // "or" and "not"), when every clause is a word tree.
  std::optional<WordExpression> OfStatement(const STATEMENT& s);

 private:
  std::optional<WordExpression> Leaf(const QTERM& n, const std::vector<uint16_t>& fields, bool exact);
  std::optional<WordExpression> Near(const QTERM& n, const std::vector<uint16_t>& fields);
  // Whether a field's word index answers a word term (or, `exact`, an
  // exact one) alone.
  bool Answers(uint16_t fno, bool exact) const;

  CDBHeader& header_;
  Indexer& indexer_;
  bool inclusive_;
};

}  // namespace engine::query
