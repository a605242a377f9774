// Engine administration: Check Textbase. Reads the whole textbase file
// table by table, then the structure, stored elements and lists, the user
// file, and every record against what the engine derives from it (term and
// word rows, word lists, counts, the deferred queue). Each problem is one
// report line; a repair rebuilds derived data only, one line for each.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/maintenance.h"
#include "engine/objinfo.h"
#include "engine/records.h"
#include "engine/reindex.h"
#include "engine/strings.h"
#include "engine/tagged.h"
#include "engine/textfile.h"
#include "engine/util.h"
#include "engine/values.h"
#include "engine/src/database_state.h"
#include "engine/src/index/indexer.h"
#include "engine/src/raise.h"
#include "engine/src/store/admin_store.h"
#include "engine/src/store/file_check.h"
#include "engine/src/store/index_store.h"
#include "engine/src/store/record_store.h"
#include "engine/src/store/session_store.h"

namespace store = engine::store;
using engine::DatabaseState;

namespace {

enum : uint16_t {
  kNoTextbase = 16411,        // "No record found."
  kTextbaseTable = 62810,     // "Textbase file, table %s: %s"
  kUserFileTable = 62811,     // "User file, table %s: %s"
  kElementInfo = 62812,       // "Element '%s' (kind %d): its description cannot be read."
  kElementBody = 62813,       // "Element '%s' (kind %d): its contents cannot be read."
  kListField = 62814,         // "Lists of field %d: the field has no such list."
  kRecordStatus = 62815,      // "Record %ld: unknown status %d."
  kUnknownField = 62816,      // "Record %ld: a value of field %d, which is not defined."
  kNotUtf8 = 62817,           // "Record %ld, field %s: the value is not valid UTF-8."
  kTermMissing = 62818,       // "Record %ld, field %s, entry %d: missing from the term index."
  kTermOrphan = 62819,        // "Record %ld, field %s, entry %d: a term index row that no entry files."
  kTermField = 62820,         // "Field %d: term index rows, but the field has no term index."
  kWordMissing = 62821,       // "Record %ld: the word index lacks '%s'."
  kWordOrphan = 62822,        // "Record %ld: the word index holds '%s', which no entry of the record has."
  kWordListMissing = 62823,   // "Field %s: the word list lacks '%s'."
  kWordListOrphan = 62824,    // "Field %s: the word list holds '%s', which no entry has."
  kCounts = 62825,            // "Record counts: %ld held and %ld live are kept; the records are %ld and %ld."
  kPendingStray = 62826,      // "Deferred updates: entry %ld names record %ld, which waits for none."
  kTermKeysDiffer = 62827,    // "Field %s: the term index's two orders hold %ld and %ld rows."
  kTermOtherKeys = 62828,     // "Record %ld, field %s, entry %d: filed under other keys than its text gives."
  kTextbaseTableMore = 62808, // "Textbase file, table %s: %s (and %d more problems)"
  kUserFileTableMore = 62809, // "User file, table %s: %s (and %d more problems)"
  kRepairedFile = 62830,      // "Repaired: rebuilt the file's own indexes."
  kRepairedTerms = 62831,     // "Repaired: rebuilt the term index."
  kRepairedWords = 62832,     // "Repaired: rebuilt the word index and word lists."
  kRepairedCounts = 62833,    // "Repaired: recounted the records."
  kRepairedSessions = 62834,  // "Repaired: cleared what %d sessions that ended without closing left."
  kRepairedPending = 62835,   // "Repaired: removed %d deferred-update entries that named no waiting record."
  kStopped = 62836,           // "Check stopped by the user."
  kTotals = 62837,            // "Records checked: %ld. Problems found: %ld. Repairs made: %ld."
  kHeading = 62838,           // "Check of textbase %s"
  kNotRepaired = 62839,       // "Not repaired: %s"
};

// An order-free digest of a set of term rows: how many, and the sum of a
// 64-bit hash of each (record, entry, key), so that each table can be read
// in its own key order, with no sort by record. Two different sets give
// the same digest with odds of one in 2^64; a field whose digests differ
// is compared row by row, which names the rows.
struct RowDigest {
  int64_t rows = 0;
  uint64_t sum = 0;

