// Engine store (internal): the records a write batch's group holds on a
// server. While a group is open the connection's record family is a
// holding one (PgDb::BeginGroup): a new record written at the group's
// record level (a Txn directly inside the group) stays in memory, its row,
// values and writer, and is answered from there; the group's commit sends
// what is held with COPY, and so does any statement that reaches the server
// meanwhile (PgDb::Try), so that every read sees what a plain write would
// have written. The express load (express_load.h) is such a holder kept
// for the whole load, with its own group size and phases.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/src/store/header_store.h"
#include "engine/src/store/record_store.h"

namespace engine::store {

class PgDb;
class PgExpressLoad;
struct PgPart;

class PgExpressRecordTable final : public RecordTable {
 public:
  bool recordStatus(Db& db, int32_t recno, uint8_t& status, bool& found) override;
  bool readValues(Db& db, int32_t recno, FieldValues& out) override;
  bool readRecord(Db& db, int32_t recno, uint8_t& status, bool& found, FieldValues& out) override;
  bool readValue(Db& db, int32_t recno, uint16_t fno, std::string& out) override;
  bool recordChange(Db& db, int32_t recno, RecordChange& out, bool& found) override;
  bool noteWriter(Db& db, int32_t recno, const std::string& user, const std::string& host) override;
  bool newRecord(Db& db, uint8_t status, int64_t now, int32_t& recno, std::span<AutoDraw> draws) override;
  bool newRecordAt(Db& db, uint8_t status, int64_t now, int32_t recno, bool& placed) override;
  bool putValue(Db& db, int32_t recno, uint16_t fno, const std::string& before, const std::string& data) override;
  bool addValues(Db& db, int32_t recno, const std::vector<std::pair<uint16_t, std::string_view>>& values) override;
  bool removeValues(Db& db, int32_t recno) override;
  bool updateRecord(Db& db, int32_t recno, uint8_t status, int64_t now) override;
  bool queuePending(Db& db, int32_t recno, int op) override;
  bool anyPending(Db& db, bool& any) override;
  bool countRecords(Db& db, int32_t& held, int32_t& live) override;
  bool countRecordRows(Db& db, int32_t& held, int32_t& live) override;
  bool anyRecord(Db& db, bool liveOnly, bool& any) override;
  bool highestRecord(Db& db, int32_t& recno) override;

 private:
  friend class PgExpressLoad;
  PgExpressLoad* load_ = nullptr;
};

// The header family while an express load runs: Automatic Number values
// are counted here and the counters written once a group (the load has the
// textbase to itself), not a row update a record.
class PgExpressHeaderTable final : public HeaderTable {
 public:
  bool loadHeader(Db& db, CDBHeader& h) override;
  bool saveHeader(Db& db, const CDBHeader& h) override;
  bool keepProperties(Db& db, std::vector<std::pair<std::string, std::string>>& props) override;
  bool updateBindings(Db& db, const std::vector<Binding>& bindings) override;
  bool readProperty(Db& db, const std::string& key, std::string& value, bool& found) override;
  bool writeProperty(Db& db, const std::string& key, const std::string& value) override;
  bool readAutoNext(Db& db, uint16_t fno, uint32_t& next) override;
  bool raiseAutoNext(Db& db, uint16_t fno, uint32_t next) override;
  bool takeAutoNumber(Db& db, uint16_t fno, uint32_t increment, uint32_t& value) override;

 private:
  friend class PgExpressLoad;
  PgExpressLoad* load_ = nullptr;
};

// One connection's held records: a write batch group's, or an express
// load's.
class PgExpressLoad {
 public:
  PgExpressLoad(PgDb& db, std::atomic<int>* phase, std::atomic<int>* seen, uint32_t rowsPerCopy);
  PgExpressLoad(const PgExpressLoad&) = delete;
  PgExpressLoad& operator=(const PgExpressLoad&) = delete;

  // The connection's families while the load runs.
  const store::Tables& Tables() const { return tables_; }
  uint32_t RowsPerCopy() const { return rowsPerCopy_; }

