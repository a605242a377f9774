// Engine sets: record sets and saved sets.
//
// A CRecSet is a list of record numbers in an order of its own: the search
// order of a query's result (ascending record numbers), or the order of a
// sort. A CTBRSet is a textbase set: the query that made it (its text and
// parsed statement), its record set in search order, its sort set when it
// was sorted, and, once saved, its object information (TBOBJINFO of kind
// OBJ_SET). Sets live in memory; a saved set is a stored object whose body
// EncodeSet writes:
//
//   the query text (UTF-8), a zero byte
//   the record count, 32 bits
//   one byte: 0 when the record numbers follow, 1 when only the query is kept
//   the record numbers in set order: each the difference to the one before
//   (the first to 0), zigzag-coded, as a variable-length number (7 bits a
//   byte, low bits first, high bit set on every byte but the last)
//
// so the record numbers go with the object: saving replaces them and
// deleting the set (tbfDeleteObject) removes everything in one statement.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/errors.h"
#include "engine/objinfo.h"
#include "engine/query.h"

class CDBCtx;
class CDBHeader;
class CTX;
struct tagTFILE;

class CRecSet {
 public:
  // Flag word.
  enum : uint16_t {
    RSF_SKIPPED = 0x1,  // records of the set were found deleted and marked (MarkRecno)
    RSF_REMOVED = 0x2,  // the marked records were removed (RemoveMarkedRecnos)
  };

  CRecSet() = default;
  explicit CRecSet(std::vector<int32_t> recnos);

  int32_t getSetCount() const { return static_cast<int32_t>(recnos_.size()); }
  // The count the set had when it was made (removals do not change it).
  int32_t getOrigSetCount() const { return origCount_; }
  // The record at a position (from 0); -1 outside the set.
  int32_t getRecno(int32_t index) const;
  // The position of a record; -1 when the set does not hold it. Costs a
  // binary search in a set in record order, a table built once otherwise.
  int32_t getRecnoIndex(int32_t recno) const;
  const std::vector<int32_t>& Recnos() const { return recnos_; }

  // A copy with the marks and flags (the textbase context is not needed).
  std::unique_ptr<CRecSet> CopySet(CDBCtx* dbctx = nullptr) const;
  // A copy in ascending record order.
  std::unique_ptr<CRecSet> CopySetOrdered() const;

  // Marks the record at a position as gone (with `flag` RSF_SKIPPED): it is
  // left out by the next RemoveMarkedRecnos, also of copies made since.
  void MarkRecno(int32_t index, int flag);
  // Removes the marked records; the flag word's RSF_SKIPPED becomes
  // RSF_REMOVED. `mode` (2 or 6) is accepted for the callers.
  void RemoveMarkedRecnos(int mode);
  // Adds a record at the end (a set built by the caller).
  void AddRecno(int32_t recno);
  // Takes a record out; false when the set did not hold it.
  bool RemoveRecno(int32_t recno);
  // The query's relevance scores of its records, by record number
  // ascending (empty when the query gave none), for relevance-ranked sorts.
  // A query leaves a maker, and the scores are made when first asked for
  // (Scores, Score), for the records the set holds then: a relevance sort
  // is their only reader, and making them costs a lookup of every term on
  // its own. Scores set directly are taken as they are.
  using Scores = std::vector<std::pair<int32_t, float>>;
  mutable Scores scores;  // made on first reading when a maker waits
  const Scores& getScores() const;
  float Score(int32_t recno) const;
  using ScoreMaker = std::function<Scores(const std::vector<int32_t>& recnos)>;
  void setScoreMaker(std::shared_ptr<const ScoreMaker> make) { makeScores_ = std::move(make); }
  // Writes "<n> records:" and the record numbers, ten to a line.
  STATUS DumpSet(tagTFILE* file, int options) const;

  uint16_t flags = 0;  // RSF_*

 private:
  void Changed() {
    lookup_.clear();
    sorted_ = -1;
  }

  std::vector<int32_t> recnos_;
  int32_t origCount_ = 0;
  mutable std::shared_ptr<const ScoreMaker> makeScores_;  // until the scores are made
  std::vector<int32_t> marked_;  // record numbers marked gone
  mutable std::unordered_map<int32_t, int32_t> lookup_;  // position by record, when not in record order
  mutable int sorted_ = -1;  // whether the numbers ascend; -1 not known yet
};

// Move codes of CTBRSet::getSetRecno.
enum : int {
  MOVE_AT = 1,
  MOVE_PREVIOUS = 3,
  MOVE_NEXT = 4,
  MOVE_FIRST = 5,
  MOVE_LAST = 6,
};