  void Add(int32_t recno, uint32_t entry, std::string_view key) {
    ++rows;
    sum += Hash(recno, entry, key);
  }
  bool operator==(const RowDigest&) const = default;

  // Each eight bytes folded in through a bijective mixer (splitmix64's).
  static uint64_t Mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
  }
  static uint64_t Hash(int32_t recno, uint32_t entry, std::string_view key) {
    uint64_t h = Mix((uint64_t{static_cast<uint32_t>(recno)} << 32 | entry) + 0x9e3779b97f4a7c15ULL * (key.size() + 1));
    size_t at = 0;
    for (; at + 8 <= key.size(); at += 8) {
      uint64_t word = 0;
      std::memcpy(&word, key.data() + at, 8);
      h = Mix(h ^ word);
    }
    uint64_t tail = 0;
    if (at < key.size()) std::memcpy(&tail, key.data() + at, key.size() - at);
    return Mix(h ^ tail ^ 0x5851f42d4c957f2dULL);
  }
};

// A field's term rows in both orders.
struct TermDigests {
  RowDigest keys, folds;

  void Add(int32_t recno, uint32_t entry, std::string_view sortkey, std::string_view fold) {
    keys.Add(recno, entry, sortkey);
    folds.Add(recno, entry, fold);
  }
  bool operator==(const TermDigests&) const = default;
};

// Looked up by string_view as well.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// While it lives, a stop asked of the run from outside (the dialog's Stop,
// the textbase's abort flag) interrupts the store's statement. The run's
// own looks come between the store's steps, and some steps take long on a
// big or busy file: SQLite reads every page of a table's check, of a
// count or of a sort in one. It interrupts again at each turn while the
// stop holds, since a statement that begins after an interrupt is not
// interrupted by it.
class StopInterrupter {
 public:
  StopInterrupter(store::Db& db, const CHKTBCTX& check) : thread_([this, &db, &check] { Run(db, check); }) {}
  ~StopInterrupter() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  StopInterrupter(const StopInterrupter&) = delete;
  StopInterrupter& operator=(const StopInterrupter&) = delete;

 private:
  static constexpr std::chrono::milliseconds kTurn{20};

  void Run(store::Db& db, const CHKTBCTX& check) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, kTurn, [this] { return ended_; }))
      if (check.status.state.load(std::memory_order_acquire) == WS_STOP ||
          (check.dbctx && check.dbctx->TestAbortFlag()))
        db.Interrupt();
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool ended_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

std::function<void(CHKTBCTX&, int)>& LookHook() {
  static std::function<void(CHKTBCTX&, int)> hook;
  return hook;
}

// The report and the counts of one run. It is also the watch of the
// store's statements while the check reads (a long read of a big table
// stops with the run).
class Checker final : public store::QueryWatch {
 public:
  Checker(CHKTBCTX& check, CDBHeader& header)
      : c_(check), header_(header), st_(header.Database().State()), ctx_(*st_.ctx) {}

  // Whether the run is to stop (sleeping while it is paused). A stop is
  // kept: everything after it asks no more.
  bool Stopped() {
    if (stopped_) return true;
    if (const auto& hook = LookHook()) hook(c_, phase_);
    if (c_.status.WaitWhilePaused() || (c_.dbctx && c_.dbctx->TestAbortFlag())) stopped_ = true;
    return stopped_;
  }
  // A phase begins: false when the run is to stop instead.
  bool Enter(int phase) {
    phase_ = phase;
    return !Stopped();
  }
  bool Stop(int64_t) override { return Stopped(); }
  template <typename... A>
  void Line(uint16_t id, const A&... args) {
    std::string text;
    wuLoadString(ctx_, text, id, args...);
    if (c_.report) txtfPutS(text + "\r\n", c_.report);
  }
  template <typename... A>
  void Problem(uint16_t id, const A&... args) {
    Line(id, args...);
    c_.problems.fetch_add(1, std::memory_order_relaxed);
  }
  template <typename... A>
  void Repaired(uint16_t id, const A&... args) {
    Line(id, args...);
    c_.repairs.fetch_add(1, std::memory_order_relaxed);
  }

