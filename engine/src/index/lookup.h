// Engine index (internal): looking records up in the indexes. Every lookup
// answers the record numbers that match, ascending and each once; the
// query evaluator combines them, tiQuery answers one of them.
//
// The indexes ignore case and accents. With `accents` set a lookup keeps
// only the entries whose accents agree with the term's too (the engine
// option "ignore accents" off).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/src/index/term_keys.h"
#include "engine/src/store/index_store.h"

class CDBHeader;

namespace engine {

using Recnos = std::vector<int32_t>;

// Sorts and drops repeated numbers.
void normalise(Recnos& r);

// Entries of the field that file as `text` (exact term).
bool lookupExact(CDBHeader& header, uint16_t fno, std::string_view text, bool accents, Recnos& out);
// Entries whose fold starts with the stem's (truncated term).
bool lookupStem(CDBHeader& header, uint16_t fno, std::string_view stem, bool accents, Recnos& out);
// Entries between two texts in the field's filing order; a missing end is
// open; an inclusive end takes everything that files as it (case and
// accents aside).
struct RangeEnd {
  std::string text;
  bool inclusive = true;
};
bool lookupRange(CDBHeader& header, uint16_t fno, const std::optional<RangeEnd>& from,
                 const std::optional<RangeEnd>& to, Recnos& out);
// The sort keys [low, high) of such a range (an empty `high`: no upper
// end); false when nothing can lie in it.
bool rangeKeys(const TermKeys& keys, const std::optional<RangeEnd>& from, const std::optional<RangeEnd>& to,
               std::string& low, std::string& high);
// Records with any entry in the field.
bool lookupAny(CDBHeader& header, uint16_t fno, Recnos& out);
// Records whose row of the word index matches a word sub-tree.
bool lookupWords(CDBHeader& header, const store::WordQuery& query, Recnos& out);
// Every live record.
bool lookupAll(CDBHeader& header, Recnos& out);
// Takes out records deleted under deferred indexing (still indexed until
// the updates are posted).
bool dropDeferredDeletes(CDBHeader& header, Recnos& r);

}  // namespace engine