  // The record boundary: Mark before a record's savepoint begins (it may
  // send what is held when a COPY is full), Committed when it is released,
  // Undo once it has been rolled back.
  bool Mark();
  void Committed() { resend_.clear(); }
  void Undo();
  // The group ended: what is held goes (after a commit nothing is).
  void Drop();
  // Sends the held records (and with `indexes` the index rows the term and
  // word index hold): false with the error raised.
  bool Flush(bool indexes);
  // Sends the held records and counters; false with the error raised.
  bool SendRecords();
  // Something is held that the server has not been sent.
  bool Unsent() const { return !held_.empty() || unsentCounters_; }
  // Sending now (its own statements go to the server as they are).
  bool Sending() const { return sending_; }
  // Bytes of values held.
  size_t Bytes() const { return bytes_; }
  // Records held.
  size_t HeldRecords() const { return held_.size(); }
  // Between two records of a group: the held records as parts to send
  // (PgDb::SendEarly), no longer held.
  void TakeParts(std::deque<PgPart>& parts);

 private:
  friend class PgExpressRecordTable;
  friend class PgExpressHeaderTable;
  struct Counter {
    uint32_t next;
    bool unsent;  // the server's counter is behind `next`
  };
  struct HeldRecord {
    int32_t recno;
    uint8_t status;
    int64_t created;
    int64_t modified;
    int64_t version;
    FieldValues values;  // by field number
    std::string user, host;
    bool writer;
  };
  HeldRecord* Held(int32_t recno);
  HeldRecord& Hold(int32_t recno, uint8_t status, int64_t now);
  // New records are held, and held ones are changed where they are held:
  // at the group's record level only, so that a savepoint inside a record
  // is undone by the server.
  bool Holding() const;
  // The highest record number on the server or held.
  bool Highest(int32_t& recno);
  bool SendCounters();
  bool CopyRecords();
  static void AppendRow(std::string& out, const HeldRecord& r);
  static void AppendValues(std::string& out, const HeldRecord& r);
  static void AppendWriter(std::string& out, const HeldRecord& r);
  void Phase(int phase);

  PgDb& db_;
  std::atomic<int>* phase_;
  std::atomic<int>* seen_;  // each phase told, as a bit
  uint32_t rowsPerCopy_;
  RecordTable& inner_;
  HeaderTable& innerHeader_;
  store::Tables tables_{};
  PgExpressRecordTable records_;
  PgExpressHeaderTable header_;
  std::unordered_map<uint16_t, Counter> counters_;      // Automatic Number fields by number
  std::unordered_map<uint16_t, Counter> markCounters_;  // as they were when the open record began
  std::vector<HeldRecord> held_;
  std::vector<HeldRecord> resend_;  // sent inside the open record's savepoint (Undo)
  std::unordered_map<int32_t, size_t> byRecno_;
  size_t mark_ = 0;
  int32_t highest_ = -1;  // -1: not asked yet
  bool inGroup_ = false;
  bool sending_ = false;
  bool unsentCounters_ = false;
  size_t bytes_ = 0;
};

// Bulk work (a write batch, an express load: PgDb::SetBulk) that begins
// on a textbase whose term and word indexes are empty, with no other
// client connected, drops their indexes (pg_index_sql.h) and builds them at
// its end (`build`: unless its connection was lost, which leaves them to
// the next open that may write).
void beginBulkIndexes(PgDb& db);
void endBulkIndexes(PgDb& db, bool build);
// Indexes the bulk work on `db` dropped are built now, before the term or
// word index is read. True when there was nothing to build (or a read
// snapshot, which may not build them, reads without them); false with the
// error raised.
bool bulkIndexesBack(PgDb& db);
// The bulk work on `db` dropped the indexes and they are not built yet:
// rows go into bare tables.
bool bulkIndexesAway(PgDb& db);

// Bulk work (a write batch, each of an express load's write batches, a
// structure change, posting deferred updates) ends by vacuuming term_keys
// once groups committed at least so many term rows since the last vacuum,
// so that a walk of the term index reads the index alone; fewer are left
// to the server's own vacuum. While a first load's indexes are away, an
// express load's write batches leave it to the load's end.
constexpr size_t kVacuumTermRows = 10000;
// Vacuums term_keys outside any transaction (not analysed: only the
// visibility map is wanted); what it answers changes nothing else.
void vacuumAfterBulk(PgDb& db);

}  // namespace engine::store