  std::string FieldName(uint16_t fno) const {
    const FLDDEF* f = header_.Field(fno);
    return f ? f->name : std::to_string(fno);
  }
  bool LiveField(uint16_t fno) const {
    const FLDDEF* f = header_.Field(fno);
    return f && !f->Gone();
  }

  // (1) The file page by page: SQLite's check of every table and index.
  void CheckFile(store::Db& db, uint16_t lineId, std::atomic<float>& fraction, bool& damaged) {
    const uint16_t lineMoreId = lineId == kTextbaseTable ? kTextbaseTableMore : kUserFileTableMore;
    std::vector<std::string> tables, problems;
    if (!store::tableNames(db, tables)) return;
    for (size_t i = 0; i < tables.size() && !Stopped(); ++i) {
      store::checkTable(db, tables[i], problems);
      // A check cut short by the stop says nothing of the table.
      if (Stopped()) break;
      // One line for the table: a damaged page makes SQLite name each row
      // it can no longer find.
      if (problems.size() == 1) Problem(lineId, tables[i], problems[0]);
      else if (!problems.empty()) Problem(lineMoreId, tables[i], problems[0], static_cast<int32_t>(problems.size() - 1));
      if (!problems.empty()) damaged = true;
      fraction.store(static_cast<float>(i + 1) / static_cast<float>(tables.size()), std::memory_order_relaxed);
    }
  }

  // (2) Stored elements: their descriptions and bodies decode.
  void CheckElements(store::Db& db) {
    store::eachObject(db, [&](int kind, std::string_view name, std::string_view info, std::string_view data) {
      TBOBJINFO decoded;
      if (!decoded.Unpack(std::span(reinterpret_cast<const uint8_t*>(info.data()), info.size())))
        Problem(kElementInfo, name, kind);
      else if (!BodyDecodes(static_cast<uint8_t>(kind), std::vector<uint8_t>(data.begin(), data.end())))
        Problem(kElementBody, name, kind);
      return !Stopped();
    });
  }

  // The lists name defined fields.
  void CheckLists(store::Db& db) {
    std::vector<std::pair<uint16_t, int>> lists;
    store::listKinds(db, lists);
    for (const auto& [fno, kind] : lists)
      if (!LiveField(fno)) Problem(kListField, fno);
  }

