// Engine sets: record sets (CRecSet) and textbase sets (CTBRSet) in memory.
#include <algorithm>
#include <cstdio>

#include "engine/header.h"
#include "engine/dbctx.h"
#include "engine/recset.h"
#include "engine/src/database_state.h"
#include "engine/src/store/index_store.h"
#include "engine/textfile.h"

// The count is taken from the member, because the parameter has already been moved from.
CRecSet::CRecSet(std::vector<int32_t> recnos)
    : recnos_(std::move(recnos)), origCount_(static_cast<int32_t>(recnos_.size())) {}

int32_t CRecSet::getRecno(int32_t index) const {
  return index >= 0 && index < getSetCount() ? recnos_[static_cast<size_t>(index)] : -1;
}

// Whether the numbers ascend is tested once and remembered in `sorted_`: ascending sets use binary
// search, others a map built on first use. Filling it from the back lets the lowest position
// overwrite later ones, so {7, 3, 7} finds 7 at 0. Both caches depend on `recnos_`, so edits must
// be followed by Changed().
int32_t CRecSet::getRecnoIndex(int32_t recno) const {
  if (sorted_ < 0) sorted_ = std::is_sorted(recnos_.begin(), recnos_.end()) ? 1 : 0;
  if (sorted_) {
    const auto it = std::lower_bound(recnos_.begin(), recnos_.end(), recno);
    return it != recnos_.end() && *it == recno ? static_cast<int32_t>(it - recnos_.begin()) : -1;
  }
  if (lookup_.empty())
    for (size_t i = recnos_.size(); i-- > 0;) lookup_[recnos_[i]] = static_cast<int32_t>(i);  // first position wins
  const auto it = lookup_.find(recno);
  return it == lookup_.end() ? -1 : it->second;
}

std::unique_ptr<CRecSet> CRecSet::CopySet(CDBCtx* dbctx) const {
  (void)dbctx;
  auto copy = std::make_unique<CRecSet>(recnos_);
  // The constructor counted the current numbers; the copy must keep the original count, which may
  // be larger after removals.
  copy->origCount_ = origCount_;
  copy->marked_ = marked_;
  copy->flags = flags;
  copy->scores = scores;
  copy->makeScores_ = makeScores_;
  return copy;
}

// Scores are made on first demand and the maker is then dropped, so it runs at most once. It
// receives ascending numbers without duplicates, whatever the set's order, and must return its
// pairs ascending by record for the search in Score.
const CRecSet::Scores& CRecSet::getScores() const {
  if (makeScores_) {
    if (scores.empty()) {
      std::vector<int32_t> ordered = recnos_;
      std::sort(ordered.begin(), ordered.end());
      ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
      scores = (*makeScores_)(ordered);
    }
    makeScores_.reset();
  }
  return scores;
}

std::unique_ptr<CRecSet> CRecSet::CopySetOrdered() const {
  auto copy = CopySet();
  // Sorting directly is fine here because the fresh copy has not yet cached any lookup.
  std::sort(copy->recnos_.begin(), copy->recnos_.end());
  return copy;
}

float CRecSet::Score(int32_t recno) const {
  const Scores& all = getScores();
  // The -1 sorts before any score of zero or more, so the search lands on the record's own entry.
  // A record without one scores 0.
  const auto it = std::lower_bound(all.begin(), all.end(), std::make_pair(recno, -1.0f));
  return it != all.end() && it->first == recno ? it->second : 0.0f;
}

// Remembers the record number, not the position, and leaves the set as it is, so indexes stay
// valid until RemoveMarkedRecnos.
void CRecSet::MarkRecno(int32_t index, int flag) {
  const int32_t recno = getRecno(index);
  if (recno < 0) return;
  marked_.push_back(recno);
  flags |= static_cast<uint16_t>(flag & RSF_SKIPPED);
}

