// Engine sets: sorting a set (rsSortSet) by a sort descriptor
// (engine/sortdesc.h), and the sort index that reports walk in step with
// the sorted set to find where their groups start and end.
//
// A sort runs on a worker thread with a SORTSETCTX shared with the status
// dialog: the dialog writes the state word, the sort writes the progress
// and, as its very last access to the record, the done flag. The sorted
// order goes into the set's sort set; its record set keeps the search
// order.
//
// Keys. Each sort key gives each record a key from the field's entries,
// filed by the field type's options (typeOptions, index flags by type:
// word by word, leading articles, digits by value), so numbers and dates
// sort by value. A record's key is its first entry's; with SORTF_EXPLODED
// the record comes once for every entry (only the first exploded key
// explodes; later ones take their first entry). The first key takes the
// entries of the first sort field and then of the interfile fields (so
// exploded, a record comes under every author and every editor); when they
// are all empty, the first alternate field with an entry stands in. An
// empty key sorts first, or last with SORTF_EMPTIES_LAST, whatever the
// direction; SORTF_REVERSE turns that key's order round. Records with equal
// keys keep their order in the set. A field of a linked textbase
// (linkField not 0) gives empty keys until linked textbases are reached.
//
// Kinds: SORTK_FIELDS; SORTK_FIELDS_OMIT leaves out records whose first key
// is empty; SORTK_TEXTBASE sorts by the header's default sort order;
// SORTK_RELEVANCE by the scores the query gave the records (highest
// first); SORTK_UNSORTED keeps the set's order.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/errors.h"
#include "engine/sortdesc.h"
#include "engine/worker.h"

class CDBCtx;
class CTBRSet;

// Index flags that sort keys are filed with, by field type 0 to 16 (the
// default term-index flags of each type).
constexpr std::array<uint16_t, 17> kSortTypeOptions = {0, 27, 0, 19, 19, 19, 19, 3, 3, 3, 19, 19, 3, 27, 19, 19, 27};

struct SORTSETCTX {
  CDBCtx* dbctx = nullptr;           // the open textbase
  CTBRSet* set = nullptr;            // the set to sort (the program's current set)
  SORTDESC desc;                     // the sort descriptor
  std::array<uint16_t, 17> typeOptions = kSortTypeOptions;
  WORKSTATUS status;                 // state word, progress, done flag (set last by rsSortSet)
  std::atomic<int16_t> result{0};    // what rsSortSet answered
};

// Sorts ctx->set into its sort set and builds its sort index. Answers (and
// leaves in ctx->result) ST_OK when sorted; ST_END when the set keeps its
// order (unsorted kind, no keys, no default sort order, no scores, or a
// stop through the state word), with no sort set; ST_FAIL with the error
// pending in the textbase context.
int16_t rsSortSet(SORTSETCTX* ctx);

// The sort index of a sorted set: for each place in its sort set, the key
// text: every key's text followed by the character 26 (so a text with n
// keys has n separators), then a reference "field,entry" (",link" when the
// field is linked) for the exploded key. Key texts are equal exactly when
// the records sort as equals. The calls walk it: idxReadRootNodeNum opens
// it (false when the set has none), idxBTLeastKey gives the first key and
// sets the position, idxBTNextKey the next (null past the end).
bool idxReadRootNodeNum(const CTBRSet& set, int level, int options);
const std::string* idxBTLeastKey(const CTBRSet& set, int32_t& position);
const std::string* idxBTNextKey(const CTBRSet& set, int32_t& position);
void idxClose(const CTBRSet& set);