  // (4) Every record: its status, its values, and the rows derived from them.
  // Each comparison is made only on what was read whole: a read the stop
  // cut short reports nothing.
  void CheckRecords(store::Db& db) {
    if (!Enter(CKPHASE_VALUES)) return;
    engine::Indexer* indexer = engine::indexerOf(header_);
    std::vector<std::pair<int32_t, uint8_t>> records;
    store::eachRecordStatus(db, [&](int32_t recno, uint8_t status) {
      records.emplace_back(recno, status);
      return !Stopped();
    });
    if (Stopped()) return;
    constexpr uint8_t kKnown = RS_ACTIVE | RS_DELETED | RS_PENDING | RS_DEFERRED_DELETE | RS_GONE;
    std::unordered_set<int32_t> pending;
    for (const auto& [recno, status] : records) {
      if (status & ~kKnown) Problem(kRecordStatus, recno, status);
      if (status & RS_PENDING) pending.insert(recno);
    }
    const float units = static_cast<float>(records.size() + 1);

    std::set<uint16_t> termIndexed;
    for (uint16_t fno = 1; fno <= header_.FieldCount(); ++fno)
      if (LiveField(fno) && (header_.Field(fno)->indexFlags & IF_TERM)) termIndexed.insert(fno);

    // One pass over the values in record order gives everything the
    // records are compared on: values of undefined fields, the digests of
    // the term rows the entries give, invalid UTF-8 and the words. The
    // problems are reported after it in the order of their kinds.
    std::vector<std::pair<uint16_t, int32_t>> unknown;  // field, record
    std::vector<std::pair<int32_t, uint16_t>> notUtf8;  // record, field
    std::map<uint16_t, TermDigests> wantTerms;
    std::map<uint16_t, engine::KeptTermKeys> termKeys;
    if (indexer)
      for (uint16_t fno : termIndexed) termKeys.emplace(fno, engine::KeptTermKeys(indexer->KeysOf(fno)));
    // Token ("field:word") -> the records not waiting for index work whose
    // entries give it; waiting records' tokens count 0 (their entries still
    // make the word lists).
    struct Docs {
      int64_t records = 0;
      int64_t last = 0;  // the record that gave it last: each record counts once
    };
    std::unordered_map<std::string, Docs, TextHash, std::equal_to<>> expectedDocs;
    size_t next = 0;  // the first record row the pass has not gone by
    int64_t current = -1;
    bool live = false, waiting = false;
    auto passRecordsTo = [&](int64_t recno) {
      for (; next < records.size() && records[next].first < recno; ++next) {
        c_.recordsChecked.fetch_add(1, std::memory_order_relaxed);
        c_.fractionRecords.store(std::min(1.0f, static_cast<float>(next + 1) / units), std::memory_order_relaxed);
      }
    };
    auto countToken = [&](const std::string& token) {
      auto it = expectedDocs.find(token);
      if (it == expectedDocs.end()) it = expectedDocs.emplace(token, Docs{0, current - 1}).first;
      if (it->second.last == current) return;
      it->second.last = current;
      if (!waiting) ++it->second.records;
    };
    store::eachStoredValue(db, [&](int32_t recno, uint16_t fno, std::string_view data) {
      if (recno != current) {
        if (Stopped()) return false;
        passRecordsTo(recno);
        current = recno;
        live = next < records.size() && records[next].first == recno &&
               !(records[next].second & (RS_DELETED | RS_GONE));
        waiting = pending.count(recno) > 0;
      }
      if (!LiveField(fno)) {
        unknown.emplace_back(fno, recno);
        return true;
      }
      const auto keys = termKeys.find(fno);
      const bool words = indexer && live && (header_.Field(fno)->indexFlags & IF_WORD);
      if ((keys != termKeys.end() && !waiting) || words) {
        const std::vector<std::string_view> entries = entriesOf(data);
        if (keys != termKeys.end() && !waiting) {
          TermDigests& want = wantTerms[fno];
          for (size_t i = 0; i < entries.size(); ++i)
            if (const engine::TermKey* key = keys->second.Of(entries[i]))
              want.Add(recno, static_cast<uint32_t>(i), key->sortkey, key->fold);
        }
        if (words) WordTokens(*indexer, fno, entries, countToken);
      }
      if (live && !uIsUtf8(data)) notUtf8.emplace_back(recno, fno);
      return true;
    });
    if (!Stopped()) passRecordsTo(INT64_MAX);
    std::sort(unknown.begin(), unknown.end());
    for (const auto& [fno, recno] : unknown) Problem(kUnknownField, recno, fno);
    if (!Enter(CKPHASE_TERMS)) return;

    // Term rows against the values, field by field: each of the index's
    // two tables read once in its own order and summed into digests. A
    // field whose rows differ from what its entries give (or whose two
    // tables differ in size) is compared again row by row, which names
    // each row.
    std::vector<uint16_t> withTerms;
    store::termFields(db, withTerms);
    if (Stopped()) return;
    for (uint16_t fno : withTerms)
      if (!termIndexed.count(fno)) {
        Problem(kTermField, fno);
        termsBad_ = true;
      }
    for (uint16_t fno : termIndexed) {
      if (Stopped()) return;
      if (!indexer) break;
      TermDigests have;
      int64_t keyRows = 0, foldRows = 0;
      store::termTableRows(db, fno, false, [&](int32_t recno, uint32_t entry, std::string_view sortkey) {
        ++keyRows;
        if (!pending.count(recno)) have.keys.Add(recno, entry, sortkey);
      });
      store::termTableRows(db, fno, true, [&](int32_t recno, uint32_t entry, std::string_view fold) {
        ++foldRows;
        if (!pending.count(recno)) have.folds.Add(recno, entry, fold);
      });
      if (Stopped()) return;
      if (!(have == wantTerms[fno]) || keyRows != foldRows) CheckTerms(db, *indexer, fno, pending);
    }
    if (Stopped()) return;

    for (const auto& [recno, fno] : notUtf8) Problem(kNotUtf8, recno, FieldName(fno));
    if (!Enter(CKPHASE_WORDS)) return;

    // The word index is compared token by token: the records each token is
    // in against the records whose entries give it (held as counts; only
    // the tokens whose counts differ are looked at record by record).
    std::map<uint16_t, std::set<std::string>> fieldWords;  // the words entries give, by field
    for (const auto& counted : expectedDocs) {
      const std::string& token = counted.first;
      const size_t colon = token.find(':');
      fieldWords[static_cast<uint16_t>(std::stoi(token.substr(0, colon)))].insert(token.substr(colon + 1));
    }
    store::FieldValues values;
    std::vector<std::string> tokens;
    auto tokensOf = [&](const store::FieldValues& vals, std::vector<std::string>& out) {
      out.clear();
      for (const auto& [fno, data] : vals)
        if (LiveField(fno) && indexer && (header_.Field(fno)->indexFlags & IF_WORD))
          WordTokens(*indexer, fno, entriesOf(data), [&](const std::string& token) { out.push_back(token); });
      std::sort(out.begin(), out.end());
      out.erase(std::unique(out.begin(), out.end()), out.end());
    };
    std::set<std::string> suspect;
    std::unordered_set<std::string> seen;
    store::wordTokenCounts(db, [&](std::string_view token, int64_t docs) {
      if (Stopped()) return false;
      if (engine::isIndexMark(token)) return true;
      const auto it = expectedDocs.find(token);
      if (it == expectedDocs.end() || it->second.records != docs) suspect.emplace(token);
      if (it != expectedDocs.end()) seen.insert(it->first);
      return true;
    });
    if (Stopped()) return;
    for (const auto& [token, docs] : expectedDocs)
      if (docs.records > 0 && !seen.count(token)) suspect.insert(token);
    if (!suspect.empty()) {
      // The records each suspect token should be in, from a second reading.
      std::map<std::string, std::vector<int64_t>> want;
      for (const auto& [recno, status] : records) {
        if (Stopped()) return;
        if ((status & (RS_DELETED | RS_GONE)) || pending.count(recno) || !store::readValues(db, recno, values)) continue;
        tokensOf(values, tokens);
        for (const std::string& token : tokens)
          if (suspect.count(token)) want[token].push_back(recno);
      }
      std::vector<std::pair<int64_t, std::pair<bool, std::string>>> lines;  // record, (missing, token)
      std::vector<int64_t> have, missing, extra;
      for (const std::string& token : suspect) {
        store::wordTokenRecords(db, token, have);
        if (Stopped()) return;
        std::erase_if(have, [&](int64_t r) { return pending.count(static_cast<int32_t>(r)) > 0; });
        const std::vector<int64_t>& should = want[token];
        missing.clear();
        extra.clear();
        std::set_difference(should.begin(), should.end(), have.begin(), have.end(), std::back_inserter(missing));
        std::set_difference(have.begin(), have.end(), should.begin(), should.end(), std::back_inserter(extra));
        for (int64_t r : missing) lines.push_back({r, {true, token}});
        for (int64_t r : extra) lines.push_back({r, {false, token}});
      }
      std::sort(lines.begin(), lines.end());
      for (const auto& [recno, what] : lines) Problem(what.first ? kWordMissing : kWordOrphan, recno, what.second);
      if (!lines.empty()) wordsBad_ = true;
    }
    // Word lists against the words of the entries (records waiting for
    // their index work list what they held before: not compared).
    if (!Enter(CKPHASE_WORD_LISTS)) return;
    if (pending.empty()) {
      std::set<uint16_t> listed;
      std::vector<uint16_t> withLists;
      store::wordListFields(db, withLists);
      if (Stopped()) return;
      for (const auto& [fno, words] : fieldWords) listed.insert(fno);
      listed.insert(withLists.begin(), withLists.end());
      for (uint16_t fno : listed) {
        std::vector<std::string> has;
        store::wordListWords(db, fno, has);
        if (Stopped()) return;
        const std::set<std::string>& want = fieldWords[fno];
        for (const auto& w : want)
          if (!std::binary_search(has.begin(), has.end(), w)) Problem(kWordListMissing, FieldName(fno), w);
        for (const auto& w : has)
          if (!want.count(w)) Problem(kWordListOrphan, FieldName(fno), w);
        if (!std::all_of(want.begin(), want.end(), [&](auto& w) { return std::binary_search(has.begin(), has.end(), w); }) ||
            has.size() != want.size())
          wordsBad_ = true;
      }
    }

    // Counts and the deferred queue.
    if (!Enter(CKPHASE_COUNTS)) return;
    store::RecordCountCheck counts;
    if (store::checkRecordCounts(db, false, counts) && !Stopped() && counts.Differ()) {
      Problem(kCounts, counts.keptHeld, counts.keptLive, counts.held, counts.live);
      countsBad_ = true;
    }
    std::vector<std::pair<int64_t, int32_t>> stray;
    store::strayPendingUpdates(db, stray);
    if (Stopped()) return;
    for (const auto& [seq, recno] : stray) {
      Problem(kPendingStray, seq, recno);
      straySeqs_.push_back(seq);
    }
    c_.fractionRecords.store(1.0f, std::memory_order_relaxed);
  }