// An object file of a textbase (CFVDatabase::GetObjFile): the textbase
// (public sets and skeletons) or the user file (private ones).
struct CObjFile {
  uint16_t owner = OBJF_PUBLIC;
  CDBHeader* header = nullptr;  // the textbase whose files these are
};

class CTBRSet {
 public:
  CTBRSet(CDBCtx* dbctx, std::string query, std::unique_ptr<CRecSet> set, std::unique_ptr<STATEMENT> statement);
  ~CTBRSet();

  TBOBJINFO info;  // name empty: an unnamed set

  CRecSet* getRecSet() const { return recSet_.get(); }
  // The set in sort order; null when it was not sorted.
  CRecSet* getSortSet() const { return sortSet_.get(); }
  void setRecSet(std::unique_ptr<CRecSet> set);
  void setSortSet(std::unique_ptr<CRecSet> set) { sortSet_ = std::move(set); }
  // Hands the sort set over (null when none), leaving the set unsorted.
  std::unique_ptr<CRecSet> takeSortSet() { return std::move(sortSet_); }
  // The sort index (engine/sort.h): a key text per place in the sort set.
  // A sort leaves a maker, and the texts are made when first asked for
  // (only reports read them), for the places the sort set still has.
  const std::vector<std::string>& getSortIndex() const;
  void setSortIndex(std::vector<std::string> keys) {
    sortIndex_ = std::move(keys);
    makeSortIndex_ = nullptr;
  }
  using SortIndexMaker = std::function<std::vector<std::string>(const CRecSet& sortSet)>;
  void setSortIndexMaker(SortIndexMaker make) {
    sortIndex_.clear();
    makeSortIndex_ = std::move(make);
  }

  const std::string& getQueryStg() const { return query_; }
  void replaceQueryStg(std::string_view query) { query_ = std::string(query); }
  STATEMENT* getStatement() const { return statement_.get(); }
  void setStatement(std::unique_ptr<STATEMENT> statement) { statement_ = std::move(statement); }

  // Moves in the set in its current order (the sort set when there is one):
  // MOVE_AT the record at `index`, MOVE_PREVIOUS, MOVE_NEXT, MOVE_FIRST,
  // MOVE_LAST. Answers the record and sets `index` to its position; -1
  // (index unchanged) when there is no such record.
  int32_t getSetRecno(int move, int32_t& index) const;
  // Omits a record from the set (and from its sort set).
  STATUS deleteSetRecno(CDBCtx& dbctx, int32_t recno);
  // Records of the set whose index updates wait (deferred indexing).
  int32_t countPendingUpdates() const;
  // The stored form of the set (see above). `file` names where it goes.
  STATUS EncodeSet(const CObjFile& file, std::vector<uint8_t>& data) const;

 private:
  CDBCtx* dbctx_;
  std::string query_;
  std::unique_ptr<CRecSet> recSet_;
  std::unique_ptr<CRecSet> sortSet_;
  mutable std::vector<std::string> sortIndex_;
  mutable SortIndexMaker makeSortIndex_;
  std::unique_ptr<STATEMENT> statement_;
};

// Wraps a query's result as a textbase set; `set` null gives an empty set
// (an unnamed set of its own), `info` null an unnamed one.
std::unique_ptr<CTBRSet> rsNewRSet(CDBCtx& dbctx, std::string_view query, std::unique_ptr<CRecSet> set,
                                   std::unique_ptr<STATEMENT> statement, const TBOBJINFO* info);

// Reads a saved set (public or private by info.flags) with its query and
// records, leaving out records deleted since it was saved or hidden from
// the user; `dropped` gets how many. Null when there is no such set
// (nothing pending) or it cannot be read (error pending).
std::unique_ptr<CTBRSet> rsReadSet(CDBCtx& dbctx, const TBOBJINFO& info, int32_t& dropped);

// The stored query text of a saved set; none when there is no such set.
std::optional<std::string> tbfReadSetQuery(CDBHeader& header, const TBOBJINFO& info);
// The same for a textbase that is not open (folder and name locate it).
std::optional<std::string> tbfReadSetQuery(CTX& ctx, std::string_view folder, std::string_view name,
                                           const TBOBJINFO& info);

// Frees what an object keeps outside its body: the values of a record
// skeleton kept at the address `chainStart` (CFVDatabase::WriteRecSkel) in
// the object file. A saved set keeps its record numbers in its body, so
// its chain start 0 frees nothing. ST_FAIL with the error pending when the
// file cannot be written.
STATUS cfFreeCellChain(const CObjFile& file, uint32_t chainStart);
