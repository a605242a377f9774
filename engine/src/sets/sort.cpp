// Engine sets: sorting a set into its sort set (rsSortSet), and its sort
// index, whose texts are made when a caller first reads them.
#include "engine/sort.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/recset.h"
#include "engine/values.h"
#include "engine/src/database_state.h"
#include "engine/src/index/term_keys.h"
#include "engine/src/sets/sort_keys.h"
#include "engine/src/store/record_store.h"

namespace store = engine::store;

namespace {

using engine::sets::Candidate;
using engine::sets::Level;
using engine::sets::LevelKeys;

constexpr char kKeyEnd = '\x1A';
constexpr size_t kPollEvery = 256;  // records between looks at the state word
constexpr size_t kMaxLevels = SORTDESC::kMaxKeys;

// The places of the sorted set, each a record (or an entry of its exploded
// key) with the key it takes at each level; held column by column.
class Rows {
 public:
  explicit Rows(size_t levels) : levels_(levels) {}
  void Reserve(size_t n) {
    recnos_.reserve(n);
    positions_.reserve(n);
    subs_.reserve(n);
    keys_.reserve(n * levels_);
  }
  void Add(int32_t recno, uint32_t position, uint32_t sub, const Candidate* keys) {
    recnos_.push_back(recno);
    positions_.push_back(position);
    subs_.push_back(sub);
    for (size_t l = 0; l < levels_; ++l) keys_.push_back(keys[l]);
  }
  size_t Size() const { return recnos_.size(); }
  size_t Levels() const { return levels_; }
  int32_t Recno(size_t i) const { return recnos_[i]; }
  // The row's place in the set (records with equal keys keep the set's
  // order) and its entry's place among the record's when exploded.
  uint32_t Position(size_t i) const { return positions_[i]; }
  uint32_t Sub(size_t i) const { return subs_[i]; }
  // Its key at a level; rank 0: empty.
  const Candidate& Key(size_t i, size_t level) const { return keys_[i * levels_ + level]; }

 private:
  size_t levels_;
  std::vector<int32_t> recnos_;
  std::vector<uint32_t> positions_, subs_;
  std::vector<Candidate> keys_;
};

// A rank placed as its level orders (0 empty, else 1 to `top`): ascending
// places give the level's order, empties first or last whatever the
// direction.
uint32_t placeOf(uint32_t rank, uint8_t flags, uint32_t top) {
  if (rank == 0) return (flags & SORTF_EMPTIES_LAST) ? UINT32_MAX : 0;
  return (flags & SORTF_REVERSE) ? top + 1 - rank : rank;
}

// The rows in sort order: by their places level by level, then by their
// place in the set, then (exploded) by their entry's place in the record.
std::vector<uint32_t> sortOrder(const Rows& rows, const std::vector<Level>& levels) {
  const size_t count = levels.size();
  std::vector<uint32_t> top(count, 0);
  for (size_t i = 0; i < rows.Size(); ++i)
    for (size_t l = 0; l < count; ++l) top[l] = std::max(top[l], rows.Key(i, l).rank);
  std::vector<uint32_t> order(rows.Size());
  if (count == 1) {
    // One key: the rows come in the set's order (and an exploded record's
    // entries in theirs), so counting them into their places keeps that
    // order among equals. Empties last take the place after the last.
    const auto bucket = [&](size_t i) {
      const uint32_t place = placeOf(rows.Key(i, 0).rank, levels[0].flags, top[0]);
      return place == UINT32_MAX ? size_t{top[0]} + 1 : size_t{place};
    };
    std::vector<uint32_t> starts(size_t{top[0]} + 3, 0);
    for (size_t i = 0; i < rows.Size(); ++i) ++starts[bucket(i) + 1];
    for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
    for (uint32_t i = 0; i < rows.Size(); ++i) order[starts[bucket(i)]++] = i;
    return order;
  }
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<uint32_t> places(rows.Size() * count);
  for (size_t i = 0; i < rows.Size(); ++i)
    for (size_t l = 0; l < count; ++l) places[i * count + l] = placeOf(rows.Key(i, l).rank, levels[l].flags, top[l]);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    for (size_t l = 0; l < count; ++l)
      if (places[a * count + l] != places[b * count + l]) return places[a * count + l] < places[b * count + l];
    return rows.Position(a) != rows.Position(b) ? rows.Position(a) < rows.Position(b) : rows.Sub(a) < rows.Sub(b);
  });
  return order;
}

int16_t finish(SORTSETCTX* ctx, int16_t result) {
  ctx->result.store(result, std::memory_order_relaxed);
  ctx->status.Finish();  // the last access to the record
  return result;
}