  // Each of the word index's tokens ("field:word") of a value's entries, as
  // often as the entries give it.
  template <typename Sink>
  void WordTokens(engine::Indexer& indexer, uint16_t fno, const std::vector<std::string_view>& entries, Sink&& sink) {
    const FLDDEF& f = *header_.Field(fno);
    std::string token = std::to_string(fno) + ":";
    const size_t prefix = token.size();
    for (size_t i = 0; i < entries.size() && i < engine::kMaxWordEntries; ++i)
      for (auto& place : indexer.EntryTokens(fno, engine::entryText(f.type, entries[i]), false))
        for (auto& word : place) {
          token.resize(prefix);
          token += word;
          sink(token);
        }
  }

  void CheckTerms(store::Db& db, engine::Indexer& indexer, uint16_t fno, const std::unordered_set<int32_t>& pending) {
    const engine::TermKeys& keys = indexer.KeysOf(fno);
    struct Row {
      int32_t recno;
      uint32_t entry;
      std::string sortkey, fold;
      bool operator<(const Row& o) const { return recno != o.recno ? recno < o.recno : entry < o.entry; }
    };
    std::vector<Row> want;
    engine::TermKey key;
    store::valuesOfField(db, fno, [&](int32_t recno, std::string_view data) {
      if (Stopped()) return false;
      if (pending.count(recno)) return true;
      const std::vector<std::string_view> entries = entriesOf(data);
      for (size_t i = 0; i < entries.size(); ++i)
        if (keys.Make(entries[i], key)) want.push_back({recno, static_cast<uint32_t>(i), key.sortkey, key.fold});
      return true;
    });
    if (Stopped()) return;
    std::sort(want.begin(), want.end());
    // The index's rows come by record and entry: merged against the rows
    // the values give as they come, none of them kept.
    const std::string name = FieldName(fno);
    size_t i = 0;
    auto missing = [&](const Row& w) {
      Problem(kTermMissing, w.recno, name, w.entry);
      termsBad_ = true;
    };
    store::termEntries(db, fno, [&](int32_t recno, uint32_t entry, std::string_view sortkey, std::string_view fold) {
      if (pending.count(recno)) return;
      const auto before = [&](const Row& w) { return w.recno != recno ? w.recno < recno : w.entry < entry; };
      for (; i < want.size() && before(want[i]); ++i) missing(want[i]);
      if (i < want.size() && want[i].recno == recno && want[i].entry == entry) {
        if (want[i].sortkey != sortkey || want[i].fold != fold) {
          Problem(kTermOtherKeys, recno, name, entry);
          termsBad_ = true;
        }
        ++i;
      } else {
        Problem(kTermOrphan, recno, name, entry);
        termsBad_ = true;
      }
    });
    if (Stopped()) return;
    for (; i < want.size(); ++i) missing(want[i]);
    int64_t keyRows = 0, foldRows = 0;
    if (store::termTableCounts(db, fno, keyRows, foldRows) && !Stopped() && keyRows != foldRows) {
      Problem(kTermKeysDiffer, name, keyRows, foldRows);
      termsBad_ = true;
    }
  }

