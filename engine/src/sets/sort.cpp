// Engine sets: sorting a set into its sort set, and its sort index.
#include "engine/sort.h"

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>

#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/recset.h"
#include "engine/values.h"
#include "engine/src/database_state.h"
#include "engine/src/index/indexer.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/record_store.h"

namespace store = engine::store;

namespace {

constexpr char kKeyEnd = '\x1A';
constexpr size_t kPollEvery = 256;  // records between looks at the state word
constexpr uint16_t kFilingFlags = IF_WORD_BY_WORD | IF_LEADING_ARTICLES | IF_NUMERIC;

struct EntryKey {
  uint32_t entry = 0;
  std::string_view sortkey;  // into the FieldKeys' text, once loaded
  std::string_view fold;
};

// The keys of one field's entries for the records of the set, held in one
// text (no allocation per record): records ascending, each record's entries
// in their order.
class FieldKeys {
 public:
  // Reads them from the term index when it files the field as the sort
  // wants and holds every record up to date, else from the stored values.
  bool Load(CDBHeader& header, uint16_t fno, uint16_t options, const std::vector<int32_t>& sorted, bool fresh) {
    const FLDDEF* field = header.Field(fno);
    if (!field) return true;
    store::Db& db = *header.Database().State().db;
    const auto wanted = [&](int32_t recno) { return std::binary_search(sorted.begin(), sorted.end(), recno); };
    bool ok = true;
    if (fresh && (field->indexFlags & IF_TERM) && (field->indexFlags & kFilingFlags) == (options & kFilingFlags)) {
      ok = store::termEntries(db, fno, [&](int32_t recno, uint32_t entry, std::string_view key, std::string_view fold) {
        if (wanted(recno)) Add(recno, entry, key, fold);
      });
    } else {
      STRIPSPEC strip;
      strip.setStrip(&header, field->type, options);
      const engine::TermKeys termKeys =
          engine::TermKeys::ForField(header, std::move(strip), header.Database().State().ctx);
      const auto add = [&](int32_t recno, std::string_view data) {
        uint32_t entry = 0;
        for (std::string_view e : entriesOf(data)) {
          engine::TermKey k;
          if (termKeys.Make(e, k)) Add(recno, entry, k.sortkey, k.fold);
          ++entry;
        }
      };
      // A few records are read one by one; many in one pass over the field
      // (both in record order).
      if (sorted.size() * 8 < static_cast<size_t>(header.Database().getRecordTotal(0))) {
        std::string data;
        for (int32_t recno : sorted) {
          if (!(ok = store::readValue(db, recno, fno, data))) break;
          if (!data.empty()) add(recno, data);
        }
      } else {
        ok = store::fieldValues(db, fno, [&](int32_t recno, std::string_view data) {
          if (wanted(recno)) add(recno, data);
        });
      }
    }
    for (Stored& e : stored_)
      entries_.push_back(EntryKey{e.entry, std::string_view(text_).substr(e.at, e.keyLength),
                                  std::string_view(text_).substr(e.at + e.keyLength, e.foldLength)});
    stored_.clear();
    return ok;
  }
  // A record's entries (none: empty).
  std::span<const EntryKey> Of(int32_t recno) const {
    const auto it = std::lower_bound(records_.begin(), records_.end(), std::make_pair(recno, uint32_t{0}));
    if (it == records_.end() || it->first != recno) return {};
    const uint32_t end = it + 1 == records_.end() ? static_cast<uint32_t>(entries_.size()) : (it + 1)->second;
    return std::span<const EntryKey>(entries_).subspan(it->second, end - it->second);
  }

 private:
  struct Stored {
    uint32_t entry, at, keyLength, foldLength;
  };
  void Add(int32_t recno, uint32_t entry, std::string_view key, std::string_view fold) {
    if (records_.empty() || records_.back().first != recno)
      records_.emplace_back(recno, static_cast<uint32_t>(stored_.size()));
    stored_.push_back(Stored{entry, static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(key.size()),
                             static_cast<uint32_t>(fold.size())});
    text_ += key;
    text_ += fold;
  }

