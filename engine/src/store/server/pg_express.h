// Engine store (internal): the server's express load (express_load.h): a
// connection's record family that holds new records while a load's group
// is open and sends them with COPY when the group is flushed.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/src/store/header_store.h"
#include "engine/src/store/record_store.h"

namespace engine::store {

class PgDb;
class PgExpressLoad;

class PgExpressRecordTable final : public RecordTable {
 public:
  bool recordStatus(Db& db, int32_t recno, uint8_t& status, bool& found) override;
  bool readValues(Db& db, int32_t recno, FieldValues& out) override;
  bool readRecord(Db& db, int32_t recno, uint8_t& status, bool& found, FieldValues& out) override;
  bool readValue(Db& db, int32_t recno, uint16_t fno, std::string& out) override;
  bool recordChange(Db& db, int32_t recno, RecordChange& out, bool& found) override;
  bool noteWriter(Db& db, int32_t recno, const std::string& user, const std::string& host) override;
  bool newRecord(Db& db, uint8_t status, int64_t now, int32_t& recno) override;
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

// One connection's express load.
class PgExpressLoad {
 public:
  PgExpressLoad(PgDb& db, std::atomic<int>* phase, uint32_t rowsPerCopy);
  PgExpressLoad(const PgExpressLoad&) = delete;
  PgExpressLoad& operator=(const PgExpressLoad&) = delete;

  // The connection's families while the load runs.
  const store::Tables& Tables() const { return tables_; }
  uint32_t RowsPerCopy() const { return rowsPerCopy_; }

  bool Mark();
  void Undo();
  void Drop();
  // Sends the held records (and with `indexes` the index rows the term and
  // word index hold): false with the error raised.
  bool Flush(bool indexes);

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
  bool Holding() const;
  // The highest record number on the server or held.
  bool Highest(int32_t& recno);
  bool SendRecords();
  bool SendCounters();
  bool CopyRecords();
  void Phase(int phase);

  PgDb& db_;
  std::atomic<int>* phase_;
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
  bool flushing_ = false;
};

}  // namespace engine::store