void CRecSet::RemoveMarkedRecnos(int mode) {
  (void)mode;
  if (marked_.empty()) return;
  std::sort(marked_.begin(), marked_.end());
  // Every occurrence of a marked number goes, and marking one twice does no harm. `origCount_` is
  // left alone.
  std::erase_if(recnos_, [&](int32_t r) { return std::binary_search(marked_.begin(), marked_.end(), r); });
  marked_.clear();
  Changed();
  if (flags & RSF_SKIPPED) flags = static_cast<uint16_t>((flags & ~RSF_SKIPPED) | RSF_REMOVED);
}

void CRecSet::AddRecno(int32_t recno) {
  recnos_.push_back(recno);
  ++origCount_;
  Changed();
}

// Removes the first occurrence only and, unlike AddRecno, leaves `origCount_` unchanged.
bool CRecSet::RemoveRecno(int32_t recno) {
  const int32_t at = getRecnoIndex(recno);
  if (at < 0) return false;
  recnos_.erase(recnos_.begin() + at);
  Changed();
  return true;
}

STATUS CRecSet::DumpSet(tagTFILE* file, int options) const {
  (void)options;
  std::string text = std::to_string(recnos_.size()) + " records:";
  for (size_t i = 0; i < recnos_.size(); ++i) {
    text += (i % 10 == 0) ? "\r\n  " : " ";
    text += std::to_string(recnos_[i]);
  }
  text += "\r\n";
  return txtfPutS(text, file);
}

CTBRSet::CTBRSet(CDBCtx* dbctx, std::string query, std::unique_ptr<CRecSet> set,
                 std::unique_ptr<STATEMENT> statement)
    : dbctx_(dbctx),
      query_(std::move(query)),
      recSet_(set ? std::move(set) : std::make_unique<CRecSet>()),
      statement_(std::move(statement)) {
  info.flags = 0;
}

CTBRSet::~CTBRSet() = default;

void CTBRSet::setRecSet(std::unique_ptr<CRecSet> set) {
  // The sorted set, its index and a pending index maker belong to the old records, so they go with
  // them.
  recSet_ = set ? std::move(set) : std::make_unique<CRecSet>();
  sortSet_.reset();
  sortIndex_.clear();
  makeSortIndex_ = nullptr;
}

const std::vector<std::string>& CTBRSet::getSortIndex() const {
  if (makeSortIndex_) {
    if (sortSet_) sortIndex_ = makeSortIndex_(*sortSet_);
    // The maker is dropped even when there is no sorted set to index, so it is never tried again.
    makeSortIndex_ = nullptr;
  }
  return sortIndex_;
}

int32_t CTBRSet::getSetRecno(int move, int32_t& index) const {
  const CRecSet& set = sortSet_ ? *sortSet_ : *recSet_;
  int32_t at = -1;
  switch (move) {
    case MOVE_AT: at = index; break;
    case MOVE_PREVIOUS: at = index - 1; break;
    case MOVE_NEXT: at = index + 1; break;
    case MOVE_FIRST: at = 0; break;
    case MOVE_LAST: at = set.getSetCount() - 1; break;
    default: return -1;
  }
  const int32_t recno = set.getRecno(at);
  // The position moves only on success: at index 4 of five records MOVE_NEXT returns -1 and leaves
  // 4. On an empty set MOVE_LAST asks for -1 and fails the same way.
  if (recno >= 0) index = at;
  return recno;
}

STATUS CTBRSet::deleteSetRecno(CDBCtx& dbctx, int32_t recno) {
  (void)dbctx;
  const bool inSet = recSet_->RemoveRecno(recno);
  // Both sets must lose the record, or sorted navigation would still reach it; the status depends
  // on the main set alone.
  if (sortSet_) sortSet_->RemoveRecno(recno);
  return inSet ? ST_OK : ST_END;
}

int32_t CTBRSet::countPendingUpdates() const {
  CDBHeader* header = dbctx_ ? dbctx_->engPrimaryDBh() : nullptr;
  if (!header || !header->Database().State().db) return 0;
  int32_t count = 0;
  // Walks the store's pending records and looks each up in the set, so no status is read per set
  // member.
  engine::store::recordsWithStatus(*header->Database().State().db, RS_PENDING, [&](int32_t recno) {
    if (recSet_->getRecnoIndex(recno) >= 0) ++count;
  });
  return count;
}
