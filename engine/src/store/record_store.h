// Engine store (internal): records and their field values (tables
// records, field_values, pending_updates). Writers call these inside one
// transaction of their own (engine/src/records.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/src/store/db.h"

namespace engine::store {

using FieldValues = std::vector<std::pair<uint16_t, std::string>>;  // by field number, ascending

// The value of a field among a record's values ("" when it has none).
const std::string& valueOf(const FieldValues& values, uint16_t fno);

// `found` false when no record has the number.
inline bool recordStatus(Db& db, int32_t recno, uint8_t& status, bool& found);
inline bool readValues(Db& db, int32_t recno, FieldValues& out);
// The status and the values of a record in one read.
inline bool readRecord(Db& db, int32_t recno, uint8_t& status, bool& found, FieldValues& out);
// recordStatus and readRecord with the record's version (recordChange)
// in the same read; `version` -1 where the back end reads it only with
// recordChange.
inline bool recordState(Db& db, int32_t recno, uint8_t& status, int64_t& version, bool& found);
inline bool readRecordVersion(Db& db, int32_t recno, uint8_t& status, int64_t& version, bool& found,
                              FieldValues& out);
inline bool readValue(Db& db, int32_t recno, uint16_t fno, std::string& out);
// A record's version (raised by every write that changes it), when it was
// last written (seconds since the epoch, by its writer's clock) and by whom
// (empty for a record last written before writers were kept).
struct RecordChange {
  int64_t version = 0;
  int64_t modified = 0;
  std::string user, host;
};
inline bool recordChange(Db& db, int32_t recno, RecordChange& out, bool& found);
// Keeps who wrote the record last.
inline bool noteWriter(Db& db, int32_t recno, const std::string& user, const std::string& host);

// An Automatic Number a new record takes from its field's counter: the
// field and the increment the caller asks for, and what newRecord did
// (`drawn`, with the number in `value`). A back end may draw it with the
// record's number, in the same statement, and only once the record's row
// is made; one it leaves undrawn the caller takes with takeAutoNumber.
struct AutoDraw {
  uint16_t fno = 0;
  uint32_t increment = 1;
  uint32_t value = 0;
  bool drawn = false;
};

// A new record row; false with the error raised, also when the 32-bit
// record numbers are used up. `draws` as AutoDraw says (the server draws
// them; the embedded store, whose counters are rows of its own file,
// leaves them).
inline bool newRecord(Db& db, uint8_t status, int64_t now, int32_t& recno, std::span<AutoDraw> draws = {});
// A new record row under `recno` when no record ever had that number
// (`placed` true); `placed` false leaves the number to newRecord.
inline bool newRecordAt(Db& db, uint8_t status, int64_t now, int32_t recno, bool& placed);
// Replaces a field's value `before` (as stored: empty when the field has
// none) with `data`; an empty value removes the field's row. Knowing what
// is stored keeps each change a plain insert, update or delete.
inline bool putValue(Db& db, int32_t recno, uint16_t fno, const std::string& before, const std::string& data);
// Stores values (not empty) of fields that have none, a few statements for
// all of them.
inline bool addValues(Db& db, int32_t recno, const std::vector<std::pair<uint16_t, std::string_view>>& values);
inline bool removeValues(Db& db, int32_t recno);
// Sets the status and, when `now` is not 0, the modification time and the
// next version.
inline bool updateRecord(Db& db, int32_t recno, uint8_t status, int64_t now);
// The same for a record whose stored status is `before`: a back end may
// leave a status that stays as it is alone.
inline bool updateRecordFrom(Db& db, int32_t recno, uint8_t before, uint8_t status, int64_t now);
// Queues index work for deferred indexing (op 1 write, 2 delete).
inline bool queuePending(Db& db, int32_t recno, int op);
inline bool anyPending(Db& db, bool& any);

// Counts: held = not deleted; live = neither deleted nor deleted under
// deferred indexing. countRecords reads the row that every change of a
// record keeps up to date; countRecordRows counts the records themselves
// (a check of the row).
inline bool countRecords(Db& db, int32_t& held, int32_t& live);
inline bool countRecordRows(Db& db, int32_t& held, int32_t& live);
inline bool anyRecord(Db& db, bool liveOnly, bool& any);
inline bool highestRecord(Db& db, int32_t& recno);

// The RecordTable family of a back end (db.h).
class RecordTable {
 public:
  virtual ~RecordTable() = default;
  virtual bool recordStatus(Db& db, int32_t recno, uint8_t& status, bool& found) = 0;
  virtual bool readValues(Db& db, int32_t recno, FieldValues& out) = 0;
  virtual bool readRecord(Db& db, int32_t recno, uint8_t& status, bool& found, FieldValues& out) = 0;
  virtual bool readValue(Db& db, int32_t recno, uint16_t fno, std::string& out) = 0;
  virtual bool recordState(Db& db, int32_t recno, uint8_t& status, int64_t& version, bool& found) {
    version = -1;
    return recordStatus(db, recno, status, found);
  }
  virtual bool readRecordVersion(Db& db, int32_t recno, uint8_t& status, int64_t& version, bool& found,
                                 FieldValues& out) {
    version = -1;
    return readRecord(db, recno, status, found, out);
  }
  virtual bool recordChange(Db& db, int32_t recno, RecordChange& out, bool& found) = 0;
  virtual bool noteWriter(Db& db, int32_t recno, const std::string& user, const std::string& host) = 0;
  virtual bool newRecord(Db& db, uint8_t status, int64_t now, int32_t& recno, std::span<AutoDraw> draws) = 0;
  virtual bool newRecordAt(Db& db, uint8_t status, int64_t now, int32_t recno, bool& placed) = 0;
  virtual bool putValue(Db& db, int32_t recno, uint16_t fno, const std::string& before, const std::string& data) = 0;
  virtual bool addValues(Db& db, int32_t recno, const std::vector<std::pair<uint16_t, std::string_view>>& values) = 0;
  virtual bool removeValues(Db& db, int32_t recno) = 0;
  virtual bool updateRecord(Db& db, int32_t recno, uint8_t status, int64_t now) = 0;
  virtual bool updateRecordFrom(Db& db, int32_t recno, uint8_t before, uint8_t status, int64_t now) {
    (void)before;
    return updateRecord(db, recno, status, now);
  }
  virtual bool queuePending(Db& db, int32_t recno, int op) = 0;
  virtual bool anyPending(Db& db, bool& any) = 0;
  virtual bool countRecords(Db& db, int32_t& held, int32_t& live) = 0;
  virtual bool countRecordRows(Db& db, int32_t& held, int32_t& live) = 0;
  virtual bool anyRecord(Db& db, bool liveOnly, bool& any) = 0;
  virtual bool highestRecord(Db& db, int32_t& recno) = 0;
};

inline bool recordStatus(Db& db, int32_t recno, uint8_t& status, bool& found) {
  return db.Tab().records->recordStatus(db, recno, status, found);
}
inline bool readValues(Db& db, int32_t recno, FieldValues& out) { return db.Tab().records->readValues(db, recno, out); }
inline bool readRecord(Db& db, int32_t recno, uint8_t& status, bool& found, FieldValues& out) {
  return db.Tab().records->readRecord(db, recno, status, found, out);
}
inline bool readValue(Db& db, int32_t recno, uint16_t fno, std::string& out) {
  return db.Tab().records->readValue(db, recno, fno, out);
}
inline bool recordState(Db& db, int32_t recno, uint8_t& status, int64_t& version, bool& found) {
  return db.Tab().records->recordState(db, recno, status, version, found);
}
inline bool readRecordVersion(Db& db, int32_t recno, uint8_t& status, int64_t& version, bool& found,
                              FieldValues& out) {
  return db.Tab().records->readRecordVersion(db, recno, status, version, found, out);
}
inline bool recordChange(Db& db, int32_t recno, RecordChange& out, bool& found) {
  return db.Tab().records->recordChange(db, recno, out, found);
}
inline bool noteWriter(Db& db, int32_t recno, const std::string& user, const std::string& host) {
  return db.Tab().records->noteWriter(db, recno, user, host);
}
inline bool newRecord(Db& db, uint8_t status, int64_t now, int32_t& recno, std::span<AutoDraw> draws) {
  return db.Tab().records->newRecord(db, status, now, recno, draws);
}
inline bool newRecordAt(Db& db, uint8_t status, int64_t now, int32_t recno, bool& placed) {
  return db.Tab().records->newRecordAt(db, status, now, recno, placed);
}
inline bool putValue(Db& db, int32_t recno, uint16_t fno, const std::string& before, const std::string& data) {
  return db.Tab().records->putValue(db, recno, fno, before, data);
}
inline bool addValues(Db& db, int32_t recno, const std::vector<std::pair<uint16_t, std::string_view>>& values) {
  return db.Tab().records->addValues(db, recno, values);
}
inline bool removeValues(Db& db, int32_t recno) { return db.Tab().records->removeValues(db, recno); }
inline bool updateRecordFrom(Db& db, int32_t recno, uint8_t before, uint8_t status, int64_t now) {
  return db.Tab().records->updateRecordFrom(db, recno, before, status, now);
}
inline bool updateRecord(Db& db, int32_t recno, uint8_t status, int64_t now) {
  return db.Tab().records->updateRecord(db, recno, status, now);
}
inline bool queuePending(Db& db, int32_t recno, int op) { return db.Tab().records->queuePending(db, recno, op); }
inline bool anyPending(Db& db, bool& any) { return db.Tab().records->anyPending(db, any); }
inline bool countRecords(Db& db, int32_t& held, int32_t& live) {
  return db.Tab().records->countRecords(db, held, live);
}
inline bool countRecordRows(Db& db, int32_t& held, int32_t& live) {
  return db.Tab().records->countRecordRows(db, held, live);
}
inline bool anyRecord(Db& db, bool liveOnly, bool& any) { return db.Tab().records->anyRecord(db, liveOnly, any); }
inline bool highestRecord(Db& db, int32_t& recno) { return db.Tab().records->highestRecord(db, recno); }

}  // namespace engine::store
