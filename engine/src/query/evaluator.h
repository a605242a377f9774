// Engine queries (internal): evaluating a statement tree into record
// numbers. A part made only of word terms is one word-index query
// (word_tree.h); every other term (a leaf of the tree) is looked up in the
// field's indexes, per field of its clause, and the results are merged as
// sorted record-number lists: "&" and side-by-side clauses intersect, "/"
// and "or" unite, "!" and "not" subtract, a "!" prefix takes the term's
// records from every record.
//
// Term meanings: a term without "=" searches words (the word index; a
// phrase for several words; a field with only a term index looks for the
// term as an entry instead); with "=" whole entries (the term index; a
// field with only a word index looks for the phrase); a truncated term what
// starts with it; "*" alone any entry; "<", "<=", ">", ">=" and "a : b"
// compare in the term index's order; "#a" an entry other than a; "a w<n>
// b" b starting at most n words after a ends in one entry, "p<n>" either
// way round. A field with neither index is searched by reading its values.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/query.h"
#include "engine/src/index/lookup.h"
#include "engine/src/query/word_tree.h"

class CDBHeader;
struct WORKSTATUS;

namespace engine::query {

// How the evaluator looks up a part made only of word terms (word_tree.h):
// as one word-index query, or term by term (which tells which terms each
// record matched).
enum class WordParts { Whole, TermByTerm };

class Evaluator {
 public:
  Evaluator(CDBHeader& header, WORKSTATUS& status, WordParts words = WordParts::Whole);

  // The records the statement matches, ascending. False when the run
  // failed (error pending) or was stopped (Stopped()).
  bool Run(const STATEMENT& statement, Recnos& result);
  bool Stopped() const { return stopped_; }
  // After a term-by-term run: how many of the statement's terms each of
  // `records` matched (a relevance score); empty when the statement has
  // fewer than two terms a record must match.
  std::vector<std::pair<int32_t, float>> ScoresOf(const Recnos& records) const;

 private:
  enum class Mode { Words, Exact };
  struct Fields {
    std::vector<uint16_t> numbers;
  };

  // Refuses, before anything is searched, a comparison or range bound that
  // no field of its clause can take: a Number or Date field takes only a
  // number or a date written in the user's locale (or plain), a text field
  // any bound. The error names the bound and its position.
  bool CheckBounds(const STATEMENT& s);
  // Refuses a statement that names a field the current password hides.
  bool CheckHiddenFields(const STATEMENT& s);
  bool CheckTermBounds(const QTERM& n, const std::vector<uint16_t>& fields);
  bool CheckBound(const QTERM& bound, const std::vector<uint16_t>& fields);
  bool Statement(const STATEMENT& s, bool positive, Recnos& out);
  // Looks a word tree up as one expression; false with `whole` unset when
  // the word index refuses it (the terms are then looked up one by one).
  bool WordTree(const WordExpression& e, size_t leaves, bool& whole, Recnos& out);
  bool Clause(const STATEMENT& s, bool positive, Recnos& out);
  bool Terms(const QTERM& n, const Fields& fields, Mode mode, bool positive, Recnos& out);
  bool Leaf(const QTERM& n, const Fields& fields, Mode mode, Recnos& out);
  bool Compare(const QTERM& n, const Fields& fields, Recnos& out);
  bool Range(const QTERM& n, const Fields& fields, Recnos& out);
  bool Proximity(const QTERM& n, const Fields& fields, Recnos& out);
  bool SetRef(const QTERM& n, Recnos& out);
  // The records whose link field's entries file as the associated value of
  // a record of the linked textbase that matches the terms in its fields
  // (linked.cpp); each pair is a link field and a field of its textbase.
  bool SearchLinked(const QTERM& terms, const std::vector<std::pair<uint16_t, uint16_t>>& linked, bool positive,
                    Recnos& out);
  bool Universe(Recnos& out);
  // Ends a leaf: progress, the stop check, and its hits for the scores.
  bool Done(bool positive, const Recnos& hits);
  bool Fail(uint16_t stringId, uint32_t position, std::string_view text = {});
  size_t CountLeaves(const STATEMENT& s) const;
  size_t CountTermLeaves(const QTERM& n) const;

  CDBHeader& header_;
  WORKSTATUS& status_;
  std::optional<WordTrees> trees_;  // null: every term on its own
  bool accents_ = false;    // accents must agree (the engine option is off)
  bool inclusive_ = true;   // each term may match in any field of a clause
  bool stopped_ = false;
  size_t leaves_ = 1, done_ = 0;
  bool haveUniverse_ = false;
  Recnos universe_;
  std::vector<Recnos> hits_;  // the records each positive term matched
};

// A copy of a statement tree (a set's score maker keeps one).
std::unique_ptr<STATEMENT> copyStatement(const STATEMENT& s);

}  // namespace engine::query
