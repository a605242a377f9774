// Engine sets: sorting a set into its sort set (rsSortSet), and its sort
// index, whose texts are made when a caller first reads them.
#include "engine/sort.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "engine/dbctx.h"
#include "engine/header.h"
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

// A place of the sorted set: a record, or an entry of its exploded key.
struct Row {
  int32_t recno = 0;
  uint32_t position = 0;  // in the set: records with equal keys keep its order
  uint32_t sub = 0;       // the exploded entry's place among the record's
  std::array<Candidate, kMaxLevels> keys{};  // by level; rank 0: empty
};

int compareRanks(uint32_t a, uint32_t b, uint8_t flags) {
  if (a == 0 || b == 0) {
    if (a == b) return 0;
    const int emptyFirst = a ? 1 : -1;  // -1 when a is the empty one
    return (flags & SORTF_EMPTIES_LAST) ? -emptyFirst : emptyFirst;
  }
  const int sign = a < b ? -1 : a > b ? 1 : 0;
  return (flags & SORTF_REVERSE) ? -sign : sign;
}

int16_t finish(SORTSETCTX* ctx, int16_t result) {
  ctx->result.store(result, std::memory_order_relaxed);
  ctx->status.Finish();  // the last access to the record
  return result;
}

std::vector<Level> levelsOf(const SORTDESC& desc, const CDBHeader& header) {
  std::vector<Level> levels;
  const auto usable = [&](const SORTFLDID& k) {
    const FLDDEF* f = header.Field(k.field);
    return k.linkField == 0 && f && !f->Gone();
  };
  for (size_t i = 0; i < std::min<size_t>(desc.keyCount, kMaxLevels); ++i) {
    Level level;
    level.flags = desc.keys[i].flags;
    if (usable(desc.keys[i])) level.fields.push_back(desc.keys[i].field);
    if (i == 0) {
      for (size_t j = 0; j < std::min<size_t>(desc.interfileCount, SORTDESC::kMaxInterfile); ++j)
        if (usable(desc.interfile[j])) level.fields.push_back(desc.interfile[j].field);
      for (size_t j = 0; j < std::min<size_t>(desc.alternateCount, SORTDESC::kMaxAlternates); ++j)
        if (usable(desc.alternates[j])) level.alternates.push_back(desc.alternates[j].field);
    }
    levels.push_back(std::move(level));
  }
  return levels;
}

// The sort index's texts for the rows still in the sort set: each level's
// fold (made from the stored entry) and the character 26, then the
// exploded entry's reference.
std::vector<std::string> sortIndexTexts(CDBCtx* dbctx, const std::vector<Row>& rows, size_t levels, size_t exploded,
                                        const std::array<uint16_t, 17>& typeOptions, const CRecSet& sortSet) {
  std::vector<std::string> index;
  CDBHeader* header = dbctx ? dbctx->engPrimaryDBh() : nullptr;
  if (!header || !header->Database().State().db) return index;
  store::Db& db = *header->Database().State().db;
  std::unordered_map<uint16_t, engine::TermKeys> keys;
  const auto keysOf = [&](uint16_t fno) -> const engine::TermKeys& {
    auto it = keys.find(fno);
    if (it == keys.end()) {
      STRIPSPEC strip;
      strip.setStrip(header, header->Field(fno)->type, engine::sets::sortOptions(*header, fno, typeOptions));
      it = keys.emplace(fno, engine::TermKeys::ForField(*header, std::move(strip), header->Database().State().ctx)).first;
    }
    return it->second;
  };
  const std::vector<int32_t>& order = sortSet.Recnos();
  index.reserve(order.size());
  std::string data, fold;
  for (size_t i = 0, at = 0; i < rows.size() && at < order.size(); ++i) {
    const Row& row = rows[i];
    if (row.recno != order[at]) continue;  // taken out of the sort set since
    ++at;
    std::string text;
    for (size_t l = 0; l < levels; ++l) {
      const Candidate& k = row.keys[l];
      fold.clear();
      if (k.rank && header->Field(k.fno) && store::readValue(db, row.recno, k.fno, data)) {
        const std::vector<std::string_view> entries = entriesOf(data);
        if (k.entry < entries.size()) keysOf(k.fno).FoldOf(entries[k.entry], fold);
      }
      text += fold;
      text += kKeyEnd;
    }
    if (exploded < levels && row.keys[exploded].rank)
      text += std::to_string(row.keys[exploded].fno) + "," + std::to_string(row.keys[exploded].entry);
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

  const std::vector<Level> levels = levelsOf(desc, *header);
  if (levels.empty()) return finish(ctx, ST_END);

  // The keys of every level, from the term index when it orders as wanted.
  bool pending = false;
  if (!store::anyPending(*header->Database().State().db, pending)) return finish(ctx, ST_FAIL);
  const engine::sets::SortInput input{*header, recnos, ctx->typeOptions, !pending};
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
  std::vector<Row> rows;
  rows.reserve(recnos.size());
  std::vector<Candidate> found;
  for (uint32_t n = 0; n < recnos.size(); ++n) {
    if (n % kPollEvery == 0 && ctx->status.WaitWhilePaused()) return finish(ctx, ST_END);
    Row row;
    row.recno = recnos[n];
    row.position = n;
    found.clear();
    for (size_t i = 0; i < levels.size(); ++i) {
      const size_t before = found.size();
      keys[i]->Of(n, i == exploded, found);
      if (found.size() > before) row.keys[i] = found[before];
      if (i != exploded) found.resize(before);
    }
    if (desc.kind == SORTK_FIELDS_OMIT && !row.keys[0].rank) {
      ctx->status.Advance();
      continue;
    }
    if (found.size() <= 1) {
      rows.push_back(row);
    } else {
      for (uint32_t k = 0; k < found.size(); ++k) {
        row.keys[exploded] = found[k];
        row.sub = k;
        rows.push_back(row);
      }
    }
    ctx->status.Advance();
  }

  std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    for (size_t i = 0; i < levels.size(); ++i)
      if (const int c = compareRanks(a.keys[i].rank, b.keys[i].rank, levels[i].flags)) return c < 0;
    return a.position != b.position ? a.position < b.position : a.sub < b.sub;
  });

  std::vector<int32_t> order;
  order.reserve(rows.size());
  for (const Row& row : rows) order.push_back(row.recno);
  set.setSortSet(std::make_unique<CRecSet>(std::move(order)));
  set.setSortIndexMaker([dbctx = ctx->dbctx, rows = std::move(rows), count = levels.size(), exploded,
                         options = ctx->typeOptions](const CRecSet& sortSet) {
    return sortIndexTexts(dbctx, rows, count, exploded, options, sortSet);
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
