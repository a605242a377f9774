// Engine sets: the keys a sort compares, from a walk of the term index or
// from the keys themselves (sort_keys.h).
#include "engine/src/sets/sort_keys.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/records.h"
#include "engine/values.h"
#include "engine/worker.h"
#include "engine/src/database_state.h"
#include "engine/src/index/term_keys.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/record_store.h"

namespace store = engine::store;

namespace engine::sets {

namespace {

constexpr uint16_t kFilingFlags = IF_WORD_BY_WORD | IF_LEADING_ARTICLES | IF_NUMERIC;
constexpr uint32_t kNone = UINT32_MAX;
constexpr size_t kPollEvery = 4096;  // rows between looks at the state word

// A set is small when it holds under an eighth of the textbase: its records
// are read one by one rather than in a pass over a whole field.
bool smallSet(const SortInput& in) {
  return in.recnos.size() * 8 < static_cast<size_t>(in.header.Database().getRecordTotal(0));
}

// Whether the term index files the field in the order the sort wants: the
// same filing flags (leading articles count only when the textbase has
// some), and every record up to date.
bool indexOrdersAsWanted(const SortInput& in, uint16_t fno, uint16_t options) {
  const FLDDEF* field = in.header.Field(fno);
  if (!in.fresh || !field || !(field->indexFlags & IF_TERM)) return false;
  uint16_t relevant = kFilingFlags;
  if (in.header.leadingArticles.empty()) relevant &= static_cast<uint16_t>(~IF_LEADING_ARTICLES);
  return (field->indexFlags & relevant) == (options & relevant);
}

// The position of each record of the set; false when a record comes twice
// (the walk could not tell its places apart).
class Positions {
 public:
  bool Build(const std::vector<int32_t>& recnos) {
    int32_t highest = 0;
    for (int32_t r : recnos) {
      ascending_ = ascending_ && r > highest;
      highest = std::max(highest, r);
    }
    dense_ = static_cast<size_t>(highest) <= recnos.size() * 4 + 1024;
    if (dense_) table_.assign(static_cast<size_t>(highest) + 1, kNone);
    for (uint32_t p = 0; p < recnos.size(); ++p) {
      const int32_t r = recnos[p];
      if (r <= 0) return false;
      uint32_t& slot = dense_ ? table_[static_cast<size_t>(r)] : sparse_.try_emplace(r, kNone).first->second;
      if (slot != kNone) return false;
      slot = p;
    }
    return true;
  }
  // Whether the set holds its records in ascending order.
  bool Ascending() const { return ascending_; }
  // Whether the positions are held in a table by record number, and its
  // length (one past the highest record number).
  bool Dense() const { return dense_; }
  size_t Span() const { return table_.size(); }
  uint32_t Of(int32_t recno) const {
    if (dense_) return recno > 0 && static_cast<size_t>(recno) < table_.size() ? table_[static_cast<size_t>(recno)] : kNone;
    const auto it = sparse_.find(recno);
    return it == sparse_.end() ? kNone : it->second;
  }

