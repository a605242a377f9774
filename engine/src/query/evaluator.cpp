// Engine queries: the evaluator of statement trees, and quDoQuery.
#include "engine/src/query/evaluator.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <thread>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/query_eval.h"
#include "engine/records.h"
#include "engine/values.h"
#include "engine/src/database_state.h"
#include "engine/src/entry_values.h"
#include "engine/src/index/indexer.h"
#include "engine/src/query/word_match.h"
#include "engine/src/raise.h"
#include "engine/src/security.h"
#include "engine/src/store/index_store.h"
#include "engine/worker.h"

namespace engine::query {

namespace {

constexpr uint16_t kNotWords = 16576;     // "... proximity applies to words and phrases only."
constexpr uint16_t kNoSuchSet = 16577;    // "... there is no saved set '%s'."
constexpr uint16_t kNotOneTerm = 16578;   // "... a comparison needs one term."
constexpr uint16_t kNotADate = 16477;     // "... '%s' is not a date."
constexpr uint16_t kNotANumber = 16478;   // "... '%s' is not a number."
constexpr uint16_t kNotAValue = 16479;    // "... '%s' is neither a date nor a number."

// Both lists must ascend, as must those of unite and subtract below; the lookups that collect
// records with push_back normalise them for this reason.
Recnos intersect(const Recnos& a, const Recnos& b) {
  Recnos out;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}
Recnos unite(const Recnos& a, const Recnos& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  Recnos out;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}
Recnos subtract(const Recnos& a, const Recnos& b) {
  Recnos out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// Not is a minus b, and a token that is neither Or nor Not means And. With a = {1, 2, 3} and b =
// {2, 4}, Or gives {1, 2, 3, 4}, Not {1, 3} and And {2}.
Recnos combine(uint16_t token, const Recnos& a, const Recnos& b) {
  switch (setOpOf(token)) {
    case SetOp::Or:
      return unite(a, b);
    case SetOp::Not:
      return subtract(a, b);
    default:
      return intersect(a, b);
  }
}

bool termLike(const QTERM& n) { return n.kind == QK_TERM || n.kind == QK_TRUNCATED || n.kind == QK_SEQUENCE; }

// Lookups of one field, by the indexes it has (or its stored values).
class FieldSearch {
 public:
  FieldSearch(CDBHeader& header, uint16_t fno, bool accents)
      : header_(header), db_(*header.Database().State().db), indexer_(*indexerOf(header)), fno_(fno),
        field_(*header.Field(fno)), accents_(accents) {}

  // The first index that exists answers: the term index looks up whole entries, the word index
  // finds the phrase within an entry, and without either each stored value is folded and compared.
  bool Exact(const Phrase& p, Recnos& out) {
    if (field_.indexFlags & IF_TERM)
      return p.truncated ? lookupStem(header_, fno_, p.text, accents_, out) : lookupExact(header_, fno_, p.text, accents_, out);
    if (field_.indexFlags & IF_WORD) return Words(p, out);
    const TermKeys& keys = indexer_.KeysOf(fno_);
    const std::string wanted = p.truncated ? keys.StemFold(p.text) : keys.Fold(p.text);
    // A text that folds to nothing equals no entry, which is a success without records. A
    // truncated one goes on, as an empty stem begins every fold.
    if (wanted.empty() && !p.truncated) return true;
    std::string fold;
    return Scan(out, [&](std::string_view entry) {
      return keys.FoldOf(entry, fold) && (p.truncated ? fold.compare(0, wanted.size(), wanted) == 0 : fold == wanted);
    });
  }

  // Words and Exact hand over to each other without looping: Exact comes here only when there is a
  // word index, and this goes to Exact only when there is none but a term index, which Exact tries
  // first.
  bool Words(const Phrase& p, Recnos& out) {
    if (!(field_.indexFlags & IF_WORD)) {
      if (field_.indexFlags & IF_TERM) return Exact(p, out);
      const std::vector<std::string> words = indexer_.TokensOf(fno_, p.text, accents_);
      return Scan(out, [&](std::string_view entry) { return !phraseAt(Tokens(entry), words, p.truncated).empty(); });
    }
    if (indexer_.TokensOf(fno_, p.text, false).empty()) return true;  // only stop words: nothing is indexed
    // When accents do not count, the index's answer stands. Otherwise it only offers records, and
    // each is read again to compare its words with their accents.
    if (!accents_) return lookupWords(header_, *wordPhrase(fno_, p), out);
    const std::vector<std::string> words = indexer_.TokensOf(fno_, p.text, true);
    return Verified(*wordPhrase(fno_, p), out,
                    [&](const EntryWords& entry) { return !phraseAt(entry, words, p.truncated).empty(); });
  }

  // `among`, when given: only those records (sorted) are looked at, as
  // when a word expression has found them already.
  bool Near(const Phrase& a, const Phrase& b, uint16_t distance, bool ordered, Recnos& out,
            const Recnos* among = nullptr) {
    const std::vector<std::string> wa = indexer_.TokensOf(fno_, a.text, accents_);
    const std::vector<std::string> wb = indexer_.TokensOf(fno_, b.text, accents_);
    if (wa.empty() || wb.empty()) return true;
    const auto near = [&](const EntryWords& entry) {
      return phrasesNear(entry, wa, a.truncated, wb, b.truncated, distance, ordered);
    };
    // The index is asked with a distance of at least 1, while the check on the entries uses the
    // distance as given.
    if (field_.indexFlags & IF_WORD) return Verified(*wordNear(fno_, a, b, distance ? distance : 1), out, near, among);
    return Scan(out, [&](std::string_view entry) { return near(Tokens(entry)); });
  }

  bool Any(Recnos& out) { return lookupAny(header_, fno_, out); }

  bool Compare(uint16_t op, const Phrase& p, Recnos& out) {
    if (op == QT_NOT_EQUAL) {
      const TermKeys& keys = indexer_.KeysOf(fno_);
      const std::string fold = keys.Fold(p.text);
      if (field_.indexFlags & IF_TERM) {
        const bool ok = store::termOther(db_, fno_, fold, [&](int32_t r) { out.push_back(r); });
        normalise(out);
        return ok;
      }
      std::string entryFold;
      // One differing entry is enough: a record holding both "red" and "blue" is found by not
      // equal to "red". An entry that FoldOf refuses does not count.
      return Scan(out, [&](std::string_view entry) { return keys.FoldOf(entry, entryFold) && entryFold != fold; });
    }
    // One end stays open: QT_LESS_EQUAL with 10 gives no from and a to of 10 that is included,
    // QT_LESS the same without 10 itself, and QT_GREATER_EQUAL a from of 10, included, and no to.
    std::optional<RangeEnd> from, to;
    if (op == QT_LESS || op == QT_LESS_EQUAL) to = RangeEnd{p.text, op == QT_LESS_EQUAL};
    else from = RangeEnd{p.text, op == QT_GREATER_EQUAL};
    return Between(from, to, out);
  }

  bool Between(const std::optional<RangeEnd>& from, const std::optional<RangeEnd>& to, Recnos& out) {
    if (field_.indexFlags & IF_TERM) return lookupRange(header_, fno_, from, to, out);
    const TermKeys& keys = indexer_.KeysOf(fno_);
    std::string low, high;
    // When rangeKeys can make no keys, that is a success with no records. The keys form a
    // half-open span, low included and high not, and an empty high means no upper limit.
    if (!rangeKeys(keys, from, to, low, high)) return true;
    return Scan(out, [&](std::string_view entry) {
      TermKey k;
      return keys.Make(entry, k) && k.sortkey >= low && (high.empty() || k.sortkey < high);
    });
  }

 private:
  EntryWords Tokens(std::string_view entry) { return indexer_.EntryTokens(fno_, entryText(field_.type, entry), accents_); }

  // Records with an entry that satisfies `match`, reading every value.
  template <typename Match>
  bool Scan(Recnos& out, Match match) {
    const bool ok = store::fieldValues(db_, fno_, [&](int32_t recno, std::string_view data) {
      for (std::string_view e : entriesOf(data))
        if (match(e)) {
          // The return below ends the lambda for this value, not the scan: the first matching
          // entry settles the record, so it is added once.
          out.push_back(recno);
          return;
        }
    });
    normalise(out);
    return ok;
  }

  // Records the word index offers for `expression` with an entry whose
  // words satisfy `match` (of the entries it holds).
  template <typename Match>
  bool Verified(const store::WordQuery& expression, Recnos& out, Match match, const Recnos* among = nullptr) {
    Recnos offered;
    if (!lookupWords(header_, expression, offered)) return false;
    if (among) {
      Recnos both;
      std::set_intersection(offered.begin(), offered.end(), among->begin(), among->end(), std::back_inserter(both));
      offered = std::move(both);
    }
    std::string data;
    for (int32_t recno : offered) {
      if (!store::readValue(db_, recno, fno_, data)) return false;
      const std::vector<std::string_view> entries = entriesOf(data);
      // Entries from kMaxWordEntries on are skipped, as the index does not hold them; else the
      // answer would depend on whether another entry had got the record offered.
      for (size_t i = 0; i < entries.size() && i < kMaxWordEntries; ++i)
        if (match(Tokens(entries[i]))) {
          out.push_back(recno);
          break;
        }
    }
    normalise(out);
    return true;
  }

  CDBHeader& header_;
  store::Db& db_;
  Indexer& indexer_;
  uint16_t fno_;
  const FLDDEF& field_;
  bool accents_;
};

// The records a lookup finds in any of the fields.
template <typename Lookup>
bool overFields(CDBHeader& header, const std::vector<uint16_t>& fields, bool accents, Recnos& out, Lookup lookup) {
  // Each field adds its records, so a record needs the term in just one of them. No fields means
  // no records, and the first failed lookup ends the whole search.
  for (uint16_t fno : fields) {
    FieldSearch search(header, fno, accents);
    Recnos found;
    if (!lookup(search, found)) return false;
    out = unite(out, found);
  }
  return true;
}

}  // namespace

// With TermByTerm, or when accents count, trees_ stays empty and each term is looked up by itself.
// Scores depend on that: WordTree reports no hits to Done, so a statement run as one expression
// leaves nothing for ScoresOf to count.
Evaluator::Evaluator(CDBHeader& header, WORKSTATUS& status, WordParts words) : header_(header), status_(status) {
  if (const CTX* ctx = header.Database().State().ctx) {
    accents_ = !ctx->engineOptions.getAccentInsensitive();
    inclusive_ = ctx->engineOptions.inclusiveSearch != 0;
  }
  // Accents that must agree are checked in the entries' words, term by term.
  if (words == WordParts::Whole && !accents_) trees_.emplace(header, *indexerOf(header), inclusive_);
}

// whole tells the caller what the result means: true makes it final, false says that the word
// index refused the expression, that out is empty again and that the parts must be evaluated one
// by one.
bool Evaluator::WordTree(const WordExpression& e, size_t leaves, bool& whole, Recnos& out) {
  whole = true;
  ERRORDESC& err = header_.Database().State().Err();
  // An error that was pending before this lookup is not taken for a refusal and is not cleared.
  const bool pendingBefore = err.Pending() && !err.reported;
  if (!e.Nothing() && !lookupWords(header_, *e.query, out)) {
    if (pendingBefore || err.stringId != store::kSearchRefused) return false;
    // Too much for the word index as one expression (its depth, say): the
    // terms one by one say the same.
    err.Clear();
    out.clear();
    whole = false;
    return false;
  }
  // A proximity's NEAR offered records where the phrases may still stand in
  // different entries or the wrong order: they are checked among the
  // records found, as the term-by-term path checks what NEAR offers it.
  for (const NearCheck& check : e.checks) {
    if (out.empty()) break;
    Recnos kept;
    for (uint16_t fno : check.fields) {
      FieldSearch search(header_, fno, accents_);
      Recnos found;
      if (!search.Near(check.a, check.b, check.distance, check.ordered, found, &out)) return false;
      kept = unite(kept, found);
    }
    out = std::move(kept);
  }
  // The expression counts as all its leaves: for 5, this adds 4 and Done the fifth, so the
  // progress keeps in step with leaves_.
  done_ += leaves - 1;
  return Done(false, out);
}

// Returns false in every case, so a caller can raise and leave in one statement. Positions count
// from 0 in the tree and from 1 in the message.
bool Evaluator::Fail(uint16_t stringId, uint32_t position, std::string_view text) {
  raiseError(header_.Database().State().Err(), stringId, ERRSEV_INPUT, static_cast<int32_t>(position + 1),
             std::string(text));
  return false;
}

// Called when a leaf is finished: with 4 leaves the third sets the fraction to 0.75. Hits are kept
// only for positive terms, one list a leaf, as the scores count them. False means that the run was
// stopped, and callers must pass it up; stopped_ tells it from a failed lookup.
bool Evaluator::Done(bool positive, const Recnos& hits) {
  ++done_;
  status_.fraction.store(std::min(1.0f, static_cast<float>(done_) / static_cast<float>(leaves_)),
                         std::memory_order_relaxed);
  if (positive) hits_.push_back(hits);
  if (status_.WaitWhilePaused()) {
    stopped_ = true;
    return false;
  }
  return true;
}

bool Evaluator::Universe(Recnos& out) {
  // Read once and kept, as a statement with several negations needs it for each; out is a copy the
  // caller may change.
  if (!haveUniverse_) {
    if (!lookupAll(header_, universe_)) return false;
    haveUniverse_ = true;
  }
  out = universe_;
  return true;
}

// Must follow Terms: what calls Done once counts as one. A not, contains or equal only passes on
// to its operand, so the operand's leaves count; another unary operator is one comparison,
// whatever stands below it.
size_t Evaluator::CountTermLeaves(const QTERM& n) const {
  switch (n.kind) {
    case QK_BINARY:
      return CountTermLeaves(*n.left) + CountTermLeaves(*n.right);
    case QK_LIST: {
      size_t total = 0;
      for (const auto& m : n.members) total += CountTermLeaves(*m);
      return total;
    }
    case QK_UNARY:
      return (n.op == QT_TERM_NOT || n.op == QT_CONTAINS || n.op == QT_EQUAL) ? CountTermLeaves(*n.left) : 1;
    default:
      return 1;
  }
}

size_t Evaluator::CountLeaves(const STATEMENT& s) const {
  switch (s.kind) {
    case SK_FIELD_CLAUSE:
      // Clause runs the terms again for each field unless the search is inclusive: 2 terms over 3
      // fields are 6 leaves, or 2 when inclusive.
      return CountTermLeaves(*s.terms) * (inclusive_ ? 1 : std::max<size_t>(1, s.fields.size()));
    case SK_SETS_CLAUSE:
      return CountTermLeaves(*s.terms);
    case SK_PAIR:
      return CountLeaves(*s.left) + CountLeaves(*s.right);
    case SK_LIST: {
      size_t total = 0;
      for (const auto& m : s.members) total += CountLeaves(*m);
      return total;
    }
    default:
      return 1;
  }
}

// Refusals come first, before any lookup. Deferred deletes and hidden records are dropped once,
// from the finished result, not at each leaf. The result should be empty on entry, as the lookups
// add to it.
bool Evaluator::Run(const STATEMENT& statement, Recnos& result) {
  leaves_ = std::max<size_t>(1, CountLeaves(statement));
  if (hidesFields(header_.Database().State()) && !CheckHiddenFields(statement)) return false;
  if (!CheckBounds(statement)) return false;
  return Statement(statement, true, result) && dropDeferredDeletes(header_, result) &&
         dropHiddenRecords(header_, result);
}

bool Evaluator::CheckHiddenFields(const STATEMENT& s) {
  // A statement made by the program, not parsed, may still name one.
  for (const QFIELD& f : s.fields) {
    // A linked field's number belongs to the other textbase, so it is not looked up here. A hidden
    // field gets the same message as an unknown one.
    const FLDDEF* def = f.linkFieldNo ? nullptr : header_.Field(f.fieldNo);
    if (def && (def->flags & FF_HIDDEN)) return Fail(16454, f.position, f.name);  // unknown field name
  }
  if (s.left && !CheckHiddenFields(*s.left)) return false;
  if (s.right && !CheckHiddenFields(*s.right)) return false;
  for (const auto& m : s.members)
    if (!CheckHiddenFields(*m)) return false;
  return true;
}

// A record's score is the number of positive leaves that found it: hits of {1, 3} and {3, 5} give
// the records 1, 3 and 5 the scores 1, 2 and 1. The records must ascend, and Run must have filled
// hits_ before.
std::vector<std::pair<int32_t, float>> Evaluator::ScoresOf(const Recnos& records) const {
  std::vector<std::pair<int32_t, float>> scores;
  // With one term every record matched it alike: there is nothing to rank.
  if (hits_.size() < 2) return scores;
  std::vector<float> counts(records.size(), 0.0f);
  for (const Recnos& hits : hits_) {
    // Both lists ascend: one walk along each.
    size_t i = 0;
    for (int32_t recno : hits) {
      while (i < records.size() && records[i] < recno) ++i;
      if (i == records.size()) break;
      if (records[i] == recno) counts[i] += 1;
    }
  }
  scores.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) scores.emplace_back(records[i], counts[i]);
  return scores;
}

// Walks the statement before the search, so that a bound no field can read is reported as an
// error; Between would take it for a range without records and quietly find nothing.
bool Evaluator::CheckBounds(const STATEMENT& s) {
  switch (s.kind) {
    case SK_FIELD_CLAUSE: {
      std::vector<uint16_t> fields;
      for (const QFIELD& f : s.fields) {
        const FLDDEF* def = header_.Field(f.fieldNo);
        if (!f.linkFieldNo && def && !def->Gone()) fields.push_back(f.fieldNo);
      }
      return !s.terms || CheckTermBounds(*s.terms, fields);
    }
    case SK_PAIR:
      return CheckBounds(*s.left) && CheckBounds(*s.right);
    case SK_LIST:
      return std::all_of(s.members.begin(), s.members.end(), [&](const auto& m) { return CheckBounds(*m); });
    default:
      return true;
  }
}

bool Evaluator::CheckTermBounds(const QTERM& n, const std::vector<uint16_t>& fields) {
  switch (n.kind) {
    case QK_BINARY:
      return (!n.left || CheckTermBounds(*n.left, fields)) && (!n.right || CheckTermBounds(*n.right, fields));
    case QK_LIST:
      return std::all_of(n.members.begin(), n.members.end(),
                         [&](const auto& m) { return CheckTermBounds(*m, fields); });
    case QK_UNARY:
      if (!n.left) return true;
      // Depends on the comparison tokens from QT_LESS to QT_GREATER_EQUAL standing together. The
      // other unary operators pass the check on to their operand.
      if (n.op >= QT_LESS && n.op <= QT_GREATER_EQUAL) return CheckBound(*n.left, fields);
      return CheckTermBounds(*n.left, fields);
    case QK_RANGE:
      return (!n.left || CheckBound(*n.left, fields)) && (!n.right || CheckBound(*n.right, fields));
    default:
      return true;
  }
}

bool Evaluator::CheckBound(const QTERM& bound, const std::vector<uint16_t>& fields) {
  if (!termLike(bound) || fields.empty()) return true;  // the search says what else is wrong
  const std::string text = phraseOf(bound).text;
  Indexer& indexer = *indexerOf(header_);
  bool dates = false, numbers = false;
  for (uint16_t fno : fields) {
    const TermKeys& keys = indexer.KeysOf(fno);
    std::string lowest, pastEnd;
    // One field that can take the bound is enough, and a field not kept by value takes anything.
    // So "abc" fails against a date field alone as no date, and against a date and a number field
    // as neither.
    if (!keys.ByValue() || keys.Bounds(text, lowest, pastEnd)) return true;
    (isDateType(keys.Strip().type) ? dates : numbers) = true;
  }
  return Fail(dates && numbers ? kNotAValue : dates ? kNotADate : kNotANumber, bound.position, text);
}

// Tries the statement as one index expression first, then by its parts, each of which tries again
// in its own call. positive turns false to the right of a NOT, so that excluded terms do not add
// to the scores.
bool Evaluator::Statement(const STATEMENT& s, bool positive, Recnos& out) {
  if (trees_) {
    if (const auto e = trees_->OfStatement(s)) {
      bool whole = true;
      const bool ok = WordTree(*e, CountLeaves(s), whole, out);
      if (whole) return ok;
    }
  }
  switch (s.kind) {
    case SK_FIELD_CLAUSE:
      return Clause(s, positive, out);
    case SK_SETS_CLAUSE:
      return Terms(*s.terms, Fields{}, Mode::Words, positive, out);
    case SK_ALL_RECORDS:
      return Universe(out) && Done(false, out);
    case SK_DEFERRED: {
      const bool ok = store::recordsWithStatus(*header_.Database().State().db, RS_PENDING,
                                               [&](int32_t r) { out.push_back(r); });
      normalise(out);
      return ok && Done(false, out);
    }
    case SK_PAIR: {
      Recnos right;
      // Each side gets its own list, as lookups add to the one they are given. In A NOT B the hits
      // of A count for the scores and those of B do not.
      if (!Statement(*s.left, positive, out) || !Statement(*s.right, positive && s.token != QT_NOT, right)) return false;
      out = combine(s.token, out, right);
      return true;
    }
    case SK_LIST:
      for (size_t i = 0; i < s.members.size(); ++i) {
        const STATEMENT& m = *s.members[i];
        // Members combine from left to right without precedence, each by its own token; the first
        // one's token is not used. {1, 2, 3}, then Or {5}, then Not {2} gives {1, 2, 3, 5} and
        // then {1, 3, 5}.
        if (i == 0) {
          if (!Statement(m, positive, out)) return false;
          continue;
        }
        Recnos next;
        if (!Statement(m, positive && m.token != QT_NOT, next)) return false;
        out = combine(m.token, out, next);
      }
      return true;
    default:
      return true;
  }
}

bool Evaluator::Clause(const STATEMENT& s, bool positive, Recnos& out) {
  Fields fields;
  std::vector<std::pair<uint16_t, uint16_t>> linked;  // link field, field of its textbase
  for (const QFIELD& f : s.fields) {
    if (f.linkFieldNo) {
      linked.emplace_back(f.linkFieldNo, f.fieldNo);
      continue;
    }
    const FLDDEF* def = header_.Field(f.fieldNo);
    if (!def || def->Gone()) return Fail(16454, f.position, f.name);  // unknown field name
    fields.numbers.push_back(f.fieldNo);
  }
  // Fields of linked textbases are searched there, each on its own.
  Recnos viaLinks;
  if (!linked.empty() && !SearchLinked(*s.terms, linked, positive, viaLinks)) return false;
  if (fields.numbers.empty()) {
    out = std::move(viaLinks);
    return true;
  }
  // Inclusive search gives each term all the fields, so cat AND dog holds for a record with cat in
  // one field and dog in another. With a single field the two ways are the same.
  if (inclusive_ || fields.numbers.size() <= 1) {
    if (!Terms(*s.terms, fields, Mode::Words, positive, out)) return false;
    out = unite(out, viaLinks);
    return true;
  }
  // The whole term expression must hold in one of the fields.
  out = std::move(viaLinks);
  for (uint16_t fno : fields.numbers) {
    Recnos one;
    if (!Terms(*s.terms, Fields{{fno}}, Mode::Words, positive, one)) return false;
    out = unite(out, one);
  }
  return true;
}

bool Evaluator::Terms(const QTERM& n, const Fields& fields, Mode mode, bool positive, Recnos& out) {
  if (n.flags & QTF_EQUALS) mode = Mode::Exact;
  if (trees_) {
    if (const auto e = trees_->OfTerms(n, fields.numbers, mode == Mode::Exact)) {
      bool whole = true;
      const bool ok = WordTree(*e, CountTermLeaves(n), whole, out);
      if (whole) return ok;
    }
  }
  switch (n.kind) {
    case QK_BINARY: {
      Recnos right;
      if (!Terms(*n.left, fields, mode, positive, out) ||
          !Terms(*n.right, fields, mode, positive && n.op != QT_TERM_NOT, right))
        return false;
      out = combine(n.op, out, right);
      return true;
    }
    case QK_LIST:
      for (size_t i = 0; i < n.members.size(); ++i) {
        const QTERM& m = *n.members[i];
        if (i == 0) {
          if (!Terms(m, fields, mode, positive, out)) return false;
          continue;
        }
        Recnos next;
        if (!Terms(m, fields, mode, positive && m.precedingToken != QT_TERM_NOT, next)) return false;
        out = combine(m.precedingToken, out, next);
      }
      return true;
    case QK_UNARY:
      switch (n.op) {
        case QT_TERM_NOT: {
          // The operand is found first and then taken from all records. positive is turned over,
          // so a term under two negations counts for the scores again.
          Recnos matched, all;
          if (!Terms(*n.left, fields, mode, !positive, matched) || !Universe(all)) return false;
          out = subtract(all, matched);
          return true;
        }
        case QT_CONTAINS:
          return Terms(*n.left, fields, Mode::Words, positive, out);
        case QT_EQUAL:
          return Terms(*n.left, fields, Mode::Exact, positive, out);
        default:
          return Compare(n, fields, out) && Done(positive, out);
      }
    case QK_RANGE:
      return Range(n, fields, out) && Done(positive, out);
    case QK_PROXIMITY:
      return Proximity(n, fields, out) && Done(positive, out);
    case QK_SET_REF:
      return SetRef(n, out) && Done(positive, out);
    default:
      return Leaf(n, fields, mode, out) && Done(positive, out);
  }
}

bool Evaluator::Leaf(const QTERM& n, const Fields& fields, Mode mode, Recnos& out) {
  const Phrase p = phraseOf(n);
  return overFields(header_, fields.numbers, accents_, out, [&](FieldSearch& search, Recnos& found) {
    // A truncation with no text before it has no stem to look up: it asks for any record with
    // something in the field, in either mode.
    if (p.truncated && p.text.empty()) return search.Any(found);
    return mode == Mode::Exact ? search.Exact(p, found) : search.Words(p, found);
  });
}

bool Evaluator::Compare(const QTERM& n, const Fields& fields, Recnos& out) {
  if (!n.left || !termLike(*n.left)) return Fail(kNotOneTerm, n.position);
  const Phrase p = phraseOf(*n.left);
  return overFields(header_, fields.numbers, accents_, out,
                    [&](FieldSearch& search, Recnos& found) { return search.Compare(n.op, p, found); });
}

bool Evaluator::Range(const QTERM& n, const Fields& fields, Recnos& out) {
  if (!n.left || !n.right || !termLike(*n.left) || !termLike(*n.right)) return Fail(kNotOneTerm, n.position);
  const RangeEnd from{phraseOf(*n.left).text, true}, to{phraseOf(*n.right).text, true};
  return overFields(header_, fields.numbers, accents_, out,
                    [&](FieldSearch& search, Recnos& found) { return search.Between(from, to, found); });
}

bool Evaluator::Proximity(const QTERM& n, const Fields& fields, Recnos& out) {
  if (!n.left || !n.right || !termLike(*n.left) || !termLike(*n.right)) return Fail(kNotWords, n.position);
  const Phrase a = phraseOf(*n.left), b = phraseOf(*n.right);
  return overFields(header_, fields.numbers, accents_, out, [&](FieldSearch& search, Recnos& found) {
    return search.Near(a, b, n.distance, n.op == QT_WITHIN, found);
  });
}

bool Evaluator::SetRef(const QTERM& n, Recnos& out) {
  CDBCtx* dbctx = header_.DBCtx();
  if (!dbctx) return Fail(kNoSuchSet, n.position, n.value);
  TBOBJINFO info;
  info.name = n.value;
  std::unique_ptr<CTBRSet> set;
  // The user's own set first, then the public one.
  for (uint16_t owner : {OBJF_PRIVATE, OBJF_PUBLIC}) {
    if (owner == OBJF_PUBLIC && !tbfPublicOK(header_)) break;
    info.flags = owner;
    int32_t dropped = 0;
    set = rsReadSet(*dbctx, info, dropped);
    if (set || dbctx->ErrorDesc().Pending()) break;
  }
  // An error raised while reading is kept; only a set not found without one gets the no-such-set
  // message.
  if (!set) return dbctx->ErrorDesc().Pending() ? false : Fail(kNoSuchSet, n.position, n.value);
  out = set->getRecSet()->Recnos();
  normalise(out);
  return true;
}

namespace {

// Copied member by member, so a new member of QTERM must be added here, and one of STATEMENT in
// copyStatement, or the later run for the scores would work on a different statement.
std::unique_ptr<QTERM> copyTerm(const QTERM* n) {
  if (!n) return nullptr;
  auto copy = std::make_unique<QTERM>();
  copy->flags = n->flags;
  copy->kind = n->kind;
  copy->op = n->op;
  copy->precedingToken = n->precedingToken;
  copy->left = copyTerm(n->left.get());
  copy->right = copyTerm(n->right.get());
  for (const auto& m : n->members) copy->members.push_back(copyTerm(m.get()));
  copy->text = n->text;
  copy->value = n->value;
  copy->distance = n->distance;
  copy->position = n->position;
  return copy;
}

}  // namespace

std::unique_ptr<STATEMENT> copyStatement(const STATEMENT& s) {
  auto copy = std::make_unique<STATEMENT>();
  copy->kind = s.kind;
  copy->token = s.token;
  copy->parenthesised = s.parenthesised;
  copy->fields = s.fields;
  copy->terms = copyTerm(s.terms.get());
  if (s.left) copy->left = copyStatement(*s.left);
  if (s.right) copy->right = copyStatement(*s.right);
  for (const auto& m : s.members) copy->members.push_back(copyStatement(*m));
  copy->position = s.position;
  return copy;
}

}  // namespace engine::query

