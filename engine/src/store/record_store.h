// Engine store (internal): records and their field values (tables
// records, field_values, pending_updates). Writers call these inside one
// transaction of their own (engine/src/records.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine::store {

class Db;

using FieldValues = std::vector<std::pair<uint16_t, std::string>>;  // by field number, ascending

// The value of a field among a record's values ("" when it has none).
const std::string& valueOf(const FieldValues& values, uint16_t fno);

// `found` false when no record has the number.
bool recordStatus(Db& db, int32_t recno, uint8_t& status, bool& found);
bool readValues(Db& db, int32_t recno, FieldValues& out);
// The status and the values of a record in one read.
bool readRecord(Db& db, int32_t recno, uint8_t& status, bool& found, FieldValues& out);
bool readValue(Db& db, int32_t recno, uint16_t fno, std::string& out);
// A record's version (raised by every write that changes it), when it was
// last written (seconds since the epoch, by its writer's clock) and by whom
// (empty for a record last written before writers were kept).
struct RecordChange {
  int64_t version = 0;
  int64_t modified = 0;
  std::string user, host;
};
bool recordChange(Db& db, int32_t recno, RecordChange& out, bool& found);
// Keeps who wrote the record last.
bool noteWriter(Db& db, int32_t recno, const std::string& user, const std::string& host);

// A new record row; false with the error raised, also when the 32-bit
// record numbers are used up.
bool newRecord(Db& db, uint8_t status, int64_t now, int32_t& recno);
// A new record row under `recno` when no record ever had that number
// (`placed` true); `placed` false leaves the number to newRecord.
bool newRecordAt(Db& db, uint8_t status, int64_t now, int32_t recno, bool& placed);
// Replaces a field's value `before` (as stored: empty when the field has
// none) with `data`; an empty value removes the field's row. Knowing what
// is stored keeps each change a plain insert, update or delete.
bool putValue(Db& db, int32_t recno, uint16_t fno, const std::string& before, const std::string& data);
// Stores values (not empty) of fields that have none, a few statements for
// all of them.
bool addValues(Db& db, int32_t recno, const std::vector<std::pair<uint16_t, std::string_view>>& values);
bool removeValues(Db& db, int32_t recno);
// Sets the status and, when `now` is not 0, the modification time and the
// next version.
bool updateRecord(Db& db, int32_t recno, uint8_t status, int64_t now);
// Queues index work for deferred indexing (op 1 write, 2 delete).
bool queuePending(Db& db, int32_t recno, int op);
bool anyPending(Db& db, bool& any);

// Counts: held = not deleted; live = neither deleted nor deleted under
// deferred indexing. countRecords reads the row that every change of a
// record keeps up to date; countRecordRows counts the records themselves
// (a check of the row).
bool countRecords(Db& db, int32_t& held, int32_t& live);
bool countRecordRows(Db& db, int32_t& held, int32_t& live);
bool anyRecord(Db& db, bool liveOnly, bool& any);
bool highestRecord(Db& db, int32_t& recno);

}  // namespace engine::store