 private:
  bool dense_ = true;
  bool ascending_ = true;
  std::vector<uint32_t> table_;
  std::unordered_map<int32_t, uint32_t> sparse_;
};

// --- from the index --------------------------------------------------------

// One field's term index walked in key order: each record's first entry
// (the lowest entry number filed) and, for an exploded level, every entry.
class IndexRanks : public LevelKeys {
 public:
  // `withoutKeys`: every entry its own rank, in the walk's order.
  bool Walk(CDBHeader& header, uint16_t fno, const Positions& positions, size_t count, bool exploded,
            bool withoutKeys, WORKSTATUS& status, bool& stopped) {
    fno_ = fno;
    exploded_ = exploded;
    if (!exploded && !positions.Dense()) first_.assign(count, {kNone, 0});
    uint32_t rank = 0;
    size_t seen = 0;
    store::TermWalk walk(*header.Database().State().db, fno, withoutKeys);
    int32_t recno = 0;
    uint32_t entry = 0;
    bool newKey = false;
    // A set held in a table by record number: each record's first entry is
    // kept by its number while the walk goes (one look-up a row, where its
    // position and then its entry were two far apart in memory) and put in
    // the set's order after the walk. Records outside the set have rank
    // kNone there, which no entry of the walk reaches.
    std::vector<First> byRecno;
    if (!exploded && positions.Dense()) {
      byRecno.assign(positions.Span(), {kNone, kNone});
      for (size_t r = 0; r < byRecno.size(); ++r)
        if (positions.Of(static_cast<int32_t>(r)) != kNone) byRecno[r].rank = 0;
    }
    while (walk.Next(recno, entry, newKey)) {
      if (newKey) ++rank;
      if (++seen % kPollEvery == 0 && status.WaitWhilePaused()) {
        stopped = true;
        return false;
      }
      if (!byRecno.empty()) {
        if (recno <= 0 || static_cast<size_t>(recno) >= byRecno.size()) continue;
        First& f = byRecno[static_cast<size_t>(recno)];
        if (f.rank != kNone && entry < f.entry) f = {entry, rank};
        continue;
      }
      const uint32_t p = positions.Of(recno);
      if (p == kNone) continue;
      if (exploded) all_.push_back({p, entry, rank});
      else if (entry < first_[p].entry) first_[p] = {entry, rank};
    }
    // Each record's first candidate, made once by position: the sort copies
    // it whole from memory, where one made on every call was stored and
    // read back in pieces.
    if (!exploded) {
      firsts_.assign(count, Candidate{});
      const auto put = [&](uint32_t p, const First& f) {
        if (f.entry != kNone) firsts_[p] = Candidate{.fno = fno, .entry = f.entry, .rank = f.rank};
      };
      for (size_t r = 0; r < byRecno.size(); ++r)
        if (const uint32_t p = positions.Of(static_cast<int32_t>(r)); p != kNone) put(p, byRecno[r]);
      for (uint32_t p = 0; p < first_.size(); ++p) put(p, first_[p]);
      first_ = {};
    }
    const bool ok = !walk.Failed();
    if (exploded) {
      std::sort(all_.begin(), all_.end(), [](const Hit& a, const Hit& b) {
        return a.position != b.position ? a.position < b.position : a.entry < b.entry;
      });
      starts_.assign(count + 1, 0);
      for (const Hit& h : all_) ++starts_[h.position + 1];
      for (size_t p = 0; p < count; ++p) starts_[p + 1] += starts_[p];
    }
    return ok;
  }

  void Of(uint32_t position, bool all, std::vector<Candidate>& out) const override {
    if (exploded_) {
      const uint32_t end = starts_[position + 1];
      for (uint32_t i = starts_[position]; i < end; ++i) {
        out.push_back({.fno = fno_, .entry = all_[i].entry, .rank = all_[i].rank});
        if (!all) return;
      }
      return;
    }
    if (firsts_[position].rank) out.push_back(firsts_[position]);
  }
  const Candidate* Firsts() const override { return exploded_ ? nullptr : firsts_.data(); }
  Candidate FirstOf(uint32_t position) const override {
    if (exploded_) {
      const uint32_t at = starts_[position];
      if (at == starts_[position + 1]) return Candidate{};
      return Candidate{.fno = fno_, .entry = all_[at].entry, .rank = all_[at].rank};
    }
    return firsts_[position];
  }