namespace {

// What one query may make SQLite hold beyond what it held at the start
// (the word index's lists of a truncated word are built in memory).
constexpr int64_t kMaxQueryMemory = int64_t{512} << 20;
constexpr uint16_t kQueryTooBig = 16509;  // "... needs more than %s MB of memory."

// The store's watchdog during a query: stops a long lookup when the state
// word asks for it or the query's memory passes its cap, and holds it
// while the run is paused.
struct QueryWatch final : engine::store::QueryWatch {
  explicit QueryWatch(WORKSTATUS* s) : status(s) {}
  // Memory is tested first, with overMemory set so that quDoQuery can tell this stop from a
  // requested one. A pause holds the lookup by sleeping a quarter second at a time; when it ends,
  // the state says whether to go on or stop.
  bool Stop(int64_t memoryGrowth) override {
    if (memoryGrowth > kMaxQueryMemory) {
      overMemory = true;
      return true;
    }
    while (status->state.load(std::memory_order_acquire) == WS_PAUSED)
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    return status->state.load(std::memory_order_acquire) == WS_STOP;
  }
  WORKSTATUS* status;
  bool overMemory = false;
};

// Makes a query's relevance scores when a sort asks for them: the
// statement run again term by term on the textbase as it is then (nothing
// while it is closed).
std::shared_ptr<const CRecSet::ScoreMaker> scoreMaker(CDBHeader& header, const STATEMENT& statement) {
  std::shared_ptr<const STATEMENT> kept = engine::query::copyStatement(statement);
  // Watches the open textbase without keeping it alive. The header is held by reference, so the
  // scorer must test open before it touches header.
  std::weak_ptr<const int> open = header.Database().State().life;
  return std::make_shared<const CRecSet::ScoreMaker>(
      [&header, kept, open](const std::vector<int32_t>& recnos) -> CRecSet::Scores {
        if (open.expired() || !header.Database().State().db) return {};
        engine::store::Db& db = *header.Database().State().db;
        WORKSTATUS status;
        engine::query::Evaluator evaluator(header, status, engine::query::WordParts::TermByTerm);
        engine::Recnos found;
        bool ok = false;
        {
          const engine::store::ReadScope reading(db);
          ok = evaluator.Run(*kept, found);
        }
        return ok ? evaluator.ScoresOf(recnos) : CRecSet::Scores();
      });
}

}  // namespace

