// Engine queries: phrases as word-index queries, and matching them in
// an entry's words.
#include "engine/src/query/word_match.h"

#include <algorithm>

#include "engine/src/index/words.h"

namespace engine::query {

Phrase phraseOf(const QTERM& n) {
  // A single term is a phrase of its own, truncated by its kind alone.
  if (n.kind != QK_SEQUENCE) return Phrase{n.value, n.kind == QK_TRUNCATED};
  Phrase p;
  for (const auto& m : n.members) {
    if (!p.text.empty()) p.text += ' ';
    p.text += m->value;
  }
  // An empty sequence gives an empty phrase that is not truncated.
  p.truncated = !n.members.empty() && n.members.back()->kind == QK_TRUNCATED;
  return p;
}

store::WordQueryPtr wordPhrase(uint16_t fno, const Phrase& phrase) {
  return store::wordPhrase(fno, phrase.text, phrase.truncated);
}

store::WordQueryPtr wordNear(uint16_t fno, const Phrase& a, const Phrase& b, uint16_t distance) {
  return store::wordNear(fno, wordPhrase(fno, a), wordPhrase(fno, b), distance);
}

std::vector<size_t> phraseAt(const EntryWords& entry, const std::vector<std::string>& phrase, bool truncated) {
  return phraseAtBy(entry.size(), phrase, truncated, [&](size_t place, const std::string& wanted, bool stem) {
    // A place can hold several words, and one match is enough; a place with none matches nothing.
    return std::any_of(entry[place].begin(), entry[place].end(),
                       [&](const std::string& w) { return wordMatches(w, wanted, stem); });
  });
}

bool phrasesNear(const EntryWords& entry, const std::vector<std::string>& a, bool aTruncated,
                 const std::vector<std::string>& b, bool bTruncated, uint16_t distance, bool ordered) {
  // Distance 0 is treated as 1, meaning directly adjacent.
  const size_t most = distance ? distance : 1;
  const std::vector<size_t> as = phraseAt(entry, a, aTruncated), bs = phraseAt(entry, b, bTruncated);
  for (size_t sa : as)
    for (size_t sb : bs) {
      // Places of the last words. An empty phrase has no starts, so size() - 1 is never reached
      // with size 0.
      const size_t endA = sa + a.size() - 1, endB = sb + b.size() - 1;
      // With `a` at places 3 and 4 and `b` starting at 6, the gap is 2. Testing sb > endA first
      // rules out overlapping phrases and keeps the unsigned subtraction from wrapping.
      if (sb > endA && sb - endA <= most) return true;
      if (!ordered && sa > endB && sa - endB <= most) return true;
    }
  return false;
}

}  // namespace engine::query