 private:
  struct First {
    uint32_t entry, rank;
  };
  struct Hit {
    uint32_t position, entry, rank;
  };
  uint16_t fno_ = 0;
  bool exploded_ = false;
  std::vector<First> first_;       // by position while a sparse set's walk goes
  std::vector<Candidate> firsts_;  // by position (a level that does not explode)
  std::vector<Hit> all_;           // by position, then entry (an exploded level)
  std::vector<uint32_t> starts_;   // where each position's hits start in all_
};

// --- from the keys ------------------------------------------------------------

struct EntryKey {
  uint32_t entry = 0;
  uint32_t at = 0, length = 0;  // the sort key in the field's text
  uint32_t rank = 0;
};

// The keys of one field's entries for the records of the set, held in one
// text (no allocation per record): records ascending, each record's
// entries in their order.
class FieldKeys {
 public:
  bool Load(const SortInput& in, uint16_t fno, const std::vector<int32_t>& sorted) {
    CDBHeader& header = in.header;
    const FLDDEF* field = header.Field(fno);
    if (!field) return true;
    store::Db& db = *header.Database().State().db;
    const uint16_t options = sortOptions(header, fno, in.typeOptions);
    const auto wanted = [&](int32_t recno) { return std::binary_search(sorted.begin(), sorted.end(), recno); };
    if (smallSet(in) || !indexOrdersAsWanted(in, fno, options)) {
      STRIPSPEC strip;
      strip.setStrip(&header, field->type, options);
      const TermKeys termKeys = TermKeys::ForField(header, std::move(strip), header.Database().State().ctx);
      const auto add = [&](int32_t recno, std::string_view data) {
        uint32_t entry = 0;
        for (std::string_view e : entriesOf(data)) {
          TermKey k;
          if (termKeys.Make(e, k)) Add(recno, entry, k.sortkey);
          ++entry;
        }
      };
      // A few records are read one by one; many in one pass over the field
      // (both in record order).
      if (smallSet(in)) {
        std::string data;
        for (int32_t recno : sorted) {
          if (!store::readValue(db, recno, fno, data)) return false;
          if (!data.empty()) add(recno, data);
        }
        return true;
      }
      return store::fieldValues(db, fno, [&](int32_t recno, std::string_view data) {
        if (wanted(recno)) add(recno, data);
      });
    }
    return store::termKeysByRecord(db, fno, [&](int32_t recno, uint32_t entry, std::string_view key) {
      if (wanted(recno)) Add(recno, entry, key);
    });
  }
  // The keys of field `fno` of the textbase linked through `link`: each
  // record's linked records in the order of its link entries, their
  // entries in order, numbered on across them.
  bool LoadLinked(const SortInput& in, uint16_t fno, uint16_t link, const std::vector<int32_t>& sorted) {
    CDBHeader* linked = in.dbctx ? lnkGetLinkedTB(*in.dbctx, link) : nullptr;
    const FLDDEF* field = linked ? linked->Field(fno) : nullptr;
    if (!field) return false;
    STRIPSPEC strip;
    strip.setStrip(linked, field->type, sortOptions(*linked, fno, in.typeOptions));
    const TermKeys termKeys = TermKeys::ForField(*linked, std::move(strip), linked->Database().State().ctx);
    CFldVal reader;
    reader.Initialize(*in.dbctx);
    for (int32_t recno : sorted) {
      const int32_t count = lnkGetLinkEntryCnt(*in.dbctx, recno, link);
      uint32_t entry = 0;
      for (int32_t n = 0; n < count; ++n) {
        if (reader.InitField(recno, fno, link, n) != ST_OK) return false;
        for (std::string_view e : entriesOf(reader.LoadField())) {
          TermKey k;
          if (termKeys.Make(e, k)) Add(recno, entry, k.sortkey);
          ++entry;
        }
      }
    }
    return true;
  }
  // A record's entries (none: empty).
  std::span<EntryKey> Of(int32_t recno) {
    const auto it = std::lower_bound(records_.begin(), records_.end(), std::make_pair(recno, uint32_t{0}));
    if (it == records_.end() || it->first != recno) return {};
    const uint32_t end = it + 1 == records_.end() ? static_cast<uint32_t>(entries_.size()) : (it + 1)->second;
    return std::span<EntryKey>(entries_).subspan(it->second, end - it->second);
  }
  std::string_view Key(const EntryKey& e) const { return std::string_view(text_).substr(e.at, e.length); }
  std::vector<EntryKey>& Entries() { return entries_; }