// Leaves its outcome in the context: a result when the query worked, otherwise none. Finish is
// reached on each path but that of a null context, so whoever waits on the status is told of the
// end even when there was nothing to run.
void quDoQuery(CQEvalCtx* ctx) {
  if (!ctx) return;
  ctx->result.reset();
  CDBHeader* header = ctx->dbctx ? ctx->dbctx->engPrimaryDBh() : nullptr;
  engine::DatabaseState* st = header ? &header->Database().State() : nullptr;
  if (header && st->db && ctx->statement && engine::indexerOf(*header)) {
    // An error from before the query must be neither overwritten by the memory message nor cleared
    // by a stop.
    const bool pendingBefore = st->Err().Pending();
    // Declared outside the block below because watching holds its address, and overMemory is read
    // after the block.
    QueryWatch watch(&ctx->status);
    engine::query::Evaluator evaluator(*header, ctx->status);
    engine::Recnos found;
    bool ok = false;
    {
      const engine::store::WatchScope watching(*st->db, &watch);
      // One read snapshot: every lookup sees the same state of the
      // textbase, and the file is locked once.
      const engine::store::ReadScope reading(*st->db);
      ok = evaluator.Run(*ctx->statement, found);
    }
    if (ok) {
      ctx->result = std::make_unique<CRecSet>(std::move(found));
      ctx->result->setScoreMaker(scoreMaker(*header, *ctx->statement));
      ctx->status.fraction.store(1.0f, std::memory_order_relaxed);
    } else if (watch.overMemory && !pendingBefore) {
      st->Err().SetError(kQueryTooBig, 0, ERRSEV_INPUT, std::to_string(kMaxQueryMemory >> 20));
    } else if (ctx->status.state.load(std::memory_order_acquire) == WS_STOP && !pendingBefore) {
      st->Err().Clear();  // a stop is no error, though SQLite calls the interrupted lookup one
    }
  }
  ctx->status.Finish();  // the last access to the context
}
