// Engine queries: the values a statement searches in one field, for
// marking search hits (qGetFldSrchValList).
#include <algorithm>

#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/src/query/word_match.h"

namespace {

// The terms a record must match, walked with whether "=" applies and
// whether the walk is under a "not".
class HitCollector {
 public:
  // Keeps a reference, so the list must outlive the collector, as it does in qGetFldSrchValList.
  explicit HitCollector(std::vector<FLDSRCHVAL>& out) : out_(out) {}

  void Terms(const QTERM& n, bool exact, bool positive) {
    // Once set on an outer node, exactness holds for the subtree; the contains operator and
    // proximity drop it, and a node's own flag can set it again.
    exact = exact || (n.flags & QTF_EQUALS);
    switch (n.kind) {
      case QK_BINARY:
        Terms(*n.left, exact, positive);
        // In "a not b" only b turns negative, and a term reached as negative gives no value to
        // mark.
        Terms(*n.right, exact, positive && n.op != QT_TERM_NOT);
        return;
      case QK_LIST:
        for (const auto& m : n.members) Terms(*m, exact, positive && m->precedingToken != QT_TERM_NOT);
        return;
      case QK_UNARY:
        // Flips the sign, unlike the && above, so a term under two such prefixes is collected
        // again.
        if (n.op == QT_TERM_NOT) Terms(*n.left, exact, !positive);
        else if (n.op == QT_CONTAINS) Terms(*n.left, false, positive);
        else if (n.op == QT_EQUAL) Terms(*n.left, true, positive);
        return;  // comparisons mark no words
      case QK_PROXIMITY:
        Terms(*n.left, false, positive);
        Terms(*n.right, false, positive);
        return;
      case QK_TERM:
      case QK_TRUNCATED:
      case QK_SEQUENCE:
        if (positive) Add(n, exact);
        return;
      default:
        return;
    }
  }

 private:
  void Add(const QTERM& n, bool exact) {
    engine::query::Phrase p = engine::query::phraseOf(n);
    FLDSRCHVAL v;
    v.text = std::move(p.text);
    if (p.truncated) v.flags |= SVF_TRUNCATED;
    if (exact) v.flags |= SVF_EXACT;
    if (v.text.empty()) return;  // "*" alone: any entry, no text to mark
    // The list keeps the order in which the walk first met the values; one used in two clauses is
    // listed once.
    if (std::find(out_.begin(), out_.end(), v) == out_.end()) out_.push_back(std::move(v));
  }

  std::vector<FLDSRCHVAL>& out_;
};

void walk(const STATEMENT& s, uint16_t fno, uint16_t linkFno, bool positive, HitCollector& hits) {
  switch (s.kind) {
    case SK_FIELD_CLAUSE:
      // Both numbers must agree in the same entry of the clause, and one such entry is enough to
      // take all its terms.
      if (std::any_of(s.fields.begin(), s.fields.end(),
                      [&](const QFIELD& f) { return f.fieldNo == fno && f.linkFieldNo == linkFno; }))
        hits.Terms(*s.terms, false, positive);
      return;
    case SK_PAIR:
      walk(*s.left, fno, linkFno, positive, hits);
      walk(*s.right, fno, linkFno, positive && s.token != QT_NOT, hits);
      return;
    case SK_LIST:
      // The sign is worked out per member, so a "not" before one leaves the members after it
      // positive.
      for (const auto& m : s.members) walk(*m, fno, linkFno, positive && m->token != QT_NOT, hits);
      return;
    default:
      return;
  }
}

}  // namespace

std::vector<FLDSRCHVAL> qGetFldSrchValList(const STATEMENT& statement, uint16_t fno, uint16_t linkFno) {
  std::vector<FLDSRCHVAL> out;
  HitCollector hits(out);
  walk(statement, fno, linkFno, true, hits);
  return out;
}
