// Engine store (internal): the exact check of a word sub-tree on one row of
// the word index, shared by the back ends. A back end that finds the rows
// which may hold a sub-tree with exact proximities (store::wordNearExact)
// reads, for each such row, where the sub-tree's phrases and the entry
// boundaries stand, and keeps the row when the check holds: on SQLite inside
// the statement (the FTS5 function tb_words), on PostgreSQL from the places
// one statement returns with the rows.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/src/store/index_store.h"

namespace engine::store {

// Whether a sub-tree has a proximity made by wordNearExact.
bool hasExactNear(const WordQuery& q);

// A sub-tree as the check reads it: its nodes, and its phrases each once.
struct WordCheck {
  struct Node {
    WordQuery::Op op = WordQuery::Op::Phrase;
    int a = -1, b = -1;  // Phrase: `a`, its phrase; Near: the two phrases; And, Or, Not: the two nodes
    uint16_t distance = 0;
    bool exact = false, ordered = false;
  };
  std::vector<Node> nodes;
  // The phrases (Op::Phrase nodes of the query, which must outlive the
  // check): one for each field, text and stem, or (`eachPlace`) one for
  // each place the query has a phrase, left to right.
  std::vector<const WordQuery*> phrases;
  // A proximity reaches past the next word: the entry boundaries' places
  // are needed.
  bool boundaries = false;
  int root = -1;
};
// `eachPlace`: a phrase the query has twice is two phrases of the check,
// for a back end that reads each place's phrase where that place stands in
// its own expression.
WordCheck wordCheckOf(const WordQuery& q, bool eachPlace = false);

// A row's places, as the back end reads them.
class WordPlaces {
 public:
  virtual ~WordPlaces() = default;
  // Where a phrase of the check starts in the row, ascending; -1: where the
  // entry boundaries stand. Places count the row's words (a boundary takes
  // one), all from the same origin.
  virtual const std::vector<int>& Places(int phrase) = 0;
  // The words of a phrase (its places side by side).
  virtual int Size(int phrase) = 0;
};

// Whether the row holds the sub-tree: a phrase is there; a proximity's
// second phrase starts at most its distance after the first ends, in one
// entry, without overlapping (either way round unless ordered); a word
// index NEAR (not exact) by FTS5's own rule (either order, overlapping
// allowed, the boundaries counted as words); AND, OR, NOT as they say.
bool wordCheckHolds(const WordCheck& check, WordPlaces& places);

}  // namespace engine::store
