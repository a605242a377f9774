// Engine sets (internal): the keys a sort compares. Each level of a sort
// gives each record of the set its candidates: the entries of its fields
// in order (the first field with entries, else the first alternate field
// with any), each with a rank: equal keys have equal ranks, and a lower
// rank sorts first. Ranks are had in one of two ways:
//
//   from the index: the level is one term-indexed field whose stored keys
//     order as the sort wants, and no update waits. Its term index is
//     walked once in key order, keeping the set's records; no key is read
//     into memory. When equal keys need not be told (the sort's only level,
//     ascending, of a set in record order: records of equal keys come in
//     the walk's order anyway) the keys are not read at all, and every
//     entry's rank is its place in the walk.
//   from the keys: otherwise the keys are read from the term index, or made
//     again from the stored values when the index files the field another
//     way (or lags behind), and ranked by sorting them. A field of a linked
//     textbase ("Name@Publisher") always gives its keys this way: they are
//     made from the values of each record's linked records, in the order
//     of its link entries, as the linked textbase files them.
//
// Ranks of one level are comparable across its fields and records.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sortdesc.h"

class CDBCtx;
class CDBHeader;
struct WORKSTATUS;

namespace engine::sets {

// A field a sort level reads: one of the textbase's own (link 0), or field
// `fno` of the textbase linked through link field `link`.
struct SortField {
  uint16_t fno = 0;
  uint16_t link = 0;
  bool operator==(const SortField&) const = default;
};

// A level of a sort: its field (and, for the first level, the interfile
// fields) and alternate fields.
struct Level {
  std::vector<SortField> fields;
  std::vector<SortField> alternates;  // first level only
  uint8_t flags = 0;                  // SORTF_*
};

// Twelve bytes without padding: the sort copies one for every record and
// level, and a padded one was copied in overlapping halves, the second
// read back from two stores just made (a stall each time).
struct Candidate {
  uint16_t fno = 0;
  uint16_t link = 0;  // the link field when fno is a linked textbase's
  uint32_t entry = 0;
  uint32_t rank = 0;  // from 1; equal keys, equal ranks
};

class LevelKeys {
 public:
  virtual ~LevelKeys() = default;
  // The candidates of the record at a position of the set (the first alone
  // unless `all`), appended to `out` in order.
  virtual void Of(uint32_t position, bool all, std::vector<Candidate>& out) const = 0;
  // The first candidate alone (an empty one, rank 0, when there is none):
  // what a level that does not explode takes, asked once per record.
  virtual Candidate FirstOf(uint32_t position) const {
    scratch_.clear();
    Of(position, false, scratch_);
    return scratch_.empty() ? Candidate{} : scratch_.front();
  }
  // Every position's first candidate in one array, when the keys are held
  // so (null otherwise): read in place, as FirstOf's answer, copied through
  // registers, came back in pieces that the next read of it stalled on.
  virtual const Candidate* Firsts() const { return nullptr; }

 private:
  mutable std::vector<Candidate> scratch_;  // FirstOf's, kept between records
};

// The set a sort sorts, with what the key readers need to know of it.
struct SortInput {
  CDBHeader& header;
  CDBCtx* dbctx;                       // reaches the linked textbases
  const std::vector<int32_t>& recnos;  // in the set's order
  const std::array<uint16_t, 17>& typeOptions;
  bool fresh = false;                  // no record waits for its index updates
  bool oneLevel = false;               // the sort has no other level
};

// The keys of a level, by the cheaper way that gives the sort's order. Null
// with `failed` set when the database fails (the error pending), or with
// `stopped` when the status asks to stop.
std::unique_ptr<LevelKeys> levelKeys(const SortInput& in, const Level& level, WORKSTATUS& status, bool& failed);

// The index options a field's keys are made with in a sort.
uint16_t sortOptions(const CDBHeader& header, uint16_t fno, const std::array<uint16_t, 17>& typeOptions);

}  // namespace engine::sets