// The levels of a sort. A field of a linked textbase counts when the link
// reaches a textbase that has it and the current password may see it.
std::vector<Level> levelsOf(const SORTDESC& desc, CDBCtx& dbctx, const CDBHeader& header) {
  std::vector<Level> levels;
  const auto usable = [&](const SORTFLDID& k) {
    if (k.linkField == 0) {
      const FLDDEF* f = header.Field(k.field);
      return f && !f->Gone();
    }
    const FLDDEF* link = header.Field(k.linkField);
    CDBHeader* linked = link && link->type == FT_LINK ? lnkGetLinkedTB(dbctx, k.linkField) : nullptr;
    const FLDDEF* f = linked ? linked->Field(k.field) : nullptr;
    const bool seen = f && !f->Gone() && lnkTestFieldAccess(dbctx, k.field, k.linkField);
    if (!seen) dbctx.ErrorDesc().Clear();
    return seen;
  };
  const auto field = [](const SORTFLDID& k) { return engine::sets::SortField{k.field, k.linkField}; };
  for (size_t i = 0; i < std::min<size_t>(desc.keyCount, kMaxLevels); ++i) {
    Level level;
    level.flags = desc.keys[i].flags;
    if (usable(desc.keys[i])) level.fields.push_back(field(desc.keys[i]));
    if (i == 0) {
      for (size_t j = 0; j < std::min<size_t>(desc.interfileCount, SORTDESC::kMaxInterfile); ++j)
        if (usable(desc.interfile[j])) level.fields.push_back(field(desc.interfile[j]));
      for (size_t j = 0; j < std::min<size_t>(desc.alternateCount, SORTDESC::kMaxAlternates); ++j)
        if (usable(desc.alternates[j])) level.alternates.push_back(field(desc.alternates[j]));
    }
    levels.push_back(std::move(level));
  }
  return levels;
}

// The sort index's texts for the rows still in the sort set: each level's
// fold (made from the stored entry) and the character 26, then the
// exploded entry's reference.
std::vector<std::string> sortIndexTexts(CDBCtx* dbctx, const Rows& rows, const std::vector<uint32_t>& sorted,
                                        size_t exploded, const std::array<uint16_t, 17>& typeOptions,
                                        const CRecSet& sortSet) {
  std::vector<std::string> index;
  CDBHeader* header = dbctx ? dbctx->engPrimaryDBh() : nullptr;
  if (!header || !header->Database().State().db) return index;
  store::Db& db = *header->Database().State().db;
  std::string fold;
  // The folds of a textbase's field, by field and link field.
  std::unordered_map<uint32_t, engine::TermKeys> keys;
  const auto keysOf = [&](CDBHeader& owner, uint16_t fno, uint16_t link) -> const engine::TermKeys& {
    const uint32_t id = fno | static_cast<uint32_t>(link) << 16;
    auto it = keys.find(id);
    if (it == keys.end()) {
      STRIPSPEC strip;
      strip.setStrip(&owner, owner.Field(fno)->type, engine::sets::sortOptions(owner, fno, typeOptions));
      it = keys.emplace(id, engine::TermKeys::ForField(owner, std::move(strip), owner.Database().State().ctx)).first;
    }
    return it->second;
  };
  // A linked textbase's key: the entry-th of the entries of the record's
  // linked records, numbered on across them as the sort numbered them.
  CFldVal reader;
  reader.Initialize(*dbctx);
  const auto linkedFold = [&](int32_t recno, const Candidate& k) {
    CDBHeader* linked = lnkGetLinkedTB(*dbctx, k.link);
    if (!linked || !linked->Field(k.fno)) return;
    uint32_t entry = 0;
    const int32_t count = lnkGetLinkEntryCnt(*dbctx, recno, k.link);
    for (int32_t n = 0; n < count; ++n) {
      if (reader.InitField(recno, k.fno, k.link, n) != ST_OK) return;
      for (std::string_view e : entriesOf(reader.LoadField())) {
        if (entry++ != k.entry) continue;
        keysOf(*linked, k.fno, k.link).FoldOf(e, fold);
        return;
      }
    }
  };
  const std::vector<int32_t>& order = sortSet.Recnos();
  index.reserve(order.size());
  std::string data;
  for (size_t n = 0, at = 0; n < sorted.size() && at < order.size(); ++n) {
    const uint32_t row = sorted[n];
    const int32_t recno = rows.Recno(row);
    if (recno != order[at]) continue;  // taken out of the sort set since
    ++at;
    std::string text;
    for (size_t l = 0; l < rows.Levels(); ++l) {
      const Candidate& k = rows.Key(row, l);
      fold.clear();
      if (k.rank && k.link) {
        linkedFold(recno, k);
      } else if (k.rank && header->Field(k.fno) && store::readValue(db, recno, k.fno, data)) {
        const std::vector<std::string_view> entries = entriesOf(data);
        if (k.entry < entries.size()) keysOf(*header, k.fno, 0).FoldOf(entries[k.entry], fold);
      }
      text += fold;
      text += kKeyEnd;
    }
    if (exploded < rows.Levels() && rows.Key(row, exploded).rank)
      text += std::to_string(rows.Key(row, exploded).fno) + "," + std::to_string(rows.Key(row, exploded).entry);
    index.push_back(std::move(text));
  }
  return index;
}

}  // namespace