  // A repair of what the check found: derived data only. Its steps are
  // whole or not made; a stop is taken between them, and the rebuild of
  // the indexes takes it itself (and rolls back).
  void Repair(store::Db& db, bool fileDamaged) {
    if (!Enter(CKPHASE_REPAIR)) return;
    if (fileDamaged) {
      bool rebuilt = false;
      {
        // One statement rebuilds every index of the file; a stop ends it,
        // and its rollback leaves the file as it was.
        const store::WatchScope watching(db, this);
        const StopInterrupter interrupting(db, c_);
        rebuilt = store::rebuildSqlIndexes(db);
      }
      if (rebuilt) Repaired(kRepairedFile);
      else if (!Stopped()) NotRepaired();
    }
    if ((termsBad_ || wordsBad_) && !Stopped()) {
      const uint8_t what = (termsBad_ ? RDX_TERMS : 0) | (wordsBad_ ? RDX_WORDS : 0);
      // Rows of fields without a term index go with a full rebuild.
      const STATUS rebuilt = rdxReindexTextbase(header_, 0, what, &c_.status);
      if (rebuilt == ST_OK && (!termsBad_ || dropStrayTerms(db))) {
        if (termsBad_) Repaired(kRepairedTerms);
        if (wordsBad_) Repaired(kRepairedWords);
      } else if (rebuilt == ST_END) {
        stopped_ = true;
      } else {
        NotRepaired();
      }
    }
    if (Stopped()) return;
    if (countsBad_) {
      if (store::RecordCountCheck counts; store::checkRecordCounts(db, true, counts)) {
        Repaired(kRepairedCounts);
        header_.Database().TotRecs();
      } else {
        NotRepaired();
      }
    }
    if (Stopped()) return;
    if (!straySeqs_.empty()) {
      if (store::removePendingUpdates(db, straySeqs_)) Repaired(kRepairedPending, static_cast<int32_t>(straySeqs_.size()));
      else NotRepaired();
    }
    int32_t cleared = 0;
    if (store::clearDeadSessions(db, st_.me, cleared) && cleared > 0) Repaired(kRepairedSessions, cleared);
  }