 private:
  void Add(int32_t recno, uint32_t entry, std::string_view key) {
    if (records_.empty() || records_.back().first != recno)
      records_.emplace_back(recno, static_cast<uint32_t>(entries_.size()));
    entries_.push_back(EntryKey{entry, static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(key.size()), 0});
    text_ += key;
  }

  std::string text_;                                   // every key, one after the other
  std::vector<EntryKey> entries_;
  std::vector<std::pair<int32_t, uint32_t>> records_;  // record, its first entry
};

// The keys of a level's fields, ranked together.
class StoredKeys : public LevelKeys {
 public:
  StoredKeys(const SortInput& in, const Level& level) : in_(in), level_(level) {}

  bool Load(WORKSTATUS& status, bool& stopped) {
    std::vector<int32_t> sorted = in_.recnos;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (const std::vector<SortField>* list : {&level_.fields, &level_.alternates})
      for (const SortField& f : *list) {
        if (keys_.count(Id(f))) continue;
        if (status.WaitWhilePaused()) {
          stopped = true;
          return false;
        }
        FieldKeys& keys = keys_[Id(f)];
        if (!(f.link ? keys.LoadLinked(in_, f.fno, f.link, sorted) : keys.Load(in_, f.fno, sorted))) return false;
      }
    // Rank every key of the level's fields together.
    std::vector<std::string_view> all;
    for (auto& [fno, fk] : keys_)
      for (const EntryKey& e : fk.Entries()) all.push_back(fk.Key(e));
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    for (auto& [fno, fk] : keys_)
      for (EntryKey& e : fk.Entries())
        e.rank = static_cast<uint32_t>(std::lower_bound(all.begin(), all.end(), fk.Key(e)) - all.begin()) + 1;
    return true;
  }

  void Of(uint32_t position, bool all, std::vector<Candidate>& out) const override {
    const int32_t recno = in_.recnos[position];
    const size_t before = out.size();
    for (const std::vector<SortField>* list : {&level_.fields, &level_.alternates}) {
      for (const SortField& f : *list) {
        const std::span<EntryKey> k = keys_.at(Id(f)).Of(recno);
        for (const EntryKey& e : k) {
          out.push_back({.fno = f.fno, .link = f.link, .entry = e.entry, .rank = e.rank});
          if (!all) return;
        }
        if (!k.empty() && list == &level_.alternates) break;  // one alternate stands in
      }
      if (out.size() > before) return;
    }
  }

 private:
  static uint32_t Id(const SortField& f) { return f.fno | static_cast<uint32_t>(f.link) << 16; }

  const SortInput& in_;
  const Level& level_;
  mutable std::unordered_map<uint32_t, FieldKeys> keys_;
};

}  // namespace

uint16_t sortOptions(const CDBHeader& header, uint16_t fno, const std::array<uint16_t, 17>& typeOptions) {
  const FLDDEF* field = header.Field(fno);
  const uint8_t type = field ? field->type : uint8_t{0};
  return type < typeOptions.size() ? typeOptions[type] : 0;
}

std::unique_ptr<LevelKeys> levelKeys(const SortInput& in, const Level& level, WORKSTATUS& status, bool& failed) {
  bool stopped = false;
  const uint16_t only = level.fields.size() == 1 && level.fields[0].link == 0 ? level.fields[0].fno : 0;
  if (only && level.alternates.empty() && !smallSet(in) &&
      indexOrdersAsWanted(in, only, sortOptions(in.header, only, in.typeOptions))) {
    Positions positions;
    if (positions.Build(in.recnos)) {
      auto ranks = std::make_unique<IndexRanks>();
      const bool withoutKeys = in.oneLevel && !(level.flags & SORTF_REVERSE) && positions.Ascending();
      if (ranks->Walk(in.header, only, positions, in.recnos.size(), level.flags & SORTF_EXPLODED,
                      withoutKeys, status, stopped))
        return ranks;
      failed = !stopped;
      return nullptr;
    }
  }
  auto keys = std::make_unique<StoredKeys>(in, level);
  if (keys->Load(status, stopped)) return keys;
  failed = !stopped;
  return nullptr;
}

}  // namespace engine::sets
