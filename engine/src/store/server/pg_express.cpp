// Engine store (internal): the records a group holds on a server, and
// express loading (express_load.h).
//
// While a group is open, the connection's record family is a holding one:
// new records (their row, their values, who wrote them) stay in memory, and
// the group's commit (or an express load's flush) sends them with COPY; the
// express load's flush then has the term index and the word index write
// what they hold. Whatever else touches the records (a read, a change to a
// record already on the server, any other statement: PgDb::Try) first sends
// what is held, inside the same transaction, so that it sees what a plain
// write batch would show; a record whose savepoint is undone takes its held
// rows with it (Undo), and one sent before the undo is undone by the
// server's own savepoint.
#include "engine/src/store/express_load.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/src/store/server/pg_db.h"
#include "engine/src/store/server/pg_express.h"
#include "engine/src/store/server/pg_index_sql.h"
#include "engine/src/store/server/pg_tables.h"

namespace engine::store {

namespace {

std::mutex g_loadsMutex;
std::map<const Db*, std::unique_ptr<PgExpressLoad>> g_loads;

// The load running on `db`. A load whose connection no longer answers with
// its families (a connection closed without ending it, another made at the
// same address) is forgotten.
PgExpressLoad* loadOf(Db& db) {
  std::lock_guard<std::mutex> lock(g_loadsMutex);
  const auto it = g_loads.find(&db);
  if (it == g_loads.end()) return nullptr;
  if (db.Tab().records != it->second->Tables().records) {
    g_loads.erase(it);
    return nullptr;
  }
  return it->second.get();
}

}  // namespace

// --- the holding record family ---------------------------------------------

PgExpressLoad::PgExpressLoad(PgDb& db, std::atomic<int>* phase, std::atomic<int>* seen, uint32_t rowsPerCopy)
    : db_(db),
      phase_(phase),
      seen_(seen),
      rowsPerCopy_(std::max<uint32_t>(rowsPerCopy, 1)),
      inner_(*pgTables().records),
      innerHeader_(*pgTables().header) {
  tables_ = pgTables();
  records_.load_ = this;
  tables_.records = &records_;
  header_.load_ = this;
  tables_.header = &header_;
}

PgExpressLoad::HeldRecord* PgExpressLoad::Held(int32_t recno) {
  const auto it = byRecno_.find(recno);
  return it == byRecno_.end() ? nullptr : &held_[it->second];
}

bool PgExpressLoad::Holding() const {
  return inGroup_ && !sending_ && db_.HoldingIndexRows() && db_.Depth() == 2;
}

bool PgExpressLoad::Highest(int32_t& recno) {
  if (highest_ < 0) {
    // The last number given, by the sequence or by a record placed at its
    // own number (deleted records keep their rows).
    pg::Result r;
    if (!db_.Run("SELECT greatest(CASE WHEN is_called THEN last_value ELSE 0 END, "
                 "(SELECT coalesce(max(recno), 0) FROM records)) FROM record_numbers",
                 {}, &r))
      return false;
    highest_ = static_cast<int32_t>(r.Int(0, 0));
  }
  recno = highest_;
  return true;
}

PgExpressLoad::HeldRecord& PgExpressLoad::Hold(int32_t recno, uint8_t status, int64_t now) {
  byRecno_[recno] = held_.size();
  held_.push_back({recno, status, now, now, 1, {}, {}, {}, false});
  highest_ = std::max(highest_, recno);
  return held_.back();
}

bool PgExpressLoad::Mark() {
  inGroup_ = true;
  resend_.clear();
  // A COPY takes at most so many records; the group goes on.
  if (held_.size() >= rowsPerCopy_ && !Flush(false)) return false;
  resend_.clear();
  mark_ = held_.size();
  markCounters_ = counters_;
  return true;
}

void PgExpressLoad::Undo() {
  held_.resize(std::min(mark_, held_.size()));
  // Records of earlier writes sent inside this record's savepoint went back
  // with it: they are held again.
  held_.insert(held_.begin(), std::make_move_iterator(resend_.begin()), std::make_move_iterator(resend_.end()));
  resend_.clear();
  byRecno_.clear();
  bytes_ = 0;
  for (size_t i = 0; i < held_.size(); ++i) {
    byRecno_[held_[i].recno] = i;
    for (const auto& v : held_[i].values) bytes_ += v.second.size();
  }
  mark_ = held_.size();
  // The numbers of records undone are free again, as after a rollback, and
  // so are the Automatic Numbers they took.
  highest_ = -1;
  counters_ = markCounters_;
  unsentCounters_ = false;
  for (const auto& [fno, counter] : counters_) unsentCounters_ = unsentCounters_ || counter.unsent;
}

void PgExpressLoad::Drop() {
  inGroup_ = false;
  held_.clear();
  resend_.clear();
  byRecno_.clear();
  mark_ = 0;
  highest_ = -1;
  counters_.clear();
  markCounters_.clear();
  bytes_ = 0;
  unsentCounters_ = false;
}

void PgExpressLoad::Phase(int phase) {
  if (phase_) phase_->store(phase, std::memory_order_relaxed);
  if (seen_) seen_->fetch_or(1 << phase, std::memory_order_relaxed);
}

bool PgExpressLoad::SendCounters() {
  if (!unsentCounters_) return true;
  for (auto& [fno, counter] : counters_) {
    if (!counter.unsent) continue;
    if (!innerHeader_.raiseAutoNext(db_, fno, counter.next)) return false;
    counter.unsent = false;
  }
  unsentCounters_ = false;
  return true;
}

bool PgExpressLoad::SendRecords() {
  // Parts made ready go first, in their order.
  std::string why;
  if (!sending_ && !db_.SendParts(why)) return db_.Fail(why);
  if (sending_ || !Unsent()) return true;
  // Its own statements go out as they are (PgDb::Try sends nothing first).
  sending_ = true;
  bool ok = SendCounters();
  if (ok && !held_.empty()) {
    ok = CopyRecords();
    // Sent while a record is being written (a read of it needed them
    // there): should that record's savepoint be undone, the records written
    // before it must be sent again.
    if (inGroup_ && db_.Depth() >= 2)
      resend_.insert(resend_.end(), std::make_move_iterator(held_.begin()),
                     std::make_move_iterator(held_.begin() + static_cast<std::ptrdiff_t>(std::min(mark_, held_.size()))));
    held_.clear();
    byRecno_.clear();
    mark_ = 0;
    bytes_ = 0;
  }
  sending_ = false;
  return ok;
}

bool PgExpressLoad::Flush(bool indexes) {
  Phase(1);
  if (!indexes) return SendRecords();
  if (db_.Depth() == 1 && db_.HoldingIndexRows() && !sending_) {
    if (!db_.WriteHeldParts([this](int phase) { Phase(phase); })) return false;
  } else {
    if (!SendRecords()) return false;
    Phase(2);
    if (!pgTables().terms->termWriteHeld(db_)) return false;
    Phase(3);
    if (!pgTables().words->wordWriteHeld(db_)) return false;
  }
  inGroup_ = false;
  // The next group takes its first numbers from the server again.
  counters_.clear();
  markCounters_.clear();
  return true;
}

namespace {

// COPY's text format of bytea: "\\\\x" and hex digits.
void appendBytea(std::string& out, std::string_view bytes) {
  out += "\\\\x";
  pgindex::appendHex(bytes, out);
}

constexpr size_t kCopyChunk = size_t{1} << 20;  // bytes handed to libpq at a time

// One COPY of `table` whose rows `row` appends, record by record.
template <class Row>
bool copyRows(PgDb& db, const char* sql, size_t count, Row row) {
  std::string why;
  if (!db.Conn().CopyInBegin(sql, why)) return db.Fail(why);
  std::string chunk;
  bool ok = true;
  for (size_t i = 0; i < count && ok; ++i) {
    row(chunk, i);
    if (chunk.size() >= kCopyChunk || i + 1 == count) {
      ok = db.Conn().CopyInPut(chunk.data(), static_cast<int>(chunk.size()), why);
      chunk.clear();
    }
  }
  // The end is sent whatever happened, so that the connection leaves the
  // COPY; a failed put fails the COPY.
  if (!db.Conn().CopyInEnd(why) || !ok) return db.Fail(why);
  return true;
}

constexpr const char* kCopyRecordsSql = "COPY records (recno, status, version, created, modified) FROM STDIN";
// The values go in COPY's binary format: the bytes as they are, where the
// text format would send each twice as hex for the server to parse.
constexpr const char* kCopyValuesSql = "COPY record_values (recno, vals) FROM STDIN (FORMAT binary)";
// Its signature, flags and header extension ahead of the rows, and the
// end after them.
constexpr std::string_view kBinaryCopyHead{"PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0", 19};
constexpr std::string_view kBinaryCopyEnd{"\377\377", 2};
constexpr uint32_t kByteaOid = 17;  // the array's element type, as the server checks it

void appendInt32(std::string& out, uint32_t v) {
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
  out.append(b, 4);
}
constexpr const char* kCopyWritersSql = "COPY record_writers (recno, user_name, host) FROM STDIN";
// Numbers are never given twice: the next new record comes after these.
constexpr const char* kRecordNumbersSql =
    "SELECT setval('record_numbers', $1) FROM record_numbers WHERE last_value < $1 OR NOT is_called";

}  // namespace

// A held record's lines of COPY text, for each of the three tables.
void PgExpressLoad::AppendRow(std::string& out, const HeldRecord& r) {
  out += std::to_string(r.recno) + '\t' + std::to_string(r.status) + '\t' + std::to_string(r.version) + '\t' +
         std::to_string(r.created) + '\t' + std::to_string(r.modified) + '\n';
}

// A row of COPY's binary format: two fields, the record's number and its
// values as a bytea[] in the server's binary form (one dimension from
// subscript 1, the element at n field n's value, -1 for a field without),
// each field its length and bytes, all big-endian. A record without values
// has no row.
void PgExpressLoad::AppendValues(std::string& out, const HeldRecord& r) {
  size_t top = 0;
  for (const auto& [fno, data] : r.values)
    if (!data.empty()) top = std::max<size_t>(top, fno);
  if (top == 0) return;
  std::vector<const std::string*> at(top + 1, nullptr);
  for (const auto& [fno, data] : r.values)
    if (!data.empty()) at[fno] = &data;
  size_t bytes = 5 * 4;  // dimensions, flags, element type, length, lower bound
  bool gaps = false;
  for (size_t fno = 1; fno <= top; ++fno) {
    bytes += 4 + (at[fno] ? at[fno]->size() : 0);
    gaps = gaps || !at[fno];
  }
  out.append("\0\2", 2);
  appendInt32(out, 4);
  appendInt32(out, static_cast<uint32_t>(r.recno));
  appendInt32(out, static_cast<uint32_t>(bytes));
  for (const uint32_t v : {uint32_t{1}, uint32_t{gaps}, kByteaOid, static_cast<uint32_t>(top), uint32_t{1}})
    appendInt32(out, v);
  for (size_t fno = 1; fno <= top; ++fno) {
    appendInt32(out, at[fno] ? static_cast<uint32_t>(at[fno]->size()) : UINT32_MAX);
    if (at[fno]) out += *at[fno];
  }
}

void PgExpressLoad::AppendWriter(std::string& out, const HeldRecord& r) {
  if (!r.writer) return;
  out += std::to_string(r.recno) + '\t';
  appendBytea(out, r.user);
  out += '\t';
  appendBytea(out, r.host);
  out += '\n';
}

bool PgExpressLoad::CopyRecords() {
  int32_t highest = 0;
  bool writers = false;
  for (const HeldRecord& r : held_) {
    highest = std::max(highest, r.recno);
    writers = writers || r.writer;
  }
  // The record rows first: the counts' trigger fires once for the COPY.
  if (!copyRows(db_, kCopyRecordsSql, held_.size(), [&](std::string& out, size_t i) { AppendRow(out, held_[i]); }) ||
      !copyRows(db_, kCopyValuesSql, held_.size(), [&](std::string& out, size_t i) {
        if (i == 0) out += kBinaryCopyHead;
        AppendValues(out, held_[i]);
        if (i + 1 == held_.size()) out += kBinaryCopyEnd;
      }))
    return false;
  if (writers &&
      !copyRows(db_, kCopyWritersSql, held_.size(), [&](std::string& out, size_t i) { AppendWriter(out, held_[i]); }))
    return false;
  // Nobody waits for its answer: it goes out with the next statement.
  db_.Conn().Queue(kRecordNumbersSql, {std::to_string(highest)});
  return true;
}

void PgExpressLoad::TakeParts(std::deque<PgPart>& parts) {
  if (held_.empty() || sending_) return;
  PgPart rows{kCopyRecordsSql, {}, {}, true}, values{kCopyValuesSql, {}, {}, true},
      writers{kCopyWritersSql, {}, {}, true};
  int32_t highest = 0;
  values.copy = kBinaryCopyHead;
  for (const HeldRecord& r : held_) {
    highest = std::max(highest, r.recno);
    AppendRow(rows.copy, r);
    AppendValues(values.copy, r);
    AppendWriter(writers.copy, r);
  }
  values.copy += kBinaryCopyEnd;
  parts.push_back(std::move(rows));
  parts.push_back(std::move(values));
  if (!writers.copy.empty()) parts.push_back(std::move(writers));
  parts.push_back({kRecordNumbersSql, {std::to_string(highest)}, {}, false});
  held_.clear();
  resend_.clear();
  byRecno_.clear();
  mark_ = 0;
  bytes_ = 0;
}

// Each call: a held record is answered from what is held; anything else
// sends what is held first, then goes to the server.
#define EXPRESS_THEN_SERVER(call) \
  do {                            \
    if (!load_->SendRecords()) return false; \
    return load_->inner_.call;    \
  } while (0)

// A held record is read as the server would give it back once sent.
bool PgExpressRecordTable::recordStatus(Db& db, int32_t recno, uint8_t& status, bool& found) {
  if (const PgExpressLoad::HeldRecord* r = load_->Held(recno)) {
    status = r->status;
    found = true;
    return true;
  }
  EXPRESS_THEN_SERVER(recordStatus(db, recno, status, found));
}
bool PgExpressRecordTable::readValues(Db& db, int32_t recno, FieldValues& out) {
  if (const PgExpressLoad::HeldRecord* r = load_->Held(recno)) {
    out = r->values;
    return true;
  }
  EXPRESS_THEN_SERVER(readValues(db, recno, out));
}
bool PgExpressRecordTable::readRecord(Db& db, int32_t recno, uint8_t& status, bool& found, FieldValues& out) {
  if (const PgExpressLoad::HeldRecord* r = load_->Held(recno)) {
    status = r->status;
    found = true;
    out = r->values;
    return true;
  }
  EXPRESS_THEN_SERVER(readRecord(db, recno, status, found, out));
}
bool PgExpressRecordTable::readValue(Db& db, int32_t recno, uint16_t fno, std::string& out) {
  if (const PgExpressLoad::HeldRecord* r = load_->Held(recno)) {
    out = valueOf(r->values, fno);
    return true;
  }
  EXPRESS_THEN_SERVER(readValue(db, recno, fno, out));
}
bool PgExpressRecordTable::recordChange(Db& db, int32_t recno, RecordChange& out, bool& found) {
  if (const PgExpressLoad::HeldRecord* r = load_->Held(recno)) {
    out.version = r->version;
    out.modified = r->modified;
    out.user = r->writer ? r->user : std::string();
    out.host = r->writer ? r->host : std::string();
    found = true;
    return true;
  }
  EXPRESS_THEN_SERVER(recordChange(db, recno, out, found));
}
bool PgExpressRecordTable::noteWriter(Db& db, int32_t recno, const std::string& user, const std::string& host) {
  if (PgExpressLoad::HeldRecord* r = load_->Holding() ? load_->Held(recno) : nullptr) {
    r->writer = true;
    r->user = user;
    r->host = host;
    return true;
  }
  EXPRESS_THEN_SERVER(noteWriter(db, recno, user, host));
}
bool PgExpressRecordTable::newRecord(Db& db, uint8_t status, int64_t now, int32_t& recno,
                                     std::span<AutoDraw> draws) {
  if (!load_->Holding()) EXPRESS_THEN_SERVER(newRecord(db, status, now, recno, draws));
  // A held record draws no Automatic Number: the group counts them on from
  // its first (takeAutoNumber, below).
  int32_t highest = 0;
  if (!load_->Highest(highest)) return false;
  if (highest == INT32_MAX) EXPRESS_THEN_SERVER(newRecord(db, status, now, recno, {}));
  recno = highest + 1;
  load_->Hold(recno, status, now);
  return true;
}
bool PgExpressRecordTable::newRecordAt(Db& db, uint8_t status, int64_t now, int32_t recno, bool& placed) {
  int32_t highest = 0;
  if (load_->Holding() && recno > 0 && load_->Highest(highest) && recno > highest) {
    load_->Hold(recno, status, now);
    placed = true;
    return true;
  }
  EXPRESS_THEN_SERVER(newRecordAt(db, status, now, recno, placed));
}
bool PgExpressRecordTable::putValue(Db& db, int32_t recno, uint16_t fno, const std::string& before,
                                    const std::string& data) {
  if (PgExpressLoad::HeldRecord* r = load_->Holding() ? load_->Held(recno) : nullptr) {
    const auto it = std::lower_bound(r->values.begin(), r->values.end(), fno,
                                     [](const auto& v, uint16_t f) { return v.first < f; });
    const bool there = it != r->values.end() && it->first == fno;
    if (data.empty()) {
      if (there) r->values.erase(it);
    } else if (there) {
      it->second = data;
    } else {
      r->values.insert(it, {fno, data});
    }
    load_->bytes_ += data.size();
    return true;
  }
  EXPRESS_THEN_SERVER(putValue(db, recno, fno, before, data));
}
bool PgExpressRecordTable::addValues(Db& db, int32_t recno,
                                     const std::vector<std::pair<uint16_t, std::string_view>>& values) {
  if (PgExpressLoad::HeldRecord* r = load_->Holding() ? load_->Held(recno) : nullptr) {
    for (const auto& [fno, data] : values) {
      r->values.emplace_back(fno, std::string(data));
      load_->bytes_ += data.size();
    }
    std::stable_sort(r->values.begin(), r->values.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return true;
  }
  EXPRESS_THEN_SERVER(addValues(db, recno, values));
}
bool PgExpressRecordTable::removeValues(Db& db, int32_t recno) {
  if (PgExpressLoad::HeldRecord* r = load_->Holding() ? load_->Held(recno) : nullptr) {
    r->values.clear();
    return true;
  }
  EXPRESS_THEN_SERVER(removeValues(db, recno));
}
bool PgExpressRecordTable::updateRecord(Db& db, int32_t recno, uint8_t status, int64_t now) {
  if (PgExpressLoad::HeldRecord* r = load_->Holding() ? load_->Held(recno) : nullptr) {
    r->status = status;
    if (now != 0) {
      r->modified = now;
      ++r->version;
    }
    return true;
  }
  EXPRESS_THEN_SERVER(updateRecord(db, recno, status, now));
}
bool PgExpressRecordTable::queuePending(Db& db, int32_t recno, int op) {
  EXPRESS_THEN_SERVER(queuePending(db, recno, op));
}
bool PgExpressRecordTable::anyPending(Db& db, bool& any) { EXPRESS_THEN_SERVER(anyPending(db, any)); }
bool PgExpressRecordTable::countRecords(Db& db, int32_t& held, int32_t& live) {
  EXPRESS_THEN_SERVER(countRecords(db, held, live));
}
bool PgExpressRecordTable::countRecordRows(Db& db, int32_t& held, int32_t& live) {
  EXPRESS_THEN_SERVER(countRecordRows(db, held, live));
}
bool PgExpressRecordTable::anyRecord(Db& db, bool liveOnly, bool& any) {
  EXPRESS_THEN_SERVER(anyRecord(db, liveOnly, any));
}
bool PgExpressRecordTable::highestRecord(Db& db, int32_t& recno) { EXPRESS_THEN_SERVER(highestRecord(db, recno)); }

#undef EXPRESS_THEN_SERVER

// The header's calls other than the Automatic Numbers' go to the server as
// they are, after the counters.
#define COUNTERS_THEN_SERVER(call)                 \
  do {                                             \
    if (!load_->SendCounters()) return false;      \
    return load_->innerHeader_.call;               \
  } while (0)

bool PgExpressHeaderTable::loadHeader(Db& db, CDBHeader& h) { COUNTERS_THEN_SERVER(loadHeader(db, h)); }
bool PgExpressHeaderTable::saveHeader(Db& db, const CDBHeader& h) { COUNTERS_THEN_SERVER(saveHeader(db, h)); }
bool PgExpressHeaderTable::keepProperties(Db& db, std::vector<std::pair<std::string, std::string>>& props) {
  COUNTERS_THEN_SERVER(keepProperties(db, props));
}
bool PgExpressHeaderTable::updateBindings(Db& db, const std::vector<Binding>& bindings) {
  COUNTERS_THEN_SERVER(updateBindings(db, bindings));
}
bool PgExpressHeaderTable::readProperty(Db& db, const std::string& key, std::string& value, bool& found) {
  COUNTERS_THEN_SERVER(readProperty(db, key, value, found));
}
bool PgExpressHeaderTable::writeProperty(Db& db, const std::string& key, const std::string& value) {
  COUNTERS_THEN_SERVER(writeProperty(db, key, value));
}
bool PgExpressHeaderTable::readAutoNext(Db& db, uint16_t fno, uint32_t& next) {
  COUNTERS_THEN_SERVER(readAutoNext(db, fno, next));
}
bool PgExpressHeaderTable::raiseAutoNext(Db& db, uint16_t fno, uint32_t next) {
  COUNTERS_THEN_SERVER(raiseAutoNext(db, fno, next));
}
bool PgExpressHeaderTable::takeAutoNumber(Db& db, uint16_t fno, uint32_t increment, uint32_t& value) {
  // The first number of a group comes from the server (and locks its
  // counter for the group); the rest are counted on from it.
  if (load_->Holding()) {
    const auto it = load_->counters_.find(fno);
    if (it != load_->counters_.end()) {
      value = it->second.next;
      it->second.next += increment;
      it->second.unsent = true;
      load_->unsentCounters_ = true;
      return true;
    }
    if (!load_->innerHeader_.takeAutoNumber(db, fno, increment, value)) return false;
    load_->counters_[fno] = {value + increment, false};
    return true;
  }
  COUNTERS_THEN_SERVER(takeAutoNumber(db, fno, increment, value));
}

#undef COUNTERS_THEN_SERVER

// --- the end of bulk work ----------------------------------------------------

void vacuumAfterBulk(PgDb& db) {
  // Rows a COPY wrote are not yet known to be visible to every
  // transaction: until a vacuum sets the table's visibility map, an
  // index-only scan of term_keys (the sort's walk in key order, a range)
  // fetches each of them from the table. The words' GIN index keeps the
  // rows added since its last vacuum in a pending list that every search
  // of it reads through from end to end; a vacuum merges them into the
  // index. It is not analysed: statistics change the
  // plans of the term lookups, which the server's own analysis sets in its
  // time. VACUUM runs outside any transaction, and only on a connection
  // that is there (a lost one is not made again for it). Whatever it
  // answers is not the work's: a table locked by another vacuum is
  // skipped, as is one the session's role does not own (both a warning,
  // kept from the client's stderr), and a failure leaves the table as a
  // load without the vacuum would. The table's empty end pages stay
  // (truncating them would lock out every reader meanwhile).
  pg::Connection& conn = db.Conn();
  if (db.InTransaction() || !conn.Connected()) return;
  // Each a statement of its own, after anything queued: VACUUM refuses to
  // share a transaction, and a pipeline would be one.
  std::string why;
  if (!conn.SendQueued(why) || !conn.Exec("SET client_min_messages = error", why)) return;
  conn.Exec("VACUUM (SKIP_LOCKED, TRUNCATE false) term_keys, words", why);
  if (conn.Connected()) conn.Exec("RESET client_min_messages", why);
}

// --- express_load.h ----------------------------------------------------------

bool beginExpressLoad(Db& db, std::atomic<int>* phase, std::atomic<int>* seen, uint32_t rowsPerCopy) {
  auto* server = dynamic_cast<PgDb*>(&db);
  if (!server) return false;
  std::lock_guard<std::mutex> lock(g_loadsMutex);
  auto& load = g_loads[&db];
  load = std::make_unique<PgExpressLoad>(*server, phase, seen, rowsPerCopy);
  server->UseHolder(load.get());
  return true;
}

void endExpressLoad(Db& db) {
  if (!loadOf(db)) return;
  std::unique_ptr<PgExpressLoad> load;
  {
    std::lock_guard<std::mutex> lock(g_loadsMutex);
    const auto it = g_loads.find(&db);
    if (it == g_loads.end()) return;
    load = std::move(it->second);
    g_loads.erase(it);
  }
  PgDb& server = PgDb::Of(db);
  server.UseHolder(nullptr);
  // Its write batches vacuumed what each group size of rows left (none
  // while its first write batch's indexes are away), the rest goes now;
  // then the indexes its first write batch dropped are built (a load cut
  // off before this leaves them to the next open that may write).
  server.VacuumLoaded(1);
  endBulkIndexes(server, true);
}

bool expressLoading(Db& db) { return loadOf(db) != nullptr; }

// --- indexes built after a first load's rows ---------------------------------

void beginBulkIndexes(PgDb& db) {
  // An express load's next write batch: they stay dropped.
  if (db.BulkIndexState() != PgDb::BulkIndexes::kInPlace) return;
  bool dropped = false;
  pgindex::dropBulkIndexesForLoad(db, dropped);
  if (dropped) db.BulkIndexState() = PgDb::BulkIndexes::kDropped;
}

void endBulkIndexes(PgDb& db, bool build) {
  // An express load is several write batches: its end builds them.
  if (loadOf(db)) return;
  if (db.BulkIndexState() == PgDb::BulkIndexes::kInPlace) return;
  db.BulkIndexState() = PgDb::BulkIndexes::kInPlace;
  // Built again even where a write built them: that write's group may
  // have been undone, and them with it.
  if (build && !db.InTransaction() && db.Conn().Connected()) pgindex::buildBulkIndexes(db);
}

bool bulkIndexesBack(PgDb& db) {
  if (db.BulkIndexState() != PgDb::BulkIndexes::kDropped) return true;
  // A read snapshot may not build them: its read goes without them
  // (answering the same, from the tables) and leaves them to a write or
  // the end.
  if (db.InTransaction() && !db.Writing()) return true;
  if (!pgindex::buildBulkIndexes(db)) return false;
  db.BulkIndexState() = PgDb::BulkIndexes::kBuiltAgain;
  return true;
}

bool bulkIndexesAway(PgDb& db) { return db.BulkIndexState() == PgDb::BulkIndexes::kDropped; }

bool expressMark(Db& db) {
  PgExpressLoad* load = loadOf(db);
  return !load || load->Mark();
}

void expressUndo(Db& db) {
  if (PgExpressLoad* load = loadOf(db)) load->Undo();
}

bool expressFlush(Db& db) {
  PgExpressLoad* load = loadOf(db);
  return !load || load->Flush(true);
}

void expressDrop(Db& db) {
  if (PgExpressLoad* load = loadOf(db)) load->Drop();
}

uint32_t expressGroupRecords(Db& db) {
  PgExpressLoad* load = loadOf(db);
  return load ? load->RowsPerCopy() : 0;
}

}  // namespace engine::store
