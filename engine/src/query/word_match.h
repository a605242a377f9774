// Engine queries (internal): words searched in entries. A phrase (one word
// or several side by side, the last perhaps truncated) becomes a query
// for the word index (store::WordQuery); where the index alone cannot decide (the
// order of a "w" proximity, accents that must agree, a field without a
// word index), an entry's words are matched here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/query.h"
#include "engine/src/index/indexer.h"
#include "engine/src/store/index_store.h"

namespace engine::query {

struct Phrase {
  std::string text;        // the words as meant
  bool truncated = false;  // the last word is a stem
};

// The words of a term-like node: a sequence's members joined by blanks (only
// its last member's truncation counts).
Phrase phraseOf(const QTERM& n);

// The word-index query of a phrase in a field.
store::WordQueryPtr wordPhrase(uint16_t fno, const Phrase& phrase);
// Entries with both phrases within `distance` words of each other.
store::WordQueryPtr wordNear(uint16_t fno, const Phrase& a, const Phrase& b, uint16_t distance);

// Whether a word of an entry matches a word searched for: the same, or
// starting with it when that is a stem.
inline bool wordMatches(std::string_view word, std::string_view wanted, bool stem) {
  return stem ? word.starts_with(wanted) : word == wanted;
}

// Where a phrase's words start among an entry's `places`, a place
// matching a word as `matches(place, word, stem)` answers.
template <class Matches>
std::vector<size_t> phraseAtBy(size_t places, const std::vector<std::string>& phrase, bool truncated,
                               const Matches& matches) {
  std::vector<size_t> at;
  if (phrase.empty() || phrase.size() > places) return at;
  for (size_t i = 0; i + phrase.size() <= places; ++i) {
    bool all = true;
    for (size_t j = 0; j < phrase.size() && all; ++j) all = matches(i + j, phrase[j], truncated && j + 1 == phrase.size());
    if (all) at.push_back(i);
  }
  return at;
}

// Where a phrase's words start in an entry's words by place (a place
// matches a word when its word or one of its parts does).
std::vector<size_t> phraseAt(const EntryWords& entry, const std::vector<std::string>& phrase, bool truncated);
// Whether `b` starts within `distance` words after `a` ends (and, unless
// `ordered`, the other way round).
bool phrasesNear(const EntryWords& entry, const std::vector<std::string>& a, bool aTruncated,
                 const std::vector<std::string>& b, bool bTruncated, uint16_t distance, bool ordered);

}  // namespace engine::query