int16_t rsSortSet(SORTSETCTX* ctx) {
  CDBHeader* header = ctx && ctx->dbctx ? ctx->dbctx->engPrimaryDBh() : nullptr;
  if (!ctx || !ctx->set || !header || !header->Database().State().db) {
    if (ctx) return finish(ctx, ST_FAIL);
    return ST_FAIL;
  }
  CTBRSet& set = *ctx->set;
  const std::vector<int32_t>& recnos = set.getRecSet()->Recnos();
  SORTDESC desc = ctx->desc;
  if (desc.kind == SORTK_TEXTBASE && !desc.Unpack(header->defaultSort)) return finish(ctx, ST_END);
  if (desc.kind == SORTK_UNSORTED) return finish(ctx, ST_END);
  ctx->status.total.store(static_cast<uint32_t>(recnos.size()), std::memory_order_relaxed);

  if (desc.kind == SORTK_RELEVANCE) {
    const CRecSet& scored = *set.getRecSet();
    if (scored.getScores().empty()) return finish(ctx, ST_END);
    std::vector<int32_t> order = recnos;
    const auto score = [&](int32_t r) { return scored.Score(r); };
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return score(a) > score(b); });
    set.setSortIndex({});
    set.setSortSet(std::make_unique<CRecSet>(std::move(order)));
    ctx->status.fraction.store(1.0f, std::memory_order_relaxed);
    return finish(ctx, ST_OK);
  }

  const std::vector<Level> levels = levelsOf(desc, *ctx->dbctx, *header);
  if (levels.empty()) return finish(ctx, ST_END);

  // The keys of every level, from the term index when it orders as wanted.
  bool pending = false;
  if (!store::anyPending(*header->Database().State().db, pending)) return finish(ctx, ST_FAIL);
  const engine::sets::SortInput input{*header, ctx->dbctx, recnos, ctx->typeOptions, !pending, levels.size() == 1};
  std::vector<std::unique_ptr<LevelKeys>> keys;
  for (const Level& level : levels) {
    bool failed = false;
    keys.push_back(engine::sets::levelKeys(input, level, ctx->status, failed));
    if (!keys.back()) return finish(ctx, failed ? ST_FAIL : ST_END);
  }

  // One row per record, or per entry of the first exploded key.
  size_t exploded = levels.size();
  for (size_t i = 0; i < levels.size() && exploded == levels.size(); ++i)
    if (levels[i].flags & SORTF_EXPLODED) exploded = i;
  Rows rows(levels.size());
  rows.Reserve(recnos.size());
  std::array<Candidate, kMaxLevels> key{};
  std::array<const Candidate*, kMaxLevels> firsts{};
  for (size_t i = 0; i < levels.size(); ++i) firsts[i] = keys[i]->Firsts();
  std::vector<Candidate> found;
  // The progress is told at each look at the state word and at the end.
  uint32_t untold = 0;
  for (uint32_t n = 0; n < recnos.size(); ++n) {
    if (n % kPollEvery == 0) {
      if (untold) ctx->status.Advance(std::exchange(untold, 0));
      if (ctx->status.WaitWhilePaused()) return finish(ctx, ST_END);
    }
    found.clear();
    for (size_t i = 0; i < levels.size(); ++i) {
      if (i != exploded) {
        key[i] = firsts[i] ? firsts[i][n] : keys[i]->FirstOf(n);
        continue;
      }
      keys[i]->Of(n, true, found);
      key[i] = found.empty() ? Candidate{} : found.front();
    }
    if (desc.kind == SORTK_FIELDS_OMIT && !key[0].rank) {
      ++untold;
      continue;
    }
    if (found.size() <= 1) {
      rows.Add(recnos[n], n, 0, key.data());
    } else {
      for (uint32_t k = 0; k < found.size(); ++k) {
        key[exploded] = found[k];
        rows.Add(recnos[n], n, k, key.data());
      }
    }
    ++untold;
  }
  if (untold) ctx->status.Advance(untold);

  std::vector<uint32_t> sorted = sortOrder(rows, levels);
  std::vector<int32_t> order;
  order.reserve(sorted.size());
  for (uint32_t i : sorted) order.push_back(rows.Recno(i));
  set.setSortSet(std::make_unique<CRecSet>(std::move(order)));
  set.setSortIndexMaker([dbctx = ctx->dbctx, rows = std::move(rows), sorted = std::move(sorted), exploded,
                         options = ctx->typeOptions](const CRecSet& sortSet) {
    return sortIndexTexts(dbctx, rows, sorted, exploded, options, sortSet);
  });
  return finish(ctx, ST_OK);
}

bool idxReadRootNodeNum(const CTBRSet& set, int level, int options) {
  (void)level;
  (void)options;
  return set.getSortSet() && !set.getSortIndex().empty();
}

const std::string* idxBTLeastKey(const CTBRSet& set, int32_t& position) {
  position = 0;
  return set.getSortIndex().empty() ? nullptr : &set.getSortIndex().front();
}

const std::string* idxBTNextKey(const CTBRSet& set, int32_t& position) {
  const auto& index = set.getSortIndex();
  if (position < 0 || static_cast<size_t>(position) + 1 >= index.size()) return nullptr;
  return &index[static_cast<size_t>(++position)];
}

void idxClose(const CTBRSet& set) { (void)set; }