  std::string text_;                                  // every key and fold, one after the other
  std::vector<Stored> stored_;                        // while loading
  std::vector<EntryKey> entries_;                     // once loaded
  std::vector<std::pair<int32_t, uint32_t>> records_; // record, its first entry
};

struct Level {
  std::vector<uint16_t> fields;      // the sort field (and, for the first level, the interfile fields)
  std::vector<uint16_t> alternates;  // first level only
  uint8_t flags = 0;                 // SORTF_*
};

struct Row {
  int32_t recno = 0;
  std::array<const EntryKey*, SORTDESC::kMaxKeys> keys{};  // by level; null: empty
  uint16_t refField = 0;  // the exploded entry's field and entry
  uint32_t refEntry = 0;
};

// Candidates of a level for a record: the entries of its fields in order,
// else of the first alternate field that has any. Only the first is wanted
// unless the level explodes.
struct Candidate {
  uint16_t fno;
  const EntryKey* key;
};
void candidates(const Level& level, const std::unordered_map<uint16_t, FieldKeys>& keys, int32_t recno, bool all,
                std::vector<Candidate>& out) {
  out.clear();
  for (const std::vector<uint16_t>* list : {&level.fields, &level.alternates}) {
    for (uint16_t fno : *list) {
      const std::span<const EntryKey> k = keys.at(fno).Of(recno);
      if (k.empty()) continue;
      for (const EntryKey& e : k) {
        out.push_back(Candidate{fno, &e});
        if (!all) return;
      }
      if (list == &level.alternates) break;  // one alternate stands in
    }
    if (!out.empty()) return;
  }
}

int compareKeys(const EntryKey* a, const EntryKey* b, uint8_t flags) {
  if (!a || !b) {
    if (!a && !b) return 0;
    const int emptyFirst = a ? 1 : -1;  // -1 when a is the empty one
    return (flags & SORTF_EMPTIES_LAST) ? -emptyFirst : emptyFirst;
  }
  const int c = a->sortkey.compare(b->sortkey);
  const int sign = c < 0 ? -1 : c > 0 ? 1 : 0;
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
  for (size_t i = 0; i < std::min<size_t>(desc.keyCount, SORTDESC::kMaxKeys); ++i) {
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
    if (scored.scores.empty()) return finish(ctx, ST_END);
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

  // The keys of every field the sort reads.
  std::vector<int32_t> sorted = recnos;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  bool fresh = false;
  if (!store::anyPending(*header->Database().State().db, fresh)) return finish(ctx, ST_FAIL);
  fresh = !fresh;  // no record waits for its index updates
  std::unordered_map<uint16_t, FieldKeys> keys;
  for (const Level& level : levels)
    for (const std::vector<uint16_t>* list : {&level.fields, &level.alternates})
      for (uint16_t fno : *list) {
        if (keys.count(fno)) continue;
        if (ctx->status.WaitWhilePaused()) return finish(ctx, ST_END);
        const uint8_t type = header->Field(fno)->type;
        if (!keys[fno].Load(*header, fno, type < ctx->typeOptions.size() ? ctx->typeOptions[type] : 0, sorted, fresh))
          return finish(ctx, ST_FAIL);
      }

  // One row per record, or per entry of the first exploded key.
  std::vector<Row> rows;
  rows.reserve(recnos.size());
  size_t exploded = levels.size();
  for (size_t i = 0; i < levels.size() && exploded == levels.size(); ++i)
    if (levels[i].flags & SORTF_EXPLODED) exploded = i;
  std::vector<Candidate> found, explode;
  for (size_t n = 0; n < recnos.size(); ++n) {
    if (n % kPollEvery == 0 && ctx->status.WaitWhilePaused()) return finish(ctx, ST_END);
    Row row;
    row.recno = recnos[n];
    explode.clear();
    for (size_t i = 0; i < levels.size(); ++i) {
      candidates(levels[i], keys, row.recno, i == exploded, found);
      if (found.empty()) continue;
      row.keys[i] = found.front().key;
      if (i == exploded) {
        row.refField = found.front().fno;
        row.refEntry = found.front().key->entry;
        explode.swap(found);
      }
    }
    if (desc.kind == SORTK_FIELDS_OMIT && !row.keys[0]) {
      ctx->status.Advance();
      continue;
    }
    if (explode.size() <= 1) {
      rows.push_back(row);
    } else {
      for (const Candidate& c : explode) {
        row.keys[exploded] = c.key;
        row.refField = c.fno;
        row.refEntry = c.key->entry;
        rows.push_back(row);
      }
    }
    ctx->status.Advance();
  }

  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    for (size_t i = 0; i < levels.size(); ++i)
      if (const int c = compareKeys(a.keys[i], b.keys[i], levels[i].flags)) return c < 0;
    return false;
  });

  std::vector<int32_t> order;
  std::vector<std::string> index;
  order.reserve(rows.size());
  index.reserve(rows.size());
  for (const Row& row : rows) {
    order.push_back(row.recno);
    std::string text;
    for (size_t i = 0; i < levels.size(); ++i) {
      if (row.keys[i]) text += row.keys[i]->fold;
      text += kKeyEnd;
    }
    if (row.refField) text += std::to_string(row.refField) + "," + std::to_string(row.refEntry);
    index.push_back(std::move(text));
  }
  set.setSortSet(std::make_unique<CRecSet>(std::move(order)));
  set.setSortIndex(std::move(index));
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