  bool stopped_ = false;

 private:
  int phase_ = 0;  // the phase the run is in (Enter)
  // Term rows of fields that have no term index (or no definition).
  bool dropStrayTerms(store::Db& db) {
    std::vector<uint16_t> withTerms;
    if (!store::termFields(db, withTerms)) return false;
    for (uint16_t fno : withTerms)
      if (!LiveField(fno) || !(header_.Field(fno)->indexFlags & IF_TERM)) {
        store::Txn txn(db);
        if (!txn.Ok() || !store::termRemoveField(db, fno) || !txn.Commit()) return false;
      }
    return true;
  }

  void NotRepaired() {
    ERRORDESC& err = st_.Err();
    Line(kNotRepaired, err.Pending() ? uErrorText(ctx_, err) : std::string());
    err.Clear();
  }

  // An element's body reads as its kind is written.
  static bool BodyDecodes(uint8_t kind, const std::vector<uint8_t>& data) {
    if (kind == OBJ_SKELETON) return data.size() == 4;
    if (kind == OBJ_SET) {
      // The query, a zero byte, the count, the kind byte, the numbers.
      const auto zero = std::find(data.begin(), data.end(), 0);
      size_t at = static_cast<size_t>(zero - data.begin()) + 1;
      if (zero == data.end() || at + 5 > data.size()) return false;
      const uint32_t count = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (uint32_t{data[at + 3]} << 24);
      const uint8_t onlyQuery = data[at + 4];
      at += 5;
      if (onlyQuery) return at == data.size();
      uint32_t numbers = 0;
      for (; at < data.size(); ++at)
        if (!(data[at] & 0x80)) ++numbers;
      return numbers == count && (data.empty() || !(data.back() & 0x80));
    }
    // Forms, query screens and the rest: a whole stream of tagged items.
    CTagReader reader(data);
    uint8_t tag = 0;
    uint16_t value = 0;
    while (reader.ReadTag(tag, value)) reader.Skip();
    return !reader.Failed();
  }

