// Engine store: the exact check of a word sub-tree on one row (word_check.h).
#include "engine/src/store/word_check.h"

#include <algorithm>

namespace engine::store {

bool hasExactNear(const WordQuery& q) {
  switch (q.op) {
    case WordQuery::Op::Phrase:
      return false;
    case WordQuery::Op::Near:
      return q.exact;
    default:
      return hasExactNear(*q.a) || hasExactNear(*q.b);
  }
}

namespace {

int phraseIndex(WordCheck& check, const WordQuery& phrase, bool eachPlace) {
  if (eachPlace) {
    check.phrases.push_back(&phrase);
    return static_cast<int>(check.phrases.size()) - 1;
  }
  const auto same = [&](const WordQuery* p) {
    return p->fno == phrase.fno && p->text == phrase.text && p->truncated == phrase.truncated;
  };
  const auto at = std::find_if(check.phrases.begin(), check.phrases.end(), same);
  if (at != check.phrases.end()) return static_cast<int>(at - check.phrases.begin());
  check.phrases.push_back(&phrase);
  return static_cast<int>(check.phrases.size()) - 1;
}

int compile(const WordQuery& q, WordCheck& check, bool eachPlace) {
  WordCheck::Node node;
  node.op = q.op;
  switch (q.op) {
    case WordQuery::Op::Phrase:
      node.a = phraseIndex(check, q, eachPlace);
      break;
    case WordQuery::Op::Near:
      node.a = phraseIndex(check, *q.a, eachPlace);
      node.b = phraseIndex(check, *q.b, eachPlace);
      node.distance = q.distance;
      node.exact = q.exact;
      node.ordered = q.ordered;
      if (q.exact && q.distance > 1) check.boundaries = true;
      break;
    default:
      node.a = compile(*q.a, check, eachPlace);
      node.b = compile(*q.b, check, eachPlace);
  }
  check.nodes.push_back(node);
  return static_cast<int>(check.nodes.size()) - 1;
}

// Whether `b` starts within `most` places after an `a` (of `sizeA` words)
// ends, with no entry boundary between them.
bool followsWithin(const std::vector<int>& as, int sizeA, const std::vector<int>& bs, const std::vector<int>& bounds,
                   int most) {
  for (int start : as) {
    const int end = start + sizeA - 1;
    const auto b = std::upper_bound(bs.begin(), bs.end(), end);
    if (b == bs.end()) return false;  // nor after a later `a`
    if (*b - end > most) continue;
    const auto bound = std::upper_bound(bounds.begin(), bounds.end(), end);
    if (bound == bounds.end() || *bound > *b) return true;
  }
  return false;
}

// How the `b` nearest after each `a` (of `sizeA` words) stands: some side
// by side, some within `most` places with words between. One walk: the
// places ascend on both sides.
struct Nearest {
  bool adjacent = false, within = false;
};
void nearest(const std::vector<int>& as, int sizeA, const std::vector<int>& bs, int most, Nearest& out) {
  auto b = bs.begin();
  for (int start : as) {
    const int end = start + sizeA - 1;
    while (b != bs.end() && *b <= end) ++b;
    if (b == bs.end()) return;  // nor after a later `a`
    const int gap = *b - end;
    if (gap == 1) {
      out.adjacent = true;
      return;
    }
    if (gap <= most) out.within = true;
  }
}

// FTS5's own NEAR: the phrase that starts later begins at most `most`
// words after the other ends, overlapping allowed.
bool ftsNear(const std::vector<int>& as, int sizeA, const std::vector<int>& bs, int sizeB, int most) {
  for (int a : as)
    for (int b : bs)
      if (a <= b ? b - a - sizeA <= most : a - b - sizeB <= most) return true;
  return false;
}

bool holds(const WordCheck& check, int node, WordPlaces& places) {
  const WordCheck::Node& n = check.nodes[static_cast<size_t>(node)];
  switch (n.op) {
    case WordQuery::Op::Phrase:
      return !places.Places(n.a).empty();
    case WordQuery::Op::Near: {
      const std::vector<int>&as = places.Places(n.a), &bs = places.Places(n.b);
      if (as.empty() || bs.empty()) return false;
      const int sizeA = places.Size(n.a), sizeB = places.Size(n.b);
      if (sizeA <= 0 || sizeB <= 0) return false;
      if (!n.exact) return ftsNear(as, sizeA, bs, sizeB, n.distance);
      // Side by side no boundary can stand between; the boundaries are
      // read only for a row whose phrases are near with words between.
      const int most = std::max<int>(n.distance, 1);
      Nearest near;
      nearest(as, sizeA, bs, most, near);
      if (!near.adjacent && !n.ordered) nearest(bs, sizeB, as, most, near);
      if (near.adjacent) return true;
      if (!near.within) return false;
      const std::vector<int>& bounds = places.Places(-1);
      if (bounds.empty()) return true;
      return followsWithin(as, sizeA, bs, bounds, most) || (!n.ordered && followsWithin(bs, sizeB, as, bounds, most));
    }
    case WordQuery::Op::And:
      return holds(check, n.a, places) && holds(check, n.b, places);
    case WordQuery::Op::Or:
      return holds(check, n.a, places) || holds(check, n.b, places);
    case WordQuery::Op::Not:
      return holds(check, n.a, places) && !holds(check, n.b, places);
  }
  return false;
}

}  // namespace

WordCheck wordCheckOf(const WordQuery& q, bool eachPlace) {
  WordCheck check;
  check.root = compile(q, check, eachPlace);
  return check;
}

bool wordCheckHolds(const WordCheck& check, WordPlaces& places) {
  return check.root >= 0 && holds(check, check.root, places);
}

}  // namespace engine::store