  CHKTBCTX& c_;
  CDBHeader& header_;
  DatabaseState& st_;
  CTX& ctx_;
  bool termsBad_ = false, wordsBad_ = false, countsBad_ = false;
  std::vector<int64_t> straySeqs_;
};

}  // namespace

void ckSetCheckLookHookForTesting(std::function<void(CHKTBCTX&, int)> hook) { LookHook() = std::move(hook); }

void CHKTBCTX::Initialize(CDBCtx& ctx, int repairFlag, int v3, int v4, int userOnly) {
  dbctx = &ctx;
  repair = repairFlag != 0;
  value3 = v3;
  value4 = v4;
  userFileOnly = userOnly != 0;
  status.state.store(WS_RUNNING);
  status.done.store(0);
  recordsChecked = 0;
  problems = 0;
  repairs = 0;
  stopped = 0;
  fractionLists = fractionFile = fractionUserFile = fractionRecords = 0.0f;
}

STATUS ckDoCheckTextbase(CHKTBCTX& check) {
  CDBHeader* header = check.dbctx ? check.dbctx->engPrimaryDBh() : nullptr;
  if (!header || !header->Database().State().db) {
    if (check.dbctx) engine::raiseError(check.dbctx->ErrorDesc(), kNoTextbase, ERRSEV_ERROR);
    check.status.Finish();
    return ST_FAIL;
  }
  DatabaseState& st = header->Database().State();
  store::Db& db = *st.db;
  const bool errorBefore = st.Err().Pending();
  Checker run(check, *header);
  run.Line(kHeading, check.fullName.empty() ? st.path : check.fullName);
  bool fileDamaged = false;
  {
    // Every phase reads one state of the textbase: one read transaction
    // from the file's pages to the counts. Other sessions write on beside
    // the check; read statement by statement, the records they wrote
    // between two of its reads would be the term and word rows "that no
    // entry files" of the next. The repair writes after it, in its own
    // transactions.
    std::optional<store::ReadScope> snapshot;
    if (!check.userFileOnly) snapshot.emplace(db);
    if (!check.userFileOnly) {
      const store::WatchScope watching(db, &run);
      const StopInterrupter interrupting(db, check);
      if (run.Enter(CKPHASE_FILE)) run.CheckFile(db, kTextbaseTable, check.fractionFile, fileDamaged);
      if (run.Enter(CKPHASE_ELEMENTS)) {
        run.CheckElements(db);
        run.CheckLists(db);
        if (!run.Stopped()) check.fractionLists.store(1.0f, std::memory_order_relaxed);
      }
    }
    if (st.userDb && run.Enter(CKPHASE_USER_FILE)) {
      const store::ReadScope userSnapshot(*st.userDb);
      const store::WatchScope watching(*st.userDb, &run);
      const StopInterrupter interrupting(*st.userDb, check);
      bool userDamaged = false;
      run.CheckFile(*st.userDb, kUserFileTable, check.fractionUserFile, userDamaged);
      if (!run.Stopped()) run.CheckElements(*st.userDb);
    }
    if (!run.Stopped()) check.fractionUserFile.store(1.0f, std::memory_order_relaxed);
    if (!check.userFileOnly && !run.Stopped()) {
      {
        const store::WatchScope watching(db, &run);
        const StopInterrupter interrupting(db, check);
        run.CheckRecords(db);
      }
      // The word index's vocabulary tables the records' phase made, gone
      // whether or not it ran to its end.
      store::wordVocabularyDone(db);
    }
  }
  if (check.repair && !db.ReadOnly() && !check.userFileOnly && !run.Stopped()) run.Repair(db, fileDamaged);
  // A stop is no error, though the store calls the read it cut short one.
  if (run.stopped_ && !errorBefore) st.Err().Clear();
  if (run.stopped_) run.Line(kStopped);
  run.Line(kTotals, check.recordsChecked.load(), check.problems.load(), check.repairs.load());
  if (check.report) tflush(check.report);
  check.stopped.store(run.stopped_ ? 1 : 0);
  check.status.Finish();
  return ST_OK;
}
